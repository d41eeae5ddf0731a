// The JSON form is driven by tables of key and member, one per kind of value;
// the keys with rules of their own (weight, leading, the optional colours, the
// background switch) stand beside the tables.
#include "render/style/text_style.h"
#include "platform/json_numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using json = nlohmann::json;

// Ties a JSON key to a pointer to member, so that reading and writing walk the same rows and reach
// the field through s.*k.member. A key can't be read under one name and written under another.
struct FloatKey { const char* key; float TextStyle::*member; };
struct BoolKey { const char* key; bool TextStyle::*member; };
struct ColourKey { const char* key; Rgba TextStyle::*member; };
// The member holds a position in `names`, while the JSON holds the name itself. The list must
// outlive the row, which keeps only its address.
struct NameKey { const char* key; int32_t TextStyle::*member; const std::vector<const char*>* names; };

// The order of these lists is part of the meaning of the stored numbers: "right" is 2 in
// kAlignNames. An entry put in the middle shifts the later ones for code that sets or reads the
// members by number.
const std::vector<const char*> kHeightNames{"em", "cap", "x", "ascender", "leading"};
const std::vector<const char*> kLineNames{"em", "ascender", "cap_height", "x_height", "baseline", "descender"};
const std::vector<const char*> kAlignNames{"left", "center", "right", "justify"};
const std::vector<const char*> kTransformNames{"none", "uppercase", "lowercase", "capitalize"};
const std::vector<const char*> kLineStyleNames{"solid", "dashed", "dotted"};

// One row here is enough for a float to be read, written and counted in textStyleHash, which works
// on the written JSON.
const FloatKey kFloats[] = {
    {"size", &TextStyle::size},
    {"opacity", &TextStyle::opacity},
    {"lineSpacing", &TextStyle::lineSpacing},
    {"charSpace", &TextStyle::charSpace},
    {"baselineOffset", &TextStyle::baselineOffset},
    {"firstLineIndent", &TextStyle::firstLineIndent},
    {"wordSpaceDesired", &TextStyle::wordSpaceDesired},
    {"paddingX", &TextStyle::paddingX},
    {"paddingY", &TextStyle::paddingY},
    {"borderRadius", &TextStyle::borderRadius},
    {"borderWidth", &TextStyle::borderWidth},
    {"shadowBlur", &TextStyle::shadowBlur},
    {"shadowOffsetX", &TextStyle::shadowOffsetX},
    {"shadowOffsetY", &TextStyle::shadowOffsetY},
    {"highlightOpacity", &TextStyle::highlightOpacity},
    {"highlightExpandTop", &TextStyle::highlightExpandTop},
    {"highlightExpandBottom", &TextStyle::highlightExpandBottom},
    {"underlineOffset", &TextStyle::underlineOffset},
    {"underlineWidth", &TextStyle::underlineWidth},
    {"strikethroughWidth", &TextStyle::strikethroughWidth},
    {"strokeWidth", &TextStyle::strokeWidth},
    {"textShadowBlur", &TextStyle::textShadowBlur},
    {"textShadowOffsetX", &TextStyle::textShadowOffsetX},
    {"textShadowOffsetY", &TextStyle::textShadowOffsetY},
    {"wordBoxRadius", &TextStyle::wordBoxRadius},
    {"wordBoxPadX", &TextStyle::wordBoxPadX},
    {"wordBoxPadY", &TextStyle::wordBoxPadY},
    {"wordScale", &TextStyle::wordScale},
    {"wordRise", &TextStyle::wordRise},
    {"wordAnimTime", &TextStyle::wordAnimTime},
    {"wordFutureOpacity", &TextStyle::wordFutureOpacity},
};

// Only true JSON booleans are taken for these keys; a number or a text such as "true" leaves the
// member as it was.
const BoolKey kBools[] = {
    {"italic", &TextStyle::italic},
    {"opticalMargin", &TextStyle::opticalMargin},
    {"smartQuotes", &TextStyle::smartQuotes},
    {"noWrap", &TextStyle::noWrap},
    {"shadow", &TextStyle::shadow},
    {"highlight", &TextStyle::highlight},
    {"underline", &TextStyle::underline},
    {"underlineFromFont", &TextStyle::underlineFromFont},
    {"strikethrough", &TextStyle::strikethrough},
    {"kerning", &TextStyle::kerning},
    {"textShadow", &TextStyle::textShadow},
    {"boxPerLine", &TextStyle::boxPerLine},
    {"boxFitText", &TextStyle::boxFitText},
    {"balance", &TextStyle::balance},
    {"wordFx", &TextStyle::wordFx},
    {"wordBox", &TextStyle::wordBox},
};

// Colours that are always present; the optional ones are handled below.
const ColourKey kColours[] = {
    {"color", &TextStyle::color},
    {"backgroundColor", &TextStyle::backgroundColor},
    {"borderColor", &TextStyle::borderColor},
    {"shadowColor", &TextStyle::shadowColor},
    {"highlightColor", &TextStyle::highlightColor},
    {"strokeColor", &TextStyle::strokeColor},
    {"textShadowColor", &TextStyle::textShadowColor},
    {"wordBoxColor", &TextStyle::wordBoxColor},
};

// The four members that use kLineNames share one numbering, so the same number names the same line
// in each. kHeightNames is numbered differently: "cap" is 1 there, "cap_height" is 2 in
// kLineNames.
const NameKey kNamed[] = {
    {"heightReference", &TextStyle::heightReference, &kHeightNames},
    {"alignment", &TextStyle::alignment, &kAlignNames},
    {"textTransform", &TextStyle::textTransform, &kTransformNames},
    {"highlightLevel", &TextStyle::highlightLevel, &kLineNames},
    {"highlightBottomRef", &TextStyle::highlightBottomRef, &kLineNames},
    {"underlineStyle", &TextStyle::underlineStyle, &kLineStyleNames},
    {"boxTopRef", &TextStyle::boxTopRef, &kLineNames},
    {"boxBottomRef", &TextStyle::boxBottomRef, &kLineNames},
};

// A value that should be an integer, truncated toward zero and held to the
// 32-bit range, so a huge number saturates instead of overflowing.
int32_t saturatingInt(double v) {
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    // Otherwise -3.9 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t readInt(const json& v) {
    // Unsigned has to be tested first, because is_number_integer is true for unsigned values too
    // and a very large one would wrap in int64_t. 3000000000 is held to 2147483647 here.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        return u > 2147483647u ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        return static_cast<int32_t>(std::clamp<int64_t>(i, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }
    return saturatingInt(v.get<double>());
}

// The leading decimal integer of a text ("700", " 650px"), 0 without one.
int32_t leadingInt(const std::string& s) {
    errno = 0;
    // strtoll skips leading white space, stops at the first character that doesn't fit and
    // saturates at the 64-bit limits; the clamp then narrows the result to 32 bits.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// Null means that the key is missing. A key present with a JSON null gives a valid pointer, and
// the "background" and word colour rules depend on that difference. The pointer leads into `j` and
// lasts only as long as that value does.
const json* member(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

json colourOrNull(bool set, const Rgba& c) { return set ? json(colourToHex(c)) : json(nullptr); }

// Knows lower-case letters only; parseColour lowers the text before it calls this.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Lays the JSON over the style already in `s`: for most keys a missing or wrongly typed value
// keeps what is there. The exceptions are leading, strikethroughOffset, underlineColor and
// strikethroughColor, which fall back to their unset state when absent, so a partial object still
// resets those four.
void textStyleFromJson(const json& j, TextStyle& s) {
    if (!j.is_object()) return;
    for (const FloatKey& k : kFloats)
        if (const json* v = member(j, k.key); v && v->is_number()) s.*k.member = jsonFloat(*v);
    for (const BoolKey& k : kBools)
        if (const json* v = member(j, k.key); v && v->is_boolean()) s.*k.member = v->get<bool>();
    // The current colour is passed as the fallback, so a text that can't be parsed changes
    // nothing.
    for (const ColourKey& k : kColours)
        if (const json* v = member(j, k.key); v && v->is_string())
            s.*k.member = parseColour(v->get<std::string>(), s.*k.member);
    for (const NameKey& k : kNamed) {
        const json* v = member(j, k.key);
        if (!v || !v->is_string()) continue;
        const std::string name = v->get<std::string>();
        // Names must match exactly, case included; an unknown one leaves the member alone.
        for (size_t i = 0; i < k.names->size(); ++i)
            if (name == (*k.names)[i]) s.*k.member = static_cast<int32_t>(i);
    }
    if (const json* v = member(j, "font"); v && v->is_string()) s.font = v->get<std::string>();

    // The weight may come as a number or as text, so 700 and "700" both give 700; a text without a
    // leading number gives 0.
    if (const json* v = member(j, "weight")) {
        if (v->is_number()) s.weight = readInt(*v);
        else if (v->is_string()) s.weight = leadingInt(v->get<std::string>());
    }
    if (const json* v = member(j, "maxLines"); v && v->is_number()) s.maxLines = readInt(*v);

    const json* leading = member(j, "leading");
    s.leading = leading && leading->is_number() ? jsonFloat(*leading) : 0.0f;

    // Offset and auto flag are set together in both branches, so a style never keeps an old offset
    // beside a switched-on auto flag.
    const json* strike = member(j, "strikethroughOffset");
    if (strike && strike->is_number()) {
        s.strikethroughOffset = jsonFloat(*strike);
        s.strikethroughAuto = false;
    } else {
        s.strikethroughOffset = 0.0f;
        s.strikethroughAuto = true;
    }

    // After "backgroundColor": a colour text here switches the box on and
    // gives its colour; anything else present switches it off.
    if (const json* v = member(j, "background")) {
        if (v->is_string()) {
            s.background = true;
            s.backgroundColor = parseColour(v->get<std::string>(), s.backgroundColor);
        } else {
            s.background = false;
        }
    }

    // A missing key clears the flag here, unlike in keepOptional. The colour itself is left in
    // place when the flag goes off.
    auto resetOptional = [&](const char* key, bool& flag, Rgba& colour) {
        const json* v = member(j, key);
        flag = v && v->is_string();
        if (flag) colour = parseColour(v->get<std::string>(), colour);
    };
    resetOptional("underlineColor", s.underlineColorSet, s.underlineColor);
    resetOptional("strikethroughColor", s.strikethroughColorSet, s.strikethroughColor);

    // Three cases: a missing key changes nothing, a text sets the flag and the colour, and any
    // other value, null included, clears the flag but keeps the colour.
    auto keepOptional = [&](const char* key, bool& flag, Rgba& colour) {
        const json* v = member(j, key);
        if (!v) return;
        flag = v->is_string();
        if (flag) colour = parseColour(v->get<std::string>(), colour);
    };
    keepOptional("wordColor", s.wordColorSet, s.wordColor);
    keepOptional("wordPastColor", s.wordPastColorSet, s.wordPastColor);
}

// Writes every key that textStyleFromJson reads, with null for the unset states, so reading the
// result back leaves none of these settings to chance.
json textStyleToJson(const TextStyle& s) {
    json j = json::object();
    for (const FloatKey& k : kFloats) j[k.key] = static_cast<double>(s.*k.member);
    for (const BoolKey& k : kBools) j[k.key] = s.*k.member;
    for (const ColourKey& k : kColours) j[k.key] = colourToHex(s.*k.member);
    for (const NameKey& k : kNamed) {
        int32_t i = s.*k.member;
        // An out-of-table value (set by code, never read from JSON) is written
        // as the first name, so the file stays readable.
        if (i < 0 || static_cast<size_t>(i) >= k.names->size()) i = 0;
        j[k.key] = (*k.names)[static_cast<size_t>(i)];
    }
    j["font"] = s.font;
    j["weight"] = s.weight;
    j["maxLines"] = s.maxLines;
    // Zero and below are written as null, which reads back as 0; a negative leading therefore
    // doesn't survive saving.
    j["leading"] = s.leading > 0.0f ? json(static_cast<double>(s.leading)) : json(nullptr);
    // With the box off this is null, but the colour is still saved under "backgroundColor". The
    // optional colours below have no such second key, so an unset one is not in the JSON at all.
    j["background"] = colourOrNull(s.background, s.backgroundColor);
    j["strikethroughOffset"] =
        s.strikethroughAuto ? json(nullptr) : json(static_cast<double>(s.strikethroughOffset));
    j["underlineColor"] = colourOrNull(s.underlineColorSet, s.underlineColor);
    j["strikethroughColor"] = colourOrNull(s.strikethroughColorSet, s.strikethroughColor);
    j["wordColor"] = colourOrNull(s.wordColorSet, s.wordColor);
    j["wordPastColor"] = colourOrNull(s.wordPastColorSet, s.wordPastColor);
    return j;
}

// Hashes the JSON text, so styles that are written alike hash alike: colour channels of 0.5 and
// 0.501 both become 80 in hex, and the value of an unset optional colour doesn't count. The json
// object keeps its keys sorted, so the order of the assignments has no effect.
uint64_t textStyleHash(const TextStyle& style) {
    // With the default handler, dump throws on text that is not valid UTF-8, which the font name
    // could hold; `replace` writes a substitute character instead.
    const std::string text = textStyleToJson(style).dump(-1, ' ', false, json::error_handler_t::replace);
    uint64_t h = 0x14650fb0739d0383ull;
    for (unsigned char c : text) {
        // Mixing in the byte before multiplying makes the result depend on byte order; the product
        // wraps at 64 bits.
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Gives the style as it would be after saving and loading: a colour channel of 0.5 becomes
// 128/255, and an index outside its name list becomes 0. Starting from a copy keeps what the JSON
// leaves out, such as the value of an unset optional colour.
TextStyle textStyleAsSaved(const TextStyle& style) {
    TextStyle saved = style;
    textStyleFromJson(textStyleToJson(style), saved);
    return saved;
}

// Accepts #rgb, #rgba, #rrggbb, #rrggbbaa and the comma-separated rgb(...) form; for other text it
// returns `fallback` whole, never a half-read colour. White space is removed first, even inside
// the text, and case is ignored.
Rgba parseColour(const std::string& text, const Rgba& fallback) {
    std::string s;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!s.empty() && s[0] == '#') {
        std::vector<int> d;
        for (size_t i = 1; i < s.size(); ++i) {
            int v = hexDigit(s[i]);
            if (v < 0) return fallback;
            d.push_back(v);
        }
        if (d.size() == 3 || d.size() == 4) {
            // Times 17 doubles the digit: 8 becomes 136, the same as 88 in hex, so "#f80" equals
            // "#ff8800".
            auto ch = [&](size_t i) { return static_cast<float>(d[i] * 17) / 255.0f; };
            return Rgba{ch(0), ch(1), ch(2), d.size() == 4 ? ch(3) : 1.0f};
        }
        if (d.size() == 6 || d.size() == 8) {
            auto ch = [&](size_t i) { return static_cast<float>(d[2 * i] * 16 + d[2 * i + 1]) / 255.0f; };
            return Rgba{ch(0), ch(1), ch(2), d.size() == 8 ? ch(3) : 1.0f};
        }
        return fallback;
    }
    // The prefix test lets "rgba(" through as well; the count of numbers, not the name, decides
    // whether there is an alpha.
    if (s.rfind("rgb", 0) == 0) {
        size_t open = s.find('('), close = s.find(')');
        if (open == std::string::npos || close == std::string::npos || close < open) return fallback;
        std::vector<float> n;
        std::string inner = s.substr(open + 1, close - open - 1);
        size_t start = 0;
        // The last piece sets start to size + 1, which ends the loop. Empty pieces are dropped, so
        // "rgb(1,2,)" has two numbers and falls back.
        while (start <= inner.size()) {
            size_t comma = inner.find(',', start);
            if (comma == std::string::npos) comma = inner.size();
            std::string piece = inner.substr(start, comma - start);
            if (!piece.empty()) n.push_back(std::strtof(piece.c_str(), nullptr));
            start = comma + 1;
        }
        if (n.size() < 3) return fallback;
        // Colours are on a 0 to 255 scale but alpha is taken as it stands: "rgba(255,0,0,0.5)"
        // gives 1, 0, 0, 0.5. Values are not clamped here; colourToHex does that on writing.
        return Rgba{n[0] / 255.0f, n[1] / 255.0f, n[2] / 255.0f, n.size() >= 4 ? n[3] : 1.0f};
    }
    return fallback;
}

std::string colourToHex(const Rgba& c) {
    auto byte = [](float v) {
        // Written as a negated test so that NaN also gives 0, as negative values do. With the cap
        // at 1 below, each channel fits two hex digits.
        if (!(v > 0.0f)) return 0L;
        return std::lround(std::min(v, 1.0f) * 255.0f);
    };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02lx%02lx%02lx%02lx", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

// Replaces quotes in place, one for one, so the length and the positions of the other characters
// hold. The character before decides: in say "hi" the first quote follows a space and opens, the
// second follows i and closes, and the apostrophe in don't becomes 0x2019.
void applySmartQuotes(std::vector<uint32_t>& chars) {
    auto opensAfter = [](uint32_t c) {
        return c == '\t' || c == '\n' || c == ' ' || c == '(' || c == '[' || c == '{' || c == 0x00A0 ||
               c == 0x2013 || c == 0x2014;
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t c = chars[i];
        if (c != '"' && c != '\'') continue;
        bool opens = i == 0 || opensAfter(chars[i - 1]);
        if (c == '"') chars[i] = opens ? 0x201C : 0x201D;
        else chars[i] = opens ? 0x2018 : 0x2019;
    }
}
