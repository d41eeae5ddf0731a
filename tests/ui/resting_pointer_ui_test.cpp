// The pointer moved by the X server onto an item and left there, the loop
// waiting for events as it does for a user, mostly with clips on six tracks
// and every core kept busy: tooltips and lit items on the window as the
// server shows it within two frames, a submenu opening on hover, a closed
// tooltip leaving nothing behind, the loop waking when a hover delay ends and
// sleeping long over no item, a window opened by a task shown without a sleep,
// and the keys of a project just opened from the menu.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>
#include <glad/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_internal.h"
#include "grade/project_file.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/gl_context.h"
#include "tests/ui/ui_driver.h"
#include "tests/ui/x_connection.h"
#include "tests/video_ui/import_fixtures.h"
#include "timeline/timeline_json.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

// Threads that keep every core busy while they live.
class BusyMachine {
public:
    BusyMachine() {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads.emplace_back([this] {
                volatile uint64_t x = 0;
                while (!stop) x = x + 1;
            });
    }
    ~BusyMachine() {
        stop = true;
        for (std::thread& t : threads) t.join();
    }

private:
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

ImVec2 centreOf(const ui_log::Item& item) { return {(item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f}; }

class RestingPointer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        ASSERT_TRUE(x.onX11());
        app.beforeInterfaceFrame = nullptr;  // real window events only
        app.idleWait = [this](int ms) {
            lastWait = ms;
            SDL_WaitEventTimeout(nullptr, ms);
        };
        driver.step(3);
    }

    // A 2 s clip imported into the editor, then placed on five more tracks.
    void openSixTracks() {
        const std::string path = media.file("moving.mkv").string();
        media_test::makeMedia({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=2", "-c:v", "ffv1",
                               "-pix_fmt", "bgr0", path});
        app.openFile(path);
        ASSERT_TRUE(app.videoMode.active);
        ASSERT_GE(runUntil([&] { return import_test::queueEmpty(app.videoMode); }, 20000), 0);
        Timeline& t = app.videoMode.timeline;
        const auto withClips = std::find_if(t.tracks.begin(), t.tracks.end(), [](const Track& k) { return !k.clips.empty(); });
        ASSERT_NE(withClips, t.tracks.end());
        const Clip first = withClips->clips[0];
        for (int track = 1; track < 6; ++track) {
            const int index = t.addTrack("", kTrackVideo);
            for (int k = 0; k < 3; ++k) {
                Clip c = first;
                c.id = 0;
                t.addClip(index, c, k * 60);
            }
        }
        ASSERT_TRUE(runUntilLongSleeps(3)) << "the editor never settled";
    }

    // Runs iterations, at least one, until the loop has slept long `count`
    // times in a row; false when it does not within 20,000 iterations.
    bool runUntilLongSleeps(int count) {
        int inARow = 0;
        for (int n = 0; n < 20000 && inARow < count; ++n) {
            lastWait = 0;
            app.runIteration();
            inARow = lastWait == 250 ? inARow + 1 : 0;
        }
        return inARow >= count;
    }

    // Runs iterations until `done`, at most `cap` of them; the number run.
    template <class Done> int runUntil(Done done, int cap) {
        int n = 0;
        while (!done() && n < cap) {
            lastWait = 0;
            app.runIteration();
            ++n;
        }
        return done() ? n : -1;
    }

    // Runs the iteration that takes what came in, then iterations until the
    // loop sleeps again; false when it never does.
    bool runUntilAsleep() {
        app.runIteration();
        for (int n = 0; n < 2000; ++n) {
            lastWait = 0;
            app.runIteration();
            if (lastWait > 0) return true;
        }
        return false;
    }

    // The last frame's draw data drawn whole, rows top first.
    std::vector<uint8_t> drawnAfresh(int& w, int& h) {
        const std::vector<uint8_t> rows = driver.drawnAfresh(w, h);
        std::vector<uint8_t> flipped(rows.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4,
                        &flipped[static_cast<size_t>(y) * w * 4]);
        return flipped;
    }

    // Pixels of the window on the server that differ in colour from the last
    // frame drawn afresh; -1 when the sizes differ.
    int64_t differingFromFresh() {
        int fw = 0, fh = 0, xw = 0, xh = 0;
        const std::vector<uint8_t> fresh = drawnAfresh(fw, fh);
        const std::vector<uint8_t> shown = x.pixels(xw, xh);
        if (fw != xw || fh != xh || shown.size() != fresh.size()) return -1;
        int64_t differing = 0;
        for (size_t i = 0; i < fresh.size(); i += 4)
            if (fresh[i] != shown[i] || fresh[i + 1] != shown[i + 1] || fresh[i + 2] != shown[i + 2]) ++differing;
        return differing;
    }

    // A click of the left button at a point, pressed while the loop sleeps
    // (it stays awake while the button is held), with the frames that follow:
    // the device's own button where the machine can give one, as a user's.
    void clickAt(ImVec2 at) {
        x.movePointer(int(at.x), int(at.y));
        ASSERT_GE(runUntil([&] { return lastWait > 0; }, 2000), 0) << "the loop never slept";
        if (!x.deviceButton(true)) x.sendButton(true, int(at.x), int(at.y));
        runUntil([] { return false; }, 2);
        if (!x.deviceButton(false)) x.sendButton(false, int(at.x), int(at.y));
        runUntil([] { return false; }, 3);
    }

    // The tooltip window is drawn in the last frame.
    static bool tooltipDrawn() {
        ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        if (!tip || !tip->Active || tip->Hidden) return false;
        for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists)
            if (list == tip->DrawList) return true;
        return false;
    }

    AppSession session;
    App& app = session.app;
    UiDriver driver{session.app};
    ui_test::XConnection x{session.app.window};
    test_support::TempFolder media;
    int lastWait = 0;
};

}  // namespace

namespace {

// A control and the start of its tooltip.
struct TooltipCase {
    const char* window;
    const char* label;
    const char* tooltip;
};

}  // namespace

// Each control's tooltip is on the window, with the control lit, by the
// second frame after the one that takes the pointer's move, the loop having
// been asleep when the pointer came.
TEST_F(RestingPointer, EveryTooltipShowsOnTheWindowWithinTwoFrames) {
    openSixTracks();
    ui_log::captureText(true);
    BusyMachine busy;
    const TooltipCase cases[] = {
        {"##timeline", " Play ", "Play / pause (Space)."},
        {"##timeline", "Stop", "Stop and return to start of range"},
        {"##timeline", "|<", "Go to start (Home)"},
        {"##timeline", "Loop", "Loop playback"},
        {"##timeline", "Cut", "Cut clips at the playhead (Ctrl+B)."},
        {"##timeline", "Marker", "Add marker at playhead (M)"},
        {"##timeline", "Magnet", "Snap to clip edges, playhead, markers, In/Out (S)"},
        {"##timeline", "Fit", "Zoom to fit the whole timeline"},
        {"", "L", "Lock track (no editing)"},
    };
    for (const TooltipCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ui_log::Item* item = driver.find(c.window, c.label);
        ASSERT_NE(item, nullptr) << driver.listItems();
        const ImVec2 at = centreOf(*item);
        ASSERT_GE(runUntil([&] { return lastWait > 0; }, 2000), 0) << "the loop never slept";
        x.movePointer(int(at.x), int(at.y));
        const int64_t presentedBefore = app.presentedFrames;
        const int frames = runUntil(
            [&] { return ui_log::lastFrameText().find(c.tooltip) != std::string::npos; }, 30);
        ASSERT_GE(frames, 1) << "no tooltip at rest; the interface sees the pointer at " << ImGui::GetIO().MousePos.x
                             << ", " << ImGui::GetIO().MousePos.y << " for " << at.x << ", " << at.y;
        EXPECT_LE(frames, 3) << "the tooltip came " << frames << " frames after the move";
        EXPECT_GT(app.presentedFrames, presentedBefore);
        EXPECT_EQ(differingFromFresh(), 0) << "the window does not show the frame with the tooltip";
    }
}

// In an open menu, a submenu opens while the pointer rests on its entry, and
// another entry lights once the pointer rests on it, each on the window by
// the second frame after the move.
TEST_F(RestingPointer, ASubmenuOpensOnHoverAndAnotherEntryLights) {
    openSixTracks();
    app.recentFiles = {media.file("first picture.png").string()};
    BusyMachine busy;
    const ui_log::Item* file = driver.find("##MainMenuBar", "File");
    ASSERT_NE(file, nullptr) << driver.listItems();
    clickAt(centreOf(*file));
    const ui_log::Item* recent = driver.find("", "Recent Files");
    ASSERT_NE(recent, nullptr) << "the File menu did not open\n" << driver.listItems();
    const ImVec2 recentAt = centreOf(*recent);
    const ui_log::Item* open = driver.find("", "Open Project...");
    ASSERT_NE(open, nullptr);
    const ImVec2 openAt = centreOf(*open);
    const unsigned openId = open->id;

    ASSERT_GE(runUntil([&] { return lastWait > 0; }, 2000), 0) << "the loop never slept";
    x.movePointer(int(recentAt.x), int(recentAt.y));
    const int opened = runUntil([&] { return driver.find("", "first picture.png") != nullptr; }, 30);
    ASSERT_GE(opened, 1) << "the submenu did not open at rest";
    EXPECT_LE(opened, 3);
    ASSERT_TRUE(runUntilAsleep());
    EXPECT_EQ(differingFromFresh(), 0) << "the window does not show the open submenu";

    x.movePointer(int(openAt.x), int(openAt.y));
    const int lit = runUntil([&] { return GImGui->HoveredId == openId && !driver.find("", "first picture.png"); }, 30);
    ASSERT_GE(lit, 1) << "the other entry did not light at rest";
    EXPECT_LE(lit, 3);
    ASSERT_TRUE(runUntilAsleep());
    EXPECT_EQ(differingFromFresh(), 0) << "the window does not show the lit entry";
}

// A project opened from the menu of a program just started takes the keys at
// once: with the pointer moved over the tracks (by the window system, without
// a click), Space plays and M adds a marker.
TEST_F(RestingPointer, ShortcutsActRightAfterAProjectIsOpenedFromTheMenu) {
    const std::string clip = media.file("moving.mkv").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=2", "-c:v", "ffv1", "-pix_fmt",
                           "bgr0", clip});
    Timeline t;
    for (int track = 0; track < 6; ++track) {
        const int index = t.addTrack("V" + std::to_string(track + 1), kTrackVideo);
        for (int k = 0; k < 2; ++k) {
            Clip c;
            c.path = clip;
            c.name = "moving";
            c.length = 50;
            t.addClip(index, c, k * 60);
        }
    }
    ProjectFile project;
    project.timeline = timelineToJson(t).dump();
    const std::string path = media.file("six tracks.oxproj").string();
    std::string error;
    ASSERT_TRUE(writeProjectFile(path, project, &error)) << error;
    app.recentFiles = {path};
    ASSERT_FALSE(app.videoMode.active);

    const ui_log::Item* file = driver.find("##MainMenuBar", "File");
    ASSERT_NE(file, nullptr) << driver.listItems();
    clickAt(centreOf(*file));
    const ui_log::Item* recent = driver.find("", "Recent Files");
    ASSERT_NE(recent, nullptr) << driver.listItems();
    // Clicked, as a user does on a submenu that does not open on hover.
    clickAt(centreOf(*recent));
    const ui_log::Item* entry = driver.find("", "six tracks.oxproj");
    ASSERT_NE(entry, nullptr) << driver.listItems();
    clickAt(centreOf(*entry));
    ASSERT_GE(runUntil([&] { return app.videoMode.active && import_test::queueEmpty(app.videoMode); }, 20000), 0)
        << app.statusText;
    ASSERT_EQ(app.projectPath, path);

    BusyMachine busy;
    ImGuiWindow* tracks = nullptr;
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).rfind("##timeline/##tracks", 0) == 0) tracks = w;
    ASSERT_NE(tracks, nullptr);
    const ImVec2 over(tracks->Rect().GetCenter().x, tracks->Rect().Max.y - 20);
    x.movePointer(int(over.x), int(over.y));
    ASSERT_GE(runUntil([&] { return lastWait > 0; }, 2000), 0) << "the loop never slept";

    const auto press = [&](unsigned long keysym) {
        x.sendKey(true, keysym);
        runUntil([] { return false; }, 2);
        x.sendKey(false, keysym);
        runUntil([] { return false; }, 2);
    };
    press(XK_space);
    EXPECT_TRUE(app.videoMode.playback.playing) << "Space did not play; the interface sees the pointer at "
                                       << ImGui::GetIO().MousePos.x << ", " << ImGui::GetIO().MousePos.y;
    press(XK_space);
    EXPECT_FALSE(app.videoMode.playback.playing);
    const size_t markers = app.videoMode.timeline.markers.size();
    press(XK_m);
    ASSERT_EQ(app.videoMode.timeline.markers.size(), markers + 1) << "M added no marker";
    EXPECT_EQ(app.videoMode.timeline.markers.back().name, "Marker " + std::to_string(markers + 1));
}

// A tooltip that closes leaves nothing behind: in the Key & Track tab the
// pointer rests on "Search area" until its tooltip shows, then moves down onto
// the track buttons the tooltip covered, and on along them; after each move
// the window is the whole frame drawn afresh, byte for byte.
TEST_F(RestingPointer, AClosedTooltipLeavesNothingOnTheWindow) {
    openSixTracks();
    ui_log::captureText(true);
    VideoMode& vm = app.videoMode;
    const auto withClips = std::find_if(vm.timeline.tracks.begin(), vm.timeline.tracks.end(),
                                        [](const Track& k) { return !k.clips.empty(); });
    ASSERT_NE(withClips, vm.timeline.tracks.end());
    vm.selection = {withClips->clips[0].id};
    runUntil([] { return false; }, 3);
    vm.inspectorState.inspectorTabRequest = 13;
    ASSERT_GE(runUntil([&] { return driver.find("", "Search area") && driver.find("", "<< Track backward"); }, 60), 0)
        << driver.listItems();
    // Scrolled so that the slider and the buttons under it are in view.
    ImGuiWindow* inspector = nullptr;
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).rfind("##timeline/##inspector", 0) == 0) inspector = w;
    ASSERT_NE(inspector, nullptr);
    const ui_log::Item* slider = driver.find(inspector->Name, "Search area");
    ASSERT_NE(slider, nullptr) << driver.listItems();
    ImGui::SetScrollY(inspector, inspector->Scroll.y + slider->y0 - inspector->InnerClipRect.Min.y - 20);
    runUntil([] { return false; }, 3);
    BusyMachine busy;

    struct Rest {
        const char* label;
        bool tooltip;  // one is shown while the pointer rests there
    };
    const Rest rests[] = {
        {"Search area", true},
        {"<< Track backward", false},
        {"Track forward >>", false},
        {"Box size", true},
        {"Track forward >>", false},
    };
    const std::string inInspector = inspector->Name;
    for (const Rest& rest : rests) {
        SCOPED_TRACE(rest.label);
        const ui_log::Item* item = driver.find(inInspector, rest.label);
        ASSERT_NE(item, nullptr) << driver.listItems();
        const ImVec2 at = centreOf(*item);
        x.movePointer(int(at.x), int(at.y));
        ASSERT_TRUE(runUntilAsleep()) << "the loop never slept";
        EXPECT_EQ(tooltipDrawn(), rest.tooltip) << (rest.tooltip ? "no tooltip" : "a tooltip is still drawn");
        EXPECT_EQ(differingFromFresh(), 0) << "the window is not the frame drawn afresh";
    }
}

// While the pointer rests on an item the loop may sleep, but never past the
// end of one of the interface library's hover delays, counted on the
// library's own clock of the resting pointer: the frame in which a delayed
// feedback is due is always built. Once every delay has passed it sleeps long
// again and presents nothing.
TEST_F(RestingPointer, TheLoopWakesWhenAHoverDelayEnds) {
    openSixTracks();
    const ui_log::Item* stop = driver.find("##timeline", "Stop");
    ASSERT_NE(stop, nullptr) << driver.listItems();
    const ImVec2 at = centreOf(*stop);
    x.movePointer(int(at.x), int(at.y));
    const ImGuiStyle& style = ImGui::GetStyle();
    const float delays[] = {style.HoverStationaryDelay, style.HoverDelayShort, 0.30f, style.HoverDelayNormal, 0.70f};
    int waits = 0, longSleeps = 0;
    for (int i = 0; i < 2000 && longSleeps < 2; ++i) {
        const float rested = GImGui->MouseStationaryTimer;
        lastWait = 0;
        app.runIteration();
        longSleeps = lastWait == 250 ? longSleeps + 1 : 0;
        if (lastWait == 0) continue;
        ++waits;
        for (const float delay : delays)
            EXPECT_FALSE(rested < delay && rested + lastWait / 1000.0f > delay + 0.002f)
                << "a wait of " << lastWait << " ms from " << rested << " s at rest passes the delay of " << delay;
    }
    EXPECT_GT(waits, 0) << "the loop never slept";
    ASSERT_EQ(longSleeps, 2) << "the loop never went back to long sleeps";
    const int64_t presented = app.presentedFrames;
    for (int i = 0; i < 8; ++i) {
        lastWait = 0;
        app.runIteration();
        EXPECT_EQ(lastWait, 250);
    }
    EXPECT_EQ(app.presentedFrames, presented) << "a window at rest drew frames";
}

// With the pointer resting over no item the loop sleeps long and presents
// nothing.
TEST_F(RestingPointer, OverNoItemTheLoopSleepsLongAndPresentsNothing) {
    openSixTracks();
    const ui_log::Item* help = driver.find("##MainMenuBar", "Help");
    ASSERT_NE(help, nullptr) << driver.listItems();
    x.movePointer(int(help->x1 + 120), int((help->y0 + help->y1) * 0.5f));
    ASSERT_TRUE(runUntilLongSleeps(2)) << "the loop never went to long sleeps";
    EXPECT_EQ(GImGui->HoveredId, 0u);
    const int64_t presented = app.presentedFrames;
    for (int i = 0; i < 8; ++i) {
        lastWait = 0;
        app.runIteration();
        EXPECT_EQ(lastWait, 250);
    }
    EXPECT_EQ(app.presentedFrames, presented) << "an idle window drew frames";
}

// A window opened without input (here by a posted task, as the menus' entries
// do) is measured in one frame and shown in the next: the loop does not sleep
// between the two.
TEST_F(RestingPointer, AWindowOpenedByATaskShowsWithoutASleep) {
    ASSERT_TRUE(runUntilLongSleeps(2));
    app.post([this] { app.aboutRequested = true; });
    const auto shown = [] {
        ImGuiWindow* about = ImGui::FindWindowByName("About Korvane");
        return about && about->Active && !about->Hidden;
    };
    int sleeps = 0;
    for (int i = 0; i < 20 && !shown(); ++i) {
        lastWait = 0;
        app.runIteration();
        if (lastWait > 0) ++sleeps;
    }
    ASSERT_TRUE(shown());
    EXPECT_EQ(sleeps, 0) << "the loop slept before the window it opened was shown";
    ASSERT_TRUE(runUntilAsleep());
    EXPECT_EQ(differingFromFresh(), 0);
}
