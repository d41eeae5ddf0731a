/*
 * Pins down how a text style is written to JSON, read back and hashed, and how colour strings and
 * quote marks are converted. The reader changes an existing style in place, so its result depends
 * on what the target held before; many cases therefore give the target unusual values first, to
 * tell a kept member from a reset one. The hash is taken over the written JSON, so a change to the
 * written form also changes the hashes.
 */
#include <limits>

#include <gtest/gtest.h>

#include "render/style/text_style.h"

using nlohmann::json;

namespace {

// The default tolerance is smaller than one 8-bit step (1/255 is about 0.0039), so a channel that
// is off by a single step fails, while a rounded literal such as 0.502 for 128/255 passes.
void expectColour(const Rgba& c, float r, float g, float b, float a, float tol = 1e-3f) {
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
    EXPECT_NEAR(c.a, a, tol);
}

}  // namespace

TEST(TextStyle, DefaultsAsWritten) {
    json j = textStyleToJson(TextStyle{});
    // The count has to be checked before the lookups. Indexing a non-const json object with an
    // absent key inserts a null, so a missing member would pass the is_null checks below and also
    // change the size.
    EXPECT_EQ(j.size(), 73u);
    EXPECT_EQ(j["font"], "");
    EXPECT_EQ(j["size"], 15.0);
    EXPECT_EQ(j["heightReference"], "em");
    EXPECT_EQ(j["weight"], 400);
    EXPECT_EQ(j["alignment"], "left");
    EXPECT_EQ(j["textTransform"], "none");
    EXPECT_EQ(j["highlightLevel"], "cap_height");
    EXPECT_EQ(j["highlightBottomRef"], "descender");
    EXPECT_EQ(j["underlineStyle"], "solid");
    EXPECT_EQ(j["boxTopRef"], "em");
    EXPECT_TRUE(j["leading"].is_null());
    EXPECT_TRUE(j["background"].is_null());
    EXPECT_TRUE(j["strikethroughOffset"].is_null());
    EXPECT_TRUE(j["underlineColor"].is_null());
    EXPECT_TRUE(j["strikethroughColor"].is_null());
    EXPECT_TRUE(j["wordPastColor"].is_null());
    // This colour is optional like the null ones above, but it is set by default, so it is written
    // as hex.
    EXPECT_EQ(j["wordColor"], "#ffdb33ff");
    EXPECT_EQ(j["backgroundColor"], "#00000099");
    EXPECT_EQ(j["backgroundColor"], "#00000099");
    const std::pair<const char*, const char*> colours[] = {
        {"color", "#161616ff"},       {"borderColor", "#e0e0e0ff"},     {"shadowColor", "#0000001f"},
        {"highlightColor", "#ffff00ff"}, {"strokeColor", "#000000ff"}, {"textShadowColor", "#000000cc"},
        {"wordBoxColor", "#0f61ffff"}};
    for (auto [key, hex] : colours) EXPECT_EQ(j[key], hex) << key;
    // The float is widened to double when written, giving about 0.180000007, so a comparison with
    // the double 0.18 would fail.
    EXPECT_EQ(j["wordAnimTime"].get<double>(), static_cast<double>(0.18f));
    EXPECT_EQ(j["smartQuotes"], true);
    EXPECT_EQ(j["kerning"], true);
    EXPECT_EQ(j["boxFitText"], true);
    EXPECT_EQ(j["maxLines"], 0);
}

TEST(TextStyle, RoundTripKeepsEveryMemberUpToColourRounding) {
    TextStyle s;
    s.font = "/usr/share/fonts/Ünï.ttf";
    s.size = 42.5f;
    s.heightReference = kHeightLeading;
    s.weight = 700;
    s.italic = true;
    s.color = Rgba{1, 0, 0.5f, 1};
    s.leading = 60;
    s.alignment = 3;
    s.textTransform = 2;
    // The flag survives only if it is written as something the reader accepts as a colour;
    // ReaderRules shows that a plain true reads back as off.
    s.background = true;
    // 0.6 * 255 is 153, which is why the alpha is expected back as 153/255.
    s.backgroundColor = Rgba{0, 1, 0, 0.6f};
    s.highlightLevel = kLineXHeight;
    s.boxBottomRef = kLineBaseline;
    s.underlineColorSet = true;
    s.underlineColor = Rgba{0, 0, 1, 1};
    s.underlineStyle = 2;
    s.strikethroughAuto = false;
    s.strikethroughOffset = 12;
    s.wordColorSet = false;
    s.wordPastColorSet = true;
    s.wordPastColor = Rgba{0.2f, 0.4f, 0.6f, 0.8f};
    s.maxLines = 3;
    s.smartQuotes = false;

    TextStyle back;
    // Going through dump and parse tests the actual text, including the non-ASCII font path, and
    // not just the json value in memory.
    textStyleFromJson(json::parse(textStyleToJson(s).dump()), back);
    EXPECT_EQ(back.font, s.font);
    EXPECT_EQ(back.size, 42.5f);
    EXPECT_EQ(back.heightReference, kHeightLeading);
    EXPECT_EQ(back.weight, 700);
    EXPECT_TRUE(back.italic);
    EXPECT_EQ(back.leading, 60.0f);
    EXPECT_EQ(back.alignment, 3);
    EXPECT_EQ(back.textTransform, 2);
    EXPECT_TRUE(back.background);
    expectColour(back.backgroundColor, 0, 1, 0, 153 / 255.0f);
    EXPECT_EQ(back.highlightLevel, kLineXHeight);
    EXPECT_EQ(back.boxBottomRef, kLineBaseline);
    EXPECT_TRUE(back.underlineColorSet);
    expectColour(back.underlineColor, 0, 0, 1, 1);
    EXPECT_EQ(back.underlineStyle, 2);
    EXPECT_FALSE(back.strikethroughAuto);
    EXPECT_EQ(back.strikethroughOffset, 12.0f);
    EXPECT_FALSE(back.wordColorSet);
    EXPECT_TRUE(back.wordPastColorSet);
    expectColour(back.wordPastColor, 51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 204 / 255.0f);
    EXPECT_EQ(back.maxLines, 3);
    EXPECT_FALSE(back.smartQuotes);

    // The default text colour comes back rounded to 8 bits: the hash changes
    // once and is stable from the second round trip on.
    TextStyle a;
    TextStyle b;
    textStyleFromJson(textStyleToJson(a), b);
    // The default is written as #161616ff, and 0x16 is 22.
    EXPECT_FLOAT_EQ(b.color.r, 22 / 255.0f);
    TextStyle c;
    textStyleFromJson(textStyleToJson(b), c);
    EXPECT_EQ(textStyleHash(b), textStyleHash(c));
    EXPECT_EQ(textStyleToJson(b), textStyleToJson(c));
}

TEST(TextStyle, HashIsFnvOverTheCompactJson) {
    TextStyle s;
    const std::string text = textStyleToJson(s).dump();
    uint64_t h = 0x14650fb0739d0383ull;
    // Bytes are taken as unsigned because a signed char above 0x7f would sign-extend and disturb
    // the upper bits of h. The XOR comes before the multiply, and the product wraps modulo 2^64.
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 0x100000001b3ull;
    }
    EXPECT_EQ(textStyleHash(s), h);
    TextStyle t = s;
    t.size = 16;
    EXPECT_NE(textStyleHash(t), textStyleHash(s));
    // The byte 0xff never occurs in UTF-8 and a plain dump() throws on it, so what matters here is
    // that textStyleHash returns at all.
    t.font = std::string("bad\xff utf8");  // invalid text still hashes
    EXPECT_NE(textStyleHash(t), 0u);
}

TEST(TextStyle, ReaderRules) {
    TextStyle base;
    base.leading = 40;
    base.strikethroughAuto = false;
    base.strikethroughOffset = 9;
    base.underlineColorSet = true;
    base.strikethroughColorSet = true;
    base.wordPastColorSet = true;
    base.size = 33;
    TextStyle s = base;
    // An empty object is not a no-op: absent leading, strikethrough offset, underline colour and
    // strikethrough colour go back to unset, while an absent size or wordPastColor keeps its
    // value.
    textStyleFromJson(json::object(), s);
    EXPECT_EQ(s.leading, 0.0f);
    EXPECT_EQ(s.strikethroughOffset, 0.0f);
    EXPECT_TRUE(s.strikethroughAuto);
    EXPECT_FALSE(s.underlineColorSet);
    EXPECT_FALSE(s.strikethroughColorSet);
    EXPECT_TRUE(s.wordPastColorSet);  // absent: kept
    EXPECT_EQ(s.size, 33.0f);

    struct WeightCase { json value; int32_t want; };
    // Weight accepts numbers and numeric text. Fractions are cut towards zero (-3.9 gives -3),
    // text without a number gives 0, and a bool or null keeps the earlier value.
    const WeightCase weights[] = {
        {"700", 700}, {650.7, 650}, {true, 500}, {"bold", 0}, {nullptr, 500}, {-3.9, -3},
        // huge numbers saturate instead of overflowing
        {1e300, std::numeric_limits<int32_t>::max()}, {-1e300, std::numeric_limits<int32_t>::min()},
        {18446744073709551615ull, std::numeric_limits<int32_t>::max()},
        {-9223372036854775807ll, std::numeric_limits<int32_t>::min()},
        {"99999999999999999999", std::numeric_limits<int32_t>::max()}};
    for (const WeightCase& c : weights) {
        TextStyle w;
        // 500 differs from the default of 400, so a kept weight can be told from one reset to the
        // default.
        w.weight = 500;
        textStyleFromJson(json{{"weight", c.value}}, w);
        EXPECT_EQ(w.weight, c.want) << c.value.dump();
    }
    TextStyle m;
    textStyleFromJson(json{{"maxLines", 1e40}}, m);
    EXPECT_EQ(m.maxLines, std::numeric_limits<int32_t>::max());
    textStyleFromJson(json{{"maxLines", 2.9}}, m);
    EXPECT_EQ(m.maxLines, 2);
    // Unlike weight, maxLines ignores numeric text, so the 2 from the previous step stays.
    textStyleFromJson(json{{"maxLines", "4"}}, m);
    EXPECT_EQ(m.maxLines, 2);

    TextStyle k;
    k.alignment = 2;
    // Unknown names and wrong types leave their members alone, and names are case-sensitive. The
    // two valid references in the same object are still read, so one bad member does not stop the
    // rest.
    textStyleFromJson(json{{"alignment", "Center"}, {"size", "big"}, {"italic", 1}, {"font", 4},
                           {"heightReference", "cap"}, {"boxTopRef", "x_height"}, {"color", 5}},
                      k);
    EXPECT_EQ(k.alignment, 2);
    EXPECT_EQ(k.size, 15.0f);
    EXPECT_FALSE(k.italic);
    EXPECT_EQ(k.font, "");
    EXPECT_EQ(k.heightReference, kHeightCap);
    EXPECT_EQ(k.boxTopRef, kLineXHeight);
    expectColour(k.color, 0.0863f, 0.0863f, 0.0863f, 1);

    TextStyle bg;
    // A colour string in background both switches it on and overwrites backgroundColor, so the red
    // wins over the green; alpha 0x80 is 128/255, about 0.502.
    textStyleFromJson(json{{"background", "#ff000080"}, {"backgroundColor", "#00ff00ff"}}, bg);
    EXPECT_TRUE(bg.background);
    expectColour(bg.backgroundColor, 1, 0, 0, 0.502f);  // read after backgroundColor
    // Only the flag is cleared by a value that is not a colour; the colour read earlier remains.
    textStyleFromJson(json{{"background", true}}, bg);
    EXPECT_FALSE(bg.background);
    expectColour(bg.backgroundColor, 1, 0, 0, 0.502f);

    TextStyle word;
    // Null clears a flag that is on by default, and a readable colour sets one that is off.
    textStyleFromJson(json{{"wordColor", nullptr}, {"underlineColor", "#12345678"}, {"color", "#zz0000"}}, word);
    EXPECT_FALSE(word.wordColorSet);
    EXPECT_TRUE(word.underlineColorSet);
    expectColour(word.underlineColor, 0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0x78 / 255.0f);
    expectColour(word.color, 0.0863f, 0.0863f, 0.0863f, 1);  // unparsable: kept

    TextStyle untouched;
    untouched.size = 70;
    // A root that is not an object leaves the size as it was.
    textStyleFromJson(json::array({1}), untouched);
    EXPECT_EQ(untouched.size, 70.0f);
}

TEST(Colours, ParseAndWrite) {
    const Rgba fb{0.1f, 0.2f, 0.3f, 0.4f};
    struct Case { const char* text; Rgba want; };
    // Hex needs 3, 4, 6 or 8 digits, and short forms double each digit, so 8 becomes 0x88. In rgb
    // forms the colour channels are divided by 255 but alpha is taken as it is, or 1 when absent.
    // Failed input returns the whole fallback, never a partly parsed colour.
    const Case cases[] = {
        {"  #FFF ", {1, 1, 1, 1}},
        {"#f008", {1, 0, 0, 0x88 / 255.0f}},
        {"#336699", {0.2f, 0.4f, 0.6f, 1}},
        {"#33669980", {0.2f, 0.4f, 0.6f, 128 / 255.0f}},
        {"#12345", fb},
        {"#12g", fb},
        {"#", fb},
        {"rgba(255, 128, 0, 0.5)", {1, 128 / 255.0f, 0, 0.5f}},
        {"RGB(10, 20, 30)", {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}},
        {"rgb(50%,0,0)", {50 / 255.0f, 0, 0, 1}},
        {"rgb(300,0,0)", {300 / 255.0f, 0, 0, 1}},  // not clamped
        {"rgb(10,20)", fb},
        {"rgb(10,20,30", fb},
        {"red", fb},
        {"", fb},
    };
    for (const Case& c : cases) {
        Rgba got = parseColour(c.text, fb);
        EXPECT_NEAR(got.r, c.want.r, 1e-5) << c.text;
        EXPECT_NEAR(got.g, c.want.g, 1e-5) << c.text;
        EXPECT_NEAR(got.b, c.want.b, 1e-5) << c.text;
        EXPECT_NEAR(got.a, c.want.a, 1e-5) << c.text;
    }
    // Writing clamps although parsing does not: 1.2 becomes ff and -0.1 becomes 00. 0.5 * 255 is
    // 127.5, which rounds up to 0x80.
    EXPECT_EQ(colourToHex(Rgba{1.2f, -0.1f, 0.5f, 1}), "#ff0080ff");
    EXPECT_EQ(colourToHex(Rgba{0.0863f, 0.0863f, 0.0863f, 1}), "#161616ff");
    // NaN needs its own rule, since converting it to an integer is undefined; it is written as 00.
    EXPECT_EQ(colourToHex(Rgba{NAN, 0, 0, 0}), "#00000000");
}

TEST(SmartQuotes, OpeningAndClosing) {
    // applySmartQuotes edits code points in place, so the helper takes a copy and returns it for
    // comparison.
    auto run = [](std::vector<uint32_t> s) {
        applySmartQuotes(s);
        return s;
    };
    // A quote at the start or after a space opens; after a letter it closes, which also gives the
    // apostrophe in It's. The last mark follows 0x2019 and closes too.
    std::vector<uint32_t> in = {'"', 'I', 't', '\'', 's', ' ', '\'', 'o', 'k', '\'', '"'};
    std::vector<uint32_t> want = {0x201C, 'I', 't', 0x2019, 's', ' ', 0x2018, 'o', 'k', 0x2019, 0x201D};
    EXPECT_EQ(run(in), want);
    // A dash, an opening bracket and a no-break space also make the next quote an opening one.
    EXPECT_EQ(run({0x2014, '"', 'a'}), (std::vector<uint32_t>{0x2014, 0x201C, 'a'}));
    EXPECT_EQ(run({'(', '\'', 'x'}), (std::vector<uint32_t>{'(', 0x2018, 'x'}));
    EXPECT_EQ(run({0x00A0, '"'}), (std::vector<uint32_t>{0x00A0, 0x201C}));
    // The character before is looked at as already converted.
    EXPECT_EQ(run({'"', '"'}), (std::vector<uint32_t>{0x201C, 0x201D}));
}
