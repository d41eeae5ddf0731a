// CSS properties mapped onto layer values on each layer kind, with their
// messages, and the length, angle and colour readers.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/css_properties.h"
#include "script_fixtures.h"

namespace {

using namespace script_test;

// "path|mode=value" for every entry, in key order.
std::vector<std::string> entries(const OverrideMap& map) {
    std::vector<std::string> out;
    for (const auto& [key, o] : map) {
        char value[32];
        // %g keeps six significant digits, which is why 128 / 255 appears in the tables as
        // 0.501961 and whole numbers have no decimal point. A float printed this way fits well
        // within 32 characters.
        std::snprintf(value, sizeof value, "%g", static_cast<double>(o.value));
        // The mode is printed because the same path can be written in different ways: plain
        // properties use 0, while the transform rows use 1 for values that rest at 0 and 2 for
        // scales that rest at 1.
        out.push_back(o.path + "|" + std::to_string(o.mode) + "=" + value);
    }
    return out;
}

// Holds what one property can produce: overrides, log text and replacement content. A row can
// therefore also show that an output stayed empty.
struct Mapped {
    std::vector<std::string> entries;
    std::string log;
    std::string content;
};

Mapped mapped(const std::string& name, const std::string& value, const Clip& clip) {
    // A default timeline supplies the frame that percentages refer to. The expected values rest on
    // 1920 by 1080: left 25% gives 480 and top 50% gives 540.
    Timeline t;
    OverrideMap map;
    Mapped m;
    applyCssProperty(name, value, clip, t, map, &m.content, &m.log);
    m.entries = entries(map);
    return m;
}

using Entries = std::vector<std::string>;

// The expected entries must be listed in key order, since they are compared as a sequence with
// what the map yields.
struct PropertyCase {
    const char* name;
    const char* value;
    char layer;  // 't'ext, 's'hape with two items, 'n'ull, 'm'edia
    Entries expected;
    const char* log;
};

// The 40 given to the text layer is what an em is worth there, so 2em gives 80. The video layer
// falls back to 16, so 2em gives 32. The shape has two items, so its item properties appear twice
// in the tables. Any letter without its own case gives a video layer.
Clip layerOf(char kind) {
    switch (kind) {
    case 't': return textLayer("T", 40);
    case 's': return shapeLayer("S", 2);
    case 'n': return nullLayer("N");
    default: return videoLayer("M");
    }
}

// A property that does not apply to a layer kind is mostly skipped in silence, such as fill on
// video. The colour is read before that check, so an unreadable one is reported on video too. The
// background of a text layer has a message of its own.
TEST(CssProperties, EveryRowOnEachLayerKind) {
    const char* const notColour = "CSS: 'nothing' is not a colour\n";
    // Text sizes are stored relative to the layer's size of 40: letter-spacing 4px gives 4 / 40 =
    // 0.1, and font-size 20px gives a scale of 0.5. Stroke width takes its percentage from the
    // frame width, so 1% is 19.2. Hiding a layer writes opacity 0, but "visible" and "block" write
    // nothing and so do not undo it. A name starting with two dashes addresses a path directly,
    // and a colour value there spreads over the four channels.
    const PropertyCase cases[] = {
        {"opacity", "0.25", 'm', {"opacity|0=0.25"}, ""},
        {"opacity", "50%", 't', {"opacity|0=0.5"}, ""},
        {"opacity", "half", 'm', {}, ""},
        {"volume", "80%", 'm', {"volume|0=0.8"}, ""},
        {"left", "25%", 'm', {"x|0=480"}, ""},
        {"left", "2em", 't', {"x|0=80"}, ""},
        {"left", "2em", 'm', {"x|0=32"}, ""},
        {"top", "10vh", 'n', {"y|0=10"}, ""},
        {"top", "50%", 's', {"y|0=540"}, ""},
        {"left", "auto", 'm', {"x|0=0"}, ""},
        {"transform-origin", "50% 10px", 'n', {"anchorX|0=960", "anchorY|0=10"}, ""},
        {"transform-origin", "1em", 't', {"anchorX|0=40"}, ""},
        {"transform-origin", "50% 50%", 'm', {}, ""},
        {"color", "red", 't', {"text.fill.a|0=1", "text.fill.b|0=0", "text.fill.g|0=0", "text.fill.r|0=1"}, ""},
        {"fill", "#00ff0080", 's',
         {"shape0.fill.c0.a|0=0.501961", "shape0.fill.c0.b|0=0", "shape0.fill.c0.g|0=1", "shape0.fill.c0.r|0=0",
          "shape1.fill.c0.a|0=0.501961", "shape1.fill.c0.b|0=0", "shape1.fill.c0.g|0=1", "shape1.fill.c0.r|0=0"},
         ""},
        {"fill", "red", 'm', {}, ""},
        {"fill", "nothing", 'm', {}, notColour},
        {"color", "red", 'n', {}, ""},
        {"background", "red", 't', {}, "CSS: the text box background is not animatable; use 'color' for the text\n"},
        {"background-color", "blue", 's',
         {"shape0.fill.c0.a|0=1", "shape0.fill.c0.b|0=1", "shape0.fill.c0.g|0=0", "shape0.fill.c0.r|0=0",
          "shape1.fill.c0.a|0=1", "shape1.fill.c0.b|0=1", "shape1.fill.c0.g|0=0", "shape1.fill.c0.r|0=0"},
         ""},
        {"stroke", "white", 't',
         {"text.stroke.a|0=1", "text.stroke.b|0=1", "text.stroke.g|0=1", "text.stroke.r|0=1"}, ""},
        {"border-color", "black", 's',
         {"shape0.stroke.paint.c0.a|0=1", "shape0.stroke.paint.c0.b|0=0", "shape0.stroke.paint.c0.g|0=0",
          "shape0.stroke.paint.c0.r|0=0", "shape1.stroke.paint.c0.a|0=1", "shape1.stroke.paint.c0.b|0=0",
          "shape1.stroke.paint.c0.g|0=0", "shape1.stroke.paint.c0.r|0=0"},
         ""},
        {"-webkit-text-stroke-color", "nothing", 't', {}, notColour},
        {"stroke-width", "4px", 't', {"text.strokeWidth|0=4"}, ""},
        {"-webkit-text-stroke-width", "1%", 's', {"shape0.stroke.width|0=19.2", "shape1.stroke.width|0=19.2"}, ""},
        {"stroke-width", "4px", 'm', {}, ""},
        {"letter-spacing", "0.1em", 't', {"text.tracking|0=0.1"}, ""},
        {"letter-spacing", "4px", 't', {"text.tracking|0=0.1"}, ""},
        {"letter-spacing", "wide", 't', {}, ""},
        {"letter-spacing", "4px", 's', {}, ""},
        {"font-size", "200%", 't', {"text.sizeScale|0=2"}, ""},
        {"font-size", "20px", 't', {"text.sizeScale|0=0.5"}, ""},
        {"font-size", "20px", 's', {}, ""},
        {"width", "50%", 't', {"text.boxW|0=960"}, ""},
        {"height", "50%", 't', {"text.boxH|0=540"}, ""},
        {"width", "100px", 's', {"shape0.width|0=100", "shape1.width|0=100"}, ""},
        {"height", "10%", 's', {"shape0.height|0=108", "shape1.height|0=108"}, ""},
        {"width", "100px", 'm', {}, ""},
        {"border-radius", "12px", 's', {"shape0.roundness|0=12", "shape1.roundness|0=12"}, ""},
        {"border-radius", "12px", 't', {}, ""},
        {"visibility", "hidden", 'm', {"opacity|0=0"}, ""},
        {"visibility", "HIDDEN", 't', {"opacity|0=0"}, ""},
        {"visibility", "visible", 'm', {}, ""},
        {"display", "none", 'n', {"opacity|0=0"}, ""},
        {"display", "block", 'n', {}, ""},
        {"--text.fill.r", "50%", 't', {"text.fill.r|0=0.5"}, ""},
        {"--x", "10px", 'm', {"x|0=10"}, ""},
        {"--shape0.fill.c1", "#fff", 's',
         {"shape0.fill.c1.a|0=1", "shape0.fill.c1.b|0=1", "shape0.fill.c1.g|0=1", "shape0.fill.c1.r|0=1"}, ""},
        {"--whatever", "bold", 'm', {}, ""},
        {"animation-play-state", "paused", 'm', {}, ""},
        {"animation", "x 1s", 'm', {}, ""},
        {"foo", "1", 'm', {}, "CSS: 'foo' is not supported\n"},
    };
    for (const PropertyCase& c : cases) {
        // The layer is built anew for each row, and mapped starts with an empty map, so rows can
        // be added or reordered freely.
        const Mapped m = mapped(c.name, c.value, layerOf(c.layer));
        // Name, value and layer letter are all in the label because the same property recurs with
        // other values and on other kinds.
        EXPECT_EQ(m.entries, c.expected) << c.name << ": " << c.value << " on " << c.layer;
        EXPECT_EQ(m.log, c.log) << c.name << ": " << c.value << " on " << c.layer;
    }
}

TEST(CssProperties, FillOnThreeShapeItemsWritesTwelve) {
    Timeline t;
    OverrideMap map;
    // Content and log may both be null, which means the caller does not want them.
    applyCssProperty("fill", "red", shapeLayer("S", 3), t, map, nullptr, nullptr);
    // Three items times four channels. A smaller count would mean that items share keys and
    // overwrite each other.
    EXPECT_EQ(map.size(), 12u);
}

TEST(CssProperties, Content) {
    const Clip clip = videoLayer("M");
    EXPECT_EQ(mapped("content", "'Hi'", clip).content, "Hi");
    EXPECT_EQ(mapped("content", "\"Two words\"", clip).content, "Two words");
    EXPECT_EQ(mapped("content", "x", clip).content, "x");
    // A lone quote is both the first and the last character, yet it is no pair, so it stays.
    // Stripping needs at least two characters.
    EXPECT_EQ(mapped("content", "'", clip).content, "'");
    // Content is returned through the string alone and leaves the override map untouched.
    EXPECT_TRUE(mapped("content", "'Hi'", clip).entries.empty());
    Timeline t;
    OverrideMap map;
    applyCssProperty("content", "'Hi'", clip, t, map, nullptr, nullptr);  // no output: nothing at all
    EXPECT_TRUE(map.empty());
}

struct TransformCase {
    const char* name;
    const char* value;
    char layer;
    Entries expected;
    const char* log;
};

// The transform property writes all of the layer's targets, at their resting values when no
// function touches them, so "none" also yields a full set. Skew appears for text, shape and null
// layers but not for video. The separate translate, scale and rotate properties write just their
// own targets.
TEST(CssProperties, TransformsWriteEveryTarget) {
    // Functions accumulate: moves and angles add up, scales multiply. On the null layer x is 10 +
    // 16 = 26 and y is 20 - 54 = -34, as 5% of 1080 is 54. The three rotations give 90 + 57.296 +
    // 90 = 237.296. A 3D turn becomes a scale by its cosine, so 60 degrees gives 0.5. An
    // unreadable scale counts as 0, whereas scale() without an argument leaves 1. An unsupported
    // function is reported, but the full set is still written.
    const TransformCase cases[] = {
        {"transform", "rotate(45deg)", 'm',
         {"rotation|1=45", "scaleX|2=1", "scaleY|2=1", "x|1=0", "y|1=0"}, ""},
        {"transform", "rotate(45deg)", 't',
         {"rotation|1=45", "scaleX|2=1", "scaleY|2=1", "skew|1=0", "x|1=0", "y|1=0"}, ""},
        {"transform", "translate(50%, 10px) scale(2) scale(50%)", 'm',
         {"rotation|1=0", "scaleX|2=1", "scaleY|2=1", "x|1=960", "y|1=10"}, ""},
        {"transform", "translate(10px 20px 30px) translateX(1em) translateY(-5%)", 'n',
         {"rotation|1=0", "scaleX|2=1", "scaleY|2=1", "skew|1=0", "x|1=26", "y|1=-34"}, ""},
        {"transform", "translate3d(1px, 2px, 3px) scale3d(2, 3, 4) scaleX(2) scaleY(50%)", 'm',
         {"rotation|1=0", "scaleX|2=4", "scaleY|2=1.5", "x|1=1", "y|1=2"}, ""},
        {"transform", "rotate(0.25turn) rotateZ(1rad) rotate(100grad)", 'm',
         {"rotation|1=237.296", "scaleX|2=1", "scaleY|2=1", "x|1=0", "y|1=0"}, ""},
        {"transform", "rotateY(60deg)", 'm', {"rotation|1=0", "scaleX|2=0.5", "scaleY|2=1", "x|1=0", "y|1=0"}, ""},
        {"transform", "rotateX(60deg)", 'm', {"rotation|1=0", "scaleX|2=1", "scaleY|2=0.5", "x|1=0", "y|1=0"}, ""},
        {"transform", "skew(10deg) skewX(5deg)", 's',
         {"rotation|1=0", "scaleX|2=1", "scaleY|2=1", "skew|1=15", "x|1=0", "y|1=0"}, ""},
        {"transform", "skewY(10deg)", 'm', {"rotation|1=0", "scaleX|2=1", "scaleY|2=1", "x|1=0", "y|1=0"},
         "CSS: transform function skewy() is not supported\n"},
        {"transform", "none", 't',
         {"rotation|1=0", "scaleX|2=1", "scaleY|2=1", "skew|1=0", "x|1=0", "y|1=0"}, ""},
        {"transform", "scale(abc) rotate", 'm', {"rotation|1=0", "scaleX|2=0", "scaleY|2=0", "x|1=0", "y|1=0"}, ""},
        {"transform", "scale()", 'm', {"rotation|1=0", "scaleX|2=1", "scaleY|2=1", "x|1=0", "y|1=0"}, ""},
        {"translate", "10px", 'm', {"x|1=10", "y|1=0"}, ""},
        {"translate", "10px 50%", 't', {"x|1=10", "y|1=540"}, ""},
        {"scale", "2 3", 'm', {"scaleX|2=2", "scaleY|2=3"}, ""},
        {"scale", "150%", 't', {"scaleX|2=1.5", "scaleY|2=1.5"}, ""},
        {"rotate", "-90deg", 'n', {"rotation|1=-90"}, ""},
    };
    for (const TransformCase& c : cases) {
        const Mapped m = mapped(c.name, c.value, layerOf(c.layer));
        EXPECT_EQ(m.entries, c.expected) << c.name << ": " << c.value << " on " << c.layer;
        EXPECT_EQ(m.log, c.log) << c.name << ": " << c.value;
    }
}

TEST(CssProperties, LengthsAndAngles) {
    // Shared by both tables: the pixels field holds degrees in the angle rows.
    struct Case {
        const char* text;
        float pixels;
    };
    // Read against a base of 1000 for percentages and 30 for an em: 25% is 250, and 2em and 2rem
    // are both 60. The other units listed keep their bare number, and text that cannot be read
    // gives 0.
    const Case lengths[] = {{"10px", 10}, {"10", 10}, {"25%", 250}, {"2em", 60}, {"2rem", 60},
                            {"5vw", 5},   {"5vh", 5}, {"3pt", 3},   {"x", 0},    {"", 0}};
    for (const Case& c : lengths) EXPECT_FLOAT_EQ(resolveCssLength(c.text, 1000, 30), c.pixels) << c.text;

    // Each unit is turned into degrees: half a turn is 180, and 100grad is 90 because a full turn
    // has 400. A bare number is already in degrees.
    const Case angles[] = {{"90deg", 90}, {"90", 90},      {"1rad", 57.29578f}, {"0.5turn", 180},
                           {"100grad", 90}, {"-45DEG", -45}, {"x", 0}};
    for (const Case& c : angles) EXPECT_FLOAT_EQ(parseCssAngle(c.text), c.pixels) << c.text;
}

TEST(CssProperties, Colours) {
    struct Case {
        const char* text;
        bool reads;
        Rgba colour;
    };
    // Channels are fractions of 255 and are not clamped, so 300 stays above 1. Fewer than three
    // channels or a missing parenthesis is refused, and a missing alpha means 1. Hues wrap: -120
    // and 240 are both blue, and 360 is red again. For hsl(120, 50%, 50%) the channels lie 0.25
    // either side of 0.5, hence 0.25, 0.75, 0.25.
    const Case cases[] = {
        {"red", true, {1, 0, 0, 1}},
        {" RED ", true, {1, 0, 0, 1}},
        {"transparent", true, {0, 0, 0, 0}},
        {"dodgerblue", true, {30 / 255.0f, 144 / 255.0f, 1, 1}},
        {"#fff", true, {1, 1, 1, 1}},
        {"#11223344", true, {17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 68 / 255.0f}},
        {"#zzz", false, {}},
        {"rgb(255 128 0 / 50%)", true, {1, 128 / 255.0f, 0, 0.5f}},
        {"rgba(255, 0, 0, 0.25)", true, {1, 0, 0, 0.25f}},
        {"rgba(0, 0, 255)", true, {0, 0, 1, 1}},
        {"rgb(50%, 100%, 0%)", true, {0.5f, 1, 0, 1}},
        {"rgb(300, 0, 0)", true, {300 / 255.0f, 0, 0, 1}},
        {"rgb(1 2)", false, {}},
        {"rgb 1 2 3", false, {}},
        {"hsl(120, 50%, 50%)", true, {0.25f, 0.75f, 0.25f, 1}},
        {"hsl(240 100% 50%)", true, {0, 0, 1, 1}},
        {"hsl(-120, 100%, 50%)", true, {0, 0, 1, 1}},
        {"hsla(0.5turn, 100%, 50%, 40%)", true, {0, 1, 1, 0.4f}},
        {"hsl(360, 100%, 50%)", true, {1, 0, 0, 1}},
        {"nothing", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Rgba out;
        ASSERT_EQ(parseCssColour(c.text, out), c.reads) << c.text;
        // A refused text makes no promise about what out holds, so the channels are not compared.
        if (!c.reads) continue;
        EXPECT_NEAR(out.r, c.colour.r, 1e-5) << c.text;
        EXPECT_NEAR(out.g, c.colour.g, 1e-5) << c.text;
        EXPECT_NEAR(out.b, c.colour.b, 1e-5) << c.text;
        EXPECT_NEAR(out.a, c.colour.a, 1e-5) << c.text;
    }
    // The exact count is pinned, so adding or removing a named colour means changing this number.
    // The loop below then checks that every listed name can be read.
    EXPECT_EQ(namedCssColours().size(), 34u);
    for (const auto& [name, hex] : namedCssColours()) {
        Rgba out;
        EXPECT_TRUE(parseCssColour(name, out)) << name;
    }
    // The second argument is the full scale of a bare number. A percentage ignores it: 40% is 0.4,
    // not 40 / 255.
    EXPECT_FLOAT_EQ(parseColourChannel("128", 255), 128 / 255.0f);
    EXPECT_FLOAT_EQ(parseColourChannel("40%", 255), 0.4f);
    EXPECT_FLOAT_EQ(parseColourChannel("x", 255), 0);
    EXPECT_FLOAT_EQ(hslChannel(0, 1, 0.5f, 0), 1);
}

}  // namespace
