// The Motion graphics window in the real App: the empty state and its add
// buttons, the header's kind label and key navigation, the tabs per clip kind
// with their requests, and "Open this composition".
#include <algorithm>

#include "tests/ui/motion_ui_fixture.h"

using motion_ui::hasText;
using motion_ui::kEditor;

namespace {

using MotionEditor = motion_ui::MotionWindow;

constexpr const char* kHint = "Select one clip on the timeline.";

TEST_F(MotionEditor, EmptyStateForNoSeveralOrASoundSelection) {
    vm.showGfxEditor = true;
    const int a = addClip(0, 50);
    const int b = addClip(60, 50);
    const int sound = addClip(0, 50, [](Clip& c) { c.audio = true; });
    struct Case {
        const char* name;
        std::vector<int> selection;
    };
    const Case cases[] = {{"nothing", {}}, {"two clips", {a, b}}, {"a sound clip", {sound}}, {"a gone clip", {4242}}};
    for (const Case& c : cases) {
        vm.selection = c.selection;
        driver.step(2);
        EXPECT_TRUE(hasText(kHint)) << c.name;
        for (const char* button : {"+ Text", "+ Paragraph", "+ Rectangle", "+ Ellipse"})
            EXPECT_NE(driver.find(kEditor, button), nullptr) << c.name << " " << button;
        EXPECT_TRUE(shownTabs().empty()) << c.name;
    }
    vm.selection = {a};
    driver.step(2);
    EXPECT_FALSE(hasText(kHint));
    EXPECT_EQ(driver.find(kEditor, "+ Text"), nullptr);

    // The buttons add their layers: here an ellipse, which then is edited.
    vm.selection = {};
    driver.step(2);
    const size_t steps = undoSteps();
    ASSERT_TRUE(driver.click(kEditor, "+ Ellipse"));
    driver.step(2);
    ASSERT_EQ(vm.selection.size(), 1u);
    EXPECT_EQ(clip(vm.selection[0]).gfx->shapes[0].type, kShapeEllipse);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(hasText("(shape layer)"));
    EXPECT_EQ(selectedTab(), 4) << "the Shapes tab was requested";
    EXPECT_EQ(vm.motionWindow.gfxTabRequest, -1);

    // The close box clears the open flag.
    ImGuiWindow* w = ImGui::FindWindowByName(kEditor);
    ASSERT_NE(w, nullptr);
    const ui_log::Item* close = itemAt(kEditor, {"#CLOSE"});
    ASSERT_NE(close, nullptr) << driver.listItems();
    ASSERT_TRUE(pressAt(close));
    EXPECT_FALSE(vm.showGfxEditor);
}

TEST_F(MotionEditor, TabsFollowTheClipKind) {
    vm.showGfxEditor = true;
    const int media = addClip(0, 50);
    const int caption = addClip(0, 50, [](Clip& c) { c.caption = true; });
    vm.addGraphicsLayer(0);
    const int text = vm.selection[0];
    vm.addGraphicsLayer(2);
    const int shape = vm.selection[0];
    vm.addGraphicsLayer(7);
    const int null = vm.selection[0];
    const int comp = addClip(200, 50, [](Clip& c) { c.comp = 3; });
    const int adjustment = addClip(300, 50, [](Clip& c) { c.adjustment = true; });
    vm.showGfxEditor = true;
    using Tabs = std::vector<std::string>;
    struct Case {
        const char* name;
        int id;
        const char* label;
        Tabs tabs;
    };
    const Case cases[] = {
        {"media", media, "(clip)", {"Masks", "Presets", "Easing"}},
        {"caption", caption, "(caption)", {"Presets", "Easing"}},
        {"text", text, "(text layer)",
         {"Text", "Text box", "Animate", "Highlights", "Transform", "Masks", "Presets", "Easing"}},
        {"shape", shape, "(shape layer)", {"Shapes", "Transform", "Masks", "Presets", "Easing"}},
        {"null", null, "(null layer)", {"Transform", "Masks", "Presets", "Easing"}},
        {"composition", comp, "(composition)", {"Masks", "Presets", "Easing"}},
        {"adjustment", adjustment, "(adjustment layer)", {"Masks", "Presets", "Easing"}},
    };
    for (const Case& c : cases) {
        vm.motionWindow.gfxTabRequest = -1;
        select(c.id);
        EXPECT_EQ(shownTabs(), c.tabs) << c.name;
        EXPECT_TRUE(hasText(c.label)) << c.name;
        EXPECT_TRUE(hasText(clip(c.id).name)) << c.name;
    }

    // A request is honoured once: the tab comes to the front and the user's
    // choice holds afterwards.
    select(text);
    vm.motionWindow.gfxTabRequest = 8;
    driver.step();
    EXPECT_EQ(vm.motionWindow.gfxTabRequest, -1);
    driver.step();
    EXPECT_EQ(selectedTab(), 8);
    ASSERT_TRUE(pressAt(editorItem({"##gfxtabs", "Presets"})));
    EXPECT_EQ(selectedTab(), 7);
    driver.step(3);
    EXPECT_EQ(selectedTab(), 7);
    // A request for a tab the clip does not show is dropped.
    select(caption);
    vm.motionWindow.gfxTabRequest = 0;
    driver.step(2);
    EXPECT_EQ(vm.motionWindow.gfxTabRequest, -1);
    EXPECT_EQ(shownTabs(), (Tabs{"Presets", "Easing"}));
    EXPECT_NE(selectedTab(), -1);
}

TEST_F(MotionEditor, HeaderKeyNavigation) {
    vm.showGfxEditor = true;
    const int id = addClip(100, 80);
    Clip& c = clip(id);
    c.params[kParamOpacity].setKey(10, 1, kEaseLinear);
    c.params[kParamOpacity].setKey(30, 0, kEaseLinear);
    c.params[kParamScale].setKey(30, 2, kEaseLinear);  // the same frame on a second track counts again
    c.masks.resize(1);
    c.masks[0].feather.setKey(50, 4, kEaseLinear);
    vm.playhead = 130;  // on a key: neither previous nor next
    select(id);
    EXPECT_TRUE(hasText("keys 4")) << ui_log::lastFrameText();
    ASSERT_TRUE(pressAt(editorItem({"##nk"})));
    EXPECT_EQ(vm.playhead, 150);
    ASSERT_TRUE(pressAt(editorItem({"##pk"})));
    EXPECT_EQ(vm.playhead, 130);
    ASSERT_TRUE(pressAt(editorItem({"##pk"})));
    EXPECT_EQ(vm.playhead, 110);
    // Before the first key only "next" goes anywhere; the disabled arrow does nothing.
    ASSERT_TRUE(pressAt(editorItem({"##pk"})));
    EXPECT_EQ(vm.playhead, 110);
    vm.playhead = 20;  // before the clip: clip-local -80
    driver.step(2);
    ASSERT_TRUE(pressAt(editorItem({"##nk"})));
    EXPECT_EQ(vm.playhead, 110);
    vm.playhead = 400;
    driver.step(2);
    ASSERT_TRUE(pressAt(editorItem({"##nk"})));
    EXPECT_EQ(vm.playhead, 400);
    ASSERT_TRUE(pressAt(editorItem({"##pk"})));
    EXPECT_EQ(vm.playhead, 150);

    // A clip without keys: both arrows disabled, the count reads keys 0.
    const int bare = addClip(300, 20);
    vm.playhead = 305;
    select(bare);
    park();
    EXPECT_TRUE(hasText("keys 0")) << ui_log::lastFrameText();
    ASSERT_TRUE(pressAt(editorItem({"##pk"})));
    ASSERT_TRUE(pressAt(editorItem({"##nk"})));
    EXPECT_EQ(vm.playhead, 305);

    // The window's message shows under the header.
    vm.motionWindow.gfxMessage = "Nothing to do here";
    park();
    EXPECT_TRUE(hasText("Nothing to do here"));
}

TEST_F(MotionEditor, OpenThisComposition) {
    vm.showGfxEditor = true;
    const int plain = addClip(0, 20);
    select(plain);
    EXPECT_EQ(driver.find(kEditor, "Open this composition"), nullptr);
    const int comp = addClip(40, 20, [](Clip& c) { c.comp = 6; });
    select(comp);
    vm.openCompRequest = -1;
    const ui_log::Item* open = driver.find(kEditor, "Open this composition");
    ASSERT_NE(open, nullptr);
    // Hand the request over before the composition bar could take it.
    driver.moveTo(motion_ui::centre(*open));
    driver.mouseDown();
    bool requested = false;
    app.extraInterface = [this, &requested, previous = app.extraInterface] {
        previous();
        requested = requested || vm.openCompRequest == 6;
    };
    driver.mouseUp();
    driver.step();
    EXPECT_TRUE(requested);
}

TEST_F(MotionEditor, GraphicsMenuOfTheToolBar) {
    editorSize = ImVec2(400, 120);  // clear of the tool bar
    driver.step(2);
    const ui_log::Item* button = driver.find("##timeline", "+ Graphics");
    ASSERT_NE(button, nullptr) << driver.listItems();
    struct Case {
        const char* entry;
        int graphicsKind;  // of the layer added, -1 none
        bool open;
        int tab;           // requested
    };
    const Case cases[] = {
        {"Text", kGraphicsText, true, 0},       {"Paragraph text box", kGraphicsText, true, 0},
        {"Star", kGraphicsShape, true, 4},      {"Null object", kGraphicsNull, false, 5},
        {"Motion graphics editor...", -1, true, -1}, {"Masks of the selected clip...", -1, true, 6},
        {"Animation presets...", -1, true, 7},  {"Easing presets...", -1, true, 8},
    };
    for (const Case& c : cases) {
        vm.showGfxEditor = !c.open;
        vm.selection.clear();
        vm.motionWindow.gfxTabRequest = 3;
        driver.step();
        ASSERT_TRUE(pressAt(driver.find("##timeline", "+ Graphics"))) << c.entry << "\n" << driver.listItems();
        ASSERT_TRUE(popupShows(c.entry)) << c.entry;
        ASSERT_TRUE(choose(c.entry)) << c.entry;
        EXPECT_EQ(vm.showGfxEditor, c.open) << c.entry;
        if (c.graphicsKind >= 0) {
            ASSERT_EQ(vm.selection.size(), 1u) << c.entry;
            EXPECT_EQ(clip(vm.selection[0]).gfx->kind, c.graphicsKind) << c.entry;
        } else {
            EXPECT_TRUE(vm.selection.empty()) << c.entry;
        }
        if (c.open && c.graphicsKind >= 0) {
            EXPECT_EQ(selectedTab(), c.tab) << c.entry << ": the new layer's tab, honoured at once";
            EXPECT_EQ(vm.motionWindow.gfxTabRequest, -1) << c.entry;
        } else {
            // Closed, or showing the empty state: the request waits for a clip.
            EXPECT_EQ(vm.motionWindow.gfxTabRequest, c.tab) << c.entry;
        }
    }
}

}  // namespace
