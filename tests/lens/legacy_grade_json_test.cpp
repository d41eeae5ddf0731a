// Older lens blocks read through the grade reader: the values arrive converted
// by the lens library, the guides moved through the older model.
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "grade/grade_json.h"
#include "lens/legacy_lens.h"

using nlohmann::json;

namespace {

GradeState readGrade(const char* text) {
    GradeState g;
    gradeFromJson(json::parse(text), g);
    return g;
}

}  // namespace

TEST(LegacyLensThroughGradeReader, EveryOlderKeyArrivesConverted) {
    const GradeState g = readGrade(R"({"dist": {"ver": 1, "k1": 0.05, "k2": -0.02, "k3": 0.004, "p1": 0.01,
        "p2": -0.005, "scale": 1.1, "cx": 0.48, "cy": 0.53, "perspRoll": 0.05, "perspKeyV": 0.12,
        "perspKeyH": -0.08, "vertical": 30, "caRed": 0.4, "profOn": true}})");
    LegacyDistortion old;
    old.k1 = 0.05f;
    old.k2 = -0.02f;
    old.k3 = 0.004f;
    old.p1 = 0.01f;
    old.p2 = -0.005f;
    old.scale = 1.1f;
    old.cx = 0.48f;
    old.cy = 0.53f;
    old.perspRoll = 0.05f;
    old.perspKeyV = 0.12f;
    old.perspKeyH = -0.08f;
    LensCorrection want;
    upgradeLegacyDistortion(old, want);

    const LensCorrection& d = g.dist;
    EXPECT_FLOAT_EQ(d.k1, 0.1f);
    EXPECT_FLOAT_EQ(d.k2, -0.08f);
    EXPECT_FLOAT_EQ(d.k3, 0.032f);
    EXPECT_FLOAT_EQ(d.p1, 0.01f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(d.p2, -0.005f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(d.scale, 1.1f);
    EXPECT_FLOAT_EQ(d.cx, 0.48f);
    EXPECT_FLOAT_EQ(d.cy, 0.53f);
    EXPECT_NEAR(d.rotate, 0.05 * 180 / 3.141592653589793, 1e-4);
    EXPECT_EQ(d.vertical, want.vertical);
    EXPECT_EQ(d.horizontal, want.horizontal);
    // The angles give the current model the older keystone's edge ratios.
    EXPECT_NEAR(measureKeystone(true, d.vertical), (1 - 0.06) / (1 + 0.06), 1e-5);
    EXPECT_NEAR(measureKeystone(false, d.horizontal), (1 + 0.04) / (1 - 0.04), 1e-5);
    // Keys of the current block are not read from an older one.
    EXPECT_FALSE(d.profOn);
    EXPECT_EQ(d.caRed, 0);
    EXPECT_EQ(d.upright, 0);
}

TEST(LegacyLensThroughGradeReader, MissingVersionIsTheOlderBlock) {
    GradeState g = readGrade(R"({"dist": {"scale": 1.2}})");
    EXPECT_EQ(g.dist.scale, 1);  // no distortion coefficients: the scale goes
    g = readGrade(R"({"dist": {"scale": 1.2, "k1": 0.1}})");
    EXPECT_FLOAT_EQ(g.dist.scale, 1.2f);
    EXPECT_FLOAT_EQ(g.dist.k1, 0.2f);
    g = readGrade(R"({"dist": {"perspKeyV": 0.000001}})");
    EXPECT_EQ(g.dist.vertical, 0);
    // The current block is read as it stands.
    g = readGrade(R"({"dist": {"ver": 2, "k1": 0.1, "scale": 1.2}})");
    EXPECT_FLOAT_EQ(g.dist.k1, 0.1f);
    EXPECT_FLOAT_EQ(g.dist.scale, 1.2f);
}

TEST(LegacyLensThroughGradeReader, GuidesMoveThroughTheOlderModel) {
    GradeState g = readGrade(R"({"dist": {"k1": -0.1, "perspKeyV": 0.3, "guides": [
        {"x1": 0.2, "y1": 0.1, "x2": 0.25, "y2": 0.9, "horizontal": false, "active": true},
        {"x1": 0.1, "y1": 0.5, "x2": 0.9, "y2": 0.45}]}})");
    ASSERT_EQ(g.dist.guideCount, 2);
    LegacyDistortion old;
    old.k1 = -0.1f;
    old.perspKeyV = 0.3f;
    const float ends[2][4] = {{0.2f, 0.1f, 0.25f, 0.9f}, {0.1f, 0.5f, 0.9f, 0.45f}};
    for (int i = 0; i < 2; ++i) {
        float x1 = ends[i][0], y1 = ends[i][1], x2 = ends[i][2], y2 = ends[i][3];
        legacyDistortPoint(old, x1, y1);
        legacyDistortPoint(old, x2, y2);
        EXPECT_FLOAT_EQ(g.dist.guides[i].x1, x1) << i;
        EXPECT_FLOAT_EQ(g.dist.guides[i].y1, y1) << i;
        EXPECT_FLOAT_EQ(g.dist.guides[i].x2, x2) << i;
        EXPECT_FLOAT_EQ(g.dist.guides[i].y2, y2) << i;
        const float moved = std::fabs(x1 - ends[i][0]) + std::fabs(y1 - ends[i][1]) + std::fabs(x2 - ends[i][2]) +
                            std::fabs(y2 - ends[i][3]);
        EXPECT_GT(moved, 0.01f) << i;
    }
    EXPECT_FALSE(g.dist.guides[0].horizontal);
    EXPECT_TRUE(g.dist.guides[0].active);
    EXPECT_TRUE(g.dist.guides[1].horizontal);
    EXPECT_EQ(g.dist.upright, 5);  // guides and an older perspective: solved again as guided

    // Guides without any older perspective keep the upright mode off and,
    // without distortion either, stay where they were.
    g = readGrade(R"({"dist": {"guides": [{"x1": 0.3, "y1": 0.2, "x2": 0.3, "y2": 0.8}]}})");
    ASSERT_EQ(g.dist.guideCount, 1);
    EXPECT_EQ(g.dist.upright, 0);
    EXPECT_FLOAT_EQ(g.dist.guides[0].x1, 0.3f);
    EXPECT_FLOAT_EQ(g.dist.guides[0].y2, 0.8f);
}

TEST(LegacyLensThroughGradeReader, UpgradedBlockIsSavedInTheCurrentForm) {
    const GradeState g = readGrade(R"({"dist": {"k1": 0.05, "perspRoll": -0.02, "perspKeyH": 0.1,
        "guides": [{"x1": 0.1, "y1": 0.5, "x2": 0.9, "y2": 0.5}]}})");
    const json saved = gradeToJsonValue(g);
    EXPECT_EQ(saved["dist"]["ver"], 2);
    GradeState again;
    gradeFromJson(saved, again);
    // Read back as the current block: no second conversion.
    EXPECT_EQ(again.dist.k1, g.dist.k1);
    EXPECT_EQ(again.dist.rotate, g.dist.rotate);
    EXPECT_EQ(again.dist.horizontal, g.dist.horizontal);
    EXPECT_EQ(again.dist.upright, 5);
    EXPECT_EQ(again.dist.guides[0].x1, g.dist.guides[0].x1);
    EXPECT_EQ(again.dist.guides[0].y1, g.dist.guides[0].y1);
}
