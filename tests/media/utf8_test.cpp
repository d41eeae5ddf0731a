/*
 * Runs appendUtf8 over code points at both ends of the one, two, three and four byte ranges, and
 * compares the bytes it appends.
 */
#include "media/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, EachCodePointTakesOneToFourBytes) {
    const struct {
        uint32_t codePoint;
        std::string bytes;
    } cases[] = {
        {0x41, "A"},
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},  // an unpaired surrogate is encoded as it is
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        // The starting x shows that the function appends to the string and leaves what is already
        // there.
        std::string text = "x";
        appendUtf8(c.codePoint, text);
        EXPECT_EQ(text, "x" + c.bytes) << std::hex << c.codePoint;
    }
}
