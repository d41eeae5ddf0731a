// The picture a project saves is its own on the real App: another picture
// opened in place of a saved project's picture is not saved over that project
// by a plain save, and after New Project over the video editor a picture
// opened is shown and becomes the project's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "grade/project_file.h"
#include "stb_image_write.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/opened_picture.h"
#include "tests/ui/window_drop.h"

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

void writePicture(const fs::path& path, int w, int h) {
    const uint8_t patch[3] = {200, 90, 40};
    const std::vector<uint8_t> px = ui_test::testPicture(w, h, patch);
    ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4));
}

void waitForPicture(UiDriver& ui, const App& app, const fs::path& path) {
    for (int i = 0; i < 400 && (app.loader.busy || app.imagePath != path.string()); ++i) ui.step();
    ui.step(2);
}

// The roads by which a picture is opened from the File menu, the recent
// files and the window.
enum class Road { kImportImage, kRecentFiles, kDropped, kDroppedWithTheProject };

struct RoadCase {
    Road road;
    const char* name;
};

// Opens the picture by the road; the roads that need it have it in the recent files.
bool openPicture(Road road, FakeDialogTool& dialogTool, UiDriver& ui, App& app, const fs::path& picture) {
    switch (road) {
        case Road::kImportImage:
            dialogTool.answer(picture.string());
            if (!ui.chooseMenuEntry("File", "Import Image...")) return false;
            break;
        case Road::kRecentFiles:
            if (!ui.click("##MainMenuBar", "File")) return false;
            ui.step();
            if (!ui.hover("", "Recent Files")) return false;
            ui.step(2);
            if (!ui.click("", picture.filename().string())) return false;
            break;
        case Road::kDropped:
            dropOnWindow(app, picture);
            break;
        case Road::kDroppedWithTheProject:
            // The project reopened and the picture dropped at once, before
            // the project's own picture has arrived.
            dropOnWindow(app, app.projectPath);
            dropOnWindow(app, picture);
            break;
    }
    waitForPicture(ui, app, picture);
    return app.imagePath == picture.string();
}

// A saved photo project, then another picture: Ctrl+S asks for a file and
// the project keeps its picture; Save Project As... onto it stays possible.
TEST(ProjectPicture, AnotherPictureInPlaceOfASavedProjectsPictureIsNotSavedOverIt) {
    const RoadCase roads[] = {
        {Road::kImportImage, "File > Import Image..."},
        {Road::kRecentFiles, "File > Recent Files > boat.png"},
        {Road::kDropped, "boat.png dropped on the window"},
        {Road::kDroppedWithTheProject, "the project and boat.png dropped together"},
    };
    for (const RoadCase& c : roads) {
        SCOPED_TRACE(c.name);
        FakeDialogTool dialogTool;
        OpenedPicture pic;
        ASSERT_TRUE(pic.session.started);
        App& app = pic.app();
        const std::string first = app.imagePath;
        const fs::path project = pic.folder.file("ramp.oxproj"), other = pic.folder.file("boat.png");
        writePicture(other, 80, 60);
        app.addRecentFile(other.string());
        dialogTool.answer(project.string());
        ASSERT_TRUE(pic.ui.chooseMenuEntry("File", "Save Project As..."));
        pic.ui.step(3);
        ASSERT_EQ(app.statusText, "Project saved");
        ASSERT_EQ(app.projectPath, project.string());
        if (c.road == Road::kDropped) {
            // The project's own picture opened again is no other: Ctrl+S saves in place.
            ASSERT_TRUE(openPicture(c.road, dialogTool, pic.ui, app, first));
            const size_t logBefore = dialogTool.log().size();
            pic.ui.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
            pic.ui.step(3);
            EXPECT_EQ(app.statusText, "Project saved");
            EXPECT_EQ(dialogTool.log().size(), logBefore);
        }
        const std::string savedBytes = test_support::readTextFile(project);

        ASSERT_TRUE(openPicture(c.road, dialogTool, pic.ui, app, other)) << app.statusText << "\n" << pic.ui.listItems();
        EXPECT_EQ(app.pipeline.sourceWidth, 80);
        EXPECT_TRUE(app.hasUnsavedChanges());

        // Ctrl+S posts the save dialog; cancelled, nothing is written.
        const size_t logBefore = dialogTool.log().size();
        dialogTool.answer("");
        pic.ui.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
        pic.ui.step(3);
        EXPECT_NE(dialogTool.log().find("--save", logBefore), std::string::npos) << dialogTool.log();
        EXPECT_NE(app.statusText, "Project saved");
        EXPECT_EQ(test_support::readTextFile(project), savedBytes);
        EXPECT_EQ(readBack(project).imagePath, first);

        // Chosen on purpose, the project's file takes the new picture.
        dialogTool.answer(project.string());
        ASSERT_TRUE(pic.ui.chooseMenuEntry("File", "Save Project As..."));
        pic.ui.step(3);
        EXPECT_EQ(app.statusText, "Project saved");
        EXPECT_EQ(readBack(project).imagePath, other.string());
    }
}

// A video project open, File > New Project: a picture opened next is shown
// on the photo side, and the project saved from there opens again as that picture.
TEST(ProjectPicture, AfterNewProjectOverTheVideoEditorAPictureIsTheProjects) {
    const RoadCase roads[] = {
        {Road::kImportImage, "File > Import Image..."},
        {Road::kRecentFiles, "File > Recent Files > boat.png"},
        {Road::kDropped, "boat.png dropped on the window"},
    };
    for (const RoadCase& c : roads) {
        SCOPED_TRACE(c.name);
        FakeDialogTool dialogTool;
        AppSession session;
        App& app = session.app;
        UiDriver ui{app};
        test_support::TempFolder folder;
        app.idleWait = [](int) { SDL_Delay(1); };
        ui.step(2);
        const fs::path video = folder.file("film.oxproj"), picture = folder.file("boat.png"),
                       project = folder.file("boat.oxproj");
        writePicture(picture, 80, 60);
        app.addRecentFile(picture.string());

        // A video project with a layer, saved and open in the editor.
        ASSERT_TRUE(ui.chooseMenuEntry("Video", "New video timeline"));
        app.videoMode.addGraphicsLayer(2);
        app.videoMode.showGfxEditor = false;
        ui.step(3);
        app.saveProject(video.string());
        ASSERT_EQ(app.statusText, "Project saved");
        ASSERT_TRUE(app.videoMode.active);

        ASSERT_TRUE(ui.chooseMenuEntry("File", "New Project"));
        ui.step(2);
        ASSERT_TRUE(ui.click("New Project", "New Project##confirm")) << ui.listItems();
        ui.step(3);
        ASSERT_EQ(app.statusText, "New project");

        ASSERT_TRUE(openPicture(c.road, dialogTool, ui, app, picture)) << app.statusText << "\n" << ui.listItems();
        EXPECT_FALSE(app.videoMode.active);
        EXPECT_EQ(app.pipeline.sourceWidth, 80);
        EXPECT_GT(app.targetWidth, 0);  // the photo side rendered it

        dialogTool.answer(project.string());
        ui.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
        ui.step(3);
        ASSERT_EQ(app.statusText, "Project saved");
        EXPECT_EQ(readBack(project).timeline, "");
        EXPECT_EQ(readBack(project).imagePath, picture.string());

        // Opened again, it is the picture's project.
        app.newProject();
        ui.step(2);
        dialogTool.answer(project.string());
        ASSERT_TRUE(ui.chooseMenuEntry("File", "Open Project..."));
        ui.step(3);
        EXPECT_NE(app.statusText, "Project loaded (video timeline)");
        waitForPicture(ui, app, picture);
        EXPECT_FALSE(app.videoMode.active);
        EXPECT_EQ(app.imagePath, picture.string());
        EXPECT_EQ(app.pipeline.sourceWidth, 80);
    }
}

}  // namespace
