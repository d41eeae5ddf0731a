// Number entry in the video editor's windows with real window events under
// the program's own X server: a double click or a Ctrl+click on a slider or
// drag field turns it into a number field that takes typed numbers, and a
// click on another control ends the editing of a text field before the keys
// that follow are read, also when every frame takes 100 ms or more and the
// events come in together.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"
#include "tests/ui/x_connection.h"
#include "video_ui/inspector/inspector_tabs.h"
#include "video_ui/timeline/toolbar_mappings.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

constexpr const char* kEditorId = "###gfxed";

ImVec2 centreOf(const ui_log::Item& item) { return {(item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f}; }

class NumberEntryUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
        vm.addGraphicsLayer(0);
        ASSERT_EQ(vm.selection.size(), 1u);
        layer = vm.selection.front();
        driver.step(4);
        if (!x.onX11()) GTEST_SKIP() << "not on X11";
        // Real window events only, read while the loop sleeps as a user's are;
        // each frame takes at least frameMs.
        app.beforeInterfaceFrame = [this] {
            if (frameMs > 0) SDL_Delay(static_cast<Uint32>(frameMs));
        };
        app.idleWait = [](int ms) { SDL_WaitEventTimeout(nullptr, ms); };
        app.extraInterface = [this] {
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) sawDoubleClick = true;
        };
        settle();
    }
    void TearDown() override {
        app.beforeInterfaceFrame = nullptr;
        app.extraInterface = nullptr;
    }

    // Runs iterations until `done` or 30 s passed.
    bool runUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < limit) app.runIteration();
        return done();
    }
    // Runs until every event sent has been taken and handed to the widgets,
    // and a few frames more.
    void settle() {
        runUntil([&] {
            SDL_PumpEvents();
            return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0 &&
                   GImGui->InputEventsQueue.empty();
        });
        for (int i = 0; i < 3; ++i) app.runIteration();
    }

    // An item of the Motion graphics window (or of any window when
    // `window` is empty) by its full label.
    const ui_log::Item* item(const std::string& label, const std::string& window = kEditorId) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.label == label && (window.empty() || it.window.find(window) != std::string::npos)) return &it;
        return nullptr;
    }
    // The value control of the n-th key-button row of a window: the item
    // drawn right after its key button (for a pair, its first number).
    const ui_log::Item* keyRowField(int n, const std::string& window) const {
        const std::vector<ui_log::Item>& items = ui_log::lastFrameItems();
        for (size_t i = 0; i + 1 < items.size(); ++i)
            if (items[i].label == "##key" && items[i].window.find(window) != std::string::npos && n-- == 0)
                return &items[i + 1];
        return nullptr;
    }
    // The X server moves the pointer and reports it as a motion event.
    void movePointer(ImVec2 p) {
        SDL_WarpMouseInWindow(app.window, int(p.x), int(p.y));
        for (int i = 0; i < 500; ++i) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) > 0) return;
            SDL_Delay(2);
        }
        ADD_FAILURE() << "no motion event for the moved pointer";
    }
    void click(ImVec2 p, unsigned state = 0) {
        x.sendButton(true, int(p.x), int(p.y), state);
        x.sendButton(false, int(p.x), int(p.y), state);
    }
    void ctrlClick(ImVec2 p) {
        x.sendKey(true, XK_Control_L);
        click(p, ui_test::XConnection::kControlMask);
        x.sendKey(false, XK_Control_L, ui_test::XConnection::kControlMask);
    }
    // Ctrl+A, the text and Enter, as keys.
    void replaceWith(const char* text) {
        x.sendKey(true, XK_Control_L);
        x.sendKey(true, XK_a, ui_test::XConnection::kControlMask);
        x.sendKey(false, XK_a, ui_test::XConnection::kControlMask);
        x.sendKey(false, XK_Control_L, ui_test::XConnection::kControlMask);
        x.typeText(text);
        x.sendKey(true, XK_Return);
        x.sendKey(false, XK_Return);
    }
    Clip& clip() { return *vm.timeline.findClip(layer); }
    bool openNumberField(ImVec2 at, bool doubleClick);

    AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
    ui_test::XConnection x{session.app.window};
    int layer = 0;
    int frameMs = 0;
    bool sawDoubleClick = false;
};

// Into a number field by a Ctrl+click, or by a double click: false when the
// interface did not take the two presses as one (frames came too slowly for
// it), so the caller may try again.
bool NumberEntryUi::openNumberField(ImVec2 at, bool doubleClick) {
    movePointer(at);
    sawDoubleClick = false;
    if (doubleClick) {
        click(at);
        click(at);
    } else {
        ctrlClick(at);
    }
    settle();
    return !doubleClick || sawDoubleClick;
}

struct FieldCase {
    const char* name;
    int gfxTab;  // the Motion graphics tab that shows it, -1: the window closed
    int inspectorTab;  // the inspector tab asked for, -1 none
    const char* label;   // empty: the field of key-button row `keyRow`
    int keyRow;
    const char* window;  // part of its window's name
    float xFraction;     // where it is pressed, from its left edge
    const char* typed;
    float expected;
};

// Every kind of number field takes a typed number after a double click and
// after a Ctrl+click: the sliders of the Motion graphics window, its
// library drag fields, the inspector's keyed sliders and the tool bar's zoom.
TEST_F(NumberEntryUi, DoubleClickAndCtrlClickTakeTypedNumbers) {
    const FieldCase cases[] = {
        {"text size", 0, -1, "Size", 0, kEditorId, 0.5f, "42", 42.0f},
        {"position x (drag field)", 5, -1, "", 1, kEditorId, 0.5f, "321", 321.0f},
        {"inspector opacity", -1, kTabClip, "Opacity", 0, "##inspector", 0.5f, "25", 0.25f},
        {"timeline zoom", -1, -1, "##zoom", 0, "##timeline", 0.5f, "2", 4.0f},
    };
    const auto valueOf = [&](const std::string& name) -> float {
        if (name == "text size") return clip().gfx->text.style.size;
        if (name == "position x (drag field)") return clip().gfx->xf.posX.v;
        if (name == "inspector opacity") return clip().params[kParamOpacity].v;
        return vm.timelineWindow.zoomPxPerFrame;
    };
    for (const FieldCase& c : cases) {
        for (const bool doubleClick : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (doubleClick ? ", double click" : ", Ctrl+click"));
            vm.showGfxEditor = c.gfxTab >= 0;
            if (c.gfxTab >= 0) vm.motionWindow.gfxTabRequest = c.gfxTab;
            if (c.inspectorTab >= 0) vm.inspectorState.inspectorTabRequest = c.inspectorTab;
            vm.timelineWindow.zoomPxPerFrame = 1.0f;
            settle();
            const ui_log::Item* field = *c.label ? item(c.label, c.window) : keyRowField(c.keyRow, c.window);
            ASSERT_NE(field, nullptr) << driver.listItems();
            const ImVec2 at(field->x0 + (field->x1 - field->x0) * c.xFraction, (field->y0 + field->y1) * 0.5f);
            // A slow machine may take the two presses too far apart for a double click.
            bool taken = false;
            for (int attempt = 0; attempt < 5 && !taken; ++attempt) taken = openNumberField(at, doubleClick);
            ASSERT_TRUE(taken) << "no double click was seen in five tries";
            replaceWith(c.typed);
            settle();
            EXPECT_NEAR(valueOf(c.name), c.expected, 1e-4f);
            EXPECT_FALSE(ImGui::GetIO().WantTextInput);
        }
    }
}

// A double click pressed right of the grab, where the first press alone
// moves a slider: the number field opens with the value from before that
// press, Escape leaves that value exactly (the earlier values sit between the
// steps of their fields' formats) and no undo step, Enter sets the typed
// number with one undo step, which undoes to the earlier value. A slider and
// a drag field of each window that has them.
TEST_F(NumberEntryUi, ADoubleClickTypesOverTheValueFromBeforeItsFirstPress) {
    struct Case {
        const char* name;
        std::function<void()> show;  // brings its window up
        const char* label;
        int keyRow;  // with an empty label: the field of this key-button row
        const char* window;
        std::function<double&()> value;
        double fieldScale;  // the field shows value x this (the tool bar zoom: its slider position)
        const char* typed;
        double earlier, expected;  // the value before, and after the typed number
        bool undoable;             // an edit of the timeline, with its undo step
    };
    int captionId = 0;
    double size = 0, posX = 0, opacity = 0, fade = 0, zoom = 0, crf = 0, chars = 0, preview = 0;
    const auto gfxTab = [&](int tab) {
        return [this, tab] {
            vm.showGfxEditor = true;
            vm.motionWindow.gfxTabRequest = tab;
        };
    };
    const auto inspector = [this] {
        vm.showGfxEditor = false;
        vm.inspectorState.inspectorTabRequest = kTabClip;
    };
    const Case cases[] = {
        {"Motion graphics: Size (slider)", gfxTab(0), "Size", 0, kEditorId, [&]() -> double& { return size; }, 1, "42",
         96.00390625, 42, true},
        {"Motion graphics: Position X (drag field)", gfxTab(5), "", 1, kEditorId, [&]() -> double& { return posX; }, 1,
         "321", 12.50390625, 321, true},
        {"inspector: Opacity (slider)", inspector, "Opacity", 0, "##inspector", [&]() -> double& { return opacity; },
         100, "25", 0.50390625, 0.25, true},
        {"inspector: Fade in (drag field)", inspector, "Fade in", 0, "##inspector", [&]() -> double& { return fade; },
         1, "9", 4, 9, true},
        {"tool bar: zoom (slider)", [this] { vm.showGfxEditor = false; }, "##zoom", 0, "##timeline",
         [&]() -> double& { return zoom; }, 0, "2", 1, 4, false},
        {"Export video: Quality (slider)", [this] { vm.showExportDialog = true; }, "Quality (CRF)", 0, "Export video",
         [&]() -> double& { return crf; }, 1, "30", 18, 30, false},
        {"Speech to text: Characters per line (slider)", [this] { vm.showTranscribe = true; }, "Characters per line", 0,
         "", [&]() -> double& { return chars; }, 1, "20", 42, 20, false},
        {"Caption style: Zoom (slider)",
         [this, &captionId] {
             // The window edits a caption: one at the playhead.
             if (!vm.timeline.findClip(captionId)) captionId = vm.addCaptionAt(vm.playhead, -1, "New caption");
             vm.captionWindows.captionStyleOpen = true;
         },
         "Zoom", 0, "Caption style", [&]() -> double& { return preview; }, 1, "2.5", 1.00390625, 2.5,
         false},
    };
    // The program's values and the stand-ins the cases name them by.
    const auto read = [&] {
        size = clip().gfx->text.style.size;
        posX = clip().gfx->xf.posX.v;
        opacity = clip().params[kParamOpacity].v;
        fade = double(clip().fadeIn);
        zoom = vm.timelineWindow.zoomPxPerFrame;
        crf = vm.exportDialog.exportSettings.crf;
        chars = vm.speech.speechOptions.maxChars;
        preview = vm.captionWindows.previewZoom;
    };
    const auto write = [&] {
        clip().gfx.write().text.style.size = float(size);
        clip().gfx.write().xf.posX.v = float(posX);
        clip().params[kParamOpacity].v = float(opacity);
        clip().fadeIn = int64_t(fade);
        vm.timelineWindow.zoomPxPerFrame = float(zoom);
        vm.exportDialog.exportSettings.crf = int(crf);
        vm.speech.speechOptions.maxChars = int(chars);
        vm.captionWindows.previewZoom = float(preview);
    };
    // The number the open field shows, as the value it stands for.
    const auto fieldValue = [&](const Case& c) {
        const ImGuiInputTextState* state = ImGui::GetInputTextState(GImGui->ActiveId);
        if (!state || !ImGui::GetIO().WantTextInput) return -1e9;
        const double shown = std::stod(std::string(state->TextA.Data));
        return c.fieldScale == 0 ? double(zoomForSliderValue(float(shown))) : shown / c.fieldScale;
    };
    for (const Case& c : cases) {
        for (const bool enter : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (enter ? ", Enter" : ", Escape"));
            if (!GImGui->OpenPopupStack.empty()) ImGui::ClosePopupToLevel(0, false);  // the export dialog
            c.show();
            bool taken = false;
            size_t undoBefore = 0;
            // A slow machine may take the two presses too far apart for a
            // double click; each try starts from the earlier value.
            for (int attempt = 0; attempt < 5 && !taken; ++attempt) {
                if (ImGui::GetIO().WantTextInput) {
                    x.sendKey(true, XK_Escape);
                    x.sendKey(false, XK_Escape);
                }
                settle();
                read();
                zoom = 1;
                c.value() = c.earlier;
                write();
                settle();
                undoBefore = vm.history.undoStates.size();
                const ui_log::Item* field = *c.label ? item(c.label, c.window) : keyRowField(c.keyRow, c.window);
                ASSERT_NE(field, nullptr) << driver.listItems();
                const ImVec2 at(field->x0 + (field->x1 - field->x0) * 0.85f, (field->y0 + field->y1) * 0.5f);
                taken = openNumberField(at, true);
            }
            ASSERT_TRUE(taken) << "no double click was seen in five tries";
            ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "no number field opened";
            read();
            EXPECT_NEAR(c.value(), c.earlier, 1e-5) << "the first press moved the value";
            EXPECT_NEAR(fieldValue(c), c.earlier, 0.01) << "the field opened on another value";
            if (enter) {
                replaceWith(c.typed);
            } else {
                x.typeText("7");  // a number begun, then given up
                x.sendKey(true, XK_Escape);
                x.sendKey(false, XK_Escape);
            }
            settle();
            EXPECT_FALSE(ImGui::GetIO().WantTextInput);
            read();
            if (enter) {
                EXPECT_NEAR(c.value(), c.expected, 1e-4);
            } else {
                EXPECT_EQ(c.value(), c.earlier) << "Escape kept another value";
            }
            driver.step(2);  // the undo memory takes a given-up entry's step back after the frame
            const size_t steps = vm.history.undoStates.size() - undoBefore;
            EXPECT_EQ(steps, enter && c.undoable ? 1u : 0u);
            if (enter && c.undoable) {
                EXPECT_EQ(steps, 1u);
                ASSERT_TRUE(vm.undo());
                settle();
                read();
                EXPECT_EQ(c.value(), c.earlier) << "undo went back to another value";
            }
        }
    }
}

// A number kept with Enter, then one given up with Escape: Escape leaves the
// value and the undo history as they were before its double click, so the
// first Ctrl+Z brings back the value from before the first entry; given up
// after that undo, an entry keeps the redo waiting, and Ctrl+Y still brings
// the kept number back. The earlier value sits between the steps of the
// field's format. On a slider and on a drag field.
TEST_F(NumberEntryUi, AnEntryGivenUpWithEscapeLeavesTheHistoryAsItWas) {
    struct Case {
        const char* name;
        int gfxTab;
        const char* label;  // empty: the field of key-button row `keyRow`
        int keyRow;
        std::function<float&()> value;
    } cases[] = {
        {"Size (slider)", 0, "Size", 0, [this]() -> float& { return clip().gfx.write().text.style.size; }},
        {"Position X (drag field)", 5, "", 1, [this]() -> float& { return clip().gfx.write().xf.posX.v; }},
    };
    const auto key = [&](unsigned long sym, unsigned state = 0) {
        x.sendKey(true, sym, state);
        x.sendKey(false, sym, state);
    };
    // Ctrl and the key with the pointer over the timeline window, whose
    // undo they then ask for.
    const auto ctrlKey = [&](unsigned long sym) {
        const ui_log::Item* timeline = item("##zoom", "##timeline");
        ASSERT_NE(timeline, nullptr) << driver.listItems();
        movePointer(centreOf(*timeline));
        settle();
        x.sendKey(true, XK_Control_L);
        key(sym, ui_test::XConnection::kControlMask);
        x.sendKey(false, XK_Control_L, ui_test::XConnection::kControlMask);
        settle();
        driver.step(2);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm.showGfxEditor = true;
        vm.motionWindow.gfxTabRequest = c.gfxTab;
        const float earlier = 96.00390625f;
        c.value() = earlier;
        settle();
        // Opens the field with a double click (tried again when the presses
        // came too far apart) and types the text.
        const auto enterNumber = [&](const char* text, bool keep) {
            bool taken = false;
            for (int attempt = 0; attempt < 5 && !taken; ++attempt) {
                if (ImGui::GetIO().WantTextInput) key(XK_Escape);
                settle();
                const ui_log::Item* field = *c.label ? item(c.label) : keyRowField(c.keyRow, kEditorId);
                ASSERT_NE(field, nullptr) << driver.listItems();
                const ImVec2 at(field->x0 + (field->x1 - field->x0) * 0.85f, (field->y0 + field->y1) * 0.5f);
                taken = openNumberField(at, true);
            }
            ASSERT_TRUE(taken) << "no double click was seen in five tries";
            ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "no number field opened";
            if (keep) {
                replaceWith(text);
            } else {
                x.typeText(text);
                key(XK_Escape);
            }
            settle();
            driver.step(2);
            ASSERT_FALSE(ImGui::GetIO().WantTextInput);
        };
        const size_t undoBefore = vm.history.undoStates.size();
        enterNumber("120", true);
        ASSERT_EQ(c.value(), 120.0f);
        ASSERT_EQ(vm.history.undoStates.size(), undoBefore + 1);
        enterNumber("30", false);
        EXPECT_EQ(c.value(), 120.0f);
        EXPECT_EQ(vm.history.undoStates.size(), undoBefore + 1) << "Escape left an undo step";
        EXPECT_TRUE(vm.history.redoStates.empty());
        ctrlKey(XK_z);
        EXPECT_EQ(c.value(), earlier) << "the first undo";
        ASSERT_EQ(vm.history.redoStates.size(), 1u);

        enterNumber("55", false);
        EXPECT_EQ(c.value(), earlier);
        EXPECT_EQ(vm.history.undoStates.size(), undoBefore);
        EXPECT_EQ(vm.history.redoStates.size(), 1u) << "the redo waiting before the entry";
        ctrlKey(XK_y);
        EXPECT_EQ(c.value(), 120.0f) << "the redo";
    }
}

// The text field edited last, then a Ctrl+click on a slider and the keys
// that follow, all sent together while a slow frame is built: the keys go
// into the slider's number field, the text stays as typed. The slider is
// drawn after the text field ("Size", in its tab) or before it (the tool
// bar's zoom, in the timeline window).
TEST_F(NumberEntryUi, CtrlClickAfterTypingTakesTheNumberInSlowFrames) {
    struct Case {
        const char* label;
        const char* window;
        const char* typed;
        float expected;
    } cases[] = {{"Size", kEditorId, "160", 160.0f}, {"##zoom", "##timeline", "2", 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        frameMs = 0;
        vm.timelineWindow.zoomPxPerFrame = 1.0f;
        settle();
        const ui_log::Item* field = item("##gtext");
        ASSERT_NE(field, nullptr) << driver.listItems();
        movePointer(centreOf(*field));
        click(centreOf(*field));
        settle();
        ASSERT_TRUE(vm.motionWindow.gfxTextActive);
        x.typeText(" ok");
        settle();
        const std::string typed = clip().gfx->text.text;
        ASSERT_NE(typed.find(" ok"), std::string::npos) << typed;

        const ui_log::Item* slider = item(c.label, c.window);
        ASSERT_NE(slider, nullptr) << driver.listItems();
        const ImVec2 at = centreOf(*slider);
        ImGuiWindow* editor = ImGui::FindWindowByName("Motion graphics###gfxed");
        ASSERT_NE(editor, nullptr);
        if (std::string(c.window) != kEditorId) ASSERT_FALSE(editor->Rect().Contains(at)) << "the editor covers it";
        // Ctrl goes down over the text field and stays down while the pointer
        // travels to the slider; then the click, Ctrl+A, the number and Enter.
        frameMs = 120;
        x.sendKey(true, XK_Control_L);
        const ImVec2 from = centreOf(*field);
        for (int i = 1; i < 6; ++i)
            SDL_WarpMouseInWindow(app.window, int(from.x + (at.x - from.x) * i / 6), int(from.y + (at.y - from.y) * i / 6));
        movePointer(at);
        click(at, ui_test::XConnection::kControlMask);
        x.sendKey(false, XK_Control_L, ui_test::XConnection::kControlMask);
        replaceWith(c.typed);
        settle();
        const float value =
            std::string(c.label) == "Size" ? clip().gfx->text.style.size : vm.timelineWindow.zoomPxPerFrame;
        EXPECT_EQ(clip().gfx->text.text, typed);
        EXPECT_FLOAT_EQ(value, c.expected);
        EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    }
}

}  // namespace
