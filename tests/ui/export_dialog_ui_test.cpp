// "Export video" and "FFmpeg needed" in the real App under its own X server,
// with lavfi media on the timeline, the real ffmpeg and the fake dialog tool:
// the target, presets and preset files, the format list (with a stand-in
// ffmpeg in a child process), the output row, the settings region, the
// command preview, the run with its progress, cancel and result, and the
// FFmpeg folder dialog.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <signal.h>

#include <nlohmann/json.hpp>

#include "app/ui_item_log.h"
#include "grade/project_file.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "media/export_command.h"
#include "media/export_presets.h"
#include "media/process.h"
#include "media/tool_discovery.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/close_request.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/ui_driver.h"
#include "tests/ui/window_drop.h"
#include "tests/video_ui/import_fixtures.h"
#include "tests/video_ui/numbered_clip.h"
#include "video_ui/export/export_rules.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::pushCloseRequest;
using ui_test::FakeDialogTool;
using ui_test::FrameText;
using ui_test::UiDriver;
using ui_test::dropOnWindow;

namespace {

namespace fs = std::filesystem;

// The popup is looked up by this exact name, but as a prefix in item() and reachIn() it also
// matches the dialog's child windows, whose ImGui names begin with the parent's name and a slash.
// A label searched under kDialog can therefore be found in the settings region too.
constexpr const char* kDialog = "Export video";
// The trailing slash keeps the dialog's own window out, so a search with this prefix sees just the
// scrolling part. The rest of a child window's name holds a generated id, which is why the tests
// compare prefixes and not whole names.
constexpr const char* kSettings = "Export video/";  // the settings region's child window

// The window was drawn in the last frame.
bool popupShown(const char* name) {
    // ImGui keeps a window's record after the popup has closed, so a found pointer alone would
    // still report a closed dialog as shown. The Active flag is what tells them apart; a popup
    // that was never opened gives a null pointer and false.
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window && window->Active;
}

// The index depends on the order of the format table, so tests go by the visible name. A name that
// matches no row gives 0, the same answer as the first format, so the spelling has to be exactly
// that of formatName.
int formatNamed(const std::string& name) {
    for (int i = 0; i < kExportFormatCount; ++i)
        if (name == formatName(i)) return i;
    return 0;
}

// Each test gets its own App session, already switched to a new video timeline. Input goes through
// the driver as real pointer and key events, widgets are found in the item log of the last drawn
// frame, and visible words are checked with the frame text. Tests also write straight into vm to
// set up states; such a change shows on screen after the next driver.step(). Helpers that assert
// are void, because the ASSERT macros need it, and their failure leaves just the helper; the ones
// that return bool are meant to be wrapped in ASSERT_TRUE.
class ExportDialogUi : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests may take an open
    // video editor with a timeline as given.
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(chooseVideo("New video timeline"));
        ASSERT_TRUE(vm.active);
    }

    // The step between the two clicks draws the opened menu; before that its entries do not exist
    // and could not be clicked. The three frames afterwards let the chosen action and any window
    // it opens take effect. False means that the menu or the entry was not found.
    bool chooseVideo(const char* entry) {
        if (!driver.click("##MainMenuBar", "Video")) return false;
        driver.step();
        if (!driver.click("", entry)) return false;
        driver.step(3);
        return true;
    }

    // A clip of a lavfi file with sound on the first video track.
    void addClip(int64_t frames = 25) {
        // The counter gives every clip of a test its own file, clip1.mp4, then clip2.mp4, so a
        // second call does not overwrite media that the timeline already uses.
        const std::string path = import_test::makeVideoWithSound(media.path(), "clip" + std::to_string(++clips) + ".mp4");
        Clip clip = video_test::numberedClip(path, frames);
        // The default of 25 frames goes with one second of source, which is why runs over one such
        // clip are expected to end with "Done: 25 frames".
        clip.srcDuration = 1.0;
        const int track = video_test::trackNamed(vm.timeline, "V1");
        ASSERT_GE(track, 0);
        // Adding at the current duration appends: the first clip lands on frame 0, a second one on
        // frame 25. A result that is not above zero counts as a refused clip.
        ASSERT_GT(vm.timeline.addClip(track, clip, vm.timeline.duration()), 0);
    }

    // A silent ten-second clip on the first video track of a 640 x 360
    // timeline: a run long enough to act on while it goes.
    void addTenSecondClipAt640x360(const char* name) {
        // Ten seconds at 25 frames a second make the 250 frames given to the clip, and the
        // progress and result texts in the tests look for that number. The clip is placed at frame
        // 0, so the track has to be empty there.
        const std::string path = (media.path() / name).string();
        media_test::makeMedia({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=10", "-c:v", "mpeg4", path});
        Clip clip = video_test::numberedClip(path, 250);
        clip.srcDuration = 10;
        ASSERT_GT(vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V1"), clip, 0), 0);
        // The size is set on the timeline and not on the media: the 320 x 180 source is enlarged
        // to twice its width and height, and the output size follows from these two fields.
        vm.timeline.width = 640;
        vm.timeline.height = 360;
    }

    // Opens the dialog through the menu, as a user does, and prints the logged items if the popup
    // did not appear. The timeline has to be prepared before or changed directly in vm afterwards.
    void openDialog() {
        ASSERT_TRUE(chooseVideo("Export video..."));
        driver.step(2);
        ASSERT_TRUE(popupShown(kDialog)) << driver.listItems();
    }

    // An item by the label its widget was given, in a window whose name starts
    // with `prefix`, found by its id (combos report no label).
    const ui_log::Item* item(std::string_view prefix, const std::string& label) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (it.window.rfind(prefix, 0) != 0) continue;
            if (it.id == ImHashStr(label.c_str(), 0, ImHashStr(it.window.c_str()))) return &it;
        }
        return nullptr;
    }
    // Clicks the middle of an item that was found earlier. Null is accepted and gives false, so
    // the result of item() or reach() can be passed on unchecked.
    bool clickItem(const ui_log::Item* found) {
        if (!found) return false;
        // The copy is needed because the next steps draw new frames and the pointer belongs to the
        // log of an old one. Only the id and window name of the copy are used again; the position
        // is read afresh.
        const ui_log::Item before = *found;
        driver.step(2);  // windows that changed size settle first
        const ui_log::Item* it = refind(before);
        if (!it) return false;
        // The rectangle comes from the settled frame. Using the old one could press whatever has
        // moved to that place since, for example after the settings region grew.
        driver.moveTo(ImVec2((it->x0 + it->x1) / 2, (it->y0 + it->y1) / 2));
        driver.mouseDown();
        driver.mouseUp();
        return true;
    }
    // The same item in the newest frame.
    const ui_log::Item* refind(const ui_log::Item& old) const {
        // The id and the window name are taken out before the log is walked. Both have to match,
        // and the window by its whole name, since equal ids in two windows would otherwise be
        // mixed up.
        const unsigned id = old.id;
        const std::string window = old.window;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.id == id && it.window == window) return &it;
        return nullptr;
    }
    // A click on an item by window and visible label once the layout has settled.
    bool press(std::string_view window, std::string_view label) {
        driver.step(2);
        return driver.click(window, label);
    }
    bool clickById(std::string_view prefix, const std::string& label) { return clickItem(item(prefix, label)); }
    // Scrolls the settings region until the item with that label is in view.
    const ui_log::Item* reach(const std::string& label, int nth = 1) { return reachIn(kSettings, label, nth); }
    // Rows scrolled out of view report no label: the window is paged down
    // until the label shows, then scrolled to bring the item into view.
    const ui_log::Item* reachIn(std::string_view prefix, const std::string& label, int nth = 1) {
        // Each round looks at the newest frame, then either returns the item, scrolls and tries
        // again, or gives up. The limit of twelve rounds ends the search if the layout keeps the
        // item from settling inside the view.
        for (int attempt = 0; attempt < 12; ++attempt) {
            const ui_log::Item* found = nullptr;
            ImGuiWindow* holder = nullptr;
            int seen = 0;
            for (const ui_log::Item& it : ui_log::lastFrameItems()) {
                if (it.window.rfind(prefix, 0) != 0) continue;
                // The first window with the prefix serves for paging while the label has not been
                // seen. No such window at all means that the region or list is not open, and the
                // search ends with null.
                if (!holder) holder = ImGui::FindWindowByName(it.window.c_str());
                // An item counts when its reported label fits or when it is the one item() finds
                // by id, which covers combos. Comparing addresses works since both walks go over
                // the same log. Equal labels are counted in the order they were drawn, so nth = 2
                // stops at the second.
                if ((it.label == label || item(prefix, label) == &it) && ++seen == nth) {
                    found = &it;
                    break;
                }
            }
            if (!holder) return nullptr;
            const float top = holder->InnerClipRect.Min.y, bottom = holder->InnerClipRect.Max.y;
            if (found) {
                // Several windows can share the prefix, so the item's own window is looked up
                // again; its clip rectangle and scroll position are the ones that decide whether
                // the item can be clicked.
                holder = ImGui::FindWindowByName(found->window.c_str());
                const float middle = (found->y0 + found->y1) * 0.5f;
                if (middle >= holder->InnerClipRect.Min.y && middle <= holder->InnerClipRect.Max.y) return found;
                // Moves the item's middle to the middle of the visible part. With a view from 100
                // to 300, a scroll of 50 and the item at 340, the new scroll is 50 + 340 - 200 =
                // 190, which puts the item at 200. ImGui limits the value to the scroll range, so
                // an item near either end may stay off centre but in view.
                ImGui::SetScrollY(holder, holder->Scroll.y + middle - (holder->InnerClipRect.Min.y +
                                                                        holder->InnerClipRect.Max.y) * 0.5f);
            } else {
                // At the bottom with nothing found there is no further page to look at. The scroll
                // position is not reset first, so the search covers what lies at or below the
                // current position.
                if (holder->Scroll.y >= holder->ScrollMax.y) return nullptr;
                // A page is 80 percent of the visible height, 240 of 300 pixels for instance. The
                // overlap keeps a row that was cut at the edge of one page whole on the next.
                ImGui::SetScrollY(holder, holder->Scroll.y + (bottom - top) * 0.8f);
            }
            // A new scroll position takes effect when the window is drawn again, so the log still
            // describes the old position until these frames have passed.
            driver.step(2);
        }
        return nullptr;
    }
    bool clickInRegion(const std::string& label, int nth = 1) { return clickItem(reach(label, nth)); }
    // Opens a combo and picks a row by its text.
    bool pick(std::string_view prefix, const std::string& combo, const std::string& row) {
        if (!clickById(prefix, combo)) return false;
        driver.step(3);
        if (!clickItem(reachIn("##Combo", row))) return false;
        driver.step(3);
        return true;
    }
    // Clicks into a text field, selects all and types the text.
    bool typeInto(std::string_view prefix, const std::string& field, const std::string& text) {
        if (!clickById(prefix, field)) return false;
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.pressKey(ImGuiKey_Delete);
        driver.type(text);
        driver.pressKey(ImGuiKey_Enter);
        driver.step();
        return true;
    }
    bool shows(const std::string& part) const { return text.shows(part); }

    // The order of these members matters: app, vm and driver all refer into the session, and
    // members are initialised in the order of declaration, so the session has to come first.
    AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
    FrameText text;
    test_support::TempFolder media;
    int clips = 0;
};

TEST_F(ExportDialogUi, TargetOnlyWhileACompositionIsOpenAndTheExportedTimelineEitherWay) {
    addClip();
    openDialog();
    // The only "Main timeline" of the frame is the composition bar's preview.
    EXPECT_EQ(text.text().find("Main timeline"), text.text().rfind("Main timeline")) << text.text();
    // The target field keeps its value while no composition is open, so it is set to 1 here to
    // show that it has no say then. Comparing addresses proves that the very same timeline object
    // is meant and not an equal copy.
    vm.exportDialog.exportTarget = 1;  // whatever it holds, the main timeline is exported while it is open
    EXPECT_EQ(&vm.exportedTimeline(), &vm.timeline);

    Timeline comp;
    comp.name = "Comp";
    comp.compId = 5;
    comp.width = 640;
    comp.height = 640;
    // The key in the map and compId carry the same number, 5, and openComposition() finds the
    // composition by it. The square size of 640 x 640 is unlike the main timeline's, so the output
    // line tells which of the two is being exported.
    vm.compositions[5] = comp;
    vm.openComposition(5);
    vm.exportDialog.exportTarget = 0;
    driver.step(2);
    EXPECT_TRUE(shows("Main timeline")) << text.text();
    // With target 0 and a composition open, the exported timeline is the main one, known by compId
    // 0 and its single clip, although vm.timeline now holds the composition. Target 1 gives
    // vm.timeline itself.
    EXPECT_EQ(vm.exportedTimeline().compId, 0);
    EXPECT_EQ(vm.exportedTimeline().tracks[static_cast<size_t>(video_test::trackNamed(vm.exportedTimeline(), "V1"))]
                  .clips.size(),
              1u);
    EXPECT_TRUE(shows("Output 1920 x 1080")) << "the main timeline's size";
    ASSERT_TRUE(pick(kDialog, "Export", "This composition"));
    EXPECT_EQ(vm.exportDialog.exportTarget, 1);
    EXPECT_EQ(&vm.exportedTimeline(), &vm.timeline);
    EXPECT_TRUE(shows("Output 640 x 640")) << text.text();
}

TEST_F(ExportDialogUi, PresetsModifiedSavedReplacedDeletedAndReadBack) {
    openDialog();
    EXPECT_TRUE(shows("Custom")) << "no preset chosen";
    const ExportPreset& first = builtinExportPresets().front();
    ASSERT_TRUE(pick(kDialog, "Preset", first.name)) << driver.listItems();
    EXPECT_EQ(vm.exportDialog.selectedExportPreset, 0);
    EXPECT_TRUE(shows(first.name));
    EXPECT_FALSE(shows(first.name + "  (modified)"));
    // Adding 3 and taking it away again shows that the "(modified)" mark comes from comparing the
    // settings with the preset: it goes away as soon as the values agree again, without the preset
    // being chosen anew.
    vm.exportDialog.exportSettings.crf += 3;
    driver.step(2);
    EXPECT_TRUE(shows(first.name + "  (modified)")) << text.text();
    vm.exportDialog.exportSettings.crf -= 3;
    driver.step(2);
    EXPECT_FALSE(shows("  (modified)"));

    // Saving with an empty name does nothing.
    ASSERT_TRUE(press(kDialog, "Save preset"));
    EXPECT_TRUE(vm.exportDialog.userPresets.empty());
    ASSERT_TRUE(typeInto(kDialog, "##pname", "Web"));
    EXPECT_EQ(vm.exportDialog.exportPresetName, "Web");
    ASSERT_TRUE(press(kDialog, "Save preset"));
    ASSERT_EQ(vm.exportDialog.userPresets.size(), 1u);
    // One index covers both lists, the built-in presets first and the user's after them. With N
    // built-in presets the first saved one is therefore N, and -1 stands for none, as checked
    // after the deletion.
    const int firstUser = static_cast<int>(builtinExportPresets().size());
    EXPECT_EQ(vm.exportDialog.selectedExportPreset, firstUser);
    EXPECT_EQ(vm.exportDialog.userPresets[0].category, "My presets");

    // The same name replaces its settings.
    vm.exportDialog.exportSettings.crf = 40;
    driver.step();
    ASSERT_TRUE(press(kDialog, "Save preset"));
    ASSERT_EQ(vm.exportDialog.userPresets.size(), 1u);
    EXPECT_EQ(vm.exportDialog.userPresets[0].settings["crf"], 40);
    // The preset file is read back from disk to see that saving also wrote it. It holds an array
    // of objects with name and settings, and the output path is not among the settings, so
    // choosing a preset cannot bring a path along.
    nlohmann::json file = nlohmann::json::parse(test_support::readTextFile(exportPresetsPath()));
    ASSERT_TRUE(file.is_array());
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0]["name"], "Web");
    EXPECT_EQ(file[0]["settings"]["crf"], 40);
    EXPECT_FALSE(file[0]["settings"].contains("path"));

    // A second run of the program reads the file when the dialog first draws.
    VideoMode other;
    // A second VideoMode starts with an empty list of its own, so whatever it holds after this
    // call came out of the file and not from the memory of the first.
    other.loadExportPresets();
    ASSERT_EQ(other.exportDialog.userPresets.size(), 1u);
    EXPECT_EQ(other.exportDialog.userPresets[0].settings, vm.exportDialog.userPresets[0].settings);

    ASSERT_TRUE(press(kDialog, "Delete"));
    EXPECT_TRUE(vm.exportDialog.userPresets.empty());
    EXPECT_EQ(vm.exportDialog.selectedExportPreset, -1);
    // Deleting the last preset leaves an empty array in the file and does not remove the file
    // itself.
    EXPECT_EQ(nlohmann::json::parse(test_support::readTextFile(exportPresetsPath())), nlohmann::json::array());
    driver.step();
    EXPECT_EQ(driver.find(kDialog, "Delete"), nullptr) << "only for the user's presets";
}

TEST_F(ExportDialogUi, ImportTakesObjectsArraysAndBareSettingsAndSaysWhatWentWrong) {
    FakeDialogTool dialogs;
    openDialog();
    const fs::path file = media.file("shared.json");
    struct Case {
        const char* name;
        const char* content;
        std::vector<std::string> added;
        const char* status;
    };
    // Each row gives the file's text, the names expected in the list and the status line. An entry
    // without a name becomes "Imported preset". In the last row the number 7 as a name stops the
    // reading with an error, but "Kept", read before it, stays in the list.
    const Case cases[] = {
        {"one object", R"({"name": "Web", "settings": {"crf": 30}})", {"Web"}, "Export presets imported"},
        {"an array of three", R"([{"name": "A", "settings": {}}, {"name": "B", "settings": {}}, {"settings": {}}])",
         {"A", "B", "Imported preset"}, "Export presets imported"},
        {"an object without settings is the settings", R"({"name": "Bare", "crf": 12})", {"Bare"},
         "Export presets imported"},
        {"values that are not objects", R"([1, "two", null])", {}, "No export presets in the file"},
        {"a broken file", R"({"name": )", {}, "Could not read that preset file"},
        {"a name of the wrong type after a good one", R"([{"name": "Kept"}, {"name": 7}])", {"Kept"},
         "Could not read that preset file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is emptied for each row so that the names compared below come from this import
        // alone; the import adds to the list and would otherwise mix the rows.
        vm.exportDialog.userPresets.clear();
        test_support::writeTextFile(file, c.content);
        dialogs.answer(file.string());
        ASSERT_TRUE(press(kDialog, "Import..."));
        driver.step(3);  // the dialog runs between frames
        EXPECT_EQ(vm.statusText, c.status);
        std::vector<std::string> names;
        for (const ExportPreset& p : vm.exportDialog.userPresets) {
            names.push_back(p.name);
            EXPECT_EQ(p.category, "My presets");
            EXPECT_TRUE(p.user);
        }
        EXPECT_EQ(names, c.added);
    }
    // The bare object's own keys are its settings.
    vm.exportDialog.userPresets.clear();
    test_support::writeTextFile(file, R"({"name": "Bare", "crf": 12})");
    // No new answer is given here: the fake dialog tool goes on returning the path from the last
    // row of the table, and the file under that path was rewritten just above.
    ASSERT_TRUE(press(kDialog, "Import..."));
    driver.step(3);
    ASSERT_EQ(vm.exportDialog.userPresets.size(), 1u);
    EXPECT_EQ(vm.exportDialog.userPresets[0].settings["crf"], 12);

    // A cancelled dialog changes nothing.
    dialogs.answer("");
    vm.statusText.clear();
    ASSERT_TRUE(press(kDialog, "Import..."));
    driver.step(3);
    EXPECT_EQ(vm.exportDialog.userPresets.size(), 1u);
    EXPECT_EQ(vm.statusText, "");
}

TEST_F(ExportDialogUi, AnImportedPresetNeverSetsThePathAndHoldsItsExtraOptionsUntilAccepted) {
    FakeDialogTool dialogs;
    openDialog();
    const fs::path file = media.file("shared.json");
    // Two of the keys need special care on import: the path is dropped, and the extra options are
    // taken out of the settings and kept apart in heldExtraArgs until the user decides. The plain
    // value crf 21 passes straight through.
    test_support::writeTextFile(file, R"({"name": "Sneaky", "settings": {"crf": 21, "path": "/home/x/.bashrc",
        "extraArgs": "-f rawvideo -y /home/x/elsewhere"}})");
    dialogs.answer(file.string());
    ASSERT_TRUE(press(kDialog, "Import..."));
    driver.step(3);
    EXPECT_EQ(vm.statusText, "Export presets imported; confirm their extra ffmpeg options before use");
    ASSERT_EQ(vm.exportDialog.userPresets.size(), 1u);
    EXPECT_FALSE(vm.exportDialog.userPresets[0].settings.contains("path"));
    EXPECT_FALSE(vm.exportDialog.userPresets[0].settings.contains("extraArgs"));
    EXPECT_EQ(vm.exportDialog.userPresets[0].heldExtraArgs, "-f rawvideo -y /home/x/elsewhere");
    EXPECT_EQ(test_support::readTextFile(exportPresetsPath()).find("elsewhere"), std::string::npos)
        << "held options are never written";

    // A path that the user has already chosen is set first, so the check after picking the preset
    // shows that it survives.
    vm.exportDialog.exportPath = "/mine/out.mp4";
    ASSERT_TRUE(pick(kDialog, "Preset", "Sneaky"));
    EXPECT_EQ(vm.exportDialog.exportSettings.crf, 21);
    EXPECT_EQ(vm.exportDialog.exportPath, "/mine/out.mp4");
    EXPECT_EQ(vm.exportDialog.exportSettings.extraArgs, "");
    EXPECT_TRUE(shows("This imported preset asks for extra ffmpeg options:")) << text.text();
    // Accepting does three things that are checked in turn: the options enter the current
    // settings, the held copy is emptied so that the question is not asked again, and the preset
    // file now stores them as ordinary settings.
    ASSERT_TRUE(press(kDialog, "Use them"));
    EXPECT_EQ(vm.exportDialog.exportSettings.extraArgs, "-f rawvideo -y /home/x/elsewhere");
    EXPECT_TRUE(vm.exportDialog.userPresets[0].heldExtraArgs.empty());
    const nlohmann::json saved = nlohmann::json::parse(test_support::readTextFile(exportPresetsPath()));
    EXPECT_EQ(saved[0]["settings"]["extraArgs"], "-f rawvideo -y /home/x/elsewhere");
    driver.step();
    EXPECT_FALSE(shows("asks for extra ffmpeg options"));
    // Still separate arguments, never a shell line.
    std::vector<std::string> args;
    // The list is searched for the bare path as one whole element. That holds if the accepted text
    // was split at its spaces into single arguments.
    buildFfmpegArgs(args, vm.timeline, vm.exportDialog.exportSettings, "ffmpeg");
    EXPECT_NE(std::find(args.begin(), args.end(), "/home/x/elsewhere"), args.end());

    // "Leave them out" forgets them.
    vm.exportDialog.userPresets.clear();
    // The options accepted above are still in the current settings, so they are cleared before the
    // second import. Otherwise the later check for an empty text could not tell leaving them out
    // from never having had them.
    vm.exportDialog.exportSettings.extraArgs.clear();
    ASSERT_TRUE(press(kDialog, "Import..."));
    driver.step(3);
    ASSERT_TRUE(pick(kDialog, "Preset", "Sneaky"));
    ASSERT_TRUE(press(kDialog, "Leave them out"));
    EXPECT_TRUE(vm.exportDialog.userPresets[0].heldExtraArgs.empty());
    EXPECT_EQ(vm.exportDialog.exportSettings.extraArgs, "");
    EXPECT_FALSE(vm.exportDialog.userPresets[0].settings.contains("extraArgs"));
}

// The shared presets whose extra options hide "-y -f wav outside/victim.txt"
// after a NUL or on a second line, with that file in the test's own folder.
TEST_F(ExportDialogUi, ImportedOptionsWithControlCharactersAreLeftOutAndNothingOutsideTheOutputIsWritten) {
    const fs::path folder = fs::path(OXTALINE_HOSTILE_INPUTS_4) / "export_preset_import";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no reproducers at " << folder;
    FakeDialogTool dialogs;
    addClip();
    openDialog();
    fs::create_directories(media.path() / "outside");
    const fs::path victim = media.path() / "outside" / "victim.txt";
    for (const char* name : {"held-options-hidden-after-nul.json", "held-options-hidden-on-second-line.json"}) {
        SCOPED_TRACE(name);
        // The file is written anew in each pass, so its content at the end speaks for this pass
        // alone and is compared with the same four letters.
        test_support::writeTextFile(victim, "mine");
        std::string preset = test_support::readTextFile(folder / name);
        // The shared files name a relative path, which is replaced by the full path of the victim
        // file in this test's temporary folder. The assertion matters: without the replacement the
        // later check of that file would pass without having tested anything.
        const size_t at = preset.find("outside/victim.txt");
        ASSERT_NE(at, std::string::npos);
        preset.replace(at, std::strlen("outside/victim.txt"), victim.string());
        const fs::path file = media.file("shared.json");
        test_support::writeTextFile(file, preset);
        // The list, the selected index and the settings are reset together. An index left from the
        // pass before would point into an emptied list, and the settings would still hold the WAV
        // format and so hide whether the preset applied it.
        vm.exportDialog.userPresets.clear();
        vm.exportDialog.selectedExportPreset = -1;
        vm.exportDialog.exportSettings = ExportSettings();
        dialogs.answer(file.string());
        driver.step(2);  // the row without "Delete" settles first
        ASSERT_TRUE(press(kDialog, "Import..."));
        driver.step(3);
        EXPECT_EQ(vm.statusText,
                  "Export presets imported; extra ffmpeg options holding control characters were left out");
        ASSERT_EQ(vm.exportDialog.userPresets.size(), 1u) << dialogs.log() << "\n" << text.text();
        EXPECT_EQ(vm.exportDialog.userPresets[0].heldExtraArgs, "");
        EXPECT_FALSE(vm.exportDialog.userPresets[0].settings.contains("extraArgs"));

        // The rest of the preset is still usable: its format is applied, while no question about
        // extra options appears, since nothing was held back for it.
        ASSERT_TRUE(pick(kDialog, "Preset", vm.exportDialog.userPresets[0].name));
        EXPECT_EQ(vm.exportDialog.exportSettings.format, formatNamed("WAV (audio only)"));
        EXPECT_FALSE(shows("asks for extra ffmpeg options")) << text.text();
        EXPECT_EQ(driver.find(kDialog, "Use them"), nullptr);
        // This branch is entered when the expectation above has already failed. The test then
        // presses the button, so the run below still shows whether the extra options reach the
        // file.
        if (driver.find(kDialog, "Use them")) {
            ASSERT_TRUE(press(kDialog, "Use them"));  // what a user would do
        }
        EXPECT_EQ(vm.exportCommandPreview().find(victim.string()), std::string::npos);

        vm.exportDialog.exportPath = media.file("sound.wav").string();
        ASSERT_TRUE(press(kDialog, "Export##start"));
        // A short export may already be finished when the click returns, so either state counts as
        // started. The loop below is bounded, so a run that hangs fails the test and does not
        // block it.
        ASSERT_TRUE(vm.exportRun.exporting || vm.exportRun.exportDone) << vm.exportRun.exportResult;
        for (int i = 0; i < 1200 && vm.exportRun.exporting; ++i) driver.step();
        driver.step();
        EXPECT_TRUE(shows("Done: audio")) << text.text();
        EXPECT_EQ(test_support::readTextFile(victim), "mine");
        // A WAV file begins with the letters RIFF, so this shows that the sound really went to the
        // chosen output. The file is removed afterwards to let the second pass start without it.
        EXPECT_EQ(test_support::readTextFile(media.file("sound.wav")).rfind("RIFF", 0), 0u);
        fs::remove(media.file("sound.wav"));
        // The result view replaces the form when a run has ended. Going back to the form is needed
        // before the next pass can press "Import..." again.
        ASSERT_TRUE(press(kDialog, "Export again"));
        driver.step(2);
        ASSERT_NE(driver.find(kDialog, "Export##start"), nullptr) << "the form again\n" << text.text();
    }
}

// Held options are shown whole however long, and the command preview shows
// every byte ffmpeg would get, control characters included.
TEST_F(ExportDialogUi, TheHeldRowAndTheCommandPreviewShowEveryByte) {
    FakeDialogTool dialogs;
    openDialog();
    // A first and a last marker enclose twelve numbered options. Finding both on screen shows that
    // neither end of the long text was cut off.
    std::string longOptions = "-metadata comment=start";
    for (int i = 0; i < 12; ++i)
        longOptions += " -metadata k" + std::to_string(i) + "=value-number-" + std::to_string(i);
    longOptions += " -metadata comment=end";
    const fs::path file = media.file("long.json");
    test_support::writeTextFile(file,
                                nlohmann::json{{"name", "Long"}, {"settings", {{"extraArgs", longOptions}}}}.dump());
    dialogs.answer(file.string());
    ASSERT_TRUE(press(kDialog, "Import..."));
    driver.step(3);
    ASSERT_TRUE(pick(kDialog, "Preset", "Long"));
    driver.step();
    std::string shown = text.text();
    // The row wraps, and the frame text has line breaks where it does, possibly in the middle of a
    // searched phrase. Removing them all joins the pieces before the search.
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_NE(shown.find("-metadata comment=start"), std::string::npos) << text.text();
    EXPECT_NE(shown.find("comment=end"), std::string::npos) << text.text();
    ASSERT_TRUE(press(kDialog, "Use them"));
    EXPECT_EQ(vm.exportDialog.exportSettings.extraArgs, longOptions);

    // Options from the user's own preset file are the user's: a NUL or a line
    // break there reaches ffmpeg, so the preview writes it out.
    vm.exportDialog.exportSettings.extraArgs = std::string("-metadata comment=ok\0 -y\n-f wav", 31);
    const std::string preview = vm.exportCommandPreview();
    EXPECT_EQ(preview.find('\0'), std::string::npos);
    EXPECT_EQ(preview.find('\n'), std::string::npos);
    // The two characters are treated differently: the NUL stays part of its argument and is
    // written out as \x00, whereas the line break separates arguments like a space, so the text
    // after it follows on the same line.
    EXPECT_NE(preview.find("comment=ok\\x00 -y -f wav "), std::string::npos) << preview;
}

// Both size presets: the reader holds the size to the dialog's range, and an
// export whose buffers the memory cannot hold ends with a message.
TEST_F(ExportDialogUi, SharedPictureSizesAreHeldToTheDialogsRangeAndAnUnaffordableExportSaysSo) {
    const fs::path folder = fs::path(OXTALINE_HOSTILE_INPUTS_4) / "export_preset_import";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no reproducers at " << folder;
    FakeDialogTool dialogs;
    addClip();
    openDialog();
    struct Case {
        const char* file;
        const char* name;
        int resMode;
        int outWidth, outHeight;        // of the 1920 x 1080 timeline
        int renderWidth, renderHeight;  // padded with bars
    };
    // For a 1920 x 1080 timeline a width of 16384 gives 16384 * 1080 / 1920 = 9216 lines. Mode 3
    // takes that as the output height. Mode 2 uses both numbers of the preset, so the picture is
    // still 9216 lines high inside an output of 16384, with bars of 3584 lines above and below.
    const Case cases[] = {
        {"width-beyond-int32-evenround-overflow-153-bytes.json", "Imported preset", 3, 16384, 9216, 16384, 9216},
        {"picture-size-100000-squared.json", "Huge", 2, 16384, 16384, 16384, 9216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        vm.exportDialog.userPresets.clear();
        vm.exportDialog.selectedExportPreset = -1;
        dialogs.answer((folder / c.file).string());
        ASSERT_TRUE(press(kDialog, "Import..."));
        driver.step(3);
        ASSERT_TRUE(pick(kDialog, "Preset", c.name));
        EXPECT_EQ(vm.exportDialog.exportSettings.resMode, c.resMode);
        EXPECT_EQ(vm.exportDialog.exportSettings.width, 16384);
        int w = 0, h = 0, rw = 0, rh = 0;
        // exportGeometry() fills the output size first and the size the picture is rendered at
        // second. The two differ when bars are added, as in the second case.
        vm.exportGeometry(w, h, rw, rh);
        EXPECT_EQ(w, c.outWidth);
        EXPECT_EQ(h, c.outHeight);
        EXPECT_EQ(rw, c.renderWidth);
        EXPECT_EQ(rh, c.renderHeight);
    }
    // The settings still hold the second case after the loop, and the memory check below builds on
    // that: its message names the rendered size of 16384 x 9216.
    EXPECT_EQ(vm.exportDialog.exportSettings.height, 16384);
    EXPECT_TRUE(shows("Output 16384 x 16384  (rendered at 16384 x 9216)")) << text.text();

#ifdef OXTALINE_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer build ends the process on a failed allocation";
#else
    // The read-back buffer of 576 MiB alone is beyond a limit of 256 MiB more
    // than the App uses now.
    const fs::path out = media.file("earlier.mp4");
    // The output path already holds a file with known text. The failed start has to leave it as it
    // was, which is compared further down.
    test_support::writeTextFile(out, "the earlier export");
    vm.exportDialog.exportPath = out.string();
    driver.step(2);
    // The button is located before the limit is set, so that under the limit little more happens
    // than the pointer's move, press and release.
    const ui_log::Item* start = driver.find(kDialog, "Export##start");
    ASSERT_NE(start, nullptr);
    {
        // 256 shifted by 20 is 256 MiB on top of what is in use. The read-back buffer needs 16384
        // * 9216 * 4 bytes, which is 576 MiB, so it cannot be allocated. The block ends right
        // after the click, and the message is drawn with the limit lifted.
        test_support::AddressSpaceLimit limit(256u << 20);
        ASSERT_TRUE(limit.ok());
        driver.moveTo(ImVec2((start->x0 + start->x1) / 2, (start->y0 + start->y1) / 2));
        driver.mouseDown();
        driver.mouseUp();
    }
    driver.step();
    EXPECT_FALSE(vm.exportRun.exporting);
    EXPECT_TRUE(vm.exportRun.exportFailed);
    EXPECT_EQ(vm.exportRun.exportResult, "Not enough memory to export at 16384 x 9216");
    EXPECT_TRUE(shows("Not enough memory to export at 16384 x 9216")) << text.text();
    EXPECT_EQ(test_support::readTextFile(out), "the earlier export");
    // Names containing "_export." are those of the temporary files of a run. None may be left in
    // the output folder after a start that failed.
    for (const auto& entry : fs::directory_iterator(media.path()))
        EXPECT_EQ(entry.path().filename().string().find("_export."), std::string::npos) << entry.path();
    EXPECT_TRUE(vm.exportRun.exportPixels.empty());
    // A size the machine holds still exports.
    vm.exportDialog.exportSettings.width = 64;
    vm.exportDialog.exportSettings.height = 48;
    ASSERT_TRUE(press(kDialog, "Export##start"));
    ASSERT_TRUE(vm.exportRun.exporting || vm.exportRun.exportDone) << vm.exportRun.exportResult;
    for (int i = 0; i < 600 && vm.exportRun.exporting; ++i) driver.step();
    driver.step();
    EXPECT_TRUE(shows("Done: 25 frames")) << text.text();
#endif
}

TEST_F(ExportDialogUi, ExportWritesTheSharedFileWithItsDefaultNames) {
    FakeDialogTool dialogs;
    openDialog();
    const fs::path out = media.file("mine.json");
    dialogs.answer(out.string());
    ASSERT_TRUE(press(kDialog, "Export..."));
    driver.step(3);
    // The tool's log holds the arguments it was started with, so the file name proposed to the
    // user can be read from it. With no preset name typed the proposal is export_preset.json, and
    // the name inside the file is "Preset".
    EXPECT_NE(dialogs.log().find("export_preset.json"), std::string::npos) << dialogs.log();
    const std::string written = test_support::readTextFile(out);
    // The beginning is compared as text, not as JSON, because the layout counts here: one space
    // per level and the name before the settings. The rest is compared after parsing.
    EXPECT_EQ(written.rfind("{\n \"name\": \"Preset\",\n \"settings\": {\n  \"", 0), 0u) << written;
    const nlohmann::json j = nlohmann::json::parse(written);
    EXPECT_EQ(j["settings"], exportSettingsToJson(vm.exportDialog.exportSettings));
    EXPECT_FALSE(j["settings"].contains("path"));

    ASSERT_TRUE(typeInto(kDialog, "##pname", "Web"));
    ASSERT_TRUE(press(kDialog, "Export..."));
    driver.step(3);
    EXPECT_NE(dialogs.log().find("Web.json"), std::string::npos) << dialogs.log();
    EXPECT_EQ(nlohmann::json::parse(test_support::readTextFile(out))["name"], "Web");

    // A file that cannot be written says so.
    const std::string nowhere = (media.path() / "missing" / "folder" / "x.json").string();
    dialogs.answer(nowhere);
    ASSERT_TRUE(press(kDialog, "Export..."));
    driver.step(3);
    EXPECT_EQ(vm.statusText, "Could not write " + nowhere + ": No such file or directory");
}

TEST_F(ExportDialogUi, FormatCategoriesInOrderAndAFormatChangeAppliesItsRules) {
    openDialog();
    ASSERT_TRUE(clickById(kDialog, "Format"));
    driver.step();
    const std::string& shown = text.text();
    // Each search starts where the one before ended, so the loop passes only if the headings
    // appear in this very order. Searching from the start each time would accept any order.
    size_t at = 0;
    for (const char* category : {"Delivery", "Mastering (MOV)", "Archive", "Image sequences & GIF", "Audio only"}) {
        const size_t found = shown.find(category, at);
        ASSERT_NE(found, std::string::npos) << category << "\n" << shown;
        at = found;
    }
    EXPECT_LT(shown.find("H.264 (MKV)"), shown.find("Apple ProRes 422 HQ")) << "rows follow their category";
    ASSERT_TRUE(press("", "H.264 (MP4)"));  // closes the list again
    driver.step();

    vm.exportDialog.exportPath = "/renders/clip.mp4";
    // Codec 0 is kept for the MOV format, which allows it, but replaced for WAV, which does not.
    // The replacement is the first entry of the format's allowed list, so the order of that list
    // decides the default.
    vm.exportDialog.exportSettings.audioCodec = 0;  // AAC
    ASSERT_TRUE(pick(kDialog, "Format", "Apple ProRes 422 HQ"));
    EXPECT_EQ(vm.exportDialog.exportSettings.format, formatNamed("Apple ProRes 422 HQ"));
    EXPECT_EQ(vm.exportDialog.exportPath, "/renders/clip.mov");
    EXPECT_EQ(vm.exportDialog.exportSettings.audioCodec, 0) << "AAC fits MOV";
    ASSERT_TRUE(pick(kDialog, "Format", "WAV (audio only)"));
    EXPECT_EQ(vm.exportDialog.exportPath, "/renders/clip.wav");
    EXPECT_EQ(vm.exportDialog.exportSettings.audioCodec,
              allowedAudioCodecs(vm.exportDialog.exportSettings.format).front());
    // An audio-only format removes the picture and video sections. It also removes the "Include
    // audio" choice, since without sound nothing would be left to write, and keeps the codec
    // choice.
    EXPECT_FALSE(shows("Picture"));
    EXPECT_FALSE(shows("Video encoder"));
    EXPECT_FALSE(shows("Include audio"));
    EXPECT_TRUE(shows("Audio codec"));

    // A preset that changes the format applies the same rules.
    vm.exportDialog.exportPath = "/renders/clip";
    ASSERT_TRUE(pick(kDialog, "Preset", builtinExportPresets().front().name));
    EXPECT_EQ(vm.exportDialog.exportPath,
              std::string("/renders/clip.") + formatExtension(vm.exportDialog.exportSettings.format));
}

// Runs in a child process whose search path starts with a stand-in ffmpeg
// that lacks the H.265 and VP9 encoders: the encoder list is read once a run.
TEST_F(ExportDialogUi, DISABLED_GreyRowsChild) {
    openDialog();
    ASSERT_TRUE(clickById(kDialog, "Format"));
    driver.step();
    ASSERT_TRUE(driver.hover("", "H.265 / HEVC (MP4)"));
    // The tooltip is drawn while the pointer rests on the row, so frames have to pass after the
    // move before its text can be read.
    driver.step(2);
    EXPECT_TRUE(shows("This ffmpeg build has no encoder for it")) << text.text();
    ASSERT_TRUE(driver.hover("", "H.264 (MP4)"));
    driver.step(2);
    EXPECT_FALSE(shows("This ffmpeg build has no encoder for it")) << "libx264 is there";
    ASSERT_TRUE(driver.hover("", "VP9 (WebM)"));
    driver.step(2);
    EXPECT_TRUE(shows("This ffmpeg build has no encoder for it"));
    // A greyed row is a hint and not a lock: it can still be chosen, and the warning then appears
    // in the encoder section as well.
    ASSERT_TRUE(press("", "H.265 / HEVC (MP4)"));
    driver.step(2);
    EXPECT_EQ(vm.exportDialog.exportSettings.format, formatNamed("H.265 / HEVC (MP4)")) << "still selectable";
    EXPECT_TRUE(shows("not in this ffmpeg build")) << "the encoder section warns too";
}

TEST(ExportDialogGreyRows, AStandInFfmpegLackingEncodersGreysTheirRows) {
    test_support::TempFolder bin;
    // The value is copied into a string at once, because the pointer from getenv() may no longer
    // be valid after the setenv() call below. The copy is also what the variable is restored to.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The real ffmpeg by its full path: the stand-in hands everything but the encoder list to it.
    std::string real;
    // Walks the search path entry by entry and stops at the first ffmpeg. For "/a:/usr/bin" the
    // first entry ends at 2 and the next starts at 3; there is no further colon, so the end is the
    // length 11, and the start of 12 then ends the loop. Empty entries are skipped.
    for (size_t start = 0; start <= oldPath.size() && real.empty();) {
        const size_t end = std::min(oldPath.find(':', start), oldPath.size());
        const fs::path candidate = fs::path(oldPath.substr(start, end - start)) / "ffmpeg";
        if (end > start && fs::is_regular_file(candidate)) real = candidate.string();
        start = end + 1;
    }
    ASSERT_FALSE(real.empty());
    // The script answers a request for the encoder list with three entries, libx264, prores_ks and
    // aac, and leaves out those for H.265 and VP9. Anything else is passed on through the full
    // path; with the bare name the script would find itself first on the search path and call
    // itself without end.
    media_test::writeScript(bin.file("ffmpeg"),
                            "#!/bin/sh\n"
                            "case \"$*\" in\n"
                            "  *-encoders*) printf ' V..... = Video\\n ------\\n V..... libx264 H.264\\n"
                            " V..... prores_ks ProRes\\n A..... aac AAC\\n';;\n"
                            "  *) exec " + real + " \"$@\";;\n"
                            "esac\n");
    setenv("PATH", (bin.path().string() + ":" + oldPath).c_str(), 1);
    std::string out, err;
    // The path /proc/self/exe is this same test program, so the child runs one test of it with the
    // changed search path. A new process is needed because the parent may have read its encoder
    // list already and would not ask again.
    const int code = runCapture({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                 "--gtest_filter=ExportDialogUi.DISABLED_GreyRowsChild"},
                                out, &err);
    // The search path is restored before anything is checked, so a failed expectation leaves the
    // following tests with the normal environment.
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(code, 0) << out << err;
    // An exit code of 0 is not enough: GoogleTest also returns it when the filter matches no test,
    // for instance after the child was renamed. The line with the count proves that it ran.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST_F(ExportDialogUi, OutputRowBrowseHintAndTheRegionFollowingItsContent) {
    FakeDialogTool dialogs;
    openDialog();
    const fs::path chosen = media.file("film.mp4");
    dialogs.answer(chosen.string());
    ASSERT_TRUE(press(kDialog, "Browse..."));
    driver.step(3);
    // The proposed name is taken from the timeline's name and the extension of the format. Once
    // the name is empty, the proposal falls back to "export".
    EXPECT_NE(dialogs.log().find("Timeline 1.mp4"), std::string::npos) << dialogs.log();
    EXPECT_EQ(vm.exportDialog.exportPath, chosen.string());
    vm.timeline.name.clear();
    ASSERT_TRUE(press(kDialog, "Browse..."));
    driver.step(3);
    EXPECT_NE(dialogs.log().find("export.mp4"), std::string::npos);

    vm.exportDialog.exportSettings.format = formatNamed("PNG image sequence");
    driver.step(2);
    EXPECT_TRUE(shows("  Frames are numbered: name_000001.png, name_000002.png ...")) << text.text();

    // The region is as tall as its content was one frame before.
    auto regionHeight = [] {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(kSettings, 0) == 0)
                if (ImGuiWindow* w = ImGui::FindWindowByName(it.window.c_str())) return w->Size.y;
        return 0.0f;
    };
    driver.step(3);
    const float settled = vm.exportDialog.exportDialogContentHeight;
    // The height is the content's, held between 60 pixels and 55 percent of the display. On a
    // display 1000 pixels high, content of 40 gives 60, content of 300 gives 300 and content of
    // 900 gives 550.
    EXPECT_NEAR(regionHeight(), std::max(60.0f, std::min(settled, 0.55f * ImGui::GetIO().DisplaySize.y)), 0.5f);
    ASSERT_TRUE(clickInRegion("Extra ffmpeg options"));
    // The click opens the section, and the same frames measure the larger content. The region
    // itself takes that height one frame later, which is why a step comes before the second
    // comparison.
    const float grown = vm.exportDialog.exportDialogContentHeight;
    EXPECT_GT(grown, settled);
    driver.step();
    EXPECT_NEAR(regionHeight(), std::max(60.0f, std::min(grown, 0.55f * ImGui::GetIO().DisplaySize.y)), 0.5f);
}

TEST_F(ExportDialogUi, TheCommandTextIsTheRunsArgumentListAndCopyFillsTheClipboard) {
    addClip();
    // The marker gives the export a chapter, so the expected command has to name a chapter file;
    // without markers the chaptersPath set below would have no counterpart.
    vm.timeline.markers.push_back({5, "Start"});
    openDialog();
    vm.exportDialog.exportPath = (media.path() / "my film.mp4").string();
    // Fields 0 and 4 are the title and the date, as the expected list below shows. The custom pair
    // with an empty name must not reach the command.
    vm.exportDialog.exportMetadata[0] = "Title here";
    vm.exportDialog.exportMetadata[4] = "2026-01-02";
    vm.exportDialog.exportCustomMeta = {{"show", "Pilot"}, {"", "ignored"}};
    ASSERT_TRUE(clickInRegion("FFmpeg command"));
    driver.step();

    // The expected text is built separately from the same settings, with the values filled in that
    // belong to a run: path, range, sizes, chapters and metadata. A change to how the preview
    // prepares its settings has to be matched here.
    ExportSettings copy = vm.exportDialog.exportSettings;
    copy.path = vm.exportDialog.exportPath;
    copy.rangeStart = 0;
    // With no other range chosen the whole timeline is exported, from frame 0 up to its duration.
    copy.rangeEnd = vm.timeline.duration();
    int w = 0, h = 0, rw = 0, rh = 0;
    vm.exportGeometry(w, h, rw, rh);
    copy.width = w;
    copy.height = h;
    copy.renderWidth = rw;
    copy.renderHeight = rh;
    copy.chaptersPath = "chapters.txt";
    copy.metadata = {{"title", "Title here"}, {"date", "2026-01-02"}, {"show", "Pilot"}};
    std::vector<std::string> args;
    buildFfmpegArgs(args, vm.timeline, copy, "ffmpeg");
    // The list becomes one line of text here, with quotes around an argument that holds a space.
    // The quotes are part of the display; in the list the path is one element without them.
    const std::string expected = ffmpegCommandText(args);
    EXPECT_EQ(vm.exportCommandPreview(), expected);
    EXPECT_NE(expected.find("\"" + vm.exportDialog.exportPath + "\" "), std::string::npos)
        << "the path with a space is quoted";
    EXPECT_NE(expected.find(" -i "), std::string::npos) << "others are bare";
    ASSERT_NE(item(kSettings, "##cmd"), nullptr) << driver.listItems();
    ASSERT_TRUE(clickInRegion("Copy"));
    // SDL hands out a copy of the clipboard text that the caller owns, so it is released with
    // SDL_free() once it has been compared.
    char* clip = SDL_GetClipboardText();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip), expected);
    SDL_free(clip);
}

TEST_F(ExportDialogUi, SectionControlsMapAndClampThroughTheInterface) {
    openDialog();
    // Mode 2 is the one in which width and height are both entered, and the "Common..." list
    // belongs to it. The frames after the change are needed for its controls to appear.
    vm.exportDialog.exportSettings.resMode = 2;
    driver.step(2);
    // "Common..." sets both numbers.
    ASSERT_TRUE(clickInRegion("Common..."));
    driver.step();
    ASSERT_TRUE(press("", "Square 1080 x 1080"));
    driver.step();
    EXPECT_EQ(vm.exportDialog.exportSettings.width, 1080);
    EXPECT_EQ(vm.exportDialog.exportSettings.height, 1080);
    EXPECT_TRUE(shows("Aspect differs")) << "a square output of a wide timeline";
    EXPECT_TRUE(shows("Bar colour"));
    EXPECT_TRUE(shows("Output 1080 x 1080"));

    // The custom rate previews three decimals; a picked rate sets both numbers.
    vm.exportDialog.exportSettings.fpsMode = 1;
    vm.exportDialog.exportSettings.fpsNum = 30000;
    vm.exportDialog.exportSettings.fpsDen = 1001;
    driver.step(2);
    EXPECT_TRUE(shows("29.970")) << text.text();
    ASSERT_TRUE(clickItem(reach("##rate")));
    driver.step();
    ASSERT_TRUE(press("", "23.976"));
    driver.step();
    EXPECT_EQ(vm.exportDialog.exportSettings.fpsNum, 24000);
    EXPECT_EQ(vm.exportDialog.exportSettings.fpsDen, 1001);

    // The metadata fills an empty date; "x" removes its own field.
    ASSERT_TRUE(clickInRegion("Metadata"));
    driver.step();
    EXPECT_EQ(vm.exportDialog.exportMetadata[4].size(), 19u) << vm.exportDialog.exportMetadata[4];
    vm.exportDialog.exportCustomMeta = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
    driver.step(2);
    // Every custom field has a button with the same label "x", so the second one in drawing order
    // is asked for. It belongs to "b", and "a" and "c" have to remain in their order.
    ASSERT_TRUE(clickInRegion("x", 2));
    ASSERT_EQ(vm.exportDialog.exportCustomMeta.size(), 2u);
    EXPECT_EQ(vm.exportDialog.exportCustomMeta[0].first, "a");
    EXPECT_EQ(vm.exportDialog.exportCustomMeta[1].first, "c");
    ASSERT_TRUE(clickInRegion("+ Add field"));
    EXPECT_EQ(vm.exportDialog.exportCustomMeta.size(), 3u);
}

// ---- the modal with the real ffmpeg ----

TEST_F(ExportDialogUi, ExportWithoutFfmpegOpensFfmpegNeeded) {
    addClip();
    openDialog();
    vm.exportDialog.exportPath = media.file("out.mp4").string();
    {
        // The tools are out of reach for the length of this block, and the dialogs are checked and
        // closed inside it. The form is already filled in, so the missing ffmpeg is the one reason
        // left for the start not to go through.
        import_test::ToolFolder nothing;  // an empty search path and an empty tool folder
        ASSERT_TRUE(press(kDialog, "Export##start"));
        driver.step(3);
        EXPECT_FALSE(vm.exportRun.exporting);
        // The export dialog makes way for the one about FFmpeg; they are not shown together.
        EXPECT_FALSE(popupShown(kDialog));
        EXPECT_TRUE(popupShown("FFmpeg needed"));
        EXPECT_TRUE(shows("Video import, playback and export use FFmpeg (free). It was not found."));
        EXPECT_TRUE(shows("1. Install it with your system's package manager: sudo apt install ffmpeg"));
        EXPECT_TRUE(shows("2. The package puts ffmpeg and ffprobe on the search path; nothing more is needed."));
        EXPECT_TRUE(shows("3. Or click \"Choose folder...\" below and pick a folder that holds ffmpeg and ffprobe."));
        EXPECT_TRUE(shows("ffmpeg / ffprobe not found yet")) << text.text();
        ASSERT_TRUE(press("FFmpeg needed", "Close"));
        driver.step();
    }
    // The tool folder is a setting of the whole process, so it is emptied for the tests that
    // follow.
    setFfmpegDir("");
}

TEST_F(ExportDialogUi, StartErrorsStayUnderTheForm) {
    openDialog();
    // Two start conditions are met one after the other: first there is no output path, then the
    // path is set and the empty timeline is reported. This also fixes their order, since at the
    // first click both conditions fail and the missing path is the one named.
    ASSERT_TRUE(press(kDialog, "Export##start"));
    driver.step();
    EXPECT_TRUE(shows("Choose an output file first")) << text.text();
    EXPECT_TRUE(popupShown(kDialog));
    vm.exportDialog.exportPath = media.file("out.mp4").string();
    ASSERT_TRUE(press(kDialog, "Export##start"));
    driver.step();
    EXPECT_TRUE(shows("Nothing to export (timeline is empty)")) << text.text();
    // Opening again after a failure shows the form without the old error.
    ASSERT_TRUE(press(kDialog, "Close"));
    driver.step();
    openDialog();
    EXPECT_FALSE(shows("Nothing to export"));
}

TEST_F(ExportDialogUi, ARunShowsProgressThenTheResultWithItsTwoButtons) {
    addClip();
    // A picture of 64 x 48 keeps the run short. It may end before a frame with the progress text
    // was seen, so the check further down also accepts a count of written frames.
    vm.timeline.width = 64;
    vm.timeline.height = 48;
    openDialog();
    vm.exportDialog.exportPath = media.file("out.mp4").string();
    ASSERT_TRUE(press(kDialog, "Export##start"));
    ASSERT_TRUE(vm.exportRun.exporting || vm.exportRun.exportDone) << vm.exportRun.exportResult;
    bool sawProgress = false;
    for (int i = 0; i < 600 && vm.exportRun.exporting; ++i) {
        driver.step();
        if (shows(" frames  ") && shows(" fps  ETA ")) sawProgress = true;
    }
    ASSERT_FALSE(vm.exportRun.exporting);
    driver.step();
    EXPECT_TRUE(sawProgress || vm.exportRun.exportFramesWritten > 0);
    EXPECT_TRUE(shows("Done: 25 frames")) << text.text();
    EXPECT_TRUE(fs::file_size(media.file("out.mp4")) > 0);
    ASSERT_TRUE(press(kDialog, "Export again"));
    driver.step();
    EXPECT_NE(driver.find(kDialog, "Export##start"), nullptr) << "the form again";
    EXPECT_FALSE(vm.exportRun.exportDone);
    // The finished state is set by hand to bring the result view back without a second export, as
    // its other button, "Close", is still to be tried. That button must close the dialog and reset
    // the state as well.
    vm.exportRun.exportDone = true;
    driver.step();
    ASSERT_TRUE(press(kDialog, "Close"));
    driver.step();
    EXPECT_FALSE(popupShown(kDialog));
    EXPECT_FALSE(vm.exportRun.exportDone);
}

TEST_F(ExportDialogUi, CancelLeavesNoPartialFileAndAnAudioOnlyRunShowsTheSoundView) {
    // Ten seconds at full HD: long enough to cancel in the middle.
    const std::string longClip = (media.path() / "long.mp4").string();
    // The source is tiny and quick to make. The work lies in the output, which has the size of the
    // timeline, and in its 250 frames.
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=10", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=10", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", longClip});
    Clip clip = video_test::numberedClip(longClip, 250);
    clip.srcDuration = 10;
    ASSERT_GT(vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V1"), clip, 0), 0);
    openDialog();
    vm.exportDialog.exportPath = media.file("partial.mp4").string();
    ASSERT_TRUE(press(kDialog, "Export##start"));
    // Here the run must still be going, unlike in the tests with a short clip, because the
    // progress view and the cancelling below depend on it.
    ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    driver.step(2);
    EXPECT_TRUE(shows(vm.exportDialog.exportSettings.path)) << "the output path under the bar";
    EXPECT_TRUE(shows(" / 250 frames  ")) << text.text();
    EXPECT_TRUE(shows(" fps  ETA "));
    // Reopening during a run shows the progress, not the form (a run this
    // long cannot end between the two frames).
    vm.showExportDialog = true;
    driver.step();
    ASSERT_TRUE(vm.exportRun.exporting);
    EXPECT_NE(driver.find(kDialog, "Cancel"), nullptr);
    EXPECT_EQ(driver.find(kDialog, "Export##start"), nullptr);
    ASSERT_TRUE(press(kDialog, "Cancel"));
    driver.step();
    EXPECT_FALSE(vm.exportRun.exporting);
    EXPECT_EQ(vm.exportRun.exportResult, "Export cancelled");
    EXPECT_TRUE(shows("Export cancelled"));
    // After the cancel neither the chosen file nor a temporary one with "_export." in its name may
    // be left in the folder.
    EXPECT_FALSE(fs::exists(media.file("partial.mp4")));
    for (const auto& entry : fs::directory_iterator(media.path()))
        EXPECT_EQ(entry.path().filename().string().find("_export."), std::string::npos) << entry.path();
    ASSERT_TRUE(press(kDialog, "Export again"));
    driver.step();

    // The second run in the same dialog follows a cancelled one, so it also shows that cancelling
    // leaves the program able to export. Its view has a line about the sound in place of a frame
    // count.
    vm.exportDialog.exportSettings.format = formatNamed("WAV (audio only)");
    vm.exportDialog.exportPath = media.file("sound.wav").string();
    driver.step();
    ASSERT_TRUE(press(kDialog, "Export##start"));
    ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    driver.step();
    EXPECT_TRUE(shows("Mixing and encoding the audio...")) << text.text();
    for (int i = 0; i < 1200 && vm.exportRun.exporting; ++i) driver.step();
    driver.step();
    EXPECT_TRUE(shows("Done: audio")) << text.text();
}

// While the export runs the window is presented about four times a second
// (the bound comes from the time measured, so a slow machine passes), the
// progress advances in every interface frame, the preview is not drawn again
// for its unchanged playhead, the end and a click are presented at once.
TEST_F(ExportDialogUi, ARunPresentsAtItsOwnPaceButAnswersInputAndItsEndAtOnce) {
    addTenSecondClipAt640x360("paced.mp4");
    openDialog();
    // Reads the frame count from the progress text by walking back over the digits in front of the
    // fixed part. For "137 / 250 frames" the search stops at the space after the 7, three steps
    // back reach the 1, and the result is 137. Without the text or without digits it is -1.
    const auto framesShown = [&]() -> int64_t {
        const std::string& shown = text.text();
        size_t at = shown.find(" / 250 frames  ");
        if (at == std::string::npos) return -1;
        size_t from = at;
        while (from > 0 && std::isdigit(static_cast<unsigned char>(shown[from - 1]))) --from;
        return from == at ? -1 : std::stoll(shown.substr(from, at - from));
    };

    // The first pass runs to the end and checks the closing present; the second breaks off after
    // three different progress values and checks the click. Both share the measurements in
    // between.
    for (const char* name : {"whole.mp4", "cancelled.mp4"}) {
        SCOPED_TRACE(name);
        const bool cancelling = std::string(name) == "cancelled.mp4";
        vm.exportDialog.exportPath = media.file(name).string();
        ASSERT_TRUE(press(kDialog, "Export##start"));
        ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
        // These starting values are read after the click that begins the run, so what the click
        // itself presented or drew is not counted.
        const int64_t pictures = vm.playback.previewPictures, playhead = vm.playhead;
        const int64_t presentedBefore = app.presentedFrames;
        const auto started = std::chrono::steady_clock::now();
        std::set<int64_t> progress;
        int64_t presentedAtEnd = -1;
        for (int i = 0; i < 6000 && vm.exportRun.exporting; ++i) {
            if (cancelling && progress.size() >= 3) break;
            // Taken anew before every step, so the difference kept below belongs to the one
            // iteration in which the export ended. If the run never ends in this loop,
            // presentedAtEnd stays -1.
            const int64_t presented = app.presentedFrames;
            driver.step();
            if (vm.exportRun.exporting) {
                if (framesShown() >= 0) progress.insert(framesShown());
            } else {
                presentedAtEnd = app.presentedFrames - presented;
            }
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const int64_t presents = app.presentedFrames - presentedBefore;
        // One present per 0.25 seconds is the pace, and 3 more are allowed for the edges of the
        // measurement. A run of 2 seconds may thus present at most 11 times, however many
        // interface frames it went through.
        EXPECT_LE(static_cast<double>(presents), elapsed / 0.25 + 3) << presents << " presents in " << elapsed << " s";
        EXPECT_GE(progress.size(), 3u) << "the progress text advanced";
        EXPECT_EQ(vm.playback.previewPictures, pictures) << "the preview was drawn again during the export";
        EXPECT_EQ(vm.playhead, playhead);

        if (!cancelling) {
            ASSERT_FALSE(vm.exportRun.exporting) << "the export did not end";
            EXPECT_EQ(presentedAtEnd, 1) << "the iteration that ended the export presented its result";
            EXPECT_TRUE(shows("Done: 250 frames")) << text.text();
            EXPECT_GT(fs::file_size(media.file(name)), 0u);
            ASSERT_TRUE(press(kDialog, "Export again"));
            driver.step();
            continue;
        }
        ASSERT_TRUE(vm.exportRun.exporting) << "the export ended before the click";
        driver.step(2);  // the dialog's layout settles
        const int64_t beforeClick = app.presentedFrames;
        // The driver's own click is used and not press(), since press() would add two steps and
        // spoil the exact count of three presents checked below.
        ASSERT_TRUE(driver.click(kDialog, "Cancel"));
        EXPECT_FALSE(vm.exportRun.exporting) << "the release cancelled the export";
        EXPECT_EQ(app.presentedFrames - beforeClick, 3) << "the pointer's move, press and release were presented";
        const int64_t beforePage = app.presentedFrames;
        driver.step();
        EXPECT_EQ(app.presentedFrames - beforePage, 1);
        EXPECT_TRUE(shows("Export cancelled")) << text.text();
    }
    // The preview draws again once its playhead moves.
    vm.playhead = 100;
    const int64_t pictures = vm.playback.previewPictures;
    for (int i = 0; i < 3000 && vm.playback.previewPictures == pictures; ++i) driver.step();
    EXPECT_GT(vm.playback.previewPictures, pictures);
}

// Closing the window during a run asks first. Going back (or Esc) keeps the
// run going, with its progress dialog again, to its end; stopping goes on to
// the unsaved-changes question, whose Cancel still keeps the run, and quitting
// then ends ffmpeg and leaves no file, as the export's Cancel does; with
// nothing unsaved, stopping quits at once.
TEST_F(ExportDialogUi, QuittingDuringARunAsksFirstAndGoingBackKeepsItRunning) {
    addTenSecondClipAt640x360("long.mp4");
    openDialog();
    // Starts a run under the given file name from the form, so the form has to be on screen: after
    // an earlier run the result view must have been left first.
    const auto start = [&](const char* name) {
        vm.exportDialog.exportPath = media.file(name).string();
        ASSERT_TRUE(press(kDialog, "Export##start"));
        ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    };
    // Checks the state while the question is open: the program and the export both continue, and
    // both answers are offered. The text in how names the step in the failure message, as the same
    // checks are made several times.
    const auto expectAsked = [&](const char* how) {
        driver.step(2);
        EXPECT_TRUE(app.running) << how;
        EXPECT_TRUE(vm.exportRun.exporting) << how << ": the run goes on while the question is open";
        EXPECT_TRUE(shows("A video export is still running. Stop it and quit?")) << how << "\n" << text.text();
        EXPECT_NE(driver.find("Quit", "Stop Export and Quit"), nullptr) << how << "\n" << driver.listItems();
        EXPECT_NE(driver.find("Quit", "Keep Exporting"), nullptr) << how;
    };
    // Checks the way back: the question is gone, the same run goes on, and the progress dialog
    // with its "Cancel" button is open again.
    const auto expectRunShown = [&](const char* how) {
        driver.step(2);
        EXPECT_TRUE(app.running) << how;
        ASSERT_TRUE(vm.exportRun.exporting) << how << ": " << vm.exportRun.exportResult;
        EXPECT_EQ(driver.find("Quit", "Keep Exporting"), nullptr) << how;
        EXPECT_TRUE(popupShown(kDialog)) << how << ": the progress is shown again";
        EXPECT_NE(driver.find(kDialog, "Cancel"), nullptr) << how << "\n" << driver.listItems();
    };

    start("kept.mp4");
    // The flag chooses the kind of request: false sends a window close and true a quit event. Both
    // have to lead to the same question.
    pushCloseRequest(app, false);
    expectAsked("window close");
    ASSERT_TRUE(driver.click("Quit", "Keep Exporting"));
    expectRunShown("Keep Exporting");
    pushCloseRequest(app, true);
    expectAsked("quit event");
    driver.pressKey(ImGuiKey_Escape);
    expectRunShown("Esc");
    // The run ends while the question is open; going back shows its result.
    pushCloseRequest(app, false);
    expectAsked("window close, to the end");
    // The question stays open during this loop, and the frames still advance the export. The
    // program must not quit by itself when the run ends, but wait for the answer.
    for (int i = 0; i < 6000 && vm.exportRun.exporting; ++i) driver.step();
    ASSERT_FALSE(vm.exportRun.exporting);
    EXPECT_TRUE(app.running);
    ASSERT_TRUE(driver.click("Quit", "Keep Exporting"));
    driver.step(2);
    EXPECT_TRUE(shows("Done: 250 frames")) << text.text();
    EXPECT_GT(fs::file_size(media.file("kept.mp4")), 0u);
    ASSERT_TRUE(press(kDialog, "Export again"));

    // The timeline is not saved: the unsaved-changes question follows.
    ASSERT_TRUE(app.hasUnsavedChanges());
    start("stopped.mp4");
    pushCloseRequest(app, false);
    expectAsked("window close, unsaved");
    ASSERT_TRUE(driver.click("Quit", "Stop Export and Quit"));
    driver.step(2);
    EXPECT_TRUE(app.running);
    EXPECT_TRUE(vm.exportRun.exporting) << "stopped only when the program quits";
    EXPECT_NE(driver.find("Quit", "Don't Save"), nullptr) << driver.listItems();
    ASSERT_TRUE(driver.click("Quit", "Cancel"));
    expectRunShown("Cancel of the unsaved-changes question");
    pushCloseRequest(app, false);
    expectAsked("window close, unsaved, again");
    ASSERT_TRUE(driver.click("Quit", "Stop Export and Quit"));
    driver.step(2);
    // The process id is read while the encoder is alive, because it is needed after the run has
    // been stopped. It has to be above 0, since kill() gives 0 and negative numbers another
    // meaning.
    const pid_t ffmpeg = vm.exportRun.exportJob.process.process;
    ASSERT_GT(ffmpeg, 0);
    ASSERT_TRUE(driver.click("Quit", "Don't Save"));
    const auto expectStopped = [&](const char* how, pid_t encoder, const char* name) {
        EXPECT_FALSE(app.running) << how;
        EXPECT_FALSE(vm.exportRun.exporting) << how;
        EXPECT_EQ(vm.exportRun.exportResult, "Export cancelled") << how;
        // Signal 0 sends nothing and just asks whether the process exists. An ended process that
        // nobody has waited for still counts as existing, so this also shows that the program
        // collected its child.
        EXPECT_NE(::kill(encoder, 0), 0) << how << ": ffmpeg is gone";
        EXPECT_FALSE(fs::exists(media.file(name))) << how;
        for (const auto& entry : fs::directory_iterator(media.path()))
            EXPECT_EQ(entry.path().filename().string().find("_export."), std::string::npos) << how << entry.path();
    };
    expectStopped("Don't Save", ffmpeg, "stopped.mp4");

    // Nothing unsaved: stopping quits at once.
    app.running = true;
    vm.showExportDialog = true;
    driver.step(2);
    ASSERT_TRUE(press(kDialog, "Close"));
    openDialog();
    start("quit.mp4");
    // The program counts as saved when the signature of the content agrees with the stored one and
    // the modified flag is off, so both are set. Starting the run must come first, as the content
    // has to be the same when the request arrives.
    app.savedContentSignature = app.videoContentSignature();
    app.modified = false;
    pushCloseRequest(app, false);
    expectAsked("window close, nothing unsaved");
    const pid_t second = vm.exportRun.exportJob.process.process;
    ASSERT_TRUE(driver.click("Quit", "Stop Export and Quit"));
    // No step lies between the click and this check: with nothing to save, the frames of the click
    // itself must stop the encoder and end the program.
    expectStopped("nothing unsaved", second, "quit.mp4");
    EXPECT_EQ(driver.find("Quit", "Don't Save"), nullptr);
}

// A file dropped on the window comes past the run's dialog. A project asks
// first, as quitting does: going back (or Esc) keeps the run going to its end
// and its file, the project not opened; stopping with unsaved work asks about
// it, and its Cancel still keeps the run; stopping with nothing unsaved ends
// ffmpeg, leaves no file and opens the project. Any other file would change
// what the run writes and is not opened; the menus and keys stay shut.
TEST_F(ExportDialogUi, AProjectDroppedDuringARunAsksFirstAndOtherFilesAreNotOpened) {
    addTenSecondClipAt640x360("long.mp4");
    // A photo project: opened, it closes the editor and its timeline.
    const fs::path other = media.file("other.oxproj");
    ProjectFile otherProject;
    // The tint of 25 serves as a mark. It is 0 in the running program, so it tells later whether
    // the project was really opened.
    otherProject.grade.tint = 25.0f;
    std::string error;
    ASSERT_TRUE(writeProjectFile(other.string(), otherProject, &error)) << error;
    const fs::path lut = media.file("warm.cube"), subtitles = media.file("words.srt");
    {
        // A LUT of size 2 has 2 * 2 * 2 = 8 rows with red changing fastest. Green is halved so
        // that the table changes the picture: row 3 reads "1 0.5 0". The block closes both files,
        // so their text is on disk before they are dropped.
        std::ofstream cube(lut);
        cube << "LUT_3D_SIZE 2\n";
        for (int i = 0; i < 8; ++i) cube << (i & 1) << " " << ((i >> 1) & 1) * 0.5 << " " << (i >> 2) << "\n";
        std::ofstream srt(subtitles);
        srt << "1\n00:00:00,000 --> 00:00:09,000\nBurned into every frame\n\n";
    }
    // Nothing unsaved: a dropped project would open at once.
    app.savedContentSignature = app.videoContentSignature();
    app.modified = false;
    openDialog();
    const auto start = [&](const char* name) {
        vm.exportDialog.exportPath = media.file(name).string();
        ASSERT_TRUE(press(kDialog, "Export##start"));
        ASSERT_TRUE(vm.exportRun.exporting) << vm.exportRun.exportResult;
    };
    const auto expectAsked = [&](const char* how) {
        driver.step(2);
        EXPECT_TRUE(vm.exportRun.exporting) << how << ": " << vm.exportRun.exportResult;
        EXPECT_TRUE(vm.active) << how;
        EXPECT_TRUE(shows("Export Running")) << how << "\n" << text.text();
        EXPECT_TRUE(shows("A video export is still running. Stop it and open \"other.oxproj\"?")) << how;
        EXPECT_NE(driver.find("Open Project", "Stop Export and Open"), nullptr) << how << "\n" << driver.listItems();
        EXPECT_NE(driver.find("Open Project", "Keep Exporting"), nullptr) << how;
    };
    // Besides the run being back on screen, the project path has to be empty still and the tint 0,
    // so nothing of the dropped project was taken over early.
    const auto expectRunShown = [&](const char* how) {
        driver.step(2);
        ASSERT_TRUE(vm.exportRun.exporting) << how << ": " << vm.exportRun.exportResult;
        EXPECT_EQ(driver.find("Open Project", "Keep Exporting"), nullptr) << how;
        EXPECT_TRUE(popupShown(kDialog)) << how << ": the progress is shown again";
        EXPECT_NE(driver.find(kDialog, "Cancel"), nullptr) << how << "\n" << driver.listItems();
        EXPECT_TRUE(app.projectPath.empty()) << how;
        EXPECT_EQ(app.grade.tint, 0.0f) << how;
    };

    start("kept.mp4");
    dropOnWindow(app, other);
    expectAsked("dropped");
    ASSERT_TRUE(driver.click("Open Project", "Keep Exporting"));
    expectRunShown("Keep Exporting");
    dropOnWindow(app, other);
    expectAsked("dropped again");
    driver.pressKey(ImGuiKey_Escape);
    expectRunShown("Esc");

    // The signature is taken before the drops and compared after them, so any change to the
    // timeline shows, whichever of the three files caused it.
    const std::string exported = app.videoContentSignature();
    for (const fs::path& path : {lut, subtitles, media.file("long.mp4")}) {
        dropOnWindow(app, path);
        driver.step(2);
        // Each refused file is named in the status text by its file name without the folder. The
        // three stand for a look-up table, subtitles and a video.
        EXPECT_EQ(app.statusText, "Not opened while exporting: " + path.filename().string());
    }
    driver.pressKey(ImGuiKey_N, ImGuiMod_Ctrl);
    // The result of the click is left unchecked on purpose, since the menu is expected not to
    // react. What counts is that no project was requested and no entry of the menu is drawn.
    driver.click("##MainMenuBar", "File");
    driver.step(2);
    EXPECT_FALSE(app.newProjectRequested);
    EXPECT_EQ(driver.find("", "Recent Files"), nullptr) << "the File menu opened behind the run";
    EXPECT_TRUE(vm.exportRun.exporting);
    EXPECT_TRUE(app.grade.lut.table.empty()) << "the LUT graded the frames still to come";
    driver.step(30);  // an import would have had its probes done by now
    EXPECT_TRUE(app.videoContentSignature() == exported) << "the timeline being exported changed";
    for (int i = 0; i < 6000 && vm.exportRun.exporting; ++i) driver.step();
    ASSERT_FALSE(vm.exportRun.exporting);
    driver.step(2);
    EXPECT_TRUE(shows("Done: 250 frames")) << text.text();
    EXPECT_GT(fs::file_size(media.file("kept.mp4")), 0u);
    EXPECT_TRUE(app.projectPath.empty());
    ASSERT_TRUE(press(kDialog, "Export again"));

    // Unsaved work: stopping asks about it first, and Cancel goes back to the run.
    app.modified = true;
    start("stopped.mp4");
    dropOnWindow(app, other);
    expectAsked("dropped, unsaved");
    ASSERT_TRUE(driver.click("Open Project", "Stop Export and Open"));
    driver.step(2);
    EXPECT_TRUE(vm.exportRun.exporting) << "stopped only when the project is opened";
    EXPECT_TRUE(shows("Save the current project before opening another one?")) << text.text();
    EXPECT_NE(driver.find("Open Project", "Don't Save"), nullptr) << driver.listItems();
    ASSERT_TRUE(driver.click("Open Project", "Cancel"));
    expectRunShown("Cancel of the unsaved-changes question");

    // Nothing unsaved: stopping ends the run and opens the project.
    app.modified = false;
    dropOnWindow(app, other);
    expectAsked("dropped, nothing unsaved");
    const pid_t ffmpeg = vm.exportRun.exportJob.process.process;
    ASSERT_GT(ffmpeg, 0);
    ASSERT_TRUE(driver.click("Open Project", "Stop Export and Open"));
    driver.step(3);
    EXPECT_FALSE(vm.exportRun.exporting);
    EXPECT_EQ(vm.exportRun.exportResult, "Export cancelled");
    EXPECT_NE(::kill(ffmpeg, 0), 0) << "ffmpeg is gone";
    EXPECT_FALSE(fs::exists(media.file("stopped.mp4")));
    for (const auto& entry : fs::directory_iterator(media.path()))
        EXPECT_EQ(entry.path().filename().string().find("_export."), std::string::npos) << entry.path();
    // The path and the tint from the file show together that the project was opened and its grade
    // applied, after the encoder had ended and its output was gone.
    EXPECT_EQ(app.projectPath, other.string());
    EXPECT_EQ(app.grade.tint, 25.0f);
}

TEST_F(ExportDialogUi, FfmpegNeededFindsATypedOrChosenFolderAndDoneStoresIt) {
    // The fake dialog tool needs cat; nothing else is on the search path.
    std::string cat;
    {
        // Walks the search path like the search for ffmpeg above. It has to run before the
        // ToolFolder below is made, because from then on the search path no longer leads to cat.
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        for (size_t start = 0; start <= path.size() && cat.empty();) {
            const size_t end = std::min(path.find(':', start), path.size());
            const fs::path candidate = fs::path(path.substr(start, end - start)) / "cat";
            if (end > start && fs::exists(candidate)) cat = candidate.string();
            start = end + 1;
        }
    }
    ASSERT_FALSE(cat.empty());
    import_test::ToolFolder empty;
    // The link is put in the folder that serves as the search path, so the fake dialog tool works
    // while ffmpeg and ffprobe are still not to be found.
    fs::create_symlink(cat, empty.path() / "empty" / "cat");
    FakeDialogTool dialogs;
    const std::string emptyFolder = empty.path().string();
    test_support::TempFolder tools;
    // The tools folder holds links to the installed programs under /usr/bin, so the test needs
    // ffmpeg and ffprobe there. It is outside the search path and is found only through the
    // dialog.
    fs::create_symlink(fs::path("/usr/bin/ffmpeg"), tools.file("ffmpeg"));
    fs::create_symlink(fs::path("/usr/bin/ffprobe"), tools.file("ffprobe"));
    ASSERT_TRUE(chooseVideo("FFmpeg location..."));
    driver.step();
    ASSERT_TRUE(popupShown("FFmpeg needed"));
    EXPECT_TRUE(shows("ffmpeg / ffprobe not found yet")) << text.text();
    EXPECT_NE(driver.find("FFmpeg needed", "Close"), nullptr);

    ASSERT_TRUE(press("FFmpeg needed", "##ffdir"));
    // Enter is not pressed: the folder is tried while the text is being typed, and the closing
    // button changes from "Close" to "Done" as soon as both tools are found.
    driver.type(tools.path().string());
    driver.step(2);
    EXPECT_TRUE(shows("Found: ffmpeg version")) << text.text();
    EXPECT_NE(driver.find("FFmpeg needed", "Done"), nullptr) << "nothing pressed";

    // "Choose folder..." replaces the text with the chosen folder.
    dialogs.answer(emptyFolder);
    ASSERT_TRUE(press("FFmpeg needed", "Choose folder..."));
    driver.step(3);
    EXPECT_EQ(std::string(vm.exportDialog.ffmpegDirText), emptyFolder) << vm.statusText << "\n" << dialogs.log();
    driver.step();
    EXPECT_TRUE(shows("ffmpeg / ffprobe not found yet"));

    dialogs.answer(tools.path().string());
    ASSERT_TRUE(press("FFmpeg needed", "Choose folder..."));
    driver.step(3);
    ASSERT_TRUE(press("FFmpeg needed", "Done"));
    driver.step();
    // Pressing "Done" writes the folder to the settings file. It is read from disk here, so the
    // check does not rely on what the running program holds in memory.
    const nlohmann::json saved = nlohmann::json::parse(test_support::readTextFile(videoSettingsPath()));
    EXPECT_EQ(saved["ffmpeg_dir"], tools.path().string());
    EXPECT_FALSE(popupShown("FFmpeg needed"));
}

}  // namespace
