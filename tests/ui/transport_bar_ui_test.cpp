// The timeline's transport and tool bar in the real App under its own X
// server, with clips made by ffmpeg and imported through the bar's own
// "Import..." button: every control with its tooltip, the transport with and
// without the In/Out range, edit points, "Cut", the timecode field, the
// settings file behind the editor settings, the level meters and the wrapping
// of the bar in narrow windows.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/inspector_front_tab.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/ui_driver.h"
#include "tests/video_ui/import_fixtures.h"
#include "timeline/keys/timecode.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::FakeDialogTool;
using ui_test::FrameText;
using ui_test::UiDriver;

namespace {

constexpr const char* kBar = "##timeline";

std::filesystem::path screenshotFolder() {
    std::filesystem::path folder = std::filesystem::path(OXTALINE_SCREENSHOT_DIR) / "transport_bar";
    std::filesystem::create_directories(folder);
    return folder;
}

size_t clipCount(const Timeline& t) {
    size_t n = 0;
    for (const Track& track : t.tracks) n += track.clips.size();
    return n;
}

class TransportBar : public ::testing::Test {
protected:
    // Two clips of one second each, made once for the whole suite.
    static void SetUpTestSuite() {
        media = new test_support::TempFolder();
        first = import_test::makeVideoWithSound(media->path(), "first.mp4");
        second = import_test::makeVideo(media->path(), "second.mkv", 64, 48);
    }
    static void TearDownTestSuite() {
        delete media;
        media = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
    }

    // Both clips, one after the other on V1, through "Import...".
    void importClips() {
        for (const std::string* path : {&first, &second}) {
            dialog.answer(*path);
            ASSERT_TRUE(press("Import..."));
            driver.step(3);  // the dialog runs between frames
            ASSERT_TRUE(stepUntilImported());
        }
        vm.selection.clear();
        driver.step(2);
        ASSERT_GE(clipCount(vm.timeline), 2u);
    }
    bool stepUntilImported() {
        for (int i = 0; i < 3000; ++i) {
            driver.step();
            if (import_test::queueEmpty(vm)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A control of the bar by its label, or by its id (list boxes report no label).
    const ui_log::Item* control(const std::string& label) const {
        const ImGuiID id = ImHashStr(label.c_str(), 0, ImHashStr(kBar));
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == kBar && (it.label == label || it.id == id)) return &it;
        return nullptr;
    }
    static ImVec2 centre(const ui_log::Item& it) { return ImVec2((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f); }
    bool hoverOn(const std::string& label) {
        const ui_log::Item* it = control(label);
        if (!it) return false;
        driver.moveTo(centre(*it));
        return true;
    }
    bool press(const std::string& label) {
        if (!hoverOn(label)) return false;
        driver.mouseDown();
        driver.mouseUp();
        driver.step();
        return true;
    }
    // Clicks the timecode field, types, and presses Enter.
    bool enterTimecode(const std::string& text) {
        if (!press("##tc")) return false;
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.pressKey(ImGuiKey_Backspace);
        driver.type(text);
        driver.pressKey(ImGuiKey_Enter);
        driver.step();
        return true;
    }
    // An entry of the open list box or popup.
    bool choose(const std::string& entry) {
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if ((it.window.rfind("##Combo", 0) != 0 && it.window.rfind("##Popup", 0) != 0) || it.label != entry)
                continue;
            driver.moveTo(ImVec2((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f));
            driver.mouseDown();
            driver.mouseUp();
            driver.step(2);
            return true;
        }
        return false;
    }
    nlohmann::json settingsFile() const {
        std::ifstream in(videoSettingsPath());
        if (!in) return nlohmann::json();
        return nlohmann::json::parse(in, nullptr, false);
    }
    void placePlayhead(int64_t frame) {
        vm.stopPlayback();
        vm.playhead = frame;
        driver.step();
    }
    ImGuiWindow* barWindow() const { return ImGui::FindWindowByName(kBar); }

    static test_support::TempFolder* media;
    static std::string first, second;

    AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
    FakeDialogTool dialog;
    FrameText text;
};

test_support::TempFolder* TransportBar::media = nullptr;
std::string TransportBar::first;
std::string TransportBar::second;

TEST_F(TransportBar, EveryControlShowsItsTooltip) {
    struct Tip {
        const char* label;
        const char* tip;  // its first line
    } tips[] = {
        {"|<", "Go to start (Home)"},
        {"<<", "Previous edit point (Up)"},
        {"<", "Back one frame (Left, Shift = 10)"},
        {" Play ", "Play / pause (Space).  J / K / L = reverse / stop / forward (press repeatedly to speed up)"},
        {"Stop", "Stop and return to start of range"},
        {">", "Forward one frame (Right, Shift = 10)"},
        {">>", "Next edit point (Down)"},
        {">|", "Go to end (End)"},
        {"##tc", "Jump to time: 00:01:12:05, 1:12:05, 250 (frame), 12.5s, +10 / -10 (frames)"},
        {"Loop", "Loop playback"},
        {"In/Out", "Play only the In/Out range"},
        {"I", "Set In point (I)"},
        {"O", "Set Out point (O)"},
        {"x##clrio", "Clear In/Out"},
        {"Select", "Select / move / trim clips (V)"},
        {"Blade", "Click a clip to cut it (B)"},
        {"Cut", "Cut clips at the playhead (Ctrl+B). Only selected clips if any are selected"},
        {"+ Adjustment", "Add an adjustment layer: its grade affects all tracks below it,"},
        {"Transitions", "Transition library: drag one onto a seam (a cut on one layer, or clips that touch / "
                        "overlap on two layers),"},
        {"+ Caption", "Add a caption at the playhead (on the selected caption layer, or the first one)"},
        {"Captions", "Subtitles: import .srt / .vtt, style editor, export .srt"},
        {"Marker", "Add marker at playhead (M)"},
        {"Magnet", "Snap to clip edges, playhead, markers, In/Out (S)"},
        {"##grid", "Magnet grid: when nothing is near, snap to multiples of this"},
        {"Safe areas", "Show the safe areas / frame guides chosen in the Layout tab"},
        {"Snap", "Smart magnet when dragging layers in the viewer (hold Ctrl to move freely). Settings: Layout tab"},
        {"Layout", "Safe areas, margins, guides, magnet, distances, align"},
        {"##zoom", "Timeline zoom (mouse wheel over the tracks)"},
        {"Fit", "Zoom to fit the whole timeline"},
        {"##prev", "Preview resolution (export always renders at full quality)"},
        {"Sound", "Play audio during playback (normal forward speed)"},
        {"Import...", "Add video, image, audio and subtitle files to the timeline"},
        {"Selected clip", "The sidebar grades only the selected clip / adjustment layer"},
        {"Whole timeline", "The sidebar grades everything (master grade, applied on top of all clips)"},
    };
    for (const Tip& t : tips) {
        ASSERT_TRUE(hoverOn(t.label)) << t.label << "\n" << driver.listItems();
        driver.step(2);
        EXPECT_TRUE(text.shows(t.tip)) << t.label << "\n" << text.text();
    }
    // The two lines of the adjustment tooltip.
    ASSERT_TRUE(hoverOn("+ Adjustment"));
    driver.step(2);
    EXPECT_TRUE(text.shows("or only the tracks you link to it (drag a track's link node onto it)"));
    driver.moveTo(ImVec2(5, 400));
    driver.step(2);
    EXPECT_FALSE(text.shows("Go to start (Home)"));
}

TEST_F(TransportBar, PlaybackButtonsAndTheSpeedText) {
    ASSERT_NO_FATAL_FAILURE(importClips());
    vm.timeline.length = 100000;  // playback never reaches the end, however slow the frames
    placePlayhead(30);
    ASSERT_TRUE(press(" Play "));
    EXPECT_TRUE(vm.playback.playing);
    EXPECT_EQ(vm.playback.playSpeed, 1);
    EXPECT_NE(control("Pause"), nullptr) << driver.listItems();
    EXPECT_FALSE(text.shows("+1x"));
    ASSERT_TRUE(press("Pause"));
    EXPECT_FALSE(vm.playback.playing);

    // Backwards at twice the speed: "Pause <" and the signed factor.
    placePlayhead(50000);
    vm.setPlaySpeed(-2);
    driver.step(2);
    EXPECT_NE(control("Pause <"), nullptr);
    EXPECT_TRUE(text.shows("-2x")) << text.text();
    vm.setPlaySpeed(4);
    driver.step(2);
    EXPECT_TRUE(text.shows("+4x"));
    ASSERT_TRUE(press("Pause"));
    EXPECT_FALSE(vm.playback.playing);
    EXPECT_FALSE(text.shows("+4x"));

    // The frame steps stop playback.
    placePlayhead(30);
    vm.setPlaySpeed(1);
    ASSERT_TRUE(press("<"));
    EXPECT_FALSE(vm.playback.playing);
    const int64_t back = vm.playhead;
    ASSERT_TRUE(press(">"));
    EXPECT_EQ(vm.playhead, back + 1);
    placePlayhead(30);
    ASSERT_TRUE(press("<"));
    EXPECT_EQ(vm.playhead, 29);
    ASSERT_TRUE(press(">"));
    ASSERT_TRUE(press(">"));
    EXPECT_EQ(vm.playhead, 31);
}

TEST_F(TransportBar, RangeButtonsWithAndWithoutInOut) {
    ASSERT_NO_FATAL_FAILURE(importClips());
    const int64_t duration = vm.timeline.duration();
    ASSERT_GE(duration, 50);
    vm.timeline.in = 10;
    vm.timeline.out = 20;

    struct Case {
        const char* button;
        bool inOut;
        int64_t expected;
    } cases[] = {
        {"|<", true, 10}, {"Stop", true, 10}, {">|", true, 19},
        {"|<", false, 0}, {"Stop", false, 0}, {">|", false, duration - 1},
    };
    for (const Case& c : cases) {
        if (vm.playback.playInOut != c.inOut) ASSERT_TRUE(press("In/Out"));
        ASSERT_EQ(vm.playback.playInOut, c.inOut);
        placePlayhead(33);
        vm.setPlaySpeed(1);
        ASSERT_TRUE(press(c.button)) << c.button;
        EXPECT_FALSE(vm.playback.playing) << c.button;
        EXPECT_EQ(vm.playhead, c.expected) << c.button << (c.inOut ? " with In/Out" : " without");
    }

    // The toggles flip their state and show it.
    ASSERT_TRUE(press("Loop"));
    EXPECT_TRUE(vm.playback.loopPlayback);
    ASSERT_TRUE(press("Loop"));
    EXPECT_FALSE(vm.playback.loopPlayback);
}

TEST_F(TransportBar, InOutButtonsClearThePointOnTheWrongSide) {
    ASSERT_NO_FATAL_FAILURE(importClips());
    placePlayhead(30);
    vm.timeline.out = 20;
    ASSERT_TRUE(press("I"));
    EXPECT_EQ(vm.timeline.in, 30);
    EXPECT_EQ(vm.timeline.out, -1);  // at or after the Out point

    placePlayhead(40);
    ASSERT_TRUE(press("O"));
    EXPECT_EQ(vm.timeline.out, 41);
    EXPECT_EQ(vm.timeline.in, 30);
    placePlayhead(12);
    ASSERT_TRUE(press("O"));
    EXPECT_EQ(vm.timeline.out, 13);
    EXPECT_EQ(vm.timeline.in, -1);  // the new Out is before the In point

    placePlayhead(5);
    ASSERT_TRUE(press("I"));
    EXPECT_EQ(vm.timeline.in, 5);
    EXPECT_EQ(vm.timeline.out, 13);
    ASSERT_TRUE(press("x##clrio"));
    EXPECT_EQ(vm.timeline.in, -1);
    EXPECT_EQ(vm.timeline.out, -1);
    // None of them is an undo step.
    EXPECT_EQ(vm.history.undoStates.size(), 2u);  // the two imports
}

TEST_F(TransportBar, EditPointsBeforeTheFirstAndAfterTheLast) {
    ASSERT_NO_FATAL_FAILURE(importClips());
    const std::vector<int64_t> points = vm.timeline.editPoints();
    ASSERT_GE(points.size(), 3u);
    const int64_t duration = vm.timeline.duration();
    vm.timeline.length = duration + 40;  // room after the last point
    driver.step();

    placePlayhead(points[1] + 3);
    ASSERT_TRUE(press("<<"));
    EXPECT_EQ(vm.playhead, points[1]);
    ASSERT_TRUE(press("<<"));
    EXPECT_EQ(vm.playhead, points[0]);
    ASSERT_TRUE(press("<<"));
    EXPECT_EQ(vm.playhead, 0);
    ASSERT_TRUE(press(">>"));
    EXPECT_EQ(vm.playhead, points[1]);
    placePlayhead(points.back());
    ASSERT_TRUE(press(">>"));
    EXPECT_EQ(vm.playhead, vm.timeline.duration());  // after the last: the duration
    placePlayhead(points.back() + 10);
    ASSERT_TRUE(press("<<"));
    EXPECT_EQ(vm.playhead, points.back());

    // Playback goes on (at one frame a second, so it is seen to jump back).
    vm.timeline.length = 100000;
    vm.timeline.frameRate = {1, 1};
    placePlayhead(points[1] + 3);
    vm.setPlaySpeed(1);
    ASSERT_TRUE(press("<<"));
    EXPECT_TRUE(vm.playback.playing);
    EXPECT_GE(vm.playhead, points[1]);
    EXPECT_LT(vm.playhead, points[1] + 3);
    vm.stopPlayback();
}

TEST_F(TransportBar, CutSplitsWhatIsUnderThePlayheadAndKeepsItsStepWhenNothingIs) {
    ASSERT_NO_FATAL_FAILURE(importClips());
    const size_t clips = clipCount(vm.timeline);
    const size_t steps = vm.history.undoStates.size();
    placePlayhead(10);
    ASSERT_TRUE(press("Cut"));
    EXPECT_GT(clipCount(vm.timeline), clips);
    EXPECT_EQ(vm.history.undoStates.size(), steps + 1);

    // Only selected clips are cut when there is a selection.
    const size_t afterFirst = clipCount(vm.timeline);
    const Track& v1 = vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kTrackVideo))];
    vm.selection = {v1.clips.back().id};
    vm.statusText.clear();
    placePlayhead(5);  // over an unselected clip
    ASSERT_TRUE(press("Cut"));
    EXPECT_EQ(clipCount(vm.timeline), afterFirst);
    EXPECT_EQ(vm.statusText, "Nothing under the playhead to cut");
    EXPECT_EQ(vm.history.undoStates.size(), steps + 2);  // the step stays

    vm.selection.clear();
    vm.statusText.clear();
    vm.timeline.length = vm.timeline.duration() + 50;
    placePlayhead(vm.timeline.duration() - 10);  // past every clip
    ASSERT_TRUE(press("Cut"));
    EXPECT_EQ(clipCount(vm.timeline), afterFirst);
    EXPECT_EQ(vm.statusText, "Nothing under the playhead to cut");
    EXPECT_EQ(vm.history.undoStates.size(), steps + 3);
    driver.step();
    EXPECT_TRUE(text.shows("Nothing under the playhead to cut"));  // at the end of the bar
}

TEST_F(TransportBar, CommandsToolsMarkersAndRequests) {
    ASSERT_NO_FATAL_FAILURE(importClips());
    ASSERT_TRUE(press("Blade"));
    EXPECT_EQ(vm.timelineWindow.tool, 1);
    ASSERT_TRUE(press("Select"));
    EXPECT_EQ(vm.timelineWindow.tool, 0);

    // "+ Adjustment": an adjustment clip on a layer of its own, one step.
    size_t steps = vm.history.undoStates.size();
    placePlayhead(5);
    ASSERT_TRUE(press("+ Adjustment"));
    bool adjustment = false;
    for (const Track& t : vm.timeline.tracks)
        for (const Clip& c : t.clips) adjustment |= c.adjustment && c.start == 5;
    EXPECT_TRUE(adjustment);
    EXPECT_EQ(vm.history.undoStates.size(), steps + 1);

    // "+ Caption" on the first caption layer, made when missing.
    vm.selection.clear();
    ASSERT_TRUE(press("+ Caption"));
    const int captions = vm.timeline.trackOfKind(kTrackCaptions);
    ASSERT_GE(captions, 0);
    ASSERT_EQ(vm.timeline.tracks[static_cast<size_t>(captions)].clips.size(), 1u);
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(captions)].clips[0].text, "New caption");
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(captions)].clips[0].start, 5);

    // Markers: appended at the playhead, numbered, no undo step.
    steps = vm.history.undoStates.size();
    placePlayhead(30);
    ASSERT_TRUE(press("Marker"));
    placePlayhead(12);
    ASSERT_TRUE(press("Marker"));
    ASSERT_EQ(vm.timeline.markers.size(), 2u);
    EXPECT_EQ(vm.timeline.markers[0].f, 30);
    EXPECT_EQ(vm.timeline.markers[1].f, 12);
    EXPECT_EQ(vm.timeline.markers[1].name, "Marker 2");
    EXPECT_EQ(vm.timeline.markers[1].color, 0xFF30C0FFu);
    EXPECT_EQ(vm.history.undoStates.size(), steps);

    // The inspector tab requests, and the sidebar's target.
    vm.inspectorState.inspectorTabRequest = -1;
    // The inspector honours a request in the frame it is made.
    ASSERT_TRUE(press("Transitions"));
    driver.step();
    EXPECT_EQ(frontInspectorTab(), "Transitions");
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, -1);
    ASSERT_TRUE(press("Layout"));
    driver.step();
    EXPECT_EQ(frontInspectorTab(), "Layout");
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, -1);
    ASSERT_TRUE(press("Whole timeline"));
    EXPECT_TRUE(vm.gradeMaster);
    const Track& v1 = vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kTrackVideo))];
    vm.selection = {v1.clips.front().id};
    driver.step(2);
    EXPECT_EQ(vm.gradeClipId, 0);
    EXPECT_EQ(vm.gradeTargetLabel(), "Whole timeline (master)");
    ASSERT_TRUE(press("Selected clip"));
    driver.step(2);
    EXPECT_FALSE(vm.gradeMaster);
    EXPECT_EQ(vm.gradeClipId, v1.clips.front().id);
    EXPECT_EQ(vm.gradeTargetLabel(), "Clip: " + v1.clips.front().name);
    driver.saveScreenshot(screenshotFolder() / "clip_graded.png");
}

TEST_F(TransportBar, TheCaptionsMenu) {
    // Without a caption layer the export entry is disabled.
    ASSERT_TRUE(press("Captions"));
    driver.step();
    ASSERT_TRUE(choose("Export captions as .srt..."));
    driver.step(3);
    EXPECT_EQ(dialog.log(), "");
    // A disabled entry leaves the menu open: a click beside it closes it.
    driver.moveTo(ImVec2(1590, 600));
    driver.mouseDown();
    driver.mouseUp();
    driver.step(2);

    const auto srt = media->file("words.srt");
    test_support::writeTextFile(srt, "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    dialog.answer(srt.string());
    ASSERT_TRUE(press("Captions"));
    ASSERT_TRUE(choose("Import subtitles (.srt / .vtt)...")) << driver.listItems();
    driver.step(3);
    const int layer = vm.timeline.trackOfKind(kTrackCaptions);
    ASSERT_GE(layer, 0) << vm.statusText;
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(layer)].clips.size(), 1u);

    const auto out = media->file("saved.srt");
    std::filesystem::remove(out);
    dialog.answer(out.string());
    ASSERT_TRUE(press("Captions"));
    ASSERT_TRUE(choose("Export captions as .srt..."));
    driver.step(3);
    ASSERT_TRUE(std::filesystem::exists(out)) << vm.statusText;
    std::ifstream in(out);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Hello"), std::string::npos);

    ASSERT_TRUE(press("Captions"));
    ASSERT_TRUE(choose("Caption style editor..."));
    EXPECT_TRUE(vm.captionWindows.captionStyleOpen);
}

TEST_F(TransportBar, TheTimecodeFieldReadsEveryFormAndShowsThePlayheadAfterEnter) {
    vm.timeline.length = 100000;
    placePlayhead(100);
    driver.step();
    EXPECT_STREQ(vm.timelineWindow.timecodeBuf, "00:00:04:00");
    struct Case {
        const char* typed;
        int64_t from, expected;
    } cases[] = {
        {"00:01:12:05", 100, (60 + 12) * 25 + 5},
        {"1:12:05", 100, (60 + 12) * 25 + 5},
        {"250", 100, 250},
        {"12.5s", 100, 313},  // 312.5 frames, rounded
        {"+10", 100, 110},
        {"-10", 100, 90},
        {"  2:00 ", 100, 50},
    };
    for (const Case& c : cases) {
        placePlayhead(c.from);
        // A jump stops playback; the relative forms count from a playhead that stands.
        const bool relative = c.typed[0] == '+' || c.typed[0] == '-';
        if (!relative) vm.setPlaySpeed(1);
        ASSERT_TRUE(enterTimecode(c.typed)) << c.typed;
        EXPECT_FALSE(vm.playback.playing) << c.typed;
        EXPECT_EQ(vm.playhead, c.expected) << c.typed;
        EXPECT_EQ(vm.statusText, "Jumped to " + formatTimecode(c.expected, 25)) << c.typed;
        EXPECT_FALSE(vm.timelineWindow.timecodeEditing) << c.typed;
        driver.step();
        EXPECT_EQ(std::string(vm.timelineWindow.timecodeBuf), formatTimecode(vm.playhead, 25)) << c.typed;
    }

    // What it cannot read leaves the playhead and says so.
    for (const char* bad : {"abc", "", "1:2:3:4:5", "x:10", "+"}) {
        placePlayhead(77);
        ASSERT_TRUE(enterTimecode(bad)) << bad;
        EXPECT_EQ(vm.playhead, 77) << bad;
        EXPECT_EQ(vm.statusText, "Could not read that time") << bad;
        driver.step();
        EXPECT_EQ(std::string(vm.timelineWindow.timecodeBuf), formatTimecode(77, 25)) << bad;
    }

    // While the field is being edited the playhead does not overwrite it.
    ASSERT_TRUE(press("##tc"));
    driver.type("12");
    vm.playhead = 500;
    driver.step(2);
    EXPECT_TRUE(vm.timelineWindow.timecodeEditing);
    EXPECT_STREQ(vm.timelineWindow.timecodeBuf, "12");
    driver.pressKey(ImGuiKey_Escape);
    driver.step(2);
    EXPECT_FALSE(vm.timelineWindow.timecodeEditing);
    EXPECT_EQ(std::string(vm.timelineWindow.timecodeBuf), formatTimecode(500, 25));
}

TEST_F(TransportBar, EverySettingsControlWritesTheSettingsFile) {
    ASSERT_NO_FATAL_FAILURE(importClips());
    std::filesystem::remove(videoSettingsPath());
    ASSERT_TRUE(vm.timelineWindow.magnet);
    ASSERT_TRUE(press("Magnet"));
    EXPECT_FALSE(vm.timelineWindow.magnet);
    EXPECT_EQ(settingsFile().value("magnet", true), false);
    ASSERT_TRUE(press("Magnet"));
    EXPECT_EQ(settingsFile().value("magnet", false), true);

    struct Grid {
        const char* entry;
        int frames;
    } grids[] = {{"1 second", 25}, {"5 frames", 5}, {"5 seconds", 125}, {"10 frames", 10}, {"1 frame", 1},
                 {"Grid off", 0}};
    for (const Grid& g : grids) {
        ASSERT_TRUE(press("##grid"));
        ASSERT_TRUE(choose(g.entry)) << g.entry << "\n" << driver.listItems();
        EXPECT_EQ(vm.timelineWindow.gridFrames, g.frames) << g.entry;
        EXPECT_EQ(settingsFile().value("grid", -1), g.frames) << g.entry;
        driver.step();
        EXPECT_TRUE(text.shows(g.entry)) << g.entry;
    }
    // A grid that matches no entry shows "Grid off" until another is chosen.
    vm.timelineWindow.gridFrames = 7;
    driver.step(2);
    EXPECT_TRUE(text.shows("Grid off"));
    vm.timelineWindow.gridFrames = 25;
    driver.step(2);
    EXPECT_TRUE(text.shows("1 second"));

    const bool safe = vm.guides.showSafe;
    ASSERT_TRUE(press("Safe areas"));
    EXPECT_NE(vm.guides.showSafe, safe);
    EXPECT_EQ(settingsFile()["layout"].value("showSafe", safe), !safe);
    const bool snap = vm.guides.snap;
    ASSERT_TRUE(press("Snap"));
    EXPECT_EQ(settingsFile()["layout"].value("snap", snap), !snap);

    struct Preview {
        const char* entry;
        int div;
    } previews[] = {{"Full res", 1}, {"1/4 res", 4}, {"1/2 res", 2}};
    for (const Preview& p : previews) {
        vm.playback.previewDirty = false;
        ASSERT_TRUE(press("##prev"));
        ASSERT_TRUE(choose(p.entry)) << p.entry << "\n" << driver.listItems();
        EXPECT_EQ(vm.playback.previewDiv, p.div) << p.entry;
        EXPECT_EQ(settingsFile().value("preview_div", -1), p.div) << p.entry;
    }

    ASSERT_TRUE(press("Sound"));
    EXPECT_FALSE(vm.audioPreview);
    EXPECT_EQ(settingsFile().value("audio_preview", true), false);

    // The zoom is no setting: the file stays as it was.
    const std::string before = settingsFile().dump();
    ASSERT_TRUE(press("Fit"));
    EXPECT_EQ(settingsFile().dump(), before);
}

TEST_F(TransportBar, ZoomSliderAndFit) {
    // An empty timeline: Fit gives 0.8 of the width of the lanes.
    const float width = vm.timelineWindow.trackView.laneW;
    ASSERT_GT(width, 0.0f);
    vm.timelineWindow.scroll = 120;
    ASSERT_TRUE(press("Fit"));
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 0.8f * width);
    EXPECT_EQ(vm.timelineWindow.scroll, 0.0f);

    ASSERT_NO_FATAL_FAILURE(importClips());
    const int64_t duration = vm.timeline.duration();
    ASSERT_TRUE(press("Fit"));
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, std::max(0.03f, width * 0.8f / static_cast<float>(duration)));
    vm.timeline.length = 1000000;
    ASSERT_TRUE(press("Fit"));
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 0.03f);

    // The slider: a typed log2 value, and a drag to its right end.
    const ui_log::Item* slider = control("##zoom");
    ASSERT_NE(slider, nullptr);
    driver.moveTo(ImVec2((slider->x0 + slider->x1) * 0.5f, (slider->y0 + slider->y1) * 0.5f));
    driver.keyDown(ImGuiMod_Ctrl);
    driver.mouseDown();
    driver.mouseUp();
    driver.keyUp(ImGuiMod_Ctrl);
    driver.step();
    driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    driver.type("2");
    driver.pressKey(ImGuiKey_Enter);
    driver.step();
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 4.0f);
    // Each drag starts at its own point: two presses on one spot within the
    // double-click time would open the number field instead.
    const auto dragZoom = [&](float dx, float startOffset) {
        const ImVec2 from = ImVec2(centre(*control("##zoom")).x + startOffset, centre(*control("##zoom")).y);
        driver.moveTo(from);
        driver.mouseDown();
        for (int i = 1; i <= 8; ++i) driver.moveTo(ImVec2(from.x + dx * i / 8, from.y));
        driver.mouseUp();
    };
    dragZoom(200, 12.0f);
    driver.step();
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 32.0f);
    dragZoom(-400, -12.0f);
    driver.step();
    EXPECT_FLOAT_EQ(vm.timelineWindow.zoomPxPerFrame, 1.0f / 32);
}

// After "Fit" the whole timeline lies in the lanes, whatever the window's
// width leaves them beside the headers and the inspector: the end of the
// last frame falls inside, at 0.8 of the lanes unless the floor of 0.03 px
// per frame holds.
TEST_F(TransportBar, FitShowsTheWholeTimelineInTheLanes) {
    struct Case {
        int windowWidth;
        int64_t duration;
    } cases[] = {{1920, 500}, {1920, 1}, {1280, 500}, {1100, 2250}, {900, 37}, {900, 500}, {1600, 20000}};
    for (const Case& c : cases) {
        SDL_SetWindowSize(app.window, c.windowWidth, 900);
        driver.step(3);
        vm.timeline.length = c.duration;
        vm.timelineWindow.scroll = 300;
        driver.step(2);
        ASSERT_TRUE(press("Fit")) << driver.listItems();
        driver.step(2);
        const TrackGeometry& g = vm.timelineWindow.trackView;
        ASSERT_GT(g.laneW, 0.0f);
        // The inspector and the headers are no part of the lanes.
        ImGuiWindow* inspector = nullptr;
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string(w->Name).find("##inspector") != std::string::npos && w->Active) inspector = w;
        ASSERT_NE(inspector, nullptr);
        EXPECT_LT(g.lanesRight, inspector->Pos.x) << c.windowWidth;
        const float end = g.x(c.duration);
        EXPECT_EQ(vm.timelineWindow.scroll, 0.0f);
        EXPECT_GT(end, g.headerRight) << c.windowWidth << " " << c.duration;
        EXPECT_LE(end, g.lanesRight) << c.windowWidth << " " << c.duration;
        EXPECT_NEAR(end - g.headerRight, 0.8f * g.laneW, 0.01f * g.laneW) << c.windowWidth << " " << c.duration;
    }
}

TEST_F(TransportBar, LevelMetersWhileTheSoundPlays) {
    driver.step(2);
    const ui_log::Item* sound = control("Sound");
    const ui_log::Item* import = control("Import...");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(import, nullptr);
    const float importX = import->x0;
    const float spacing = import->x0 - sound->x1;

    // The engine's playing flag and its two peaks.
    vm.audio.meterLeft = 0.5f;
    vm.audio.meterRight = 0.99f;
    vm.audio.playing = true;
    // The preview sound pauses the engine while the timeline stands.
    vm.timeline.length = 100000;
    vm.setPlaySpeed(1);
    driver.step(2);
    sound = control("Sound");
    import = control("Import...");
    ASSERT_NE(import, nullptr);
    EXPECT_FLOAT_EQ(import->x0, importX + 10 + spacing);  // the meters' 10 pixels and their spacing
    const float x = sound->x1 + spacing, top = sound->y0, h = sound->y1 - sound->y0;
    const auto png = screenshotFolder() / "meters.png";
    ASSERT_TRUE(driver.saveScreenshot(png));
    int pw = 0, ph = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &pw, &ph, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    const float scale = static_cast<float>(pw) / ImGui::GetIO().DisplaySize.x;
    const auto rgb = [&](float px, float py) {
        const int ix = static_cast<int>(px * scale), iy = static_cast<int>(py * scale);
        const unsigned char* p = pixels + (static_cast<size_t>(iy) * pw + ix) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const float leftFill = top + 1 + 0.5f * (h - 2);
    EXPECT_EQ(rgb(x + 2, top + h - 3), (std::array<int, 3>{90, 210, 110}));       // the left bar's fill
    EXPECT_EQ(rgb(x + 2, leftFill - 3), (std::array<int, 3>{40, 40, 40}));        // above it, the background
    EXPECT_EQ(rgb(x + 7, top + 3), (std::array<int, 3>{255, 80, 60}));            // the right bar, above 0.95
    EXPECT_EQ(rgb(x + 4.5f, top + h * 0.5f), rgb(x - 1, top + h * 0.5f));          // the gap between the bars
    stbi_image_free(pixels);

    // Not with the sound switched off, nor while the engine stands.
    vm.audioPreview = false;
    driver.step(2);
    EXPECT_FLOAT_EQ(control("Import...")->x0, importX);
    vm.stopPlayback();
    vm.audioPreview = true;
    vm.audio.playing = false;
    driver.step(2);
    EXPECT_FLOAT_EQ(control("Import...")->x0, importX);
}

// Each control with a wrap width starts a new line exactly when less room
// than that is left on the line; the others only when they would not fit.
TEST_F(TransportBar, TheBarWrapsAtItsWidthsInNarrowWindows) {
    vm.statusText = "A status that ends the bar";
    struct Pair {
        const char* before;
        const char* control;
        float wrapBelow;  // 0: never wraps
    } pairs[] = {
        {"|<", "<<", 0},         {"<<", "<", 0},       {"<", " Play ", 0},        {" Play ", "Stop", 0},
        {"Stop", ">", 0},        {">", ">>", 0},       {">>", ">|", 0},           {">|", "##tc", 0},
        {"Loop", "In/Out", 0},   {"In/Out", "I", 0},   {"I", "O", 0},             {"O", "x##clrio", 0},
        {"x##clrio", "Select", 0}, {"Select", "Blade", 0}, {"Blade", "Cut", 0},   {"Cut", "Delete", 0},
        {"Delete", "Ripple", 0}, {"Ripple", "+ Adjustment", 0},
        {"+ Adjustment", "Transitions", 0}, {"Transitions", "+ Graphics", 0}, {"+ Graphics", "+ Caption", 0}, {"+ Caption", "Captions", 0},
        {"Captions", "Marker", 0}, {"Marker", "Magnet", 70}, {"Magnet", "##grid", 0}, {"##grid", "Safe areas", 150},
        {"Safe areas", "Snap", 0}, {"Snap", "Layout", 0}, {"Layout", "##zoom", 90}, {"##zoom", "Fit", 0},
        {"Fit", "##prev", 90},   {"##prev", "Sound", 70}, {"Sound", "Import...", 80},
        {"Import...", "Export...", 80},
        // "Sidebar edits:" (260) stands between these two and is never wrapped after.
        {"Export...", "Selected clip", 260}, {"Selected clip", "Whole timeline", 0},
    };
    int wraps = 0;
    for (int width = 620; width <= 2000; width += 23) {
        SDL_SetWindowSize(app.window, width, 900);
        driver.step(3);
        ImGuiWindow* w = barWindow();
        ASSERT_NE(w, nullptr);
        const float lineEnd = w->ContentRegionRect.Max.x, lineStart = w->ContentRegionRect.Min.x;
        const float spacing = 5;  // the window's item spacing
        for (const Pair& p : pairs) {
            const ui_log::Item* a = control(p.before);
            const ui_log::Item* b = control(p.control);
            ASSERT_NE(a, nullptr) << p.before << " at " << width << "\n" << driver.listItems();
            ASSERT_NE(b, nullptr) << p.control << " at " << width;
            const bool newLine = b->y0 > a->y0 + 1;
            const float room = lineEnd - (a->x1 + spacing);
            // A control also goes to the next line when it would not fit
            // at all; "Sidebar edits:" stands between the last two, and the
            // 260 pixels it needs leave room for it and "Selected clip".
            const bool afterText = std::string(p.control) == "Selected clip";
            const float needed = afterText ? p.wrapBelow : std::max(p.wrapBelow, b->x1 - b->x0);
            EXPECT_EQ(newLine, room < needed) << p.control << " at " << width << ": room " << room;
            if (newLine) {
                if (p.wrapBelow > 0) ++wraps;
                if (!afterText) EXPECT_FLOAT_EQ(b->x0, lineStart) << p.control;
            }
        }
    }
    EXPECT_GT(wraps, 10);
    SDL_SetWindowSize(app.window, 700, 900);
    driver.step(3);
    driver.saveScreenshot(screenshotFolder() / "narrow_bar.png");
}

}  // namespace
