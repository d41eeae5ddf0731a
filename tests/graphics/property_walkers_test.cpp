/*
 * Pins down which animated tracks the property walkers visit, under which keys and in which order,
 * and how tracks are written to and read from JSON by those keys. The expected lists are put
 * together as the records nest: a short list for each flat record, then copies of it behind a
 * prefix such as "sel0." or "stroke.paint.". Further tests compare track addresses, which ties
 * each key to a member and shows that the walk with names and the walk without them agree.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/animated_tracks.h"

namespace {

// Collects the keys in visiting order and keeps repeats, so a track visited twice or out of turn
// makes the comparison with an expected list fail. The generic callback parameter accepts both
// const and mutable tracks.
template <typename R>
std::vector<std::string> keysOf(R& record) {
    std::vector<std::string> keys;
    forEachAnimatedProperty(record, [&](const std::string& key, auto&) { keys.push_back(key); });
    return keys;
}

// The lists are compared element by element, so the order of the names is part of what is checked
// and not just their presence.
const std::vector<std::string> kSelectorKeys = {"start", "end", "offset", "amount", "smoothness", "easeHigh",
                                                "easeLow", "maxAmount", "minAmount", "wigglesPerSec",
                                                "correlation", "temporalPhase", "spatialPhase"};
// A colour counts as four tracks, so fill and stroke give eight of these 31 keys.
const std::vector<std::string> kAnimatorKeys = {
    "anchorX", "anchorY", "posX", "posY", "scaleX", "scaleY", "skew", "skewAxis", "rotation", "rotX", "rotY",
    "opacity", "fill.r", "fill.g", "fill.b", "fill.a", "fillHue", "fillSat", "fillBright", "fillOpacity",
    "stroke.r", "stroke.g", "stroke.b", "stroke.a", "strokeWidth", "strokeOpacity", "tracking", "lineSpacing",
    "lineAnchor", "charOffset", "blur"};
const std::vector<std::string> kHighlightKeys = {"color.r", "color.g", "color.b", "color.a", "opacity",
                                                 "expandTop", "expandBottom", "padX", "radius", "skew",
                                                 "offsetY", "progress", "stagger"};
const std::vector<std::string> kTextKeys = {"boxW", "boxH", "groupAlignX", "groupAlignY", "sizeScale",
                                            "tracking", "lineSpacingAdd", "fill.r", "fill.g", "fill.b",
                                            "fill.a", "stroke.r", "stroke.g", "stroke.b", "stroke.a",
                                            "strokeWidth"};
// This list serves the fill of a shape directly and its stroke through the stroke's paint.
const std::vector<std::string> kPaintKeys = {"c0.r", "c0.g", "c0.b", "c0.a", "c1.r", "c1.g", "c1.b",
                                             "c1.a", "opacity", "gx0", "gy0", "gx1", "gy1", "midpoint"};
const std::vector<std::string> kTransformKeys = {"anchorX", "anchorY", "posX",     "posY",     "scaleX",
                                                 "scaleY",  "rotation", "skew", "skewAxis", "opacity"};
const std::vector<std::string> kEffectsKeys = {
    "shadow.r", "shadow.g", "shadow.b", "shadow.a", "shadowOpacity", "shadowAngle", "shadowDistance",
    "shadowSoftness", "glow.r", "glow.g", "glow.b", "glow.a", "glowRadius", "glowIntensity", "wigFreq",
    "wigPos", "wigRot", "wigScale"};
const std::vector<std::string> kMaskKeys = {"posX", "posY", "width", "height", "roundness", "rotation",
                                            "points", "outerRadius", "innerRadius", "feather", "opacity",
                                            "expansion", "gx0", "gy0", "gx1", "gy1", "startOpacity",
                                            "endOpacity", "midpoint"};

// The prefix is joined as it stands, so it must bring its own dot: "sel0." and "start" give
// "sel0.start".
std::vector<std::string> withPrefix(const std::string& p, const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys) out.push_back(p + k);
    return out;
}

// The two vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
void append(std::vector<std::string>& a, const std::vector<std::string>& b) { a.insert(a.end(), b.begin(), b.end()); }

}  // namespace

TEST(PropertyWalkers, FlatRecordsVisitTheirKeysInOrder) {
    TextSelector sel;
    TextHighlight hl;
    GfxPaint paint;
    GfxTransform xf;
    GfxEffects fx;
    ClipMask mask;
    EXPECT_EQ(keysOf(sel), kSelectorKeys);
    EXPECT_EQ(keysOf(hl), kHighlightKeys);
    EXPECT_EQ(keysOf(paint), kPaintKeys);
    EXPECT_EQ(keysOf(xf), kTransformKeys);
    EXPECT_EQ(keysOf(fx), kEffectsKeys);
    EXPECT_EQ(keysOf(mask), kMaskKeys);
    // Changing the type of a selector or mask leaves its key list as long as before; tracks are
    // visited whether or not the type uses them.
    sel.type = 1;
    mask.type = 4;
    EXPECT_EQ(keysOf(sel).size(), 13u);
    EXPECT_EQ(keysOf(mask).size(), 19u);
}

TEST(PropertyWalkers, NestedRecordsAndListsPutTheirPrefixFirst) {
    TextAnimator an;
    EXPECT_EQ(keysOf(an), kAnimatorKeys);
    an.selectors.resize(2);
    std::vector<std::string> want = kAnimatorKeys;
    // The animator's own 31 keys come first, then 13 for each selector, which makes 31 + 2 * 13 =
    // 57.
    append(want, withPrefix("sel0.", kSelectorKeys));
    append(want, withPrefix("sel1.", kSelectorKeys));
    EXPECT_EQ(keysOf(an), want);
    EXPECT_EQ(want.size(), 57u);

    TextAnimator many;
    many.selectors.resize(11);
    // Index 31 + 130 = 161 is the first key of the eleventh selector. It checks that a list index
    // is written as a full decimal number, "sel10" and not a single digit.
    EXPECT_EQ(keysOf(many)[31 + 13 * 10], "sel10.start");

    GfxText text;
    EXPECT_EQ(keysOf(text), kTextKeys);
    text.animators.resize(1);
    text.animators[0].selectors.resize(1);
    text.highlights.resize(1);
    // Selectors follow directly after their animator and before the highlights, and their prefixes
    // add up to "anim0.sel0.". The total is 16 + 31 + 13 + 13 = 73.
    std::vector<std::string> textWant = kTextKeys;
    append(textWant, withPrefix("anim0.", kAnimatorKeys));
    append(textWant, withPrefix("anim0.sel0.", kSelectorKeys));
    append(textWant, withPrefix("hl0.", kHighlightKeys));
    EXPECT_EQ(keysOf(text), textWant);
    EXPECT_EQ(textWant.size(), 73u);

    GfxStroke stroke;
    // A stroke visits its nested paint before its own four tracks, unlike the animator, whose own
    // tracks come first.
    std::vector<std::string> strokeWant = withPrefix("paint.", kPaintKeys);
    append(strokeWant, {"width", "dash", "gap", "dashOffset"});
    EXPECT_EQ(keysOf(stroke), strokeWant);

    GfxShape shape;
    // A shape mixes its own tracks with nested records: 11 of its own, 14 for the fill, 18 for the
    // stroke, 17 more of its own and 10 for the transform, 70 in all.
    std::vector<std::string> shapeWant = {"posX", "posY", "width", "height", "roundness", "points",
                                          "outerRadius", "innerRadius", "outerRound", "innerRound",
                                          "starRotation"};
    append(shapeWant, withPrefix("fill.", kPaintKeys));
    append(shapeWant, withPrefix("stroke.", strokeWant));
    append(shapeWant, {"trimStart", "trimEnd", "trimOffset", "cornerRadius", "wigSize", "wigDetail",
                       "wigSpeed", "zigSize", "zigRidges", "copies", "repOffset", "repPosX", "repPosY",
                       "repScale", "repRot", "repStartOp", "repEndOp"});
    append(shapeWant, withPrefix("xf.", kTransformKeys));
    EXPECT_EQ(keysOf(shape), shapeWant);
    EXPECT_EQ(shapeWant.size(), 70u);
    // A path shape has the same 70 keys, so the keys of the path itself are not part of this walk.
    shape.type = kShapePath;
    EXPECT_EQ(keysOf(shape).size(), 70u);
}

TEST(PropertyWalkers, VisitsTheTrackNamedByEachKey) {
    // Give every track of a shape a distinct default, then check that the key
    // reaches the right member for a sample of them.
    GfxShape shape;
    float n = 0;
    // Each track receives its visiting index as its value, so the numbers below can be worked out
    // from the list lengths. The fill starts at 11, the stroke paint at 11 + 14 = 25, the stroke
    // width at 25 + 14 = 39, trimStart at 39 + 4 = 43 and the transform at 43 + 17 = 60.
    forEachAnimatedProperty(shape, [&](const std::string&, KeyTrack& t) { t.v = n++; });
    EXPECT_EQ(shape.posX.v, 0);
    EXPECT_EQ(shape.starRotation.v, 10);
    EXPECT_EQ(shape.fill.c0.r.v, 11);
    EXPECT_EQ(shape.fill.midpoint.v, 24);
    EXPECT_EQ(shape.stroke.paint.c0.r.v, 25);
    EXPECT_EQ(shape.stroke.width.v, 39);
    EXPECT_EQ(shape.stroke.dashOffset.v, 42);
    EXPECT_EQ(shape.trimStart.v, 43);
    EXPECT_EQ(shape.repEndOp.v, 59);
    EXPECT_EQ(shape.xf.anchorX.v, 60);
    EXPECT_EQ(shape.xf.opacity.v, 69);

    TextAnimator an;
    std::set<const KeyTrack*> seen;
    // The set drops repeated addresses, so a size equal to the number of keys means that no two
    // keys lead to the same member.
    forEachAnimatedProperty(an, [&](const std::string&, KeyTrack& t) { seen.insert(&t); });
    EXPECT_EQ(seen.size(), 31u);  // every visit is a different track
    // The walk over a const record must hand out the members themselves and not copies, which is
    // why addresses are compared.
    const TextAnimator& constAn = an;
    forEachAnimatedProperty(constAn, [&](const std::string& key, const KeyTrack& t) {
        if (key == "rotation") {
            EXPECT_EQ(&t, &an.rotation);
        }
        if (key == "stroke.a") {
            EXPECT_EQ(&t, &an.stroke.a);
        }
    });
}

TEST(PropertyWalkers, GraphicsLayerWalkAtClipLevel) {
    Graphics g;
    g.kind = kGraphicsShape;
    g.shapes.resize(3);
    // The animator is there to be left out: a shape layer must skip its text even when that text
    // has content.
    g.text.animators.resize(1);
    std::vector<std::string> keys;
    forEachGraphicsProperty(g, [&](const std::string& key, KeyTrack&) { keys.push_back(key); });
    // Ten transform tracks, 3 * 70 = 210 for the shapes and 18 for the effects make 238.
    EXPECT_EQ(keys.size(), 10u + 3 * 70u + 18u);  // no text on a shape layer
    EXPECT_EQ(keys.front(), "xf.anchorX");
    EXPECT_EQ(keys[10], "shape0.posX");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "shape2.stroke.paint.c0.r"), keys.end());
    EXPECT_EQ(keys.back(), "fx.wigScale");
    // Switching the kind on the same record brings in the text, whose first key follows directly
    // after the ten transform keys.
    g.kind = kGraphicsText;
    keys.clear();
    forEachGraphicsProperty(g, [&](const std::string& key, KeyTrack&) { keys.push_back(key); });
    EXPECT_EQ(keys[10], "text.boxW");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "text.anim0.blur"), keys.end());
}

namespace {

// The tracks each walk reaches, in its order.
template <typename R>
std::vector<const KeyTrack*> namedWalk(R& record) {
    std::vector<const KeyTrack*> seen;
    forEachAnimatedProperty(record, [&](const std::string&, auto& t) { seen.push_back(&t); });
    return seen;
}
// Does the same through the walker that passes no key. Storing pointers to const lets results from
// const and mutable records be compared.
template <typename R>
std::vector<const KeyTrack*> trackWalk(R& record) {
    std::vector<const KeyTrack*> seen;
    forEachAnimatedTrack(record, [&](auto& t) { seen.push_back(&t); });
    return seen;
}
// Checks the count first, so that two walks which both visit nothing cannot pass as equal. The
// vectors of addresses then have to match in order, for the mutable record and again through a
// const reference, because the walkers accept both.
template <typename R>
void expectSameWalk(R& record, size_t tracks) {
    EXPECT_EQ(namedWalk(record).size(), tracks);
    EXPECT_EQ(trackWalk(record), namedWalk(record));
    const R& constRecord = record;
    EXPECT_EQ(trackWalk(constRecord), namedWalk(constRecord));
}

}  // namespace

TEST(PropertyWalkers, TrackWalkReachesTheSameTracksInTheSameOrder) {
    // With every nested list filled, so that each prefix and colour of the
    // named walk has its counterpart.
    TextAnimator an;
    an.selectors.resize(2);
    expectSameWalk(an, 31u + 2 * 13u);
    GfxText text;
    text.animators = {an, an};
    text.highlights.resize(2);
    // Each animator brings 31 + 2 * 13 = 57 tracks, so the sum is 16 + 114 + 26 = 156.
    expectSameWalk(text, 16u + 2 * (31u + 2 * 13u) + 2 * 13u);
    TextHighlight hl;
    expectSameWalk(hl, 13u);
    GfxShape shape;
    expectSameWalk(shape, 70u);
    GfxEffects fx;
    expectSameWalk(fx, 18u);
    GfxTransform xf;
    expectSameWalk(xf, 10u);
    ClipMask mask;
    expectSameWalk(mask, 19u);
}

TEST(AnimatedTracksJson, WritesEveryTrackAndSkipsListPrefixes) {
    TextAnimator an;
    an.selectors.resize(2);
    an.posX.setKey(0, 1.0f, 0);
    // The second argument names the list prefixes to leave out, so the 26 selector tracks are
    // missing and 31 remain.
    nlohmann::json a = animatedTracksToJson(an, {"sel"});
    EXPECT_EQ(a.size(), 31u);
    EXPECT_TRUE(a["posX"].contains("k"));
    // A track without keys is written with just its value, whereas one with keys also gets a "k"
    // entry.
    EXPECT_EQ(a["scaleX"], nlohmann::json({{"v", 1.0}}));

    GfxText text;
    text.animators.resize(1);
    text.highlights.resize(1);
    EXPECT_EQ(animatedTracksToJson(text, {"anim", "hl"}).size(), 16u);
    // Without prefixes to skip, the nested paints and the transform are written too, which gives
    // the full 70.
    nlohmann::json shapeA = animatedTracksToJson(GfxShape{});
    EXPECT_EQ(shapeA.size(), 70u);
    EXPECT_TRUE(shapeA.contains("stroke.paint.c0.r"));
    EXPECT_TRUE(shapeA.contains("xf.anchorX"));
}

TEST(AnimatedTracksJson, ReadsPresentKeysExactlyAndKeepsTheRest) {
    TextAnimator an;
    an.selectors.resize(1);
    an.blur.v = 3.0f;
    // A track may be given as a bare number or as an object with a value "v" and a key list "k".
    // Names with different capitals match nothing and are ignored.
    nlohmann::json a = {{"posX", 5.0}, {"sel0.start", 40.0}, {"Fill.r", 0.2}, {"fill.R", 0.2},
                        {"fill.g", {{"v", 0.5}, {"k", {{0, 0.1, 0}, {10, 0.9, 0}}}}}};
    animatedTracksFromJson(a, an, {"sel"});
    EXPECT_EQ(an.posX.v, 5.0f);
    EXPECT_EQ(an.selectors[0].start.v, 0.0f);  // selectors read from their own "a"
    EXPECT_EQ(an.fill.r.v, 1.0f);              // keys compare exactly
    EXPECT_EQ(an.fill.g.keys.size(), 2u);
    // A track the object does not mention keeps its value here, whereas graphicsFromJson starts
    // again from the defaults.
    EXPECT_EQ(an.blur.v, 3.0f);

    GfxText text;
    // A key with a list index reaches an element that exists already but does not create one. The
    // same object takes effect once the animator is there.
    animatedTracksFromJson(nlohmann::json{{"anim0.posX", 9.0}}, text);  // no animator: ignored
    text.animators.resize(1);
    animatedTracksFromJson(nlohmann::json{{"anim0.posX", 9.0}}, text);
    EXPECT_EQ(text.animators[0].posX.v, 9.0f);

    animatedTracksFromJson(nlohmann::json::array({1, 2}), text);  // not an object: nothing
    // A wrong type inside a known track raises an error, unlike an unknown key or a document that
    // is not an object.
    EXPECT_THROW(animatedTracksFromJson(nlohmann::json{{"boxW", {{"v", "wide"}}}}, text),
                 nlohmann::json::type_error);
}

TEST(AnimatedTracks, AnyKeyTestAndGroupNames) {
    TextAnimator an;
    // A changed value is not a key, so this animator still counts as having none.
    an.scaleX.v = 4.0f;
    EXPECT_FALSE(anyTrackHasKeys(an));
    // The test looks at the tracks alone: neither a switched-off animator nor an invisible shape
    // hides its keys. Graphics::isAnimated differs, as it leaves out animators that are off.
    an.on = false;
    an.selectors.resize(1);
    an.selectors[0].spatialPhase.setKey(3, 1.0f, 0);
    EXPECT_TRUE(anyTrackHasKeys(an));
    GfxShape hidden;
    hidden.visible = false;
    hidden.xf.opacity.setKey(0, 0.0f, 0);
    EXPECT_TRUE(anyTrackHasKeys(hidden));

    EXPECT_STREQ(animatorPropertyName(0), "Anchor point");
    EXPECT_STREQ(animatorPropertyName(18), "3D rotation (X / Y)");
    EXPECT_STREQ(animatorPropertyName(19), "Line anchor");
    // Names exist for 0 to 19; an index on either side of that range gives a question mark instead
    // of reading outside the names.
    EXPECT_STREQ(animatorPropertyName(20), "?");
    EXPECT_STREQ(animatorPropertyName(-1), "?");
}
