// The Masks tab in the real App: where each add button puts its mask per clip
// kind, the switches offered per kind, the rows per mask type, the viewer's
// mask, the list buttons, long names, the masks of a clip and of a graphics
// layer in the composed frame against their CPU raster, and the tooltips of
// the layer tabs' switches.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "graphics/clip_masks.h"
#include "render/vector/clip_mask_raster.h"
#include "tests/ui/layer_tabs_fixture.h"

using layer_tabs::kTab;
using motion_ui::hasText;

namespace {

// Fixture for the Masks tab tests. Its lookups search the items logged for the last drawn frame,
// so after a change to the model a step has to run before they see the result. offReference checks
// composed pixels against the same mask raster the CPU computes.
class MasksTab : public layer_tabs::LayerTabs {
protected:
    // The header of mask n.
    const ui_log::Item* header(size_t n) {
        // A header is recognised by the seven characters "###mask" at the end of its label, with
        // at least one character before them, so the name and state shown in front can change. n
        // counts from 0 in logged order; with too few headers the result is null.
        size_t seen = 0;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(kTab, 0) == 0 && it.label.size() > 7 &&
                it.label.compare(it.label.size() - 7, 7, "###mask") == 0 && seen++ == n)
                return &it;
        return nullptr;
    }
    // The combo of mask n (its id under the mask's scope in the tab body).
    const ui_log::Item* maskCombo(int n, const char* label) {
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (it.window.rfind(kTab, 0) != 0 || it.window.find("/##t6") == std::string::npos) continue;
            // The "Mode" label is the same for each mask, so the combo is found by id. This
            // repeats how ImGui nests ids: window name, then the integer n pushed as a scope, then
            // the label. Another id level around the combo in the tab would make this lookup
            // return null.
            const ImGuiID scope = ImHashData(&n, sizeof(int), ImHashStr(it.window.c_str()));
            if (it.id == ImHashStr(label, 0, scope)) return &it;
        }
        return nullptr;
    }
    bool pickInCombo(const ui_log::Item* combo, std::string_view entry) {
        if (!pressAt(combo)) return false;
        // The popup's entries are in the log only once the press has opened the combo, so the log
        // is read again here. The entry must match exactly; without a match nothing is chosen and
        // the result is false.
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label == entry) return pressAt(&it);
        return false;
    }
    // Pixels of the composed frame that differ from the unmasked frame
    // times the CPU raster of the clip's masks (m: mask space to canvas) by
    // more than 8 levels in a channel.
    long offReference(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& unmasked, const Clip& c,
                      const Mat2D& m, int w, int h) {
        // Multiplying by the mask is right only where black lies behind the clip. Example: an
        // unmasked channel of 200 under mask value 128 should give about 100.4, so 108 passes and
        // 109 counts as off. A pixel counts once however many channels differ, and alpha is not
        // compared.
        std::vector<uint8_t> mask;
        renderClipMasks(c.masks, static_cast<double>(clipFrameOf(c)), w, h, m, mask);
        long n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The mask raster is indexed top row first while both frames start at the bottom.
                // With h = 180, mask row 0 is compared with frame row 179.
                const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;  // read back bottom row first
                const float k = mask[static_cast<size_t>(y) * w + x] / 255.0f;
                bool off = false;
                for (int ch = 0; ch < 3; ++ch) off |= std::abs(frame[i + ch] - unmasked[i + ch] * k) > 8;
                n += off;
            }
        return n;
    }
    int64_t clipFrameOf(const Clip& c) const { return vm.clipFrameAtPlayhead(c); }
    // Adds a clip over 0 to 100 with the given source size; 0 x 0 is the case of a clip whose
    // source size is not known.
    int media(int32_t srcW, int32_t srcH, bool adjustment = false) {
        return addClip(0, 100, [&](Clip& c) {
            c.srcW = srcW;
            c.srcH = srcH;
            c.adjustment = adjustment;
        });
    }
};

TEST_F(MasksTab, AddButtonsPlaceMasksPerClipKind) {
    const int video = media(1920, 1080);
    const int unsized = media(0, 0);
    const int adjustment = media(640, 480, true);
    vm.playhead = 10;
    struct Case {
        const char* what;
        int id;
        float cx, cy, w, h;
    };
    // A new mask sits in the middle at half the width and height: 1920 x 1080 gives centre 960,
    // 540 and size 960 x 540. The 640 x 480 adjustment clip expects the same numbers, so its own
    // source size must not be used.
    const Case cases[] = {
        {"video", video, 960, 540, 960, 540},
        {"no source size", unsized, 960, 540, 960, 540},
        {"adjustment", adjustment, 960, 540, 960, 540},
    };
    for (const Case& c : cases) {
        show(c.id, 6);
        ASSERT_EQ(selectedTab(), 6) << c.what;
        ASSERT_TRUE(pressInTab("Rectangle")) << c.what;
        ASSERT_EQ(clip(c.id).masks.size(), 1u) << c.what;
        const ClipMask& m = clip(c.id).masks[0];
        EXPECT_FLOAT_EQ(m.posX.v, c.cx) << c.what;
        EXPECT_FLOAT_EQ(m.posY.v, c.cy) << c.what;
        EXPECT_FLOAT_EQ(m.width.v, c.w) << c.what;
        EXPECT_FLOAT_EQ(m.height.v, c.h) << c.what;
        EXPECT_EQ(vm.canvasEdit.selectedMask, 0) << c.what;
    }
    // The source size is changed under an existing mask: the next one must use the new size, 800 /
    // 2 = 400 for both centre and width. It is appended behind the rectangle, hence index 1.
    clip(video).srcW = 800;
    clip(video).srcH = 600;
    show(video, 6);
    // Switched on beforehand so that finding it off afterwards shows that the button ended pen
    // mode.
    vm.canvasEdit.penMode = true;
    ASSERT_TRUE(pressInTab("Pen path"));
    EXPECT_FLOAT_EQ(clip(video).masks[1].posX.v, 400);
    EXPECT_FLOAT_EQ(clip(video).masks[1].width.v, 400);
    EXPECT_EQ(vm.canvasEdit.selectedMask, 1);
    EXPECT_FALSE(vm.canvasEdit.penMode);
    EXPECT_EQ(clip(video).masks[1].type, 4);

    // A shape layer: its content's middle and 0.8 of its size; an empty one
    // the layer origin and 400 x 300.
    const int shape = layer(2, 6);
    // s refers into the shapes vector, which is cleared further down, so it must not be used after
    // that. The width and height are copied for the expected 0.8 factors.
    const GfxShape& s = gfx(shape).shapes[0];
    const float w = s.width.v, h = s.height.v;
    ASSERT_TRUE(pressInTab("Ellipse"));
    ASSERT_EQ(clip(shape).masks.size(), 1u);
    EXPECT_NEAR(clip(shape).masks[0].posX.v, 0, 1e-3);
    EXPECT_NEAR(clip(shape).masks[0].width.v, 0.8f * w, 1e-2);
    EXPECT_NEAR(clip(shape).masks[0].height.v, 0.8f * h, 1e-2);
    gfx(shape).shapes.clear();
    driver.step(2);
    ASSERT_TRUE(pressInTab("Radial gradient"));
    EXPECT_EQ(clip(shape).masks[1].type, 6);
    EXPECT_FLOAT_EQ(clip(shape).masks[1].width.v, 400);
    EXPECT_FLOAT_EQ(clip(shape).masks[1].height.v, 300);
    EXPECT_TRUE(hasText("Masks are drawn in the layer's own space and move with it."));
}

TEST_F(MasksTab, SwitchesPerClipKindAndRowsPerType) {
    const int video = media(1920, 1080);
    const int adjustment = media(1920, 1080, true);
    show(video, 6);
    EXPECT_TRUE(hasText("No masks yet."));
    EXPECT_TRUE(hasText("Masks are drawn in the clip's own pixels"));
    size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Masks limit the clip grade (instead of cutting out)"));
    EXPECT_TRUE(clip(video).masksLimitGrade);
    ASSERT_TRUE(pick({"Track matte"}, "Luma matte (layer above)"));
    EXPECT_EQ(clip(video).matte, 3);
    // The checkbox and the combo choice are one undo step each.
    EXPECT_EQ(undoSteps(), steps + 2);
    show(adjustment, 6);
    EXPECT_TRUE(hasText("Masks limit where the adjustment layer applies (picture pixels)."));
    EXPECT_EQ(inTab("Masks limit the clip grade (instead of cutting out)"), nullptr);
    EXPECT_EQ(byId({"Track matte"}), nullptr);
    const int shape = layer(2, 6);
    EXPECT_EQ(inTab("Masks limit the clip grade (instead of cutting out)"), nullptr);
    EXPECT_NE(byId({"Track matte"}), nullptr);

    // Each type's rows, with the header open.
    struct Case {
        int type;
        const char* has;
        const char* hasNot;
    };
    // Each case pairs a row that must be drawn for the type with one that belongs to other types,
    // so a tab that drew all rows for all masks would fail.
    const Case cases[] = {
        {0, "Roundness", "Points"},        {1, "Rotation", "Roundness"},    {2, "Points", "Inner radius"},
        {3, "Inner radius", "Midpoint"},   {4, "Closed##mp", "Points"},     {5, "Midpoint", "Feather"},
        {6, "Centre opacity", "Expansion"},
    };
    for (const Case& c : cases) {
        clip(shape).masks.assign(1, makeClipMask(c.type, 0, 0, 100, 100));
        driver.step(2);
        // "Mask opacity" is expected for each type, which makes it the sign that the header is
        // open. The header may still be open from the previous case, and pressing it then would
        // close it.
        if (!inTab("Mask opacity")) {
            ASSERT_TRUE(pressAt(header(0))) << c.type;
        }
        EXPECT_NE(inTab("Mask opacity"), nullptr) << c.type;
        EXPECT_NE(inTab(c.has), nullptr) << c.type << " " << c.has;
        EXPECT_EQ(inTab(c.hasNot), nullptr) << c.type << " " << c.hasNot;
    }
    // The pen path: "Closed" on the default path and every key.
    clip(shape).masks.assign(1, makeClipMask(4, 0, 0, 100, 100));
    // Two keys are made so that the loop over the keys below has something to check: closing or
    // opening the path must reach the default path and the keys alike.
    clip(shape).masks[0].path.toggleKey(0);
    clip(shape).masks[0].path.toggleKey(9);
    driver.step(2);
    EXPECT_TRUE(hasText("Mask path: 4 points"));
    ASSERT_TRUE(pressInTab("Closed##mp"));
    EXPECT_FALSE(clip(shape).masks[0].path.value.closed);
    for (const PathKey& k : clip(shape).masks[0].path.keys) EXPECT_FALSE(k.path.closed);
    // The pen switch changes the state of the viewer and not the clip, so unlike the "Closed" box
    // it must leave the undo count as it is.
    steps = undoSteps();
    ASSERT_TRUE(pressInTab("Pen: click in the viewer adds points"));
    EXPECT_TRUE(vm.canvasEdit.penMode);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(MasksTab, ListButtonsAndTheViewersMask) {
    const int video = media(1920, 1080);
    for (const char* name : {"A", "B", "C"}) {
        ClipMask m = makeClipMask(0, 100, 100, 50, 50);
        m.name = name;
        clip(video).masks.push_back(m);
    }
    clip(video).masks[2].inverted = true;
    clip(video).masks[2].enabled = false;
    show(video, 6);
    EXPECT_TRUE(hasText("C  [Add, inverted] (off)"));
    ASSERT_TRUE(pressAt(header(1)));
    EXPECT_EQ(vm.canvasEdit.selectedMask, 1) << "a click on a header chooses the viewer's mask";
    EXPECT_NE(inTab("Editing in viewer"), nullptr);
    // Choosing A turns B's button back from "Editing in viewer" to "Edit in viewer", which is the
    // label the next press looks for.
    ASSERT_TRUE(pressAt(header(0)));
    EXPECT_EQ(vm.canvasEdit.selectedMask, 0);
    // Mask B is open, showing "Edit in viewer".
    ASSERT_TRUE(pressInTab("Edit in viewer"));
    EXPECT_EQ(vm.canvasEdit.selectedMask, 1);

    // Up moves the second to the top and selects it.
    ASSERT_TRUE(pressInTab("Up", 0));  // the first mask has none
    // The order is now B, A, C and the selection follows B to index 0. "Down" then takes B back to
    // index 1, giving A, B, C.
    ASSERT_EQ(clip(video).masks[0].name, "B");
    EXPECT_EQ(vm.canvasEdit.selectedMask, 0);
    // The list has to be drawn in its new order before the next button is looked up by its
    // position.
    driver.step(2);
    ASSERT_TRUE(pressInTab("Down", 0));
    EXPECT_EQ(clip(video).masks[1].name, "B");
    EXPECT_EQ(vm.canvasEdit.selectedMask, 1);
    driver.step(2);
    // The second "Duplicate" belongs to B. The copy goes right behind its source: A, B, B copy, C.
    ASSERT_TRUE(pressInTab("Duplicate", 1));
    ASSERT_EQ(clip(video).masks.size(), 4u);
    EXPECT_EQ(clip(video).masks[2].name, "B copy");
    driver.step(2);
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressInTab("Delete", 1));
    EXPECT_EQ(clip(video).masks.size(), 3u);
    // Deleting clears the selection instead of passing it to the mask that moves into the freed
    // place.
    EXPECT_EQ(vm.canvasEdit.selectedMask, -1);
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(MasksTab, LongNamesEditWholeAndMasksCutTheFrame) {
    // Canvas and clip have the same size, so the unmasked clip fills the frame: at least 51840 of
    // its 57600 pixels must be lit. The half-size rectangle covers 160 x 90 = 14400, well inside
    // the limits of 8640 and 23040 that a full frame would give.
    vm.timeline.width = 320;
    vm.timeline.height = 180;
    const int video = media(320, 180);
    show(video, 6);
    const long whole = lit(composed(10, 320, 180));
    ASSERT_GT(whole, 320 * 180 * 9 / 10);
    ASSERT_TRUE(pressInTab("Rectangle"));
    driver.step(2);
    const long masked = lit(composed(10, 320, 180));
    EXPECT_LT(masked, whole * 4 / 10) << "a half-size rectangle keeps about a quarter";
    EXPECT_GT(masked, whole * 15 / 100);
    ASSERT_TRUE(pressInTab("Masks limit the clip grade (instead of cutting out)"));
    EXPECT_EQ(lit(composed(10, 320, 180)), whole) << "limiting the grade cuts nothing";

    // 99 two-byte characters and one of three bytes make 201 bytes. An edit buffer that held only
    // 200 would cut the last character apart, so the test needs multi-byte text of just this
    // length.
    std::string longName;
    while (longName.size() < 198) longName += "\xc3\xa9";
    longName += "\xe2\x82\xac";
    clip(video).masks[0].name = longName;
    driver.step(2);
    if (!inTab("##mn")) {
        ASSERT_TRUE(pressAt(header(0)));
    }
    ASSERT_TRUE(pressAt(reach(kTab, "##mn")));
    // A click leaves the caret where the mouse hit the text; End puts it behind the last character
    // so that the "!" is appended.
    driver.pressKey(ImGuiKey_End);
    driver.type("!");
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    EXPECT_EQ(clip(video).masks[0].name, longName + "!");
    std::string error;
    ASSERT_TRUE(vm.loadProject(vm.projectJson(), error)) << error;
    // Loading replaces the project's contents, so the clip is looked up again by its id instead of
    // through an older reference.
    EXPECT_EQ(vm.timeline.findClip(video)->masks[0].name, longName + "!");
}

// A mask on a rotated shape layer, added by its button, cuts the layer in
// the layer's own space: the composed frame is the unmasked one times the
// CPU raster of the mask through the layer transform.
TEST_F(MasksTab, AMaskOnAGraphicsLayerCutsItInItsOwnSpace) {
    vm.timeline.width = 320;
    vm.timeline.height = 180;
    const int id = layer(2, 6);
    GfxShape& s = gfx(id).shapes[0];
    // The rotation is what separates the layer's space from the canvas: without it, a mask wrongly
    // drawn in canvas directions could still match.
    s.width.v = 240;
    s.height.v = 130;
    gfx(id).xf.rotation.v = 25;
    driver.step(2);
    const std::vector<uint8_t> unmasked = composed(50, 320, 180);
    ASSERT_GT(lit(unmasked), 15000);
    struct Case {
        const char* button;
        int type;
    };
    for (const Case& c : {Case{"Rectangle", 0}, Case{"Star", 3}, Case{"Linear gradient", 5}}) {
        // Each button starts from an empty list, so masks[0] is the one it has just added.
        clip(id).masks.clear();
        driver.step(2);
        ASSERT_TRUE(pressInTab(c.button)) << c.button;
        ASSERT_EQ(clip(id).masks.size(), 1u) << c.button;
        EXPECT_EQ(clip(id).masks[0].type, c.type);
        const std::vector<uint8_t> masked = composed(50, 320, 180);
        EXPECT_LT(lit(masked), lit(unmasked) * 95 / 100) << c.button;
        EXPECT_GT(lit(masked), lit(unmasked) * 15 / 100) << c.button;
        // The transform is taken at frame 0 although the frame is composed at 50. That holds only
        // while the layer's transform has no keyframes.
        const Mat2D layerToCanvas = graphicsTransformAt(*clip(id).gfx, 0, vm.timeline.fps());
        EXPECT_EQ(offReference(masked, unmasked, clip(id), layerToCanvas, 320, 180), 0) << c.button;
        // The same mask unrotated, about the canvas middle, would not match.
        EXPECT_GT(offReference(masked, unmasked, clip(id), Mat2D::translation(160, 90), 320, 180), 500) << c.button;
    }
}

// "On", "Inverted" and "Mode" through the mask rows, each one undo step,
// each visible in the composed frame as the CPU raster of the masks says.
TEST_F(MasksTab, OnInvertedAndModeShowInTheFrame) {
    vm.timeline.width = 320;
    vm.timeline.height = 180;
    const int video = media(320, 180);
    // The reference raster evaluates the masks at the playhead, so it has to be the frame that is
    // passed to composed().
    vm.playhead = 10;
    show(video, 6);
    const std::vector<uint8_t> unmasked = composed(10, 320, 180);
    ASSERT_TRUE(pressInTab("Rectangle"));
    ASSERT_TRUE(pressInTab("Ellipse"));
    ASSERT_EQ(clip(video).masks.size(), 2u);
    // Both masks are 160 wide, so the rectangle spans 40 to 200 and the ellipse 120 to 280. The
    // shared strip from 120 to 200 is what lets the modes give different pictures.
    clip(video).masks[0].posX.v = 120;  // overlapping, side by side
    clip(video).masks[1].posX.v = 200;
    driver.step(2);
    // Both headers must be open, because the steps below find the second mask's switches as the
    // second item with the same label.
    ASSERT_TRUE(pressAt(header(0)));
    ASSERT_TRUE(pressAt(header(1)));
    ASSERT_NE(inTab("Inverted", 1), nullptr) << "both masks open";
    const Mat2D same = vm.clipCanvasTransform(clip(video), 10);  // the clip's pixels on the canvas
    long before = lit(composed(10, 320, 180));
    EXPECT_EQ(offReference(composed(10, 320, 180), unmasked, clip(video), same, 320, 180), 0);

    struct Step {
        const char* what;
        std::function<bool()> act;
        std::function<bool(const Clip&)> done;
        const char* header;  // the second mask's header afterwards
    };
    // The steps build on each other: each starts from the state the one before left, so their
    // order matters. The header text is the second mask's even in the step that switches off the
    // first.
    const Step steps[] = {
        {"inverted", [&] { return pressInTab("Inverted", 1); }, [](const Clip& c) { return c.masks[1].inverted; },
         "Ellipse mask  [Add, inverted]"},
        {"subtract", [&] { return pickInCombo(maskCombo(1, "Mode"), "Subtract"); },
         [](const Clip& c) { return c.masks[1].mode == 1; }, "Ellipse mask  [Subtract, inverted]"},
        {"upright", [&] { return pressInTab("Inverted", 1); }, [](const Clip& c) { return !c.masks[1].inverted; },
         "Ellipse mask  [Subtract]"},
        {"intersect", [&] { return pickInCombo(maskCombo(1, "Mode"), "Intersect"); },
         [](const Clip& c) { return c.masks[1].mode == 2; }, "Ellipse mask  [Intersect]"},
        {"first off", [&] { return pressInTab("On", 0); }, [](const Clip& c) { return !c.masks[0].enabled; },
         "Ellipse mask  [Intersect]"},
        {"second off", [&] { return pressInTab("On", 1); }, [](const Clip& c) { return !c.masks[1].enabled; },
         "Ellipse mask  [Intersect] (off)"},
    };
    for (const Step& st : steps) {
        const size_t undo = undoSteps();
        ASSERT_TRUE(st.act()) << st.what;
        ASSERT_TRUE(st.done(clip(video))) << st.what;
        EXPECT_EQ(undoSteps(), undo + 1) << st.what;
        EXPECT_TRUE(hasText(st.header)) << st.what;
        const std::vector<uint8_t> frame = composed(10, 320, 180);
        // The count is compared with that of the previous step, not with the unmasked frame, so
        // each step must change how many pixels are lit.
        EXPECT_NE(lit(frame), before) << st.what << " changes the picture";
        before = lit(frame);
        EXPECT_EQ(offReference(frame, unmasked, clip(video), same, 320, 180), 0) << st.what;
    }
    EXPECT_EQ(before, lit(unmasked)) << "with both masks off nothing is cut";
}

// The tooltips of the three tabs' switches.
using LayerTabTooltips = layer_tabs::LayerTabs;

TEST_F(LayerTabTooltips, SwitchesExplainThemselves) {
    struct Case {
        int tab;
        const char* label;  // the last item so labelled; empty: the combo
        const char* tip;
    };
    const Case cases[] = {
        {4, "Even-odd rule", "Overlapping parts become holes"},
        {4, "Trim paths", "Draw only part of the outline: keyframe End to draw it on"},
        {5, "Anchor to the centre of the content",
         "Rotation and scale then work around the middle of the text / shapes"},
        {5, "Motion blur", "Moving parts are smeared over the shutter time (renders several times: slower)"},
        {6, "", "this clip shows only where that one is opaque (alpha) or bright (luma)."},
    };
    const int id = layer(2, 4);
    for (const Case& c : cases) {
        show(id, c.tab);
        // The tip must be absent while the pointer is elsewhere; otherwise text that is drawn all
        // the time would pass the check after hovering.
        park();
        EXPECT_FALSE(hasText(c.tip)) << c.tip;
        const ui_log::Item* it = nullptr;
        if (*c.label) {
            const auto all = itemsLabelled(kTab, c.label);
            // A label can occur more than once in the tab and the last one is the switch. The
            // empty list is handled first because size() - 1 would wrap around to a huge index.
            it = all.empty() ? nullptr : reach(kTab, c.label, all.size() - 1);
        } else {
            it = byId({"Track matte"});
        }
        ASSERT_NE(it, nullptr) << c.tip;
        driver.moveTo(motion_ui::centre(*it));
        driver.step(2);
        EXPECT_TRUE(hasText(c.tip)) << c.tip << "\n" << ui_log::lastFrameText();
    }
}

}  // namespace
