// Nothing the video editor holds is lost on the real App: a picture opened
// beside a timeline is the picture the photo side shows, exports and saves,
// a save from the photo side keeps the timeline the editor holds (and writes
// none when it holds nothing), a new timeline is never saved over the project
// of the one it replaced, and what replaces or closes a timeline with unsaved
// work asks first, as "New Project" does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "grade/project_file.h"
#include "imgui_internal.h"
#include "stb_image.h"
#include "stb_image_write.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/controls_column.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::FakeDialogTool;
using ui_test::UiDriver;

namespace {

namespace fs = std::filesystem;

size_t clipCount(const Timeline& t) {
    size_t n = 0;
    for (const Track& track : t.tracks) n += track.clips.size();
    return n;
}

size_t clipsInProject(const fs::path& path) {
    ProjectFile project;
    std::string error;
    if (!readProjectFile(path.string(), project, &error) || project.timeline.empty()) return 0;
    const nlohmann::json timeline = nlohmann::json::parse(project.timeline);
    size_t n = 0;
    for (const auto& track : timeline.at("tracks")) n += track.at("clips").size();
    return n;
}

// RGBA8 pixels, rows top first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Picture readPictureFile(const fs::path& path) {
    Picture p;
    int channels = 0;
    if (unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4)) {
        p.pixels.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
        stbi_image_free(data);
    }
    return p;
}

// Largest difference of one channel between two pictures of the same size.
::testing::AssertionResult samePicture(const Picture& got, const Picture& want, int tolerance) {
    if (got.width != want.width || got.height != want.height || got.pixels.size() != want.pixels.size())
        return ::testing::AssertionFailure() << "size " << got.width << " x " << got.height << ", want " << want.width
                                             << " x " << want.height;
    int worst = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(got.pixels[i]) - int(want.pixels[i])));
    if (worst <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a channel differs by " << worst << " (at most " << tolerance << ")";
}

struct Session {
    FakeDialogTool dialogTool;
    AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
    test_support::TempFolder files;

    Session() {
        app.idleWait = [](int) { SDL_Delay(1); };
        ui_log::captureText(true);
        driver.step(3);
    }
    void waitForLoad() {
        for (int i = 0; i < 400 && app.loader.busy; ++i) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(app.loader.busy);
        driver.step(3);
    }
    // A 3:2 photo of bright bands, far from anything the editor draws.
    fs::path writePhoto(Picture& decoded) {
        const int w = 96, h = 64;
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                p[0] = static_cast<uint8_t>(120 + x);
                p[1] = static_cast<uint8_t>(y < h / 2 ? 220 : 60);
                p[2] = static_cast<uint8_t>(40 + 2 * y);
            }
        const fs::path path = files.file("harbour.jpg");
        EXPECT_TRUE(stbi_write_jpg(path.c_str(), w, h, 3, rgb.data(), 95));
        decoded = readPictureFile(path);
        return path;
    }
    void importPicture(const fs::path& path) {
        dialogTool.answer(path.string());
        ASSERT_TRUE(driver.chooseMenuEntry("File", "Import Image...")) << driver.listItems();
        waitForLoad();
        ASSERT_EQ(app.imagePath, path.string());
    }
    // A timeline with a shape layer, whose pictures the preview has drawn.
    // After unsaved work (a picture opened by itself) the new timeline asks
    // first, and is answered "Don't Save".
    void editorWithAShape(bool afterUnsavedWork = false) {
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline"));
        if (afterUnsavedWork) {
            ASSERT_TRUE(driver.click("New Video Timeline", "Don't Save")) << driver.listItems();
            driver.step(3);
        }
        ASSERT_TRUE(vm.active);
        vm.addGraphicsLayer(2);
        driver.step(6);
    }
    // The graded preview target, rows top first.
    Picture onScreen() {
        Picture p{app.targetWidth, app.targetHeight, {}};
        const auto rows = test_support::readFramebufferRGBA8(app.gradedFbo, p.width, p.height);
        p.pixels.resize(rows.size());
        const size_t row = static_cast<size_t>(p.width) * 4;
        for (int y = 0; y < p.height; ++y)
            std::copy_n(&rows[y * row], row, &p.pixels[(p.height - 1 - y) * row]);
        return p;
    }
};

// The picture reaches the photo side in either order: opened while the
// editor is active, or opened first with the editor started after it.
TEST(TimelineKeeping, APictureBesideATimelineIsThePhotoSidesPictureAndBothAreSaved) {
    for (const bool openedInTheEditor : {true, false}) {
        SCOPED_TRACE(openedInTheEditor ? "opened while the editor is active" : "opened before the editor");
        Session s;
        Picture photo;
        const fs::path picture = s.writePhoto(photo);
        ASSERT_EQ(photo.width, 96);
        const fs::path project = s.files.file("film.oxproj");
        if (openedInTheEditor) {
            // A video project, opened, then the picture imported beside it.
            s.editorWithAShape();
            s.app.saveProject(project.string());
            s.app.loadProject(project.string());
            ASSERT_EQ(s.app.statusText, "Project loaded (video timeline)");
            s.driver.step(6);
            s.importPicture(picture);
            s.driver.step(6);  // the editor grades its frames meanwhile
        } else {
            s.importPicture(picture);
            s.editorWithAShape(true);
            s.app.saveProject(project.string());
        }
        ASSERT_EQ(clipCount(s.vm.timeline), 1u);
        ASSERT_TRUE(s.driver.chooseMenuEntry("Video", "Show timeline"));
        ASSERT_FALSE(s.vm.active);
        s.driver.step(4);

        EXPECT_EQ(s.app.pipeline.sourceWidth, photo.width);
        EXPECT_EQ(s.app.pipeline.sourceHeight, photo.height);
        EXPECT_TRUE(samePicture(s.onScreen(), photo, 3));

        const fs::path exported = s.files.file("harbour_grade.png");
        s.app.exportImage(exported.string());
        EXPECT_TRUE(samePicture(readPictureFile(exported), photo, 3)) << s.app.statusText;

        // Ctrl+S from the photo side writes the picture and the whole timeline.
        const std::string timeline = s.vm.projectJson();
        s.driver.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
        s.driver.step(2);
        EXPECT_EQ(s.app.statusText, "Project saved");
        ProjectFile reread;
        std::string error;
        ASSERT_TRUE(readProjectFile(project.string(), reread, &error)) << error;
        EXPECT_EQ(reread.imagePath, picture.string());
        ASSERT_FALSE(reread.timeline.empty());
        EXPECT_EQ(nlohmann::json::parse(reread.timeline), nlohmann::json::parse(timeline));
        EXPECT_EQ(clipsInProject(project), 1u);

        // Back in the editor its own frame is shown again, and going back to
        // the photo side shows the photo again.
        ASSERT_TRUE(s.driver.chooseMenuEntry("Video", "Show timeline"));
        s.driver.step(6);
        EXPECT_FALSE(samePicture(s.onScreen(), photo, 3));
        ASSERT_TRUE(s.driver.chooseMenuEntry("Video", "Show timeline"));
        s.driver.step(4);
        EXPECT_TRUE(samePicture(s.onScreen(), photo, 3));
    }
}

// A save writes the timeline the editor holds and no other: with nothing in
// the editor the file gets no timeline, whatever the file it replaces held,
// and the project opens again as the picture it was saved with.
TEST(TimelineKeeping, ASaveWithNothingInTheEditorWritesNoTimeline) {
    enum class Road { kSaveAsOverAnotherProject, kClosedTimelineThenAPicture };
    for (const Road road : {Road::kSaveAsOverAnotherProject, Road::kClosedTimelineThenAPicture}) {
        SCOPED_TRACE(road == Road::kSaveAsOverAnotherProject ? "Save Project As... over another project's file"
                                                             : "Close timeline, a picture opened, Ctrl+S");
        test_support::TempFolder files;
        const fs::path project = files.file("film.oxproj");
        // A video project, saved.
        const auto saveAVideoProject = [&project](Session& s) {
            s.editorWithAShape();
            s.app.saveProject(project.string());
            ASSERT_EQ(clipsInProject(project), 1u);
        };
        if (road == Road::kSaveAsOverAnotherProject) {
            Session maker;
            saveAVideoProject(maker);
        }
        Session s;
        Picture photo;
        const fs::path picture = s.writePhoto(photo);
        if (road == Road::kSaveAsOverAnotherProject) {
            // A photo project of its own, saved under the other project's name.
            s.importPicture(picture);
            s.dialogTool.answer(project.string());
            ASSERT_TRUE(s.driver.chooseMenuEntry("File", "Save Project As..."));
        } else {
            saveAVideoProject(s);
            ASSERT_TRUE(s.driver.chooseMenuEntry("Video", "Close timeline"));  // saved: closes at once
            ASSERT_FALSE(s.vm.active);
            ASSERT_TRUE(s.vm.timeline.isEmpty());
            s.importPicture(picture);
            // The closed timeline was the file's: Ctrl+S asks, and the user chooses that file.
            s.dialogTool.answer(project.string());
            s.driver.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
        }
        s.driver.step(2);
        EXPECT_EQ(s.app.statusText, "Project saved");
        EXPECT_EQ(s.app.projectPath, project.string());
        ProjectFile after;
        std::string error;
        ASSERT_TRUE(readProjectFile(project.string(), after, &error)) << error;
        EXPECT_EQ(after.timeline, "");
        EXPECT_EQ(after.imagePath, picture.string());

        // Opened again, it is the photo project: its picture, no timeline.
        s.app.newProject();
        s.driver.step(2);
        s.app.loadProject(project.string());
        EXPECT_NE(s.app.statusText, "Project loaded (video timeline)");
        s.waitForLoad();
        EXPECT_FALSE(s.vm.active);
        EXPECT_TRUE(s.vm.timeline.isEmpty());
        EXPECT_EQ(s.app.imagePath, picture.string());
        EXPECT_EQ(s.app.pipeline.sourceWidth, photo.width);
        EXPECT_TRUE(samePicture(s.onScreen(), photo, 3));
    }
}

// Once "New video timeline" has replaced a timeline with clips, the project
// file holds a timeline that is no longer the editor's: the next plain save
// asks for a file name instead of writing the new timeline over it.
TEST(TimelineKeeping, ANewTimelineIsNotSavedOverTheProjectOfTheTimelineItReplaced) {
    Session s;
    const fs::path earlier = s.files.file("film.oxproj");
    s.editorWithAShape();
    s.vm.addGraphicsLayer(2);
    s.app.saveProject(earlier.string());
    s.app.newProject();
    s.driver.step(2);
    s.app.loadProject(earlier.string());
    ASSERT_EQ(s.app.statusText, "Project loaded (video timeline)");
    s.driver.step(3);
    ASSERT_EQ(clipCount(s.vm.timeline), 2u);
    const std::string earlierBytes = test_support::readTextFile(earlier);

    ASSERT_TRUE(s.driver.chooseMenuEntry("Video", "New video timeline"));  // saved: no question
    EXPECT_EQ(s.driver.find("New Video Timeline", "Don't Save"), nullptr);
    ASSERT_TRUE(s.vm.active);
    ASSERT_EQ(clipCount(s.vm.timeline), 0u);
    s.vm.addGraphicsLayer(2);
    s.driver.step(3);
    const std::string newTimeline = s.vm.projectJson();

    // Ctrl+S posts the save dialog; cancelled, nothing is written.
    s.dialogTool.answer("");
    s.driver.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
    s.driver.step(3);
    EXPECT_NE(s.dialogTool.log().find("--save"), std::string::npos) << s.dialogTool.log();
    EXPECT_NE(s.app.statusText, "Project saved");
    EXPECT_EQ(test_support::readTextFile(earlier), earlierBytes);
    EXPECT_TRUE(s.app.hasUnsavedChanges());

    // The file the user chooses gets the new timeline; the earlier one keeps its own.
    const fs::path chosen = s.files.file("titles.oxproj");
    s.dialogTool.answer(chosen.string());
    s.driver.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
    s.driver.step(3);
    EXPECT_EQ(s.app.statusText, "Project saved");
    EXPECT_EQ(s.app.projectPath, chosen.string());
    EXPECT_EQ(test_support::readTextFile(earlier), earlierBytes);
    EXPECT_EQ(clipsInProject(earlier), 2u);
    ProjectFile saved;
    std::string error;
    ASSERT_TRUE(readProjectFile(chosen.string(), saved, &error)) << error;
    EXPECT_EQ(nlohmann::json::parse(saved.timeline), nlohmann::json::parse(newTimeline));

    // From now on Ctrl+S saves in place again.
    const std::string logBefore = s.dialogTool.log();
    s.vm.addGraphicsLayer(2);
    s.driver.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
    s.driver.step(3);
    EXPECT_EQ(s.app.statusText, "Project saved");
    EXPECT_EQ(s.dialogTool.log(), logBefore);
    EXPECT_EQ(clipsInProject(chosen), 2u);
    EXPECT_EQ(clipsInProject(earlier), 2u);
}

// ---- Replacing or closing a timeline with unsaved work ----

enum class Entry { kNewTimeline, kCloseMenu, kCloseButton, kRecentProject, kDroppedProject };

struct EntryCase {
    Entry entry;
    const char* name;
    const char* dialog;  // the title of its question
};

const EntryCase kEntries[] = {
    {Entry::kNewTimeline, "Video > New video timeline", "New Video Timeline"},
    {Entry::kCloseMenu, "Video > Close timeline", "Close Timeline"},
    {Entry::kCloseButton, "Close timeline (back to stills)", "Close Timeline"},
    {Entry::kRecentProject, "File > Recent Files > other.oxproj", "Open Project"},
    {Entry::kDroppedProject, "other.oxproj dropped on the window", "Open Project"},
};

enum class Answer { kNone, kCancel, kDiscard, kSave };

struct ReplaceSession : Session {
    fs::path saved = files.file("saved.oxproj"), other = files.file("other.oxproj");
    ProjectFile savedProject;  // one shape layer

    ReplaceSession() {
        vm.newDefaultTimeline();
        vm.setActive(true);
        vm.addGraphicsLayer(2);
        savedProject.timeline = vm.projectJson();
        ProjectFile otherProject;
        vm.newDefaultTimeline();
        vm.timeline.name = "Other";
        otherProject.timeline = vm.projectJson();
        std::string error;
        EXPECT_TRUE(writeProjectFile(other.string(), otherProject, &error)) << error;
        app.addRecentFile(other.string());
    }
    // The saved project opened; with unsaved work, a second layer added since.
    void prepare(bool unsaved) {
        std::string error;
        ASSERT_TRUE(writeProjectFile(saved.string(), savedProject, &error)) << error;
        app.loadProject(saved.string());
        ASSERT_TRUE(vm.active);
        if (unsaved) vm.addGraphicsLayer(2);
        driver.step(3);
        ASSERT_EQ(clipCount(vm.timeline), unsaved ? 2u : 1u);
    }
    bool choose(Entry entry) {
        switch (entry) {
            case Entry::kNewTimeline:
                return driver.chooseMenuEntry("Video", "New video timeline");
            case Entry::kCloseMenu:
                return driver.chooseMenuEntry("Video", "Close timeline");
            case Entry::kCloseButton: {
                vm.showGfxEditor = false;  // the new layer's editor window lies over the inspector
                vm.inspectorState.inspectorTabRequest = 7;  // the Timeline tab
                driver.step(3);
                // Its last item: the inspector scrolled to its end.
                for (ImGuiWindow* w : GImGui->Windows)
                    if (std::string_view(w->Name).find("##inspector") != std::string_view::npos)
                        ImGui::SetScrollY(w, w->ScrollMax.y + 10000.0f);
                driver.step(3);
                if (!driver.click("", "Close timeline (back to stills)")) return false;
                driver.step(3);
                return true;
            }
            case Entry::kRecentProject:
                if (!driver.click("##MainMenuBar", "File")) return false;
                driver.step();
                if (!driver.hover("", "Recent Files")) return false;
                driver.step(2);
                if (!driver.click("", "other.oxproj")) return false;
                driver.step(3);
                return true;
            case Entry::kDroppedProject:
                app.openFile(other.string());
                driver.step(3);
                return true;
        }
        return false;
    }
    // The master grade changed with the Controls column's temperature slider, not saved.
    float editMasterGrade() {
        EXPECT_TRUE(ui_test::dragControl(driver, app, "WHITE BALANCE", "##temp", 40)) << driver.listItems();
        driver.step(3);
        EXPECT_NE(app.grade.temp, 0.0f);
        EXPECT_TRUE(app.modified);
        return app.grade.temp;
    }
    bool replaced(Entry entry) const {
        switch (entry) {
            case Entry::kNewTimeline: return vm.active && clipCount(vm.timeline) == 0 && vm.timeline.tracks.size() == 3;
            case Entry::kCloseMenu:
            case Entry::kCloseButton: return !vm.active && vm.timeline.isEmpty();
            case Entry::kRecentProject:
            case Entry::kDroppedProject: return vm.timeline.name == "Other" && app.projectPath == other.string();
        }
        return false;
    }
};

TEST(TimelineKeeping, WhatReplacesATimelineWithUnsavedWorkAsksFirst) {
    for (const EntryCase& c : kEntries) {
        ReplaceSession s;
        for (const Answer answer : {Answer::kCancel, Answer::kDiscard, Answer::kSave}) {
            const char* answerName = answer == Answer::kCancel ? "Cancel" : answer == Answer::kDiscard ? "Don't Save" : "Save";
            SCOPED_TRACE(std::string(c.name) + ", " + answerName);
            s.prepare(true);
            ASSERT_TRUE(s.choose(c.entry)) << s.driver.listItems();
            ASSERT_NE(s.driver.find(c.dialog, "Don't Save"), nullptr) << s.driver.listItems();
            EXPECT_EQ(clipCount(s.vm.timeline), 2u);  // nothing happens before the answer
            ASSERT_TRUE(s.driver.click(c.dialog, answerName));
            s.driver.step(3);
            EXPECT_EQ(s.driver.find(c.dialog, "Don't Save"), nullptr);
            if (answer == Answer::kCancel) {
                EXPECT_FALSE(s.replaced(c.entry));
                EXPECT_TRUE(s.vm.active);
                EXPECT_EQ(clipCount(s.vm.timeline), 2u);
                EXPECT_FALSE(s.vm.history.undoStates.empty());  // the edit can still be undone
                EXPECT_EQ(s.app.projectPath, s.saved.string());
                EXPECT_EQ(clipsInProject(s.saved), 1u);
            } else {
                EXPECT_TRUE(s.replaced(c.entry));
                EXPECT_EQ(clipsInProject(s.saved), answer == Answer::kSave ? 2u : 1u);
            }
        }
    }
}

TEST(TimelineKeeping, ASavedTimelineIsReplacedWithoutAQuestion) {
    for (const EntryCase& c : kEntries) {
        SCOPED_TRACE(c.name);
        ReplaceSession s;
        s.prepare(false);
        ASSERT_TRUE(s.choose(c.entry)) << s.driver.listItems();
        EXPECT_EQ(s.driver.find(c.dialog, "Don't Save"), nullptr);
        EXPECT_TRUE(s.replaced(c.entry));
    }
}

// ---- Closing a saved timeline, and what comes after it ----

// A saved project's timeline closed: nothing counts as unsaved because of
// the close, the next plain save asks for a file, and the photo side shows no
// picture of the editor's, so the project's file keeps its own timeline.
TEST(TimelineKeeping, ClosingASavedTimelineClosesTheProjectsVideoSide) {
    enum class Then { kNewTimelineAndCtrlS, kRecentProject, kOpenDialog, kCtrlE };
    const struct {
        Then then;
        const char* name;
    } kThen[] = {
        {Then::kNewTimelineAndCtrlS, "New video timeline, a layer, Ctrl+S"},
        {Then::kRecentProject, "File > Recent Files > other.oxproj"},
        {Then::kOpenDialog, "File > Open Project..."},
        {Then::kCtrlE, "Ctrl+E on the photo side"},
    };
    for (const Entry close : {Entry::kCloseMenu, Entry::kCloseButton}) {
        for (const auto& then : kThen) {
            SCOPED_TRACE(std::string(close == Entry::kCloseMenu ? "Video > Close timeline" : "Close timeline (back to stills)") +
                         ", then " + then.name);
            ReplaceSession s;
            s.prepare(false);
            s.driver.step(3);  // the editor has drawn its frames
            const std::string savedBytes = test_support::readTextFile(s.saved);
            ASSERT_TRUE(s.choose(close)) << s.driver.listItems();
            EXPECT_EQ(s.driver.find("Close Timeline", "Don't Save"), nullptr);
            ASSERT_TRUE(s.replaced(close));
            EXPECT_FALSE(s.app.hasUnsavedChanges());
            s.driver.step(3);

            switch (then.then) {
                case Then::kNewTimelineAndCtrlS: {
                    ASSERT_TRUE(s.driver.chooseMenuEntry("Video", "New video timeline"));
                    EXPECT_EQ(s.driver.find("New Video Timeline", "Don't Save"), nullptr);
                    ASSERT_TRUE(s.vm.active);
                    s.vm.addGraphicsLayer(2);
                    s.driver.step(3);
                    s.dialogTool.answer("");
                    s.driver.pressKey(ImGuiKey_S, ImGuiMod_Ctrl);
                    s.driver.step(3);
                    EXPECT_NE(s.dialogTool.log().find("--save"), std::string::npos) << s.dialogTool.log();
                    EXPECT_NE(s.app.statusText, "Project saved");
                    break;
                }
                case Then::kRecentProject:
                    ASSERT_TRUE(s.choose(Entry::kRecentProject)) << s.driver.listItems();
                    EXPECT_EQ(s.driver.find("Open Project", "Don't Save"), nullptr);
                    EXPECT_TRUE(s.replaced(Entry::kRecentProject));
                    break;
                case Then::kOpenDialog:
                    s.dialogTool.answer(s.other.string());
                    ASSERT_TRUE(s.driver.chooseMenuEntry("File", "Open Project..."));
                    s.driver.step(3);
                    EXPECT_EQ(s.driver.find("Open Project", "Don't Save"), nullptr);
                    EXPECT_TRUE(s.replaced(Entry::kRecentProject));
                    break;
                case Then::kCtrlE:
                    // No picture was opened: the editor's last frame is none.
                    EXPECT_FALSE(s.app.pictureLoaded());
                    EXPECT_EQ(s.app.pipeline.sourceWidth, 0);
                    s.driver.pressKey(ImGuiKey_E, ImGuiMod_Ctrl);
                    s.driver.step(3);
                    EXPECT_EQ(s.driver.find("Export Image", "Export"), nullptr);
                    EXPECT_FALSE(s.app.exportDialogRequested);
                    break;
            }
            EXPECT_EQ(test_support::readTextFile(s.saved), savedBytes);
        }
    }
}

// An unsaved change of the master grade is asked about by what replaces or
// closes the timeline, with the answers of "New Project"; once answered, the
// timeline that follows holds nothing unsaved.
TEST(TimelineKeeping, ANewOrClosedTimelineAsksAboutAnUnsavedGrade) {
    const EntryCase* entries[] = {&kEntries[0], &kEntries[1], &kEntries[2]};
    for (const EntryCase* c : entries) {
        for (const Answer answer : {Answer::kCancel, Answer::kDiscard, Answer::kSave}) {
            const char* answerName = answer == Answer::kCancel ? "Cancel" : answer == Answer::kDiscard ? "Don't Save" : "Save";
            SCOPED_TRACE(std::string(c->name) + ", " + answerName);
            ReplaceSession s;
            s.prepare(false);
            const std::string savedBytes = test_support::readTextFile(s.saved);
            const float edited = s.editMasterGrade();
            ASSERT_TRUE(s.choose(c->entry)) << s.driver.listItems();
            ASSERT_NE(s.driver.find(c->dialog, "Don't Save"), nullptr) << s.driver.listItems();
            EXPECT_FALSE(s.replaced(c->entry));  // nothing happens before the answer
            ASSERT_TRUE(s.driver.click(c->dialog, answerName));
            s.driver.step(3);
            EXPECT_EQ(s.driver.find(c->dialog, "Don't Save"), nullptr);
            if (answer == Answer::kCancel) {
                EXPECT_FALSE(s.replaced(c->entry));
                EXPECT_EQ(clipCount(s.vm.timeline), 1u);
                EXPECT_EQ(s.app.grade.temp, edited);
                EXPECT_TRUE(s.app.modified);
                EXPECT_EQ(s.app.projectPath, s.saved.string());
                EXPECT_EQ(test_support::readTextFile(s.saved), savedBytes);
                continue;
            }
            EXPECT_TRUE(s.replaced(c->entry));
            ProjectFile onDisk;
            std::string error;
            ASSERT_TRUE(readProjectFile(s.saved.string(), onDisk, &error)) << error;
            if (answer == Answer::kDiscard) EXPECT_EQ(test_support::readTextFile(s.saved), savedBytes);
            else EXPECT_EQ(onDisk.grade.temp, edited);
            EXPECT_EQ(clipsInProject(s.saved), 1u);
            // Left at once, the timeline that follows asks nothing.
            EXPECT_FALSE(s.app.hasUnsavedChanges());
            s.driver.pressKey(ImGuiKey_N, ImGuiMod_Ctrl);
            s.driver.step(3);
            EXPECT_NE(s.driver.find("New Project", "New Project##confirm"), nullptr) << s.driver.listItems();
            EXPECT_EQ(s.driver.find("New Project", "Don't Save"), nullptr);
        }
    }
}

}  // namespace
