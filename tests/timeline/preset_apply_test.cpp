/*
 * Checks applyAnimPreset, which turns the JSON data of a preset into keyframes on a clip, and
 * captureAnimPreset, which goes the other way. Key times in a preset are milliseconds, stretched
 * to the requested seconds and then turned into clip frames at the given rate. Clips with graphics
 * get the keys in their own transform in pixels, media clips in params as fractions of the frame.
 * An empty return text means no error; otherwise it is the message and the clip is unchanged.
 */
#include <string>

#include <gtest/gtest.h>

#include "graphics/factories.h"
#include "graphics/graphics_json.h"
#include "timeline/preset_apply.h"

namespace {

using nlohmann::json;

const AnimPreset& builtin(const std::string& name) {
    for (const AnimPreset& p : builtinAnimPresets())
        if (p.name == name) return p;
    // The function returns a reference, so the fallback has to outlive the call. ADD_FAILURE marks
    // the test as failed but lets it run on with an empty preset.
    static AnimPreset none;
    ADD_FAILURE() << "no preset " << name;
    return none;
}

Clip mediaClip(int64_t length) {
    Clip c;
    c.length = length;
    return c;
}

// The transform tests take scale 1 as the starting base of these graphics, and the text has no
// animators or highlights until a test adds some.
Clip textClip(int64_t length) {
    Clip c = mediaClip(length);
    c.gfx = makeTextGraphics(1920, 1080, "Hello", false);
    return c;
}

AnimPreset transformPreset(const char* json, int32_t anchor, float duration) {
    AnimPreset p;
    p.name = "P";
    p.anchor = anchor;
    p.duration = duration;
    // The parameter shares its name with the json type. Lookup before :: considers only types and
    // namespaces, so json::parse still finds the type.
    p.data = json::parse(json);
    return p;
}

TEST(PresetApply, FadeInAtItsOwnLength) {
    // Keys at 0 and 10 lie within the 15 frames the preset covers (0.6 s * 25) and are replaced.
    // The key at 40 lies after them and is kept, which makes three.
    Clip c = mediaClip(100);
    c.params[kParamOpacity].setKey(0, 0.3f, 0);
    c.params[kParamOpacity].setKey(10, 0.4f, 0);
    c.params[kParamOpacity].setKey(40, 0.9f, 0);
    EXPECT_EQ(applyAnimPreset(c, builtin("Fade in"), 0.6f, false, 25, 1920, 1080), "");
    const auto& keys = c.params[kParamOpacity].keys;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].frame, 0);
    EXPECT_FLOAT_EQ(keys[0].value, 0);
    EXPECT_EQ(keys[1].frame, 15);
    EXPECT_FLOAT_EQ(keys[1].value, 1);
    EXPECT_EQ(keys[1].ease, 3);
    EXPECT_EQ(keys[2].frame, 40);
    EXPECT_FLOAT_EQ(c.params[kParamOpacity].v, 1.0f);  // the default value stays
}

TEST(PresetApply, SlideUpInRoundsLikeTheCatalogueSays) {
    Clip c = mediaClip(100);
    // 0.7 s at 25 fps is 17.5 frames, and the last movement key comes out at 18, so halves round
    // up here.
    applyAnimPreset(c, builtin("Slide up in"), 0.7f, false, 25, 1920, 1080);
    const auto& opacity = c.params[kParamOpacity].keys;
    ASSERT_EQ(opacity.size(), 2u);
    EXPECT_EQ(opacity[1].frame, 11);
    const auto& dy = c.params[kParamPosY].keys;
    ASSERT_EQ(dy.size(), 2u);
    EXPECT_EQ(dy[1].frame, 18);
    EXPECT_FLOAT_EQ(dy[0].value, 0.12f);  // 12 % of the frame as a fraction
    EXPECT_EQ(dy[0].ease, kEaseCustom);
    EXPECT_FLOAT_EQ(dy[0].bezier[0], 0.16f);
}

TEST(PresetApply, PlacementRules) {
    // Seconds below 0.05 are raised: one frame at 25 fps.
    AnimPreset in = transformPreset(R"({"transform": {"rot": {"k": [[0, 0, 0], [1000, 90, 0]]}}})", kPresetIn, 1);
    // The raised length of 0.05 s is 1.25 frames, which rounds to 1, so the two rotation keys do
    // not fall on the same frame.
    Clip c = mediaClip(100);
    applyAnimPreset(c, in, 0.01f, false, 25, 1920, 1080);
    EXPECT_EQ(c.params[kParamRotation].keys.back().frame, 1);
    // An Out preset longer than the clip starts at frame 0; keys past the end
    // go to the last frame, and two keys on one frame leave the later one.
    AnimPreset out =
        transformPreset(R"({"transform": {"opacity": {"k": [[0, 1, 0], [900, 0.5, 0], [1000, 0, 0]]}}})", kPresetOut, 1);
    // One second is 25 frames, more than the 10 of this clip, so the start is held at 0. The keys
    // at 900 and 1000 ms would fall past frame 9; both go there, and the later value, 0, wins.
    Clip shortClip = mediaClip(10);
    applyAnimPreset(shortClip, out, 1.0f, false, 25, 1920, 1080);
    const auto& keys = shortClip.params[kParamOpacity].keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].frame, 0);
    EXPECT_EQ(keys[1].frame, 9);
    EXPECT_FLOAT_EQ(keys[1].value, 0);
    // Whole clip over a 250-frame clip.
    Clip long250 = mediaClip(250);
    // The 1.0 s passed in does not matter for this preset: it spans the clip, from frame 0 to the
    // last frame, length - 1.
    applyAnimPreset(long250, builtin("Ken Burns zoom"), 1.0f, false, 25, 1920, 1080);
    ASSERT_EQ(long250.params[kParamScale].keys.size(), 2u);
    EXPECT_EQ(long250.params[kParamScale].keys[1].frame, 249);
    // With length 0 there is no last frame, and length - 1 would be -1; the key must land on 0
    // instead.
    Clip empty = mediaClip(0);
    applyAnimPreset(empty, builtin("Ken Burns zoom"), 1.0f, false, 25, 1920, 1080);
    EXPECT_EQ(empty.params[kParamScale].keys.back().frame, 0);
}

TEST(PresetApply, ModesOnGraphicsAndMediaLayers) {
    // dx is a percentage of the frame width and is added to the base; scale is a factor and
    // multiplies it.
    AnimPreset dx = transformPreset(R"({"transform": {"dx": {"k": [[0, 10, 0]]}, "scale": {"k": [[0, 0.6, 0]]}}})",
                                    kPresetIn, 1);
    Clip g = textClip(100);
    g.gfx.write().xf.posX.v = 50;
    g.gfx.write().xf.scaleX.v = 2;
    applyAnimPreset(g, dx, 1, false, 25, 1920, 1080);
    // 50 + 10 % of 1920 = 242. Scale multiplies each axis by its own base: 2 * 0.6 for X and 1 *
    // 0.6 for Y.
    EXPECT_FLOAT_EQ(g.gfx->xf.posX.keys[0].value, 242);
    EXPECT_FLOAT_EQ(g.gfx->xf.scaleX.keys[0].value, 1.2f);
    EXPECT_FLOAT_EQ(g.gfx->xf.scaleY.keys[0].value, 0.6f);
    Clip m = mediaClip(100);
    m.params[kParamPosX].v = 0.2f;
    applyAnimPreset(m, dx, 1, false, 25, 1920, 1080);
    // Position on a media clip is a fraction of the frame, so 10 % adds 0.1 to 0.2, whatever the
    // width.
    EXPECT_FLOAT_EQ(m.params[kParamPosX].keys[0].value, 0.3f);
    Clip audio = mediaClip(100);
    audio.audio = true;
    // An audio clip is no error: the call reports success but writes no position keys.
    EXPECT_EQ(applyAnimPreset(audio, dx, 1, false, 25, 1920, 1080), "");
    EXPECT_TRUE(audio.params[kParamPosX].keys.empty());
}

TEST(PresetApply, TextPresets) {
    Clip shape = mediaClip(100);
    shape.gfx = makeShapeGraphics(1920, 1080, 0);
    // The graphics are compared as dumped JSON, which catches a change in any stored field, not
    // only in those a text preset would touch.
    const std::string before = graphicsToJson(*shape.gfx).dump();
    EXPECT_EQ(applyAnimPreset(shape, builtin("Typewriter"), 2, false, 25, 1920, 1080),
              "This preset animates text: use it on a text layer");
    EXPECT_EQ(graphicsToJson(*shape.gfx).dump(), before);

    Clip text = textClip(100);
    // One animator and two highlights exist beforehand, so the counts below tell adding from
    // replacing.
    text.gfx.write().text.animators.resize(1);
    text.gfx.write().text.highlights.resize(2);
    ASSERT_EQ(applyAnimPreset(text, builtin("Typewriter"), 1, false, 25, 1920, 1080), "");
    ASSERT_EQ(text.gfx->text.animators.size(), 2u);
    const TextAnimator& a = text.gfx->text.animators[1];
    EXPECT_EQ(a.name, "Typewriter");
    EXPECT_EQ(a.props, 32u);
    ASSERT_EQ(a.selectors.size(), 1u);
    // 2000 ms stretched onto 1 s at 25 fps.
    EXPECT_EQ(a.selectors[0].start.keys[1].frame, 25);
    EXPECT_FLOAT_EQ(a.selectors[0].smoothness.v, 0);
    // With the flag set, the two old highlights give way to the preset's one. The animators stay,
    // because this preset brings none. 1.4 s * 25 = 35 frames for the last key.
    applyAnimPreset(text, builtin("Marker sweep"), 1.4f, true, 25, 1920, 1080);
    EXPECT_EQ(text.gfx->text.animators.size(), 2u);
    ASSERT_EQ(text.gfx->text.highlights.size(), 1u);
    EXPECT_EQ(text.gfx->text.highlights[0].name, "Marker");
    EXPECT_EQ(text.gfx->text.highlights[0].progress.keys[1].frame, 35);

    // Data that is not a JSON object counts as empty rather than damaged, so no message comes
    // back.
    AnimPreset notObject = transformPreset("[1]", kPresetIn, 1);
    EXPECT_EQ(applyAnimPreset(text, notObject, 1, false, 25, 1920, 1080), "");
}

TEST(PresetApply, DamagedDataLeavesTheClipUnchanged) {
    Clip c = textClip(100);
    c.params[kParamOpacity].setKey(3, 0.5f, 0);
    const std::string before = graphicsToJson(*c.gfx).dump();
    // The animator and the opacity track are valid, and only the rotation value has the wrong
    // type. Neither valid part may reach the clip, so the data has to be read in full before
    // anything is written.
    AnimPreset bad = transformPreset(
        R"({"animators": [{"name": "ok"}], "transform": {"opacity": {"k": [[0, 1, 0]]}, "rot": {"v": "x"}}})",
        kPresetIn, 1);
    const std::string message = applyAnimPreset(c, bad, 1, false, 25, 1920, 1080);
    // rfind with position 0 matches only at the start of the message, so this is a prefix test.
    EXPECT_EQ(message.rfind("Preset data is damaged: ", 0), 0u) << message;
    EXPECT_NE(message.find("type must be number, but is string"), std::string::npos);
    EXPECT_EQ(graphicsToJson(*c.gfx).dump(), before);
    ASSERT_EQ(c.params[kParamOpacity].keys.size(), 1u);
}

TEST(PresetApply, HugeKeyTimesStayDefined) {
    // Key times near the int64 limits are combined with a length of 1e30 s and a rate of 1e300.
    // Converting an out-of-range double to an integer is undefined in C++, so the frame has to be
    // clamped before the conversion.
    AnimPreset huge = transformPreset(R"({"transform": {"opacity": {"k": [[9223372036854775807, 1, 0],
        [-9223372036854775807, 0, 0]]}}, "highlights": [{"a": {"progress": {"k": [[9.0e18, 1, 0]]}}}]})",
                                      kPresetIn, 0.0001f);
    Clip c = textClip(100);
    EXPECT_EQ(applyAnimPreset(c, huge, 1e30f, false, 1e300, 1920, 1080), "");
    for (const Keyframe& k : c.gfx->xf.opacity.keys) {
        EXPECT_GE(k.frame, 0);
        EXPECT_LE(k.frame, 99);
    }
    // A huge positive time must remain positive; a wrapped conversion would show up as a negative
    // frame.
    EXPECT_GT(c.gfx->text.highlights[0].progress.keys[0].frame, 0);
}

TEST(PresetApply, CaptureAndReapply) {
    Clip src = textClip(100);
    GfxTransform& xf = src.gfx.write().xf;
    xf.posX.v = 960;
    xf.posX.setKey(0, 1152, 3);  // 10 % of 1920 to the right of where it ends
    xf.posX.setKey(20, 960, 3);
    xf.scaleX.setKey(0, 0.5f, 0);
    xf.scaleX.setKey(20, 1, 0);
    TextAnimator a;
    a.opacity.setKey(4, 1, 0);
    src.gfx.write().text.animators = {a};
    // The keys run from frame 0 to 20, which at 25 fps gives 0.8 s, with key times of 40 ms per
    // frame. An empty category becomes "My presets".
    AnimPreset p = captureAnimPreset(src, "Mine", "", kPresetIn, PresetParts{}, 25, 1920, 1080);
    EXPECT_EQ(p.category, "My presets");
    EXPECT_TRUE(p.user);
    EXPECT_FLOAT_EQ(p.duration, 0.8f);
    ASSERT_TRUE(p.data.contains("transform"));
    EXPECT_EQ(p.data["transform"]["dx"]["k"][0][0], 0);
    EXPECT_EQ(p.data["transform"]["dx"]["k"][1][0], 800);
    // Positions are stored relative to the base in percent of the width: (1152 - 960) / 1920 = 10
    // %.
    EXPECT_DOUBLE_EQ(p.data["transform"]["dx"]["k"][0][1].get<double>(), 10.0);
    EXPECT_EQ(p.data["animators"][0]["a"]["opacity"]["k"][0][0], 160);

    // Onto another clip whose base sits elsewhere: the motion is reproduced.
    Clip dst = textClip(200);
    dst.gfx.write().xf.posX.v = 300;
    dst.gfx.write().xf.scaleX.v = 2;
    ASSERT_EQ(applyAnimPreset(dst, p, p.duration, false, 25, 1920, 1080), "");
    ASSERT_EQ(dst.gfx->xf.posX.keys.size(), 2u);
    EXPECT_EQ(dst.gfx->xf.posX.keys[1].frame, 20);
    // The captured 10 % is 192 pixels, added to the new base of 300. Scale 0.5 multiplies the new
    // base of 2, giving 1.
    EXPECT_FLOAT_EQ(dst.gfx->xf.posX.keys[0].value, 492);
    EXPECT_FLOAT_EQ(dst.gfx->xf.posX.keys[1].value, 300);
    EXPECT_FLOAT_EQ(dst.gfx->xf.scaleX.keys[0].value, 1);
    EXPECT_FLOAT_EQ(dst.gfx->xf.scaleY.keys[0].value, 0.5f);
    ASSERT_EQ(dst.gfx->text.animators.size(), 1u);
    EXPECT_EQ(dst.gfx->text.animators[0].opacity.keys[0].frame, 4);
    // The source animator was given no name, so it takes the name of the preset.
    EXPECT_EQ(dst.gfx->text.animators[0].name, "Mine");

    // A media clip without keys: one second, nothing captured.
    AnimPreset none = captureAnimPreset(mediaClip(100), "N", "C", kPresetIn, PresetParts{}, 25, 1920, 1080);
    EXPECT_FLOAT_EQ(none.duration, 1.0f);
    EXPECT_EQ(none.data, json::object());
    // A scale key over a base of 0 captures as 1.
    Clip zero = mediaClip(100);
    zero.params[kParamScale].v = 0;
    // A scale is captured by dividing by the base, which is impossible for 0, so a factor of 1 is
    // stored. The times start from the first key, at frame 50: the key at 99 is 49 frames later,
    // 49 * 40 = 1960 ms.
    zero.params[kParamScale].setKey(50, 0, 0);
    zero.params[kParamScale].setKey(99, 1.5f, 0);
    AnimPreset out = captureAnimPreset(zero, "Z", "", kPresetOut, PresetParts{}, 25, 1920, 1080);
    EXPECT_DOUBLE_EQ(out.data["transform"]["scale"]["k"][1][1].get<double>(), 1.0);
    EXPECT_EQ(out.data["transform"]["scale"]["k"][0][0], 0);
    EXPECT_EQ(out.data["transform"]["scale"]["k"][1][0], 1960);
}

}  // namespace
