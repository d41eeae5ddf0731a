/*
 * Checks how a Graphics record is written to JSON and read back, how its content hash reacts to
 * edits, and when it counts as animated. busyTextLayer supplies a record with keys in many nested
 * places for the round trip, the reset and the hash. errorOf turns a failed read into text that
 * can be searched. Several tests read into a record that already holds data, which shows that a
 * read replaces the old content instead of merging with it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/clip_masks.h"
#include "graphics/factories.h"
#include "graphics/graphics_json.h"

namespace {

using nlohmann::json;

// A text layer with something in every kind of place: keys on transform,
// text, animator, selector, highlight, shape, fill, stroke paint and effects.
Graphics busyTextLayer() {
    Graphics g = makeTextGraphics(1920, 1080, "Hello", false);
    g.xf.posX.setKey(0, 100, 3);
    g.xf.posX.setKey(20, 300, 5);
    g.text.boxMode = 2;
    g.text.minFit = 0.3f;
    g.text.fill.g.setKey(4, 0.25f, 0);
    TextAnimator a;
    a.name = "Wave";
    // The top bit is set, so the value 2147483682 does not fit a signed 32-bit integer; a round
    // trip through one would change it.
    a.props = 0x80000022u;
    a.posY.setKey(3, -20, 8);
    TextSelector s;
    s.type = 1;
    s.seed = -12;
    s.offset.setKey(0, -25, 0);
    s.offset.setKey(30, 100, 0);
    a.selectors = {s, TextSelector()};
    g.text.animators = {a, TextAnimator()};
    TextHighlight h;
    h.dir = 5;
    h.progress.setKey(0, 0, 11);
    g.text.highlights = {h};
    GfxShape shape;
    shape.type = 3;
    shape.fill.c0.r.v = 0.2f;
    shape.stroke.on = true;
    shape.stroke.paint.opacity.setKey(1, 0.5f, 2);
    shape.xf.rotation.setKey(5, 45, 3);
    shape.path.value = makeRectPath(0, 0, 10, 10);
    g.shapes = {shape};
    g.fx.glow = true;
    g.fx.samples = 16;
    g.fx.glowRadius.setKey(2, 30, 1);
    return g;
}

// Returns the library's message for a failed read, or an empty string when the read succeeds. An
// expected message is not found in the empty string, so a document that is wrongly accepted also
// fails the calling test.
std::string errorOf(const json& j) {
    Graphics g;
    try {
        graphicsFromJson(j, g);
    } catch (const json::exception& e) {
        return e.what();
    }
    return "";
}

TEST(GraphicsJson, RoundTripGivesIdenticalText) {
    Graphics g = busyTextLayer();
    json first = graphicsToJson(g);
    Graphics back;
    graphicsFromJson(first, back);
    // Comparing the dumped text covers each written field at once, but a field that is not written
    // would go unnoticed.
    EXPECT_EQ(graphicsToJson(back).dump(), first.dump());
    EXPECT_EQ(back.text.animators[0].selectors[0].seed, -12);
    EXPECT_EQ(back.text.animators[0].props, 0x80000022u);
    // Element "a" objects leave out what lives in nested elements.
    EXPECT_FALSE(first["text"]["a"].contains("anim0.posY"));
    // These counts are the tracks a record owns itself: 16 for the text without its animators and
    // highlights, 31 for an animator without the 13 of each selector.
    EXPECT_EQ(first["text"]["a"].size(), 16u);
    EXPECT_EQ(first["text"]["animators"][0]["a"].size(), 31u);
    EXPECT_EQ(first["xf"].size(), 10u);
    EXPECT_EQ(first["fx"]["a"].size(), 18u);
    EXPECT_EQ(first["shapes"][0]["fill"]["a"].size(), 14u);
    // A paint is a nested record and not a list element, so its tracks do appear in the shape's
    // own "a", under a dotted prefix.
    EXPECT_TRUE(first["shapes"][0]["a"].contains("stroke.paint.opacity"));
    // The number written is the float widened to double, about 0.300000012, which differs from the
    // double 0.3.
    EXPECT_DOUBLE_EQ(first["text"]["minFit"].get<double>(), static_cast<double>(0.3f));
}

TEST(GraphicsJson, KindDecidesWhatIsWritten) {
    Graphics shapeLayer = makeShapeGraphics(1920, 1080, 0);
    json j = graphicsToJson(shapeLayer);
    EXPECT_FALSE(j.contains("text"));
    // The text set here is not written for a shape layer, so the record read back shows the
    // default text.
    shapeLayer.text.text = "hidden";
    Graphics back;
    graphicsFromJson(graphicsToJson(shapeLayer), back);
    EXPECT_EQ(back.text.text, "Your text");
    Graphics text = makeTextGraphics(1920, 1080, "x", false);
    text.shapes.clear();
    // The key must be present with an empty array; a missing key would read as null here and
    // compare unequal.
    EXPECT_EQ(graphicsToJson(text)["shapes"], json::array());
}

TEST(GraphicsJson, ClampsAndDefaults) {
    // Kinds are held to 0 to 3, so 9 becomes 3 and -1 becomes 0. A fraction is cut off, and true
    // counts as the number 1.
    struct Case {
        const char* doc;
        int kind;
    } cases[] = {{R"({"kind": 9})", 3}, {R"({"kind": -1})", 0}, {R"({"kind": 1.7})", 1}, {R"({"kind": true})", 1}};
    for (const Case& c : cases) {
        Graphics g;
        graphicsFromJson(json::parse(c.doc), g);
        EXPECT_EQ(g.kind, c.kind) << c.doc;
    }
    Graphics g = busyTextLayer();
    // The record is full at this point, so a key or list element that survived the null document
    // would show up in the comparison.
    graphicsFromJson(json(), g);
    EXPECT_EQ(graphicsToJson(g), graphicsToJson(Graphics()));
    graphicsFromJson(json(12), g);
    EXPECT_EQ(g.text.text, "Your text");

    graphicsFromJson(json::parse(R"({"fx": {"samples": 1}, "text": {"boxAnchor": 12}})"), g);
    EXPECT_EQ(g.fx.samples, 2);
    EXPECT_EQ(g.text.boxAnchor, 8);
    graphicsFromJson(json::parse(R"({"fx": {"samples": 500}})"), g);
    EXPECT_EQ(g.fx.samples, 64);
    // Neither 1e300 nor -1e300 fits an int, and converting such a double directly is undefined in
    // C++. The result has to be the nearest end of the range.
    graphicsFromJson(json::parse(R"({"fx": {"samples": 1e300}, "shapes": [{"wigSeed": -1e300}]})"), g);
    EXPECT_EQ(g.fx.samples, 64);
    EXPECT_EQ(g.shapes[0].wigSeed, INT32_MIN);
}

TEST(GraphicsJson, ListElements) {
    Graphics g;
    // A list element that is not an object still makes an animator with default content. A
    // selector given as a number raises an error instead, as the wrong-type cases show.
    graphicsFromJson(json::parse(R"({"text": {"animators": [5]}})"), g);
    ASSERT_EQ(g.text.animators.size(), 1u);
    EXPECT_EQ(g.text.animators[0].name, "Animator 1");
    EXPECT_TRUE(g.text.animators[0].selectors.empty());
    graphicsFromJson(json::parse(R"({"text": {"text": "t"}})"), g);
    EXPECT_TRUE(g.text.animators.empty());
    // An object list yields its member values in key order.
    graphicsFromJson(json::parse(R"({"shapes": {"b": {"name": "B"}, "a": {"name": "A"}}})"), g);
    ASSERT_EQ(g.shapes.size(), 2u);
    EXPECT_EQ(g.shapes[0].name, "A");
}

TEST(GraphicsJson, PrefixedKeysAndReadOrder) {
    Graphics g;
    // The text's own "a" is applied after the animators, so 9 replaces 1. Inside an animator's "a"
    // the "sel0." keys are ignored, because a selector reads its tracks from its own object.
    graphicsFromJson(json::parse(R"({"text": {
        "animators": [{"a": {"posX": 1, "sel0.start": 40}, "selectors": [{}]}],
        "a": {"anim0.posX": 9}}})"),
                     g);
    EXPECT_FLOAT_EQ(g.text.animators[0].posX.v, 9);
    EXPECT_FLOAT_EQ(g.text.animators[0].selectors[0].start.v, 0);

    // The same order holds for shapes: the fill's own 0.2 is read first and the shape's prefixed
    // 0.7 wins.
    graphicsFromJson(json::parse(R"({"shapes": [{"fill": {"a": {"c0.r": 0.2}}, "a": {"fill.c0.r": 0.7}}]})"), g);
    EXPECT_FLOAT_EQ(g.shapes[0].fill.c0.r.v, 0.7f);
}

TEST(GraphicsJson, WrongTypesRaiseTheLibraryMessage) {
    struct Case {
        const char* doc;
        const char* message;
    } cases[] = {
        {R"({"text": {"animators": [{"selectors": [5]}]}})", "cannot use value() with number"},
        {R"({"text": {"animators": [{"on": 1}]}})", "type must be boolean, but is number"},
        {R"({"text": 3})", "cannot use value() with number"},
        {R"({"fx": []})", "cannot use value() with array"},
        {R"({"shapes": [{"stroke": "x"}]})", "cannot use value() with string"},
        {R"({"kind": "1"})", "type must be number, but is string"},
        {R"({"text": {"text": 4}})", "type must be string, but is number"},
    };
    // The library puts its own prefix before these words, so the expected text is searched for
    // within the message.
    for (const Case& c : cases) EXPECT_NE(errorOf(json::parse(c.doc)).find(c.message), std::string::npos) << c.doc;
}

TEST(GraphicsJson, ContentHashFollowsContent) {
    Graphics g = busyTextLayer();
    std::vector<ClipMask> masks = {makeClipMask(1, 0, 0, 10, 10)};
    const uint64_t h = graphicsContentHash(g, masks);
    // A second, separately built layer must hash alike, so the hash may not depend on addresses or
    // other per-object state.
    EXPECT_EQ(graphicsContentHash(busyTextLayer(), masks), h);
    Graphics other = g;
    other.text.text = "Hello!";
    EXPECT_NE(graphicsContentHash(other, masks), h);
    masks[0].feather.v = 3;
    EXPECT_NE(graphicsContentHash(g, masks), h);
    // What is not drawn does not count: the text of a shape layer.
    Graphics shape = makeShapeGraphics(1920, 1080, 1);
    Graphics shape2 = shape;
    shape2.text.text = "not drawn";
    EXPECT_EQ(graphicsContentHash(shape, {}), graphicsContentHash(shape2, {}));
    // Invalid UTF-8 hashes instead of failing.
    other.text.text = "\xc3\x28";
    // 0xC3 opens a two-byte character but 0x28 is no continuation byte. The library's dump throws
    // on such text by default, so hashing a default dump would fail here.
    EXPECT_NO_THROW(graphicsContentHash(other, {}));
}

TEST(GraphicsJson, IsAnimated) {
    Graphics text = makeTextGraphics(1920, 1080, "x", false);
    EXPECT_FALSE(text.isAnimated());
    TextAnimator a;
    TextSelector wiggly;
    // A selector of type 1 moves without any keys, so it alone makes the layer animated, as long
    // as its animator is on.
    wiggly.type = 1;
    a.selectors = {wiggly};
    text.text.animators = {a};
    EXPECT_TRUE(text.isAnimated());
    text.text.animators[0].on = false;
    EXPECT_FALSE(text.isAnimated());

    Graphics shape = makeShapeGraphics(1920, 1080, 0);
    shape.shapes[0].wiggle = true;
    shape.shapes[0].wigSpeed.v = 0;
    EXPECT_FALSE(shape.isAnimated());
    // Any small speed above 0 tried here counts as motion, while exactly 0 leaves the wiggle
    // still.
    shape.shapes[0].wigSpeed.v = 0.0002f;
    EXPECT_TRUE(shape.isAnimated());
    shape.shapes[0].wiggle = false;
    shape.fx.wiggle = true;
    EXPECT_TRUE(shape.isAnimated());
    shape.fx.wiggle = false;
    // Keys on the text of a shape layer do not count, since that text is not drawn.
    shape.text.sizeScale.setKey(1, 2, 0);
    EXPECT_FALSE(shape.isAnimated());
    shape.shapes[0].path.keys.push_back(PathKey{});
    EXPECT_TRUE(shape.isAnimated());
}

}  // namespace
