// The viewer's box around a selected text layer in the real App, which the
// measuring layouts of text layers (laid out once per change) give: after
// each edit through the Motion graphics window (the text, the typeface, the
// size, the box mode and width, an animated size under a moving playhead) the
// box drawn on the canvas and the layer's box for guides and snapping are
// those of a fresh layout in the very next frame; frames without a change lay
// nothing out, and a keystroke lays the text out once.
#include <algorithm>
#include <string>

#include "render/text_layer/text_layer.h"
#include "render/text_layer/text_layout_cache.h"
#include "render/vector/graphics_renderer.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/motion_ui_fixture.h"

using motion_ui::kEditor;

namespace {

const std::string kPlexSans = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
const std::string kPlexMono = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexMono-Regular.ttf";

// The colour of the box the viewer draws around a text, shape or null layer.
constexpr ImU32 kGizmoBlue = IM_COL32(80, 170, 255, 230);

// The text box from a layout made for the question, past any cache.
const GraphicsTextHooks& freshLayoutHooks() {
    static const GraphicsTextHooks hooks{
        {}, [](const Graphics& g, double frame, float& left, float& top, float& right, float& bottom) {
            tyv::TextLayout layout;
            if (!layoutTextClip(g.text, frame, layout)) return false;
            left = layout.boxLeft;
            top = layout.boxTop;
            right = layout.boxRight;
            bottom = layout.boxBottom;
            return true;
        }};
    return hooks;
}

struct ScreenBox {
    float left = 1e9f, right = -1e9f, bottom = -1e9f;
    bool found() const { return left < right; }
};

class TextBounds : public motion_ui::MotionWindow {
protected:
    void SetUp() override {
        MotionWindow::SetUp();
        vm.timeline.width = 640;
        vm.timeline.height = 360;
        vm.showGfxEditor = true;
        vm.addGraphicsLayer(0);
        id = vm.selection[0];
        {
            GfxText& text = clip(id).gfx.write().text;
            text.text = "Box";
            text.style.font = kPlexSans;
            text.style.size = 40;
        }
        vm.playhead = clip(id).start + 2;
        vm.playback.previewDirty = true;
        driver.step(4);
    }
    void openTab(int tab) {
        vm.motionWindow.gfxTabRequest = tab;
        driver.step(3);
        ASSERT_EQ(selectedTab(), tab);
    }
    double frame() { return static_cast<double>(vm.clipFrameAtPlayhead(clip(id))); }

    // The left, right and bottom edges of the box the viewer drew in the last
    // frame (its top has the rotation handle above it), from the vertices of
    // its colour in every window.
    ScreenBox drawnBox() const {
        ScreenBox box;
        for (ImGuiWindow* w : GImGui->Windows)
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == kGizmoBlue) {
                    box.left = std::min(box.left, v.pos.x);
                    box.right = std::max(box.right, v.pos.x);
                    box.bottom = std::max(box.bottom, v.pos.y);
                }
        return box;
    }
    // The same edges from a fresh layout, through the layer's transform and
    // the preview's picture to the screen.
    ScreenBox expectedBox() {
        const Clip& c = clip(id);
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ScreenBox box;
        if (!graphicsBounds(*c.gfx, frame(), x0, y0, x1, y1, freshLayoutHooks())) return box;
        const Mat2D M = vm.clipCanvasTransform(c, frame());
        const PreviewState& p = app.previewState;
        const float W = static_cast<float>(vm.timeline.width), H = static_cast<float>(vm.timeline.height);
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            const float sx = (M.mapX(xs[i], ys[i]) / W - p.viewX0) / (p.viewX1 - p.viewX0) * p.picW + p.picX;
            const float sy = (M.mapY(xs[i], ys[i]) / H - p.viewY0) / (p.viewY1 - p.viewY0) * p.picH + p.picY;
            box.left = std::min(box.left, sx);
            box.right = std::max(box.right, sx);
            box.bottom = std::max(box.bottom, sy);
        }
        return box;
    }
    // After the frame of an edit, one frame: the drawn box and the layer's box are a fresh
    // layout's, and the edit moved the drawn box.
    void expectBoxFollows(const char* edit, const ScreenBox& before) {
        driver.step();
        const ScreenBox drawn = drawnBox(), expected = expectedBox();
        ASSERT_TRUE(drawn.found()) << edit << ": the viewer draws the box";
        ASSERT_TRUE(expected.found()) << edit;
        // The lines are 1.5 pixels wide around half-pixel centres.
        EXPECT_NEAR(drawn.left, expected.left, 1.5f) << edit;
        EXPECT_NEAR(drawn.right, expected.right, 1.5f) << edit;
        EXPECT_NEAR(drawn.bottom, expected.bottom, 1.5f) << edit;
        EXPECT_GT(std::max({std::abs(drawn.left - before.left), std::abs(drawn.right - before.right),
                            std::abs(drawn.bottom - before.bottom)}),
                  3.0f)
            << edit << ": the edit changes the box";
        const CanvasRect shown = vm.layerBounds(clip(id));
        clearMeasuredTextLayouts();
        const CanvasRect fresh = vm.layerBounds(clip(id));
        EXPECT_EQ(shown.x0, fresh.x0) << edit;
        EXPECT_EQ(shown.y0, fresh.y0) << edit;
        EXPECT_EQ(shown.x1, fresh.x1) << edit;
        EXPECT_EQ(shown.y1, fresh.y1) << edit;
    }

    int id = 0;
};

TEST_F(TextBounds, TheViewerBoxFollowsEveryEditInTheNextFrame) {
    ASSERT_GT(app.previewState.picW, 100) << "the composed frame is shown";
    openTab(0);
    ScreenBox box = drawnBox();
    ASSERT_TRUE(box.found());

    ASSERT_TRUE(pressAt(labelled(kEditor, "##gtext")));
    driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    driver.type("A much wider box");
    driver.step();  // the frame that takes the keys
    expectBoxFollows("text", box);
    park();
    driver.mouseDown();
    driver.mouseUp();
    driver.step(2);

    box = drawnBox();
    {
        ui_test::FakeDialogTool dialog;
        dialog.answer(kPlexMono);
        ASSERT_TRUE(pressAt(labelled(kEditor, "Font file...")));
        ASSERT_EQ(clip(id).gfx->text.style.font, kPlexMono);
    }
    expectBoxFollows("typeface", box);

    box = drawnBox();
    ASSERT_TRUE(typeAt(reach(kEditor, "Size"), "64"));
    ASSERT_EQ(clip(id).gfx->text.style.size, 64);
    expectBoxFollows("size", box);

    openTab(1);
    box = drawnBox();
    ASSERT_TRUE(pressAt(labelled(kEditor, "Paragraph")));
    ASSERT_EQ(clip(id).gfx->text.boxMode, kBoxParagraph);
    expectBoxFollows("box mode", box);
    box = drawnBox();
    ASSERT_TRUE(typeAt(reach(kEditor, "Box width"), "200"));
    ASSERT_EQ(clip(id).gfx->text.boxW.valueAt(0), 200);
    expectBoxFollows("box width", box);

    // An animated size: the playhead moving changes it, and so does typing a
    // value at the playhead.
    {
        KeyTrack& scale = clip(id).gfx.write().text.sizeScale;
        scale.setKey(0, 1.0f, kEaseLinear);
        scale.setKey(20, 2.0f, kEaseLinear);
    }
    openTab(0);
    box = drawnBox();
    vm.playhead += 6;
    expectBoxFollows("animated size at another frame", box);
    box = drawnBox();
    ASSERT_TRUE(typeAt(reach(kEditor, "Size (animated)"), "60"));
    ASSERT_NEAR(clip(id).gfx->text.sizeScale.valueAt(frame()), 0.6f, 1e-4f);
    expectBoxFollows("animated size typed", box);
}

TEST_F(TextBounds, IdleFramesLayNothingOutAndAKeystrokeOnce) {
    {
        std::string big;
        while (big.size() < 20000) big += std::string(79, 'a' + static_cast<char>(big.size() / 80 % 26)) + "\n";
        clip(id).gfx.write().text.text = big;
    }
    openTab(0);
    ASSERT_TRUE(pressAt(labelled(kEditor, "##gtext")));
    driver.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    driver.step(3);
    ASSERT_TRUE(drawnBox().found()) << "the viewer draws the selected layer's box";
    ASSERT_FALSE(vm.playback.previewDirty);

    uint64_t before = textLayoutsRun();
    driver.step(5);
    EXPECT_EQ(textLayoutsRun(), before) << "five frames with the field active and no key";

    // The keystroke's preview render, which lays out on its own, held back.
    const VideoMode::GradeRenderer renderer = std::move(vm.gradeRenderer);
    vm.gradeRenderer = nullptr;
    const size_t length = clip(id).gfx->text.text.size();
    before = textLayoutsRun();
    driver.type("k");
    driver.step();
    EXPECT_EQ(clip(id).gfx->text.text.size(), length + 1);
    EXPECT_TRUE(vm.playback.previewDirty);
    driver.step(2);
    EXPECT_EQ(textLayoutsRun(), before + 1) << "one layout for the box and the guides";
    vm.gradeRenderer = renderer;
}

}  // namespace
