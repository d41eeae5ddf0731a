// The on-picture handles on the real App: the vignette handles of the open
// VIGNETTE panel in the preview (centre, width, height, knob, selection, the
// undo step of a drag and the picture following it), and the leak, flare,
// shader-mouse and mask-pin groups drawn over a picture rectangle of a test
// window until their panels raise their flags in the column.
#include <gtest/gtest.h>

#include <cmath>

#include "photo_ui/preview/brush_paint.h"
#include "photo_ui/preview/canvas_gizmos.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "tests/ui/opened_picture.h"
#include "timeline/param_path.h"

namespace {

using ui_test::OpenedPicture;

struct Handles {
    OpenedPicture pic;
    App& app = pic.app();
    PreviewState& view = app.previewState;

    // Screen point of an output-frame position in the single view.
    ImVec2 onPicture(float u, float v) const { return ImVec2(view.picX + u * view.picW, view.picY + v * view.picH); }
    void drag(ImVec2 from, ImVec2 to, ImGuiKeyChord held = 0) {
        pic.ui.moveTo(from);
        if (held) pic.ui.keyDown(static_cast<ImGuiKey>(held));
        pic.ui.mouseDown();
        for (int i = 1; i <= 6; ++i)
            pic.ui.moveTo(ImVec2(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
        pic.ui.mouseUp();
        if (held) pic.ui.keyUp(static_cast<ImGuiKey>(held));
        pic.ui.step(2);
    }
};

}  // namespace

TEST(CanvasHandles, VignetteHandlesInThePreview) {
    Handles t;
    ASSERT_TRUE(t.pic.openPanel("VIGNETTE"));
    t.pic.ui.step(2);
    GradeState& g = t.app.grade;
    g.vignette.strength = 0.8f;
    g.vignette.midpoint = 0.5f;
    t.app.needsRedraw = true;
    t.pic.ui.step(3);
    ASSERT_GT(t.view.picW, 10);
    const auto before = t.pic.graded();
    const size_t undoBefore = t.app.undoHistory.size();

    // The centre follows the mouse with the grab offset; the ending frame records one step.
    // (Left of the middle: the floating Effects window covers the right of the preview.)
    t.drag(t.onPicture(0.51f, 0.5f), t.onPicture(0.31f, 0.4f));
    EXPECT_NEAR(g.vignette.cx, 0.3f, 0.01f);
    EXPECT_NEAR(g.vignette.cy, 0.4f, 0.01f);
    EXPECT_EQ(t.app.undoHistory.size(), undoBefore + 1);
    for (int i = 0; i < 20 && t.app.needsRedraw; ++i) t.pic.ui.step();
    EXPECT_NE(t.pic.graded(), before);  // the picture follows
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("handles_vignette.png")));

    // Width handle at (cx + rx, cy) in the output frame: to the centre gives the floor, far the ceiling.
    const float A = 320.0f / 200.0f;
    const float rx = (1 - g.vignette.midpoint) * g.vignette.ratioX * 0.5f;
    t.drag(t.onPicture(g.vignette.cx + rx, g.vignette.cy), t.onPicture(g.vignette.cx, g.vignette.cy));
    EXPECT_FLOAT_EQ(g.vignette.ratioX, 0.05f);
    const float rx2 = (1 - g.vignette.midpoint) * g.vignette.ratioX * 0.5f;
    t.drag(t.onPicture(g.vignette.cx + rx2, g.vignette.cy), ImVec2(t.view.picX + t.view.picW * 4, t.onPicture(0, g.vignette.cy).y));
    EXPECT_FLOAT_EQ(g.vignette.ratioX, 3.0f);
    g.vignette.ratioX = 1.0f;
    t.pic.ui.step();

    // Height handle at (cx, cy - ry): ratioY = |Y| x 2 / m.
    const float ry = (1 - g.vignette.midpoint) * g.vignette.ratioY * 0.5f;
    t.drag(t.onPicture(g.vignette.cx, g.vignette.cy - ry), t.onPicture(g.vignette.cx, g.vignette.cy - 0.1f));
    EXPECT_NEAR(g.vignette.ratioY, 0.1f * 2 / 0.5f, 0.02f);
    // The knob above it: a drag to the right of the centre turns by -90 degrees; Shift snaps to 15.
    const float ry2 = (1 - g.vignette.midpoint) * g.vignette.ratioY * 0.5f;
    t.drag(t.onPicture(g.vignette.cx, g.vignette.cy - ry2 - 0.06f), t.onPicture(g.vignette.cx + 0.2f, g.vignette.cy));
    EXPECT_NEAR(g.vignette.angle, -90.0f, 1.0f);
    (void)A;

    // An added vignette: a click on its centre selects it.
    Vignette second;
    second.cx = 0.2f, second.cy = 0.7f;
    g.vignettes.push_back(second);
    t.pic.ui.step(2);
    t.drag(t.onPicture(0.2f, 0.7f), t.onPicture(0.25f, 0.7f));
    EXPECT_EQ(g.vignetteSel, 1);
    EXPECT_NEAR(g.vignettes[0].cx, 0.25f, 0.01f);

    // With a crop, positions sit relative to the crop rectangle.
    g.crop.active = true;
    g.crop.x = 0.5f, g.crop.y = 0.0f, g.crop.w = 0.5f, g.crop.h = 1.0f;
    g.vignette.cx = g.vignette.cy = 0.5f;
    g.vignetteSel = 0;
    t.pic.ui.step(3);
    t.drag(t.onPicture(0.51f, 0.5f), t.onPicture(0.61f, 0.5f));
    EXPECT_NEAR(g.vignette.cx, 0.6f, 0.01f);
    g.crop = CropSettings{};
    t.pic.ui.step();
}

namespace {

// A test window showing the graded picture with the handles over it, as the
// single view will once the leak, flare, shader and mask panels raise their flags.
struct HandleWindow {
    Handles& t;
    bool changed = false, consumed = false;
    std::function<void(CanvasToolState&)> raise;
    GradeKeyHooks* hooks = nullptr;  // published in the frame, as the video side will
    ImVec2 pos{400, 200}, size{480, 300};
    explicit HandleWindow(Handles& handles, std::function<void(CanvasToolState&)> flags) : t(handles), raise(flags) {
        t.app.extraInterface = [this] {
            ImGui::SetNextWindowPos(ImVec2(pos.x - 8, pos.y - 8));
            ImGui::SetNextWindowSize(ImVec2(size.x + 16, size.y + 16));
            ImGui::Begin("##handles", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
            ImGui::SetCursorScreenPos(pos);
            ImGui::InvisibleButton("##pic", size);
            raise(canvasToolState());
            *gradeKeyHooks() = hooks;
            changed = drawCanvasGizmosInView(t.app.grade, ImGui::GetWindowDrawList(), pos, size, 0, 0, 1, 1, 320,
                                             200, consumed);
            *gradeKeyHooks() = nullptr;
            ImGui::End();
        };
    }
    ~HandleWindow() { t.app.extraInterface = nullptr; }
    ImVec2 at(float u, float v) const { return ImVec2(pos.x + u * size.x, pos.y + v * size.y); }
};

}  // namespace

TEST(CanvasHandles, LeakFlareShaderAndMaskGroups) {
    Handles t;
    GradeState& g = t.app.grade;
    g.effects.leak.on = true;
    g.effects.leak.gen[1].on = true;
    g.effects.flare.on = true;
    g.effects.flare.lights.push_back(FlareLight{});
    HandleWindow w(t, [](CanvasToolState& s) {
        s.leaksPanelOpen = true;
        s.flarePanelOpen = true;
    });
    t.pic.ui.step(2);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("handles_leak_flare.png")));

    // Leak squares follow unclamped.
    const LeakGenerator g1 = g.effects.leak.gen[1];
    t.drag(w.at(g1.x, g1.y), w.at(1.3f, -0.2f));
    EXPECT_NEAR(g.effects.leak.gen[1].x, 1.3f, 0.01f);
    EXPECT_NEAR(g.effects.leak.gen[1].y, -0.2f, 0.01f);

    // Flare lights: a click selects, the hook receives the paths.
    std::vector<std::string> paths;
    GradeKeyHooks hooks;
    hooks.valueChanged = [&](const std::string& path, float) { paths.push_back(path); };
    w.hooks = &hooks;
    t.drag(w.at(0.3f, 0.3f), w.at(0.1f, 0.9f));
    w.hooks = nullptr;
    EXPECT_EQ(g.effects.flare.selectedLight, 1);
    EXPECT_NEAR(g.effects.flare.lights[0].x, 0.1f, 0.01f);
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[0], "flare.L0.x");
    EXPECT_EQ(paths[1], "flare.L0.y");
    t.drag(w.at(g.effects.flare.x, g.effects.flare.y), w.at(-0.5f, 0.5f));
    EXPECT_EQ(g.effects.flare.selectedLight, 0);
    EXPECT_NEAR(g.effects.flare.x, -0.5f, 0.01f);

    // One hovered handle at a time: two leak squares on one spot, the first wins.
    g.effects.leak.gen[1].x = g.effects.leak.gen[0].x = 0.5f;
    g.effects.leak.gen[1].y = g.effects.leak.gen[0].y = 0.6f;
    t.drag(w.at(0.5f, 0.6f), w.at(0.55f, 0.6f));
    EXPECT_NEAR(g.effects.leak.gen[0].x, 0.55f, 0.01f);
    EXPECT_NEAR(g.effects.leak.gen[1].x, 0.5f, 1e-6f);
}

TEST(CanvasHandles, ShaderMousePadAndMaskPins) {
    Handles t;
    GradeState& g = t.app.grade;
    ShaderEffect shader;
    shader.code = "void mainImage(out vec4 c, in vec2 p) { c = vec4(iMouse.xy / iResolution.xy, 0, 1); }";
    g.effects.shaders.push_back(shader);
    int mouseShader = 0;
    HandleWindow w(t, [&](CanvasToolState& s) {
        s.shadersPanelOpen = mouseShader >= 0;
        s.mouseShader = mouseShader;
    });
    t.pic.ui.step(2);
    // The whole picture is the pad, y counted upwards; the click point stays unclamped.
    t.pic.ui.moveTo(w.at(0.25f, 0.75f));
    t.pic.ui.mouseDown();
    EXPECT_TRUE(g.effects.shaders[0].mouseDown);
    EXPECT_NEAR(g.effects.shaders[0].mouse[2], 0.25f, 0.01f);
    EXPECT_NEAR(g.effects.shaders[0].mouse[3], 0.25f, 0.01f);
    t.pic.ui.moveTo(w.at(1.5f, 0.1f));
    EXPECT_FLOAT_EQ(g.effects.shaders[0].mouse[0], 1.0f);
    EXPECT_NEAR(g.effects.shaders[0].mouse[1], 0.9f, 0.01f);
    t.pic.ui.mouseUp();
    t.pic.ui.step();
    EXPECT_FALSE(g.effects.shaders[0].mouseDown);
    mouseShader = -1;

    // Mask pins: a click selects the mask and the part that placed the pin; the drag after moves nothing.
    w.raise = [](CanvasToolState& s) { s.masksPanelOpen = true; };
    Mask a, b;
    a.name = "Sky";
    a.comps.push_back(makeMaskPart(kMaskRadial, kMaskAdd));
    b.name = "Ground";
    b.comps.push_back(makeMaskPart(kMaskLuminance, kMaskAdd));
    b.comps.push_back(makeMaskPart(kMaskLinear, kMaskAdd));
    g.effects.local.masks = {a, b};
    g.effects.local.selectedMask = 0;
    t.pic.ui.step(2);
    const MaskPin pin = maskPinPosition(g.effects.local.masks[1], g.crop);
    ASSERT_TRUE(pin.found);
    EXPECT_EQ(pin.part, 1);
    EXPECT_NEAR(pin.y, (0.15f + 0.55f) / 2, 1e-6f);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("handles_mask_pins.png")));
    const MaskPart linearBefore = g.effects.local.masks[1].comps[1];
    t.drag(w.at(pin.x, pin.y), w.at(pin.x + 0.2f, pin.y));
    EXPECT_EQ(g.effects.local.selectedMask, 1);
    EXPECT_EQ(g.effects.local.selectedPart, 1);
    EXPECT_EQ(g.effects.local.masks[1].comps[1].x1, linearBefore.x1);

    // Delete removes the selected mask on the photo side, not while the video side keys the grade.
    GradeKeyHooks hooks;
    w.hooks = &hooks;
    t.pic.ui.moveTo(w.at(0.9f, 0.9f));
    t.pic.ui.pressKey(ImGuiKey_Delete);
    t.pic.ui.step(2);
    w.hooks = nullptr;
    EXPECT_EQ(g.effects.local.masks.size(), 2u);
    t.pic.ui.pressKey(ImGuiKey_Backspace);
    t.pic.ui.step(2);
    ASSERT_EQ(g.effects.local.masks.size(), 1u);
    EXPECT_EQ(g.effects.local.selectedMask, 0);
    EXPECT_EQ(g.effects.local.masks[0].name, "Sky");
}

TEST(CanvasHandles, NewPartDefaultsAndAffineInverse) {
    const MaskPart linear = makeMaskPart(kMaskLinear, kMaskSubtract);
    EXPECT_EQ(linear.op, kMaskSubtract);
    EXPECT_FLOAT_EQ(linear.y1, 0.15f);
    EXPECT_FLOAT_EQ(linear.y2, 0.55f);
    const MaskPart radial = makeMaskPart(kMaskRadial, kMaskAdd);
    EXPECT_FLOAT_EQ(radial.rx, 0.3f);
    EXPECT_FLOAT_EQ(radial.ry, 0.22f);
    EXPECT_FLOAT_EQ(makeMaskPart(kMaskDepth, kMaskAdd).depHi, 0.35f);
    const float m[6] = {2, 1, 5, 0.5f, 3, -4};
    float inv[6];
    invertAffine(m, inv);
    const float u = 0.3f, v = 0.8f;
    const float x = m[0] * u + m[1] * v + m[2], y = m[3] * u + m[4] * v + m[5];
    EXPECT_NEAR(inv[0] * x + inv[1] * y + inv[2], u, 1e-5f);
    EXPECT_NEAR(inv[3] * x + inv[4] * y + inv[5], v, 1e-5f);
    const float singular[6] = {1, 2, 3, 2, 4, 6};
    invertAffine(singular, inv);
    for (float e : inv) EXPECT_EQ(e, 0.0f);
}

TEST(CanvasHandles, SelectedRadialAndLinearParts) {
    Handles t;
    GradeState& g = t.app.grade;
    Mask m;
    m.comps.push_back(makeMaskPart(kMaskRadial, kMaskAdd));
    m.comps.push_back(makeMaskPart(kMaskLinear, kMaskSubtract));
    g.effects.local.masks = {m};
    g.effects.local.selectedMask = 0;
    g.effects.local.selectedPart = 0;
    HandleWindow w(t, [](CanvasToolState& s) { s.masksPanelOpen = true; });
    t.pic.ui.step(2);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("handles_mask_radial.png")));
    MaskPart& radial = g.effects.local.masks[0].comps[0];
    const float A = 1.6f;
    // Width, and with Shift the shape kept.
    t.drag(w.at(0.5f + 0.3f / A, 0.5f), w.at(0.5f + 0.2f / A, 0.5f));
    EXPECT_NEAR(radial.rx, 0.2f, 0.005f);
    EXPECT_FLOAT_EQ(radial.ry, 0.22f);
    t.drag(w.at(0.5f + 0.2f / A, 0.5f), w.at(0.5f + 0.4f / A, 0.5f), ImGuiMod_Shift);
    EXPECT_NEAR(radial.rx, 0.4f, 0.005f);
    EXPECT_NEAR(radial.ry, 0.4f * 0.22f / 0.2f, 0.01f);
    radial.rx = 0.3f, radial.ry = 0.22f;
    t.pic.ui.step();
    // The knob with Shift snaps to 15 degree steps.
    t.drag(w.at(0.5f, 0.5f - 1.25f * 0.22f - 0.03f), w.at(0.5f + 0.2f / A, 0.25f), ImGuiMod_Shift);
    EXPECT_FLOAT_EQ(radial.angle, 45.0f);
    radial.angle = 0;
    t.pic.ui.step();
    // The feather square at (0.7071 d rx, -0.7071 d ry), dragged onto the outline, gives no feather.
    const float d = 1 - radial.feather;
    t.drag(w.at(0.5f + 0.7071f * d * 0.3f / A, 0.5f - 0.7071f * d * 0.22f),
           w.at(0.5f + 0.7071f * 0.3f / A, 0.5f - 0.7071f * 0.22f));
    EXPECT_NEAR(radial.feather, 0.0f, 0.02f);
    // The centre moves with the grab offset.
    t.drag(w.at(0.5f, 0.5f), w.at(0.3f, 0.6f));
    EXPECT_NEAR(radial.cx, 0.3f, 0.01f);
    EXPECT_NEAR(radial.cy, 0.6f, 0.01f);

    // The other part's handle selects it; then its start, and its middle moves both ends.
    MaskPart& linear = g.effects.local.masks[0].comps[1];
    t.drag(w.at(0.5f, (0.15f + 0.55f) / 2), w.at(0.6f, 0.35f));
    EXPECT_EQ(g.effects.local.selectedPart, 1);
    EXPECT_FLOAT_EQ(linear.x1, 0.5f);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("handles_mask_linear.png")));
    t.drag(w.at(0.5f, 0.15f), w.at(0.2f, 0.2f));
    EXPECT_NEAR(linear.x1, 0.2f, 0.01f);
    EXPECT_NEAR(linear.y1, 0.2f, 0.01f);
    const float mx = (linear.x1 + linear.x2) / 2, my = (linear.y1 + linear.y2) / 2;
    t.drag(w.at(mx, my), w.at(mx + 0.1f, my));
    EXPECT_NEAR(linear.x1, 0.3f, 0.01f);
    EXPECT_NEAR(linear.x2, 0.6f, 0.01f);
    EXPECT_NEAR(linear.y2, 0.55f, 0.01f);
}

TEST(CanvasHandles, BrushStrokePaintsAlongTheMouse) {
    Handles t;
    GradeState& g = t.app.grade;
    Mask m;
    m.comps.push_back(makeMaskPart(kMaskBrush, kMaskAdd));
    g.effects.local.masks = {m};
    g.effects.local.selectedMask = 0;
    CanvasToolState& tools = canvasToolState();
    const CanvasToolState saved = tools;
    tools.brushSize = 20, tools.brushFlow = 1, tools.brushFeather = 0, tools.brushDensity = 1;
    tools.brushErase = tools.brushAutoMask = false;
    HandleWindow w(t, [](CanvasToolState& s) { s.masksPanelOpen = true; });
    t.pic.ui.step(2);
    t.pic.ui.moveTo(w.at(0.2f, 0.5f));
    t.pic.ui.mouseDown();
    EXPECT_TRUE(w.changed);
    EXPECT_TRUE(w.consumed);
    for (int i = 1; i <= 6; ++i) t.pic.ui.moveTo(w.at(0.2f + 0.1f * i, 0.5f));
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("handles_brush.png")));
    t.pic.ui.mouseUp();
    EXPECT_FALSE(brushStroke().strokeActive);  // ended on the first frame with the button up
    const BrushDataPtr& b = g.effects.local.masks[0].comps[0].brush;
    ASSERT_TRUE(b);
    EXPECT_EQ(b->w, 320);
    EXPECT_EQ(b->h, 200);
    for (float x : {0.2f, 0.4f, 0.6f, 0.8f})
        EXPECT_EQ(b->pixels[static_cast<size_t>(100) * 320 + static_cast<size_t>(x * 320)], 255) << x;
    EXPECT_EQ(b->pixels[static_cast<size_t>(100) * 320 + 10], 0);
    EXPECT_EQ(b->pixels[static_cast<size_t>(30) * 320 + 160], 0);
    EXPECT_GE(b->serial, 3);
    // The pin now sits at the painted pixels' centroid.
    const MaskPin pin = maskPinPosition(g.effects.local.masks[0], g.crop);
    ASSERT_TRUE(pin.found);
    EXPECT_NEAR(pin.x, 0.5f, 0.02f);
    EXPECT_NEAR(pin.y, 0.5f, 0.02f);
    tools = saved;
}

TEST(CanvasHandles, PlacingGradientsAndPicks) {
    Handles t;
    GradeState& g = t.app.grade;
    Mask m;
    m.comps.push_back(makeMaskPart(kMaskRadial, kMaskAdd));
    m.comps.push_back(makeMaskPart(kMaskLinear, kMaskAdd));
    m.comps.push_back(makeMaskPart(kMaskLuminance, kMaskIntersect));
    m.comps.push_back(makeMaskPart(kMaskDepth, kMaskIntersect));
    g.effects.local.masks = {m};
    g.effects.local.selectedMask = 0;
    g.effects.local.selectedPart = 0;
    CanvasToolState& tools = canvasToolState();
    tools.placingGradient = true;
    HandleWindow w(t, [](CanvasToolState& s) { s.masksPanelOpen = true; });
    t.pic.ui.step(2);
    MaskPart& radial = g.effects.local.masks[0].comps[0];
    // A long radial drag: the centre at the start, the radii from the movement; Shift makes them equal.
    t.drag(w.at(0.3f, 0.4f), w.at(0.3f + 0.2f / 1.6f, 0.5f));
    EXPECT_FALSE(tools.placingGradient);
    EXPECT_NEAR(radial.cx, 0.3f, 0.01f);
    EXPECT_NEAR(radial.rx, 0.2f, 0.01f);
    EXPECT_NEAR(radial.ry, 0.1f, 0.01f);
    tools.placingGradient = true;
    t.drag(w.at(0.5f, 0.5f), w.at(0.5f + 0.2f / 1.6f, 0.55f), ImGuiMod_Shift);
    EXPECT_NEAR(radial.rx, 0.2f, 0.01f);
    EXPECT_FLOAT_EQ(radial.rx, radial.ry);
    // A short linear click moves the segment's middle there, length and direction kept.
    g.effects.local.selectedPart = 1;
    tools.placingGradient = true;
    MaskPart& linear = g.effects.local.masks[0].comps[1];
    const MaskPart before = linear;
    t.drag(w.at(0.2f, 0.8f), w.at(0.2f, 0.8f));
    EXPECT_NEAR((linear.x1 + linear.x2) / 2, 0.2f, 0.01f);
    EXPECT_NEAR((linear.y1 + linear.y2) / 2, 0.8f, 0.01f);
    EXPECT_NEAR(linear.y2 - linear.y1, before.y2 - before.y1, 1e-5f);
    // Esc keeps it as it is.
    tools.placingGradient = true;
    t.pic.ui.moveTo(w.at(0.6f, 0.6f));
    t.pic.ui.pressKey(ImGuiKey_Escape);
    t.pic.ui.step(2);
    EXPECT_FALSE(tools.placingGradient);

    // A luminance pick on the ramp's mid grey patch area; a depth pick from the depth hook.
    tools.pickPart = 2;
    t.pic.ui.step();
    t.pic.ui.moveTo(w.at(0.5f, 0.5f));
    t.pic.ui.mouseDown();
    t.pic.ui.mouseUp();
    EXPECT_EQ(tools.pickPart, -1);
    const MaskPart& lum = g.effects.local.masks[0].comps[2];
    EXPECT_NEAR(lum.lumHi - lum.lumLo, 0.24f, 1e-4f);
    EXPECT_FLOAT_EQ(lum.lumSoftLo, 0.08f);
    tools.pickPart = 3;
    t.pic.ui.moveTo(w.at(0.25f, 0.25f));
    t.pic.ui.mouseDown();
    t.pic.ui.mouseUp();
    const MaskPart& depth = g.effects.local.masks[0].comps[3];
    EXPECT_FLOAT_EQ(depth.depHi, 0.35f);  // the picture has no depth map: unchanged, the pick still ended
    EXPECT_EQ(tools.pickPart, -1);
    // A right click ends a pick.
    tools.pickPart = 2;
    t.pic.ui.mouseDown(1);
    t.pic.ui.mouseUp(1);
    EXPECT_EQ(tools.pickPart, -1);
}
