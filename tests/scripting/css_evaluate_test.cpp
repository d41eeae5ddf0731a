// A parsed sheet evaluated on timelines built in memory: matching, the
// cascade, the static order, the animation clock, keyframe stops, easing,
// content and the order of the result.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/css_sheet.h"
#include "script_fixtures.h"
#include "timeline/keys/easing.h"

namespace {

using namespace script_test;

// A parse message fails the test but does not stop it. Unsupported properties such as foo pass
// here, since they are reported during evaluation instead.
CssSheet sheetOf(const std::string& css) {
    CssSheet sheet;
    sheet.parse(css);
    EXPECT_EQ(sheet.messages, "") << css;
    return sheet;
}

// The value of path with mode in the overrides, or NAN when absent.
float valueOf(const LayerOverrides& o, const std::string& path, int32_t mode = kOverrideSet) {
    // Path and mode must both match, because one path can have a set entry and an add entry side
    // by side.
    for (const PropertyOverride& p : o.props)
        if (p.path == path && p.mode == mode) return p.value;
    // NAN marks absence because 0 is a legitimate value. Tests that expect no entry must use
    // isnan, and EXPECT_NEAR against a number fails when the entry is missing.
    return NAN;
}

// One layer alone on a timeline, evaluated at a frame (25 fps).
LayerOverrides atFrame(const std::string& css, const Clip& clip, int64_t frame, std::string* log = nullptr) {
    // The clip evaluated below is the one held by the timeline, not the argument, so clip and
    // timeline belong together.
    const Timeline t = timelineWith({clip});
    const CssSheet sheet = sheetOf(css);
    return evaluateCssForClip(sheet, t.tracks[0].clips[0], frame, t, log);
}

// Ids match the layer's name or layer- followed by its numeric id, and matching ignores case.
TEST(CssEvaluate, SelectorsMatchByTypeIdAndClass) {
    Clip text = textLayer("Logo");
    text.id = 7;
    text.classes = "Title big";
    Clip caption;
    caption.caption = true;
    caption.id = 3;
    Clip comp = videoLayer("C");
    comp.comp = 2;
    Clip adjustment;
    adjustment.adjustment = true;
    Clip audio;
    audio.audio = true;

    struct Case {
        const char* selector;
        const Clip* clip;
        bool matches;
    };
    // An empty selector behaves like *, and layer also matches a caption. A clip with comp set is
    // a comp and no longer a video. The :hover suffix does not prevent a match.
    const Case cases[] = {
        {"text", &text, true},          {"shape", &text, false},       {"#logo", &text, true},
        {"#LOGO", &text, true},         {"#layer-7", &text, true},     {"#layer-8", &text, false},
        {"text.title", &text, true},    {".title.big", &text, true},   {".title.small", &text, false},
        {"layer", &caption, true},      {"*", &comp, true},            {"", &adjustment, true},
        {"caption#layer-3", &caption, true}, {"comp", &comp, true},    {"adjustment", &adjustment, true},
        {"video", &comp, false},        {"audio", &audio, true},       {"text:hover", &text, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCssSelector(c.selector).matches(*c.clip), c.matches) << c.selector;

    Clip negative = videoLayer("n");
    negative.id = -4;
    // The first dash belongs to the layer- prefix and the second is the minus sign of the id.
    EXPECT_TRUE(parseCssSelector("#layer--4").matches(negative));
}

// A layer is active from start up to but not including start + length: at frame 10, a has ended
// and b has begun. The audio layer is skipped even though the catch-all rule would match it.
TEST(CssEvaluate, ActiveNonAudioLayersOnly) {
    Clip a = videoLayer("a");
    a.start = 0;
    a.length = 10;
    Clip b = textLayer("b");
    b.start = 10;
    b.length = 10;
    Clip sound = videoLayer("s");
    sound.audio = true;
    sound.length = 50;
    Clip caption;
    caption.caption = true;
    caption.length = 50;
    caption.name = "cap";
    const Timeline t = timelineWith({a, b, sound, caption});
    // The first rule has no selector and so reaches each eligible layer; the second matches none
    // and must not create entries.
    const CssSheet sheet = sheetOf("{ opacity: 0.5 } #nobody { left: 1px }");
    auto idsAt = [&](int64_t frame) {
        std::vector<std::string> names;
        for (const auto& [id, o] : sheet.evaluate(t, frame, nullptr)) {
            names.push_back(t.findClip(id)->name);
            EXPECT_FLOAT_EQ(valueOf(o, "opacity"), 0.5f);
        }
        // Sorting keeps the comparison independent of the order in which evaluate returns its
        // entries.
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(idsAt(0), (std::vector<std::string>{"a", "cap"}));
    EXPECT_EQ(idsAt(9), (std::vector<std::string>{"a", "cap"}));
    EXPECT_EQ(idsAt(10), (std::vector<std::string>{"b", "cap"}));
    EXPECT_EQ(idsAt(20), (std::vector<std::string>{"cap"}));
    EXPECT_TRUE(idsAt(60).empty());
    // A layer that only gets messages has no entry.
    EXPECT_TRUE(sheetOf("#a { foo: 1 }").evaluate(t, 0, nullptr).empty());
}

// An id outranks a type whatever the source order; at equal specificity the later rule wins, and
// within one rule the later declaration.
TEST(CssEvaluate, CascadeBySpecificityThenOrder) {
    const Clip a = textLayer("a");
    EXPECT_FLOAT_EQ(valueOf(atFrame("#a { opacity: .2 } text { opacity: .9 }", a, 0), "opacity"), 0.2f);
    EXPECT_FLOAT_EQ(valueOf(atFrame("text { opacity: .2 } text { opacity: .9 }", a, 0), "opacity"), 0.9f);
    EXPECT_FLOAT_EQ(valueOf(atFrame("text { opacity: .2; opacity: .3 }", a, 0), "opacity"), 0.3f);
    // The best matching selector of a list counts; importance plays no part.
    EXPECT_FLOAT_EQ(valueOf(atFrame("shape, #a { opacity: .2 } text { opacity: .9 !important }", a, 0), "opacity"),
                    0.2f);
    // The layer has no classes, so neither rule applies and no entry is written.
    EXPECT_TRUE(std::isnan(valueOf(atFrame("text.x { opacity: .1 } .x { opacity: .5 }", a, 0), "opacity")));
}

// Winning declarations are applied in alphabetical order of property name, not in source order.
// Where two write the same value, the alphabetically later name wins.
TEST(CssEvaluate, StaticPropertiesInNameOrder) {
    const Clip text = textLayer("t");
    // visibility sorts after opacity, so hidden overwrites the 1 with 0. In the next check display
    // sorts before opacity, so there the 1 survives.
    EXPECT_FLOAT_EQ(valueOf(atFrame("text { visibility: hidden; opacity: 1 }", text, 0), "opacity"), 0);
    EXPECT_FLOAT_EQ(valueOf(atFrame("text { display: none; opacity: 1 }", text, 0), "opacity"), 1);
    // color is applied first and fill then overwrites it, leaving black although color is written
    // last.
    EXPECT_FLOAT_EQ(valueOf(atFrame("text { fill: #000; color: #fff }", text, 0), "text.fill.r"), 0);
    // "translate" comes after "transform" and replaces its translation;
    // "transform" replaces what "rotate" and "scale" wrote.
    const LayerOverrides o =
        atFrame("text { translate: 5px; transform: translateX(10px) rotate(3deg) scale(2); rotate: 9deg; scale: 4 }",
                text, 0);
    EXPECT_FLOAT_EQ(valueOf(o, "x", kOverrideAdd), 5);
    EXPECT_FLOAT_EQ(valueOf(o, "rotation", kOverrideAdd), 3);
    EXPECT_FLOAT_EQ(valueOf(o, "scaleX", kOverrideMultiply), 2);
    // "--" names come before letters.
    EXPECT_FLOAT_EQ(valueOf(atFrame("text { opacity: .7; --opacity: .1 }", text, 0), "opacity"), 0.7f);

    // left and transform both affect x but in different modes, so both entries survive: a set of
    // 100 and an add of 10.
    const LayerOverrides both = atFrame("text { left: 100px; transform: translateX(10px) }", text, 0);
    ASSERT_GE(both.props.size(), 2u);
    EXPECT_EQ(both.props[0].path, "x");
    EXPECT_EQ(both.props[0].mode, kOverrideSet);
    EXPECT_FLOAT_EQ(both.props[0].value, 100);
    EXPECT_FLOAT_EQ(valueOf(both, "x", kOverrideAdd), 10);
}

// Set entries must precede add and multiply entries, so that a relative change has its base value
// in place when the list is applied in order.
TEST(CssEvaluate, SetEntriesComeFirst) {
    const LayerOverrides o =
        atFrame("text { transform: rotate(5deg); opacity: .5; width: 10px; --anchorX: 3 }", textLayer("t"), 0);
    bool sawOther = false;
    std::vector<std::string> setPaths;
    for (const PropertyOverride& p : o.props) {
        // Once a relative entry has been seen, any further set entry is out of order and fails.
        if (p.mode != kOverrideSet) sawOther = true;
        else {
            EXPECT_FALSE(sawOther) << p.path;
            setPaths.push_back(p.path);
        }
    }
    // width on a text layer ends up as text.boxW, so the sort is by override path and not by CSS
    // property name.
    EXPECT_EQ(setPaths, (std::vector<std::string>{"anchorx", "opacity", "text.boxW"}));  // key order; "--" names are lower-cased
}

// The animation has only a to stop, so its start is filled in as a rotation of 0.
TEST(CssEvaluate, SpinByTheClock) {
    const std::string css = "@keyframes spin { to { transform: rotate(360deg) } } text { animation: spin 4s linear infinite }";
    const Clip text = textLayer("t");
    for (int64_t frame = 0; frame < 100; ++frame) {
        const double t = frame / 25.0;
        // Four seconds at 25 fps make 100 frames per turn: frame 25 is progress 0.25, or 90
        // degrees, and frame 99 is 356.4 degrees.
        const double p = std::fmod(t / 4.0, 1.0);
        EXPECT_NEAR(valueOf(atFrame(css, text, frame), "rotation", kOverrideAdd), 360 * p, 1e-3) << frame;
    }
    EXPECT_NEAR(valueOf(atFrame(css, text, 25), "rotation", kOverrideAdd), 90, 1e-3);
    EXPECT_NEAR(valueOf(atFrame(css, text, 100 - 1), "rotation", kOverrideAdd), 360 * 99 / 100.0, 1e-3);
}

// The delay ends at 0.5 s and the animation at 1.5 s, so frames 13 to 37 are active. Outside that
// span only a fill mode produces a value.
TEST(CssEvaluate, DelaysAndFillModes) {
    const std::string keys = "@keyframes fade { from { opacity: 0 } } ";
    Clip text = textLayer("t");
    text.gfx.write().xf.opacity.v = 0.8f;  // the layer's own opacity: the added 100% stop
    // These control points are the CSS ease curve, which applies when the animation names no
    // timing function.
    const Bezier ease{0.25f, 0.1f, 0.25f, 1.0f};
    for (int64_t frame = 0; frame < 60; ++frame) {
        const double t = frame / 25.0;
        const float both = valueOf(atFrame(keys + "text { animation: fade 1s 0.5s both }", text, frame), "opacity");
        const float none = valueOf(atFrame(keys + "text { animation: fade 1s 0.5s }", text, frame), "opacity");
        if (t < 0.5) {
            EXPECT_FLOAT_EQ(both, 0) << frame;
            EXPECT_TRUE(std::isnan(none)) << frame;
        } else if (t >= 1.5) {
            EXPECT_FLOAT_EQ(both, 0.8f) << frame;
            EXPECT_TRUE(std::isnan(none)) << frame;
        } else {
            // The one-second duration makes t - 0.5 the progress directly; easing then scales from
            // 0 up to the layer's own 0.8.
            const float expected = 0.8f * bezierEase(ease, static_cast<float>(t - 0.5));
            EXPECT_NEAR(both, expected, 1e-5) << frame;
            EXPECT_NEAR(none, expected, 1e-5) << frame;
        }
    }
    EXPECT_NEAR(valueOf(atFrame(keys + "text { animation: fade 1s 0.5s both }", text, 25), "opacity"),
                0.8f * bezierEase(ease, 0.5f), 1e-6);
    // A negative delay starts part way through.
    EXPECT_NEAR(valueOf(atFrame(keys + "text { animation: fade 2s -1s linear }", text, 0), "opacity"), 0.4f, 1e-6);
    // Forwards only: nothing before the delay, the end held after it.
    EXPECT_TRUE(std::isnan(valueOf(atFrame(keys + "text { animation: fade 1s 1s forwards }", text, 10), "opacity")));
    // Frame 80 is 3.2 s, well past the end at 2 s, so the final value is held.
    EXPECT_FLOAT_EQ(valueOf(atFrame(keys + "text { animation: fade 1s 1s forwards }", text, 80), "opacity"), 0.8f);
}

// The custom property --v appears in the overrides under the path v, giving a plain 0 to 1 value
// that exposes the animation's progress directly.
TEST(CssEvaluate, IterationsAndDirections) {
    const std::string keys = "@keyframes x { from { --v: 0 } to { --v: 1 } } ";
    const Clip clip = videoLayer("m");
    auto v = [&](const std::string& animation, int64_t frame) {
        return valueOf(atFrame(keys + "video { animation: " + animation + " }", clip, frame), "v");
    };
    // 1 s iterations at 25 fps, linear: frame f is progress f / 25 within its iteration.
    for (int64_t frame = 0; frame < 75; ++frame) {
        const double k = frame / 25.0;
        // i is the zero-based iteration and p the progress within it: frame 30 gives k = 1.2, so i
        // = 1 and p = 0.2.
        const double i = std::floor(k), p = k - i;
        const bool odd = std::fmod(i, 2.0) == 1;
        EXPECT_NEAR(v("x 1s linear infinite", frame), p, 1e-4) << frame;
        EXPECT_NEAR(v("x 1s linear infinite reverse", frame), 1 - p, 1e-4) << frame;
        // Alternate runs odd iterations backwards; alternate-reverse swaps the two, so even ones
        // run backwards.
        EXPECT_NEAR(v("x 1s linear infinite alternate", frame), odd ? 1 - p : p, 1e-4) << frame;
        EXPECT_NEAR(v("x 1s linear infinite alternate-reverse", frame), odd ? p : 1 - p, 1e-4) << frame;
    }
    // The second of two alternating iterations runs backwards and ends at 0; with three, the last
    // runs forwards and ends at 1.
    EXPECT_FLOAT_EQ(v("x 1s linear 2 alternate forwards", 60), 0);
    EXPECT_FLOAT_EQ(v("x 1s linear 3 alternate forwards", 90), 1);
    // Frame 50 falls exactly on the end at 2 s. The held value must be the end of iteration two,
    // not the start of a third.
    EXPECT_FLOAT_EQ(v("x 1s linear 2 forwards", 50), 1);  // ended: the end of the last iteration
    // A fractional count stops part way, so the held value is the progress at half an iteration.
    EXPECT_NEAR(v("x 1s linear 1.5 forwards", 50), 0.5, 1e-6);
    EXPECT_TRUE(std::isnan(v("x 1s linear 2", 50)));
    EXPECT_FLOAT_EQ(v("x 0s linear forwards", 5), 1);  // no duration: ends at once
    EXPECT_FLOAT_EQ(v("x 0s linear 0 both", 5), 0);    // no iterations: held at the start
    // A tiny duration or a huge iteration count stays defined.
    EXPECT_FALSE(std::isnan(v("x 1e-30s linear 1e30 alternate", 5)));
    EXPECT_FALSE(std::isnan(v("x 1s linear 1e30 alternate", 5)));
    EXPECT_NEAR(v("x 1s linear 1e30 alternate", 30), 0.8, 1e-4);  // second iteration, backwards
}

// A keyframe list without 0% or 100% gets those stops added. Set values take the static rule or
// else the clip's own value; relative ones take their neutral value.
TEST(CssEvaluate, AddedStopsTakeStaticOrClipValues) {
    Clip text = textLayer("t");
    text.gfx.write().xf.rotation.v = 30;
    // Keys at frames 0 and 100 make the clip's own x run from 100 to 200, so it is 125 at frame
    // 25.
    text.gfx.write().xf.posX.setKey(0, 100, 0);
    text.gfx.write().xf.posX.setKey(100, 200, 0);
    // x set: no static entry, so the added stops take the clip's own x at the clamped frame.
    const std::string css = "@keyframes k { 50% { left: 500px; opacity: .2; transform: scale(3) } } ";
    const LayerOverrides mid = atFrame(css + "text { animation: k 4s linear }", text, 25);
    const float ownX = 100 + 100 * 25 / 100.0f;
    // The result is 125 + 375 x 0.5 = 312.5.
    EXPECT_NEAR(valueOf(mid, "x"), ownX + (500 - ownX) * 0.5f, 1e-3);  // progress 0.25: half way to 50%
    EXPECT_NEAR(valueOf(mid, "scaleX", kOverrideMultiply), 2, 1e-5);    // multiply stops start at 1
    // The clip's own rotation of 30 must not enter an add stop, or it would count twice. The entry
    // must exist although the keyframe names only scale.
    EXPECT_NEAR(valueOf(mid, "rotation", kOverrideAdd), 0, 1e-5);       // add stops start at 0
    // A static value wins over the clip's own for the added stops.
    const LayerOverrides withStatic = atFrame(css + "text { opacity: .6; animation: k 4s linear }", text, 75);
    // Frame 75 is progress 0.75, half way from the 50% stop back to the static 0.6, which gives
    // 0.4.
    EXPECT_NEAR(valueOf(withStatic, "opacity"), 0.2f + (0.6f - 0.2f) * 0.5f, 1e-5);
    // The added stop reads the clip's keyframed value at the layer's frame,
    // clamped to its last frame.
    text.gfx.write().xf.opacity.setKey(0, 0, 0);
    text.gfx.write().xf.opacity.setKey(99, 1, 0);
    const std::string fade = "@keyframes o { from { opacity: 0 } } text { animation: o 8s linear }";
    // Eight seconds are 200 frames, so frame 50 is a quarter of the way from 0 to the clip's
    // opacity sampled at that same frame.
    EXPECT_NEAR(valueOf(atFrame(fade, text, 50), "opacity"), 0.25f * text.gfx->xf.opacity.sampleAt(50), 1e-4);
    EXPECT_NEAR(valueOf(atFrame(fade, text, 150), "opacity"), 0.75f, 1e-4);
}

// A timing function inside a stop governs the segment that starts there, replacing the animation's
// own. Easing runs separately in each segment, not once over the whole animation.
TEST(CssEvaluate, KeyframeTimingFunctions) {
    const Clip clip = videoLayer("m");
    // The 75% stop sets no opacity, so it must not split the segment from 50% to 100% or bring in
    // its steps. It also stands after the to stop, showing that source order does not matter.
    const std::string keys =
        "@keyframes k { from { opacity: 0 } 50% { opacity: 1; animation-timing-function: linear } to { opacity: 0 } "
        "75% { animation-timing-function: steps(2) } } ";
    const Bezier ease{0.25f, 0.1f, 0.25f, 1.0f};
    for (int64_t frame = 0; frame < 50; ++frame) {
        const double p = frame / 50.0;
        const float got = valueOf(atFrame(keys + "video { animation: k 2s }", clip, frame), "opacity");
        // Progress is rescaled to the segment before easing: frame 10 gives p = 0.2, so the curve
        // is read at 0.4.
        const float expected = p <= 0.5 ? bezierEase(ease, static_cast<float>(p / 0.5))
                                        : static_cast<float>(1 - (p - 0.5) / 0.5);
        EXPECT_NEAR(got, expected, 1e-5) << frame;
    }
}

TEST(CssEvaluate, StepEasingInAllFourPositions) {
    const Clip clip = videoLayer("m");
    const std::string keys = "@keyframes x { from { --v: 0 } to { --v: 1 } } ";
    auto v = [&](const std::string& timing, int64_t frame) {
        // The forwards fill keeps a value after the end at frame 50, which the check at frame 60
        // needs.
        return valueOf(atFrame(keys + "video { animation: x 2s " + timing + " forwards }", clip, frame), "v");
    };
    for (int64_t frame = 0; frame < 50; ++frame) {
        const double s = frame / 50.0;
        // The small epsilon guards the expected value against products that land just below a
        // whole number. Frame 12 gives floor(0.96) = 0 and frame 13 gives floor(1.04) = 1, or
        // 0.25.
        EXPECT_NEAR(v("steps(4, end)", frame), std::floor(s * 4 + 1e-6) / 4, 1e-6) << frame;
        // With start the first jump happens at once, so frame 0 already gives 0.25.
        EXPECT_NEAR(v("steps(4, start)", frame), std::min(std::floor(s * 4 + 1) / 4, 1.0), 1e-6) << frame;
        EXPECT_NEAR(v("steps(4, jump-none)", frame), std::min(std::floor(s * 3 + 1e-6) / 3, 1.0), 1e-6) << frame;
        // Jumping at both ends makes five rises out of four steps, so values start at 1/5.
        EXPECT_NEAR(v("steps(4, jump-both)", frame), std::min((std::floor(s * 4) + 1) / 5, 1.0), 1e-6) << frame;
        EXPECT_NEAR(v("steps(1, jump-none)", frame), s, 1e-6) << frame;
    }
    EXPECT_FLOAT_EQ(v("steps(4, end)", 12), 0);
    EXPECT_FLOAT_EQ(v("steps(4, end)", 13), 0.25f);
    EXPECT_FLOAT_EQ(v("steps(4, start)", 0), 0.25f);
    EXPECT_FLOAT_EQ(v("steps(4, jump-none)", 16), 0);
    EXPECT_FLOAT_EQ(v("steps(4, jump-none)", 17), 1 / 3.0f);
    for (const char* timing : {"steps(4, end)", "steps(4, start)", "steps(4, jump-none)", "steps(4, jump-both)"})
        EXPECT_FLOAT_EQ(v(timing, 60), 1) << timing;
    EXPECT_FLOAT_EQ(v("steps(4, jump-both)", 0), 0.2f);
    // So many steps are indistinguishable from linear, and an oversized count must not overflow
    // into a wrong value.
    EXPECT_FLOAT_EQ(v("steps(99999999999, end)", 25), 0.5f);  // a saturated count
}

// Text cannot be interpolated, so content switches when raw progress reaches a stop. The extreme
// easing curve is there to show that it does not shift those moments.
TEST(CssEvaluate, ContentInKeyframes) {
    const Clip text = textLayer("t");
    const std::string css =
        "@keyframes say { 0% { content: 'A' } 25% { content: 'B' } 50% { content: \"C\" } } "
        "text { animation: say 4s cubic-bezier(1, 0, 1, 0) }";
    for (int64_t frame = 0; frame < 100; ++frame) {
        const LayerOverrides o = atFrame(css, text, frame);
        const double p = frame / 100.0;
        ASSERT_TRUE(o.hasText) << frame;
        // Four seconds are 100 frames, so B appears at frame 25 and C at frame 50. C then stays to
        // the end, although there is no 100% stop.
        EXPECT_EQ(o.text, p + 1e-6 >= 0.5 ? "C" : p + 1e-6 >= 0.25 ? "B" : "A") << frame;
    }
    const LayerOverrides plain = atFrame("text { content: 'Static' }", text, 0);
    EXPECT_TRUE(plain.hasText);
    EXPECT_EQ(plain.text, "Static");
    // Content travels in its own field and adds no property entry.
    EXPECT_TRUE(plain.props.empty());
}

TEST(CssEvaluate, TwoAnimationsOnOneValueTheLaterDecides) {
    const Clip clip = videoLayer("m");
    const std::string css =
        "@keyframes a { from { opacity: 0 } to { opacity: 1 } } @keyframes b { from { opacity: 1 } to { opacity: .5 } } "
        "@keyframes c { to { --w: 3 } } ";
    const LayerOverrides o = atFrame(css + "video { animation: a 1s linear, b 2s linear, c 1s linear }", clip, 10);
    // Animation b is later in the list and wins: at frame 10 of 50 it has moved a fifth of the way
    // from 1 to 0.5, giving 0.9. Animation a alone would give 0.4.
    EXPECT_NEAR(valueOf(o, "opacity"), 1 - 0.5 * (10 / 50.0), 1e-5);
    EXPECT_FALSE(std::isnan(valueOf(o, "w")));
    // Lasting 0.2 s, b is over after 5 frames and has no fill, so a decides again.
    const LayerOverrides ended = atFrame(css + "video { animation: a 1s linear, b 0.2s linear }", clip, 10);
    EXPECT_NEAR(valueOf(ended, "opacity"), 10 / 25.0, 1e-5);  // b has ended and no longer writes
}

TEST(CssEvaluate, MissingKeyframesAreReportedOnEveryFrame) {
    const Clip clip = videoLayer("m");
    // These frames all lie within the 10 s delay, so the missing name is reported even while the
    // animation would have no effect.
    for (int64_t frame : {0, 5, 99}) {
        std::string log;
        atFrame("video { animation: nothere 1s 10s }", clip, frame, &log);
        EXPECT_EQ(log, "CSS: no @keyframes nothere\n") << frame;
    }
    // A list that holds no keyframes animates nothing.
    std::string emptyLog;
    CssSheet empty;
    // Parsing here bypasses sheetOf, so a parse message about the invalid half stop would not fail
    // the test.
    empty.parse("@keyframes e { half { opacity: 0 } } video { animation: e 1s both }");
    const Timeline alone = timelineWith({clip});
    // Even the both fill has nothing to hold. The name itself is known, so the log must also stay
    // empty.
    EXPECT_TRUE(evaluateCssForClip(empty, alone.tracks[0].clips[0], 5, alone, &emptyLog).props.empty());
    EXPECT_EQ(emptyLog, "");

    std::string log;
    atFrame("@keyframes k { to { foo: 1; fill: nothing } } video { animation: k 1s }", clip, 5, &log);
    // Problems inside keyframes surface on evaluation. The expected order is the written one: foo
    // is reported first although fill sorts before it.
    EXPECT_EQ(log, "CSS: 'foo' is not supported\nCSS: 'nothing' is not a colour\n");
}

}  // namespace
