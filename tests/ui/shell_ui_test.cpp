// The photo workflow shell on the real App, driven through its interface:
// undo and redo across slider drags, projects and the recent list, the menus,
// the shortcuts and the modal dialogs. Screenshots of each state go to the
// build tree for review.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <SDL.h>

#include "app/export_paths.h"
#include "grade/project_file.h"
#include "stb_image_write.h"
#include "tests/ui/close_request.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::pushCloseRequest;
using ui_test::FakeDialogTool;
using ui_test::UiDriver;

namespace {

// Creating the folder on each call does no harm, because create_directories accepts one that is
// already there. A caller can therefore build a file path from the result at once.
std::filesystem::path screenshotFolder() {
    std::filesystem::path folder = std::filesystem::path(OXTALINE_SCREENSHOT_DIR) / "shell";
    std::filesystem::create_directories(folder);
    return folder;
}

// A small picture file the loader can open.
void writePicture(const std::filesystem::path& path, int w, int h) {
    // The cast comes first so that the whole product is computed in size_t and not in int.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    // The cast keeps the low byte, so the values run 0, 7, 14 and so on and wrap: index 37 gives
    // 259, stored as 3. Neighbouring bytes differ, so the picture is not one flat colour.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 7);
    // The last argument is the row stride. Rows are packed without padding, so a 64 pixel wide
    // picture uses 192 bytes per row. A failed ASSERT returns from this helper alone; the calling
    // test goes on.
    ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 3, px.data(), w * 3));
}

// A grading control stands in for the panels: it edits the grade the way they do.
struct GradeProbe {
    // Null until SetUp points it at the session's App. draw() dereferences it without a check, so
    // it has to be set before the first frame is stepped.
    App* app = nullptr;
    char note[64] = "";
    // Called from inside the App's own frame through extraInterface, so the ImGui calls here need
    // no frame of their own.
    void draw() {
        // Position and size are forced every frame, which keeps the drags, given in pixels,
        // repeatable. The window covers x 400 to 820 and y 300 to 500; a click meant to land
        // outside it must avoid that area.
        ImGui::SetNextWindowPos({400, 300});
        ImGui::SetNextWindowSize({420, 200});
        ImGui::Begin("Probe###probe");
        // The 300 pixel wide slider spans 200 units, so one pixel of drag is worth a little under
        // one unit.
        ImGui::SetNextItemWidth(300);
        // SliderFloat returns true on each frame in which the value changed, so one drag sets
        // these flags several times. The flags only mark an edit as pending; the App turns the
        // whole drag into one undo state afterwards.
        if (ImGui::SliderFloat("Temperature", &app->grade.temp, -100.0f, 100.0f)) {
            app->undoPending = app->modified = app->needsRedraw = true;
        }
        // The size passed includes the terminating zero, so the field holds at most 63 bytes of
        // text.
        ImGui::InputText("Note", note, sizeof note);
        ImGui::End();
    }
};

// Googletest builds a new fixture for each test, so every test begins with its own session, probe
// and temporary folder. The tests act through the driver, or call the App directly where the
// interface is not the point, and then read the App's public state.
class ShellUi : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so no test runs on a session
        // that did not start.
        ASSERT_TRUE(session.started);
        probe.app = &app;
        // The lambda captures the fixture itself, so the probe it draws is the member whose app
        // pointer was set just above.
        app.extraInterface = [this] { probe.draw(); };
        // The driver finds items by what has been drawn, so a few frames have to pass before a
        // test can look up the probe's controls.
        driver.step(3);
    }
    // Steps one frame first so that the picture shows the result of the last input. A failed save
    // is recorded as a failure but does not stop the test.
    void shot(const std::string& name) {
        driver.step();
        EXPECT_TRUE(driver.saveScreenshot(screenshotFolder() / (name + ".png")));
    }
    // Steps frames until the picture loader has delivered.
    void waitForLoad() {
        // Frames keep running while waiting, because the App gets a chance to take over the loaded
        // picture only when it is stepped. With 400 rounds of 5 ms the wait gives up after about
        // two seconds plus the time spent in the frames.
        for (int i = 0; i < 400 && app.loader.busy; ++i) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // On a timeout this returns from waitForLoad only. The calling test carries on with its
        // own checks.
        ASSERT_FALSE(app.loader.busy);
        driver.step();
    }
    // Opens a menu from the bar, then clicks an entry in it. The step in between is needed because
    // the popup's entries exist only once a frame has drawn them. Entries are looked up with an
    // empty window name. Returns false if either click finds no target.
    bool chooseMenu(const char* menu, const char* entry) {
        if (!driver.click("##MainMenuBar", menu)) return false;
        driver.step();
        return driver.click("", entry);
    }

    FakeDialogTool dialogTool;
    AppSession session;
    App& app = session.app;
    GradeProbe probe;
    UiDriver driver{session.app};
    test_support::TempFolder files;
};

TEST_F(ShellUi, EachDragIsOneUndoStepAndRedoWalksForward) {
    // The history starts with the unedited state in it, so three edits later make four states,
    // with the index at 3.
    ASSERT_EQ(app.undoHistory.size(), 1u);
    float after[3];
    for (int i = 0; i < 3; ++i) {
        // The distances are 30, 60 and 90 pixels, so each drag ends on a different value and the
        // states can be told apart.
        ASSERT_TRUE(driver.drag("Probe", "Temperature", {30.0f * (i + 1), 0}, 10)) << driver.listItems();
        // One more frame after the release lets the App record the pending edit before the value
        // is read.
        driver.step();
        after[i] = app.grade.temp;
    }
    EXPECT_EQ(app.undoHistory.size(), 4u);
    EXPECT_EQ(app.undoIndex, 3);
    EXPECT_GT(after[2], after[1]);

    app.grade.compareMode = 2;  // a view mode, not an edit
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    EXPECT_EQ(app.grade.temp, after[1]);
    EXPECT_EQ(app.grade.compareMode, 2);
    ASSERT_TRUE(chooseMenu("Edit", "Undo"));
    EXPECT_EQ(app.grade.temp, after[0]);
    driver.pressKey(ImGuiKey_Y, ImGuiMod_Ctrl);
    EXPECT_EQ(app.grade.temp, after[1]);
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl | ImGuiMod_Shift);  // redoes, never undoes
    EXPECT_EQ(app.grade.temp, after[2]);
    driver.pressKey(ImGuiKey_Y, ImGuiMod_Ctrl);  // nothing left to redo
    EXPECT_EQ(app.grade.temp, after[2]);

    // Undo then a new edit: the undone states are gone.
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    ASSERT_TRUE(driver.drag("Probe", "Temperature", {-60, 0}, 6));
    driver.step();
    // Two undos moved the index from 3 to 1. The new drag drops states 2 and 3 and stores itself
    // at index 2, which leaves three states.
    EXPECT_EQ(app.undoHistory.size(), 3u);
    EXPECT_EQ(app.undoIndex, 2);
    driver.step();
    ASSERT_TRUE(driver.click("##MainMenuBar", "Edit"));
    driver.step();
    shot("edit_menu");
    // Nothing can be redone at this point, yet the entry must still be listed in the open menu.
    const ui_log::Item* redo = driver.find("", "Redo");
    ASSERT_NE(redo, nullptr);
    driver.pressKey(ImGuiKey_Escape);
}

TEST_F(ShellUi, UndoLimitsAndPendingEdits) {
    // 60 separate edits keep 50 states; the oldest reachable is edit 10's.
    for (int i = 1; i <= 60; ++i) {
        // With the starting state these edits make 61 states, with temperatures 0 to 60. Keeping
        // the last 50 leaves 11 to 60, which is why undo stops at 11 below.
        app.grade.temp = static_cast<float>(i);
        app.pushUndo();
    }
    EXPECT_EQ(app.undoHistory.size(), App::kUndoLimit);
    // From the newest of 50 states 49 undos reach the oldest. The remaining calls must leave the
    // index at 0 and not run past the start.
    for (int i = 0; i < 70; ++i) app.gradeUndo();
    EXPECT_EQ(app.grade.temp, 11.0f);
    EXPECT_EQ(app.undoIndex, 0);

    // An edit not yet recorded is recorded first, then undone.
    app.clearUndo(GradeState());
    app.grade = GradeState();
    app.grade.temp = 5;
    app.undoPending = true;
    // The history holds just the state with temperature 0. Undo first stores the pending 5, then
    // steps back to 0. Without that store, the redo below would have no 5 to return to.
    app.gradeUndo();
    EXPECT_EQ(app.grade.temp, 0.0f);
    EXPECT_FALSE(app.undoPending);
    app.gradeRedo();
    EXPECT_EQ(app.grade.temp, 5.0f);
    // With one state and nothing pending, undo does nothing.
    app.clearUndo(app.grade);
    app.gradeUndo();
    EXPECT_EQ(app.grade.temp, 5.0f);
}

TEST_F(ShellUi, ShortcutsWaitWhileATextFieldHasTheKeyboard) {
    ASSERT_TRUE(driver.drag("Probe", "Temperature", {40, 0}, 6));
    driver.step();
    const float edited = app.grade.temp;
    // Clicking the text field gives it the keyboard, so both shortcuts that follow must be left to
    // the field: no undo and no New Project dialog.
    ASSERT_TRUE(driver.click("Probe", "Note"));
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    driver.pressKey(ImGuiKey_N, ImGuiMod_Ctrl);
    EXPECT_EQ(app.grade.temp, edited);
    EXPECT_EQ(driver.find("New Project", "Cancel"), nullptr);
    driver.pressKey(ImGuiKey_Enter);
    // This point lies right of the probe window, which ends at x 820, and above its top at y 300.
    driver.moveTo({1200, 150});
    driver.mouseDown();
    driver.mouseUp();  // click outside: the field lets go of the keyboard
    driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    EXPECT_NE(app.grade.temp, edited);
    driver.pressKey(ImGuiKey_N, ImGuiMod_Ctrl);
    driver.step();
    EXPECT_NE(driver.find("New Project", "Cancel"), nullptr) << driver.listItems();
    shot("new_project_clean");
    ASSERT_TRUE(driver.click("New Project", "Cancel"));
    driver.step();
    EXPECT_EQ(driver.find("New Project", "Cancel"), nullptr);
}

TEST_F(ShellUi, ProjectSavedAndReopenedGivesTheSameWork) {
    const auto picture = files.file("beach.png");
    writePicture(picture, 64, 48);
    // Loading goes on after openFile returns, so waitForLoad must come before any check of the
    // picture.
    app.openFile(picture.string());
    waitForLoad();
    EXPECT_EQ(app.imagePath, picture.string());
    // Opening a picture counts as a change to the project, unlike a picture that a project brings
    // with it, which is checked further down.
    EXPECT_TRUE(app.modified);
    ASSERT_TRUE(driver.drag("Probe", "Temperature", {50, 0}, 6));
    driver.step();
    const float temp = app.grade.temp;
    setMetadataText(app.metadata.title, "Low tide");

    // Ctrl+S on a project never saved asks for a name first.
    const auto project = files.file("beach.oxproj");
    dialogTool.answer(project.string());
    driver.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
    driver.step(2);
    EXPECT_EQ(app.statusText, "Project saved");
    EXPECT_EQ(app.projectPath, project.string());
    EXPECT_FALSE(app.modified);
    // The suggested name comes from the picture: beach.png becomes beach.oxproj.
    EXPECT_NE(dialogTool.log().find("--filename=beach.oxproj"), std::string::npos) << dialogTool.log();
    shot("project_saved");

    // New Project: nothing unsaved, so the plain question.
    ASSERT_TRUE(chooseMenu("File", "New Project"));
    driver.step();
    // ImGui does not show the part after ##. It gives the button an ID apart from other items with
    // the same text.
    ASSERT_TRUE(driver.click("New Project", "New Project##confirm")) << driver.listItems();
    driver.step();
    EXPECT_EQ(app.statusText, "New project");
    EXPECT_EQ(app.grade.temp, 0.0f);
    EXPECT_TRUE(app.imagePath.empty());
    EXPECT_TRUE(app.projectPath.empty());
    EXPECT_EQ(app.undoHistory.size(), 1u);

    // Open it again through Ctrl+Shift+O.
    driver.pressKey(ImGuiKey_O, ImGuiMod_Ctrl | ImGuiMod_Shift);
    driver.step(2);
    // Opening the project also starts loading its picture, so the checks have to wait for the
    // loader here too.
    waitForLoad();
    EXPECT_EQ(app.grade.temp, temp);
    EXPECT_EQ(metadataText(app.metadata.title), "Low tide");
    EXPECT_EQ(app.imagePath, picture.string());
    EXPECT_FALSE(app.modified);  // a project's own picture is no change
    ASSERT_GE(app.recentFiles.size(), 2u);
    // The picture is in front because it is added after the project that refers to it.
    EXPECT_EQ(app.recentFiles[0], picture.string());
    EXPECT_EQ(app.recentFiles[1], project.string());

    // Save As under a new name, then reopen from the recent list.
    const auto copy = files.file("beach_v2");
    dialogTool.answer(copy.string());
    ASSERT_TRUE(chooseMenu("File", "Save Project As..."));
    driver.step(2);
    EXPECT_EQ(app.projectPath, copy.string() + ".oxproj");
    // Called directly, this resets the project without a question, so no dialog stands in the way
    // of the menu.
    app.newProject();
    driver.step();
    ASSERT_TRUE(driver.click("##MainMenuBar", "File"));
    driver.step();
    // Hovering opens the submenu. Its entries are labelled with the file name, without the folder,
    // and beach.oxproj differs from beach_v2.oxproj.
    ASSERT_TRUE(driver.hover("", "Recent Files"));
    driver.step(2);
    shot("recent_files");
    ASSERT_TRUE(driver.click("", "beach.oxproj")) << driver.listItems();
    driver.step(2);
    waitForLoad();
    EXPECT_EQ(app.projectPath, project.string());
    EXPECT_EQ(app.grade.temp, temp);
}

TEST_F(ShellUi, DroppedProjectFileOpensAsAProject) {
    ProjectFile project;
    project.grade.temp = 12.5f;
    // The upper-case extension and the space in the name are deliberate test input: openFile must
    // still treat this as a project and not as a picture.
    const auto path = files.file("Dropped Work.OXPROJ");
    std::string error;
    ASSERT_TRUE(writeProjectFile(path.string(), project, &error)) << error;
    app.openFile(path.string());
    // The project names no picture, so nothing has to load and the status can be read without
    // stepping.
    EXPECT_EQ(app.statusText, "Project loaded (no image path)");
    EXPECT_EQ(app.projectPath, path.string());
    EXPECT_FLOAT_EQ(app.grade.temp, 12.5f);
}

TEST_F(ShellUi, RecentListKeepsTenNewestFirst) {
    for (int i = 0; i < 12; ++i) app.addRecentFile("/p/" + std::to_string(i) + ".png");
    // Adding 5 again moves it to the front without a second entry. The list becomes 5, 11, 10, 9,
    // 8, 7, 6, 4, 3, 2, still ten long. None of these paths needs to exist.
    app.addRecentFile("/p/5.png");
    ASSERT_EQ(app.recentFiles.size(), 10u);
    EXPECT_EQ(app.recentFiles[0], "/p/5.png");
    EXPECT_EQ(app.recentFiles[1], "/p/11.png");
    EXPECT_EQ(app.recentFiles[9], "/p/2.png");
    // The file holds the same list; blank lines read as nothing.
    const std::string file = App::preferenceFolder() + "recent.txt";
    std::string text = test_support::readTextFile(file);
    test_support::writeTextFile(file, "\n" + text + "\n\n");
    const std::vector<std::string> expected = app.recentFiles;
    // The list in memory is emptied first, so the comparison passes only if the entries really
    // came from the file.
    app.recentFiles.clear();
    app.loadRecentFiles();
    EXPECT_EQ(app.recentFiles, expected);
    ASSERT_TRUE(chooseMenu("File", "Recent Files"));
    driver.step();
    ASSERT_TRUE(driver.click("", "Clear Recent")) << driver.listItems();
    EXPECT_TRUE(app.recentFiles.empty());
    // Clearing must empty the stored file as well, or the entries would return at the next load.
    EXPECT_EQ(test_support::readTextFile(file), "");
}

TEST_F(ShellUi, RecentEntryOfAMissingFileSaysSoWithoutAnyDialog) {
    const auto gone = files.file("IMG_7.CR2");
    test_support::writeTextFile(gone, "raw");
    app.addRecentFile(gone.string());
    // The file goes after it was listed, so the entry is stale when clicked. Its RAW extension
    // would otherwise lead to the import dialog.
    std::filesystem::remove(gone);
    ASSERT_TRUE(chooseMenu("File", "Recent Files"));
    driver.step();
    ASSERT_TRUE(driver.click("", "IMG_7.CR2")) << driver.listItems();
    driver.step(2);
    EXPECT_EQ(app.statusText, "File not found: IMG_7.CR2");
    EXPECT_EQ(driver.find("RAW Import", "Open Original"), nullptr) << "the RAW import dialog opened";
    EXPECT_FALSE(app.loader.busy);
    EXPECT_FALSE(std::filesystem::exists(files.file("IMG_7_copy.CR2")));
}

TEST_F(ShellUi, CreateCopyAndOpenOfABadRawLeavesNoCopy) {
    const auto raw = files.file("notes.cr2");
    test_support::writeTextFile(raw, "a text file, not a RAW");
    app.openFile(raw.string());
    driver.step(2);
    ASSERT_TRUE(driver.click("RAW Import", "Create Copy & Open")) << driver.listItems();
    waitForLoad();
    // rfind with position 0 can match only at the start, so this tests for a prefix whatever
    // reason follows it.
    EXPECT_EQ(app.statusText.rfind("Load failed: ", 0), 0u) << app.statusText;
    // The copy is named by adding _copy before the extension. It must be gone after the failed
    // load, while the original stays.
    EXPECT_FALSE(std::filesystem::exists(files.file("notes_copy.cr2")));
    EXPECT_TRUE(std::filesystem::exists(raw));
}

TEST_F(ShellUi, ProjectFailuresAreReported) {
    app.loadProject(files.file("missing.oxproj").string());
    EXPECT_EQ(app.statusText.rfind("Load failed: ", 0), 0u) << app.statusText;
    test_support::writeTextFile(files.file("plain"), "not a folder");
    // An ordinary file stands where the path needs a folder, so the project cannot be written
    // there. The failed save must not set projectPath.
    app.saveProject(files.file("plain").string() + "/x.oxproj");
    EXPECT_EQ(app.statusText.rfind("Save failed: ", 0), 0u) << app.statusText;
    EXPECT_TRUE(app.projectPath.empty());
}

TEST_F(ShellUi, UnsavedChangesDialogKeepsTheProjectWhenNotSaved) {
    ASSERT_TRUE(driver.drag("Probe", "Temperature", {40, 0}, 6));
    driver.step();
    driver.pressKey(ImGuiKey_N, ImGuiMod_Ctrl);
    driver.step();
    ASSERT_NE(driver.find("New Project", "Don't Save"), nullptr) << driver.listItems();
    shot("new_project_unsaved");
    dialogTool.answer("");  // the save dialog is cancelled
    ASSERT_TRUE(driver.click("New Project", "Save"));
    driver.step();
    EXPECT_EQ(app.statusText, "Not saved: the current project is kept");
    EXPECT_NE(app.grade.temp, 0.0f);
    driver.pressKey(ImGuiKey_N, ImGuiMod_Ctrl);
    driver.step();
    ASSERT_TRUE(driver.click("New Project", "Don't Save"));
    driver.step();
    EXPECT_EQ(app.grade.temp, 0.0f);
}

TEST_F(ShellUi, QuittingWithNothingUnsavedEndsAtOnce) {
    ASSERT_FALSE(app.hasUnsavedChanges());
    ASSERT_TRUE(chooseMenu("File", "Exit"));
    // Checked before any further step: with nothing to save, the menu click itself ends the run.
    EXPECT_FALSE(app.running);
    driver.step();
    EXPECT_EQ(driver.find("Quit", "Cancel"), nullptr);
}

TEST_F(ShellUi, QuittingWithUnsavedWorkAsksFirst) {
    ASSERT_TRUE(driver.drag("Probe", "Temperature", {40, 0}, 6));
    driver.step();
    const float temp = app.grade.temp;
    ASSERT_TRUE(app.modified);

    // Every way of quitting asks; Cancel, Esc and a cancelled save keep the program and the grade.
    const auto expectAsked = [&](const char* how) {
        driver.step(2);
        EXPECT_TRUE(app.running) << how;
        EXPECT_NE(driver.find("Quit", "Save"), nullptr) << how << "\n" << driver.listItems();
        EXPECT_NE(driver.find("Quit", "Don't Save"), nullptr) << how;
        EXPECT_NE(driver.find("Quit", "Cancel"), nullptr) << how;
    };
    const auto expectKept = [&](const char* how) {
        driver.step(2);
        EXPECT_TRUE(app.running) << how;
        EXPECT_EQ(driver.find("Quit", "Cancel"), nullptr) << how << ": the dialog closed";
        EXPECT_EQ(app.grade.temp, temp) << how;
        EXPECT_TRUE(app.modified) << how;
    };
    ASSERT_TRUE(chooseMenu("File", "Exit"));
    expectAsked("File > Exit");
    shot("quit_unsaved");
    ASSERT_TRUE(driver.click("Quit", "Cancel"));
    expectKept("Cancel");

    // The flag picks the kind of request: false for a window close, true for a quit event. Both
    // must lead to the same dialog.
    pushCloseRequest(app, false);
    expectAsked("window close");
    driver.pressKey(ImGuiKey_Escape);
    expectKept("Esc");

    pushCloseRequest(app, true);
    expectAsked("quit event");
    dialogTool.answer("");  // the save dialog is cancelled
    ASSERT_TRUE(driver.click("Quit", "Save"));
    expectKept("cancelled save");
    EXPECT_EQ(app.statusText, "Not saved: the current project is kept");

    pushCloseRequest(app, false);
    expectAsked("window close again");
    ASSERT_TRUE(driver.click("Quit", "Don't Save"));
    EXPECT_FALSE(app.running);
}

TEST_F(ShellUi, SaveInTheQuitDialogSavesThenQuits) {
    struct Case {
        const char* name;
        bool savedBefore;  // in place, else through Save As
        bool folderGone;   // the save fails
    };
    for (const Case c : {Case{"never saved", false, false}, Case{"saved before", true, false},
                         Case{"failing save", true, true}}) {
        // An earlier case ends with running false, and one session serves all the cases, so the
        // flag and the project are reset for each.
        app.running = true;
        app.newProject();
        const auto project = files.file(std::string(c.name) + "/work.oxproj");
        if (c.savedBefore) {
            app.saveProject(project.string());
            ASSERT_EQ(app.projectPath, project.string());
        }
        app.grade.temp = 21.0f;
        app.modified = true;
        // The project has a path already, but its folder is now gone, so saving in place fails.
        // The program must then keep running with the work still marked as modified.
        if (c.folderGone) std::filesystem::remove_all(project.parent_path());
        // Only the case without a project path depends on this answer; it supplies the name for
        // Save As.
        dialogTool.answer(project.string());

        pushCloseRequest(app, false);
        driver.step(2);
        ASSERT_TRUE(driver.click("Quit", "Save")) << c.name << "\n" << driver.listItems();
        driver.step();
        if (c.folderGone) {
            EXPECT_TRUE(app.running) << c.name;
            EXPECT_TRUE(app.modified) << c.name;
            EXPECT_EQ(app.statusText, "Not saved: the current project is kept") << c.name;
            continue;
        }
        EXPECT_FALSE(app.running) << c.name;
        EXPECT_FALSE(app.modified) << c.name;
        ProjectFile saved;
        std::string error;
        // Reading the file back shows that the work reached the disk, not just that the modified
        // flag was cleared.
        ASSERT_TRUE(readProjectFile(project.string(), saved, &error)) << c.name << ": " << error;
        EXPECT_EQ(saved.grade.temp, 21.0f) << c.name;
    }
}

TEST_F(ShellUi, RawImportAsksBeforeOpeningTheOriginal) {
    const std::string raw = files.file("IMG_1.dng").string();
    test_support::writeTextFile(raw, "not read before the choice");
    app.openFile(raw);
    driver.step(2);
    ASSERT_NE(driver.find("RAW Import", "Open Original"), nullptr) << driver.listItems();
    // The box is ticked and the dialog later cancelled, so that the check below can show that a
    // cancelled dialog remembers nothing.
    ASSERT_TRUE(driver.click("RAW Import", "Remember my choice for this session"));
    ASSERT_TRUE(driver.click("RAW Import", "Open Original"));
    driver.step();
    EXPECT_FALSE(app.loader.busy);  // nothing loads yet
    ASSERT_NE(driver.find("RAW Import", "Yes, open original"), nullptr);
    shot("raw_import_confirm");
    // Both Cancel buttons show the same text; the ## suffix tells them apart. This one goes back
    // from the confirmation to the choice, and the later one closes the dialog.
    ASSERT_TRUE(driver.click("RAW Import", "Cancel##ro"));
    driver.step();
    EXPECT_EQ(driver.find("RAW Import", "Yes, open original"), nullptr);
    ASSERT_NE(driver.find("RAW Import", "Open Original"), nullptr);
    ASSERT_TRUE(driver.click("RAW Import", "Cancel##rawdlg"));
    driver.step();
    EXPECT_EQ(driver.find("RAW Import", "Open Original"), nullptr);
    EXPECT_TRUE(app.pendingRawPath.empty());
    EXPECT_FALSE(app.rememberRawChoice);
    EXPECT_FALSE(app.loader.busy);

    app.openFile(raw);
    driver.step(2);
    ASSERT_TRUE(driver.click("RAW Import", "Create Copy & Open"));
    EXPECT_TRUE(app.rawChoiceCopy);
    waitForLoad();  // the file is no picture: the load fails and says so
    EXPECT_NE(app.statusText.find("Load failed: "), std::string::npos) << app.statusText;
}

TEST_F(ShellUi, SettingsMetadataAndAboutDialogs) {
    ASSERT_TRUE(chooseMenu("Edit", "Project Settings..."));
    driver.step();
    ASSERT_NE(driver.find("Project Settings", "Width##ps"), nullptr) << driver.listItems();
    ASSERT_TRUE(driver.click("Project Settings", "Width##ps"));
    driver.type("1920");
    driver.pressKey(ImGuiKey_Enter);
    driver.step();
    // One entered width sets both the override and the export width. The height, left alone, stays
    // 0.
    EXPECT_EQ(app.overrideWidth, 1920);
    EXPECT_EQ(app.exportWidth, 1920);
    EXPECT_EQ(app.exportHeight, 0);
    shot("project_settings");
    ASSERT_TRUE(driver.click("Project Settings", "OK"));
    driver.step();

    ASSERT_TRUE(chooseMenu("Edit", "Image Metadata..."));
    driver.step();
    // The label consists of an ID alone, so the field shows no text of its own and is found by
    // ##mt.
    ASSERT_TRUE(driver.click("Image Metadata", "##mt")) << driver.listItems();
    driver.type("Harbour");
    driver.pressKey(ImGuiKey_Enter);
    EXPECT_EQ(metadataText(app.metadata.title), "Harbour");
    EXPECT_TRUE(app.modified);
    ASSERT_TRUE(driver.click("Image Metadata", "Save XMP Sidecar"));
    EXPECT_EQ(app.statusText, "No image loaded");
    shot("image_metadata");
    ASSERT_TRUE(driver.click("Image Metadata", "OK"));
    driver.step();

    ASSERT_TRUE(chooseMenu("Help", "About Korvane"));
    driver.step();
    ASSERT_NE(driver.find("About Korvane", "OK"), nullptr) << driver.listItems();
    shot("about");
    driver.pressKey(ImGuiKey_Escape);
    driver.step();
    EXPECT_EQ(driver.find("About Korvane", "OK"), nullptr);
}

TEST_F(ShellUi, DialogsWithoutAToolSaySo) {
    // The variable is changed for the whole process and points at this test's temporary folder,
    // which holds no programs. The search for a dialog tool then finds nothing.
    setenv("PATH", files.path().c_str(), 1);  // neither the stand-in nor a real tool
    driver.pressKey(ImGuiKey_O, ImGuiMod_Ctrl);
    driver.step(2);
    EXPECT_EQ(app.statusText, "No file dialog: install zenity (or kdialog)");
    shot("no_dialog_tool");
}

TEST(ExportPaths, SuffixesAndExtensions) {
    EXPECT_EQ(exportPathWithSuffix("/x/photo.png", "_v1"), "/x/photo_v1.png");
    EXPECT_EQ(exportPathWithSuffix("/x.y/photo", "_v1"), "/x_v1.y/photo");  // the last "." of the whole path
    EXPECT_EQ(exportPathWithSuffix("photo", "_grade"), "photo_grade");
    EXPECT_EQ(exportPathForFormat("out.JPG", "jpg"), "out.JPG");
    // Only the exact extension counts, apart from upper and lower case. Other endings, jpeg
    // included, are kept and the wanted one is added after them.
    EXPECT_EQ(exportPathForFormat("out.jpeg", "jpg"), "out.jpeg.jpg");
    EXPECT_EQ(exportPathForFormat("a.png", "jpg"), "a.png.jpg");
    EXPECT_EQ(exportPathForFormat("beach_grade", "png"), "beach_grade.png");
}

TEST_F(ShellUi, ExportDialogWritesThePictureAndTheSidecar) {
    driver.pressKey(ImGuiKey_E, ImGuiMod_Ctrl);  // no picture: no dialog
    driver.step();
    EXPECT_EQ(driver.find("Export Image", "Export"), nullptr);

    const auto picture = files.file("beach.png");
    writePicture(picture, 64, 48);
    app.openFile(picture.string());
    waitForLoad();
    driver.step(3);
    ASSERT_TRUE(app.pictureLoaded());
    setMetadataText(app.metadata.title, "Low tide");
    test_support::TempFolder out;
    // The proposed export path is relative, so the working folder decides where the picture lands.
    // Being declared after out, this object is destroyed before the folder it points to.
    test_support::ScopedWorkingFolder here(out.path());
    ASSERT_TRUE(chooseMenu("File", "Export Image..."));
    driver.step(2);
    EXPECT_STREQ(app.exportPath, "beach_grade.png");
    ASSERT_NE(driver.find("Export Image", "Export"), nullptr) << driver.listItems();
    // The button inserts its suffix into the current path, before the extension.
    ASSERT_TRUE(driver.click("Export Image", "_v1"));
    EXPECT_STREQ(app.exportPath, "beach_grade_v1.png");
    shot("export_dialog");
    ASSERT_TRUE(driver.click("Export Image", "Export"));
    driver.step();
    EXPECT_EQ(app.statusText, "Exported: beach_grade_v1  + XMP");
    EXPECT_TRUE(std::filesystem::exists(out.path() / "beach_grade_v1.png"));
    // The sidecar is written beside the source picture and under its name, not in the export
    // folder.
    EXPECT_TRUE(std::filesystem::exists(files.file("beach.xmp")));
    EXPECT_EQ(driver.find("Export Image", "Export"), nullptr);
}

TEST_F(ShellUi, LayoutFollowsTheWindow) {
    driver.step();
    EXPECT_GT(app.menuBarHeight, 0.0f);
    // The work area starts two bar heights down and loses the same amount in height. In the 900
    // pixel high window a bar of 20 would give a top of 40 and a height of 860.
    EXPECT_EQ(app.workTop, app.menuBarHeight * 2);
    EXPECT_EQ(app.workWidth, 1600.0f);
    EXPECT_EQ(app.workHeight, 900.0f - 2 * app.menuBarHeight);
    // The scope strip takes its height from the work area, and the preview gets the rest.
    EXPECT_EQ(app.previewHeight, app.workHeight - app.scopeStripHeight);
    EXPECT_EQ(app.timelineHeight, 0.0f);
}

}  // namespace
