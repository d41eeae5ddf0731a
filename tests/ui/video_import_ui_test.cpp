// Media import and the project's video part in the real App under its own X
// server: drops and dialog imports reaching the video editor, the progress
// window for user imports and for a project's media (with a screenshot), and
// projects saved and opened with their video part.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "grade/project_file.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/ui_driver.h"
#include "tests/video_ui/import_fixtures.h"
#include "timeline/timeline_json.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::FakeDialogTool;
using ui_test::UiDriver;

namespace {

std::filesystem::path screenshotFolder() {
    std::filesystem::path folder = std::filesystem::path(OXTALINE_SCREENSHOT_DIR) / "video_import";
    std::filesystem::create_directories(folder);
    return folder;
}

size_t clipCount(const Timeline& t) {
    size_t n = 0;
    for (const Track& track : t.tracks) n += track.clips.size();
    return n;
}

class VideoImportUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
    }
    // Steps frames until the import queue is empty (at most 30 s).
    bool stepUntilImported() {
        for (int i = 0; i < 3000; ++i) {
            driver.step();
            if (import_test::queueEmpty(app.videoMode)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool chooseVideo(const char* entry) {
        if (!driver.click("##MainMenuBar", "Video")) return false;
        driver.step();
        if (!driver.click("", entry)) return false;
        driver.step(3);  // dialogs run between frames
        return true;
    }

    AppSession session;
    App& app = session.app;
    UiDriver driver{session.app};
    test_support::TempFolder media;
};

TEST_F(VideoImportUi, DropsGoToTheVideoEditorByKind) {
    const std::string film = import_test::makeVideoWithSound(media.path(), "film.mp4");
    const std::string tone = import_test::makeAudio(media.path());
    const std::string photo = import_test::makeStill(media.path(), "photo.jpg", 40, 30);
    const auto srt = media.file("words.srt");
    test_support::writeTextFile(srt, "1\n00:00:01,000 --> 00:00:02,000\nHi\n");

    // A picture goes to the photo loader while the video editor is closed.
    app.openFile(photo);
    EXPECT_FALSE(app.videoMode.active);
    EXPECT_EQ(app.statusText, "Loading photo...");
    for (int i = 0; i < 200 && app.loader.busy; ++i) driver.step();

    // Video, audio and subtitles always go to the editor, which opens.
    app.openFile(film);
    EXPECT_TRUE(app.videoMode.active);
    ASSERT_TRUE(stepUntilImported());
    app.openFile(tone);
    ASSERT_TRUE(stepUntilImported());
    app.openFile(srt.string());
    EXPECT_EQ(app.videoMode.statusText, "Imported 1 captions from words");
    // With the editor open a picture becomes a clip.
    app.openFile(photo);
    ASSERT_TRUE(stepUntilImported());
    EXPECT_EQ(clipCount(app.videoMode.timeline), 4u);
    const Track& v1 = app.videoMode.timeline.tracks[static_cast<size_t>(app.videoMode.timeline.trackOfKind(kTrackVideo))];
    ASSERT_EQ(v1.clips.size(), 2u);
    EXPECT_TRUE(v1.clips[1].still);
}

TEST_F(VideoImportUi, TheImportDialogsOfTheVideoAndFileMenus) {
    FakeDialogTool dialog;
    const std::string film = import_test::makeVideo(media.path(), "menu.mkv", 64, 48);
    dialog.answer(film);
    ASSERT_TRUE(chooseVideo("Import video / images...")) << driver.listItems();
    ASSERT_TRUE(stepUntilImported());
    EXPECT_EQ(app.videoMode.statusText, "Imported 1 clip(s)");
    const std::string log = dialog.log();
    for (const char* filter : {"Video, images, audio, subtitles", "Images", "Audio", "Subtitles", "*.webp", "*.mka"})
        EXPECT_NE(log.find(filter), std::string::npos) << filter << "\n" << log;

    const auto srt = media.file("menu.vtt");
    test_support::writeTextFile(srt, "WEBVTT\n\n00:01.000 --> 00:02.000\nHello\n");
    dialog.answer(srt.string());
    ASSERT_TRUE(chooseVideo("Import subtitles (.srt / .vtt)..."));
    EXPECT_EQ(app.videoMode.statusText, "Imported 1 captions from menu");

    // File > Import Image offers video too and sends it to the editor.
    app.videoMode.closeTimeline();
    dialog.answer(film);
    app.openImageDialog();
    EXPECT_TRUE(app.videoMode.active);
    ASSERT_TRUE(stepUntilImported());
    EXPECT_EQ(clipCount(app.videoMode.timeline), 1u);
    const std::string fileLog = dialog.log();
    for (const char* filter : {"Images & video", "Camera RAW", "*.cr2", "*.ogv"})
        EXPECT_NE(fileLog.find(filter), std::string::npos) << filter;
}

// Wrappers around the real ffprobe and ffmpeg: every probe is held for a
// moment, a probe of a file the test holds waits until it is let go, and
// every decoder waits until the test lets the preview have its frames, so the
// progress window, the first-frames wait included, can be seen and read
// however loaded the machine is.
class ImportProgressUi : public VideoImportUi {
protected:
    void SetUp() override {
        VideoImportUi::SetUp();
        const std::string release = (tools.path() / "release").string();
        tools.writeScript("ffmpeg", "while [ ! -e '" + release + "' ]; do /bin/sleep 0.05; done\n"
                                    "exec /usr/bin/ffmpeg \"$@\"");
        const std::string holds = tools.path().string();
        tools.writeScript("ffprobe", "name=''\n"
                                     "for a in \"$@\"; do case \"$a\" in *.mkv) name=${a##*/};; esac; done\n"
                                     "while [ -n \"$name\" ] && [ -e '" + holds + "/hold-'\"$name\" ]; do /bin/sleep 0.05; done\n"
                                     "/bin/sleep 1.5\nexec /usr/bin/ffprobe \"$@\"");
    }
    // A held file's probe does not end until it is let go.
    void hold(int n) {
        for (int i = 0; i < n; ++i) test_support::writeTextFile(holdFile(i), "");
    }
    void letGo(int i) { std::filesystem::remove(holdFile(i)); }
    std::filesystem::path holdFile(int i) const { return tools.path() / ("hold-m" + std::to_string(i) + ".mkv"); }
    // Steps frames until the progress text is the given one (up to 30 s).
    bool stepUntilText(const std::string& text, std::vector<std::string>& texts) {
        for (int i = 0; i < 3000; ++i) {
            driver.step();
            const std::string now = app.videoMode.importProgressView().text;
            if (texts.empty() || texts.back() != now) texts.push_back(now);
            if (now == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::vector<std::string> makeFiles(int n) {
        std::vector<std::string> files;
        for (int i = 0; i < n; ++i) files.push_back(import_test::makeVideo(media.path(), "m" + std::to_string(i) + ".mkv", 64, 48));
        return files;
    }
    import_test::ToolFolder tools;
};

TEST_F(ImportProgressUi, UserImportCounterFirstFramesAndCancel) {
    const auto files = makeFiles(4);
    app.videoMode.setActive(true);
    hold(4);
    app.videoMode.importFiles(files, -1, -1);
    driver.step(2);
    ImportProgressView view = app.videoMode.importProgressView();
    ASSERT_TRUE(view.visible);
    EXPECT_EQ(view.heading, "Importing");
    EXPECT_EQ(view.text, "Reading m0.mkv  (1 of 4)");
    EXPECT_FLOAT_EQ(view.progress, 0.0f);
    ASSERT_NE(driver.find("Importing##imp", "Cancel"), nullptr) << driver.listItems();
    EXPECT_TRUE(driver.saveScreenshot(screenshotFolder() / "import_progress.png"));

    // The first three go; the counter reaches the last file while it is held.
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) letGo(i);
    ASSERT_TRUE(stepUntilText("Reading m3.mkv  (4 of 4)", texts));
    letGo(3);
    while (!import_test::queueEmpty(app.videoMode)) {
        driver.step();
        const std::string text = app.videoMode.importProgressView().text;
        if (texts.empty() || texts.back() != text) texts.push_back(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(texts.back(), "Decoding the first frames for the preview");
    EXPECT_EQ(app.videoMode.statusText, "Imported 4 clip(s)");
    view = app.videoMode.importProgressView();
    EXPECT_EQ(view.heading, "Importing");
    EXPECT_GE(view.progress, 0.75f);
    EXPECT_LE(view.progress, 0.98f);
    driver.step();
    EXPECT_TRUE(driver.saveScreenshot(screenshotFolder() / "first_frames.png"));
    ASSERT_TRUE(driver.click("Importing##imp", "Cancel"));
    driver.step(2);
    EXPECT_FALSE(app.videoMode.importQueue.firstFramesPending);
    EXPECT_EQ(driver.find("Importing##imp", "Cancel"), nullptr);

    // Cancel while probing: nothing more is added.
    const size_t before = clipCount(app.videoMode.timeline);
    const auto more = makeFiles(6);
    hold(6);
    app.videoMode.importFiles(more, -1, -1);
    driver.step(2);
    ASSERT_TRUE(driver.click("Importing##imp", "Cancel"));
    EXPECT_EQ(app.videoMode.statusText, "Import cancelled");
    for (int i = 0; i < 6; ++i) letGo(i);
    ASSERT_TRUE(stepUntilImported());
    EXPECT_EQ(app.videoMode.statusText, "Import cancelled");
    EXPECT_EQ(clipCount(app.videoMode.timeline), before);
    driver.step(2);
    EXPECT_EQ(driver.find("Importing##imp", "Cancel"), nullptr);
}

TEST_F(ImportProgressUi, AProjectsMediaShowOpeningProject) {
    const auto files = makeFiles(10);
    Timeline t;
    t.addTrack("V1", kTrackVideo);
    for (size_t i = 0; i < files.size(); ++i) {
        Clip c;
        c.path = files[i];
        c.length = 25;
        t.addClip(0, c, static_cast<int64_t>(i) * 25);
    }
    ProjectFile project;
    project.timeline = timelineToJson(t).dump();
    const auto path = media.file("media.oxproj");
    std::string error;
    ASSERT_TRUE(writeProjectFile(path.string(), project, &error)) << error;
    app.loadProject(path.string());
    EXPECT_EQ(app.statusText, "Project loaded (video timeline)");
    driver.step(2);
    const ImportProgressView view = app.videoMode.importProgressView();
    EXPECT_EQ(view.heading, "Opening project");
    EXPECT_EQ(view.text, "Reading the media of the project  (1 of 10)");
    ASSERT_NE(driver.find("Importing##imp", "Cancel"), nullptr);
    EXPECT_TRUE(driver.saveScreenshot(screenshotFolder() / "opening_project.png"));
    std::vector<std::string> texts;
    while (!import_test::queueEmpty(app.videoMode)) {
        const std::string text = app.videoMode.importProgressView().text;
        if (texts.empty() || texts.back() != text) texts.push_back(text);
        driver.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The counter only grows, up to the last file.
    EXPECT_EQ(texts.back(), "Reading the media of the project  (10 of 10)");
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        const auto number = [](const std::string& s) { return std::stoi(s.substr(s.find('(') + 1)); };
        return number(a) < number(b);
    }));
    EXPECT_TRUE(app.videoMode.statusText.empty());
    EXPECT_EQ(app.videoMode.mediaInfo.size(), 10u);
    EXPECT_EQ(clipCount(app.videoMode.timeline), 10u);
}

TEST_F(VideoImportUi, ProjectsKeepTheVideoPartThroughSaveAndOpen) {
    const std::string film = import_test::makeVideo(media.path(), "keep.mkv", 64, 48);
    app.openFile(film);
    ASSERT_TRUE(stepUntilImported());
    VideoMode& vm = app.videoMode;
    vm.addCaptionAt(10, -1, "A caption");
    Timeline comp;
    comp.compId = 4;
    comp.name = "Titles";
    comp.addTrack("V1", kTrackVideo);
    vm.compositions[4] = comp;
    vm.nextCompId = 5;
    vm.playhead = 17;
    vm.openComposition(4);
    const std::string written = vm.projectJson();
    const auto path = media.file("work.oxproj");
    app.saveProject(path.string());
    EXPECT_EQ(app.statusText, "Project saved");
    EXPECT_EQ(app.savedContentSignature, vm.contentSignature());

    // Nothing changed: the new-project question sees no unsaved work; a clip edit changes that.
    app.newProjectRequested = true;
    driver.step();
    EXPECT_FALSE(app.newProjectDirty);
    driver.pressKey(ImGuiKey_Escape);
    driver.step(2);

    app.newProject();
    EXPECT_TRUE(vm.timeline.isEmpty());
    app.loadProject(path.string());
    EXPECT_EQ(app.statusText, "Project loaded (video timeline)");
    EXPECT_TRUE(vm.active);
    EXPECT_EQ(vm.currentComp, 0);
    EXPECT_EQ(vm.playhead, 17);
    EXPECT_EQ(vm.compositions.at(4).name, "Titles");
    EXPECT_EQ(vm.nextCompId, 5);
    EXPECT_EQ(clipCount(vm.timeline), 2u);
    EXPECT_EQ(app.savedContentSignature, vm.contentSignature());
    // Reading it back gives the same part, with the composition now stored rather than open.
    nlohmann::json a = nlohmann::json::parse(written), b = nlohmann::json::parse(vm.projectJson());
    EXPECT_EQ(a["tracks"], b["tracks"]);
    EXPECT_EQ(a["compositions"], b["compositions"]);

    vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kTrackVideo))].clips[0].muted = true;
    app.newProjectRequested = true;
    driver.step();
    EXPECT_TRUE(app.newProjectDirty);
    driver.pressKey(ImGuiKey_Escape);
    driver.step(2);

    // A broken timeline part leaves the editor as it is and says why.
    const std::string before = vm.projectJson();
    ProjectFile broken;
    broken.timeline = R"({"fps":25,"tracks":[{"clips":[1,2]}]})";
    const auto brokenPath = media.file("broken.oxproj");
    std::string error;
    ASSERT_TRUE(writeProjectFile(brokenPath.string(), broken, &error));
    app.loadProject(brokenPath.string());
    EXPECT_EQ(app.statusText.rfind("Timeline could not be loaded: ", 0), 0u) << app.statusText;
    EXPECT_EQ(vm.projectJson(), before);

    // Saved while the editor is hidden: the timeline it holds is written all the same.
    vm.setActive(false);
    const auto hidden = media.file("hidden.oxproj");
    app.saveProject(hidden.string());
    ProjectFile reread;
    ASSERT_TRUE(readProjectFile(hidden.string(), reread, &error));
    ASSERT_FALSE(reread.timeline.empty());
    EXPECT_EQ(nlohmann::json::parse(reread.timeline), nlohmann::json::parse(vm.projectJson()));
    // Opening a project without a video part closes the timeline.
    vm.setActive(true);
    const auto photoOnly = media.file("photo.oxproj");
    ASSERT_TRUE(writeProjectFile(photoOnly.string(), ProjectFile(), &error)) << error;
    app.loadProject(photoOnly.string());
    EXPECT_FALSE(vm.active);
    EXPECT_TRUE(vm.timeline.tracks.empty());
}

}  // namespace
