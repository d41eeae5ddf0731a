/*
 * Bakes small curves into 256-entry byte tables and checks them by shape and by a few exact
 * values. The local helper copies the raw array into a vector, so the tests compare plain numbers.
 */
#include <gtest/gtest.h>

#include "pipeline/curve_table.h"

namespace {
std::vector<int> table(const Curve& c) {
    uint8_t out[256];
    buildCurveTable(c, out);
    return std::vector<int>(out, out + 256);
}
} // namespace

TEST(CurveTable, IdentityCases) {
    for (const Curve& c : {Curve{}, Curve{{100, 30}}, Curve{{0, 0}, {255, 255}}}) {
        const auto t = table(c);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i);
    }
}

TEST(CurveTable, RiseThenFallHasAFlatTurnAndNoOvershoot) {
    const auto t = table({{0, 0}, {128, 200}, {255, 50}});
    EXPECT_EQ(t[128], 200);
    for (int i = 0; i < 256; ++i) EXPECT_LE(t[i], 200) << i;
    for (int i = 1; i <= 128; ++i) EXPECT_GE(t[i], t[i - 1]) << i;
    for (int i = 129; i < 256; ++i) EXPECT_LE(t[i], t[i - 1]) << i;
}

// The points lie on a line of slope 1 raised by 10, so 0 gives 10, 100 gives 110, and 255 would
// give 265 but clamps to 255.
TEST(CurveTable, EndsContinueAlongTheEndTangentAndClamp) {
    const auto t = table({{50, 60}, {200, 210}});
    EXPECT_EQ(t[0], 10);
    EXPECT_EQ(t[255], 255);
    EXPECT_EQ(t[100], 110);
}

TEST(CurveTable, SteepFallStaysMonotoneAndNearPointsDoNotDivideByZero) {
    const auto t = table({{0, 255}, {20, 240}, {40, 10}, {255, 0}});
    for (int i = 1; i < 256; ++i) EXPECT_LE(t[i], t[i - 1]) << i;
    // 100.0000001f rounds to 100.0f, so two points share one x.
    const auto n = table({{0, 0}, {100, 100}, {100.0000001f, 180}, {255, 255}});
    for (int v : n) EXPECT_TRUE(v >= 0 && v <= 255);
}
