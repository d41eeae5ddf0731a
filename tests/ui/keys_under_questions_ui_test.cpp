// Keys go to what is open, with real key events from the program's own X
// server: while a question the App asks about unsaved work is on screen,
// Space and Ctrl+E act on nothing behind it (no playback, no "Export Image"
// in its place) and the question with its pending request stays; a second
// request while a question is pending is refused or waits, never dropping the
// first; letters typed into an open combo list reach no timeline shortcut.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "grade/project_file.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "stb_image_write.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/ui_driver.h"
#include "tests/ui/x_connection.h"
#include "timeline/timeline_json.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::FakeDialogTool;
using ui_test::UiDriver;
using ui_test::XConnection;

namespace {

namespace fs = std::filesystem;

ImVec2 centreOf(const ui_log::Item& item) { return {(item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f}; }

// How each question is raised, through the menus as a user does.
enum class Raise { kOpenProject, kRecentFile, kNewProject, kNewTimeline, kCloseTimeline, kQuit };

struct QuestionCase {
    Raise raise;
    const char* name;
    const char* title;  // the question's popup
};

const QuestionCase kQuestions[] = {
    {Raise::kOpenProject, "File > Open Project...", "Open Project"},
    {Raise::kRecentFile, "File > Recent Files > other.oxproj", "Open Project"},
    {Raise::kNewProject, "File > New Project", "New Project"},
    {Raise::kNewTimeline, "Video > New video timeline", "New Video Timeline"},
    {Raise::kCloseTimeline, "Video > Close timeline", "Close Timeline"},
    {Raise::kQuit, "File > Exit", "Quit"},
};

class KeysUnderQuestions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        if (!x.onX11()) GTEST_SKIP() << "not on X11";
        app.idleWait = [](int) { SDL_Delay(1); };
        driver.step(3);
        // A picture, so that Ctrl+E has something to export.
        const fs::path photo = files.file("harbour.jpg");
        std::vector<uint8_t> rgb(48 * 32 * 3, 140);
        ASSERT_TRUE(stbi_write_jpg(photo.c_str(), 48, 32, 3, rgb.data(), 90));
        dialogTool.answer(photo.string());
        ASSERT_TRUE(driver.chooseMenuEntry("File", "Import Image...")) << driver.listItems();
        for (int i = 0; i < 2000 && (app.loader.busy || !app.pictureLoaded()); ++i) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(app.pictureLoaded()) << app.statusText;
        // Another project to open, named in the recent files.
        ProjectFile otherProject;
        Timeline t;
        t.name = "Other";
        otherProject.timeline = timelineToJson(t).dump();
        std::string error;
        ASSERT_TRUE(writeProjectFile(other.string(), otherProject, &error)) << error;
        app.addRecentFile(other.string());
        // A timeline with unsaved work. The picture opened by itself is
        // unsaved too, so the new timeline asks first.
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(driver.click("New Video Timeline", "Don't Save")) << driver.listItems();
        driver.step(3);
        ASSERT_TRUE(vm.active);
        vm.addGraphicsLayer(2);
        vm.showGfxEditor = false;
        driver.step(3);
        pointAtTracks();
    }

    // The pointer over the track area, where Space plays.
    void pointAtTracks() {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string_view(w->Name).rfind("##timeline/##tracks", 0) == 0)
                driver.moveTo(ImVec2(w->Rect().GetCenter().x, w->Rect().Max.y - 20));
        driver.step(2);
    }
    // Runs the iterations that take what the X server sent and hand it to
    // the interface, and a few more.
    void settle() {
        for (int i = 0; i < 400; ++i) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0 &&
                GImGui->InputEventsQueue.empty())
                break;
            app.runIteration();
        }
        driver.step(3);
    }
    void press(unsigned long keysym, unsigned state = 0) {
        x.sendKey(true, keysym, state);
        settle();
        x.sendKey(false, keysym, state);
        settle();
    }
    void ctrlE() {
        x.sendKey(true, XK_Control_L);
        settle();
        press(XK_e, XConnection::kControlMask);
        x.sendKey(false, XK_Control_L, XConnection::kControlMask);
        settle();
    }
    bool popupOpen(const char* name) const {
        for (const ImGuiPopupData& p : GImGui->OpenPopupStack)
            if (p.Window && std::string_view(p.Window->Name) == name) return true;
        return false;
    }
    bool raise(Raise how) {
        switch (how) {
            case Raise::kOpenProject:
                dialogTool.answer(other.string());
                if (!driver.chooseMenuEntry("File", "Open Project...")) return false;
                break;
            case Raise::kRecentFile:
                if (!driver.click("##MainMenuBar", "File")) return false;
                driver.step();
                if (!driver.hover("", "Recent Files")) return false;
                driver.step(2);
                if (!driver.click("", "other.oxproj")) return false;
                break;
            case Raise::kNewProject:
                if (!driver.chooseMenuEntry("File", "New Project")) return false;
                break;
            case Raise::kNewTimeline:
                if (!driver.chooseMenuEntry("Video", "New video timeline")) return false;
                break;
            case Raise::kCloseTimeline:
                if (!driver.chooseMenuEntry("Video", "Close timeline")) return false;
                break;
            case Raise::kQuit:
                if (!driver.chooseMenuEntry("File", "Exit")) return false;
                break;
        }
        for (int i = 0; i < 200 && GImGui->OpenPopupStack.empty(); ++i) driver.step();
        driver.step(2);
        return true;
    }
    // What the keys must leave alone.
    struct Behind {
        std::string timeline;
        int64_t playhead = 0;
        bool playing = false;
        std::string pendingTitle;
        bool pendingReplace = false;
        bool operator==(const Behind& o) const {
            return timeline == o.timeline && playhead == o.playhead && playing == o.playing &&
                   pendingTitle == o.pendingTitle && pendingReplace == o.pendingReplace;
        }
    };
    Behind behind() const {
        return {vm.projectJson(), vm.playhead, vm.playback.playing, app.timelineReplace.title,
                bool(app.timelineReplace.replace)};
    }

    FakeDialogTool dialogTool;
    AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
    XConnection x{session.app.window};
    test_support::TempFolder files;
    fs::path other = files.file("other.oxproj");
};

// Without a question the keys act (so the keys below do reach the program);
// under each question they act on nothing, and the question stays with its
// request until it is answered. Cancel then leaves everything as it was, and
// no "Export Image" comes up after it.
TEST_F(KeysUnderQuestions, SpaceAndCtrlEActOnNothingBehindAQuestion) {
    press(XK_space);
    ASSERT_TRUE(vm.playback.playing) << "Space did not reach the timeline";
    press(XK_space);
    ASSERT_FALSE(vm.playback.playing);
    ctrlE();
    ASSERT_TRUE(popupOpen("Export Image")) << "Ctrl+E did not reach the App";
    ASSERT_TRUE(driver.click("Export Image", "Cancel"));
    driver.step(3);
    ASSERT_FALSE(popupOpen("Export Image"));

    for (const QuestionCase& c : kQuestions) {
        SCOPED_TRACE(c.name);
        vm.playhead = 7;
        pointAtTracks();
        ASSERT_TRUE(raise(c.raise)) << driver.listItems();
        ASSERT_TRUE(popupOpen(c.title)) << driver.listItems();
        ASSERT_NE(driver.find(c.title, "Don't Save"), nullptr) << "not the unsaved-changes question";
        pointAtTracks();
        const Behind before = behind();
        press(XK_space);
        EXPECT_TRUE(behind() == before) << "Space acted behind the question";
        ctrlE();
        EXPECT_FALSE(popupOpen("Export Image"));
        EXPECT_FALSE(app.exportDialogRequested);
        EXPECT_TRUE(popupOpen(c.title)) << "the question was replaced";
        EXPECT_TRUE(behind() == before);
        EXPECT_EQ(vm.playhead, 7);
        EXPECT_FALSE(vm.playback.playing);

        ASSERT_TRUE(driver.click(c.title, "Cancel")) << driver.listItems();
        driver.step(4);
        EXPECT_TRUE(GImGui->OpenPopupStack.empty()) << "a popup came up after the answer";
        EXPECT_TRUE(app.running);
        EXPECT_TRUE(vm.active);
        EXPECT_EQ(vm.projectJson(), before.timeline);
        EXPECT_FALSE(app.timelineReplace.replace);
    }
}

// A second request while a question is pending: a timeline replacement is
// refused with a word in the status line, the quit question waits for the
// answer to the first and comes up after it.
TEST_F(KeysUnderQuestions, ASecondRequestNeverDropsTheQuestionOnScreen) {
    ASSERT_TRUE(raise(Raise::kCloseTimeline));
    ASSERT_TRUE(popupOpen("Close Timeline"));
    app.openFile(other.string());  // a project dropped on the window
    driver.step(3);
    EXPECT_TRUE(popupOpen("Close Timeline"));
    EXPECT_EQ(app.timelineReplace.title, "Close Timeline");
    EXPECT_EQ(app.statusText, "Answer \"Close Timeline\" first");
    app.requestQuit();  // the window's close button
    driver.step(3);
    EXPECT_TRUE(popupOpen("Close Timeline"));
    EXPECT_FALSE(popupOpen("Quit"));
    ASSERT_TRUE(driver.click("Close Timeline", "Cancel"));
    driver.step(3);
    EXPECT_TRUE(popupOpen("Quit")) << "the quit question was dropped";
    EXPECT_TRUE(vm.active);
    EXPECT_NE(vm.timeline.name, "Other");
    ASSERT_TRUE(driver.click("Quit", "Cancel"));
    driver.step(3);
    EXPECT_TRUE(app.running);
    EXPECT_TRUE(GImGui->OpenPopupStack.empty());
}

// With the Motion graphics window's Parent combo open, "Road test" typed
// with the pointer over the tracks goes to the list alone: the space starts
// no playback, O sets no Out point, S leaves the magnet, the timeline and
// the playhead stay.
TEST_F(KeysUnderQuestions, LettersTypedIntoAnOpenComboListReachNoShortcut) {
    vm.showGfxEditor = true;
    // The window at the left, clear of the tracks' right part.
    app.extraInterface = [] {
        if (ImGuiWindow* w = ImGui::FindWindowByName("Motion graphics###gfxed")) {
            ImGui::SetWindowPos(w, ImVec2(0, 24));
            ImGui::SetWindowSize(w, ImVec2(620, 860));
        }
    };
    driver.step(3);
    const ImGuiID editor = ImHashStr("Motion graphics###gfxed");
    const auto editorItem = [&](const char* label) -> const ui_log::Item* {
        const ImGuiID id = ImHashStr(label, 0, editor);
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.id == id) return &it;
        return nullptr;
    };
    if (!editorItem("Parent")) {
        ASSERT_TRUE(driver.click("Motion graphics###gfxed", "Layer: parent and script names")) << driver.listItems();
        driver.step(2);
    }
    const ui_log::Item* parent = editorItem("Parent");
    ASSERT_NE(parent, nullptr) << driver.listItems();
    driver.moveTo(centreOf(*parent));
    driver.mouseDown();
    driver.mouseUp();
    driver.step(3);
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the list did not open";
    // Over the tracks, clear of the Motion graphics window.
    ImGuiWindow* tracks = nullptr;
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).rfind("##timeline/##tracks", 0) == 0) tracks = w;
    ASSERT_NE(tracks, nullptr);
    ImGuiWindow* gfx = ImGui::FindWindowByName("Motion graphics###gfxed");
    ASSERT_NE(gfx, nullptr);
    ImVec2 over(tracks->Rect().Max.x - 30, tracks->Rect().Max.y - 20);
    ASSERT_FALSE(gfx->Rect().Contains(over));
    ASSERT_GT(over.x, 320.0f);
    driver.moveTo(over);
    driver.step(2);
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the list closed on its own";

    vm.playhead = 5;
    const int64_t out = vm.timeline.out;
    const bool magnet = vm.timelineWindow.magnet;
    const std::string timeline = vm.projectJson();
    for (const char c : std::string("Road test")) {
        const char name[2] = {c, 0};
        x.typeText(name);
        settle();
    }
    EXPECT_FALSE(vm.playback.playing);
    EXPECT_EQ(vm.playhead, 5);
    EXPECT_EQ(vm.timeline.out, out);
    EXPECT_EQ(vm.timelineWindow.magnet, magnet);
    EXPECT_EQ(vm.projectJson(), timeline);
    EXPECT_FALSE(GImGui->OpenPopupStack.empty()) << "the list closed";
    app.extraInterface = nullptr;
}

}  // namespace
