// The Text and Text box tabs of a text layer in the real App: the text field
// with the name rule and its undo steps, the weight steps, the fixed line
// height, the first line indent, the box modes and the layer origin keeping
// the text in place.
#include <cctype>
#include <cmath>
#include <filesystem>

#include "render/text/font_cache.h"
#include "render/text/system_fonts.h"
#include "render/text_layer/text_layer.h"
#include "tests/render/text/font_fixtures.h"
#include "render/vector/graphics_renderer.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/motion_ui_fixture.h"

using motion_ui::hasText;
using motion_ui::kEditor;

namespace {

class TextTabs : public motion_ui::MotionWindow {
protected:
    void SetUp() override {
        MotionWindow::SetUp();
        vm.showGfxEditor = true;
        vm.addGraphicsLayer(0);
        id = vm.selection[0];
        vm.playhead = clip(id).start + 2;
        driver.step(3);
    }
    void openTab(int tab) {
        vm.motionWindow.gfxTabRequest = tab;
        driver.step(3);
        ASSERT_EQ(selectedTab(), tab);
    }
    const Graphics& gfx() { return *clip(id).gfx; }
    const ui_log::Item* textField() { return labelled(kEditor, "##gtext"); }
    // Clicks into the text field, selects all and types.
    void typeText(const std::string& text) {
        ASSERT_TRUE(pressAt(textField()));
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.type(text);
        driver.step(2);
    }
    void leaveField() {
        park();
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
    }
    bool layerBounds(float b[4]) {
        return graphicsBounds(gfx(), static_cast<double>(vm.playhead - clip(id).start), b[0], b[1], b[2], b[3],
                              textLayerHooks());
    }
    // An entry of the open combo's list by its label.
    const ui_log::Item* comboEntry(std::string_view label) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.find("##Combo") != std::string::npos && it.label == label) return &it;
        return nullptr;
    }
    int id = 0;
};

TEST_F(TextTabs, TextFieldNamesTheClipAndKeepsTyping) {
    openTab(0);
    const size_t steps = undoSteps();
    typeText("Hello");
    driver.pressKey(ImGuiKey_Enter);
    driver.type("World");
    driver.step(2);
    EXPECT_EQ(gfx().text.text, "Hello\nWorld");
    EXPECT_EQ(clip(id).name, "Hello");
    EXPECT_EQ(undoSteps(), steps + 1) << "one undo step per activation";
    leaveField();

    // An undo while the field is idle shows the restored text at once.
    vm.undo();
    driver.step(2);
    EXPECT_EQ(gfx().text.text, "Your text");
    EXPECT_EQ(vm.motionWindow.gfxTextBuffer, "Your text");

    // An empty text names the clip "Text"; a long multi-byte first line is
    // cut at a character boundary.
    typeText("");
    driver.pressKey(ImGuiKey_Backspace);
    driver.step(2);
    EXPECT_EQ(clip(id).name, "Text");
    std::string long_;
    for (int i = 0; i < 40; ++i) long_ += "\xC3\xA9";
    typeText("a" + long_);
    EXPECT_EQ(clip(id).name.size(), 59u);
    leaveField();

    // While the field is active the buffer is left alone.
    ASSERT_TRUE(pressAt(textField()));
    clip(id).gfx.write().text.text = "from elsewhere";
    driver.step(2);
    EXPECT_NE(vm.motionWindow.gfxTextBuffer, "from elsewhere");
    leaveField();
    EXPECT_EQ(vm.motionWindow.gfxTextBuffer, "from elsewhere");

    // Another clip's text is loaded.
    vm.addGraphicsLayer(0);
    const int other = vm.selection[0];
    clip(other).gfx.write().text.text = "Second";
    vm.showGfxEditor = true;
    driver.step(3);
    openTab(0);
    EXPECT_EQ(vm.motionWindow.gfxTextBuffer, "Second");
}

TEST_F(TextTabs, LongTextIsEditedWhole) {
    // One character short of the most a layer holds.
    std::string big(99999, 'x');
    big[0] = 'A';
    clip(id).gfx.write().text.text = big;
    openTab(0);
    ASSERT_TRUE(pressAt(textField()));
    driver.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    driver.type("!");
    driver.step(2);
    EXPECT_EQ(gfx().text.text.size(), 100000u);
    EXPECT_EQ(gfx().text.text.back(), '!');
    EXPECT_TRUE(vm.motionWindow.gfxMessage.empty());
}

TEST_F(TextTabs, WeightFixedLineHeightAndIndent) {
    openTab(0);
    const size_t steps = undoSteps();
    ASSERT_TRUE(typeAt(reach(kEditor, "Weight"), "437"));
    EXPECT_EQ(gfx().text.style.weight, 450);
    ASSERT_TRUE(typeAt(reach(kEditor, "Weight"), "425"));
    EXPECT_EQ(gfx().text.style.weight, 450);
    EXPECT_EQ(undoSteps(), steps + 2);

    {
        TextStyle& s = clip(id).gfx.write().text.style;
        s.font = "/nonexistent/font.ttf";  // no metrics: the size stands for the em
        s.size = 96;
        s.heightReference = kHeightEm;
        s.lineSpacing = 1.5f;
        s.leading = 0;
    }
    driver.step(2);
    ASSERT_TRUE(pressAt(reach(kEditor, "Fixed line height (px)")));
    EXPECT_FLOAT_EQ(gfx().text.style.leading, 144.0f);
    EXPECT_NE(labelled(kEditor, "Line height"), nullptr);
    EXPECT_EQ(labelled(kEditor, "Line spacing"), nullptr);
    ASSERT_TRUE(pressAt(reach(kEditor, "Fixed line height (px)")));
    EXPECT_EQ(gfx().text.style.leading, 0.0f);
    EXPECT_NE(labelled(kEditor, "Line spacing"), nullptr);

    for (int alignment = 0; alignment < 4; ++alignment) {
        clip(id).gfx.write().text.style.alignment = alignment;
        driver.step(2);
        EXPECT_EQ(labelled(kEditor, "First line indent") != nullptr, alignment == 0) << alignment;
    }
    // A check box: one step before its change, which undo takes back.
    const size_t before = undoSteps();
    ASSERT_TRUE(pressAt(reach(kEditor, "Italic (slanted)")));
    EXPECT_TRUE(gfx().text.style.italic);
    EXPECT_EQ(undoSteps(), before + 1);
    vm.undo();
    driver.step(2);
    EXPECT_FALSE(gfx().text.style.italic);
}

TEST_F(TextTabs, FontFileThroughTheDialogUnlessTheClipWentMeanwhile) {
    test_support::TempFolder folder;
    const std::string chosen = folder.file("face.ttf").string();
    test_support::writeTextFile(folder.file("face.ttf"), "not read here");
    ui_test::FakeDialogTool dialog;
    openTab(0);
    // Cancelled: nothing changes.
    dialog.answer("");
    size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled(kEditor, "Font file...")));
    driver.step(3);
    EXPECT_TRUE(gfx().text.style.font.empty());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NE(dialog.log().find("Fonts"), std::string::npos) << dialog.log();
    // Chosen: one undo step, the path in the clip.
    dialog.answer(chosen);
    ASSERT_TRUE(pressAt(labelled(kEditor, "Font file...")));
    driver.step(3);
    EXPECT_EQ(gfx().text.style.font, chosen);
    EXPECT_EQ(undoSteps(), steps + 1);
    vm.undo();
    driver.step(2);
    EXPECT_TRUE(gfx().text.style.font.empty());

    // The clip deleted while the dialog is open: the choice is ignored.
    std::function<void()> pending;
    const VideoMode::DialogRunner appRunner = vm.dialogRunner;
    vm.dialogRunner = [&](std::function<void()> body) { pending = std::move(body); };
    ASSERT_TRUE(pressAt(labelled(kEditor, "Font file...")));
    ASSERT_TRUE(pending);
    vm.timeline.removeClip(id, false);
    steps = undoSteps();
    pending();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(vm.timeline.findClip(id), nullptr);
    vm.dialogRunner = appRunner;
}

// The Typeface list over the test's own faces: the default entry first, the
// filter in any case, two faces of one name told apart by their files, and a
// face copied in meanwhile found by "Rescan fonts".
TEST_F(TextTabs, TypefaceListFilterSelectionByPathAndRescan) {
    test_support::TempFolder fonts;
    tyv::addFontFolder(fonts.path().string());
    auto one = font_fixtures::fontRecipe(fonts.file("fixture-one.ttf"));
    one["names"].push_back(font_fixtures::nameRecord(3, 1, 0x409, 4, font_fixtures::utf16Hex("Oxtabface Bold")));
    auto two = one;
    two["path"] = fonts.file("fixture-two.ttf").string();
    font_fixtures::buildFonts({one, two});
    tyv::scanSystemFonts(true);
    openTab(0);
    const std::string onePath = one["path"].get<std::string>(), twoPath = two["path"].get<std::string>();

    // Combos are logged without their label: Typeface is the first item
    // under the "Character" header.
    const auto typeface = [&]() -> const ui_log::Item* {
        bool next = false;
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (next) return &it;
            next = it.window.rfind(kEditor, 0) == 0 && it.label == "Character";
        }
        return nullptr;
    };
    const auto rows = [&](const char* filter) {
        std::vector<const ui_log::Item*> out;
        if (!driver.find("", "##ff") && !pressAt(typeface())) return out;
        if (!driver.click("", "##ff")) return out;
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.type(filter);
        driver.step(2);
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label == "Oxtabface Bold") out.push_back(&it);
        return out;
    };
    for (const std::string& path : {onePath, twoPath}) {
        auto found = rows("OXTABFACE");
        ASSERT_EQ(found.size(), 2u) << driver.listItems();
        const size_t steps = undoSteps();
        ASSERT_TRUE(pressAt(found[0]));
        if (gfx().text.style.font != path) {
            found = rows("oxtabface");
            ASSERT_EQ(found.size(), 2u);
            ASSERT_TRUE(pressAt(found[1]));
        }
        EXPECT_EQ(gfx().text.style.font, path);
        EXPECT_GE(undoSteps(), steps + 1);
    }
    // A filter that none holds leaves the default entry alone.
    EXPECT_TRUE(rows("no such face here").empty());
    EXPECT_NE(driver.find("", tyv::fontDisplayName("").c_str()), nullptr);
    ASSERT_TRUE(pressAt(driver.find("", tyv::fontDisplayName("").c_str())));
    EXPECT_TRUE(gfx().text.style.font.empty());
    closePopups();

    const auto added = fonts.file("added-face.ttf");
    std::filesystem::copy_file(onePath, added);
    const auto known = [&] {
        for (const tyv::SystemFont& f : tyv::scanSystemFonts(false))
            if (f.path == added.string()) return true;
        return false;
    };
    EXPECT_FALSE(known());
    ASSERT_TRUE(pressAt(reach(kEditor, "Rescan fonts")));
    EXPECT_TRUE(known());
}

TEST_F(TextTabs, BoxModesAndBottomEdge) {
    openTab(1);
    const char* modes[4] = {"Point text", "Paragraph", "Fixed box", "Fit to box"};
    for (int m : {0, 0, 2, 3, 1}) {
        const size_t steps = undoSteps();
        ASSERT_TRUE(pressAt(labelled(kEditor, modes[m])));
        EXPECT_EQ(gfx().text.boxMode, m);
        EXPECT_EQ(undoSteps(), steps + 1) << modes[m];
        EXPECT_EQ(labelled(kEditor, "Box width") != nullptr, m != 0);
        EXPECT_EQ(labelled(kEditor, "Box height") != nullptr, m == 2 || m == 3);
        EXPECT_EQ(labelled(kEditor, "Smallest text") != nullptr, m == 3);
    }
    clip(id).gfx.write().text.style.boxBottomRef = 2;
    driver.step(2);
    // To the bottom of the tab, whose last rows the window does not show.
    scrollWindow = labelled(kEditor, "Point text")->window;
    scrollBy = 4000;
    driver.step(3);
    // Combos are logged without their label: the one right above "Border width".
    const ui_log::Item* border = labelled(kEditor, "Border width");
    ASSERT_NE(border, nullptr);
    const ui_log::Item* bottomEdge = nullptr;
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        if (it.window == border->window && std::abs(it.y1 - border->y0) < 1 && it.x0 == border->x0) bottomEdge = &it;
    ASSERT_TRUE(pressAt(bottomEdge));
    EXPECT_NE(comboEntry("Em box bottom"), nullptr);
    ASSERT_TRUE(pressAt(comboEntry("Baseline")));
    EXPECT_EQ(gfx().text.style.boxBottomRef, 4);
}

TEST_F(TextTabs, LayerOriginKeepsTheTextInPlace) {
    openTab(1);
    for (int vAlign : {0, 1, 2, 3}) {
        clip(id).gfx.write().text.vAlign = vAlign;
        clip(id).gfx.write().text.boxAnchor = 4;
        driver.step(2);
        float b[4];
        ASSERT_TRUE(layerBounds(b));
        const float x = gfx().xf.posX.v, y = gfx().xf.posY.v;
        const auto cells = itemsLabelled(kEditor, "##org");
        ASSERT_EQ(cells.size(), 9u);
        const size_t steps = undoSteps();
        ASSERT_TRUE(pressAt(cells[0]));
        EXPECT_EQ(gfx().text.boxAnchor, 0);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_NEAR(gfx().xf.posX.v - x, -(b[2] - b[0]) * 0.5f, 0.01f) << vAlign;
        // Under First baseline the rows do not move the text.
        EXPECT_NEAR(gfx().xf.posY.v - y, vAlign == 3 ? 0.0f : -(b[3] - b[1]) * 0.5f, 0.01f) << vAlign;
        EXPECT_TRUE(hasText("Top left"));
        vm.undo();
        driver.step(2);
    }
}

// The text's box on the canvas, through the layer's transform, must not move
// when the origin moves: for each vertical alignment (First baseline too),
// unrotated and rotated, with a still and with a keyed position.
TEST_F(TextTabs, LayerOriginLeavesTheTextWhereItIsOnTheCanvas) {
    openTab(1);
    const double fps = vm.timeline.frameRate.den == 0 ? 25.0 : vm.timeline.fps();
    const auto canvasBox = [&](float out[8]) {
        const int64_t f = vm.playhead - clip(id).start;
        float b[4];
        if (!layerBounds(b)) return false;
        const Mat2D m = graphicsTransformAt(gfx(), static_cast<double>(f), fps);
        const float xs[4] = {b[0], b[2], b[2], b[0]}, ys[4] = {b[1], b[1], b[3], b[3]};
        for (int i = 0; i < 4; ++i) {
            out[2 * i] = m.a * xs[i] + m.c * ys[i] + m.tx;
            out[2 * i + 1] = m.b * xs[i] + m.d * ys[i] + m.ty;
        }
        return true;
    };
    for (int vAlign : {0, 1, 2, 3})
        for (float rotation : {0.0f, 30.0f})
            for (bool keyed : {false, true}) {
                {
                    Graphics& g = clip(id).gfx.write();
                    g.text.text = "Hello\nWorld";
                    g.text.vAlign = vAlign;
                    g.text.boxAnchor = 4;
                    g.xf.rotation.v = rotation;
                    g.xf.posX = KeyTrack{0.0f};
                    g.xf.posY = KeyTrack{0.0f};
                    if (keyed) {
                        g.xf.posX.setKey(0, -100, kEaseLinear);
                        g.xf.posX.setKey(40, 300, kEaseLinear);
                    }
                }
                driver.step(2);
                float before[8], after[8];
                ASSERT_TRUE(canvasBox(before));
                for (int cell : {0, 8, 3, 7}) {
                    const auto cells = itemsLabelled(kEditor, "##org");
                    ASSERT_EQ(cells.size(), 9u);
                    ASSERT_TRUE(pressAt(cells[static_cast<size_t>(cell)]));
                    ASSERT_EQ(gfx().text.boxAnchor, cell);
                    ASSERT_TRUE(canvasBox(after));
                    for (int i = 0; i < 8; ++i)
                        EXPECT_NEAR(after[i], before[i], 0.05f)
                            << "vAlign " << vAlign << " rotation " << rotation << " keyed " << keyed << " cell " << cell;
                }
                if (keyed) EXPECT_TRUE(gfx().xf.posX.hasKeyAt(vm.playhead - clip(id).start));
            }
}

}  // namespace
