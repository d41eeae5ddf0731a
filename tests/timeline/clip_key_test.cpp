/*
 * Checks how a clip's key settings and its tracker are read from and written to JSON. Each reader
 * is given partial, malformed and older input, and the tests fix which of it is ignored, which is
 * clamped and which raises an exception. The tracker's samples are then looked up by frame after a
 * full round trip.
 */
#include "timeline/clip_key.h"
#include <string>

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(ClipKey, EmptyObjectResetsToDefaults) {
    ClipKey k;
    // Set away from the defaults first, so that a reader which merely left missing keys alone
    // would fail.
    k.on = true;
    k.tolerance = 0.9f;
    clipKeyFromJson(json::object(), k);
    EXPECT_FALSE(k.on);
    EXPECT_FLOAT_EQ(k.tolerance, 0.12f);
    EXPECT_FLOAT_EQ(k.despill, 0.6f);
}

TEST(ClipKey, ColourNeedsThreeEntries) {
    ClipKey k;
    // Two entries are too few and leave the default colour; in the next read the fourth of four
    // entries is ignored.
    clipKeyFromJson(json{{"color", {1, 0}}}, k);
    EXPECT_EQ(k.color, (std::array<float, 3>{0.1f, 0.75f, 0.2f}));
    clipKeyFromJson(json{{"color", {0, 0, 1, 0.5}}}, k);
    EXPECT_EQ(k.color, (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
}

TEST(ClipKey, RoundTripsAllKeysAndRaisesTypeErrors) {
    ClipKey k;
    k.on = true;
    k.type = 2;
    k.mode = 7;
    k.hue = 200;
    k.choke = -0.5f;
    json j = clipKeyToJson(k);
    // The writer emits every key whatever its value, so this count must change along with the set
    // of stored fields.
    EXPECT_EQ(j.size(), 22u);
    ClipKey back;
    clipKeyFromJson(j, back);
    EXPECT_TRUE(back.on);
    EXPECT_EQ(back.type, 2);
    EXPECT_EQ(back.mode, 7) << "taken as stored";
    EXPECT_FLOAT_EQ(back.hue, 200.0f);
    EXPECT_FLOAT_EQ(back.choke, -0.5f);
    // The JSON library does not turn the number 1 into a bool.
    EXPECT_THROW(clipKeyFromJson(json{{"on", 1}}, back), json::type_error);
}

TEST(ClipTracker, ReadsOlderTwoPointForm) {
    ClipTracker t;
    // "two" becomes mode 1, and a and b become points 0 and 1; this form has no points 2 and 3.
    clipTrackerFromJson(json{{"two", true}, {"ax", 0.3}, {"ay", 0.4}, {"bx", 0.6}, {"by", 0.4}}, t);
    EXPECT_EQ(t.mode, 1);
    EXPECT_FLOAT_EQ(t.px[0], 0.3f);
    EXPECT_FLOAT_EQ(t.py[0], 0.4f);
    EXPECT_FLOAT_EQ(t.px[1], 0.6f);
    EXPECT_FLOAT_EQ(t.py[1], 0.4f);
    EXPECT_FLOAT_EQ(t.px[2], 0.65f);
    EXPECT_FLOAT_EQ(t.py[2], 0.65f);
    EXPECT_FLOAT_EQ(t.px[3], 0.5f);
    EXPECT_FLOAT_EQ(t.py[3], 0.65f);
}

TEST(ClipTracker, ModeIsClampedAndWinsOverTwo) {
    // Modes run from 0 to 2. A stored mode of 0 still beats "two", so it is the key's presence
    // that decides, not its value.
    struct Case {
        json j;
        int mode;
    } cases[] = {
        {json{{"mode", 5}}, 2}, {json{{"mode", -1}}, 0}, {json{{"mode", 0}, {"two", true}}, 0}, {json::object(), 0}};
    for (const Case& c : cases) {
        ClipTracker t;
        clipTrackerFromJson(c.j, t);
        EXPECT_EQ(t.mode, c.mode) << c.j.dump();
    }
}

TEST(ClipTracker, PointsNeedFourEntries) {
    ClipTracker t;
    clipTrackerFromJson(json{{"px", {0.1, 0.2, 0.3}}, {"py", {0.1, 0.2, 0.3}}}, t);
    EXPECT_FLOAT_EQ(t.px[0], 0.5f) << "three entries are ignored";
    clipTrackerFromJson(json{{"px", {0.1, 0.2, 0.3, 0.4}}, {"py", {0.5, 0.6, 0.7, 0.8}}}, t);
    EXPECT_FLOAT_EQ(t.px[3], 0.4f);
    EXPECT_FLOAT_EQ(t.py[3], 0.8f);
    try {
        // Once px has its four entries, py is read as well, and an entry missing from it counts as
        // null, which is not a number.
        clipTrackerFromJson(json{{"px", {0.1, 0.2, 0.3, 0.4}}, {"py", {0.5}}}, t);
        ADD_FAILURE() << "a short py must fail";
    } catch (const json::type_error& e) {
        EXPECT_NE(std::string(e.what()).find("type must be number, but is null"), std::string::npos);
    }
    EXPECT_THROW(clipTrackerFromJson(json{{"px", {0.1, 0.2, 0.3, 0.4}}, {"py", "x"}}, t), json::exception);
}

TEST(ClipTracker, SampleRows) {
    ClipTracker t;
    // A row needs at least six values, so the five-value row and the string are dropped. The
    // six-value row leaves point 2 at 0; the ten-value row ends with y[3], and its frame 12.7 is
    // cut to 12.
    clipTrackerFromJson(json{{"pts", json::array({json::array({1, 0.1, 0.2, 0.3, 0.4, 0.9}),
                                                  json::array({2, 0.1, 0.2, 0.3, 0.4}), json("x"),
                                                  json::array({12.7, 0, 0, 0, 0, 1, 0.5, 0.6, 0.7, 0.8})})}},
                        t);
    ASSERT_EQ(t.pts.size(), 2u);
    EXPECT_EQ(t.pts[0].frame, 1);
    EXPECT_FLOAT_EQ(t.pts[0].score, 0.9f);
    EXPECT_EQ(t.pts[0].x[2], 0.0f);
    EXPECT_EQ(t.pts[1].frame, 12);
    EXPECT_FLOAT_EQ(t.pts[1].y[3], 0.8f);
}

TEST(ClipTracker, RoundTripAndLookUp) {
    ClipTracker t;
    t.mode = 2;
    t.px = {0.1f, 0.2f, 0.3f, 0.4f};
    t.size = 0.1f;
    t.ref = 5;
    for (int64_t f : {0, 5, 9}) {
        TrackSample s;
        s.frame = f;
        s.x = {0.1f * f, 0.2f, 0.3f, 0.4f};
        s.y = {0.5f, 0.6f, 0.7f, 0.8f};
        s.score = 0.5f;
        t.pts.push_back(s);
    }
    ClipTracker back;
    clipTrackerFromJson(clipTrackerToJson(t), back);
    EXPECT_EQ(back.mode, 2);
    EXPECT_EQ(back.px, t.px);
    EXPECT_EQ(back.ref, 5);
    ASSERT_EQ(back.pts.size(), 3u);
    EXPECT_EQ(back.pts[2].x, t.pts[2].x);
    EXPECT_EQ(back.pts[2].y, t.pts[2].y);
    ASSERT_NE(back.sampleAt(5), nullptr);
    EXPECT_EQ(back.sampleAt(5)->frame, 5);
    // Frame 6 lies between the samples at 5 and 9; the lookup wants an exact frame and gives no
    // neighbour.
    EXPECT_EQ(back.sampleAt(6), nullptr);
    EXPECT_EQ(back.sampleAt(-1), nullptr);
    EXPECT_TRUE(clipTrackerToJson(ClipTracker())["pts"].is_array());

    // A plain member-wise move could empty the vector when source and target are the same object.
    ClipTracker& self = back;
    back = std::move(self);
    EXPECT_EQ(back.pts.size(), 3u) << "moving onto itself keeps the samples";
}

} // namespace
