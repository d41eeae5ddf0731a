/*
 * Checks how marked-up text turns into styled characters, and how those are grouped into words
 * with weights. decodeUtf8 is tested on raw bytes; the other tests start at parseMarkup, whose
 * characters carry a code point and style flags. numberWords then writes a word index into those
 * same characters, while wordWeights goes straight from text to a list of weights. Two helpers
 * flatten a character list into a short text, so a table row holds input and result side by side.
 */
#include "render/markup/markup.h"

#include <gtest/gtest.h>

#include "timeline/keys/word_weights.h"

namespace {

// Characters outside ASCII come out as '?', so where the exact code point matters a test has to
// read codePoint itself.
std::string shown(const std::vector<StyledChar>& chars) {
    std::string out;
    for (const StyledChar& c : chars) out += c.codePoint < 0x80 ? static_cast<char>(c.codePoint) : '?';
    return out;
}

// One digit per character: italic shows as 1, bold as 2, underline as 4.
std::string flags(const std::vector<StyledChar>& chars) {
    std::string out;
    for (const StyledChar& c : chars) out += static_cast<char>('0' + c.flags);
    return out;
}

}  // namespace

TEST(Markup, DecodesUtf8SkippingWhatIsMalformed) {
    struct Case {
        std::string bytes;
        // 0xC3 followed by 'a' gives 0xE1 because only the low bits are used: 3 << 6 is 0xC0, and
        // the low six bits of 0x61 add 0x21.
        std::vector<uint32_t> expected;
    } cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
        {"\x80" "a\xBF", {'a'}},                       // stray continuation bytes
        {"\xF8\xFF" "b", {'b'}},                       // 11111xxx lead bytes
        {"\xC0\x81", {0x01}},                          // overlong: payload taken as it is
        {"\xE0\x80\x80z", {0, 'z'}},                   // overlong three-byte NUL
        {"ab\xE2\x82", {'a', 'b'}},                    // cut off: the rest is dropped
        {"a\xF0\x9F\x98", {'a'}},
        {"\xC3" "a", {0xE1}},                          // continuation bits not checked
        {"\xEF\xBB\xBFx\r\ny", {'x', '\n', 'y'}},      // byte-order mark and CR dropped
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(Markup, TagsOverridesAndEntities) {
    struct Case {
        // Empty flags leave a row's styles unchecked. Bold counts its nesting: in the second row c
        // is still bold after one of two closing tags, and the stray closing tag in front does not
        // take the count below zero.
        std::string text, shown, flags;
    } cases[] = {
        {"<i>a</i><x>b", "a<x>b", "10000"},
        {"</b>a<b><b>b</b>c</b>d", "abcd", "0220"},
        {"<B>a</B><EM>b</EM><strong>c</strong><u>d</u>", "abcd", "2124"},
        {"<i>a<br>b<br/>c</i>", "a\nb\nc", "10101"},
        {"<i>a</br>b", "a\nb", "101"},
        {"<font color=\"red\">a</font><c.yellow>b</c><v Bob>c</v><ruby>d<rt>e</rt></ruby>", "ab?cde", ""},
        {"<i>open", "open", "1111"},
        {"a<i", "a<i", "000"},
        {"a > b", "a > b", "00000"},
        {"{\\an8}word", "word", "0000"},
        {"{an8}word", "{an8}word", ""},
        {"{\\" + std::string(70, 'x') + "}w", "{\\" + std::string(70, 'x') + "}w", ""},
        {"{\\" + std::string(62, 'x') + "}w", "w", "0"},
        {"&amp;lt;", "&lt;", "0000"},
        {"&lt;i&gt;&quot;&apos;&AMP;", "<i>\"'&AMP;", ""},
        {"a&nbsp", "a&nbsp", ""},
        {"<u>&amp;</u>", "&", "4"},
    };
    for (const Case& c : cases) {
        const auto chars = parseMarkup(c.text);
        std::string s = shown(chars);
        // <c.yellow> has no space, so its name is "c.yellow", an unknown tag.
        if (c.text.rfind("<font", 0) == 0) {
            EXPECT_EQ(s, "a<c.yellow>bcde") << c.text;
            continue;
        }
        EXPECT_EQ(s, c.shown) << c.text;
        if (!c.flags.empty()) EXPECT_EQ(flags(chars), c.flags) << c.text;
    }
}

TEST(Markup, TagsCloseWithinSixtyFourCharacters) {
    // A '>' 64 places after the '<' still closes the tag; 65 does not.
    const std::string within = "<i" + std::string(62, ' ') + ">a";
    const std::string beyond = "<i" + std::string(63, ' ') + ">a";
    EXPECT_EQ(shown(parseMarkup(within)), "a");
    EXPECT_EQ(parseMarkup(within)[0].flags, kCharItalic);
    EXPECT_EQ(shown(parseMarkup(beyond)), beyond);
    EXPECT_EQ(parseMarkup("&nbsp;")[0].codePoint, 0xA0u);
    EXPECT_EQ(parseMarkup("<br>")[0].flags, 0);
}

TEST(Markup, WordsAndTheirWeights) {
    // The no-break space parts c from d as a space would, but the closing tag between e and f does
    // not end word 3.
    std::vector<StyledChar> chars = parseMarkup(" ab\tc\xC2\xA0" "d\n<b>e</b>f  ");
    EXPECT_EQ(numberWords(chars), 4);
    std::vector<int32_t> words;
    for (const StyledChar& c : chars) words.push_back(c.word);
    EXPECT_EQ(words, (std::vector<int32_t>{-1, 0, 0, -1, 1, -1, 2, -1, 3, 3, -1, -1}));

    std::vector<StyledChar> none = parseMarkup(" \t\n");
    EXPECT_EQ(numberWords(none), 0);
    EXPECT_TRUE(wordWeights("").empty());
    EXPECT_TRUE(wordWeights("<i></i> &nbsp; ").empty());
    // A weight is the word's character count plus 2, counted after decoding: "ab" gives 4, "hello"
    // 7.
    EXPECT_EQ(wordWeights("<b>ab</b> hello"), (std::vector<float>{4, 7}));
    EXPECT_EQ(wordWeights("&amp;&lt; {\\pos(1,2)}x<br>y"), (std::vector<float>{4, 3, 3}));

    // Indexes saturate at 65534; later words add to the last weight.
    std::string many;
    for (int k = 0; k < 65537; ++k) many += "a ";
    std::vector<StyledChar> manyChars = parseMarkup(many);
    EXPECT_EQ(numberWords(manyChars), 65535);
    EXPECT_EQ(manyChars[2 * 65536].word, kLastWordIndex);
    const auto weights = wordWeights(many);
    ASSERT_EQ(weights.size(), 65535u);
    EXPECT_EQ(weights[65533], 3.0f);
    // Words 65534, 65535 and 65536 share the last index: three letters plus a single 2 make 5, not
    // 9.
    EXPECT_EQ(weights[65534], 2.0f + 3.0f);
}
