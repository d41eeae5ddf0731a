/*
 * Exercises KeyTrack, a default value v plus a list of keyframes, and its JSON form. Evaluation
 * finds the two keys around a frame and blends them with the earlier key's easing; outside the
 * keys the nearest end value holds, and without keys v does. That search relies on the keys being
 * in frame order, which the editing calls and the JSON reader maintain. Tests that fill the list
 * directly must see to the order themselves.
 */
#include <limits>

#include <gtest/gtest.h>

#include "timeline/keys/key_track.h"

namespace {

// Puts the keys in as given, without sorting or merging. That allows two keys on one frame, which
// setKey would not produce, but leaves frame order to the caller.
KeyTrack track(std::initializer_list<Keyframe> keys, float v = 0.0f) {
    KeyTrack t(v);
    t.keys = keys;
    return t;
}

}  // namespace

TEST(KeyTrack, WithoutKeysIsItsDefaultEverywhere) {
    KeyTrack t(3.5f);
    for (int64_t f : {int64_t{-1000}, int64_t{0}, int64_t{99999}}) EXPECT_EQ(t.valueAt(f), 3.5f);
    EXPECT_EQ(t.sampleAt(12.25), 3.5f);
    // With no keys to edit, this changes the default and does not start an animation.
    t.setValueAt(10, 7.0f);
    EXPECT_EQ(t.v, 7.0f);
    EXPECT_TRUE(t.keys.empty());
}

TEST(KeyTrack, EvaluatesBetweenOnAndOutsideKeys) {
    KeyTrack lin = track({{0, 0.0f, 0}, {10, 10.0f, 0}});
    EXPECT_EQ(lin.valueAt(5), 5.0f);
    EXPECT_EQ(lin.sampleAt(2.5), 2.5f);
    EXPECT_EQ(lin.valueAt(-3), 0.0f);
    EXPECT_EQ(lin.valueAt(12), 10.0f);
    EXPECT_EQ(lin.valueAt(10), 10.0f);

    KeyTrack one = track({{4, 2.0f, 3}});
    EXPECT_EQ(one.valueAt(-100), 2.0f);
    EXPECT_EQ(one.valueAt(100), 2.0f);

    KeyTrack hold = track({{0, 0.0f, 4}, {10, 10.0f, 0}});
    for (int f = 0; f < 10; ++f) EXPECT_EQ(hold.valueAt(f), 0.0f) << f;
    EXPECT_EQ(hold.valueAt(10), 10.0f);
    // A fractional frame just short of the next key still holds; the value is not rounded over to
    // frame 10.
    EXPECT_EQ(hold.sampleAt(9.99), 0.0f);

    KeyTrack tight = track({{10, 0.0f, 0}, {11, 4.0f, 0}});
    EXPECT_EQ(tight.sampleAt(10.5), 2.0f);

    // Three keys with different easings: each segment uses its first key's.
    KeyTrack mixed = track({{0, 0.0f, 1}, {10, 1.0f, 5, {0.25f, 0.1f, 0.25f, 1.0f}}, {20, 3.0f, 0}});
    EXPECT_FLOAT_EQ(mixed.valueAt(5), ease(1, 0.5f));
    // The segment starts at 1 and rises by 3 - 1 = 2, scaled by the eased half-way point. The
    // curve belongs to the key at frame 10.
    EXPECT_FLOAT_EQ(mixed.valueAt(15), 1.0f + 2.0f * bezierEase({0.25f, 0.1f, 0.25f, 1.0f}, 0.5f));
    EXPECT_EQ(mixed.valueAt(10), 1.0f);
}

TEST(KeyTrack, KeysOnOneFrameEvaluateDefinedly) {
    KeyTrack first = track({{0, 1.0f, 0}, {0, 2.0f, 0}, {10, 5.0f, 0}});
    // On the first frame the first of the twins wins; on a middle or last frame the later one
    // does. The twins must not lead to a division by their zero distance.
    EXPECT_EQ(first.valueAt(0), 1.0f);
    KeyTrack last = track({{0, 0.0f, 0}, {10, 4.0f, 0}, {10, 6.0f, 0}});
    EXPECT_EQ(last.valueAt(10), 6.0f);
    KeyTrack middle = track({{0, 0.0f, 0}, {5, 1.0f, 0}, {5, 3.0f, 0}, {10, 3.0f, 0}});
    EXPECT_EQ(middle.valueAt(5), 3.0f);
}

TEST(KeyTrack, EditsKeepFrameOrderAndNeverDuplicateAFrame) {
    KeyTrack t;
    t.setKey(10, 1.0f, 0);
    t.setKey(0, 0.0f, 2);
    t.setKey(5, 0.5f, 1);
    // setKey takes no curve, so the curve is set directly on the key at frame 5, which sorting has
    // placed at index 1.
    t.keys[1].bezier = {0.1f, 0.2f, 0.3f, 0.4f};
    t.setKey(5, 0.7f, 5);  // replaces value and ease, keeps the bezier
    ASSERT_EQ(t.keys.size(), 3u);
    EXPECT_EQ(t.keys[0].frame, 0);
    EXPECT_EQ(t.keys[1].frame, 5);
    EXPECT_EQ(t.keys[2].frame, 10);
    EXPECT_EQ(t.keys[1].value, 0.7f);
    EXPECT_EQ(t.keys[1].ease, 5);
    EXPECT_EQ(t.keys[1].bezier, (Bezier{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(t.keys[0].bezier, kDefaultBezier);

    t.setValueAt(7, 2.0f);
    ASSERT_EQ(t.keys.size(), 4u);
    EXPECT_EQ(t.keys[2].frame, 7);
    // A key made by setValueAt gets the ease-in-out kind; on an existing key only the value
    // changes.
    EXPECT_EQ(t.keys[2].ease, kEaseInOut);
    t.setValueAt(7, 3.0f);
    EXPECT_EQ(t.keys.size(), 4u);
    EXPECT_EQ(t.findKey(7)->value, 3.0f);
    EXPECT_EQ(t.findKey(7)->ease, kEaseInOut);
    EXPECT_TRUE(t.hasKeyAt(10));
    EXPECT_FALSE(t.hasKeyAt(11));
    EXPECT_EQ(t.findKey(11), nullptr);
}

TEST(KeyTrack, ToggleKeyNeverChangesTheShownValue) {
    KeyTrack t = track({{0, 0.0f, 0}, {20, 10.0f, 3}});
    // A quarter of the way from 0 to 10, so 2.5. The new key must store that value, or toggling
    // would make the picture jump.
    float before = t.valueAt(5);
    t.toggleKey(5);
    ASSERT_EQ(t.keys.size(), 3u);
    EXPECT_EQ(t.keys[1].frame, 5);
    EXPECT_EQ(t.keys[1].value, before);
    EXPECT_EQ(t.keys[1].ease, kEaseInOut);
    EXPECT_EQ(t.keys[1].bezier, kDefaultBezier);
    t.toggleKey(5);
    EXPECT_EQ(t.keys.size(), 2u);

    KeyTrack single = track({{3, 4.5f, 0}}, 1.0f);
    single.toggleKey(3);
    EXPECT_TRUE(single.keys.empty());
    // Removing the last key first copies its value into v, replacing the 1.0, so the track goes on
    // showing 4.5.
    EXPECT_EQ(single.v, 4.5f);
    EXPECT_EQ(single.valueAt(3), 4.5f);
}

TEST(KeyTrackJson, RoundTripsKeysAndCustomCurves) {
    KeyTrack t = track({{0, 0.0f, 3}, {25, 1.0f, 5, {0.25f, 0.1f, 0.25f, 1.0f}}, {-4, -2.5f, 31}}, 1.0f);
    // The helper does not sort and frame -4 was given last. Afterwards the custom key is at index
    // 2.
    std::sort(t.keys.begin(), t.keys.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    nlohmann::json j = keyTrackToJson(t);
    EXPECT_EQ(j["v"], 1.0);
    EXPECT_EQ(j["k"][1].size(), 3u);
    // Frame, value and ease, then the four curve numbers; index 4 is thus the curve's second
    // number, 0.1f.
    EXPECT_EQ(j["k"][2].size(), 7u);
    EXPECT_EQ(j["k"][2][4].get<double>(), static_cast<double>(0.1f));
    KeyTrack back(9.0f);
    keyTrackFromJson(nlohmann::json::parse(j.dump()), back);
    // The target began at 9, so the 1 must come from the JSON.
    EXPECT_EQ(back.v, 1.0f);
    ASSERT_EQ(back.keys.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.keys[i].frame, t.keys[i].frame);
        EXPECT_EQ(back.keys[i].value, t.keys[i].value);
        EXPECT_EQ(back.keys[i].ease, t.keys[i].ease);
        EXPECT_EQ(back.keys[i].bezier, t.keys[i].bezier);
    }
    // Beziers of other kinds are not stored: they come back as the default.
    KeyTrack other = track({{0, 0.0f, 2, {0.1f, 0.1f, 0.1f, 0.1f}}});
    KeyTrack otherBack;
    keyTrackFromJson(keyTrackToJson(other), otherBack);
    EXPECT_EQ(otherBack.keys[0].bezier, kDefaultBezier);
    EXPECT_FALSE(keyTrackToJson(KeyTrack(2.0f)).contains("k"));
}

TEST(KeyTrackJson, ReaderRules) {
    KeyTrack t = track({{0, 1.0f, 0}}, 4.0f);
    keyTrackFromJson(2.5, t);
    // A bare number is a complete track without animation: it sets v and drops the keys.
    EXPECT_EQ(t.v, 2.5f);
    EXPECT_TRUE(t.keys.empty());

    t = track({{0, 1.0f, 0}}, 4.0f);
    keyTrackFromJson("text", t);
    keyTrackFromJson(nlohmann::json::array({1, 2}), t);
    // Text and arrays are not tracks, and leave the target as it was.
    EXPECT_EQ(t.v, 4.0f);
    EXPECT_EQ(t.keys.size(), 1u);

    keyTrackFromJson(nlohmann::json::object(), t);
    // An object replaces the keys even when it has none, but a missing "v" keeps the old default.
    EXPECT_EQ(t.v, 4.0f);
    EXPECT_TRUE(t.keys.empty());

    keyTrackFromJson(nlohmann::json::parse(R"({"k": [[5, 1], [9, 1, 99], [7, 1, -3], [3, 1, 5, 0.1, 0.2, 0.3],
        [2, 1, 5, 0.1, 0.2, 0.3, 0.4, 77], [4.9, 2, 0], [true, 1, 0], "x"]})"), t);
    // Five of eight entries survive: [5, 1] is too short, true is no frame number and "x" is no
    // array. The rest come out sorted by frame, with 99 clamped to 32, -3 to 0, and the eighth
    // number 77 ignored.
    ASSERT_EQ(t.keys.size(), 5u);
    EXPECT_EQ(t.keys[0].frame, 2);
    EXPECT_EQ(t.keys[0].bezier, (Bezier{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(t.keys[1].frame, 3);
    EXPECT_EQ(t.keys[1].ease, 5);
    EXPECT_EQ(t.keys[1].bezier, kDefaultBezier);  // six entries: no curve
    EXPECT_EQ(t.keys[2].frame, 4);                // 4.9 truncated
    EXPECT_EQ(t.keys[3].frame, 7);
    EXPECT_EQ(t.keys[3].ease, 0);
    EXPECT_EQ(t.keys[4].frame, 9);
    EXPECT_EQ(t.keys[4].ease, 32);

    // Numbers beyond 64 bits saturate instead of wrapping into other frames.
    KeyTrack huge;
    keyTrackFromJson(nlohmann::json::parse(R"({"k": [[1e30, 1, 1e30], [18446744073709551615, 2, 18446744073709551615],
        [-1e30, 3, -5e20]]})"), huge);
    ASSERT_EQ(huge.keys.size(), 3u);
    EXPECT_EQ(huge.keys[0].frame, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(huge.keys[0].ease, 0);
    EXPECT_EQ(huge.keys[1].frame, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(huge.keys[1].ease, 32);
    EXPECT_EQ(huge.keys[2].frame, std::numeric_limits<int64_t>::max());
    // The distance between the keys exceeds a signed 64-bit integer, so it cannot be taken by
    // plain subtraction. Half-way from 3 to 1 is 2, which also shows that the first of the two
    // keys on the largest frame stayed first.
    EXPECT_EQ(huge.valueAt(0), 2.0f);  // the widest span still evaluates, halfway

    // A wrongly typed value raises the library's type error with the keys
    // read so far left in place.
    KeyTrack bad;
    EXPECT_THROW(keyTrackFromJson(nlohmann::json::parse(R"({"k": [[1, 1, 0], [2, "x", 0]]})"), bad),
                 nlohmann::json::type_error);
    // Callers that catch the error get a partly read track: here the key at frame 1.
    EXPECT_EQ(bad.keys.size(), 1u);
    EXPECT_THROW(keyTrackFromJson(nlohmann::json::parse(R"({"v": "x"})"), bad), nlohmann::json::type_error);
}

TEST(KeyTrack, CopiesAndMovesCarryTheKeys) {
    KeyTrack t = track({{0, 1.0f, 0}, {5, 2.0f, 3}}, 7.0f);
    KeyTrack copy = t;
    copy.keys[0].value = 9.0f;
    EXPECT_EQ(t.keys[0].value, 1.0f);
    KeyTrack& self = t;
    // Moving a track onto itself must not empty its keys.
    t = std::move(self);
    EXPECT_EQ(t.v, 7.0f);
    EXPECT_EQ(t.keys.size(), 2u);
    KeyTrack moved = std::move(t);
    EXPECT_EQ(moved.keys.size(), 2u);
    EXPECT_EQ(moved.v, 7.0f);
}
