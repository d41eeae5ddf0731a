// Opening a project on the real App replaces only what the user agreed to
// lose: every way of opening one asks first about an unsaved grade, as "New
// Project" does, and a project whose picture is missing keeps its own picture
// path instead of taking over the picture that was open before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <SDL.h>

#include "grade/project_file.h"
#include "stb_image_write.h"
#include "tests/ui/controls_column.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/opened_picture.h"
#include "tests/ui/window_drop.h"
#include "timeline/timeline.h"
#include "timeline/timeline_json.h"

using ui_test::AppSession;
using ui_test::FakeDialogTool;
using ui_test::OpenedPicture;
using ui_test::UiDriver;
using ui_test::dropOnWindow;

namespace {

namespace fs = std::filesystem;

ProjectFile readBack(const fs::path& path) {
    ProjectFile project;
    std::string error;
    EXPECT_TRUE(readProjectFile(path.string(), project, &error)) << error;
    return project;
}

void writeProject(const fs::path& path, const ProjectFile& project) {
    std::string error;
    ASSERT_TRUE(writeProjectFile(path.string(), project, &error)) << error;
}

enum class Entry { kOpenDialog, kRecentFiles, kDropped };

struct EntryCase {
    Entry entry;
    const char* name;
};

const EntryCase kEntries[] = {
    {Entry::kOpenDialog, "File > Open Project..."},
    {Entry::kRecentFiles, "File > Recent Files > other.oxproj"},
    {Entry::kDropped, "other.oxproj dropped on the window"},
};

enum class Answer { kCancel, kDiscard, kSave };

const char* answerLabel(Answer answer) {
    return answer == Answer::kCancel ? "Cancel" : answer == Answer::kDiscard ? "Don't Save" : "Save";
}

// A picture saved as a project, then graded with the real temperature
// slider and not saved; another project waits to be opened.
struct UnsavedGrade {
    FakeDialogTool dialogTool;
    OpenedPicture pic;
    App& app = pic.app();
    fs::path saved = pic.folder.file("ramp.oxproj"), other = pic.folder.file("other.oxproj");
    float editedTemp = 0;

    UnsavedGrade() {
        ProjectFile otherProject;
        otherProject.grade.tint = 25.0f;
        writeProject(other, otherProject);
        app.saveProject(saved.string());
        EXPECT_EQ(app.statusText, "Project saved");
        app.addRecentFile(other.string());
        EXPECT_TRUE(pic.openPanel("WHITE BALANCE"));
        EXPECT_TRUE(pic.dragSlider("##temp", 40));
        pic.ui.step(3);
        editedTemp = app.grade.temp;
        EXPECT_NE(editedTemp, 0.0f);
        EXPECT_TRUE(app.modified);
        EXPECT_GT(app.undoIndex, 0);  // Edit > Undo is available
    }
    bool choose(Entry entry) {
        switch (entry) {
            case Entry::kOpenDialog:
                dialogTool.answer(other.string());
                if (!pic.ui.chooseMenuEntry("File", "Open Project...")) return false;
                break;
            case Entry::kRecentFiles:
                if (!pic.ui.click("##MainMenuBar", "File")) return false;
                pic.ui.step();
                if (!pic.ui.hover("", "Recent Files")) return false;
                pic.ui.step(2);
                if (!pic.ui.click("", "other.oxproj")) return false;
                break;
            case Entry::kDropped:
                dropOnWindow(app, other);
                break;
        }
        pic.ui.step(3);
        return true;
    }
};

TEST(ProjectOpening, EveryWayOfOpeningAProjectAsksAboutAnUnsavedGrade) {
    for (const EntryCase& c : kEntries) {
        for (const Answer answer : {Answer::kCancel, Answer::kDiscard, Answer::kSave}) {
            SCOPED_TRACE(std::string(c.name) + ", " + answerLabel(answer));
            UnsavedGrade s;
            ASSERT_TRUE(s.pic.session.started);
            ASSERT_TRUE(s.choose(c.entry)) << s.pic.ui.listItems();
            ASSERT_NE(s.pic.ui.find("Open Project", "Don't Save"), nullptr) << s.pic.ui.listItems();
            // Nothing is replaced before the answer.
            EXPECT_EQ(s.app.grade.temp, s.editedTemp);
            EXPECT_EQ(s.app.projectPath, s.saved.string());

            ASSERT_TRUE(s.pic.ui.click("Open Project", answerLabel(answer)));
            s.pic.ui.step(3);
            EXPECT_EQ(s.pic.ui.find("Open Project", "Don't Save"), nullptr);
            if (answer == Answer::kCancel) {
                EXPECT_EQ(s.app.grade.temp, s.editedTemp);
                EXPECT_EQ(s.app.grade.tint, 0.0f);
                EXPECT_EQ(s.app.projectPath, s.saved.string());
                EXPECT_TRUE(s.app.modified);
                EXPECT_GT(s.app.undoIndex, 0);  // the edit can still be undone
                s.app.undo();
                EXPECT_EQ(s.app.grade.temp, 0.0f);
            } else {
                EXPECT_EQ(s.app.projectPath, s.other.string());
                EXPECT_EQ(s.app.grade.tint, 25.0f);
                EXPECT_EQ(s.app.grade.temp, 0.0f);
                EXPECT_FALSE(s.app.modified);
            }
            // Only Save writes the grade into its project.
            EXPECT_EQ(readBack(s.saved).grade.temp, answer == Answer::kSave ? s.editedTemp : 0.0f);
        }
    }
}

// "Save" whose Save As dialog is cancelled keeps the current project, as in "New Project".
TEST(ProjectOpening, ACancelledSaveKeepsTheGradeAndTheProject) {
    UnsavedGrade s;
    ASSERT_TRUE(s.pic.session.started);
    s.app.projectPath.clear();  // never saved: Save asks for a name
    ASSERT_TRUE(s.choose(Entry::kDropped));
    ASSERT_NE(s.pic.ui.find("Open Project", "Save"), nullptr) << s.pic.ui.listItems();
    s.dialogTool.answer("");
    ASSERT_TRUE(s.pic.ui.click("Open Project", "Save"));
    s.pic.ui.step(3);
    EXPECT_EQ(s.app.statusText, "Not saved: the current project is kept");
    EXPECT_EQ(s.app.grade.temp, s.editedTemp);
    EXPECT_EQ(s.app.grade.tint, 0.0f);
    EXPECT_TRUE(s.app.projectPath.empty());
    EXPECT_NE(s.dialogTool.log().find("--save"), std::string::npos) << s.dialogTool.log();
}

// A picture is open; then a project whose picture cannot be found (moved
// away), or that names none, is opened. The project's grade is not shown on
// the picture of before, and a save keeps the project's own picture path.
TEST(ProjectOpening, AProjectWhosePictureIsMissingKeepsItsOwnPicturePath) {
    struct Case {
        const char* picture;  // the project's picture, in a folder that no longer holds it
        bool putBack;         // a picture the test can put back in its place
    };
    for (const Case c : {Case{"harbour.png", true}, Case{"IMG_0042.CR2", false}, Case{"", false}}) {
        SCOPED_TRACE(*c.picture ? c.picture : "no picture path");
        OpenedPicture pic;
        ASSERT_TRUE(pic.session.started);
        App& app = pic.app();
        ASSERT_TRUE(app.pictureLoaded());
        const fs::path before = app.imagePath;
        const std::string picture = *c.picture ? pic.folder.file(std::string("moved/") + c.picture).string() : "";
        const fs::path project = pic.folder.file("harbour.oxproj");
        ProjectFile written;
        written.imagePath = picture;
        written.grade.temp = 30.0f;
        writeProject(project, written);

        app.loadProject(project.string());
        pic.ui.step(4);
        EXPECT_FALSE(app.loader.busy);
        EXPECT_EQ(app.grade.temp, 30.0f);
        EXPECT_EQ(app.imagePath, picture);
        if (*c.picture)
            EXPECT_NE(app.statusText.find(picture), std::string::npos) << app.statusText;
        else
            EXPECT_EQ(app.statusText, "Project loaded (no image path)");
        // The picture of before is gone from the photo side and from the title.
        EXPECT_FALSE(app.pictureLoaded());
        EXPECT_EQ(std::string(SDL_GetWindowTitle(app.window)).find(before.stem().string()), std::string::npos)
            << SDL_GetWindowTitle(app.window);

        pic.ui.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
        pic.ui.step(2);
        EXPECT_EQ(app.statusText, "Project saved");
        const ProjectFile reread = readBack(project);
        EXPECT_EQ(reread.imagePath, picture);
        EXPECT_EQ(reread.grade.temp, 30.0f);

        if (c.putBack) {
            // Back in its place, the picture opens with the project.
            const uint8_t patch[3] = {90, 140, 200};
            const std::vector<uint8_t> px = ui_test::testPicture(64, 40, patch);
            ASSERT_TRUE(stbi_write_png(picture.c_str(), 64, 40, 4, px.data(), 64 * 4));
            app.loadProject(project.string());
            for (int i = 0; i < 400 && app.loader.busy; ++i) pic.ui.step();
            pic.ui.step(2);
            EXPECT_EQ(app.imagePath, picture);
            EXPECT_EQ(app.pipeline.sourceWidth, 64);
            EXPECT_FALSE(app.modified);
        }
    }
}

// A project that holds a picture path beside its timeline opens in the video
// editor, without its picture; a save writes the picture path it holds, in a
// fresh App as after another picture, which the project does not take over.
TEST(ProjectOpening, AProjectWithATimelineKeepsItsOwnPicturePath) {
    for (const bool pictureBefore : {false, true}) {
        SCOPED_TRACE(pictureBefore ? "after another picture" : "in a fresh App");
        FakeDialogTool dialogTool;
        AppSession session;
        App& app = session.app;
        UiDriver ui{app};
        test_support::TempFolder folder;
        app.idleWait = [](int) { SDL_Delay(1); };
        ui.step(2);
        const uint8_t patch[3] = {90, 140, 200};
        const std::vector<uint8_t> px = ui_test::testPicture(64, 40, patch);
        const std::string picture = folder.file("harbour.png").string(), before = folder.file("street.png").string();
        ASSERT_TRUE(stbi_write_png(picture.c_str(), 64, 40, 4, px.data(), 64 * 4));
        ASSERT_TRUE(stbi_write_png(before.c_str(), 64, 40, 4, px.data(), 64 * 4));
        if (pictureBefore) {
            dropOnWindow(app, before);
            for (int i = 0; i < 400 && (app.loader.busy || !app.pictureLoaded()); ++i) ui.step();
            ASSERT_EQ(app.imagePath, before);
        }
        const fs::path project = folder.file("harbour.oxproj");
        ProjectFile written;
        written.imagePath = picture;
        Timeline timeline;
        timeline.addTrack("V1", kTrackVideo);
        written.timeline = timelineToJson(timeline).dump();
        writeProject(project, written);

        dialogTool.answer(project.string());
        ASSERT_TRUE(ui.chooseMenuEntry("File", "Open Project..."));
        ui.step(3);
        if (pictureBefore) {
            // The picture opened by itself is unsaved work.
            ASSERT_TRUE(ui.click("Open Project", "Don't Save")) << ui.listItems();
            ui.step(3);
        }
        ASSERT_EQ(app.statusText, "Project loaded (video timeline)");
        ASSERT_TRUE(app.videoMode.active);
        EXPECT_EQ(app.imagePath, picture);
        EXPECT_EQ(std::string(SDL_GetWindowTitle(app.window)).find("street"), std::string::npos)
            << SDL_GetWindowTitle(app.window);

        // The master grade edited, then Ctrl+S.
        ASSERT_TRUE(ui_test::dragControl(ui, app, "WHITE BALANCE", "##temp", 40)) << ui.listItems();
        ui.step(3);
        ASSERT_TRUE(app.modified);
        ui.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
        ui.step(2);
        EXPECT_EQ(app.statusText, "Project saved");
        const ProjectFile reread = readBack(project);
        EXPECT_EQ(reread.imagePath, picture);
        EXPECT_EQ(reread.grade.temp, app.grade.temp);
        EXPECT_NE(reread.grade.temp, 0.0f);
        EXPECT_FALSE(reread.timeline.empty());
    }
}

}  // namespace
