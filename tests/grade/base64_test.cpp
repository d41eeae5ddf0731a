/*
 * Checks the Base64 encoder and decoder against fixed pairs of bytes and text, then against each
 * other over every byte value, and last feeds the decoder untidy text.
 */
#include "grade/base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
    struct Case {
        std::string bytes, text;
    };
    // Lengths 0 to 6 cover each tail twice: one leftover byte pads with "==", two with "=", none
    // without padding.
    const Case cases[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
                          {"foo", "Zm9v"},   {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(base64Encode(bytes), c.text) << c.bytes;
        EXPECT_EQ(base64Decode(c.text), bytes) << c.text;
    }
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(base64Decode(base64Encode(all)), all);
}

TEST(Base64, DecoderSkipsEverythingOutsideTheAlphabet) {
    const std::vector<uint8_t> foobar{'f', 'o', 'o', 'b', 'a', 'r'};
    EXPECT_EQ(base64Decode("Zm9v\nYmFy\r\n"), foobar);
    EXPECT_EQ(base64Decode(" Zm 9v-Ym*Fy=="), foobar);
    // Bits left over at the end are dropped.
    EXPECT_EQ(base64Decode("Zm9vY"), (std::vector<uint8_t>{'f', 'o', 'o'}));
}
