/*
 * Checks wordWeights, which splits subtitle text into words and gives each its count of visible
 * characters plus 2, with known markup left out, entities decoded and unknown tags or entities
 * counted as typed.
 */
#include "timeline/keys/word_weights.h"

#include <gtest/gtest.h>

namespace {

TEST(WordWeights, CountsShownCharactersPlusTwo) {
    struct Case {
        const char* text;
        std::vector<float> expected;
    } cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"<b>hi</b> there", {4, 7}},
        {"one two", {5, 5}},
        {"a&amp;b c", {5, 3}},
        {"x&bogus; y", {10, 3}},
        {"non\xC2\xA0" "break", {5, 7}},
        {"line<br>next", {6, 6}},
        {"line<br/>next", {6, 6}},
        {"{\\an8}top", {5}},
        {"<font color=\"#fff\">red</font>", {5}},
        {"<unknown>", {11}},
        {"a < b", {3, 3, 3}},
        {"caf\xC3\xA9", {6}},
        {"\xEF\xBB\xBFok\r", {4}},
        {"cut\xE2\x82", {5}},
    };
    for (const Case& c : cases) EXPECT_EQ(wordWeights(c.text), c.expected) << c.text;
}

// 65537 words go into 65535 entries. The last entry starts as 1 + 2 = 3, and each of the two
// surplus words adds its one character without another 2, giving 5.
TEST(WordWeights, SaturatesAtTheLastWordIndex) {
    std::string text;
    for (int i = 0; i < 65537; ++i) text += "a ";
    std::vector<float> w = wordWeights(text);
    ASSERT_EQ(w.size(), 65535u);
    EXPECT_EQ(w[65533], 3.0f);
    EXPECT_EQ(w[65534], 5.0f) << "the last two words add their characters to the last index";
}

} // namespace
