// The walk over a clip's animated numbers and the two easing writes, over a
// table of clips: a media clip, text layers with animators, selectors and
// highlights, shape and null layers that still hold keyed animators, shape
// items with paints, strokes and transforms, and masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timeline/clip_key_tracks.h"

namespace {

constexpr float kBounce[4] = {0.1f, 0.2f, 0.3f, 0.4f};
constexpr EaseKind kBack = 14;

struct Visit {
    std::string path;
    const KeyTrack* track;
};

std::vector<Visit> walk(Clip& clip) {
    std::vector<Visit> seen;
    forEachClipKeyTrack(clip, [&](const std::string& path, KeyTrack& track) { seen.push_back({path, &track}); });
    return seen;
}

TextAnimator animatorWithSelectors(int selectors) {
    TextAnimator an;
    an.selectors.resize(static_cast<size_t>(selectors));
    return an;
}

// Graphics of a kind whose text holds two animators (the first with one
// selector) and one highlight, and one shape item, with keys at `frame`.
Clip layer(int32_t kind, int64_t frame) {
    Clip c;
    Graphics& g = c.gfx.write();
    g.kind = kind;
    g.text.animators = {animatorWithSelectors(1), animatorWithSelectors(0)};
    g.text.highlights.resize(1);
    g.text.animators[0].selectors[0].end.setKey(frame, 1, kEaseLinear);
    g.text.animators[1].blur.setKey(frame, 1, kEaseLinear);
    g.text.highlights[0].progress.setKey(frame, 1, kEaseLinear);
    g.text.fill.g.setKey(frame, 1, kEaseLinear);
    return c;
}

struct Segment {
    size_t count;
    const char* first;
    const char* last;
};

// Checks that the walk is exactly the segments, in order, with their first
// and last paths.
void expectSegments(const std::vector<Visit>& seen, const std::vector<Segment>& segments, const char* name) {
    size_t at = 0;
    for (const Segment& s : segments) {
        ASSERT_LE(at + s.count, seen.size()) << name << " at " << s.first;
        EXPECT_EQ(seen[at].path, s.first) << name;
        EXPECT_EQ(seen[at + s.count - 1].path, s.last) << name;
        at += s.count;
    }
    EXPECT_EQ(at, seen.size()) << name;
}

TEST(ClipKeyTracks, VisitOrderAndPaths) {
    Clip media;
    media.masks.resize(2);
    Clip text = layer(kGraphicsText, 4);
    Clip shape = layer(kGraphicsShape, 4);
    GfxShape item;
    item.stroke.on = true;
    shape.gfx.write().shapes = {item, item};
    Clip null = layer(kGraphicsNull, 4);

    const Segment params{13, "", ""};
    const Segment xf{10, "xf.anchorX", "xf.opacity"};
    const Segment fx{18, "fx.shadow.r", "fx.wigScale"};
    const Segment mask{19, "posX", "midpoint"};
    struct Case {
        const char* name;
        Clip* clip;
        std::vector<Segment> segments;
    };
    const std::vector<Case> cases = {
        {"media with two masks", &media, {params, xf, fx, mask, mask}},
        {"text",
         &text,
         {params, xf, {16, "text.boxW", "text.strokeWidth"}, {31, "text.anim0.anchorX", "text.anim0.blur"},
          {13, "text.anim0.sel0.start", "text.anim0.sel0.spatialPhase"}, {31, "text.anim1.anchorX", "text.anim1.blur"},
          {13, "text.hl0.color.r", "text.hl0.stagger"}, fx}},
        {"shape with two items",
         &shape,
         {params, xf,
          {11, "shape0.posX", "shape0.starRotation"}, {14, "shape0.fill.c0.r", "shape0.fill.midpoint"},
          {14, "shape0.stroke.paint.c0.r", "shape0.stroke.paint.midpoint"},
          {4, "shape0.stroke.width", "shape0.stroke.dashOffset"}, {17, "shape0.trimStart", "shape0.repEndOp"},
          {10, "shape0.xf.anchorX", "shape0.xf.opacity"}, {70, "shape1.posX", "shape1.xf.opacity"}, fx}},
        {"null holding keyed animators", &null, {params, xf, fx}},
    };
    for (const Case& c : cases) {
        const std::vector<Visit> seen = walk(*c.clip);
        expectSegments(seen, c.segments, c.name);
        for (size_t i = 0; i < 13 && i < seen.size(); ++i)
            EXPECT_EQ(seen[i].track, &c.clip->params[i]) << c.name << " param " << i;
    }
    // Tracks are the clip's own: the third selector's prefix as an example of
    // the nesting, and the mask tracks in list order.
    Clip three = layer(kGraphicsText, 0);
    three.gfx.write().text.animators[0].selectors.resize(3);
    bool found = false;
    for (const Visit& v : walk(three))
        if (v.path == "text.anim0.sel2.amount") found = v.track == &three.gfx->text.animators[0].selectors[2].amount;
    EXPECT_TRUE(found);
    const std::vector<Visit> masks = walk(media);
    EXPECT_EQ(masks[13 + 10 + 18 + 9].track, &media.masks[0].feather);
    EXPECT_EQ(masks[13 + 10 + 18 + 19 + 9].track, &media.masks[1].feather);

    // The const walk visits the same tracks.
    std::vector<const KeyTrack*> constSeen;
    const Clip& constText = text;
    forEachClipKeyTrack(constText, [&](const std::string&, const KeyTrack& t) { constSeen.push_back(&t); });
    const std::vector<Visit> seen = walk(text);
    ASSERT_EQ(constSeen.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(constSeen[i], seen[i].track);
}

// Every key the clip holds, as (frame, ease) per track in walk order, the path
// keys of shapes and masks after them.
std::vector<std::pair<int64_t, EaseKind>> eases(const Clip& clip) {
    std::vector<std::pair<int64_t, EaseKind>> out;
    forEachClipKeyTrack(clip, [&](const std::string&, const KeyTrack& t) {
        for (const Keyframe& k : t.keys) out.emplace_back(k.frame, k.ease);
    });
    for (const GfxShape& s : clip.gfx->shapes)
        for (const PathKey& k : s.path.keys) out.emplace_back(k.frame, k.ease);
    for (const ClipMask& m : clip.masks)
        for (const PathKey& k : m.path.keys) out.emplace_back(k.frame, k.ease);
    return out;
}

PathKey pathKey(int64_t frame) {
    PathKey k;
    k.frame = frame;
    k.ease = kEaseLinear;
    return k;
}

TEST(ClipKeyTracks, EasingWritesOverTheClips) {
    // A media clip keyed on params only.
    Clip media;
    media.params[kParamOpacity].setKey(10, 0.5f, kEaseLinear);
    media.params[kParamOpacity].setKey(20, 1.0f, kEaseLinear);
    media.params[kParamVolume].setKey(10, 0.5f, kEaseLinear);
    media.masks.resize(1);

    // A mask keyed on its path and its feather at 10; a track keyed around 10.
    Clip masked;
    masked.masks.resize(1);
    masked.masks[0].path.keys = {pathKey(10)};
    masked.masks[0].feather.setKey(10, 3, kEaseLinear);
    masked.params[kParamScale].setKey(9, 1, kEaseLinear);
    masked.params[kParamScale].setKey(11, 2, kEaseLinear);

    // Text keyed at 4 in an animator's selector, a second animator, a
    // highlight and the fill; a shape and a null holding the same text keys.
    Clip text = layer(kGraphicsText, 4);
    text.gfx.write().xf.posX.setKey(8, 1, kEaseLinear);
    Clip shape = layer(kGraphicsShape, 4);
    {
        Graphics& g = shape.gfx.write();
        g.shapes.resize(2);
        g.shapes[0].stroke.paint.c0.b.setKey(4, 1, kEaseLinear);
        g.shapes[1].xf.rotation.setKey(6, 1, kEaseLinear);
        g.shapes[1].path.keys = {pathKey(4), pathKey(6)};
    }
    Clip null = layer(kGraphicsNull, 4);
    null.gfx.write().xf.opacity.setKey(4, 1, kEaseLinear);

    struct Case {
        const char* name;
        const Clip* clip;
        int64_t frame;
        int atFrame;  // easeKeysAtFrame's count
        int all;      // easeAllKeys' count
    };
    const Case cases[] = {
        {"media at 10", &media, 10, 2, 3},
        {"media between keys", &media, 15, 0, 3},
        {"mask path and feather", &masked, 10, 2, 3},
        {"text at 4", &text, 4, 4, 5},
        {"text at 8", &text, 8, 1, 5},
        {"shape at 4: its animators are not walked", &shape, 4, 2, 2},
        {"shape at 6", &shape, 6, 2, 2},
        {"null at 4", &null, 4, 1, 1},
    };
    for (const Case& c : cases) {
        Clip atFrame = *c.clip;
        const auto before = eases(atFrame);
        EXPECT_EQ(easeKeysAtFrame(atFrame, c.frame, kBack, kBounce), c.atFrame) << c.name;
        const auto after = eases(atFrame);
        ASSERT_EQ(after.size(), before.size()) << c.name;
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].first, before[i].first) << c.name;
            const bool here = before[i].first == c.frame;
            changed += after[i].second != before[i].second;
            // Keys elsewhere keep their easing.
            if (!here) {
                EXPECT_EQ(after[i].second, before[i].second) << c.name << " key " << i;
            }
        }
        EXPECT_EQ(changed, c.atFrame) << c.name;

        Clip all = *c.clip;
        EXPECT_EQ(easeAllKeys(all, kBack, kBounce), c.all) << c.name;
        int paths = 0;
        for (const GfxShape& s : all.gfx->shapes) paths += static_cast<int>(s.path.keys.size());
        for (const ClipMask& m : all.masks) paths += static_cast<int>(m.path.keys.size());
        const auto allAfter = eases(all);
        for (size_t i = 0; i + static_cast<size_t>(paths) < allAfter.size(); ++i)
            EXPECT_EQ(allAfter[i].second, kBack) << c.name;
        for (size_t i = allAfter.size() - static_cast<size_t>(paths); i < allAfter.size(); ++i)
            EXPECT_EQ(allAfter[i].second, kEaseLinear) << c.name << ": path keys keep their easing";
    }

    // The numbers travel with the kind; values and frames stay.
    Clip one = masked;
    easeKeysAtFrame(one, 10, kEaseCustom, kBounce);
    EXPECT_EQ(one.masks[0].feather.keys[0].bezier, (Bezier{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(one.masks[0].path.keys[0].bezier, (Bezier{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(one.masks[0].path.keys[0].ease, kEaseCustom);
    EXPECT_FLOAT_EQ(one.masks[0].feather.keys[0].value, 3);
    EXPECT_EQ(one.params[kParamScale].keys[0].ease, kEaseLinear);

    // Shape and null layers never have their text keys written.
    Clip s = shape;
    easeAllKeys(s, kBack, kBounce);
    EXPECT_EQ(s.gfx->text.animators[0].selectors[0].end.keys[0].ease, kEaseLinear);
}

TEST(ClipKeyTracks, GraphicsWithoutKeysStaySharedWithTheSnapshot) {
    Clip clip;
    clip.gfx.write().kind = kGraphicsText;
    clip.params[kParamOpacity].setKey(0, 1, kEaseLinear);
    clip.masks.resize(1);
    clip.masks[0].opacity.setKey(0, 1, kEaseLinear);
    const Clip snapshot = clip;
    EXPECT_EQ(easeKeysAtFrame(clip, 0, kBack, kBounce), 2);
    EXPECT_EQ(easeAllKeys(clip, kBack, kBounce), 2);
    EXPECT_EQ(&*clip.gfx, &*snapshot.gfx);

    // Keyed graphics are written in a copy of their own; the snapshot keeps
    // its easing.
    clip.gfx.write().xf.posY.setKey(0, 1, kEaseLinear);
    const Clip keyed = clip;
    EXPECT_EQ(easeAllKeys(clip, kEaseHold, kBounce), 3);
    EXPECT_NE(&*clip.gfx, &*keyed.gfx);
    EXPECT_EQ(keyed.gfx->xf.posY.keys[0].ease, kEaseLinear);
    EXPECT_EQ(clip.gfx->xf.posY.keys[0].ease, kEaseHold);
}

}  // namespace
