/*
 * Pins down the default values of the timeline records, their name tables and what happens when
 * they are copied or moved. The copy tests start from one rich timeline, change one side through
 * each kind of storage it has and check that the other side kept its values. Grade, graphics and
 * caption style are shared between copies until write() is called, so some checks compare
 * addresses to see when sharing holds and when it ends.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "timeline/timeline.h"
#include "timeline_fixture.h"

namespace {

// A std::vector that grows moves its elements only if the move cannot throw; otherwise it copies
// them when it can. Losing noexcept on any of these would turn each growth of a clip or track list
// into a series of deep copies.
static_assert(std::is_nothrow_move_constructible_v<Clip> && std::is_nothrow_move_assignable_v<Clip>);
static_assert(std::is_nothrow_move_constructible_v<Track> && std::is_nothrow_move_assignable_v<Track>);
static_assert(std::is_nothrow_move_constructible_v<Timeline> && std::is_nothrow_move_assignable_v<Timeline>);

// Reading an empty JSON object gives these same values, so changing a default also changes how
// documents that omit the field are read.
TEST(TimelineRecord, Defaults) {
    Timeline tl;
    EXPECT_EQ(tl.width, 1920);
    EXPECT_EQ(tl.height, 1080);
    EXPECT_EQ(tl.frameRate.num, 25);
    EXPECT_EQ(tl.frameRate.den, 1);
    EXPECT_EQ(tl.name, "Timeline 1");
    EXPECT_TRUE(tl.tracks.empty() && tl.transitions.empty() && tl.markers.empty());
    EXPECT_EQ(tl.in, -1);
    EXPECT_EQ(tl.out, -1);
    EXPECT_EQ(tl.nextId, 1);
    EXPECT_EQ(tl.compId, 0);
    EXPECT_EQ(tl.length, 0);
    EXPECT_EQ(tl.background, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(tl.css.empty() && tl.js.empty() && tl.py.empty());
    EXPECT_TRUE(tl.cssOn && tl.jsOn && tl.pyOn);
    EXPECT_EQ(tl.duration(), 0);
    tl.length = 250;
    EXPECT_EQ(tl.duration(), 250);
}

TEST(TimelineRecord, FrameRateAsNumber) {
    Timeline tl;
    tl.frameRate = {30000, 1001};
    EXPECT_NEAR(tl.fps(), 29.97002997, 1e-8);
    tl.frameRate = {30, 0};
    // A zero denominator falls back to 25 instead of dividing by zero. A zero numerator does give
    // 0, so code that divides by fps() has to allow for that.
    EXPECT_EQ(tl.fps(), 25.0);
    tl.frameRate = {0, 1};
    EXPECT_EQ(tl.fps(), 0.0);
}

TEST(TimelineRecord, MarkerColourIsAmber) {
    Marker m;
    // Red sits in the lowest byte and alpha in the highest, so 255, 192, 48, 255 packs to
    // 0xff30c0ff.
    EXPECT_EQ(m.color & 0xff, 255u);
    EXPECT_EQ((m.color >> 8) & 0xff, 192u);
    EXPECT_EQ((m.color >> 16) & 0xff, 48u);
    EXPECT_EQ(m.color >> 24, 255u);
}

TEST(ClipRecord, Defaults) {
    Clip c;
    EXPECT_EQ(c.anchor, -1);
    EXPECT_EQ(c.srcFps.num, 25);
    EXPECT_EQ(c.srcFps.den, 1);
    EXPECT_EQ(c.speed, 1.0f);
    EXPECT_EQ(c.color, 0xff8a5a2au);
    // The list follows the parameter index. JSON stores parameters under the same numbers, so
    // inserting one in the middle would shift this list and give stored values a different
    // meaning.
    const float expected[kClipParamCount] = {1, 0, 0, 1, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0.1f, 1, 1};
    for (int i = 0; i < kClipParamCount; ++i) {
        EXPECT_FLOAT_EQ(c.params[static_cast<size_t>(i)].v, expected[i]) << "parameter " << i;
        EXPECT_TRUE(c.params[static_cast<size_t>(i)].keys.empty());
    }
    Mat2D identity;
    EXPECT_EQ(c.parentBind.a, identity.a);
    EXPECT_EQ(c.parentBind.d, 1.0f);
    Track t;
    EXPECT_TRUE(t.visible);
    EXPECT_FALSE(t.locked);
    EXPECT_EQ(t.kind, kTrackVideo);
    Transition tr;
    EXPECT_EQ(tr.duration, 12);
    EXPECT_EQ(tr.ease, 3);
    EXPECT_EQ(tr.type, kTransitionDissolve);
}

TEST(ClipRecord, NameTables) {
    EXPECT_STREQ(trackKindName(0), "Video");
    // An unknown kind is named Video here, whereas the JSON reader puts a track of kind 7 with the
    // captions.
    EXPECT_STREQ(trackKindName(7), "Video");
    EXPECT_STREQ(trackKindName(1), "Audio");
    EXPECT_STREQ(trackKindName(2), "Captions");
    EXPECT_STREQ(fitModeName(3), "Original size");
    EXPECT_STREQ(maskShapeName(3), "Linear gradient");
    EXPECT_STREQ(transitionTypeName(1), "Dip to colour");
    EXPECT_STREQ(transitionTypeName(6), "Zoom");
    EXPECT_STREQ(blendModeName(7), "Difference");
}

// A timeline with one of everything that a copy must duplicate.
Timeline richTimeline() {
    Timeline tl;
    tl.addTrack("", kTrackVideo);
    Clip c = mediaClip(50);
    c.params[kParamOpacity].setKey(10, 0.5f, kEaseInOut);
    c.gradeAnim["leak.amount"].setKey(3, 0.2f, kEaseLinear);
    c.masks.emplace_back();
    c.masks[0].feather.setKey(4, 2.0f, kEaseLinear);
    c.gfx.write().kind = kGraphicsText;
    c.gfx.write().xf.posX.setKey(1, 5.0f, kEaseLinear);
    c.words = {0.0f, 0.5f};
    c.tracker.pts.emplace_back();
    c.grade.write().effects.local.masks.emplace_back();
    c.grade.write().effects.local.masks[0].comps.emplace_back();
    // The brush is held by pointer, and copies of the grade keep pointing to the same bitmap.
    c.grade.write().effects.local.masks[0].comps[0].brush = makeBrushData();
    c.grade.write().temp = 3.0f;
    c.style.write().marginX = 4.0f;
    // The clip is moved into the timeline, so its settings have to be complete before this line
    // and c must not be relied on afterwards.
    tl.addClip(0, std::move(c), 0);
    tl.markers.push_back({10, "A", 0xff30c0ff});
    tl.js = "layer.x = 1";
    return tl;
}

TEST(TimelineRecord, CopiesAreIndependent) {
    const Timeline source = richTimeline();
    // The copy is changed through each sort of member: key lists, the map of animated grade
    // values, shared parts, plain vectors and strings. A shallow copy of one of them would show up
    // in the source below.
    Timeline copy = source;
    Clip& c = copy.tracks[0].clips[0];
    c.params[kParamOpacity].keys[0].value = 0.9f;
    c.gradeAnim["leak.amount"].keys[0].frame = 7;
    c.masks[0].feather.keys[0].value = 9.0f;
    c.gfx.write().xf.posX.keys[0].value = 99.0f;
    // write() gives the copy a grade of its own. The pointer to the painted brush is copied along
    // with it, so both grades still refer to one bitmap.
    c.grade.write().temp = 12.0f;
    c.style.write().marginX = 1.0f;
    c.words[1] = 3.0f;
    c.tracker.pts[0].score = 0.25f;
    c.name = "changed";
    copy.tracks[0].name = "X";
    copy.markers[0].name = "B";
    copy.js.clear();

    const Clip& s = source.tracks[0].clips[0];
    EXPECT_EQ(s.params[kParamOpacity].keys[0].value, 0.5f);
    EXPECT_EQ(s.gradeAnim.at("leak.amount").keys[0].frame, 3);
    EXPECT_EQ(s.masks[0].feather.keys[0].value, 2.0f);
    EXPECT_EQ(s.gfx->xf.posX.keys[0].value, 5.0f);
    EXPECT_EQ(s.grade->temp, 3.0f);
    EXPECT_EQ(s.style->marginX, 4.0f);
    EXPECT_EQ(s.words[1], 0.5f);
    EXPECT_EQ(s.tracker.pts[0].score, 0.0f);
    EXPECT_EQ(s.name, "clip");
    // The track was added with an empty name, and addTrack filled in V1.
    EXPECT_EQ(source.tracks[0].name, "V1");
    EXPECT_EQ(source.markers[0].name, "A");
    EXPECT_EQ(source.js, "layer.x = 1");
    // Painted bitmaps are the one thing a grade shares by design.
    EXPECT_EQ(s.grade->effects.local.masks[0].comps[0].brush, c.grade->effects.local.masks[0].comps[0].brush);
}

// The grade, graphics and caption style are shared by copies until written:
// writing the source after the copy must leave the copy as it was taken.
TEST(TimelineRecord, WritingTheSourceLeavesACopyUnchanged) {
    Timeline source = richTimeline();
    const Timeline copy = source;
    const Clip& kept = copy.tracks[0].clips[0];
    Clip& c = source.tracks[0].clips[0];
    // The addresses have to be compared before the first write(), because that call is what
    // separates the two sides.
    EXPECT_EQ(&*c.grade, &*kept.grade) << "copying a clip does not copy its grade";
    EXPECT_EQ(&*c.gfx, &*kept.gfx);
    c.grade.write().temp = -20.0f;
    c.grade.write().effects.local.masks.clear();
    Graphics& gfx = c.gfx.write();
    gfx.kind = kGraphicsShape;
    // This adds a second key after the one at frame 1, so the kept copy must still have a single
    // key.
    gfx.xf.posX.setKey(30, 1.0f, kEaseLinear);
    c.style.write().name = "Mine";
    // The split inserts a clip into the list that c refers to, so c may no longer be valid
    // afterwards; the checks below reach the clips by index instead.
    ASSERT_TRUE(source.splitClip(c.id, 20)); // shifts the graphics keys of the right part

    EXPECT_EQ(kept.grade->temp, 3.0f);
    ASSERT_EQ(kept.grade->effects.local.masks.size(), 1u);
    EXPECT_NE(kept.grade->effects.local.masks[0].comps[0].brush, nullptr);
    EXPECT_EQ(kept.gfx->kind, kGraphicsText);
    ASSERT_EQ(kept.gfx->xf.posX.keys.size(), 1u);
    EXPECT_EQ(kept.gfx->xf.posX.keys[0].frame, 1);
    EXPECT_EQ(kept.style->name, "Default");
    EXPECT_EQ(copy.tracks[0].clips.size(), 1u);
    const Clip& right = source.tracks[0].clips[1];
    // The right part starts 20 frames later, so its key at 30 becomes 30 - 20 = 10. Both parts
    // shared their graphics after the split, and shifting one must not shift the other.
    EXPECT_EQ(right.gfx->xf.posX.keys[1].frame, 10);
    EXPECT_EQ(source.tracks[0].clips[0].gfx->xf.posX.keys[1].frame, 30) << "the left part keeps its keys";
}

TEST(ClipRecord, SelfAssignmentAndMoves) {
    Timeline tl = richTimeline();
    Clip c = tl.tracks[0].clips[0];
    Clip& same = c;
    // Assigning through a second reference keeps compilers from warning about a plain
    // self-assignment. The lists must not be emptied before they are copied.
    c = same;
    EXPECT_EQ(c.words.size(), 2u);
    EXPECT_EQ(c.params[kParamOpacity].keys.size(), 1u);

    // The addresses are taken before the move, since they are compared with those of the new
    // owner.
    const GradeState* grade = &*c.grade;
    const Graphics* gfx = &*c.gfx;
    Clip moved = std::move(c);
    EXPECT_EQ(moved.name, "clip");
    EXPECT_EQ(&*moved.grade, grade) << "a move hands the grade over without copying it";
    EXPECT_EQ(&*moved.gfx, gfx);
    // The standard leaves a moved-from string valid but with unspecified content. Clip promises
    // more: these members are empty after a move, and this check holds it to that.
    EXPECT_TRUE(c.path.empty() && c.name.empty() && c.words.empty() && c.masks.empty());
    EXPECT_TRUE(c.gradeAnim.empty() && c.fxStash.empty());
}

} // namespace
