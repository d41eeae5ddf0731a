/*
 * Exercises PathTrack, which animates whole outlines in the way KeyTrack animates numbers, and the
 * JSON form of paths and tracks. Between two keys each vertex number is blended with the earlier
 * key's easing, provided both outlines have equally many vertices. Without keys the track shows
 * its plain value, and edits and toggles move outlines between that value and the key list. Shared
 * helpers build the outlines and compare them number by number.
 */
#include <gtest/gtest.h>

#include "timeline/keys/path_track.h"

namespace {

// A zigzag more than a square: x grows by size per vertex and y alternates between 0 and size. The
// handle numbers differ from one another, so a reader or blend that swaps fields is noticed.
BezierPath square(float size, int vertices = 4, bool closed = true) {
    BezierPath p;
    p.closed = closed;
    for (int i = 0; i < vertices; ++i)
        p.v.push_back(PathVertex{size * i, size * (i % 2), 1.0f * i, -1.0f * i, 2.0f * size, 0.5f});
    return p;
}

// Fills the list directly, in the order evaluation needs, with the keys at frames 0 and 10; ease
// belongs to the segment between them.
PathTrack twoKeys(const BezierPath& a, const BezierPath& b, EaseKind ease = 0) {
    PathTrack t;
    t.keys.push_back(PathKey{0, a, ease, kDefaultBezier});
    t.keys.push_back(PathKey{10, b, 0, kDefaultBezier});
    return t;
}

void expectSamePath(const BezierPath& got, const BezierPath& want) {
    // A failed ASSERT leaves this helper only, not the calling test, but it does keep the loop
    // from indexing past the shorter path.
    ASSERT_EQ(got.v.size(), want.v.size());
    EXPECT_EQ(got.closed, want.closed);
    for (size_t i = 0; i < got.v.size(); ++i) {
        EXPECT_FLOAT_EQ(got.v[i].x, want.v[i].x);
        EXPECT_FLOAT_EQ(got.v[i].y, want.v[i].y);
        EXPECT_FLOAT_EQ(got.v[i].inX, want.v[i].inX);
        EXPECT_FLOAT_EQ(got.v[i].inY, want.v[i].inY);
        EXPECT_FLOAT_EQ(got.v[i].outX, want.v[i].outX);
        EXPECT_FLOAT_EQ(got.v[i].outY, want.v[i].outY);
    }
}

}  // namespace

TEST(PathTrack, InterpolatesEveryVertexNumber) {
    BezierPath a = square(10), b = square(30);
    PathTrack t = twoKeys(a, b);
    BezierPath mid = t.valueAt(5.0);
    ASSERT_EQ(mid.v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // For vertex 1 this is (10 + 30) / 2 = 20.
        EXPECT_FLOAT_EQ(mid.v[i].x, (a.v[i].x + b.v[i].x) / 2);
        EXPECT_FLOAT_EQ(mid.v[i].y, (a.v[i].y + b.v[i].y) / 2);
        EXPECT_FLOAT_EQ(mid.v[i].outX, (a.v[i].outX + b.v[i].outX) / 2);
        EXPECT_FLOAT_EQ(mid.v[i].inY, (a.v[i].inY + b.v[i].inY) / 2);
    }
    expectSamePath(t.valueAt(10.0), b);
    expectSamePath(t.valueAt(-4.0), a);
    expectSamePath(t.valueAt(40.0), b);

    PathTrack eased = twoKeys(a, b, 1);
    // Kind 1 gives 0.25 at half time, so x is 10 + 20 * 0.25 = 15.
    EXPECT_FLOAT_EQ(eased.valueAt(5.0).v[1].x, a.v[1].x + (b.v[1].x - a.v[1].x) * ease(1, 0.5f));
}

TEST(PathTrack, DifferentVertexCountsJumpAtTheLaterKey) {
    BezierPath a = square(10, 4), b = square(20, 5);
    PathTrack t = twoKeys(a, b);
    // Four vertices cannot be paired with five, so the earlier outline stands unchanged up to the
    // later key, even at 9.99.
    for (double f : {0.0, 3.0, 9.99}) expectSamePath(t.valueAt(f), a);
    expectSamePath(t.valueAt(10.0), b);
    expectSamePath(t.valueAt(11.0), b);
}

TEST(PathTrack, InBetweensKeepTheFirstKeysClosedFlag) {
    PathTrack t = twoKeys(square(10, 4, false), square(20, 4, true));
    // A flag has no half-way value; the earlier key's applies until the later key is reached.
    EXPECT_FALSE(t.valueAt(5.0).closed);
    EXPECT_TRUE(t.valueAt(10.0).closed);
}

TEST(PathTrack, EditsAndToggles) {
    PathTrack t;
    t.setValueAt(5, square(7));
    // Without keys the edit goes to the plain value and the frame number is ignored.
    EXPECT_TRUE(t.keys.empty());
    expectSamePath(t.value, square(7));

    t.toggleKey(0);  // keys the current outline
    ASSERT_EQ(t.keys.size(), 1u);
    EXPECT_EQ(t.keys[0].ease, kEaseInOut);
    t.setValueAt(20, square(9));
    // Set after frame 20 yet expected at index 1: new keys are inserted in frame order.
    t.setValueAt(10, square(8));
    ASSERT_EQ(t.keys.size(), 3u);
    EXPECT_EQ(t.keys[1].frame, 10);
    t.setValueAt(10, square(3));
    EXPECT_EQ(t.keys.size(), 3u);
    expectSamePath(t.keys[1].path, square(3));
    EXPECT_TRUE(t.hasKeyAt(20));
    EXPECT_FALSE(t.hasKeyAt(21));

    PathTrack single;
    single.keys.push_back(PathKey{4, square(5), 0, kDefaultBezier});
    single.toggleKey(4);
    EXPECT_TRUE(single.keys.empty());
    // The last key's outline becomes the plain value on removal, so the shape does not vanish.
    expectSamePath(single.value, square(5));
}

TEST(PathJson, PathReaderRules) {
    BezierPath p = pathFromJson(nlohmann::json::parse(R"({"v": [[1,2,3,4,5], [1,2,3,4,5,6,7,8], "x"]})"));
    EXPECT_TRUE(p.closed);
    // A vertex needs six numbers. The list of five and the "x" are dropped, while the list of
    // eight is kept with its last two ignored.
    ASSERT_EQ(p.v.size(), 1u);
    EXPECT_EQ(p.v[0].outY, 6.0f);
    EXPECT_TRUE(pathFromJson(3).v.empty());
    // Anything without a "closed" entry counts as closed, even a value that is no object.
    EXPECT_TRUE(pathFromJson(3).closed);
    EXPECT_THROW(pathFromJson(nlohmann::json::parse(R"({"closed": 1})")), nlohmann::json::type_error);
    // An entry of the right length with a wrong type inside is not skipped but raises the
    // library's error.
    EXPECT_THROW(pathFromJson(nlohmann::json::parse(R"({"v": [[1,2,"a",4,5,6]]})")), nlohmann::json::type_error);
}

TEST(PathJson, TrackRoundTripAndReaderRules) {
    PathTrack t;
    t.value = square(2, 3, false);
    t.keys.push_back(PathKey{0, square(4), 2, kDefaultBezier});
    t.keys.push_back(PathKey{12, square(6), 5, {0.1f, 0.2f, 0.3f, 0.4f}});
    nlohmann::json j = pathTrackToJson(t);
    // "bz" is stored only for kind 5, since the other kinds do not use the curve.
    EXPECT_FALSE(j["k"][0].contains("bz"));
    EXPECT_TRUE(j["k"][1].contains("bz"));
    PathTrack back;
    pathTrackFromJson(nlohmann::json::parse(j.dump()), back);
    expectSamePath(back.value, t.value);
    ASSERT_EQ(back.keys.size(), 2u);
    EXPECT_EQ(back.keys[1].frame, 12);
    EXPECT_EQ(back.keys[1].ease, 5);
    EXPECT_EQ(back.keys[1].bezier, (Bezier{0.1f, 0.2f, 0.3f, 0.4f}));
    expectSamePath(back.keys[1].path, square(6));

    PathTrack r;
    pathTrackFromJson(nlohmann::json::parse(R"({"k": [{"f": 9, "ease": 40}, {"f": 3, "ease": -2, "bz": [1,2,3]},
        {"f": 5}]})"), r);
    // Entries may be sparse and come out sorted as 3, 5, 9. Ease -2 is clamped to 0 and 40 to 32,
    // a missing ease reads as 3, and a curve of three numbers gives the default.
    ASSERT_EQ(r.keys.size(), 3u);
    EXPECT_EQ(r.keys[0].frame, 3);
    EXPECT_EQ(r.keys[0].ease, 0);
    EXPECT_EQ(r.keys[0].bezier, kDefaultBezier);
    EXPECT_EQ(r.keys[1].ease, 3);
    EXPECT_TRUE(r.keys[1].path.closed);
    EXPECT_EQ(r.keys[2].ease, 32);

    PathTrack untouched;
    untouched.value = square(1);
    pathTrackFromJson(nlohmann::json::array(), untouched);
    // An array is not a track, so the target keeps its value.
    expectSamePath(untouched.value, square(1));
    // Stricter than the number track, which skips a list entry of the wrong type: a key that is
    // not an object throws here.
    EXPECT_THROW(pathTrackFromJson(nlohmann::json::parse(R"({"k": [4]})"), untouched), nlohmann::json::type_error);
}
