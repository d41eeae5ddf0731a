// The built-in safe-area table and the rectangles of presets, custom areas,
// margins and the references that distances measure from.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "gfx_ui/layout/guide_presets.h"
#include "tests/gfx_ui/layout_fixture.h"

namespace {

// Checks the built-in preset table by content and by address, then the rectangles worked out from
// it. A preset is found by its id and turned into pixels for a given frame size; custom areas and
// margins are insets that give a rectangle without the table. referenceRect joins these: its kind
// picks the frame, the margins or a safe area, and an id such as custom:1 leads into the list held
// by the settings. Kinds and ids it does not know end at the whole frame. The last two tests cover
// the list of ticked ids and the parsing of custom ids.
TEST(GuidePresets, TheTableInItsOrder) {
    const char* ids[] = {"st2046_action", "st2046_title", "caption_80", "protect_43", "protect_149", "sd_action",
                         "sd_title",      "ar_133",       "ar_143",     "ar_166",     "ar_178",      "ar_185",
                         "ar_190",        "ar_200",       "ar_220",     "ar_235",     "ar_239",      "ar_276",
                         "ar_916",        "ar_45",        "ar_11",      "ig_reels",   "ig_stories",  "tiktok",
                         "yt_shorts",     "fb_reels",     "social_all"};
    // Bound by reference, not copied: the lookups below must return pointers to these very
    // elements, which a copy would fail.
    const std::vector<GuidePreset>& rows = guidePresets();
    // Asserted, not just expected, because the loop uses the table's size to index ids.
    ASSERT_EQ(rows.size(), 27u);
    EXPECT_EQ(&rows, &guidePresets()) << "built once";
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_STREQ(rows[i].id, ids[i]) << i;
        EXPECT_EQ(rows[i].colour[3], 255) << ids[i];
        EXPECT_GE(std::string(rows[i].description).size(), 5u) << ids[i];
        EXPECT_EQ(findGuidePreset(ids[i]), &rows[i]) << ids[i];
    }
    EXPECT_STREQ(rows[1].label, "Title / graphics safe 90%");
    EXPECT_STREQ(rows[21].group, "Social vertical video (approximate)");
    EXPECT_EQ(rows[26].colour, (std::array<uint8_t, 4>{224, 224, 224, 255}));
    EXPECT_EQ(findGuidePreset("ST2046_action"), nullptr) << "ids match exactly";
    EXPECT_EQ(findGuidePreset(""), nullptr);
    EXPECT_EQ(findGuidePreset("tiktok "), nullptr);
}

// Ratio presets give the largest centred rectangle of that shape: ar_916 on 1920 x 1080 is 1080 *
// 9 / 16 = 607.5 wide, which leaves 656.25 on each side. The social ones scale insets given for
// 1080 x 1920, each axis by itself: tiktok's 60 and 108 become 120 and 216 at twice the size, and
// ig_stories' top of 250 becomes 250 * 1080 / 1920 = 140.625.
TEST(GuidePresets, RectanglesOnSeveralFrames) {
    struct Case {
        const char* id;
        float W, H, x0, y0, x1, y1;
    } cases[] = {
        {"st2046_action", 1920, 1080, 67.2f, 37.8f, 1852.8f, 1042.2f},
        {"st2046_action", 3840, 2160, 134.4f, 75.6f, 3705.6f, 2084.4f},
        {"caption_80", 1080, 1920, 108, 192, 972, 1728},
        {"protect_43", 1920, 1080, 240, 0, 1680, 1080},
        {"ar_916", 1920, 1080, 656.25f, 0, 1263.75f, 1080},
        {"ar_239", 1920, 1080, 0, (1080 - 1920 / 2.3869464f) / 2, 1920, (1080 + 1920 / 2.3869464f) / 2},
        {"ar_178", 1920, 1080, 0, 0, 1920, 1080},
        {"ar_11", 1080, 1920, 0, 420, 1080, 1500},
        {"ar_185", 4096, 2160, 50, 0, 4046, 2160},  // the container is wider than 1.85
        {"tiktok", 1080, 1920, 60, 108, 960, 1600},
        {"tiktok", 2160, 3840, 120, 216, 1920, 3200},
        {"social_all", 720, 1280, 60, 1280.0f / 1920 * 260, 660, 1280 - 1280.0f / 1920 * 320},
        {"ig_stories", 1920, 1080, 0, 140.625f, 1920, 939.375f},
    };
    for (const Case& c : cases) {
        const GuidePreset* p = findGuidePreset(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_RECT_NEAR(guidePresetRect(*p, c.W, c.H), c.x0, c.y0, c.x1, c.y1, 0.01,
                         c.id << " on " << c.W << " x " << c.H);
    }
    // A copy, so the edits below leave the shared table as it is.
    GuidePreset zero = *findGuidePreset("ar_11");
    // For this kind of preset l holds the ratio. Taken as 0.01 it gives a width of 1080 * 0.01 =
    // 10.8, or 5.4 on either side of 960.
    zero.l = 0;
    EXPECT_RECT_NEAR(guidePresetRect(zero, 1920, 1080), 954.6f, 0, 965.4f, 1080, 0.01, "ratio 0 behaves as 0.01");
    GuidePreset odd = zero;
    odd.kind = 7;
    EXPECT_RECT_NEAR(guidePresetRect(odd, 1920, 1080), 0, 0, 1920, 1080, 0, "an unknown kind: the frame");
}

TEST(GuideRects, CustomAreasAndMarginsInPixelsAndPercent) {
    CustomSafeArea area;
    EXPECT_RECT_NEAR(area.rect(1920, 1080), 96, 54, 1824, 1026, 0.001, "default: 5 percent");
    area.percent = false;
    // All four numbers are insets from their own edge, so r = 30 puts the right side at 1920 - 30
    // = 1890.
    area.l = 10, area.t = 20, area.r = 30, area.b = 40;
    EXPECT_RECT_NEAR(area.rect(1920, 1080), 10, 20, 1890, 1040, 0.001, "pixels");
    area.percent = true;
    // The same four numbers now read as percent, l and r of the width, t and b of the height: the
    // bottom is 500 - 40 % of 500 = 300.
    EXPECT_RECT_NEAR(area.rect(1000, 500), 100, 100, 700, 300, 0.001, "percent of width and height");

    GuideSettings g;
    EXPECT_RECT_NEAR(g.marginRect(1920, 1080), 96, 54, 1824, 1026, 0.001, "default margins in pixels");
    g.marginPct = true;
    g.mL = 10, g.mT = 10, g.mR = 25, g.mB = 0;
    EXPECT_RECT_NEAR(g.marginRect(1920, 1080), 192, 108, 1440, 1080, 0.001, "margins in percent");
    g.marginPct = false;
    // The left side lands at 1000 and the right at 1920 - 1000 = 920, so the sides cross and the
    // rectangle counts as empty.
    g.mL = 1000, g.mR = 1000;
    EXPECT_TRUE(g.marginRect(1920, 1080).empty()) << "margins wider than the frame leave nothing";
}

TEST(GuideRects, ReferenceRectangles) {
    GuideSettings g;
    g.mL = 10, g.mT = 20, g.mR = 30, g.mB = 40;
    for (int i = 0; i < 3; ++i) {
        CustomSafeArea a;
        a.name = "area " + std::to_string(i);
        a.percent = false;
        // Insets of 100, 200 and 300 pixels, so each expected rectangle tells which area was
        // picked.
        a.l = a.t = a.r = a.b = 100.0f * (i + 1);
        a.on = i != 1;
        g.custom.push_back(a);
    }
    struct Case {
        int kind;
        const char* id;
        float x0, y0, x1, y1;
    } cases[] = {
        {0, "st2046_title", 0, 0, 1920, 1080},
        {1, "", 10, 20, 1890, 1040},
        {2, "st2046_title", 96, 54, 1824, 1026},
        {2, "no_such_area", 0, 0, 1920, 1080},
        {2, "custom:0", 100, 100, 1820, 980},
        {2, "custom:1", 200, 200, 1720, 880},  // switched off, still a reference
        {2, "custom:+2", 300, 300, 1620, 780},
        {2, "custom:7", 0, 0, 1920, 1080},
        {2, "custom:-1", 0, 0, 1920, 1080},
        {2, "custom:x", 100, 100, 1820, 980},  // no digits: index 0
        {2, "custom:", 100, 100, 1820, 980},
        {2, "custom:1abc", 200, 200, 1720, 880},
        {2, "custom:99999999999999999999999", 0, 0, 1920, 1080},
        {2, "custom", 0, 0, 1920, 1080},
        {5, "st2046_title", 0, 0, 1920, 1080},
        {-1, "", 0, 0, 1920, 1080},
    };
    for (const Case& c : cases)
        EXPECT_RECT_NEAR(referenceRect(g, 1920, 1080, c.kind, c.id), c.x0, c.y0, c.x1, c.y1, 0.001,
                         "kind " << c.kind << " id '" << c.id << "'");
    g.custom.clear();
    // The id still reads as index 0, but the list has no element 0 now.
    EXPECT_RECT_NEAR(referenceRect(g, 1920, 1080, 2, "custom:x"), 0, 0, 1920, 1080, 0, "no custom areas: the frame");
}

}  // namespace

// The list may hold an id twice. Unticking takes out one occurrence, so "a" is still contained
// after one call here.
TEST(SafeOnList, TickingAppendsOnceAndUntickingRemovesTheFirst) {
    std::vector<std::string> ids{"a", "b", "a"};
    EXPECT_TRUE(safeOnContains(ids, "b"));
    EXPECT_FALSE(safeOnContains(ids, "c"));
    setSafeOn(ids, "a", true);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "a"})) << "present: nothing appended";
    setSafeOn(ids, "c", true);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "a", "c"}));
    setSafeOn(ids, "a", false);
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c"})) << "the first occurrence goes, the others move up";
    setSafeOn(ids, "x", false);
    EXPECT_EQ(ids.size(), 3u);
}

// The index comes from the id alone, so custom:12 gives 12 whether or not such an area exists; the
// caller has to check the range. A negative number gives -1, the same as an id that is not custom.
TEST(CustomSafeAreaIndex, OnlyCustomIdsHaveOne) {
    const struct {
        const char* id;
        long long index;
    } cases[] = {{"custom:0", 0}, {"custom:12", 12}, {"custom:", 0}, {"custom:3x", 3}, {"custom:-2", -1},
                 {"st2046_title", -1}, {"", -1}, {"custom", -1}, {"Custom:1", -1}};
    for (const auto& c : cases) EXPECT_EQ(customSafeAreaIndex(c.id), c.index) << c.id;
}
