// The longest text a text layer holds, counted in characters, cut only
// between characters; the "gfx" reader holds a stored text to it.
#include <string>

#include <gtest/gtest.h>

#include "graphics/factories.h"
#include "graphics/graphics_json.h"
#include "graphics/text_length.h"

namespace {

const std::string kE = "\xC3\xA9";           // two bytes
const std::string kHan = "\xE4\xB8\xAD";     // three bytes
const std::string kSmile = "\xF0\x9F\x98\x80";  // four bytes

std::string times(const std::string& piece, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += piece;
    return text;
}

TEST(TextLayerLength, HeldToItsCharactersNeverInsideOne) {
    const size_t n = kTextLayerMostChars;
    struct Case {
        const char* name;
        std::string text;
        std::string held;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"exactly the most", std::string(n, 'a'), std::string(n, 'a')},
        {"one more", std::string(n + 1, 'a'), std::string(n, 'a')},
        {"two-byte characters", times(kE, n + 5), times(kE, n)},
        {"four-byte characters", times(kSmile, n) + "z", times(kSmile, n)},
        {"mixed, cut after a three-byte one", std::string(n - 1, 'a') + kHan + kE, std::string(n - 1, 'a') + kHan},
        // Continuation bytes alone start no character: held to four bytes a character.
        {"stray continuation bytes", std::string(4 * n + 9, '\x80'), std::string(4 * n, '\x80')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        EXPECT_EQ(textLayerHeldBytes(text), c.held.size());
        EXPECT_EQ(holdToTextLayerLength(text), c.held.size() < c.text.size());
        EXPECT_TRUE(text == c.held);
    }
    EXPECT_EQ(textLayerCutMessage(), "cut to its first 100,000 characters, the most a layer holds");
}

TEST(TextLayerLength, StoredTextIsHeldOnReading) {
    Graphics g = makeTextGraphics(1920, 1080, times(kHan, kTextLayerMostChars) + "overflow", false);
    const nlohmann::json stored = graphicsToJson(g);
    Graphics read;
    graphicsFromJson(stored, read);
    EXPECT_EQ(read.kind, kGraphicsText);
    EXPECT_TRUE(read.text.text == times(kHan, kTextLayerMostChars));
    // A text within the bound reads as it was stored.
    g.text.text = "Short " + kSmile;
    graphicsFromJson(graphicsToJson(g), read);
    EXPECT_EQ(read.text.text, "Short " + kSmile);
}

}  // namespace
