// The main windows' rectangles for several work areas, in both modes.
#include "app/window_layout.h"

#include <gtest/gtest.h>

namespace {

// One work area with its mode, and the three heights expected in the stack. In each row they add
// up to h - bar, as in 193 + 299 + 388 = 880 = 900 - 20, so a change to one height has to be
// balanced by another.
struct Case {
    float w, h, bar;
    bool video, scopes, collapsed;
    float scopeH, timelineH, previewH;
};

TEST(WindowLayout, FollowsTheWorkAreaAndTheMode) {
    const Case cases[] = {
        {1600, 900, 20, false, true, false, 264, 0, 616},
        {1600, 900, 20, true, true, false, 193, 299, 388},
        {1600, 900, 20, false, true, true, 36, 0, 844},
        {1600, 900, 20, false, false, false, 0, 0, 880},
        {1600, 900, 20, true, false, false, 0, 299, 581},
        {800, 600, 19, false, true, false, 174, 0, 407},
        {2560, 1440, 24, true, true, false, 311, 481, 624},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " video " << c.video << " scopes " << c.scopes
                                        << " collapsed " << c.collapsed);
        LayoutInputs in;
        in.workX = 0;
        in.workY = c.bar;  // the reported work area starts below the menu bar
        in.workWidth = c.w;
        in.workHeight = c.h;
        in.menuBarHeight = c.bar;
        in.videoMode = c.video;
        in.showDockedScopes = c.scopes;
        in.scopesCollapsed = c.collapsed;
        const WindowLayout l = computeWindowLayout(in);
        const float workHeight = c.h - c.bar;
        // workY already equals the bar height in these cases, so 2 * bar means that the layout
        // adds menuBarHeight to it once more: 20 + 20 = 40 in the first row.
        EXPECT_EQ(l.workTop, 2 * c.bar);
        EXPECT_EQ(l.workHeight, workHeight);
        EXPECT_EQ(l.scopeStripHeight, c.scopeH);
        EXPECT_EQ(l.timelineHeight, c.timelineH);
        EXPECT_EQ(l.previewHeight, c.previewH);
        // Sidebar full height on the left; the rest stacks preview, timeline, scopes.
        EXPECT_EQ(l.controls.x, 0);
        EXPECT_EQ(l.controls.width, 300);
        EXPECT_EQ(l.controls.height, workHeight);
        EXPECT_EQ(l.preview.x, 300);
        EXPECT_EQ(l.preview.width, c.w - 300);
        EXPECT_EQ(l.preview.y, l.workTop);
        EXPECT_EQ(l.timeline.y, l.workTop + c.previewH);
        EXPECT_EQ(l.scopes.y, l.workTop + c.previewH + c.timelineH);
        // The stack must end exactly at the bottom of the work area. Whole-number heights keep
        // these float sums exact.
        EXPECT_EQ(l.scopes.y + l.scopes.height, l.workTop + workHeight);
    }
}

TEST(WindowLayout, OffsetWorkAreaMovesEveryWindow) {
    // Filled by position, so the values depend on the member order of LayoutInputs: origin (40,
    // 60), size 1000 x 700, bar 20, then the three flags. The top becomes 60 + 20 = 80 and the
    // height 700 - 20 = 680.
    LayoutInputs in{40, 60, 1000, 700, 20, false, true, false};
    const WindowLayout l = computeWindowLayout(in);
    EXPECT_EQ(l.controls.x, 40);
    EXPECT_EQ(l.controls.y, 80);
    EXPECT_EQ(l.preview.x, 340);
    EXPECT_EQ(l.workHeight, 680);
    EXPECT_EQ(l.scopeStripHeight, 204);
}

}  // namespace
