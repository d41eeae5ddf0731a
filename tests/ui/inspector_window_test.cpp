// The inspector in the real App's timeline window under its own X server,
// scrolled to whatever a test looks at: the tab set and its requests, the
// Effects tab with the master-grade note and the paste into a selection, the
// Clip tab of every clip kind, the Speed tab with the ramp graph, the Mask
// tab, the Info tab with the real ffprobe, and the Timeline tab. Each edit is
// checked in the timeline and in its undo list.
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "photo_ui/effects/effect_clipboard.h"
#include "tests/media/media_fixtures.h"
#include "tests/ui/caption_ui_fixture.h"
#include "tests/ui/motion_front_tab.h"
#include "tests/video_ui/import_fixtures.h"
#include "timeline/keys/timecode.h"

namespace {

constexpr const char* kChild = "##timeline/##inspector";

class InspectorWindow : public caption_ui::CaptionWindows {
protected:
    void SetUp() override {
        CaptionWindows::SetUp();
        driver.step(2);
        ASSERT_NE(child(), nullptr) << driver.listItems();
    }

    // The inspector's child of the timeline window, and its name.
    ImGuiWindow* child() const {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string_view(w->Name).rfind(kChild, 0) == 0) return w;
        return nullptr;
    }
    std::string win() const {
        ImGuiWindow* w = child();
        return w ? w->Name : std::string();
    }
    void scrollInspector(float by) {
        scrollWindow = win();
        scrollBy = by;
        driver.step(3);
    }
    // Scrolls the inspector from its top, most of a view at a time, until
    // `found` holds on a frame; false once its end was seen.
    bool scrollUntil(const std::function<bool()>& found) {
        if (found()) return true;
        ImGuiWindow* w = child();
        if (!w) return false;
        scrollInspector(-w->Scroll.y);
        for (int i = 0; i < 20; ++i) {
            if (found()) return true;
            if (w->Scroll.y >= w->ScrollMax.y) return false;
            scrollInspector(std::max(40.0f, w->InnerClipRect.GetHeight() * 0.6f));
        }
        return false;
    }
    // Text shown in the last frame, or anywhere in the inspector once scrolled to.
    bool seen(const std::string& text) {
        return scrollUntil([&] { return caption_ui::hasText(text); });
    }
    std::string frameText() const { return ui_log::lastFrameText(); }

    // A clip placed on the first track of its kind; its id.
    int place(Clip clip, int64_t start, int64_t length = 100) {
        clip.length = length;
        if (clip.name.empty()) clip.name = "clip";
        int track = vm.timeline.trackOfKind(clip.trackKind());
        if (track < 0) track = vm.timeline.addTrack("", clip.trackKind());
        return vm.timeline.addClip(track, std::move(clip), start);
    }
    Clip& clip(int id) { return *vm.timeline.findClip(id); }
    void select(int id) {
        vm.selection = {id};
        driver.step(3);
    }
    // Brings a tab to the front through a request, as the rest of the editor does.
    void show(int tab) {
        vm.inspectorState.inspectorTabRequest = tab;
        driver.step(3);
    }

    ImGuiTabBar* tabBar() const {
        ImGuiWindow* window = child();
        return window ? GImGui->TabBars.GetByKey(window->GetID("##insp")) : nullptr;
    }
    // The labels of the tabs drawn in the last frame, in their order.
    std::vector<std::string> tabs() const {
        std::vector<std::string> out;
        ImGuiTabBar* bar = tabBar();
        if (!bar) return out;
        std::vector<const ImGuiTabItem*> drawn;
        for (const ImGuiTabItem& tab : bar->Tabs)
            if (tab.LastFrameVisible == bar->CurrFrameVisible) drawn.push_back(&tab);
        std::sort(drawn.begin(), drawn.end(), [](auto* a, auto* b) { return a->BeginOrder < b->BeginOrder; });
        for (const ImGuiTabItem* tab : drawn) out.push_back(ImGui::TabBarGetTabName(bar, const_cast<ImGuiTabItem*>(tab)));
        return out;
    }
    // A click on a tab's header, as the user picks a tab.
    bool clickTab(const std::string& name) {
        ImGuiTabBar* bar = tabBar();
        if (!bar) return false;
        for (ImGuiTabItem& tab : bar->Tabs) {
            if (tab.LastFrameVisible != bar->CurrFrameVisible || name != ImGui::TabBarGetTabName(bar, &tab)) continue;
            const float x = bar->BarRect.Min.x + tab.Offset - bar->ScrollingAnim + tab.Width * 0.5f;
            driver.moveTo(ImVec2(x, (bar->BarRect.Min.y + bar->BarRect.Max.y) * 0.5f));
            driver.step();
            driver.mouseDown();
            driver.mouseUp();
            driver.step(2);
            return true;
        }
        return false;
    }
    // The item of component `n` of a multi-value field such as "Custom" in a tab.
    const ui_log::Item* component(const std::string& tab, const std::string& field, int n) const {
        const std::string name = win();
        ImGuiID id = ImHashStr(name.c_str());
        for (const char* part : {"##insp", tab.c_str(), field.c_str()}) id = ImHashStr(part, 0, id);
        id = ImHashData(&n, sizeof n, id);
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == name && it.id == id) return &it;
        return nullptr;
    }
    std::string front() const {
        ImGuiTabBar* bar = tabBar();
        if (!bar) return {};
        ImGuiTabItem* tab = ImGui::TabBarFindTabByID(bar, bar->SelectedTabId);
        return tab ? ImGui::TabBarGetTabName(bar, tab) : std::string();
    }

    // Items inside a tab: {"##insp", tab label, item label}.
    const ui_log::Item* inTab(const std::string& tab, const std::string& label) {
        return reachAt(win(), {"##insp", tab, label});
    }
    // An item by its label in the inspector (or, with `anyWindow`, in any
    // window), scrolled into the middle of the view.
    const ui_log::Item* labelled(const std::string& label, bool anyWindow = false) {
        const std::string name = anyWindow ? std::string() : win();
        const ui_log::Item* found = nullptr;
        scrollUntil([&] { return (found = driver.find(name, label)) != nullptr; });
        ImGuiWindow* w = child();
        for (int i = 0; found && w && i < 4; ++i) {
            const float top = w->InnerClipRect.Min.y, bottom = w->InnerClipRect.Max.y;
            const float middle = (found->y0 + found->y1) * 0.5f;
            if (middle >= top + 4 && middle <= bottom - 4) break;
            scrollInspector(middle - (top + bottom) * 0.5f);
            found = driver.find(name, label);
        }
        return found;
    }
    bool pressAt(const ui_log::Item* it, int button = 0) {
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.mouseDown(button);
        driver.mouseUp(button);
        driver.step(2);
        return true;
    }
    // Presses "Preview transition" and gives how far the playhead may have run
    // on since: the clock goes on while the press is delivered, so as many
    // frames as the press took at 25 fps, and one more; -1 when not found.
    int64_t pressPreviewTransition() {
        const auto began = std::chrono::steady_clock::now();
        if (!pressAt(labelled("Preview transition"))) return -1;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        return static_cast<int64_t>(std::ceil(seconds * 25.0)) + 1;
    }
    bool dragAt(const ui_log::Item* it, ImVec2 delta) {
        if (!it) return false;
        const ImVec2 start((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f);
        driver.moveTo(start);
        driver.mouseDown();
        for (int i = 1; i <= 10; ++i) driver.moveTo(ImVec2(start.x + delta.x * i / 10, start.y + delta.y * i / 10));
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    bool pickIn(const std::string& tab, const std::string& combo, const std::string& entry) {
        return pressAt(inTab(tab, combo)) && choose(entry);
    }
    bool undoOnce() {
        const bool done = vm.undo();
        driver.step(2);
        return done;
    }
};

// ---- the tab set and its requests ----

TEST_F(InspectorWindow, TabSetFollowsTheSelection) {
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Transitions", "Layout", "Timeline"}));
    Clip media;
    media.path = "/nowhere/a.mp4";
    const int a = place(media, 0);
    const int b = place(media, 100);
    select(a);
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Effects", "Clip", "Speed", "Mask", "Key & Track", "Transitions",
                                                "Info", "Layout", "Timeline"}));
    vm.selection = {a, b};
    show(0);
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Effects", "Transitions", "Layout", "Timeline"}));
    EXPECT_TRUE(seen("2 clips selected")) << frameText();

    Clip null;
    null.gfx.write().kind = kGraphicsNull;
    select(place(null, 300));
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Shape###gfxi", "Effects", "Clip", "Mask", "Corner pin###keytrack",
                                                "Transitions", "Layout", "Timeline"}));
}

TEST_F(InspectorWindow, RequestsAreHonouredOnceAndATabsOwnRequestOnTheNextFrame) {
    Clip media;
    select(place(media, 0));
    show(4);  // the tool bar's "Transitions" button
    EXPECT_EQ(front(), "Transitions");
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, -1);
    // The user picks another tab, and it stays in front.
    ASSERT_TRUE(clickTab("Timeline"));
    driver.step(4);
    EXPECT_EQ(front(), "Timeline");
    EXPECT_TRUE(seen("Press M to add a marker at the playhead"));

    // The caption list of the Layer tab picks a caption during the frame and
    // asks for the Caption tab: it comes to the front on the next frame.
    const int first = caption(0, "Alpha");
    caption(100, "Bravo");
    vm.selection.clear();
    vm.selectedTrackId = captionLayer().id;
    driver.step(2);
    show(9);
    EXPECT_EQ(front(), "Layer###trk");
    ASSERT_TRUE(pressAt(labelled("00:00:00:00  Alpha", true)));
    driver.step(3);
    EXPECT_EQ(vm.selection, std::vector<int>{first});
    EXPECT_EQ(front(), "Caption");
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, -1);
    driver.step(3);
    EXPECT_EQ(front(), "Caption");
}

// ---- Effects ----

TEST_F(InspectorWindow, EffectsEditUndoMasterNoteAndPasteIntoSelection) {
    Clip graded;
    graded.name = "beach";
    graded.grade.write().grain.amount = 0.4f;
    graded.graded = true;
    const int a = place(graded, 0);
    Clip plain;
    const int b = place(plain, 100);
    Clip sound;
    sound.audio = true;
    const int s = place(sound, 0);
    select(a);
    show(0);
    EXPECT_TRUE(seen("Effects on this clip only")) << frameText();
    EXPECT_FALSE(seen("The sidebar is set to the whole timeline."));

    // "Cut all" empties the grade's groups: one undo step, whose undo gives
    // the grade back as it was.
    size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled("Cut all")));
    EXPECT_FLOAT_EQ(clip(a).grade->grain.amount, 0.0f);
    EXPECT_EQ(undoSteps(), steps + 1);
    driver.step(3);
    EXPECT_EQ(undoSteps(), steps + 1);  // no snapshot while nothing changes
    ASSERT_TRUE(undoOnce());
    EXPECT_FLOAT_EQ(clip(a).grade->grain.amount, 0.4f);
    EXPECT_TRUE(effectClipboard().hasContent);
    const std::string description = effectClipboard().description;

    vm.gradeMaster = true;
    driver.step(2);
    EXPECT_TRUE(seen("The sidebar is set to the whole timeline."));
    ASSERT_TRUE(pressAt(labelled("Edit this clip's effects in the sidebar")));
    EXPECT_FALSE(vm.gradeMaster);

    // Several clips: the paste goes into every picture clip, as one step.
    vm.selection = {a, b, s};
    driver.step(3);
    EXPECT_TRUE(seen("3 clips selected"));
    EXPECT_TRUE(seen("Clipboard: " + description)) << frameText();
    steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled("Paste effects into all selected")));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FLOAT_EQ(clip(b).grade->grain.amount, 0.4f);
    EXPECT_TRUE(clip(b).graded);
    EXPECT_FALSE(clip(s).graded);

    // With an empty clipboard the button does nothing.
    effectClipboard() = EffectClipboard();
    driver.step(2);
    EXPECT_TRUE(seen("Copy effects from a clip first (select one clip > Effects > Copy)"));
    steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled("Paste effects into all selected")));
    EXPECT_EQ(undoSteps(), steps);
}

// ---- the Clip tab ----

TEST_F(InspectorWindow, ClipTabOfAMediaClip) {
    Clip media;
    media.name = "street";
    media.hasAudio = true;
    const int id = place(media, 50, 100);
    select(id);
    show(1);
    EXPECT_TRUE(seen("start 00:00:02:00   length 00:00:04:00")) << frameText();
    // The sidebar grades the selected clip unless it is set to the master.
    EXPECT_TRUE(seen("The sidebar is editing this clip"));
    vm.gradeMaster = true;
    driver.step(3);
    ASSERT_TRUE(pressAt(labelled("Edit this clip in the sidebar")));
    driver.step(2);
    EXPECT_FALSE(vm.gradeMaster);
    EXPECT_TRUE(seen("The sidebar is editing this clip"));

    size_t steps = undoSteps();
    ASSERT_TRUE(dragAt(labelled("Position X"), ImVec2(60, 0)));
    EXPECT_GT(clip(id).params[kParamPosX].v, 0.0f);
    EXPECT_TRUE(clip(id).params[kParamPosX].keys.empty());
    EXPECT_EQ(undoSteps(), steps + 1);

    ASSERT_TRUE(dragAt(labelled("Opacity"), ImVec2(-80, 0)));
    EXPECT_LT(clip(id).params[kParamOpacity].v, 1.0f);
    EXPECT_EQ(undoSteps(), steps + 2);
    ASSERT_TRUE(pickIn("Clip", "Fit", "Fill"));
    EXPECT_EQ(clip(id).fit, kFitFill);
    ASSERT_TRUE(pickIn("Clip", "Blend", "Screen"));
    EXPECT_EQ(clip(id).blend, 2);
    EXPECT_EQ(undoSteps(), steps + 4);

    // Fades stay within the clip, also when typed.
    ASSERT_TRUE(typeAt(labelled("Fade in"), "9999"));
    EXPECT_EQ(clip(id).fadeIn, 100);
    ASSERT_TRUE(dragAt(labelled("Fade out"), ImVec2(40, 0)));
    EXPECT_GT(clip(id).fadeOut, 0);
    EXPECT_LE(clip(id).fadeOut, 100);
    EXPECT_EQ(undoSteps(), steps + 6);

    ASSERT_TRUE(pressAt(labelled("Mute clip audio")));
    EXPECT_TRUE(clip(id).muted);
    EXPECT_EQ(undoSteps(), steps + 7);
    ASSERT_TRUE(undoOnce());
    EXPECT_FALSE(clip(id).muted);
    EXPECT_TRUE(seen("Right-click the clip > Detach audio to edit it on an audio layer"));
    EXPECT_FALSE(seen("Audio is muted for ramped / reversed clips"));
    clip(id).reverse = true;
    driver.step(2);
    EXPECT_TRUE(seen("Audio is muted for ramped / reversed clips"));

    // Without sound, and a composition clip without sound of its own.
    clip(id).hasAudio = false;
    driver.step(2);
    EXPECT_TRUE(seen("This media has no audio"));
    EXPECT_EQ(labelled("Mute clip audio"), nullptr);
    clip(id).comp = 42;
    driver.step(2);
    EXPECT_NE(labelled("Mute clip audio"), nullptr);
    EXPECT_NE(labelled("Volume"), nullptr);
}

TEST_F(InspectorWindow, ClipTabOfSoundAdjustmentAndGraphicsClips) {
    Clip sound;
    sound.audio = true;
    sound.speed = 2.0f;
    const int s = place(sound, 0, 50);
    select(s);
    show(1);
    EXPECT_TRUE(seen("Playback at 2x changes the pitch in the preview;")) << frameText();
    EXPECT_EQ(labelled("Position X"), nullptr);
    EXPECT_EQ(labelled("Edit this clip in the sidebar"), nullptr);
    size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled("Mute this clip")));
    EXPECT_TRUE(clip(s).muted);
    ASSERT_TRUE(typeAt(labelled("Volume"), "150"));
    EXPECT_NEAR(clip(s).params[kParamVolume].v, 1.5f, 1e-4);
    ASSERT_TRUE(typeAt(labelled("Fade out"), "80"));
    EXPECT_EQ(clip(s).fadeOut, 50);
    EXPECT_EQ(undoSteps(), steps + 3);
    clip(s).speed = 1.0005f;
    driver.step(2);
    EXPECT_FALSE(seen("changes the pitch"));

    vm.addAdjustmentLayer();
    const Track& layer = vm.timeline.tracks.back();
    ASSERT_FALSE(layer.clips.empty());
    const int adjustment = layer.clips.front().id;
    const int layerId = layer.id;
    select(adjustment);
    show(1);
    EXPECT_EQ(front(), "Layer");
    EXPECT_TRUE(seen("The sidebar is editing this adjustment layer")) << frameText();
    EXPECT_TRUE(seen("No linked layers: affects everything below"));
    vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kTrackVideo))].parent = layerId;
    driver.step(2);
    EXPECT_TRUE(seen("Linked layers: 1 (only those are affected)"));
    EXPECT_NE(labelled("Opacity"), nullptr);
    EXPECT_EQ(labelled("Blend"), nullptr);

    Clip text;
    text.gfx.write().kind = kGraphicsText;
    const int t = place(text, 400);
    select(t);
    show(1);
    EXPECT_EQ(labelled("Position X"), nullptr);
    ASSERT_TRUE(pickIn("Clip", "Blend", "Multiply"));
    EXPECT_EQ(clip(t).blend, 3);
    ASSERT_TRUE(pressAt(labelled("Transform, animation... (G)")));
    EXPECT_TRUE(vm.showGfxEditor);
    driver.step();
    EXPECT_EQ(frontMotionTab(), 5);
}

TEST_F(InspectorWindow, GraphicsAndCompositionTabs) {
    Clip shape;
    shape.name = "badge";
    shape.gfx.write().kind = kGraphicsShape;
    select(place(shape, 0));
    show(10);
    EXPECT_EQ(front(), "Shape###gfxi");
    EXPECT_TRUE(seen("Shape layer: shapes with fill, stroke and modifiers."));
    ASSERT_TRUE(pressAt(labelled("Open the motion graphics editor (G)")));
    driver.step();
    EXPECT_EQ(frontMotionTab(), 4);
    // The window that opened may lie over the inspector: close it again.
    vm.showGfxEditor = false;
    driver.step(2);
    ASSERT_TRUE(pressAt(labelled("Animation presets")));
    driver.step();
    EXPECT_EQ(frontMotionTab(), 7);
    vm.showGfxEditor = false;
    driver.step(2);

    Timeline comp;
    comp.name = "Titles";
    comp.width = 640;
    comp.height = 360;
    comp.frameRate = {30000, 1001};
    comp.length = 300;
    comp.compId = 5;
    vm.compositions[5] = comp;
    Clip holder;
    holder.comp = 5;
    const int h = place(holder, 200);
    select(h);
    show(11);
    EXPECT_TRUE(seen("Titles")) << frameText();
    EXPECT_TRUE(seen("640 x 360, 30 fps, " + formatTimecode(300, 30000.0 / 1001.0))) << frameText();
    vm.compositions[5].frameRate = {30, 0};
    driver.step(2);
    EXPECT_TRUE(seen("640 x 360, 0 fps, ")) << frameText();
    clip(h).comp = 77;
    driver.step(2);
    EXPECT_TRUE(seen("(missing composition)"));
    clip(h).comp = 5;
    driver.step(2);
    // The composition bar opens the requested composition on its next frame.
    ASSERT_TRUE(pressAt(labelled("Open (edit inside)")));
    EXPECT_EQ(vm.currentComp, 5);
    EXPECT_EQ(vm.openCompRequest, -1);
}

// ---- Speed ----

TEST_F(InspectorWindow, SpeedSliderButtonsReverseAndStills) {
    Clip media;
    media.srcDuration = 20;
    const int id = place(media, 0, 100);
    Clip next;
    place(next, 120, 50);
    select(id);
    show(2);
    const ui_log::Item* slider = labelled("Speed");
    ASSERT_NE(slider, nullptr) << driver.listItems();

    // Dragging changes nothing until the release, which is one undo step.
    size_t steps = undoSteps();
    const ImVec2 start((slider->x0 + slider->x1) * 0.5f, (slider->y0 + slider->y1) * 0.5f);
    driver.moveTo(start);
    driver.mouseDown();
    for (int i = 1; i <= 8; ++i) driver.moveTo(ImVec2(start.x - 8.0f * i, start.y));
    EXPECT_EQ(clip(id).length, 100);
    EXPECT_FLOAT_EQ(clip(id).speed, 1.0f);
    EXPECT_EQ(undoSteps(), steps);
    driver.mouseUp();
    driver.step(2);
    EXPECT_LT(clip(id).speed, 1.0f);
    EXPECT_GT(clip(id).length, 100);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(undoOnce());
    EXPECT_EQ(clip(id).length, 100);

    // A slower speed typed in runs into the next clip: applied, shortened, said.
    vm.statusText.clear();
    ASSERT_TRUE(typeAt(labelled("Speed"), "0.5"));
    EXPECT_FLOAT_EQ(clip(id).speed, 0.5f);
    EXPECT_EQ(clip(id).length, 120);
    EXPECT_EQ(vm.statusText, "Clip shortened to fit before the next clip");
    ASSERT_TRUE(undoOnce());
    ASSERT_TRUE(typeAt(labelled("Speed"), "3.5"));
    EXPECT_FLOAT_EQ(clip(id).speed, 3.5f);
    EXPECT_EQ(clip(id).length, 29);

    steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled("2x")));
    EXPECT_FLOAT_EQ(clip(id).speed, 2.0f);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(pressAt(labelled("Reverse")));
    EXPECT_TRUE(clip(id).reverse);
    EXPECT_EQ(undoSteps(), steps + 2);
    ASSERT_TRUE(pressAt(labelled("Turn into speed ramp")));
    EXPECT_TRUE(clip(id).ramp);
    EXPECT_FALSE(clip(id).reverse);
    ASSERT_EQ(clip(id).rampPts.size(), 2u);
    EXPECT_FLOAT_EQ(clip(id).rampPts[1].speed, 2.0f);
    EXPECT_NEAR(clip(id).rampPts[1].t, clip(id).length / 25.0, 1e-9);

    Clip sound;
    sound.audio = true;
    select(place(sound, 0));
    show(2);
    EXPECT_NE(labelled("4x"), nullptr);
    EXPECT_EQ(labelled("Reverse"), nullptr);
    EXPECT_EQ(labelled("Turn into speed ramp"), nullptr);

    Clip still;
    still.still = true;
    select(place(still, 300));
    show(2);
    EXPECT_TRUE(seen("Still images have no speed."));
    EXPECT_EQ(labelled("Speed"), nullptr);
    EXPECT_EQ(labelled("1x"), nullptr);
}

TEST_F(InspectorWindow, RampGraphAddDragDeletePresetsAndMediaUse) {
    Clip media;
    media.srcDuration = 3;
    media.ramp = true;
    media.rampPts = {{0.0, 1.0f, kEaseInOut}, {4.0, 1.0f, kEaseInOut}};
    const int id = place(media, 0, 100);  // 4 s at 25 fps
    select(id);
    show(2);
    const ui_log::Item* graph = inTab("Speed", "##ramp");
    ASSERT_NE(graph, nullptr) << driver.listItems();
    const float left = graph->x0, width = graph->x1 - graph->x0, bottom = graph->y1;
    auto xOf = [&](double t) { return left + static_cast<float>(t / 4.0) * width; };
    auto yOf = [&](float s) { return bottom - s / 4.0f * 150.0f; };  // the top is 4x here
    EXPECT_TRUE(seen("Uses 4.00 s of media (3.00 s available)")) << frameText();
    EXPECT_TRUE(seen("Runs past the end of the media: last frame is held"));

    // A click on empty space adds a point that the same press drags: one step.
    size_t steps = undoSteps();
    driver.moveTo(ImVec2(xOf(2.0), yOf(2.0f)));
    driver.mouseDown();
    driver.step();
    ASSERT_EQ(clip(id).rampPts.size(), 3u);
    EXPECT_EQ(vm.inspectorState.rampDragIndex, 1);
    driver.moveTo(ImVec2(xOf(1.0), yOf(3.0f)));
    driver.step();
    EXPECT_NEAR(clip(id).rampPts[1].t, 1.0, 0.05);
    EXPECT_NEAR(clip(id).rampPts[1].speed, 3.0f, 0.05f);
    // Past the neighbour on the left, and above the top.
    driver.moveTo(ImVec2(left - 100, bottom - 2000));
    driver.step();
    EXPECT_NEAR(clip(id).rampPts[1].t, 0.01, 1e-9);
    EXPECT_FLOAT_EQ(clip(id).rampPts[1].speed, 16.0f);
    driver.moveTo(ImVec2(xOf(2.0), bottom + 300));
    driver.step();
    EXPECT_FLOAT_EQ(clip(id).rampPts[1].speed, 0.0f);
    driver.mouseUp();
    driver.step(2);
    EXPECT_EQ(vm.inspectorState.rampDragIndex, -1);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(undoOnce());
    EXPECT_EQ(clip(id).rampPts.size(), 2u);

    // The last point can leave the clip; a right click on one of two points does nothing.
    driver.moveTo(ImVec2(xOf(4.0) - 6, yOf(1.0f)));  // clear of the window's resize edge
    driver.step();
    driver.mouseDown();
    driver.step();
    driver.moveTo(ImVec2(xOf(4.0) + 400, yOf(1.0f)));
    driver.step();
    driver.mouseUp();
    driver.step(2);
    EXPECT_GT(clip(id).rampPts[1].t, 4.5);
    ASSERT_TRUE(undoOnce());
    steps = undoSteps();
    driver.moveTo(ImVec2(xOf(0.0) + 1, yOf(1.0f)));
    driver.step();
    driver.mouseDown(1);
    driver.mouseUp(1);
    driver.step(2);
    EXPECT_EQ(clip(id).rampPts.size(), 2u);
    EXPECT_EQ(undoSteps(), steps);

    ASSERT_TRUE(pressAt(labelled("Freeze middle")));
    ASSERT_EQ(clip(id).rampPts.size(), 4u);
    const double times[] = {0, 1.8, 2.2, 4};
    const float speeds[] = {1, 0, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(clip(id).rampPts[i].t, times[i], 1e-9);
        EXPECT_FLOAT_EQ(clip(id).rampPts[i].speed, speeds[i]);
    }
    EXPECT_EQ(undoSteps(), steps + 1);
    driver.step(2);
    EXPECT_FALSE(seen("Runs past the end of the media"));  // the freeze uses less than 3 s

    // A right click removes a point while more than two remain.
    const ui_log::Item* g2 = inTab("Speed", "##ramp");
    ASSERT_NE(g2, nullptr);
    driver.moveTo(ImVec2(g2->x0 + static_cast<float>(1.8 / 4.0) * (g2->x1 - g2->x0), g2->y1 - 0.5f));
    driver.step();
    driver.mouseDown(1);
    driver.mouseUp(1);
    driver.step(2);
    EXPECT_EQ(clip(id).rampPts.size(), 3u);
    EXPECT_EQ(undoSteps(), steps + 2);

    ASSERT_TRUE(pressAt(labelled("Speed up")));
    EXPECT_FLOAT_EQ(clip(id).rampPts.back().speed, 4.0f);
    ASSERT_TRUE(pressAt(labelled("Back to constant speed")));
    EXPECT_FALSE(clip(id).ramp);
    EXPECT_TRUE(clip(id).rampPts.empty());
    EXPECT_EQ(clip(id).length, 100);
    EXPECT_EQ(undoSteps(), steps + 4);
}

// ---- Mask ----

TEST_F(InspectorWindow, MaskShapesModesAndSliders) {
    Clip media;
    const int id = place(media, 0);
    select(id);
    show(3);
    EXPECT_TRUE(seen("Pick a shape to mask this clip.")) << frameText();
    EXPECT_NE(labelled("Masks, gradient masks, track matte..."), nullptr);
    EXPECT_EQ(labelled("Cut out"), nullptr);

    vm.gradeMaster = true;  // else the sidebar grades the selected clip
    driver.step(2);
    clip(id).graded = false;
    size_t steps = undoSteps();
    ASSERT_TRUE(pickIn("Mask", "Shape", "Ellipse"));
    EXPECT_EQ(clip(id).maskShape, 2);
    EXPECT_EQ(undoSteps(), steps + 1);
    vm.statusText.clear();
    ASSERT_TRUE(pressAt(labelled("Limit grade")));
    EXPECT_EQ(clip(id).maskMode, 1);
    EXPECT_EQ(vm.statusText, "Grade the clip (Clip tab) to see the effect");
    ASSERT_TRUE(pressAt(labelled("Cut out")));
    EXPECT_EQ(clip(id).maskMode, 0);
    clip(id).graded = true;
    vm.statusText.clear();
    ASSERT_TRUE(pressAt(labelled("Limit grade")));
    EXPECT_EQ(vm.statusText, "");
    ASSERT_TRUE(pressAt(labelled("Invert")));
    EXPECT_TRUE(clip(id).maskInvert);
    EXPECT_EQ(undoSteps(), steps + 5);

    // Width keyed; the gradient hides width and height and keeps their keys.
    vm.playhead = 10;
    driver.step(2);
    ASSERT_TRUE(dragAt(labelled("Width"), ImVec2(-50, 0)));
    clip(id).params[kParamMaskW].toggleKey(10);
    ASSERT_TRUE(dragAt(labelled("Feather"), ImVec2(40, 0)));
    EXPECT_GT(clip(id).params[kParamMaskFeather].v, 0.0f);
    ASSERT_TRUE(pickIn("Mask", "Shape", "Linear gradient"));
    EXPECT_EQ(labelled("Width"), nullptr);
    EXPECT_EQ(labelled("Height"), nullptr);
    EXPECT_NE(labelled("Centre X"), nullptr);
    EXPECT_NE(labelled("Strength"), nullptr);
    EXPECT_EQ(clip(id).params[kParamMaskW].keys.size(), 1u);

    clip(id).masks.push_back(ClipMask());
    driver.step(2);
    EXPECT_TRUE(seen("1 mask(s) on this clip"));
    ASSERT_TRUE(pressAt(labelled("Edit masks...")));
    EXPECT_TRUE(vm.showGfxEditor);
    driver.step();
    EXPECT_EQ(frontMotionTab(), 6);
}

// ---- Info ----

class InspectorInfo : public InspectorWindow {
protected:
    // An ffprobe that counts its runs in a file, then is the real one.
    void countProbes() {
        const std::string real = "/usr/bin/ffprobe";
        tools.writeScript("ffprobe", "echo run >> '" + counter.string() + "'\nexec " + real + " \"$@\"\n");
        tools.linkReal("ffmpeg");
    }
    int probes() const {
        std::ifstream in(counter);
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    int placeFile(const std::string& path, bool sound) {
        Clip c;
        c.path = path;
        c.name = std::filesystem::path(path).filename().string();
        c.audio = sound;
        return place(c, sound ? 0 : 500 * static_cast<int64_t>(vm.timeline.nextId));
    }
    test_support::TempFolder files;
    import_test::ToolFolder tools;
    std::filesystem::path counter = files.file("probes.txt");
};

TEST_F(InspectorInfo, VideoWithSoundOneProbeAtTheFirstShowing) {
    // A taller window: the composition bar takes a line of the timeline
    // window, and this test needs the rows (or the inspector) as tall as
    // they are without it.
    SDL_SetWindowSize(app.window, 1600, 1000);
    driver.step(3);
    // Picture and sound in Matroska, with tags in the container and in both streams.
    const std::string path = files.file("tagged.mkv").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=1", "-shortest", "-c:v", "mpeg4", "-c:a", "aac",
                           "-metadata", "comment=Container tag", "-metadata:s:v:0", "title=Picture tag",
                           "-metadata:s:a:0", "title=Sound tag", path});
    countProbes();
    const int id = placeFile(path, false);
    vm.mediaInfo.clear();
    select(id);
    show(6);
    EXPECT_EQ(front(), "Info");
    EXPECT_EQ(probes(), 1);
    EXPECT_TRUE(seen(path));
    EXPECT_TRUE(seen("Matroska")) << frameText();
    EXPECT_TRUE(seen("Metadata"));
    const std::string text = frameText();
    const size_t container = text.find("Container tag"), picture = text.find("Picture tag"),
                 sound = text.find("Sound tag");
    ASSERT_NE(sound, std::string::npos);
    EXPECT_LT(container, picture);  // the container's tags, then the picture's, then the sound's
    EXPECT_LT(picture, sound);
    EXPECT_TRUE(seen("64 x 48"));
    EXPECT_TRUE(seen("25.000 (25/1)"));
    EXPECT_TRUE(seen("Audio"));
    EXPECT_TRUE(seen(" Hz, 1 ch ")) << frameText();
    EXPECT_FALSE(seen("Rotation"));
    EXPECT_FALSE(seen("still image"));
    driver.step(10);
    EXPECT_EQ(probes(), 1);

    // The raw report behind its header.
    ASSERT_EQ(labelled("##raw"), nullptr);
    ASSERT_TRUE(pressAt(labelled("Raw ffprobe output")));
    EXPECT_NE(inTab("Info", "##raw"), nullptr);
    EXPECT_EQ(probes(), 1);
}

TEST_F(InspectorInfo, AudioOnlyPictureAndUnreadableFiles) {
    countProbes();
    const std::string tone = files.file("tagged.mka").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", "-metadata:s:a:0",
                           "title=Sound tag", "-metadata", "comment=Container tag", tone});
    const std::string png = import_test::makeStill(files.path(), "pic.png", 32, 24);
    const std::string broken = import_test::makeNotMedia(files.path());
    vm.mediaInfo.clear();

    const int a = placeFile(tone, true);
    select(a);
    show(6);
    EXPECT_TRUE(seen("Hz, 1 ch mono")) << frameText();
    EXPECT_FALSE(seen("Frame rate"));
    EXPECT_FALSE(seen("Resolution"));
    EXPECT_TRUE(seen("Metadata"));
    EXPECT_TRUE(seen("Sound tag"));
    EXPECT_TRUE(seen("Container tag"));
    const std::string text = frameText();
    EXPECT_LT(text.find("Container tag"), text.find("Sound tag"));  // container tags first

    const int p = placeFile(png, false);
    clip(p).still = true;
    select(p);
    show(6);
    EXPECT_TRUE(seen("still image")) << frameText();
    EXPECT_TRUE(seen("32 x 24"));
    EXPECT_FALSE(seen("Frame rate"));
    EXPECT_FALSE(seen("Frames"));

    const int b = placeFile(broken, false);
    select(b);
    show(6);
    EXPECT_TRUE(seen("Cannot read media:")) << frameText();
    EXPECT_FALSE(seen("Container"));
    driver.step(5);
    EXPECT_EQ(probes(), 3);  // each file once, the failed one too
}

// ---- Timeline ----

TEST_F(InspectorWindow, TimelineNameSizeRateAndTheByteLimitOfNames) {
    show(7);
    size_t steps = undoSteps();
    // A name whose 127-byte limit falls inside a two-byte character.
    vm.timeline.name = std::string(126, 'a') + "\xC3\xA9" + "tail";
    driver.step(2);
    ASSERT_TRUE(pressAt(labelled("Name")));
    driver.pressKey(ImGuiKey_End);
    driver.type("b");
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    EXPECT_EQ(vm.timeline.name, std::string(126, 'a') + "b");
    EXPECT_EQ(undoSteps(), steps);  // the name takes no snapshot

    ASSERT_TRUE(pickIn("Timeline", "Resolution", "1080 x 1920 (vertical)"));
    EXPECT_EQ(vm.timeline.width, 1080);
    EXPECT_EQ(vm.timeline.height, 1920);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(pickIn("Timeline", "Resolution", "1080 x 1920 (vertical)"));  // the current one: a step all the same
    EXPECT_EQ(undoSteps(), steps + 2);

    // The custom pair: even, within 16 ... 8192, applied when left.
    const struct {
        const char* w;
        const char* h;
        int wantW, wantH;
    } sizes[] = {{"1921", "1081", 1920, 1080}, {"10", "10", 16, 16}, {"9000", "5000", 8192, 5000}};
    for (const auto& s : sizes) {
        const ui_log::Item* first = component("Timeline", "Custom", 0);
        ASSERT_NE(first, nullptr) << driver.listItems();
        driver.moveTo(ImVec2((first->x0 + first->x1) * 0.5f, (first->y0 + first->y1) * 0.5f));
        driver.mouseDown();
        driver.mouseUp();
        driver.step();
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.type(s.w);
        driver.pressKey(ImGuiKey_Tab);
        driver.step();
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.type(s.h);
        driver.pressKey(ImGuiKey_Enter);
        driver.step();
        driver.moveTo(ImVec2(5, 500));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(3);
        EXPECT_EQ(vm.timeline.width, s.wantW) << s.w;
        EXPECT_EQ(vm.timeline.height, s.wantH) << s.h;
    }
    EXPECT_EQ(vm.inspectorState.customSize[0], vm.timeline.width);

    // A rate change re-times the clips; choosing the current rate still takes a step.
    Clip media;
    const int id = place(media, 50, 100);
    driver.step(2);
    steps = undoSteps();
    ASSERT_TRUE(pickIn("Timeline", "Frame rate", "50"));
    EXPECT_EQ(vm.timeline.frameRate.num, 50);
    EXPECT_EQ(clip(id).start, 100);
    EXPECT_EQ(clip(id).length, 200);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(pickIn("Timeline", "Frame rate", "50"));
    EXPECT_EQ(clip(id).length, 200);
    EXPECT_EQ(undoSteps(), steps + 2);
    ASSERT_TRUE(pickIn("Timeline", "Frame rate", "23.976"));
    driver.step(2);
    EXPECT_TRUE(seen("23.976")) << frameText();
    ASSERT_TRUE(undoOnce());
    EXPECT_EQ(vm.timeline.frameRate.num, 50);
}

TEST_F(InspectorWindow, TimelineSnappingMarkersAndClose) {
    show(7);
    ASSERT_TRUE(pressAt(labelled("Magnet on")));
    EXPECT_FALSE(vm.timelineWindow.magnet);
    ASSERT_TRUE(typeAt(labelled("Snap distance"), "25"));
    EXPECT_FLOAT_EQ(vm.timelineWindow.snapReachPx, 25.0f);
    ASSERT_TRUE(typeAt(labelled("Grid (frames)"), "-5"));
    EXPECT_EQ(vm.timelineWindow.gridFrames, 0);
    ASSERT_TRUE(typeAt(labelled("Grid (frames)"), "250000"));
    driver.moveTo(ImVec2(5, 500));  // away from the field and its tooltip
    driver.step(2);
    EXPECT_EQ(vm.timelineWindow.gridFrames, 100000);

    EXPECT_TRUE(seen("Press M to add a marker at the playhead")) << frameText();
    Clip media;
    place(media, 0, 500);
    vm.timeline.markers = {{10, "one", 0xff0000ffu}, {200, "two", 0xff00ff00u}, {300, "three", 0xffff0000u}};
    driver.step(2);
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled(formatTimecode(200, vm.timeline.fps()))));
    EXPECT_EQ(vm.playhead, 200);
    // Renaming: a marker name is cut on a character boundary too.
    vm.timeline.markers[1].name = std::string(126, 'm') + "\xE2\x82\xAC";
    driver.step(2);
    const ui_log::Item* second = nullptr;
    int markerFields = 0;
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        if (it.window == win() && it.label == "##mn" && markerFields++ == 1) second = &it;
    ASSERT_TRUE(pressAt(second));
    driver.pressKey(ImGuiKey_End);
    driver.type("!");
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    EXPECT_EQ(vm.timeline.markers[1].name, std::string(126, 'm') + "!");
    // Removing the first leaves the others, in order, with names and colours.
    const ui_log::Item* x = labelled("x");
    ASSERT_TRUE(pressAt(x));
    ASSERT_EQ(vm.timeline.markers.size(), 2u);
    EXPECT_EQ(vm.timeline.markers[0].name, std::string(126, 'm') + "!");
    EXPECT_EQ(vm.timeline.markers[0].color, 0xff00ff00u);
    EXPECT_EQ(vm.timeline.markers[1].name, "three");
    EXPECT_EQ(vm.timeline.markers[1].color, 0xffff0000u);
    EXPECT_EQ(undoSteps(), steps);  // markers take no snapshot

    // Closing goes through the App's task list, after the question about the
    // unsaved clips: the timeline and undo are gone.
    ASSERT_TRUE(pressAt(labelled("Close timeline (back to stills)")));
    ASSERT_TRUE(driver.click("Close Timeline", "Don't Save")) << driver.listItems();
    driver.step(3);
    EXPECT_FALSE(vm.active);
    EXPECT_TRUE(vm.timeline.isEmpty());
    EXPECT_EQ(undoSteps(), 0u);
}

// ---- Transitions and Transition ----

// An item of the row of transition kind `kind` in the Transitions tab.
const ui_log::Item* kindRowItem(const std::string& window, int kind, const std::string& label) {
    ImGuiID id = ImHashStr(window.c_str());
    for (const char* part : {"##insp", "Transitions"}) id = ImHashStr(part, 0, id);
    id = ImHashData(&kind, sizeof kind, id);
    id = ImHashStr(label.c_str(), 0, id);
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        if (it.window == window && it.id == id) return &it;
    return nullptr;
}

TEST_F(InspectorWindow, TransitionsLibraryLengthButtonsAndList) {
    vm.timeline.frameRate = {30000, 1001};
    vm.defaultTransitionFrames = 0;
    show(4);
    EXPECT_TRUE(seen("30 frames")) << frameText();
    EXPECT_TRUE(seen("Select a clip for start / end buttons."));
    EXPECT_TRUE(seen("No transitions yet"));
    EXPECT_EQ(labelled("start"), nullptr);
    // The length is stored as dragged, a whole number of frames within 2 ... 600.
    ASSERT_TRUE(dragAt(labelled("Length"), ImVec2(40, 0)));
    EXPECT_GT(vm.defaultTransitionFrames, 30);
    EXPECT_LE(vm.defaultTransitionFrames, 600);
    ASSERT_TRUE(typeAt(labelled("Length"), "48"));
    EXPECT_EQ(vm.defaultTransitionFrames, 48);
    EXPECT_TRUE(seen("48 frames"));

    // Captions and adjustment clips get no start / end buttons.
    caption(0, "Alpha");
    select(vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kTrackCaptions))].clips[0].id);
    show(4);
    EXPECT_TRUE(seen("Select a clip for start / end buttons.")) << frameText();
    vm.addAdjustmentLayer();
    show(4);
    EXPECT_EQ(vm.selection.size(), 1u);
    EXPECT_TRUE(seen("Select a clip for start / end buttons."));

    Clip media;
    media.name = "left";
    const int a = place(media, 0, 100);
    media.name = "right";
    const int b = place(media, 100, 100);
    select(a);
    show(4);
    EXPECT_FALSE(seen("Select a clip for start / end buttons."));
    size_t steps = undoSteps();
    // At the end of "left" lies the cut with "right": a wipe of the set length.
    ASSERT_TRUE(pressAt(kindRowItem(win(), 2, "end")));
    ASSERT_EQ(vm.timeline.transitions.size(), 1u);
    const Transition made = vm.timeline.transitions[0];
    EXPECT_EQ(made.type, kTransitionWipe);
    EXPECT_EQ(made.a, a);
    EXPECT_EQ(made.b, b);
    EXPECT_EQ(made.duration, 48);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(vm.selectedTransition, made.id);
    driver.step(2);
    EXPECT_EQ(front(), "Transition");

    // At its start there is no clip: a fade in of the length instead.
    select(a);
    show(4);
    ASSERT_TRUE(pressAt(kindRowItem(win(), 0, "start")));
    EXPECT_EQ(clip(a).fadeIn, 48);
    EXPECT_EQ(vm.statusText, "No clip before it: added a fade in instead");
    EXPECT_EQ(undoSteps(), steps + 2);
    // The buttons' tooltips name the clip.
    driver.moveTo(ImVec2(0, 0));
    driver.step(2);
    const ui_log::Item* end = kindRowItem(win(), 3, "end");
    ASSERT_NE(end, nullptr);
    driver.moveTo(ImVec2((end->x0 + end->x1) * 0.5f, (end->y0 + end->y1) * 0.5f));
    driver.step(3);
    EXPECT_TRUE(caption_ui::hasText("Add at the end of left")) << frameText();

    // The rows are drag sources carrying their kind, with their preview text.
    const ui_log::Item* row = labelled("Zoom");
    ASSERT_NE(row, nullptr);
    driver.moveTo(ImVec2((row->x0 + row->x1) * 0.5f, (row->y0 + row->y1) * 0.5f));
    driver.step();
    driver.mouseDown();
    driver.moveTo(ImVec2(row->x0 + 30, row->y0 + 40));
    driver.step(2);
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    ASSERT_NE(payload, nullptr);
    EXPECT_TRUE(payload->IsDataType("OX_TRANS"));
    ASSERT_EQ(payload->DataSize, 4);
    EXPECT_EQ(*static_cast<const int32_t*>(payload->Data), kTransitionZoom);
    EXPECT_TRUE(caption_ui::hasText("drop on a cut or an overlap")) << frameText();
    driver.mouseUp();
    driver.step(2);
    EXPECT_EQ(vm.timeline.transitions.size(), 1u);

    // The list names both clips, "?" for one that is gone; a click selects
    // the transition, empties the clip selection, seeks to the incoming clip
    // and brings the Transition tab on the next frame.
    const std::string rowLabel = "Wipe: left > right##tr" + std::to_string(made.id);
    EXPECT_NE(labelled(rowLabel), nullptr);
    // A transition whose outgoing clip has gone (as a damaged document holds).
    vm.timeline.transitions[0].a = 9999;
    vm.selectedTransition = 0;
    vm.selection = {b};
    vm.playhead = 0;
    show(4);
    const ui_log::Item* listed = labelled("Wipe: ? > right##tr" + std::to_string(made.id));
    ASSERT_NE(listed, nullptr) << frameText();
    ASSERT_TRUE(pressAt(listed));
    EXPECT_EQ(vm.selectedTransition, made.id);
    EXPECT_TRUE(vm.selection.empty());
    EXPECT_EQ(vm.playhead, 100);
    driver.step(2);
    EXPECT_EQ(front(), "Transition");
}

TEST_F(InspectorWindow, TransitionTabControlsPerKindAndTheirUndoSteps) {
    Clip media;
    media.name = "A";
    const int a = place(media, 0, 100);
    media.name = "B";
    const int b = place(media, 100, 60);
    const int id = vm.timeline.addTransition(a, b, kTransitionDissolve, 12);
    ASSERT_NE(id, 0);
    vm.selectedTransition = id;
    driver.step(2);
    show(5);
    ASSERT_EQ(front(), "Transition");
    EXPECT_TRUE(seen("A  ->  B")) << frameText();
    EXPECT_FALSE(seen("between layers"));
    auto t = [&]() -> Transition& { return *vm.timeline.findTransition(id); };

    // The controls each kind shows.
    const char* controls[] = {"Colour", "Direction", "Left", "Softness", "Centre", "Closing iris"};
    const bool shown[7][6] = {
        {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 1},
        {0, 1, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 0},
    };
    for (int kind = 0; kind < 7; ++kind) {
        t().type = kind;
        driver.step(2);
        // The colour editor and the centre pair are found by their first component.
        const ui_log::Item* found[6] = {
            itemAt(win(), {"##insp", "Transition", "Colour", "##X"}), inTab("Transition", "Direction"),
            inTab("Transition", "Left"), inTab("Transition", "Softness"), component("Transition", "Centre", 0),
            inTab("Transition", "Closing iris")};
        for (int c = 0; c < 6; ++c) EXPECT_EQ(found[c] != nullptr, shown[kind][c]) << kind << " " << controls[c];
        EXPECT_NE(inTab("Transition", "Duration"), nullptr);
        EXPECT_NE(inTab("Transition", "Easing"), nullptr);
    }
    t().type = kTransitionDissolve;
    driver.step(2);

    size_t steps = undoSteps();
    ASSERT_TRUE(pickIn("Transition", "Type", "Wipe"));
    EXPECT_EQ(t().type, kTransitionWipe);
    EXPECT_EQ(undoSteps(), ++steps);
    ASSERT_TRUE(dragAt(labelled("Direction"), ImVec2(60, 0)));
    EXPECT_NE(t().angle, 0.0f);
    EXPECT_EQ(undoSteps(), ++steps);
    // Undo gives back the angle from before the press.
    ASSERT_TRUE(undoOnce());
    EXPECT_EQ(t().angle, 0.0f);
    steps = undoSteps();
    for (const auto& [label, angle] : std::vector<std::pair<std::string, float>>{
             {"Up", -90.0f}, {"Left", 180.0f}, {"Down", 90.0f}, {"Right", 0.0f}}) {
        ASSERT_TRUE(pressAt(labelled(label)));
        EXPECT_EQ(t().angle, angle) << label;
    }
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(dragAt(labelled("Softness"), ImVec2(40, 0)));
    EXPECT_NE(t().softness, 0.1f);
    EXPECT_EQ(undoSteps(), ++steps);

    ASSERT_TRUE(pickIn("Transition", "Type", "Iris"));
    EXPECT_EQ(undoSteps(), ++steps);
    ASSERT_TRUE(pressAt(labelled("Closing iris")));
    EXPECT_TRUE(t().reverse);
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(dragAt(component("Transition", "Centre", 0), ImVec2(30, 0)));
    EXPECT_NE(t().cx, 0.5f);
    EXPECT_EQ(undoSteps(), ++steps);

    ASSERT_TRUE(pickIn("Transition", "Easing", "Linear"));
    EXPECT_EQ(t().ease, kEaseLinear);
    EXPECT_EQ(undoSteps(), ++steps);

    ASSERT_TRUE(pickIn("Transition", "Type", "Dip to colour"));
    EXPECT_EQ(undoSteps(), ++steps);
    ASSERT_TRUE(dragAt(reachAt(win(), {"##insp", "Transition", "Colour", "##X"}), ImVec2(40, 0)));
    EXPECT_GT(t().color[0], 0.0f);
    EXPECT_EQ(undoSteps(), ++steps);

    // Touching clips: the duration is editable between 2 and the shorter clip.
    ASSERT_TRUE(dragAt(labelled("Duration"), ImVec2(30, 0)));
    EXPECT_GT(t().duration, 12);
    EXPECT_EQ(undoSteps(), ++steps);
    ASSERT_TRUE(typeAt(labelled("Duration"), "9999"));
    EXPECT_EQ(t().duration, 60);
    ASSERT_TRUE(typeAt(labelled("Duration"), "1"));
    EXPECT_EQ(t().duration, 2);
    EXPECT_FALSE(seen("Runs while the two clips overlap"));

    // The preview starts 10 frames before the span, at speed 1 over the
    // whole timeline: a cut of 20 frames at 100 spans 90 ... 110.
    t().duration = 20;
    vm.playback.playInOut = true;
    driver.step(2);
    int64_t slack = pressPreviewTransition();
    ASSERT_GE(slack, 0);
    EXPECT_TRUE(vm.playback.playing);
    EXPECT_EQ(vm.playback.playSpeed, 1);
    EXPECT_FALSE(vm.playback.playInOut);
    EXPECT_GE(vm.playhead, 80);
    EXPECT_LE(vm.playhead, 80 + slack);
    vm.stopPlayback();

    // Without the outgoing clip the span starts at the incoming one.
    t().a = 9999;
    driver.step(2);
    EXPECT_TRUE(seen("?  ->  B"));
    slack = pressPreviewTransition();
    ASSERT_GE(slack, 0);
    EXPECT_GE(vm.playhead, 90);
    EXPECT_LE(vm.playhead, 90 + slack);
    vm.stopPlayback();

    steps = undoSteps();
    ASSERT_TRUE(pressAt(labelled("Delete transition")));
    EXPECT_EQ(vm.timeline.findTransition(id), nullptr);
    EXPECT_EQ(vm.selectedTransition, 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    driver.step(2);
    const std::vector<std::string> offered = tabs();
    EXPECT_EQ(std::find(offered.begin(), offered.end(), "Transition"), offered.end());
}

TEST_F(InspectorWindow, TransitionTabOfTwoOverlappingLayers) {
    Clip media;
    media.name = "low";
    const int a = place(media, 0, 100);
    const int upper = vm.timeline.addTrack("Upper", kTrackVideo);
    Clip high;
    high.name = "high";
    high.length = 60;
    const int b = vm.timeline.addClip(upper, high, 88);
    const int id = vm.timeline.addTransition(a, b, kTransitionPush, 12);
    ASSERT_NE(id, 0);
    vm.selectedTransition = id;
    driver.step(2);
    show(5);
    EXPECT_TRUE(seen("low  ->  high")) << frameText();
    int32_t trackA = -1;
    vm.timeline.findClip(a, &trackA);
    EXPECT_TRUE(seen("between layers " + vm.timeline.tracks[static_cast<size_t>(trackA)].name + " and Upper"));
    EXPECT_TRUE(seen("Runs while the two clips overlap: move or trim them to change it"));
    // Disabled: neither a drag nor typing changes it, and no step is taken.
    const int64_t before = vm.timeline.findTransition(id)->duration;
    const size_t steps = undoSteps();
    ASSERT_TRUE(dragAt(labelled("Duration"), ImVec2(40, 0)));
    ASSERT_TRUE(typeAt(labelled("Duration"), "30"));
    EXPECT_EQ(vm.timeline.findTransition(id)->duration, before);
    EXPECT_EQ(undoSteps(), steps);
    // At an overlap the span starts at the incoming clip.
    const int64_t slack = pressPreviewTransition();
    ASSERT_GE(slack, 0);
    EXPECT_GE(vm.playhead, 78);
    EXPECT_LE(vm.playhead, 78 + slack);
    vm.stopPlayback();
}

}  // namespace
