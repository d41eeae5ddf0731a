// The 46 built-in animation presets: transform moves, text animators and text
// highlights, in the order the Presets tab lists them.
#include <initializer_list>
#include <utility>

#include "graphics/anim_presets.h"
#include "graphics/graphics_json.h"

using nlohmann::json;

namespace {

// The name becomes the track's member key in the preset's transform object. Only the pointer is
// kept, so it should be a string literal, as in the calls below.
struct NamedTrack {
    const char* name;
    KeyTrack track;  // frames in milliseconds
};

NamedTrack makeNamedTrack(const char* name, KeyTrack&& track) { return NamedTrack{name, std::move(track)}; }

using Pairs = std::initializer_list<std::pair<int32_t, float>>;

// Used for movement into place: the slides in, the closing tracking and the opening box. kOutCurve
// serves the slides out. The four values go to each key's bezier in this order.
constexpr float kInCurve[4] = {0.16f, 1.0f, 0.3f, 1.0f};
constexpr float kOutCurve[4] = {0.7f, 0.0f, 0.84f, 0.0f};

// The duration is in seconds while tracks count milliseconds, so the two are kept in step by hand:
// a duration of 0.7 goes with a last key at 700. The caller fills the empty data object.
AnimPreset makeAnimPreset(const char* name, const char* category, const char* description, int32_t anchor,
                          float duration) {
    AnimPreset p;
    p.name = name;
    p.category = category;
    p.description = description;
    p.anchor = anchor;
    p.duration = duration;
    p.data = json::object();
    p.user = false;
    return p;
}

KeyTrack makePresetTrack(Pairs pairs, EaseKind ease) {
    // The first value is read without a check, so pairs must not be empty. For the pairs (0, 12)
    // and (700, 0) the track is constructed with 12, then gets a key at 0 ms and one at 700 ms,
    // both with the same ease.
    KeyTrack t(pairs.begin()->second);
    for (const auto& [ms, value] : pairs) t.setKey(ms, value, ease);
    return t;
}

KeyTrack makePresetBezierTrack(Pairs pairs, const float (&curve)[4]) {
    // kEaseCustom goes with a curve held by the key itself, so ease and bezier are set together
    // here. The array reference accepts exactly four values; a shorter curve does not compile.
    KeyTrack t = makePresetTrack(pairs, kEaseCustom);
    for (Keyframe& k : t.keys) k.bezier = {curve[0], curve[1], curve[2], curve[3]};
    return t;
}

json makeTransformObject(std::initializer_list<NamedTrack> tracks) {
    json o = json::object();
    // If a name is given twice, the later track replaces the earlier one.
    for (const NamedTrack& t : tracks) o[t.name] = keyTrackToJson(t.track);
    return o;
}

void addPresetAnimator(AnimPreset& p, const TextAnimator& a) {
    // The array is created with the first animator, so the member exists only in presets that have
    // one, and animatesText goes by its presence. Further calls append in order.
    if (!p.data.contains("animators")) p.data["animators"] = json::array();
    p.data["animators"].push_back(animatorToJson(a));
}

// The member added here also makes animatesText true, so a highlight preset counts as one that
// animates text.
void addPresetHighlight(AnimPreset& p, const TextHighlight& h) {
    if (!p.data.contains("highlights")) p.data["highlights"] = json::array();
    p.data["highlights"].push_back(highlightToJson(h));
}

// A window `width` percent wide that travels from just before the text to
// beyond it in sweepMs.
TextSelector makeSweepSelector(int32_t basedOn, int32_t sweepMs, float width, bool rampDown, EaseKind ease) {
    TextSelector s;
    s.basedOn = basedOn;
    // The presets that bring text in pass false for rampDown, those that take it away pass true.
    s.shape = rampDown ? 2 : 1;
    s.start.v = 0.0f;
    s.end.v = width;
    // The offset moves start and end together. With a width of 30 it runs from -30 to 100, so the
    // window goes from -30..0 to 100..130 percent and lies outside the text at both ends. Starting
    // at 0 instead would put it over the first 30 percent at once.
    s.offset = makePresetTrack({{0, -width}, {sweepMs, 100.0f}}, ease);
    return s;
}

// The presets fill this by position, fifteen values in a row, so the field order is part of every
// table entry below. Swapping two fields of the same type still compiles but changes the look, and
// values left off the end become zero.
struct HighlightLook {
    int32_t unit, dir, top, bottom;
    float expandTop, expandBottom, padX, radius, skew;
    float r, g, b, a;
    float opacity, stagger;
};

// Fills only the resting value of each track and adds no keys, so the look itself stands still.
// The motion comes from progress, which the caller sets afterwards.
TextHighlight makePresetHighlight(const HighlightLook& l) {
    TextHighlight h;
    h.unit = l.unit;
    h.dir = l.dir;
    h.top = l.top;
    h.bottom = l.bottom;
    h.expandTop.v = l.expandTop;
    h.expandBottom.v = l.expandBottom;
    h.padX.v = l.padX;
    h.radius.v = l.radius;
    h.skew.v = l.skew;
    // The colour's alpha and the highlight's opacity are separate settings: the marker has alpha 1
    // and opacity 0.6.
    h.color = RgbaTracks(l.r, l.g, l.b, l.a);
    h.opacity.v = l.opacity;
    h.stagger.v = l.stagger;
    return h;
}

// These are values for a selector's basedOn. A highlight's unit is numbered differently: the line
// by line highlight below uses 1, not kLines, although words are 2 in both.
constexpr int32_t kCharacters = 0, kWords = 2, kLines = 3;

// props is a bit mask of the property groups that the animator changes, bit n standing for group n
// of animatorPropertyName. For example 34 is 32 + 2, bits 5 and 1, which are opacity and position.
// A value set on a group needs its bit here as well, so the mask must be extended when a preset
// starts to use another property.
TextAnimator animator(const char* name, uint32_t props) {
    TextAnimator a;
    a.name = name;
    a.props = props;
    return a;
}

// A default selector whose start runs from `from` to `to` percent, linearly.
TextSelector startRun(int32_t ms, float from, float to) {
    // Only start gets keys; end, offset, shape and the rest keep the values a new TextSelector
    // has. A falling run such as 100 to 0 works the same way.
    TextSelector s;
    s.start = makePresetTrack({{0, from}, {ms, to}}, kEaseLinear);
    return s;
}

void addTransformPresets(std::vector<AnimPreset>& l) {
    // The track list refers to a temporary array that lives until the add call ends, so it is
    // turned into JSON here and must not be kept.
    auto add = [&](const char* name, const char* cat, const char* desc, int32_t anchor, float dur,
                   std::initializer_list<NamedTrack> tracks) {
        AnimPreset p = makeAnimPreset(name, cat, desc, anchor, dur);
        p.data["transform"] = makeTransformObject(tracks);
        l.push_back(std::move(p));
    };
    const char* in = "Transform: in";
    const char* out = "Transform: out";
    const char* loop = "Transform: emphasis / loop";
    // Opacity tracks run from 0 to 1, though the descriptions speak of percent.
    add("Fade in", in, "Opacity 0 -> 100 %", kPresetIn, 0.6f,
        {makeNamedTrack("opacity", makePresetTrack({{0, 0}, {600, 1}}, kEaseInOut))});
    // Keys of an out preset also count forward from 0, the start of the preset; the anchor alone
    // says that it belongs at the end of the clip.
    add("Fade out", out, "Opacity 100 -> 0 %", kPresetOut, 0.6f,
        {makeNamedTrack("opacity", makePresetTrack({{0, 1}, {600, 0}}, kEaseInOut))});
    // Opacity is full at 450 ms while the rise lasts until 700, so the picture is already solid as
    // it settles. Positive dy lies below the resting place; Drop in starts above it at -70.
    add("Slide up in", in, "Rises into place while fading in", kPresetIn, 0.7f,
        {makeNamedTrack("opacity", makePresetTrack({{0, 0}, {450, 1}}, kEaseInOut)),
         makeNamedTrack("dy", makePresetBezierTrack({{0, 12}, {700, 0}}, kInCurve))});
    // The first opacity key is at 150 ms, so the sinking begins before the fade does.
    add("Slide down out", out, "Sinks away while fading out", kPresetOut, 0.6f,
        {makeNamedTrack("opacity", makePresetTrack({{150, 1}, {600, 0}}, kEaseInOut)),
         makeNamedTrack("dy", makePresetBezierTrack({{0, 0}, {600, 12}}, kOutCurve))});
    add("Slide in from left", in, "Comes in from the left edge", kPresetIn, 0.8f,
        {makeNamedTrack("dx", makePresetBezierTrack({{0, -110}, {800, 0}}, kInCurve))});
    add("Slide in from right", in, "Comes in from the right edge", kPresetIn, 0.8f,
        {makeNamedTrack("dx", makePresetBezierTrack({{0, 110}, {800, 0}}, kInCurve))});
    // The slides out use the same distance of 110 as the slides in, with the end values exchanged
    // and kOutCurve in place of kInCurve.
    add("Slide out to left", out, "Leaves to the left", kPresetOut, 0.7f,
        {makeNamedTrack("dx", makePresetBezierTrack({{0, 0}, {700, -110}}, kOutCurve))});
    add("Slide out to right", out, "Leaves to the right", kPresetOut, 0.7f,
        {makeNamedTrack("dx", makePresetBezierTrack({{0, 0}, {700, 110}}, kOutCurve))});
    add("Zoom in", in, "Grows from 60 % while fading in", kPresetIn, 0.7f,
        {makeNamedTrack("opacity", makePresetTrack({{0, 0}, {500, 1}}, kEaseInOut)),
         makeNamedTrack("scale", makePresetTrack({{0, 0.6f}, {700, 1}}, 10))});
    add("Zoom out", out, "Shrinks while fading out", kPresetOut, 0.6f,
        {makeNamedTrack("opacity", makePresetTrack({{100, 1}, {600, 0}}, kEaseInOut)),
         makeNamedTrack("scale", makePresetTrack({{0, 1}, {600, 0.6f}}, 9))});
    // Opacity is complete after 150 of the 600 ms, so the overshoot near the end is seen at full
    // strength.
    add("Pop in", in, "Scales up from nothing with an overshoot", kPresetIn, 0.6f,
        {makeNamedTrack("scale", makePresetTrack({{0, 0}, {600, 1}}, 25)),
         makeNamedTrack("opacity", makePresetTrack({{0, 0}, {150, 1}}, kEaseInOut))});
    add("Pop out", out, "Shrinks to nothing after a small wind-up", kPresetOut, 0.5f,
        {makeNamedTrack("scale", makePresetTrack({{0, 1}, {500, 0}}, 24))});
    add("Spin in", in, "Turns and grows into place", kPresetIn, 0.8f,
        {makeNamedTrack("rot", makePresetTrack({{0, -180}, {800, 0}}, 10)),
         makeNamedTrack("scale", makePresetTrack({{0, 0}, {800, 1}}, 10))});
    add("Drop in (bounce)", in, "Falls from above and bounces", kPresetIn, 1.0f,
        {makeNamedTrack("dy", makePresetTrack({{0, -70}, {1000, 0}}, 31))});
    add("Elastic in", in, "Springs into place", kPresetIn, 1.1f,
        {makeNamedTrack("scale", makePresetTrack({{0, 0.3f}, {1100, 1}}, 28)),
         makeNamedTrack("opacity", makePresetTrack({{0, 0}, {200, 1}}, kEaseInOut))});
    add("Ken Burns zoom", loop, "Slow push in over the whole clip", kPresetWhole, 5.0f,
        {makeNamedTrack("scale", makePresetTrack({{0, 1}, {5000, 1.15f}}, kEaseLinear))});
    // Runs from 3 to -3 at an even pace, so the clip is at its own position halfway, at 2500 ms.
    add("Drift left", loop, "Slow move over the whole clip", kPresetWhole, 5.0f,
        {makeNamedTrack("dx", makePresetTrack({{0, 3}, {5000, -3}}, kEaseLinear))});
    // Starts and ends at scale 1, and the shake below at rotation 0, so the clip looks as before
    // once the preset is over. That is why both can use the kPresetIn anchor although they are
    // listed as emphasis.
    add("Pulse", loop, "Grows a little and settles back", kPresetIn, 0.8f,
        {makeNamedTrack("scale", makePresetTrack({{0, 1}, {300, 1.12f}, {800, 1}}, 8))});
    // The swings shrink from 4 through 3 and 1.5 to 1 at steps of 75 ms, and the return to 0 takes
    // twice as long.
    add("Shake", loop, "A quick left-right shake", kPresetIn, 0.6f,
        {makeNamedTrack("rot", makePresetTrack({{0, 0},
                                                {75, -4},
                                                {150, 4},
                                                {225, -3},
                                                {300, 3},
                                                {375, -1.5f},
                                                {450, 1},
                                                {600, 0}},
                                               8))});
}

// In most blocks the animator holds a fixed changed look, such as shifted or hidden, and the keys
// sit on the selector, which decides how much of that look each part of the text gets as its range
// moves. The text's own look is therefore the state without effect, and no block has to describe
// it.
void addTextPresets(std::vector<AnimPreset>& l) {
    auto add = [&](const char* name, const char* cat, const char* desc, int32_t anchor, float dur,
                   const TextAnimator& a) {
        AnimPreset p = makeAnimPreset(name, cat, desc, anchor, dur);
        addPresetAnimator(p, a);
        l.push_back(std::move(p));
    };
    const char* in = "Text: in";
    const char* out = "Text: out";
    const char* loop = "Text: emphasis / loop";
    {
        // Mask 32 is opacity alone and no opacity value is set, so this and the other plain fades
        // rely on the one a new TextAnimator starts with.
        TextAnimator a = animator("Typewriter", 32);
        TextSelector s = startRun(2000, 0, 100);
        // With no smoothness a character switches at once instead of fading as the start passes
        // it; Typewriter out and Decode do the same.
        s.smoothness.v = 0;
        a.selectors = {s};
        add("Typewriter", in, "Characters appear one at a time", kPresetIn, 2.0f, a);
    }
    {
        TextAnimator a = animator("Fade up", 34);
        // Positive posY lies below the line, so these characters rise; Drop letters uses -260 to
        // let them fall from above.
        a.posY.v = 40;
        a.selectors = {makeSweepSelector(kCharacters, 1400, 30, false, 10)};
        add("Fade up characters", in, "Characters rise and fade in one after the other", kPresetIn, 1.4f, a);
    }
    {
        TextAnimator a = animator("Fade words", 32);
        a.selectors = {makeSweepSelector(kWords, 1500, 25, false, kEaseLinear)};
        add("Fade in words", in, "Words fade in one by one", kPresetIn, 1.5f, a);
    }
    {
        TextAnimator a = animator("Rise words", 34);
        a.posY.v = 70;
        a.selectors = {makeSweepSelector(kWords, 1300, 35, false, 13)};
        add("Rise words", in, "Words slide up into place", kPresetIn, 1.3f, a);
    }
    {
        TextAnimator a = animator("Pop", 36);
        // Scale is a factor with 1 as normal size: 0 starts from nothing here, 4 in Scale down
        // from big starts four times as large.
        a.scaleX.v = 0;
        a.scaleY.v = 0;
        TextSelector s = makeSweepSelector(kCharacters, 1200, 20, false, kEaseLinear);
        s.easeLow.v = 60;
        a.selectors = {s};
        add("Pop characters", in, "Characters scale up one after the other", kPresetIn, 1.2f, a);
    }
    {
        // 131104 is 131072 + 32, bits 17 and 5: blur and opacity.
        TextAnimator a = animator("Blur in", 131104);
        a.blur.v = 40;
        a.selectors = {makeSweepSelector(kCharacters, 1400, 40, false, 7)};
        add("Blur in", in, "Characters come into focus", kPresetIn, 1.4f, a);
    }
    {
        // 16416 is 16384 + 32, bits 14 and 5: tracking and opacity. Unlike the other text presets
        // this one sets no selector; the keys sit on the properties themselves, so the letters
        // close up together. They are fully opaque at 700 ms, while the spacing goes on closing
        // until 1500.
        TextAnimator a = animator("Tracking in", 16416);
        a.tracking = makePresetBezierTrack({{0, 0.6f}, {1500, 0}}, kInCurve);
        a.opacity = makePresetTrack({{0, 0}, {700, 1}}, kEaseInOut);
        add("Tracking in", in, "Letters close up from wide spacing", kPresetIn, 1.5f, a);
    }
    {
        TextAnimator a = animator("Drop", 34);
        a.posY.v = -260;
        a.selectors = {makeSweepSelector(kCharacters, 1500, 15, false, kEaseLinear)};
        add("Drop letters", in, "Letters fall into place", kPresetIn, 1.5f, a);
    }
    {
        TextAnimator a = animator("Scale down", 36);
        a.scaleX.v = 4;
        a.scaleY.v = 4;
        a.selectors = {makeSweepSelector(kCharacters, 1200, 25, false, 10)};
        add("Scale down from big", in, "Characters land from large", kPresetIn, 1.2f, a);
    }
    {
        TextAnimator a = animator("Lines in", 34);
        a.posX.v = -500;
        a.selectors = {makeSweepSelector(kLines, 1200, 60, false, 13)};
        add("Slide lines from left", in, "Every line slides in from the left", kPresetIn, 1.2f, a);
    }
    {
        TextAnimator a = animator("Random fade", 32);
        TextSelector s = startRun(1600, 0, 100);
        s.randomize = true;
        // The seed is a constant stored with the preset, so the shuffled order does not depend on
        // when the preset is applied. Decode has another seed.
        s.seed = 3;
        a.selectors = {s};
        add("Random fade", in, "Characters appear in random order", kPresetIn, 1.6f, a);
    }
    {
        // 52 is 32 + 16 + 4: opacity, rotation and scale.
        TextAnimator a = animator("Spin", 52);
        a.rotation.v = 270;
        a.scaleX.v = 0;
        a.scaleY.v = 0;
        a.selectors = {makeSweepSelector(kCharacters, 1400, 25, false, 10)};
        add("Spin characters", in, "Characters turn into place", kPresetIn, 1.4f, a);
    }
    {
        // 262176 is 262144 + 32, bits 18 and 5: the 3D rotation group, which holds rotX, and
        // opacity.
        TextAnimator a = animator("Flip", 262176);
        a.rotX.v = 90;
        a.selectors = {makeSweepSelector(kCharacters, 1300, 25, false, 10)};
        add("Flip in (3D)", in, "Characters turn around their horizontal axis", kPresetIn, 1.3f, a);
    }
    {
        // 65568 is 65536 + 32, bits 16 and 5: character offset and opacity. The opacity of 0.3
        // keeps characters that are still scrambled faintly visible instead of hidden.
        TextAnimator a = animator("Decode", 65568);
        a.charOffset.v = 17;
        a.opacity.v = 0.3f;
        TextSelector s = startRun(1600, 0, 100);
        s.randomize = true;
        s.seed = 9;
        s.smoothness.v = 0;
        a.selectors = {s};
        add("Decode", in, "Random characters settle into the text", kPresetIn, 1.6f, a);
    }
    {
        TextAnimator a = animator("Fade out", 32);
        a.selectors = {makeSweepSelector(kCharacters, 1200, 30, true, kEaseLinear)};
        add("Fade out characters", out, "Characters fade away one after the other", kPresetOut, 1.2f, a);
    }
    {
        TextAnimator a = animator("Delete", 32);
        // The run goes backwards from 100 to 0, so the range grows from the end of the text and
        // the last characters vanish first.
        TextSelector s = startRun(1500, 100, 0);
        s.smoothness.v = 0;
        a.selectors = {s};
        add("Typewriter out", out, "Characters disappear from the end", kPresetOut, 1.5f, a);
    }
    {
        // 50 is 32 + 16 + 2: opacity, rotation and position, so the words also fade and tilt as
        // they drop.
        TextAnimator a = animator("Fall", 50);
        a.posY.v = 220;
        a.rotation.v = 25;
        a.selectors = {makeSweepSelector(kWords, 1200, 40, true, 9)};
        add("Fall words", out, "Words drop out of the picture", kPresetOut, 1.2f, a);
    }
    {
        TextAnimator a = animator("Blur out", 131104);
        a.blur.v = 40;
        a.selectors = {makeSweepSelector(kCharacters, 1200, 40, true, 6)};
        add("Blur out", out, "Characters blur away", kPresetOut, 1.2f, a);
    }
    {
        TextAnimator a = animator("Colour sweep", 64);
        a.fill = RgbaTracks(1.0f, 0.8f, 0.1f, 1.0f);
        // Built by hand because makeSweepSelector offers only shapes 1 and 2. The travel is the
        // same: a window 25 wide goes from -25 to 100. The mask 64 is the fill colour alone, so
        // opacity is not affected.
        TextSelector s;
        s.shape = 3;
        s.start.v = 0;
        s.end.v = 25;
        s.offset = makePresetTrack({{0, -25}, {1500, 100}}, kEaseLinear);
        a.selectors = {s};
        add("Colour sweep", loop, "A colour runs through the text", kPresetIn, 1.5f, a);
    }
    {
        TextAnimator a = animator("Wave", 2);
        a.posY.v = -28;
        TextSelector s;
        // This selector type moves by its wiggle rate and has no keys, which is why the effect
        // runs all the time and the anchor is the whole clip. The high correlation keeps
        // neighbouring characters close to each other in their motion, so they form a wave; Jitter
        // uses 0 to set them apart.
        s.type = 1;
        s.correlation.v = 85;
        s.wigglesPerSec.v = 1.2f;
        s.lockDims = true;
        a.selectors = {s};
        add("Wave", loop, "Characters bob up and down (runs all the time)", kPresetWhole, 5.0f, a);
    }
    {
        TextAnimator a = animator("Jitter", 18);
        a.posX.v = 6;
        a.posY.v = 6;
        a.rotation.v = 8;
        TextSelector s;
        s.type = 1;
        s.correlation.v = 0;
        s.wigglesPerSec.v = 7;
        a.selectors = {s};
        add("Jitter", loop, "Nervous shaking characters (runs all the time)", kPresetWhole, 5.0f, a);
    }
    {
        TextAnimator a = animator("Bounce", 6);
        a.posY.v = -40;
        a.scaleX.v = 1.15f;
        a.scaleY.v = 1.15f;
        // A sweep of the same kind as makeSweepSelector's, with shape 5 and a window 30 wide,
        // counted in words so that a whole word hops at once.
        TextSelector s;
        s.basedOn = kWords;
        s.shape = 5;
        s.start.v = 0;
        s.end.v = 30;
        s.offset = makePresetTrack({{0, -30}, {1600, 100}}, kEaseLinear);
        a.selectors = {s};
        add("Bounce words", loop, "Each word hops in turn", kPresetIn, 1.6f, a);
    }
}

void addHighlightPresets(std::vector<AnimPreset>& l) {
    // Two names are passed: the first is the preset's, the later one is stored in the highlight.
    // Category and anchor are the same for the whole group, so they are fixed here.
    auto add = [&](const char* preset, const char* desc, float dur, const char* name, const HighlightLook& look,
                   KeyTrack progress) {
        AnimPreset p = makeAnimPreset(preset, "Highlight", desc, kPresetIn, dur);
        TextHighlight h = makePresetHighlight(look);
        h.name = name;
        h.progress = std::move(progress);
        addPresetHighlight(p, h);
        l.push_back(std::move(p));
    };
    // Read by position, this is unit 1, direction 0, top 2, bottom 4, then expansions 10 and 12,
    // padding 8, radius 3, skew -8, the four colour values, opacity 0.6 and stagger 0.7.
    add("Marker sweep", "A marker pen runs along every line", 1.4f, "Marker",
        {1, 0, 2, 4, 10, 12, 8, 3, -8, 1.0f, 0.86f, 0.1f, 1.0f, 0.6f, 0.7f},
        makePresetTrack({{0, 0}, {1400, 1}}, 11));
    add("Underline draw", "An underline draws itself under the text", 1.0f, "Underline",
        {1, 0, 4, 4, -6, 10, 0, 2, 0, 1.0f, 0.3f, 0.3f, 1.0f, 1.0f, 0.6f},
        makePresetTrack({{0, 0}, {1000, 1}}, 13));
    add("Box reveal", "A box opens from the centre behind the text", 0.8f, "Box",
        {0, 2, 1, 5, 14, 14, 24, 10, 0, 0.06f, 0.38f, 1.0f, 1.0f, 1.0f, 0.0f},
        makePresetBezierTrack({{0, 0}, {800, 1}}, kInCurve));
    // Stagger is 1 here, so the words follow one another over the 2000 ms; the box above has 0
    // because it opens as one piece.
    add("Word by word highlight", "Each word gets highlighted in turn", 2.0f, "Words",
        {2, 0, 2, 4, 8, 8, 4, 4, 0, 0.2f, 0.9f, 0.6f, 1.0f, 0.55f, 1.0f},
        makePresetTrack({{0, 0}, {2000, 1}}, kEaseLinear));
    add("Highlight fade in", "The highlight fades in line by line", 1.0f, "Fade highlight",
        {1, 5, 3, 4, 6, 6, 6, 2, 0, 1.0f, 0.86f, 0.1f, 1.0f, 0.55f, 0.5f},
        makePresetTrack({{0, 0}, {1000, 1}}, kEaseInOut));
}

}  // namespace

// Built once, on the first call, and constant afterwards, so the reference stays valid for the
// rest of the run. The order of the three calls is the order of the list: 19 transform, 22 text
// and 5 highlight presets make the 46.
const std::vector<AnimPreset>& builtinAnimPresets() {
    static const std::vector<AnimPreset> list = [] {
        std::vector<AnimPreset> l;
        addTransformPresets(l);
        addTextPresets(l);
        addHighlightPresets(l);
        return l;
    }();
    return list;
}
