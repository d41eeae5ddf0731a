// The selected part's controls and the mask's adjustments on the real App:
// each kind's notes, boxes and buttons (FILL and CLEAR, RESET MOVEMENT, the
// pick buttons, the colour softness, the sky search, the depth map file), the
// tool rows that are not grade changes, and every keyed row reporting its
// "mask." path to published key hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "photo_ui/panels/masks_panel.h"
#include "photo_ui/panels/panel_widgets.h"
#include "pipeline/mask_raster.h"
#include "stb_image_write.h"
#include "tests/support/gl_context.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/masks_panel_fixture.h"
#include "timeline/param_path.h"

using ui_test::MasksFixture;
using ui_test::testMask;

namespace {

// Swaps the whole mask list for one mask with one part of the given kind and selects it. The
// redraw steps three frames, so the panel has drawn the new part on return. References into the
// old list are dead afterwards, so take `comps[0]` again after each call.
void selectOnlyPart(MasksFixture& t, int kind) {
    t.local.masks = {testMask(maskKindShortName(kind) + std::string(" 1"), kind)};
    t.local.selectedMask = 0;
    t.local.selectedPart = 0;
    t.redraw();
}

}  // namespace

TEST(MaskPartControls, EachKindShowsItsControls) {
    MasksFixture t;
    struct Case {
        int kind;
        const char* note;
        const char* below;  // an item just below the note
    } cases[] = {
        {kMaskLinear, "Drag the dots in the viewer: full effect at the first line", "##lx1"},
        {kMaskRadial, "Viewer: drag the centre, the edge dots", "##rcx"},
        {kMaskBrush, "Paint in the viewer.", "##bsz"},
        {kMaskLuminance, "Measure the original picture", "##lsh"},
        {kMaskColour, "HUE SOFTNESS", "##chs"},
        {kMaskDepth, "No depth map: this photo has none stored", "##dlo"},
        {kMaskWhole, "The whole picture.  Useful with Subtract / Intersect parts", "##mamt"},
        {kMaskSky, "Found from colour, smoothness and position (no AI).", "##sks"},
    };
    for (const Case& c : cases) {
        selectOnlyPart(t, c.kind);
        // Revealing the item under the note scrolls the column far enough that the note above it
        // can be read too. The ASSERT ends the test at the first kind that fails, and the message
        // names that kind.
        ASSERT_TRUE(t.pic.reveal(c.below)) << maskKindShortName(c.kind);
        t.pic.ui.moveTo(ImVec2(700, 880));  // no tooltip over the column's text
        t.pic.ui.step(2);
        EXPECT_TRUE(t.text.shows(c.note)) << maskKindShortName(c.kind);
        EXPECT_TRUE(t.text.shows(maskPartKindName(c.kind)));
        ASSERT_TRUE(t.pic.reveal("##adjpreset"));  // the controls above it show
        t.pic.ui.step(2);
        EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile(std::string("masks_part_") +
                                                               maskKindShortName(c.kind) + ".png")));
    }

    // The placing note of a new gradient.
    selectOnlyPart(t, kMaskRadial);
    // The flag is tool state, not part of the grade, so the test sets it directly and gives the
    // panel two frames to draw the note. A click on the part's own row must then end the placing.
    t.tools.placingGradient = true;
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("Drag on the picture from the centre outwards to draw it (Shift: a circle)."));
    ASSERT_TRUE(t.clickNth("##prow", 0));
    EXPECT_FALSE(t.tools.placingGradient);

    // The Radial box is ticked exactly when `inside` is false.
    ASSERT_TRUE(t.click("Effect outside the ellipse"));
    EXPECT_FALSE(t.local.masks[0].comps[0].inside);
    ASSERT_TRUE(t.click("Effect outside the ellipse"));
    EXPECT_TRUE(t.local.masks[0].comps[0].inside);
    // `inside` is back to true here, so the "(inverted)" in the title below can only come from
    // `invert`. The two boxes are separate fields.
    ASSERT_TRUE(t.click("Invert##ci"));
    EXPECT_TRUE(t.local.masks[0].comps[0].invert);
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("Radial gradient (inverted)"));
}

TEST(MaskPartControls, BrushToolRowsFillClearAndResetMovement) {
    MasksFixture t;
    selectOnlyPart(t, kMaskBrush);
    // This reference stays valid because the rest of the test neither replaces the mask list nor
    // adds parts.
    MaskPart& part = t.local.masks[0].comps[0];
    // Cleared here, and the undo count taken, so that the checks after the sliders and boxes
    // measure those tool rows alone. The FILL further down must set the flag again.
    t.app.modified = false;
    const size_t undoBefore = t.app.undoHistory.size();
    const float size = t.tools.brushSize;
    ASSERT_TRUE(t.pic.dragSlider("##bsz", 40));
    EXPECT_GT(t.tools.brushSize, size);
    ASSERT_TRUE(t.pic.dragSlider("##bfl", -30));
    ASSERT_TRUE(t.click("Erase"));
    EXPECT_TRUE(t.tools.brushErase);
    ASSERT_TRUE(t.click("Auto mask"));
    EXPECT_TRUE(t.tools.brushAutoMask);
    // Put back by hand because both flags live in `canvasToolState()`, which the fixture only
    // refers to.
    t.tools.brushErase = t.tools.brushAutoMask = false;
    EXPECT_FALSE(t.app.modified) << "tool settings are not grade changes";
    EXPECT_EQ(t.app.undoHistory.size(), undoBefore);

    // FILL makes a bitmap at the picture's size; a copy of the grade keeps its own.
    ASSERT_TRUE(t.click("FILL"));
    ASSERT_TRUE(part.brush);
    EXPECT_EQ(part.brush->w, 320);
    EXPECT_EQ(part.brush->h, 200);
    EXPECT_EQ(part.brush->pixels[0], 255);
    EXPECT_TRUE(t.app.modified);
    // The copy is taken between FILL and CLEAR. If CLEAR wrote zeros into a bitmap that the copy
    // shares, the 255 expected from the copy would be 0 as well.
    const GradeState copy = t.grade;
    ASSERT_TRUE(t.click("CLEAR"));
    EXPECT_EQ(part.brush->pixels[0], 0);
    EXPECT_EQ(copy.effects.local.masks[0].comps[0].brush->pixels[0], 255);

    // A keyframed warp: its note and RESET MOVEMENT back to the identity.
    part.warp = {1.1f, 0, 0.05f, 0, 1, 0, 0, 0};
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("This painting moves with a track (keyframed warp)."));
    ASSERT_TRUE(t.click("RESET MOVEMENT"));
    // Entry 0 goes from 1.1 to 1 and entry 2 from 0.05 to 0, the two places where the warp above
    // differs from the identity 1, 0, 0, 0, 1, 0, 0, 0.
    EXPECT_FLOAT_EQ(part.warp[0], 1);
    EXPECT_FLOAT_EQ(part.warp[2], 0);
    t.pic.ui.step(2);
    // With the identity back there is nothing to reset, so the panel no longer draws the button
    // and the lookup gives null.
    EXPECT_EQ(t.pic.item("RESET MOVEMENT"), nullptr);

    // Painting needs the single view.
    EXPECT_FALSE(t.text.shows("Switch the viewer to SINGLE to paint."));
    t.grade.compareMode = 1;
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("Switch the viewer to SINGLE to paint."));
    t.grade.compareMode = 0;
}

TEST(MaskPartControls, PickButtonsColourSoftnessAndSkyRows) {
    // The noise adds -30 to 30 to a base of 70, 90, 40, so red lies in 40 to 100, green in 60 to
    // 120 and blue in 10 to 70. The seed is fixed, so the sky search at the end gets the same
    // picture in each run.
    MasksFixture t(ui_test::skyPicture(false), ui_test::kSkyW, ui_test::kSkyH);  // no sky anywhere
    selectOnlyPart(t, kMaskLuminance);
    ASSERT_TRUE(t.click("PICK FROM PICTURE"));
    // `pickPart` holds the index of the part that waits for a click in the picture, and -1 when
    // none does. While it waits the button carries another label, so the second click has to look
    // for that one to cancel.
    EXPECT_EQ(t.tools.pickPart, 0);
    ASSERT_TRUE(t.click("CLICK THE PICTURE..."));
    EXPECT_EQ(t.tools.pickPart, -1);
    ASSERT_TRUE(t.click("Measure the original picture"));
    EXPECT_EQ(t.local.masks[0].comps[0].rangeSource, 1);

    selectOnlyPart(t, kMaskColour);
    MaskPart& colour = t.local.masks[0].comps[0];
    ASSERT_TRUE(t.click("PICK COLOUR FROM PICTURE"));
    EXPECT_EQ(t.tools.pickPart, 0);
    t.tools.pickPart = -1;
    // Set apart from `satSoft` first, so that the two being equal after the drag shows that the
    // one slider writes both fields.
    colour.clLumSoft = 0.4f;
    ASSERT_TRUE(t.pic.dragSlider("##css", 30));
    EXPECT_NE(colour.satSoft, 0.1f);
    EXPECT_FLOAT_EQ(colour.clLumSoft, colour.satSoft);
    ASSERT_TRUE(t.click("Measure the original picture##co"));
    EXPECT_EQ(colour.rangeSource, 1);

    // The hue strip under the pick button: hue colours, a white marker at the
    // hue and black ones at the edges of its width (read back from the window).
    colour.hue = 120;
    // `hueWidth` is the full width around the hue: 120 with a width of 60 puts the edges at 90 and
    // 150, where the black markers are looked for below.
    colour.hueWidth = 60;
    const ui_log::Item* pick = t.pic.reveal("PICK COLOUR FROM PICTURE");
    ASSERT_TRUE(pick);
    t.pic.ui.moveTo(ImVec2(700, 880));
    t.pic.ui.step(2);
    // Looked up again because the frames stepped since then have replaced the item list that the
    // first pointer pointed into.
    pick = t.pic.item("PICK COLOUR FROM PICTURE");
    ASSERT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("masks_hue_strip.png")));
    const int fbw = static_cast<int>(ImGui::GetIO().DisplaySize.x), fbh = static_cast<int>(ImGui::GetIO().DisplaySize.y);
    const auto screen = test_support::readFramebufferRGBA8(0, fbw, fbh);
    // The strip starts 16 pixels inside the column and leaves 16 free on the right as well, hence
    // 32 off the width. These numbers must follow the panel's layout, or the samples below read
    // the wrong hues.
    const float left = t.app.workLeft + 16, width = t.app.controlsWidth - 32;
    // One item spacing below the button the strip begins, and 5 pixels more land inside it rather
    // than on its edge.
    const float stripY = pick->y1 + ImGui::GetStyle().ItemSpacing.y + 5;
    const auto at = [&](float x) {
        // OpenGL returns the bottom row first while ImGui counts y from the top, so the row is
        // flipped: y 0 is row `fbh - 1`.
        const int row = fbh - 1 - static_cast<int>(stripY);
        return &screen[(static_cast<size_t>(row) * fbw + static_cast<int>(x)) * 4];
    };
    const auto xOf = [&](float hue) { return left + hue / 360 * width; };
    // Hues 235 and 25 lie well away from the markers at 90, 120 and 150, so these samples see the
    // bare strip. A full hue of 235 is about 0, 21, 255 and one of 25 about 255, 106, 0, which
    // leaves room for rounding in the limits.
    const uint8_t* blue = at(xOf(235));
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 80);
    const uint8_t* orange = at(xOf(25));
    EXPECT_GT(orange[0], 200);
    EXPECT_LT(orange[2], 60);
    const auto brightest = [&](float x) {
        int best = 0;
        // A marker may land a pixel to either side after rounding, so the neighbours are read too.
        for (int dx = -1; dx <= 1; ++dx) best = std::max(best, static_cast<int>(at(x + dx)[2]));
        return best;
    };
    const auto darkest = [&](float x) {
        int best = 255;
        for (int dx = -1; dx <= 1; ++dx) {
            const uint8_t* p = at(x + dx);
            // The largest channel of a pixel is low only when the pixel is near black. The strip's
            // own colour at hue 90 has full green, so without a marker this would stay near 255.
            best = std::min(best, std::max({static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])}));
        }
        return best;
    };
    EXPECT_GT(brightest(xOf(120)), 220);  // white on green: blue is high only at the marker
    EXPECT_LT(darkest(xOf(90)), 90);
    EXPECT_LT(darkest(xOf(150)), 90);

    // Sky rows are detection settings; the search again without a sky reports it.
    selectOnlyPart(t, kMaskSky);
    // The list was replaced by the call above, so `colour` must not be used from here on.
    MaskPart& sky = t.local.masks[0].comps[0];
    t.app.modified = false;
    ASSERT_TRUE(t.pic.dragSlider("##sks", 30));
    EXPECT_GT(sky.skySens, 0.5f);
    EXPECT_FALSE(t.app.modified);
    ASSERT_TRUE(t.click("FIND THE SKY AGAIN"));
    EXPECT_EQ(t.app.gradePanels.maskStatus, "No sky found with these settings.");
    // A failed search leaves the part without a bitmap, not with an empty one.
    EXPECT_FALSE(sky.brush);
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("No sky found with these settings."));
}

TEST(MaskPartControls, DepthMapFileLoadsAndEmbeddedGoesBack) {
    // Stands in for the file dialog: `answer` sets the path that the next dialog gives back, and
    // an empty one means cancelled. It has to be set before the click that opens the dialog.
    ui_test::FakeDialogTool dialog;
    MasksFixture t;
    selectOnlyPart(t, kMaskDepth);
    EXPECT_FALSE(t.tools.hasDepth);
    EXPECT_EQ(t.pic.item("PICK DEPTH FROM PICTURE"), nullptr);

    std::vector<uint8_t> depth(64 * 40);
    // A ramp from left to right: column 0 is 0 and column 63 is 252, so the values fit in a byte.
    for (size_t i = 0; i < depth.size(); ++i) depth[i] = static_cast<uint8_t>(i % 64 * 4);
    const auto file = t.pic.folder.file("depth.png");
    ASSERT_TRUE(stbi_write_png(file.c_str(), 64, 40, 1, depth.data(), 64));
    dialog.answer(file.string());
    ASSERT_TRUE(t.click("LOAD DEPTH MAP FILE..."));
    t.pic.ui.step(3);
    EXPECT_EQ(t.local.depthFile, file.string());
    EXPECT_NE(dialog.log().find("*.pgm"), std::string::npos) << dialog.log();
    t.pic.ui.step(3);
    EXPECT_TRUE(t.tools.hasDepth);
    EXPECT_EQ(t.tools.depthInfo, "Depth map file (64 x 40)");
    EXPECT_TRUE(t.text.shows("Depth map file (64 x 40)"));
    EXPECT_TRUE(t.app.modified);

    // With a map the pick button shows.
    ASSERT_TRUE(t.click("PICK DEPTH FROM PICTURE"));
    EXPECT_EQ(t.tools.pickPart, 0);
    t.tools.pickPart = -1;
    ASSERT_TRUE(t.click("Invert depth (white = near)"));
    EXPECT_TRUE(t.local.depthInvert);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("masks_part_Depth_loaded.png")));

    // A cancelled dialog changes nothing; EMBEDDED goes back to the photo's own (none here).
    dialog.answer("");
    ASSERT_TRUE(t.click("LOAD DEPTH MAP FILE..."));
    t.pic.ui.step(3);
    EXPECT_EQ(t.local.depthFile, file.string());
    ASSERT_TRUE(t.click("EMBEDDED"));
    EXPECT_TRUE(t.local.depthFile.empty());
    t.pic.ui.step(3);
    EXPECT_FALSE(t.tools.hasDepth);
    EXPECT_TRUE(t.tools.depthInfo.empty());
}

TEST(MaskPartControls, KeyedRowsReportTheirPathsToTheKeyHooks) {
    // Drawn in a window of the test's own with key hooks published, as the
    // video side grades a clip; the column's own panel is closed.
    MasksFixture t;
    // The fixture opened this panel, so one click on its header closes it.
    ASSERT_TRUE(t.pic.ui.click("Controls", "MASKS & LOCAL ADJUSTMENTS"));
    std::vector<std::string> changes, toggles;
    GradeKeyHooks hooks;
    // Only entries 1 and 4 of the warp report a key. The RESET MOVEMENT check at the end relies on
    // this choice.
    hooks.keyState = [](const std::string& path) {
        return path == "mask.0.c1.h1" || path == "mask.0.c1.h4" ? 2 : 0;
    };
    hooks.toggleKey = [&](const std::string& path, float v) { toggles.push_back(path + "=" + formatFixed2(v)); };
    hooks.valueChanged = [&](const std::string& path, float v) { changes.push_back(path + "=" + formatFixed2(v)); };
    float scroll = 0;
    // The hooks are published just around this window and withdrawn after it, so the rest of the
    // frame is drawn without them. The function holds references to locals of this test, which is
    // why it is removed at the end.
    t.app.extraInterface = [&] {
        *gradeKeyHooks() = &hooks;
        ImGui::SetNextWindowPos(ImVec2(520, 40));
        ImGui::SetNextWindowSize(ImVec2(340, 820));
        // The position is set from `scroll` in each frame, so changing that variable is how
        // `clickIn` scrolls the window.
        ImGui::SetNextWindowScroll(ImVec2(0, scroll));
        ImGui::Begin("Clip masks");
        ImGui::SetNextItemOpen(true);
        drawMasksPanel(t.app.gradePanels, t.app.grade, 320, 200);
        ImGui::End();
        *gradeKeyHooks() = nullptr;
    };
    // Scrolls the window until the item shows, then clicks it with the button.
    const auto clickIn = [&](const std::string& id, int button) {
        float lastY = -1e9f;
        for (int i = 0; i < 30; ++i) {
            t.pic.ui.step();
            const ui_log::Item* item = t.pic.ui.find("Clip masks", id);
            if (!item) return false;
            // A change of `scroll` moves the item only in a later frame, and a click at the old
            // place would miss. The start value of `lastY` matches no real position, so at least
            // two frames are compared.
            const bool settled = item->y0 == lastY;  // the same place two frames running
            lastY = item->y0;
            if (!settled) continue;
            // The window covers y 40 to 860. The limits 70 and 840 keep the click clear of the
            // title bar and the lower edge.
            if (item->y0 < 70) {
                scroll = std::max(0.0f, scroll - 300);
            } else if (item->y1 > 840) {
                scroll += 300;
            } else {
                t.pic.ui.moveTo(MasksFixture::centre(*item));
                t.pic.ui.mouseDown(button);
                t.pic.ui.mouseUp(button);
                return true;
            }
        }
        return false;
    };
    // A right click on a slider sends its reset value to the hooks.
    const auto reset = [&](const std::string& id) { return clickIn(id, 1); };
    struct Row {
        int kind;
        const char* id;
        const char* path;
        float reset;
    };
    const Row rows[] = {
        {kMaskLinear, "##camt", "mask.0.c1.amount", 1},  {kMaskLinear, "##lx1", "mask.0.c1.x1", 0.5f},
        {kMaskLinear, "##ly1", "mask.0.c1.y1", 0.15f},   {kMaskLinear, "##lx2", "mask.0.c1.x2", 0.5f},
        {kMaskLinear, "##ly2", "mask.0.c1.y2", 0.55f},   {kMaskRadial, "##rcx", "mask.0.c1.cx", 0.5f},
        {kMaskRadial, "##rcy", "mask.0.c1.cy", 0.5f},    {kMaskRadial, "##rrx", "mask.0.c1.rx", 0.3f},
        {kMaskRadial, "##rry", "mask.0.c1.ry", 0.22f},   {kMaskRadial, "##rang", "mask.0.c1.angle", 0},
        {kMaskRadial, "##rfe", "mask.0.c1.feather", 0.5f}, {kMaskLuminance, "##llo", "mask.0.c1.lumLo", 0.6f},
        {kMaskLuminance, "##lhi", "mask.0.c1.lumHi", 1}, {kMaskColour, "##chu", "mask.0.c1.hue", 30},
        {kMaskColour, "##chw", "mask.0.c1.hueWidth", 40}, {kMaskDepth, "##dlo", "mask.0.c1.depLo", 0},
        {kMaskDepth, "##dhi", "mask.0.c1.depHi", 0.35f},
    };
    for (const Row& r : rows) {
        // Mask 0 with a Whole part first, so part paths carry the index 1.
        Mask m = testMask("M", kMaskWhole);
        MaskPart p;
        p.type = r.kind;
        // 0.77, and 77 for the angles, are the reset value of no row, so a field that ends at its
        // reset value was really written.
        p.amount = p.x1 = p.y1 = p.x2 = p.y2 = p.cx = p.cy = p.rx = p.ry = p.feather = p.lumLo = p.lumHi = 0.77f;
        p.angle = p.hue = p.hueWidth = 77;
        p.depLo = p.depHi = 0.77f;
        m.comps.push_back(p);
        t.local.masks = {m};
        t.local.selectedMask = 0;
        t.local.selectedPart = 1;
        changes.clear();
        ASSERT_TRUE(reset(r.id)) << r.id;
        t.pic.ui.step();
        // Exactly one report: a right click must not touch other rows or report twice. For "##rry"
        // it reads "mask.0.c1.ry=0.22".
        ASSERT_EQ(changes.size(), 1u) << r.id;
        EXPECT_EQ(changes[0], std::string(r.path) + "=" + formatFixed2(r.reset));
        // The same path must also lead to the field in the grade, so the name sent to the hooks
        // and the one used to look up the value cannot drift apart.
        float* field = resolveParamPath(t.grade, r.path);
        ASSERT_NE(field, nullptr) << r.path;
        EXPECT_FLOAT_EQ(*field, r.reset) << r.path;
    }

    // The mask's amount and its 18 adjustments.
    const char* adjust[][2] = {{"##mamt", "amount"},     {"##aex", "exposure"},  {"##aco", "contrast"},
                               {"##ahi", "highlights"}, {"##ash", "shadows"},   {"##awh", "whites"},
                               {"##abl", "blacks"},     {"##ate", "temp"},      {"##ati", "tint"},
                               {"##ahu", "hue"},        {"##asa", "saturation"}, {"##avi", "vibrance"},
                               {"##atx", "texture"},    {"##acl", "clarity"},   {"##adh", "dehaze"},
                               {"##asp", "sharpness"},  {"##ano", "noise"},     {"##awh2", "colorHue"},
                               {"##aws", "colorSat"}};
    for (const auto& a : adjust) {
        Mask m = testMask("M", kMaskWhole);
        m.amount = 1.7f;
        // All the adjustments start at 7, which none of them resets to. A name that
        // `localAdjustParam` does not know gives null and is skipped; the mask's own amount got
        // 1.7 above.
        for (const auto& other : adjust)
            if (float* v = localAdjustParam(m.adj, other[1])) *v = 7;
        t.local.masks = {m};
        t.local.selectedMask = 0;
        t.local.selectedPart = 0;
        changes.clear();
        ASSERT_TRUE(reset(a[0])) << a[0];
        t.pic.ui.step();
        const std::string path = std::string("mask.0.") + a[1];
        // Two rows do not reset to zero: the amount goes to 1 and `colorHue` to 30.
        const float expected = path == "mask.0.amount" ? 1.0f : path == "mask.0.colorHue" ? 30.0f : 0.0f;
        ASSERT_EQ(changes.size(), 1u) << a[0];
        EXPECT_EQ(changes[0], path + "=" + formatFixed2(expected));
        EXPECT_FLOAT_EQ(*resolveParamPath(t.grade, path), expected) << path;
    }

    // RESET MOVEMENT removes the keys at the playhead of the warp entries.
    Mask m = testMask("M", kMaskWhole);
    MaskPart brush;
    brush.type = kMaskBrush;
    // Entries 0, 1 and 5 differ from the identity, but only 1 of these has a key according to
    // `keyState`; entry 4 has a key and already holds its identity value.
    brush.warp = {1.2f, 0.1f, 0, 0, 1, 0.3f, 0, 0};
    m.comps.push_back(brush);
    t.local.masks = {m};
    t.local.selectedPart = 1;
    scroll = 0;
    ASSERT_TRUE(clickIn("RESET MOVEMENT", 0));
    t.pic.ui.step();

    // Only the keyed entries are toggled, each with its identity value: 0 for h1 and 1 for h4.
    // Entries 0 and 5 are reset without a call to the hook.
    EXPECT_EQ(toggles, (std::vector<std::string>{"mask.0.c1.h1=0.00", "mask.0.c1.h4=1.00"}));
    EXPECT_FLOAT_EQ(t.local.masks[0].comps[1].warp[0], 1);
    // Dropped while `hooks`, `scroll` and the lists still exist, since a later frame would
    // otherwise call into locals that are gone.
    t.app.extraInterface = nullptr;
    t.pic.ui.step();
}
