// MASKS & LOCAL ADJUSTMENTS on the real App: the create grid and the names of
// new masks, the sky search, the mask rows with their menu, renaming, eyes
// and drag and drop, the part rows and the add popup, the thumbnails and the
// picture sample, the overlay keys, modes and the mask shown alone in the
// preview, the scopes without that overlay, and a mask handle dragged in the
// preview with the panel open.
#include <gtest/gtest.h>

#include <SDL.h>
#include <glad/gl.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "photo_ui/panels/adj_presets.h"
#include "photo_ui/panels/masks_panel.h"
#include "pipeline/mask_raster.h"
#include "tests/ui/masks_panel_fixture.h"

using ui_test::MasksFixture;
using ui_test::testMask;

namespace {

constexpr int kW = 320, kH = 200;
using ui_test::skyPicture;

int reddening(const uint8_t* p) { return static_cast<int>(p[0]) - static_cast<int>(p[1]); }

}  // namespace

TEST(MasksPanel, EmptyListOpensTheGridAndEachKindMakesANamedMask) {
    MasksFixture t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.local.masks.empty());
    EXPECT_TRUE(t.app.gradePanels.newMaskMenuOpen);
    ASSERT_NE(t.pic.item("CREATE NEW MASK  -"), nullptr) << t.pic.ui.listItems();
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("masks_create_grid.png")));

    // The grid's order: Sky, Brush, Linear, Radial, Colour, Luminance, Depth, Whole.
    struct Case {
        int button;
        const char* name;
        int kind;
        bool placing;
    } cases[] = {{1, "Brush 1", kMaskBrush, false},    {2, "Linear 1", kMaskLinear, true},
                 {3, "Radial 1", kMaskRadial, true},   {4, "Colour 1", kMaskColour, false},
                 {5, "Luminance 1", kMaskLuminance, false}, {6, "Depth 1", kMaskDepth, false},
                 {7, "Whole 1", kMaskWhole, false},    {3, "Radial 2", kMaskRadial, true}};
    for (const Case& c : cases) {
        if (!t.app.gradePanels.newMaskMenuOpen) {
            ASSERT_TRUE(t.click("+ CREATE NEW MASK"));
        }
        ASSERT_TRUE(t.clickNth("##tool", c.button)) << c.name;
        ASSERT_FALSE(t.local.masks.empty());
        const Mask& m = t.local.masks.back();
        EXPECT_EQ(m.name, c.name);
        EXPECT_FLOAT_EQ(m.adj.exposure, 0.3f) << c.name;
        ASSERT_EQ(m.comps.size(), 1u);
        EXPECT_EQ(m.comps[0].type, c.kind);
        EXPECT_EQ(t.local.selectedMask, static_cast<int>(t.local.masks.size()) - 1);
        EXPECT_EQ(t.tools.placingGradient, c.placing) << c.name;
        EXPECT_FALSE(t.app.gradePanels.newMaskMenuOpen);
        t.tools.placingGradient = false;
    }
    EXPECT_EQ(t.local.masks[0].comps[0].brush, nullptr);  // a brush has no bitmap until painted
    EXPECT_TRUE(t.app.modified);
}

TEST(MasksPanel, SkyIsFoundOnASkyAndReportedMissingOtherwise) {
    {
        MasksFixture t(skyPicture(true), kW, kH);
        ASSERT_TRUE(t.clickNth("##tool", 0));
        ASSERT_EQ(t.local.masks.size(), 1u);
        const Mask& m = t.local.masks[0];
        EXPECT_EQ(m.name, "Sky 1");
        EXPECT_FLOAT_EQ(m.adj.exposure, -0.4f);
        ASSERT_TRUE(m.comps[0].brush);
        const BrushData& b = *m.comps[0].brush;
        ASSERT_GT(b.w, 0);
        // The top rows are sky, the bottom rows are not.
        EXPECT_GT(b.pixels[static_cast<size_t>(b.h / 10) * b.w + b.w / 2], 128);
        EXPECT_LT(b.pixels[static_cast<size_t>(b.h * 9 / 10) * b.w + b.w / 2], 64);
        EXPECT_TRUE(t.app.gradePanels.maskStatus.empty());
        EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("masks_sky_part.png")));
        // Found again with more taken in: a new bitmap replaces the strokes.
        const BrushData* first = t.local.masks[0].comps[0].brush.get();
        t.local.masks[0].comps[0].skySens = 0.9f;
        ASSERT_TRUE(t.click("FIND THE SKY AGAIN"));
        EXPECT_NE(t.local.masks[0].comps[0].brush.get(), first);
        EXPECT_TRUE(t.app.gradePanels.maskStatus.empty());
    }
    MasksFixture t(skyPicture(false), kW, kH);
    ASSERT_TRUE(t.clickNth("##tool", 0));
    EXPECT_TRUE(t.local.masks.empty());
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("No sky found: it needs a smooth, sky-coloured area touching the top of the picture."));
    EXPECT_TRUE(t.app.gradePanels.newMaskMenuOpen);
}

TEST(MasksPanel, MaskRowsSelectRenameHideAndTheirMenu) {
    MasksFixture t;
    t.local.masks = {testMask("Radial 1", kMaskRadial), testMask("Brush 1", kMaskBrush),
                     testMask("Sky 1", kMaskSky)};
    t.local.masks[2].comps[0].brush = makeBrushData();
    t.local.selectedMask = 0;
    t.pic.ui.step(3);

    // Selection, and the row takes the placing state away.
    t.tools.placingGradient = true;
    ASSERT_TRUE(t.clickNth("##row", 2));
    EXPECT_EQ(t.local.selectedMask, 2);
    EXPECT_FALSE(t.tools.placingGradient);

    // Renaming by double click; an empty text keeps the old name.
    ASSERT_TRUE(t.doubleClickNth("##row", 1));
    EXPECT_EQ(t.app.gradePanels.renamingMask, 1);
    t.pic.ui.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    t.pic.ui.type("Sky left");
    t.pic.ui.step();  // the last typed letter arrives a frame later
    t.pic.ui.pressKey(ImGuiKey_Enter);
    t.pic.ui.step(2);
    EXPECT_EQ(t.local.masks[1].name, "Sky left");
    EXPECT_EQ(t.app.gradePanels.renamingMask, -1);
    ASSERT_TRUE(t.maskMenu(1, "Rename"));
    EXPECT_EQ(t.app.gradePanels.renamingMask, 1);
    for (int i = 0; i < 20 && !ImGui::GetIO().WantTextInput; ++i) t.pic.ui.step();  // the field takes the keyboard
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    t.pic.ui.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    t.pic.ui.pressKey(ImGuiKey_Backspace);
    t.pic.ui.pressKey(ImGuiKey_Enter);
    t.pic.ui.step(2);
    EXPECT_EQ(t.local.masks[1].name, "Sky left");
    EXPECT_EQ(t.app.gradePanels.renamingMask, -1);

    // The eye and the menu's Hide / Show.
    ASSERT_TRUE(t.clickNth("##eye", 0));
    EXPECT_FALSE(t.local.masks[0].on);
    ASSERT_TRUE(t.maskMenu(0, "Show (switch on)"));
    EXPECT_TRUE(t.local.masks[0].on);
    ASSERT_TRUE(t.maskMenu(0, "Hide (switch off)"));
    EXPECT_FALSE(t.local.masks[0].on);

    // Invert, reset.
    ASSERT_TRUE(t.maskMenu(0, "Invert mask"));
    EXPECT_TRUE(t.local.masks[0].invert);
    t.local.masks[0].adj.exposure = 1.5f;
    t.local.masks[0].adj.colorHue = 200;
    t.local.masks[0].amount = 0.4f;
    ASSERT_TRUE(t.maskMenu(0, "Reset adjustments"));
    EXPECT_FLOAT_EQ(t.local.masks[0].adj.exposure, 0);
    EXPECT_FLOAT_EQ(t.local.masks[0].adj.colorHue, 30);
    EXPECT_FLOAT_EQ(t.local.masks[0].amount, 1);

    // Duplicates land right after their source and share the bitmaps.
    ASSERT_TRUE(t.maskMenu(2, "Duplicate and invert"));
    EXPECT_EQ(t.names(), (std::vector<std::string>{"Radial 1", "Sky left", "Sky 1", "Sky 1 (inverted)"}));
    EXPECT_EQ(t.local.selectedMask, 3);
    EXPECT_TRUE(t.local.masks[3].invert);
    EXPECT_EQ(t.local.masks[3].comps[0].brush, t.local.masks[2].comps[0].brush);
    ASSERT_TRUE(t.maskMenu(0, "Duplicate"));
    EXPECT_EQ(t.names(),
              (std::vector<std::string>{"Radial 1", "Radial 1 copy", "Sky left", "Sky 1", "Sky 1 (inverted)"}));
    EXPECT_EQ(t.local.selectedMask, 1);

    // Moves.
    ASSERT_TRUE(t.maskMenu(0, "Move down"));
    EXPECT_EQ(t.names()[1], "Radial 1");
    EXPECT_EQ(t.local.selectedMask, 1);
    ASSERT_TRUE(t.maskMenu(4, "Move up"));
    EXPECT_EQ(t.names()[3], "Sky 1 (inverted)");
    EXPECT_EQ(t.local.selectedMask, 3);
    ASSERT_TRUE(t.maskMenu(3, "Delete mask"));
    EXPECT_EQ(t.names(), (std::vector<std::string>{"Radial 1 copy", "Radial 1", "Sky left", "Sky 1"}));
    EXPECT_EQ(t.local.selectedMask, 3);

    // A right click on the row opens the same menu; the first row cannot move up.
    ASSERT_TRUE(t.clickNth("##row", 0, 1));
    ASSERT_TRUE(t.clickAnywhere("Move up"));
    EXPECT_EQ(t.names()[0], "Radial 1 copy");
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("masks_rows.png")));
}

TEST(MasksPanel, DragAndDropOfMasksAndPartsAndThePartRows) {
    MasksFixture t;
    t.local.masks = {testMask("A", kMaskRadial), testMask("B", kMaskBrush), testMask("C", kMaskLinear)};
    t.local.selectedMask = 0;
    t.pic.ui.step(3);
    const auto dragRow = [&](const char* label, int from, int to) {
        ASSERT_TRUE(t.revealNth(label, std::max(from, to)));  // the lower row; the upper one shows too
        const ui_log::Item* a = t.nth(label, from);
        const ui_log::Item* b = t.nth(label, to);
        ASSERT_TRUE(a && b);
        const ImVec2 p0 = MasksFixture::centre(*a), p1 = MasksFixture::centre(*b);
        t.pic.ui.moveTo(p0);
        t.pic.ui.mouseDown();
        for (int i = 1; i <= 8; ++i) t.pic.ui.moveTo(ImVec2(p0.x + (p1.x - p0.x) * i / 8, p0.y + (p1.y - p0.y) * i / 8));
        t.pic.ui.mouseUp();
        t.pic.ui.step(2);
    };
    // Mask 0 dropped on row 2: 1, 2, 0 with the moved mask selected.
    dragRow("##row", 0, 2);
    EXPECT_EQ(t.names(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(t.local.selectedMask, 2);

    // The parts of the selected mask: add a Brush and a Whole through the popup.
    ASSERT_TRUE(t.click("- SUBTRACT"));
    ASSERT_TRUE(t.clickAnywhere("      Brush"));
    ASSERT_EQ(t.local.masks[2].comps.size(), 2u);
    EXPECT_EQ(t.local.masks[2].comps[1].op, kMaskSubtract);
    EXPECT_EQ(t.local.selectedPart, 1);
    // The open popup keeps the operation of the button that opened it.
    ASSERT_TRUE(t.click("x INTERSECT"));
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("Intersect with the mask"));
    ASSERT_TRUE(t.clickAnywhere("      Whole image"));
    ASSERT_EQ(t.local.masks[2].comps.size(), 3u);
    EXPECT_EQ(t.local.masks[2].comps[2].op, kMaskIntersect);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("masks_parts.png")));

    // Part rows: selection, the operation cycle, the eye, drag and drop, delete.
    ASSERT_TRUE(t.clickNth("##prow", 0));
    EXPECT_EQ(t.local.selectedPart, 0);
    ASSERT_TRUE(t.clickNth("+", 0));
    EXPECT_EQ(t.local.masks[2].comps[0].op, kMaskSubtract);
    ASSERT_TRUE(t.clickNth("x", 0));  // the Whole part intersects: it steps back to add
    EXPECT_EQ(t.local.masks[2].comps[2].op, kMaskAdd);
    ASSERT_TRUE(t.clickNth("##peye", 1));
    EXPECT_FALSE(t.local.masks[2].comps[1].on);
    dragRow("##prow", 0, 2);
    EXPECT_EQ(t.local.masks[2].comps[2].type, kMaskRadial);
    EXPECT_EQ(t.local.masks[2].comps[0].type, kMaskBrush);
    EXPECT_EQ(t.local.selectedPart, 2);
    ASSERT_TRUE(t.clickNth("x##pdel", 0));
    ASSERT_EQ(t.local.masks[2].comps.size(), 2u);
    EXPECT_EQ(t.local.masks[2].comps[0].type, kMaskWhole);
    EXPECT_EQ(t.local.selectedPart, 1);
    EXPECT_EQ(t.names(), (std::vector<std::string>{"B", "C", "A"}));
}

TEST(MasksPanel, ListOperationsRenameTheClipKeyframes) {
    // Drawn in a window of the test's own with key hooks published, as the
    // video side grades a clip; the column's own panel is closed.
    MasksFixture t;
    ASSERT_TRUE(t.pic.ui.click("Controls", "MASKS & LOCAL ADJUSTMENTS"));
    t.local.masks = {testMask("A", kMaskRadial), testMask("B", kMaskRadial), testMask("C", kMaskRadial)};
    t.local.selectedMask = 0;
    std::vector<std::string> paths = {"mask.0.exposure", "mask.1.exposure", "mask.2.c0.cx"};
    GradeKeyHooks hooks;
    hooks.keyState = [](const std::string&) { return 0; };
    hooks.renamePaths = [&](const std::function<std::string(const std::string&)>& rename) {
        std::vector<std::string> out;
        for (const auto& p : paths)
            if (auto r = rename(p); !r.empty()) out.push_back(r);
        paths = out;
    };
    t.app.extraInterface = [&] {
        *gradeKeyHooks() = &hooks;
        ImGui::SetNextWindowPos(ImVec2(520, 40));
        ImGui::SetNextWindowSize(ImVec2(340, 820));
        ImGui::Begin("Clip masks");
        ImGui::SetNextItemOpen(true);
        drawMasksPanel(t.app.gradePanels, t.app.grade, kW, kH);
        ImGui::End();
        *gradeKeyHooks() = nullptr;
    };
    t.pic.ui.step(3);
    const auto menu = [&](int row, const char* item) {
        int seen = 0;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == "Clip masks" && it.label == "...##mm" && seen++ == row) {
                t.pic.ui.moveTo(MasksFixture::centre(it));
                break;
            }
        t.pic.ui.mouseDown();
        t.pic.ui.mouseUp();
        t.pic.ui.step(2);
        return t.clickAnywhere(item);
    };
    ASSERT_TRUE(menu(0, "Move down"));
    EXPECT_EQ(paths, (std::vector<std::string>{"mask.1.exposure", "mask.0.exposure", "mask.2.c0.cx"}));
    ASSERT_TRUE(menu(2, "Delete mask"));
    EXPECT_EQ(paths, (std::vector<std::string>{"mask.1.exposure", "mask.0.exposure"}));
    ASSERT_TRUE(menu(0, "Duplicate"));
    EXPECT_EQ(paths, (std::vector<std::string>{"mask.2.exposure", "mask.0.exposure"}));
    // O does nothing while a clip grade is edited.
    const bool overlay = t.tools.overlayOn;
    t.pic.ui.moveTo(ImVec2(700, 850));
    t.pic.ui.pressKey(ImGuiKey_O);
    EXPECT_EQ(t.tools.overlayOn, overlay);
    t.app.extraInterface = nullptr;
    t.pic.ui.step();
}

TEST(MasksPanel, ThumbnailsAreTheEvaluatorsBytesAndAgeOut) {
    MasksFixture t;
    GradePanelState& ps = t.app.gradePanels;
    std::map<unsigned, std::vector<uint8_t>> uploaded;  // texture -> R of the last upload
    int uploads = 0, deletes = 0;
    const auto upload = ps.uploadMaskThumb;
    const auto release = ps.deleteMaskThumb;
    ps.uploadMaskThumb = [&](unsigned tex, const std::vector<uint8_t>& rgba, int w, int h) {
        ++uploads;
        const unsigned name = upload(tex, rgba, w, h);
        std::vector<uint8_t> r(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < r.size(); ++i) r[i] = rgba[i * 4];
        uploaded[name] = r;
        return name;
    };
    ps.deleteMaskThumb = [&](unsigned tex) {
        ++deletes;
        release(tex);
    };
    t.grade.crop.active = true;
    t.grade.crop.x = 0.1f, t.grade.crop.y = 0.2f, t.grade.crop.w = 0.6f, t.grade.crop.h = 0.5f;
    t.local.masks = {testMask("R", kMaskRadial, 0.3f), testMask("L", kMaskLuminance)};
    MaskPart linear;
    linear.type = kMaskLinear;
    linear.op = kMaskSubtract;
    t.local.masks[0].comps.push_back(linear);
    t.local.selectedMask = 0;
    t.pic.ui.step(4);

    // 320 x 200: H = 33, h = 16; the crop window and its aspect.
    const int H = 33, h = 16;
    const float window[4] = {0.1f, 0.2f, 0.6f, 0.5f};
    const float aspect = 320.0f * 0.6f / (200.0f * 0.5f);
    ASSERT_EQ(ps.thumbW, 52);  // a Luminance part asks for the picture sample
    ASSERT_EQ(ps.thumbH, H);
    std::vector<uint8_t> partSample(static_cast<size_t>(26) * h * 4);
    for (int r = 0; r < h; ++r)
        for (int k = 0; k < 26; ++k)
            std::copy_n(&ps.thumbPixels[(static_cast<size_t>(H * r / h) * 52 + 2 * k) * 4], 4,
                        &partSample[(static_cast<size_t>(r) * 26 + k) * 4]);
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> expected;
        rasterizeMask(t.local.masks[static_cast<size_t>(i)], ps.thumbPixels, 52, H, aspect, expected, window);
        const MaskThumb& thumb = ps.maskThumbs.at("m" + std::to_string(i));
        EXPECT_EQ(thumb.width, 52);
        EXPECT_EQ(thumb.height, H);
        EXPECT_EQ(uploaded.at(thumb.texture), expected) << i;
    }
    for (int p = 0; p < 2; ++p) {
        std::vector<uint8_t> expected;
        evalMaskPart(t.local.masks[0].comps[static_cast<size_t>(p)], partSample, 26, h, aspect, expected, window);
        const MaskThumb& thumb = ps.maskThumbs.at("m0c" + std::to_string(p));
        EXPECT_EQ(thumb.height, h);
        EXPECT_EQ(uploaded.at(thumb.texture), expected) << p;
    }
    // The luminance thumbnail shows picture colours: not one flat value.
    const std::vector<uint8_t>& lum = uploaded.at(ps.maskThumbs.at("m1").texture);
    EXPECT_NE(*std::min_element(lum.begin(), lum.end()), *std::max_element(lum.begin(), lum.end()));

    // Nothing changes: nothing is uploaded; a moved part uploads its mask and part again.
    const int before = uploads;
    t.pic.ui.step(5);
    EXPECT_EQ(uploads, before);
    t.local.masks[0].comps[0].cx = 0.6f;
    t.pic.ui.step();
    EXPECT_EQ(uploads, before + 2);

    // The picture sample: grabbed again by key, size and age, and only for range parts.
    const double grabbed = ps.thumbTime;
    t.pic.ui.step(3);
    EXPECT_EQ(ps.thumbTime, grabbed);
    t.app.cameraModel = "Other camera";
    t.pic.ui.step();
    EXPECT_GT(ps.thumbTime, grabbed);
    EXPECT_EQ(ps.thumbKey, "320x200Other camera");
    const double byKey = ps.thumbTime;
    ps.thumbH = 10;
    t.pic.ui.step();
    EXPECT_GT(ps.thumbTime, byKey);
    EXPECT_EQ(ps.thumbH, H);
    const double bySize = ps.thumbTime;
    SDL_Delay(2100);
    t.pic.ui.step();
    EXPECT_GT(ps.thumbTime, bySize);
    t.local.masks[1].comps[0].type = kMaskWhole;  // no part needs picture colours
    t.pic.ui.step();
    const double last = ps.thumbTime;
    SDL_Delay(2100);
    t.pic.ui.step(2);
    EXPECT_EQ(ps.thumbTime, last);

    // Mask 1 goes away: its texture is deleted after 120 frames of the open panel.
    t.local.masks.pop_back();
    t.pic.ui.step(115);
    EXPECT_EQ(ps.maskThumbs.count("m1"), 1u);
    EXPECT_EQ(deletes, 0);
    t.pic.ui.step(10);
    EXPECT_EQ(ps.maskThumbs.count("m1"), 0u);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(ps.maskThumbs.count("m0"), 1u);
    // While the panel is closed nothing ages.
    ASSERT_TRUE(t.pic.openPanel("MASKS & LOCAL ADJUSTMENTS"));
    t.pic.ui.step(130);
    EXPECT_FALSE(t.tools.masksPanelOpen);
    EXPECT_EQ(ps.maskThumbs.count("m0"), 1u);
    EXPECT_EQ(deletes, 1);

    t.app.shutdown();
    EXPECT_TRUE(ps.maskThumbs.empty()) << "thumbnails are deleted while the context exists";
    EXPECT_GE(deletes, 4);
}

TEST(MasksPanel, OverlayKeysModesAndTheMaskShownAlone) {
    MasksFixture t;
    t.local.masks = {testMask("Left", kMaskRadial, 0.2f), testMask("Right", kMaskRadial, 0.8f)};
    t.local.selectedMask = 1;
    t.pic.ui.moveTo(ImVec2(700, 880));
    t.redraw();
    ASSERT_EQ(t.app.soloMaskIndex(), 1);
    auto px = t.pic.graded();
    const int y = kH / 2;
    EXPECT_GT(reddening(t.pic.gradedAt(px, kW * 8 / 10, y)), 60);  // red overlay on the selected mask
    EXPECT_LT(std::abs(reddening(t.pic.gradedAt(px, kW * 2 / 10, y))), 6);

    // The hovered row wins over the selection.
    ASSERT_TRUE(t.revealNth("##row", 0));
    t.pic.ui.moveTo(MasksFixture::centre(*t.nth("##row", 0)));
    t.pic.ui.step(3);
    EXPECT_EQ(t.app.soloMaskIndex(), 0);
    px = t.pic.graded();
    EXPECT_GT(reddening(t.pic.gradedAt(px, kW * 2 / 10, y)), 60);
    EXPECT_LT(std::abs(reddening(t.pic.gradedAt(px, kW * 8 / 10, y))), 6);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("masks_overlay_hover.png")));

    // O switches the overlay of the selected mask; nothing shows alone then.
    t.pic.ui.moveTo(ImVec2(700, 880));
    t.pic.ui.pressKey(ImGuiKey_O);
    EXPECT_FALSE(t.tools.overlayOn);
    t.pic.ui.step(3);
    EXPECT_EQ(t.app.soloMaskIndex(), -1);
    px = t.pic.graded();
    EXPECT_LT(std::abs(reddening(t.pic.gradedAt(px, kW * 8 / 10, y))), 6);
    t.pic.ui.pressKey(ImGuiKey_O);
    EXPECT_TRUE(t.tools.overlayOn);

    // Shift+O steps the colour and keeps the opacity.
    t.tools.overlayColour[3] = 0.4f;
    t.pic.ui.pressKey(ImGuiKey_O, ImGuiMod_Shift);
    EXPECT_FLOAT_EQ(t.tools.overlayColour[0], 0.2f);
    EXPECT_FLOAT_EQ(t.tools.overlayColour[1], 1.0f);
    EXPECT_FLOAT_EQ(t.tools.overlayColour[3], 0.4f);
    EXPECT_TRUE(t.tools.overlayOn);

    // Not while a text field has the keyboard.
    ASSERT_TRUE(t.doubleClickNth("##row", 0));
    ASSERT_EQ(t.app.gradePanels.renamingMask, 0);
    t.pic.ui.pressKey(ImGuiKey_O);
    EXPECT_TRUE(t.tools.overlayOn);
    t.pic.ui.pressKey(ImGuiKey_Enter);
    t.pic.ui.step(2);

    // The opacity row only for the two colour modes.
    EXPECT_NE(t.pic.item("##ovop"), nullptr);
    ASSERT_TRUE(t.pic.pick("##ovmode", "Image on black"));
    EXPECT_EQ(t.tools.overlayMode, 2);
    t.pic.ui.step(2);
    EXPECT_EQ(t.pic.item("##ovop"), nullptr);
    ASSERT_TRUE(t.pic.pick("##ovmode", "Colour on B&W"));
    EXPECT_EQ(t.tools.overlayMode, 1);
    t.pic.ui.step(2);
    EXPECT_NE(t.pic.item("##ovop"), nullptr);
    EXPECT_EQ(t.app.pipeline.overlayMode, 1);
    ASSERT_TRUE(t.pic.pick("##pins", "Pins: hidden"));
    EXPECT_EQ(t.tools.pinsMode, 2);
    ASSERT_TRUE(t.pic.pick("##pins", "Pins: selected mask"));
    EXPECT_EQ(t.tools.pinsMode, 1);

    // Closed panel: no mask shown alone.
    ASSERT_TRUE(t.pic.openPanel("MASKS & LOCAL ADJUSTMENTS"));
    t.pic.ui.step(3);
    EXPECT_FALSE(t.tools.masksPanelOpen);
    EXPECT_EQ(t.app.soloMaskIndex(), -1);
}

TEST(MasksPanel, PresetsAdjustmentsAndThePictureInsideTheMask) {
    MasksFixture t;
    t.tools.overlayOn = false;  // the adjustment alone on the picture
    t.local.masks = {testMask("Left", kMaskRadial, 0.25f)};
    t.local.selectedMask = 0;
    Mask& m = t.local.masks[0];
    m.adj.exposure = 1;
    m.adj.colorSat = 50;
    m.amount = 0.7f;
    t.pic.ui.step(2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.pic.pick("##adjpreset", "Warm up"));
    }
    EXPECT_FLOAT_EQ(m.adj.temp, 35);
    EXPECT_FLOAT_EQ(m.adj.exposure, 0);
    EXPECT_FLOAT_EQ(m.adj.colorSat, 0);
    EXPECT_FLOAT_EQ(m.adj.colorHue, 30);
    EXPECT_FLOAT_EQ(m.amount, 0.7f);
    EXPECT_EQ(adjPresets().size(), 14u);

    // The rows in the table's order with their value texts.
    m.adj = LocalAdjust{};
    m.adj.exposure = 0.5f;
    m.adj.noise = 42.9f;
    m.adj.texture = -12;
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("+0.50 EV"));
    EXPECT_TRUE(t.text.shows("42"));
    ASSERT_NE(t.pic.reveal("##atx"), nullptr);
    EXPECT_LT(t.pic.item("##atx")->y0, t.pic.item("##acl")->y0);  // texture before clarity
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("masks_adjustments.png")));

    // RESET ADJUSTMENTS##lm, then an exposure drag brightens the inside only.
    m.amount = 1.5f;
    ASSERT_TRUE(t.click("##RESET ADJUSTMENTS##lm"));
    EXPECT_FLOAT_EQ(m.adj.exposure, 0);
    EXPECT_FLOAT_EQ(m.adj.colorHue, 30);
    EXPECT_FLOAT_EQ(m.amount, 1);
    t.pic.ui.moveTo(ImVec2(700, 880));
    t.redraw();
    const auto before = t.pic.graded();
    ASSERT_TRUE(t.pic.dragSlider("##aex", 60));
    EXPECT_GT(m.adj.exposure, 0.2f);
    t.pic.ui.moveTo(ImVec2(700, 880));
    t.pic.ui.step(4);
    const auto after = t.pic.graded();
    const int y = kH / 2;
    EXPECT_GT(t.pic.gradedAt(after, kW / 4, y)[1], t.pic.gradedAt(before, kW / 4, y)[1] + 10);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(t.pic.gradedAt(after, kW * 9 / 10, y)[c], t.pic.gradedAt(before, kW * 9 / 10, y)[c], 1);
    // A right click restores the row's reset value.
    ASSERT_TRUE(t.pic.reveal("##aex"));
    ASSERT_TRUE(t.pic.ui.click("Controls", "##aex", 1));
    EXPECT_FLOAT_EQ(m.adj.exposure, 0);
}

TEST(MasksPanel, AMaskHandleDragsInThePreviewWithThePanelOpen) {
    MasksFixture t;
    t.local.masks = {testMask("Radial 1", kMaskRadial, 0.4f)};
    t.local.masks[0].comps[0].cy = 0.5f;
    t.local.selectedMask = 0;
    t.local.selectedPart = 0;
    t.pic.ui.step(3);
    ASSERT_TRUE(t.tools.masksPanelOpen);
    const PreviewState& view = t.app.previewState;
    ASSERT_GT(view.picW, 10);
    const auto at = [&](float u, float v) { return ImVec2(view.picX + u * view.picW, view.picY + v * view.picH); };
    const size_t undoBefore = t.app.undoHistory.size();
    // The centre handle of the selected radial part (left of the middle: the
    // floating Effects window covers the right of the preview).
    const ImVec2 from = at(0.4f, 0.5f), to = at(0.25f, 0.4f);
    t.pic.ui.moveTo(from);
    t.pic.ui.mouseDown();
    for (int i = 1; i <= 6; ++i) t.pic.ui.moveTo(ImVec2(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
    t.pic.ui.mouseUp();
    t.pic.ui.step(2);
    EXPECT_NEAR(t.local.masks[0].comps[0].cx, 0.25f, 0.01f);
    EXPECT_NEAR(t.local.masks[0].comps[0].cy, 0.4f, 0.01f);
    EXPECT_EQ(t.app.undoHistory.size(), undoBefore + 1);
    // The panel's rows follow the handle.
    EXPECT_TRUE(t.text.shows("0.25"));
}

namespace {

// The panel's texture, rows top first as uploaded.
std::vector<uint8_t> panelPixels(const ScopePanel& p) {
    std::vector<uint8_t> out(static_cast<size_t>(p.texWidth) * p.texHeight * 4);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

}  // namespace

// The scopes are of the graded picture: the overlay of the selected mask,
// drawn into the photo's render (the default right after a mask is made),
// leaves the picture the scopes read, and the images of the docked strip and
// of a floating scope, as they are with the overlay off. A radial and a
// whole-picture mask, in the colour overlay and in a mode that replaces the
// picture.
TEST(MasksPanel, TheMaskOverlayStaysOutOfTheScopes) {
    MasksFixture t;
    ASSERT_TRUE(t.pic.session.started);
    App& app = t.app;
    app.addFloatingScope(kScopeHistogram);
    ASSERT_EQ(app.scopePanels.size(), 2u);
    app.scopePanels[0].kind = kScopeLumaWaveform;
    app.scopePanels[0].dirty = true;
    t.pic.ui.moveTo(ImVec2(700, 880));
    // The scopes' picture and both panels' images of a new render.
    struct ScopeData {
        std::vector<uint8_t> picture, docked, floating, preview;
    };
    const auto render = [&] {
        ScopeData d;
        const auto before = app.scopePicture;
        app.needsRedraw = true;
        for (int i = 0; i < 2000 && (app.scopePicture == before || app.pipeline.readFence); ++i) t.pic.ui.step();
        EXPECT_NE(app.scopePicture, before) << "no new scope picture";
        if (app.scopePicture == before) return d;
        t.pic.ui.step();
        for (int i = 0; i < 2000 && app.scopesAwaitingImages(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            t.pic.ui.step();
        }
        d.picture = *app.scopePicture;
        d.docked = panelPixels(app.scopePanels[0]);
        d.floating = panelPixels(app.scopePanels[1]);
        d.preview = t.pic.graded();
        return d;
    };
    const struct {
        const char* name;
        int kind;
        int overlayMode;
    } cases[] = {{"radial, colour overlay", kMaskRadial, 0},
                 {"whole picture, colour overlay", kMaskWhole, 0},
                 {"radial, image on black", kMaskRadial, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mask mask = testMask("M", c.kind);
        mask.adj.exposure = 0.7f;
        t.local.masks = {mask};
        t.local.selectedMask = 0;
        t.tools.overlayMode = c.overlayMode;
        t.tools.overlayOn = false;
        const ScopeData plain = render();
        ASSERT_EQ(app.soloMaskIndex(), -1);
        t.tools.overlayOn = true;
        const ScopeData shown = render();
        ASSERT_EQ(app.soloMaskIndex(), 0);
        ASSERT_FALSE(plain.picture.empty());
        EXPECT_NE(shown.preview, plain.preview) << "the preview shows the overlay";
        EXPECT_TRUE(shown.picture == plain.picture) << "the scopes' picture";
        EXPECT_TRUE(shown.docked == plain.docked) << "the docked waveform";
        EXPECT_TRUE(shown.floating == plain.floating) << "the floating histogram";
    }
}
