// The Film Profile Builder window on the real App: opened from the Tools
// menu, its frame, tabs, status and close button, and each tab driven with
// the mouse and the keyboard on pictures the tests draw, with the file
// dialogs answered by a stand-in dialog tool.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "film/film_library.h"
#include "imgui_internal.h"
#include "stb_image.h"
#include "tests/film/builder/window/builder_pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/ui_driver.h"

namespace bp = builder_pictures;
namespace fs = std::filesystem;
using ui_test::AppSession;
using ui_test::FakeDialogTool;
using ui_test::FrameText;
using ui_test::UiDriver;

namespace {

constexpr const char* kWindow = "Film Profile Builder";
// ImGui hashes a window name from "###" on, so the ID does not depend on the visible title. The
// driver is given the visible title, while lookups in ImGui's own window list use this full name.
constexpr const char* kWindowName = "Film Profile Builder###profbuilder";

// Pictures go to a folder fixed at build time, not to the temp folder. The folder is created on
// each call, which does nothing when it already exists, so a caller needs no setup and a later run
// overwrites files of the same name.
fs::path reviewFile(const std::string& name) {
    const fs::path folder = fs::path(OXTALINE_REVIEW_DIR) / "profile_builder";
    fs::create_directories(folder);
    return folder / name;
}

// One running App with the helpers that drive its builder window. Members are initialised in the
// order declared: `app`, `ui` and `builder` refer into `session`, so `session` must stay above
// them, and `dialogs` exists before the App starts and outlives it. The helpers send input and run
// frames; the tests then read the outcome from `builder`, from the items of the last frame or from
// the drawn text.
struct BuilderUi {
    FakeDialogTool dialogs;
    AppSession session;
    App& app = session.app;
    UiDriver ui{session.app};
    FrameText text;
    test_support::TempFolder files;
    ProfileBuilder& builder = session.app.profileBuilder;

    BuilderUi() {
        // The length of wait the App asks for is ignored: each idle wait becomes one millisecond,
        // so stepping many quiet frames stays quick.
        app.idleWait = [](int) { SDL_Delay(1); };
        ui.step(2);
    }
    // The entry exists only once the menu's popup has been drawn, hence the frame between the two
    // clicks. The popup is not part of the menu bar's window, so the entry is looked up with an
    // empty window name. The two closing frames run even when the entry was not found, and the
    // result still reports the miss.
    bool chooseMenu(const char* menu, const char* entry) {
        if (!ui.click("##MainMenuBar", menu)) return false;
        ui.step();
        const bool clicked = ui.click("", entry);
        ui.step(2);
        return clicked;
    }
    // The flag is read after the menu click has had its frames, so true means that the entry was
    // clicked and that the App reacted.
    bool open() { return chooseMenu("Tools", "Film Profile Builder...") && app.showProfileBuilder; }
    ImGuiWindow* window() const { return ImGui::FindWindowByName(kWindowName); }
    // The builder's tab bar: names in order and their screen centres.
    std::vector<std::pair<std::string, ImVec2>> tabs() const {
        // ImGui keeps tab bars in a pool without an easy name to search by, so the builder's bar
        // is recognised by its three tabs and by having been drawn lately. Another visible bar
        // with three tabs would add its entries too, which is why a test checks that exactly three
        // come back.
        std::vector<std::pair<std::string, ImVec2>> out;
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
            ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
            // A freed pool slot gives null. The pool also keeps bars that are no longer drawn: at
            // frame 100, one last visible at frame 97 is skipped and one at 98 is kept.
            if (!bar || bar->Tabs.Size != 3 || bar->PrevFrameVisible < g.FrameCount - 2) continue;
            for (ImGuiTabItem& tab : bar->Tabs)
                out.push_back({std::string(ImGui::TabBarGetTabName(bar, &tab)), ImVec2(bar->BarRect.Min.x + tab.Offset + tab.Width / 2,
                                                             (bar->BarRect.Min.y + bar->BarRect.Max.y) / 2)});
        }
        return out;
    }
    // The index counts from 0. True means the click was sent, not that the tab opened, so callers
    // look for an item that belongs to the tab afterwards.
    bool clickTab(int index) {
        const auto all = tabs();
        if (index >= static_cast<int>(all.size())) return false;
        clickAt(all[static_cast<size_t>(index)].second);
        ui.step(2);
        return true;
    }
    // Scrolls a child region of the window ("##dsleft", ...) to `y`; FLT_MAX is the end.
    void scrollRegion(const char* region, float y) {
        // ImGui names a child window "parent/child_" plus an ID in hex, so only the start of the
        // name can be matched.
        const std::string prefix = std::string(kWindowName) + "/" + region;
        // `ScrollMax` is the value from the last frame drawn, so the region must have been laid
        // out before it is sent to its end. A region name that matches nothing scrolls nothing and
        // reports no error.
        for (ImGuiWindow* win : ImGui::GetCurrentContext()->Windows)
            if (std::string(win->Name).rfind(prefix, 0) == 0) ImGui::SetScrollY(win, y == FLT_MAX ? win->ScrollMax.y : y);
        ui.step(3);
    }
    // The first frames after a click let the button's action run and the window redraw, so callers
    // can look at new labels straight away.
    bool click(const char* label) {
        const bool ok = ui.click(kWindow, label);
        ui.step(2);
        return ok;
    }
    // The n-th item of the frame with this label (rows of a table, the four axis fields).
    const ui_log::Item* nth(const std::string& label, int n) const {
        // The label is tested before `n` is counted down, so only matching items count. A label
        // matches whole, as "##cv" does, or by its visible part: "CSV##3" matches "CSV". The
        // pointer leads into the list of the last frame, so look the item up again after running
        // frames.
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if ((item.label == label || item.label.substr(0, item.label.find("##")) == label) && n-- == 0) return &item;
        return nullptr;
    }
    // Works on a found item where a label alone would be ambiguous. Null gives false, so a failed
    // `nth` or `find` shows up in the caller's assertion instead of crashing.
    bool clickItem(const ui_log::Item* item, int button = 0) {
        if (!item) return false;
        ui.moveTo({(item->x0 + item->x1) / 2, (item->y0 + item->y1) / 2});
        ui.mouseDown(button);
        ui.mouseUp(button);
        ui.step();
        return true;
    }
    // Runs frames until the dialog task and its callback have run.
    void answerAndClick(const std::string& answer, const char* label) {
        // The answer must be in place before the click, since the click is what starts the dialog.
        dialogs.answer(answer);
        // ASSERT leaves only this helper, not the test that called it, so the tests check the
        // loaded data or the status themselves.
        ASSERT_TRUE(ui.click(kWindow, label)) << ui.listItems();
        ui.step(4);
    }
    // The screen point of a picture point on a canvas.
    ImVec2 onCanvas(const char* canvas, const BuilderImage& image, float x, float y) const {
        // This repeats the canvas's own layout: the picture is fitted whole, multiplied by the
        // zoom, centred, then shifted by the pan in screen pixels. A 1000x700 picture on a 600x500
        // canvas at zoom 1 has scale min(0.6, 0.714) = 0.6 and offsets 0 and 40, so picture point
        // (150, 120) lies at (90, 112) from the canvas corner. If the builder's layout changes,
        // this must follow.
        const ui_log::Item* c = ui.find(kWindow, canvas);
        // A canvas that was not drawn in the last frame gives a point off the screen, so a click
        // there hits nothing.
        if (!c) return {-1, -1};
        const float cw = c->x1 - c->x0, ch = c->y1 - c->y0;
        const float scale = std::min(cw / image.width, ch / image.height) * image.zoom;
        const float ox = (cw - image.width * scale) / 2 + image.panX;
        const float oy = (ch - image.height * scale) / 2 + image.panY;
        return {c->x0 + ox + x * scale, c->y0 + oy + y * scale};
    }
    // The frame between move and press lets ImGui find what is under the mouse before the button
    // goes down.
    void clickAt(ImVec2 p, int button = 0) {
        ui.moveTo(p);
        ui.step();
        ui.mouseDown(button);
        ui.mouseUp(button);
        ui.step();
    }
    // Both points are screen points, so this also serves for dragging the window's corner. The way
    // is cut into six equal moves with a frame each, since a drag is followed frame by frame: 60
    // pixels become six moves of 10. With `from` equal to `to` it is a press held still for six
    // frames.
    void dragOnCanvas(ImVec2 from, ImVec2 to, int button = 0) {
        ui.moveTo(from);
        ui.step();
        ui.mouseDown(button);
        for (int i = 1; i <= 6; ++i) {
            ui.moveTo({from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
            ui.step();
        }
        ui.mouseUp(button);
        ui.step();
    }
    // Ctrl+A selects the old text so that typing replaces it, and Enter commits the value. A null
    // field ends the helper with a failure, but the test goes on.
    void typeInto(const ui_log::Item* field, const std::string& value) {
        ASSERT_TRUE(field);
        clickItem(field);
        ui.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        ui.type(value);
        ui.pressKey(ImGuiKey_Enter);
        ui.step(2);
    }
    // A failed write is recorded and the path is returned all the same. The file lives in the
    // fixture's temp folder, and writing the same name again replaces it.
    std::string tiff16(const std::string& name, int w, int h, const std::vector<uint16_t>& px) {
        const fs::path p = files.file(name);
        EXPECT_TRUE(bp::writeTiff16(p, w, h, px));
        return p.string();
    }
    // Pixels of the last frame's screenshot that have this colour exactly.
    int pixelsOfColour(const std::string& shot, int r, int g, int b) {
        // The count is taken from the saved PNG read back from disk, so the picture that was
        // counted can be looked at afterwards.
        const fs::path path = reviewFile(shot);
        EXPECT_TRUE(ui.saveScreenshot(path));
        int w = 0, h = 0, n = 0;
        // Asking for 3 channels makes the data three bytes a pixel whatever the file holds, which
        // the index `i * 3` below relies on.
        unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
        // -1 rather than 0, so that an unreadable file fails a test that expects no pixels as well
        // as one that expects many.
        if (!px) return -1;
        int count = 0;
        // Each channel may be off by 2: a wanted 240 accepts 238 to 242. Blended edges of letters
        // mostly fall outside that, so only well covered pixels count.
        for (int i = 0; i < w * h; ++i)
            if (std::abs(px[i * 3] - r) <= 2 && std::abs(px[i * 3 + 1] - g) <= 2 && std::abs(px[i * 3 + 2] - b) <= 2)
                ++count;
        stbi_image_free(px);
        return count;
    }
};

}  // namespace

// The steps build on each other in one session: the shrunken window is the one closed by its
// button, and the tab and status set before closing are what reopening must show.
TEST(ProfileBuilderWindow, FrameTabsStatusAndCloseButton) {
    BuilderUi t;
    ASSERT_TRUE(t.session.started);
    EXPECT_FALSE(t.window() && t.window()->Active) << "closed at start";
    ASSERT_TRUE(t.open()) << t.ui.listItems();
    ImGuiWindow* w = t.window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Size.x, 1180.0f);
    EXPECT_EQ(w->Size.y, 760.0f);
    EXPECT_FALSE(w->Collapsed);

    // The tabs in order; the first is open.
    const auto tabs = t.tabs();
    // Asserted, not expected, because the lines below index the vector.
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].first, "1  Datasheet graphs");
    EXPECT_EQ(tabs[1].first, "2  Curves from scans");
    EXPECT_EQ(tabs[2].first, "3  Colour chart match");
    EXPECT_LT(tabs[0].second.x, tabs[1].second.x);
    EXPECT_LT(tabs[1].second.x, tabs[2].second.x);
    // This button is on the first tab only, so finding it shows which tab is open.
    EXPECT_NE(t.ui.find(kWindow, "Load graph image..."), nullptr);

    // requestedTab selects for one frame; then the user's choice holds.
    t.builder.requestedTab = 2;
    t.ui.step();
    EXPECT_NE(t.ui.find(kWindow, "Add chart"), nullptr);
    // The request is used up once it has been applied; if it stayed set, the user's click on
    // another tab would be overruled in the next frame.
    EXPECT_EQ(t.builder.requestedTab, -1);
    ASSERT_TRUE(t.clickTab(1));
    t.ui.step(2);
    EXPECT_NE(t.ui.find(kWindow, "Measure"), nullptr);

    // One status shared by the tabs, in its two colours.
    t.builder.setStatus("Something went wrong here, and the message is long enough to count its pixels", true);
    t.ui.step(2);
    EXPECT_TRUE(t.text.shows("Something went wrong here"));
    EXPECT_GT(t.pixelsOfColour("status_error.png", 240, 150, 60), 10);
    ASSERT_TRUE(t.clickTab(2));
    EXPECT_TRUE(t.text.shows("Something went wrong here"));
    t.builder.setStatus("All is well here, and the message is long enough to count its pixels", false);
    t.ui.step(2);
    EXPECT_GT(t.pixelsOfColour("status_ok.png", 120, 200, 120), 10);
    // Zero also shows that nothing else on the screen has the error colour, which gives the
    // earlier count its meaning.
    EXPECT_EQ(t.pixelsOfColour("status_ok_again.png", 240, 150, 60), 0);

    // No smaller than 820 x 520: drag the resize corner far up and left.
    w = t.window();
    // Three pixels inside the corner, where ImGui's resize grip takes the mouse. The drag below
    // asks for 1180 - 900 = 280 by 760 - 700 = 60, both well under the minimum.
    const ImVec2 grip(w->Pos.x + w->Size.x - 3, w->Pos.y + w->Size.y - 3);
    t.dragOnCanvas(grip, {grip.x - 900, grip.y - 700});
    t.ui.step(2);
    w = t.window();
    EXPECT_EQ(w->Size.x, 820.0f);
    EXPECT_EQ(w->Size.y, 520.0f);

    // The close button clears the App's flag; reopening shows the same state.
    // The close button sits in the title bar, inside the window's own frame padding of 6 x 4.
    const float font = ImGui::GetFontSize();
    // The button is as large as the font, so its centre is half a font size in from the padding:
    // with a 13 pixel font, 12.5 from the right edge and 10.5 from the top.
    t.clickAt({w->Pos.x + w->Size.x - 6 - font * 0.5f, w->Pos.y + 4 + font * 0.5f});
    t.ui.step();
    EXPECT_FALSE(t.app.showProfileBuilder);
    EXPECT_EQ(t.ui.find("", "Add chart"), nullptr);
    ASSERT_TRUE(t.open());
    EXPECT_TRUE(t.text.shows("All is well here"));
    EXPECT_NE(t.ui.find(kWindow, "Add chart"), nullptr) << "the last open tab";
    // The menu entry never closes the window.
    ASSERT_TRUE(t.chooseMenu("Tools", "Film Profile Builder..."));
    EXPECT_TRUE(t.app.showProfileBuilder);
    // The App's hooks are installed.
    ASSERT_TRUE(t.builder.dialogRunner && t.builder.onLibraryChanged);
    // Cleared first, so that a true value afterwards can only come from the hook.
    t.app.needsRedraw = false;
    t.builder.onLibraryChanged();
    EXPECT_TRUE(t.app.needsRedraw);
    // The plain lookup would return the fallback glyph for a missing character; this one returns
    // null. The status text after saving a chart profile uses this character.
    EXPECT_NE(ImGui::GetFont()->FindGlyphNoFallback(0x25B8), nullptr) << "the interface font has the ▸";
}

// Each stage needs the one before: the axes turn page pixels into values, the colour guides the
// trace, and the trace fills a slot. The session then goes on to the view, the import and saving.
TEST(ProfileBuilderWindow, DatasheetTabDigitisesACurveWithTheMouse) {
    BuilderUi t;
    ASSERT_TRUE(t.session.started);
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(bp::writePng(t.files.file("sheet.png"), bp::datasheetPage()));
    t.answerAndClick(t.files.file("sheet.png").string(), "Load graph image...");
    ASSERT_TRUE(t.builder.graph.loaded()) << t.builder.status;
    EXPECT_EQ(t.builder.status, "Loaded sheet  1000x700");
    EXPECT_NE(t.dialogs.log().find("png"), std::string::npos) << "the picture filter";
    BuilderImage& page = t.builder.graph;

    // Calibration: X1, X2, Y1, Y2 clicked on their ticks, values typed.
    const struct {
        const char* button;
        // Only one coordinate of each point matters: x for the X points and y for the Y points.
        // The other merely puts the click near the axis.
        float x, y;
        const char* value;
    } points[4] = {{"X1*", bp::kX1Pixel, 650, "400"},
                   {"X2*", bp::kX2Pixel, 650, "700"},
                   {"Y1*", 50, bp::kY1Pixel, "0"},
                   {"Y2*", 50, bp::kY2Pixel, "3"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(points[i].button);
        // The star is part of the label until the point is placed, so this finds the button only
        // while its point is still missing.
        ASSERT_TRUE(t.click(points[i].button)) << t.ui.listItems();
        // The tools are numbered in the order of the table, with X1 as 1 and Y2 as 4.
        EXPECT_EQ(static_cast<int>(t.builder.graphTool), i + 1);
        // The half pixel aims at the centre of the picture pixel, not at its corner.
        t.clickAt(t.onCanvas("##graphcv", page, points[i].x + 0.5f, points[i].y + 0.5f));
        EXPECT_TRUE(t.builder.axisSet[i]);
        EXPECT_EQ(t.builder.graphTool, GraphTool::None);
        const float placed = t.builder.axisPixel[i];
        EXPECT_NEAR(placed, (i < 2 ? points[i].x : points[i].y) + 0.5f, 1.0f);
        // The value fields share one label, so they are told apart by their order, which is the
        // order of the table.
        t.typeInto(t.nth("##cv", i), points[i].value);
        EXPECT_FLOAT_EQ(t.builder.axisValue[i], std::stof(points[i].value));
    }
    EXPECT_NE(t.ui.find(kWindow, "X1"), nullptr) << "placed points lose their star";

    // Pick the red curve's colour and trace it.
    ASSERT_TRUE(t.click("Pick curve colour"));
    // Linear between the two X ticks: with 400 and 700 at the ends, 500 lies a third of the way
    // along.
    const float x500 = bp::kX1Pixel + (500 - bp::kX1Value) / 300 * (bp::kX2Pixel - bp::kX1Pixel);
    t.clickAt(t.onCanvas("##graphcv", page, x500, bp::pageY(bp::redCurve(500), false)));
    ASSERT_TRUE(t.builder.curveColourPicked);
    // The colour is kept as 0 to 1 per channel and scaled to bytes for the comparison.
    EXPECT_NEAR(t.builder.curveColour[0] * 255, bp::kRed[0], 1);
    ASSERT_TRUE(t.click("Auto-trace"));
    EXPECT_GT(t.builder.trace.size(), 390u);
    t.ui.step();
    EXPECT_TRUE(t.ui.saveScreenshot(reviewFile("datasheet_traced.png")));

    // Erase a stretch, add a point back, send the trace to "Sensitivity R".
    const size_t traced = t.builder.trace.size();
    ASSERT_TRUE(t.click("Erase"));
    // Kept in a variable because the same spot is erased here and given a new point below.
    const ImVec2 at = t.onCanvas("##graphcv", page, x500, bp::pageY(bp::redCurve(500), false));
    t.ui.moveTo(at);
    t.ui.step();
    // The button is held over whole frames because erasing goes on while it is down.
    t.ui.mouseDown();
    t.ui.step(2);
    t.ui.mouseUp();
    t.ui.step();
    EXPECT_LT(t.builder.trace.size(), traced);
    ASSERT_TRUE(t.click("Add pts"));
    const size_t afterErase = t.builder.trace.size();
    t.clickAt(at);
    EXPECT_EQ(t.builder.trace.size(), afterErase + 1);
    // The new point is clicked into the middle of the erased stretch, so it has to be sorted in by
    // x and not appended. Equal x values are allowed.
    for (size_t i = 1; i < t.builder.trace.size(); ++i) EXPECT_LE(t.builder.trace[i - 1][0], t.builder.trace[i][0]);
    ASSERT_TRUE(t.click("Add pts"));
    ASSERT_TRUE(t.clickItem(t.nth("<- trace", 0)));
    t.ui.step();
    const Trace& sens = t.builder.draft.traces[SensitivityR];
    ASSERT_GT(sens.xs.size(), 300u);
    // Each point is compared with the curve the page was drawn from, so one check covers
    // calibration, tracing and the conversion to values.
    for (size_t i = 0; i < sens.xs.size(); ++i) ASSERT_NEAR(sens.ys[i], bp::redCurve(sens.xs[i]), 0.05f) << sens.xs[i];
    EXPECT_TRUE(t.text.shows("Trace -> Sensitivity R"));

    // Zoom around the mouse: the page point under it stays; limits 0.5 and 60.
    const ImVec2 mouse = t.onCanvas("##graphcv", page, 300, 200);
    t.ui.moveTo(mouse);
    t.ui.step();
    t.ui.wheel(3);
    t.ui.step();
    // Each wheel notch multiplies the zoom by 1.2, so three give 1.728.
    EXPECT_NEAR(page.zoom, std::pow(1.2f, 3.0f), 1e-3f);
    const ImVec2 again = t.onCanvas("##graphcv", page, 300, 200);
    EXPECT_NEAR(again.x, mouse.x, 0.5f);
    EXPECT_NEAR(again.y, mouse.y, 0.5f);
    // Sixty notches would multiply the zoom by more than 50,000, so the result is the upper limit.
    // The eighty notches back down below pass the lower limit in the same way.
    for (int i = 0; i < 30; ++i) {
        t.ui.wheel(2);
        t.ui.step();
    }
    EXPECT_FLOAT_EQ(page.zoom, 60.0f);
    for (int i = 0; i < 40; ++i) {
        t.ui.wheel(-2);
        t.ui.step();
    }
    EXPECT_FLOAT_EQ(page.zoom, 0.5f);
    // Right- and middle-drag pan by the mouse movement.
    for (int button : {1, 2}) {
        // The zoom is 0.5 here, yet 60 screen pixels of drag change the pan by 60: pan is kept in
        // screen pixels, not picture pixels.
        const float panX = page.panX, panY = page.panY;
        t.dragOnCanvas(mouse, {mouse.x + 60, mouse.y + 30}, button);
        EXPECT_NEAR(page.panX - panX, 60, 1.5f) << button;
        EXPECT_NEAR(page.panY - panY, 30, 1.5f) << button;
    }
    ASSERT_TRUE(t.click("Clear trace"));
    EXPECT_TRUE(t.builder.trace.empty());

    // The plot area is dragged out on the page; the tool then returns to none.
    page.zoom = 1;
    // Set directly, to undo the zoom and pan of the steps above so that the whole page is in view
    // for the drag.
    page.panX = page.panY = 0;
    t.ui.step();
    ASSERT_TRUE(t.click("Plot area"));
    t.dragOnCanvas(t.onCanvas("##graphcv", page, 150, 120), t.onCanvas("##graphcv", page, 850, 580));
    EXPECT_TRUE(t.builder.plotAreaSet);
    EXPECT_FALSE(t.builder.plotAreaDragging);
    EXPECT_EQ(t.builder.graphTool, GraphTool::None);
    // The area is stored as left, top, right, bottom, so index 0 is the 150 and index 3 is the 580
    // of the drag.
    EXPECT_NEAR(t.builder.plotArea[0], 150, 2);
    EXPECT_NEAR(t.builder.plotArea[3], 580, 2);
    ASSERT_TRUE(t.click("log Y"));
    EXPECT_TRUE(t.builder.logY);
    // The second click returns the axis to linear for the steps that follow.
    ASSERT_TRUE(t.click("log Y"));

    // A slot's "CSV" button reads a table through the dialog.
    test_support::writeTextFile(t.files.file("dye.csv"), "nm;density\n400;0.1\n500;0.8\n600;0.3\n");
    t.dialogs.answer(t.files.file("dye.csv").string());
    // Every slot has a button with this label, so the slot's number picks the row: the rows are
    // listed in slot order.
    ASSERT_TRUE(t.clickItem(t.nth("CSV", DyeCyan)));
    t.ui.step(4);
    // The heading line is not counted as a point.
    EXPECT_EQ(t.builder.draft.traces[DyeCyan].xs.size(), 3u);
    EXPECT_EQ(t.builder.status, "Imported 3 points into " + std::string(traceName(DyeCyan)));
    EXPECT_NE(t.dialogs.log().find("csv"), std::string::npos);

    // Save: first without a name, then with one after filling generic data.
    t.scrollRegion("##dsleft", FLT_MAX);
    ASSERT_TRUE(t.click("Save profile"));
    EXPECT_TRUE(t.text.shows("Cannot build: "));
    EXPECT_TRUE(t.builder.statusIsError);
    // The generic shapes cover only sensitivities and dyes, so the three curves are written into
    // the draft directly.
    for (int slot : {CurveR, CurveG, CurveB}) t.builder.draft.traces[slot] = Trace{{-3, -2, -1, 0}, {0.2f, 0.6f, 1.3f, 2.1f}};
    ASSERT_TRUE(t.click("Fill missing spectral data with generic shapes"));
    EXPECT_TRUE(t.text.shows("Generic sensitivity/dye shapes filled in"));
    ASSERT_TRUE(t.ui.hover(kWindow, "Fill missing spectral data with generic shapes"));
    t.ui.step(2);
    EXPECT_TRUE(t.text.shows("Lets you build a profile from measured curves alone"));
    EXPECT_TRUE(t.text.shows("Sensitivity G  ")) << t.text.text();
    EXPECT_TRUE(t.text.shows(" (generic)"));
    t.scrollRegion("##dsleft", 0);
    // The name field is at the top of the region and the save button at its end, which is why the
    // region is scrolled before each is used.
    t.typeInto(t.ui.find(kWindow, "Name"), "Mouse Negative");
    t.scrollRegion("##dsleft", FLT_MAX);
    ASSERT_TRUE(t.click("Save profile"));
    // Only the start is compared, so the file name within the user folder is left open.
    EXPECT_EQ(t.builder.status.rfind("Saved " + FilmLibrary::instance().userFolder() + "/", 0), 0u) << t.builder.status;
    bool inLibrary = false;
    for (const FilmStock& s : FilmLibrary::instance().stocks) inLibrary = inLibrary || s.name == "Mouse Negative";
    EXPECT_TRUE(inLibrary);

    // A black-and-white stock shows its four slots.
    ASSERT_TRUE(t.click("Black & white (one layer)"));
    t.ui.step();
    EXPECT_TRUE(t.text.shows("Sensitivity (k)"));
    EXPECT_TRUE(t.text.shows("Silver tone (B&W)"));
    EXPECT_FALSE(t.text.shows("Sensitivity G"));
    // "x" empties a slot and its generic mark.
    ASSERT_TRUE(t.clickItem(t.nth("x", 2)));  // the third row: "Dye minimum (base)"
    t.ui.step();
    EXPECT_TRUE(t.builder.draft.traces[DyeMinimum].xs.empty());
    EXPECT_FALSE(t.builder.draft.genericData[DyeMinimum]);
    EXPECT_TRUE(t.ui.saveScreenshot(reviewFile("datasheet_bw.png")));
}

// The bracketed scans come first, then the step wedge. Both fill the same `samples`, so the second
// measurement replaces the first.
TEST(ProfileBuilderWindow, ScansTabMeasuresDraggedBoxes) {
    BuilderUi t;
    ASSERT_TRUE(t.session.started);
    ASSERT_TRUE(t.open());
    t.builder.requestedTab = 1;
    t.ui.step(2);
    const float transmissions[3] = {0.5f, 0.1f, 0.02f};
    std::string answer;
    // The dialog's answer holds one path per line, which is how several files are chosen at once.
    for (int i = 0; i < 3; ++i)
        answer += (i ? "\n" : "") + t.tiff16("bracket" + std::to_string(i) + ".tif", bp::kScanWidth, bp::kScanHeight,
                                             bp::bracketScan(transmissions[i]));
    t.answerAndClick(answer, "Add scans...");
    ASSERT_EQ(t.builder.scans.size(), 3u) << t.builder.status;
    EXPECT_EQ(t.builder.selectedScan, 0);
    EXPECT_TRUE(t.text.shows("bracket0  (no patch)"));
    // EV per scan: +1, 0, -2.
    t.typeInto(t.nth("EV", 0), "1");
    t.typeInto(t.nth("EV", 2), "-2");
    EXPECT_FLOAT_EQ(t.builder.scans[0].ev, 1.0f);
    EXPECT_FLOAT_EQ(t.builder.scans[2].ev, -2.0f);

    // Boxes dragged on the first scan, then copied to all.
    const BuilderImage& img = t.builder.scans[0].image;
    t.dragOnCanvas(t.onCanvas("##scancv", img, 20, 20), t.onCanvas("##scancv", img, 80, 80));
    EXPECT_TRUE(t.builder.scans[0].hasPatch);
    // The box is stored as left, top, right, bottom; index 2 is its right edge. With no tool
    // chosen, a drag draws the grey patch.
    EXPECT_NEAR(t.builder.scans[0].patchRect[2], 80, 1);
    ASSERT_TRUE(t.click("Clear area"));
    t.dragOnCanvas(t.onCanvas("##scancv", img, 120, 20), t.onCanvas("##scancv", img, 180, 80));
    EXPECT_TRUE(t.builder.scans[0].hasClearArea);
    ASSERT_TRUE(t.click("Measure"));
    // Scans without a patch are left out and the message says so; one scan of three has a patch
    // here.
    EXPECT_EQ(t.builder.status, "Measured 1 points - every scan needs a grey patch");
    ASSERT_TRUE(t.click("Copy patch/clear area to all scans"));
    ASSERT_TRUE(t.click("Measure"));
    EXPECT_EQ(t.builder.status, "Measured 3 points");
    ASSERT_EQ(t.builder.samples.size(), 3u);
    // One EV is a factor of two in exposure, and log10(2) = 0.30103.
    EXPECT_NEAR(t.builder.samples[0].logE, 0.30103f, 1e-5f);
    EXPECT_NEAR(t.builder.samples[0].g, -std::log10(0.5f), 0.01f);
    // Density is -log10 of the transmission, measured against the clear area: 0.5 gives 0.301 and
    // 0.02 gives 1.699. The samples follow the order of the scans, so index 2 is the third file.
    EXPECT_NEAR(t.builder.samples[2].g, -std::log10(0.02f), 0.01f);
    t.ui.step();
    EXPECT_TRUE(t.text.shows("D green"));
    EXPECT_TRUE(t.ui.saveScreenshot(reviewFile("scans_measured.png")));

    ASSERT_TRUE(t.click("Send curves to tab 1 (Curve R/G/B)"));
    EXPECT_EQ(t.builder.draft.traces[CurveG].xs.size(), 3u);
    t.answerAndClick(t.files.file("film.csv").string(), "Export CSV (R,G,B)...");
    // The extension of the chosen name is dropped and one file per channel is written: "film.csv"
    // gives film_r.csv, film_g.csv and film_b.csv.
    EXPECT_EQ(t.builder.status, "Wrote " + t.files.file("film").string() + "_r/_g/_b.csv");
    EXPECT_NE(t.dialogs.log().find("curves.csv"), std::string::npos) << t.dialogs.log();

    // The step wedge: the line dragged from the first to the last step.
    ASSERT_TRUE(t.click("Step wedge"));
    t.answerAndClick(t.tiff16("wedge.tif", bp::kWedgeWidth, bp::kWedgeHeight, bp::wedgeScan()), "Load wedge scan...");
    ASSERT_TRUE(t.builder.wedge.image.loaded());
    const BuilderImage& wedge = t.builder.wedge.image;
    ASSERT_TRUE(t.click("Step line (first -> last)"));
    // The 21 steps are spread evenly from the start of the line to its end: 400 pixels over 20
    // gaps puts the sample centres 20 pixels apart.
    t.dragOnCanvas(t.onCanvas("##scancv", wedge, 20, 35), t.onCanvas("##scancv", wedge, 420, 35));
    EXPECT_TRUE(t.builder.stepLineSet);
    ASSERT_TRUE(t.click("Clear area"));
    t.dragOnCanvas(t.onCanvas("##scancv", wedge, 20, 73), t.onCanvas("##scancv", wedge, 400, 87));
    ASSERT_TRUE(t.click("Measure"));
    EXPECT_EQ(t.builder.status, "Measured 21 points");
    ASSERT_EQ(t.builder.samples.size(), 21u);
    // The wedge rises by 0.15 in density per step, so the steps checked are near 0, 0.75, 1.5,
    // 2.25 and 3.0.
    for (int i = 0; i < 21; i += 5) EXPECT_NEAR(t.builder.samples[i].r, 0.15f * i, 0.03f) << i;
    t.ui.step();
    EXPECT_TRUE(t.ui.saveScreenshot(reviewFile("scans_wedge.png")));
}

// The first half runs a complete fit with the built-in reference; the second half changes the same
// chart's base, corners and reference grid.
TEST(ProfileBuilderWindow, ChartTabCornersFitSaveAndExport) {
    BuilderUi t;
    ASSERT_TRUE(t.session.started);
    ASSERT_TRUE(t.open());
    t.builder.requestedTab = 2;
    t.ui.step(2);
    ASSERT_TRUE(t.click("Add chart"));
    ASSERT_EQ(t.builder.chartPairs.size(), 1u);
    EXPECT_TRUE(t.text.shows("Chart 1: (no film image)"));
    const auto linear = bp::transformedChartLinear(colorChecker24, 24);
    t.answerAndClick(t.tiff16("chart.tif", bp::kChartWidth, bp::kChartHeight, bp::chartPicture(linear, 4, 6)),
                     "Load film scan...");
    ASSERT_TRUE(t.builder.chartPairs[0].film.loaded()) << t.builder.status;
    // Corners are placed by the drawing code, so the picture must have been on the canvas before
    // they can be used.
    t.ui.step(2);
    // A reference into the vector: it holds until a chart is added or removed, which happens only
    // at the end of the test.
    ChartPair& chart = t.builder.chartPairs[0];
    ASSERT_TRUE(chart.filmCornersPlaced) << "placed at the insets when first drawn";
    EXPECT_FLOAT_EQ(chart.filmCorners.bottomRight.x, 0.9f * bp::kChartWidth);
    EXPECT_TRUE(t.text.shows("Chart 1: chart"));

    ASSERT_TRUE(t.click("Fit"));
    ASSERT_TRUE(t.builder.fitValid) << t.builder.status;
    EXPECT_EQ(t.builder.status.rfind("Fitted 24 patches: dE76 identity ", 0), 0u) << t.builder.status;
    t.ui.step();
    EXPECT_TRUE(t.text.shows("reference | film | model (first 24 patches)"));

    // Dragging a corner clears the fit; a click far from every corner selects none.
    const BuilderImage& film = chart.film;
    const ImVec2 tl = t.onCanvas("##chartcv", film, chart.filmCorners.topLeft.x, chart.filmCorners.topLeft.y);
    // A corner is caught within 14 screen pixels, so 15 to the side misses it.
    t.clickAt({tl.x + 15, tl.y});
    EXPECT_EQ(t.builder.draggedCorner, -1);
    EXPECT_TRUE(t.builder.fitValid);
    // About 3.6 pixels from the corner, so it is caught. The mouse does not travel at all, yet
    // holding the corner already drops the fit.
    t.dragOnCanvas({tl.x + 3, tl.y + 2}, {tl.x + 3, tl.y + 2});
    EXPECT_FALSE(t.builder.fitValid) << "a corner drag clears the fit";
    // The save button is drawn only while there is a valid fit.
    EXPECT_EQ(t.ui.find(kWindow, "Save as film profile"), nullptr);
    EXPECT_NEAR(chart.filmCorners.topLeft.x, 0.1f * bp::kChartWidth, 4.0f);
    ASSERT_TRUE(t.click("Fit"));
    ASSERT_TRUE(t.builder.fitValid);

    ASSERT_TRUE(t.click("Save as film profile"));
    EXPECT_EQ(t.builder.status, "Enter a name first");
    // Unlike saving a profile, the export needs no name, only a fit.
    t.answerAndClick(t.files.file("look.cube").string(), "Export .cube...");
    EXPECT_NE(t.dialogs.log().find("film_look.cube"), std::string::npos) << t.dialogs.log();
    EXPECT_EQ(t.builder.status, "Wrote " + t.files.file("look.cube").string());
    t.typeInto(t.ui.find(kWindow, "Name"), "Chart Look");
    ASSERT_TRUE(t.click("Save as film profile"));
    EXPECT_EQ(t.builder.status.rfind("Saved ", 0), 0u) << t.builder.status;
    EXPECT_NE(t.builder.status.find("(Film \u25B8 Spectral \u25B8 capture stock)"), std::string::npos);
    bool inLibrary = false;
    for (const FilmStock& s : FilmLibrary::instance().stocks) inLibrary = inLibrary || s.name == "Chart Look";
    EXPECT_TRUE(inLibrary);
    t.ui.step();
    EXPECT_TRUE(t.ui.saveScreenshot(reviewFile("chart_saved.png")));

    // The negative's base pick.
    ASSERT_TRUE(t.click("Film scan is a negative (invert)"));
    ASSERT_TRUE(t.click("Pick base"));
    EXPECT_TRUE(t.builder.pickingBase);
    EXPECT_NE(t.ui.find(kWindow, "click base..."), nullptr);
    // The default corners sit a tenth of the way in, so this point lies outside the patches.
    t.clickAt(t.onCanvas("##chartcv", film, 10, 10));
    EXPECT_FALSE(t.builder.pickingBase);
    EXPECT_TRUE(chart.basePicked);
    EXPECT_NEAR(chart.base[1], 0.18f, 0.01f) << "the grey surround";

    // Between two corners at equal distances under 14 pixels the lower-numbered one wins.
    const ImVec2 a = t.onCanvas("##chartcv", film, chart.filmCorners.topLeft.x, chart.filmCorners.topLeft.y);
    // Screen pixels per picture pixel, measured as the distance between two neighbouring picture
    // columns.
    const float perPixel = t.onCanvas("##chartcv", film, chart.filmCorners.topLeft.x + 1, 0).x - a.x;
    // The mouse stands on whole pixels, so the middle is rounded first and the second corner is
    // placed to suit it. With the first corner at 100.3 the middle is 110 and the other corner
    // goes to 119.7, both 9.7 away.
    const float middle = std::round(a.x + 10);
    chart.filmCorners.topRight = {chart.filmCorners.topLeft.x + 2 * (middle - a.x) / perPixel, chart.filmCorners.topLeft.y};
    t.ui.step();
    t.ui.moveTo({middle, a.y});
    t.ui.step();
    t.ui.mouseDown();
    // Checked before the release, while the drag is still going on.
    EXPECT_EQ(t.builder.draggedCorner, 0);
    t.ui.mouseUp();
    t.ui.step();

    // A reference picture's grid: "Rows" and "Cols" stay within 1 to 40.
    ASSERT_TRUE(t.click("Reference: built-in ColorChecker 24"));
    EXPECT_FALSE(chart.builtinReference);
    t.typeInto(t.ui.find(kWindow, "Rows"), "0");
    EXPECT_EQ(chart.rows, 1);
    t.typeInto(t.ui.find(kWindow, "Cols"), "99");
    EXPECT_EQ(chart.cols, 40);
    ASSERT_TRUE(t.click("Fit"));
    EXPECT_EQ(t.builder.status, "reference image missing or corners not placed");
    EXPECT_FALSE(t.builder.fitValid);

    // Removing the chart clears the fit and the selection.
    ASSERT_TRUE(t.clickItem(t.nth("x", 0)));
    t.ui.step();
    EXPECT_TRUE(t.builder.chartPairs.empty());
    EXPECT_EQ(t.builder.selectedChart, -1);
    EXPECT_FALSE(t.builder.fitValid);
}

// Two grids are fitted in turn on one chart: 56 patches, more than are shown, and 10, which need a
// second row for a single swatch.
TEST(ProfileBuilderWindow, SwatchesShowAtMostFortyEightNineToARow) {
    BuilderUi t;
    ASSERT_TRUE(t.session.started);
    ASSERT_TRUE(t.open());
    t.builder.requestedTab = 2;
    t.ui.step(2);
    ASSERT_TRUE(t.click("Add chart"));
    // A reference picture chart of rows x cols patches: film and reference alike.
    for (const auto& [rows, cols, shown, swatchRows] : {std::array<int, 4>{7, 8, 48, 6}, std::array<int, 4>{2, 5, 10, 2}}) {
        SCOPED_TRACE(rows * cols);
        std::vector<std::array<float, 3>> colours;
        // The three channels repeat every 7, 5 and 3 patches, so a colour returns only after 105
        // and all 56 patches differ. Values stay between 0.05 and 0.95.
        for (int i = 0; i < rows * cols; ++i)
            colours.push_back({0.05f + 0.9f * (i % 7) / 6.0f, 0.05f + 0.9f * (i % 5) / 4.0f, 0.05f + 0.9f * (i % 3) / 2.0f});
        const std::string path = t.tiff16("grid.tif", bp::kChartWidth, bp::kChartHeight, bp::chartPicture(colours, rows, cols));
        ChartPair& chart = t.builder.chartPairs[0];
        chart.builtinReference = false;
        chart.rows = rows;
        chart.cols = cols;
        ASSERT_TRUE(t.builder.loadImage(chart.film, path, true));
        ASSERT_TRUE(t.builder.loadImage(chart.reference, path, true));
        t.ui.step(2);  // both corner sets are placed when first drawn
        // The canvas shows one picture at a time, and corners are placed only on a picture that is
        // drawn. The reference is therefore shown for two frames before going back to the film.
        t.builder.chartCanvasShows = 1;
        t.ui.step(2);
        t.builder.chartCanvasShows = 0;
        ASSERT_TRUE(chart.filmCornersPlaced && chart.referenceCornersPlaced);
        ASSERT_TRUE(t.click("Fit"));
        ASSERT_TRUE(t.builder.fitValid) << t.builder.status;
        // The fit uses every patch; the limit of 48 applies only to the swatches.
        EXPECT_EQ(t.builder.patchPairs.size(), static_cast<size_t>(rows * cols));
        t.ui.step();
        EXPECT_TRUE(t.text.shows("reference | film | model (first " + std::to_string(shown) + " patches)"));
        const ui_log::Item* name = t.ui.find(kWindow, "Name");
        const ui_log::Item* fit = t.ui.find(kWindow, "Fit");
        ASSERT_TRUE(name && fit);
        // Between the Fit button and the Name field: the caption line and the swatch rows.
        const float gap = name->y0 - fit->y1;
        // At nine to a row, 48 swatches take 6 rows and 10 take 2. With a 13 pixel caption the gap
        // is 5 + 13 + 5 + 84 + 5 = 112 for the first grid and 56 for the second.
        const float spacing = 5, caption = ImGui::GetTextLineHeight();
        EXPECT_NEAR(gap, spacing + caption + spacing + swatchRows * 14 + spacing, 1.5f);
    }
    EXPECT_TRUE(t.ui.saveScreenshot(reviewFile("chart_swatches.png")));
}
