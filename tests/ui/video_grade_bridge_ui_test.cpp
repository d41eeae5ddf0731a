// The grade bridge in the real App under its own X server: with one clip
// selected the Controls window edits that clip's grade under its name, the
// keyframe hooks are published, a keyed value follows the playhead into the
// frame the compositor renders with the App's Pipeline, a clip's film look
// follows its bake, and the lens copy reports its count.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <glad/gl.h>

#include "film/film_library.h"
#include "grade/grade_json.h"
#include "imgui_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"
#include "timeline/param_path.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

namespace fs = std::filesystem;

fs::path reviewFile(const std::string& name) {
    const fs::path folder = fs::path(OXTALINE_REVIEW_DIR);
    fs::create_directories(folder);
    return folder / name;
}

class VideoGradeBridgeUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(app.videoMode.active);
    }

    // A 64 x 36 clip of 100 frames on the video track of a 64 x 36 timeline.
    int addClip(const char* name, const char* path, int64_t start) {
        Timeline& timeline = app.videoMode.timeline;
        timeline.width = 64;
        timeline.height = 36;
        Clip clip;
        clip.name = name;
        clip.path = path;
        clip.length = 100;
        clip.srcW = 64;
        clip.srcH = 36;
        clip.srcFps = {25, 1};
        clip.srcDuration = 10;
        return timeline.addClip(timeline.trackOfKind(kTrackVideo), clip, start);
    }

    // An item of the Controls window, or of one of its child regions, by label.
    // Buttons that draw their own text are found by their id.
    const ui_log::Item* controlsItem(const std::string& label, const char* window = "Controls") const {
        for (const ui_log::Item& item : ui_log::lastFrameItems()) {
            if (item.window.rfind(window, 0) != 0) continue;
            const ImGuiWindow* holder = ImGui::FindWindowByName(item.window.c_str());
            if (item.label == label || (holder && item.id == ImHashStr(label.c_str(), 0, holder->ID))) return &item;
        }
        return nullptr;
    }
    // Scrolls the Controls window until the item is inside it.
    const ui_log::Item* revealControl(const std::string& label, const char* window = "Controls") {
        for (int i = 0; i < 60; ++i) {
            const ui_log::Item* item = controlsItem(label, window);
            if (!item) return nullptr;
            if (item->y0 >= app.workTop + 10 && item->y1 <= app.workTop + app.workHeight - 4) return item;
            driver.moveTo(ImVec2(150, 400));
            driver.wheel(item->y0 < app.workTop + 10 ? 1.0f : -1.0f);
            driver.step();
        }
        return controlsItem(label, window);
    }
    bool pressControl(const std::string& label, const char* window = "Controls") {
        if (!revealControl(label, window)) return false;
        driver.step(2);  // the column settles after scrolling
        const ui_log::Item* item = controlsItem(label, window);
        if (!item) return false;
        driver.moveTo(ImVec2((item->x0 + item->x1) / 2, (item->y0 + item->y1) / 2));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    std::string clipGradeText(int id) const {
        return gradeToJsonValue(*app.videoMode.timeline.findClip(id)->grade).dump();
    }
    // Ctrl+Z with the pointer over the timeline window.
    void undoOverTheTimeline() {
        const float timelineBottom = app.workTop + app.previewHeight + app.timelineHeight;
        driver.moveTo(ImVec2(app.workLeft + app.workWidth - 200, timelineBottom - 20));
        driver.step();
        ASSERT_TRUE(app.videoMode.timelineWindow.timelineHovered);
        driver.pressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    }

    AppSession session;
    App& app = session.app;
    UiDriver driver{session.app};
};

TEST_F(VideoGradeBridgeUi, TheControlsEditTheSelectedClipsGrade) {
    VideoMode& vm = app.videoMode;
    const int id = addClip("Beach", "/media/beach.mov", 0);
    addClip("Beach later", "/media/beach.mov", 200);
    ASSERT_NE(id, 0);

    driver.step(2);
    EXPECT_EQ(app.gradePanels.title, "Whole timeline (master)");
    EXPECT_EQ(*gradeKeyHooks(), nullptr);

    vm.selection = {id};
    driver.step(2);
    EXPECT_EQ(app.gradePanels.title, "Clip: Beach");
    EXPECT_EQ(app.gradeTarget(), &vm.timeline.findClip(id)->grade.write());
    EXPECT_EQ(*gradeKeyHooks(), &vm.gradeKeyHooks);
    EXPECT_TRUE(app.gradePanels.picture.videoMode);
    EXPECT_TRUE(app.gradePanels.picture.clipSelected);
    EXPECT_EQ(app.gradePanels.picture.width, 64);

    // A light leak whose amount is keyed 0 at frame 0 and 1 at frame 10.
    app.gradeTarget()->effects.leak.on = true;
    GradeKeyHooks& hooks = vm.gradeKeyHooks;
    vm.playhead = 0;
    hooks.toggleKey("leak.amount", 0.0f);
    vm.playhead = 10;
    hooks.toggleKey("leak.amount", 1.0f);

    auto renderAt = [&](int64_t frame) {
        vm.playhead = frame;
        driver.step();  // the panels bring the grade to the playhead
        const Clip& drawn = *vm.timeline.findClip(id);
        EXPECT_FLOAT_EQ(drawn.grade->effects.leak.amount, frame >= 10 ? 1.0f : 0.0f);
        auto picture = std::make_shared<DecodedFrame>();
        picture->width = 64;
        picture->height = 36;
        picture->pixels.assign(64 * 36 * 4, 90);
        FrameProvider provider = [picture](const Clip&, int64_t, bool& exact) -> FramePtr {
            exact = true;
            return picture;
        };
        const unsigned fb = vm.previewCompositor.renderFrame(vm.timeline, frame, 64, 36, provider, app.pipeline,
                                                             vm.gradePreparer, nullptr);
        std::vector<uint8_t> pixels(64 * 36 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glReadPixels(0, 0, 64, 36, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        long sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        return sum;
    };
    const long atStart = renderAt(0);
    const long atKey = renderAt(10);
    const long later = renderAt(40);
    // The leak moves with time, so later frames differ among themselves; with
    // amount 0 at the start the frame is the same every time.
    EXPECT_NE(atStart, atKey);
    EXPECT_NE(atStart, later);
    EXPECT_EQ(renderAt(0), atStart);

    // The lens copy through the panels' hook reports the other clip of the file.
    ASSERT_TRUE(static_cast<bool>(app.gradePanels.picture.applyToAllClips));
    EXPECT_EQ(app.gradePanels.picture.applyToAllClips(), 1);
    // And through the LENS CORRECTION panel's button, which says how many.
    const auto controlsItem = [&](const char* label) -> const ui_log::Item* {
        const ImGuiID id = ImHashStr(label, 0, ImHashStr("Controls"));
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.id == id && item.window == "Controls") return &item;
        return nullptr;
    };
    const auto reveal = [&](const char* label) -> const ui_log::Item* {
        for (int i = 0; i < 60; ++i) {
            const ui_log::Item* item = controlsItem(label);
            if (!item) return nullptr;
            if (item->y0 >= app.workTop + 10 && item->y1 <= app.workTop + app.workHeight - 4) return item;
            driver.moveTo(ImVec2(150, 400));
            driver.wheel(item->y0 < app.workTop + 10 ? 1.0f : -1.0f);
            driver.step();
        }
        return controlsItem(label);
    };
    const auto press = [&](const char* label) {
        const ui_log::Item* item = reveal(label);
        if (!item) return false;
        driver.step(2);  // the column settles after scrolling
        item = controlsItem(label);
        driver.moveTo(ImVec2((item->x0 + item->x1) / 2, (item->y0 + item->y1) / 2));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        return true;
    };
    ASSERT_TRUE(press("LENS CORRECTION")) << driver.listItems();
    ASSERT_TRUE(press("##APPLY TO ALL CLIPS OF THIS FILE##lsame")) << driver.listItems();
    EXPECT_EQ(app.gradePanels.lensStatus, "Lens correction copied to 1 other clip");

    driver.step(2);
    EXPECT_TRUE(driver.saveScreenshot(reviewFile("video_grade_bridge.png")));

    // Back to the master grade with the master switch.
    vm.gradeMaster = true;
    driver.step(2);
    EXPECT_EQ(app.gradePanels.title, "Whole timeline (master)");
    EXPECT_EQ(app.gradeTarget(), &app.grade);
    EXPECT_EQ(*gradeKeyHooks(), nullptr);
}

// A clip's spectral film look: none until its bake arrives, then the baked
// one; after a change of stock the previous look stays until the new one is
// baked. Renders go through the compositor with the App's own preparer.
TEST_F(VideoGradeBridgeUi, AClipsFilmLookAppliesOnceBakedAndThePreviousOneStaysUntilTheNext) {
    // Two measured-look stocks of the user's: a warm one and a cold one.
    test_support::TempFolder stocks;
    const auto writeStock = [&](const std::string& id, const char* rgb) {
        std::string data;
        for (int i = 0; i < 8; ++i) data += std::string(i ? "," : "") + rgb;
        test_support::writeTextFile(stocks.file(id + ".json"),
                                    R"({"format": "oxtaline-filmstock", "type": "lut", "name": ")" + id +
                                        R"(", "lut": {"size": 2, "data": [)" + data + "]}}");
    };
    writeStock("warm", "0.9,0.4,0.2");
    writeStock("cold", "0.2,0.4,0.9");
    FilmLibrary& library = FilmLibrary::instance();
    reloadFilmLibrary(library, {stocks.path().string()});
    ASSERT_GE(library.indexOf("warm"), 0) << (library.loadErrors.empty() ? "" : library.loadErrors.front());
    ASSERT_GE(library.indexOf("cold"), 0);
    VideoMode& vm = app.videoMode;
    const int id = addClip("Street", "/media/street.mov", 0);
    ASSERT_NE(id, 0);
    vm.timeline.findClip(id)->graded = true;
    GradeState& grade = vm.timeline.findClip(id)->grade.write();
    grade.film.enabled = true;
    grade.film.spectral.enabled = true;
    grade.film.spectral.negative = "warm";

    // Mean red, green and blue of the composed frame, a warm grey ramp as input.
    auto picture = std::make_shared<DecodedFrame>();
    picture->width = 64;
    picture->height = 36;
    picture->pixels.resize(64 * 36 * 4);
    for (size_t i = 0; i < picture->pixels.size(); i += 4) {
        const auto x = static_cast<uint8_t>((i / 4) % 64 * 4);
        picture->pixels[i] = x;
        picture->pixels[i + 1] = static_cast<uint8_t>(x * 3 / 4);
        picture->pixels[i + 2] = static_cast<uint8_t>(x / 2);
        picture->pixels[i + 3] = 255;
    }
    const FrameProvider provider = [picture](const Clip&, int64_t, bool& exact) -> FramePtr {
        exact = true;
        return picture;
    };
    const auto render = [&] {
        const unsigned fb = vm.previewCompositor.renderFrame(vm.timeline, 5, 64, 36, provider, app.pipeline,
                                                             vm.gradePreparer, nullptr);
        std::vector<uint8_t> pixels(64 * 36 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glReadPixels(0, 0, 64, 36, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        std::vector<double> mean(3, 0.0);
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c) mean[static_cast<size_t>(c)] += pixels[i + static_cast<size_t>(c)] / (64.0 * 36.0);
        return mean;
    };
    const auto stepUntilBaked = [&](size_t looks) {
        for (int i = 0; i < 3000 && app.filmLooks.bakedLooks.size() < looks; ++i) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return app.filmLooks.bakedLooks.size() >= looks;
    };
    const auto apart = [](const std::vector<double>& a, const std::vector<double>& b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };

    const size_t bakedBefore = app.filmLooks.bakedLooks.size();
    const std::vector<double> unbaked = render();
    ASSERT_TRUE(stepUntilBaked(bakedBefore + 1)) << "the first look was never baked";
    const std::vector<double> first = render();
    EXPECT_GT(apart(first, unbaked), 3.0) << "the baked look is not applied";

    vm.timeline.findClip(id)->grade.write().film.spectral.negative = "cold";
    EXPECT_EQ(render(), first) << "the previous look must stay until the new one is baked";
    ASSERT_TRUE(stepUntilBaked(bakedBefore + 2)) << "the second look was never baked";
    const std::vector<double> second = render();
    EXPECT_GT(apart(second, first), 1.0) << "the new look is not applied";
}

}  // namespace

namespace {

// The history panel holds the App's own grade states, which are master
// grades: with a clip graded its steps and rows would copy one of them over
// the clip's grade, so they are disabled; with the master grade they work.
TEST_F(VideoGradeBridgeUi, TheHistoryPanelLeavesAGradedClipsGradeAlone) {
    VideoMode& vm = app.videoMode;
    const int id = addClip("Beach", "/media/beach.mov", 0);
    for (float temp : {10.0f, 20.0f, 30.0f}) {
        app.grade.temp = temp;
        app.pushUndo();
    }
    const int index = app.undoIndex;
    vm.selection = {id};
    driver.step(2);
    ASSERT_EQ(vm.gradeClipId, id);
    GradeState& clipGrade = *app.gradeTarget();
    clipGrade.temp = -42;
    clipGrade.gamma = 1.7f;
    clipGrade.hsl[2].sat = 0.3f;
    driver.step(2);
    const std::string before = clipGradeText(id);

    ASSERT_TRUE(pressControl("HISTORY")) << driver.listItems();
    for (const char* label : {"##UNDO", "##REDO"}) {
        ASSERT_TRUE(pressControl(label)) << label << "\n" << driver.listItems();
        EXPECT_EQ(clipGradeText(id), before) << label;
    }
    ASSERT_TRUE(pressControl("##State 1##st0", "Controls/##histlist")) << driver.listItems();
    driver.step(2);
    EXPECT_EQ(clipGradeText(id), before);
    EXPECT_EQ(app.undoIndex, index);
    EXPECT_FLOAT_EQ(app.grade.temp, 30.0f);

    // The master grade steps through its states as on the photo side.
    vm.gradeMaster = true;
    driver.step(2);
    ASSERT_TRUE(pressControl("##State 1##st0", "Controls/##histlist"));
    EXPECT_EQ(app.undoIndex, 0);
    EXPECT_FLOAT_EQ(app.grade.temp, app.undoHistory[0].temp);
    ASSERT_TRUE(pressControl("##REDO"));
    EXPECT_EQ(app.undoIndex, 1);
    EXPECT_EQ(clipGradeText(id), before);
}

// A finished edit of a clip's grade in the sidebar is one step of the
// timeline's history; undoing it gives the clip the grade it had before.
TEST_F(VideoGradeBridgeUi, EachFinishedEditOfAClipsGradeIsOneTimelineStep) {
    VideoMode& vm = app.videoMode;
    const int id = addClip("Beach", "/media/beach.mov", 0);
    vm.selection = {id};
    driver.step(2);
    ASSERT_EQ(vm.gradeClipId, id);
    const std::string before = clipGradeText(id);
    const size_t steps = vm.history.undoStates.size();
    const size_t gradeStates = app.undoHistory.size();

    // A slider drag over many frames.
    ASSERT_TRUE(revealControl("##gam")) << driver.listItems();
    driver.step(2);
    ASSERT_TRUE(driver.drag("Controls", "##gam", ImVec2(60, 0), 8));
    driver.step(2);
    const float dragged = vm.timeline.findClip(id)->grade->gamma;
    EXPECT_NE(dragged, 1.0f);
    EXPECT_EQ(vm.history.undoStates.size(), steps + 1);
    EXPECT_EQ(app.undoHistory.size(), gradeStates);  // the App's grade history is not involved

    // A typed value on top of it.
    const std::string afterDrag = clipGradeText(id);
    const ui_log::Item* slider = controlsItem("##gam");
    ASSERT_NE(slider, nullptr);
    driver.moveTo(ImVec2((slider->x0 + slider->x1) / 2, (slider->y0 + slider->y1) / 2));
    driver.keyDown(ImGuiMod_Ctrl);
    driver.mouseDown();
    driver.mouseUp();
    driver.keyUp(ImGuiMod_Ctrl);
    driver.step();
    driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    driver.type("0.5");
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    EXPECT_FLOAT_EQ(vm.timeline.findClip(id)->grade->gamma, 0.5f);
    EXPECT_EQ(vm.history.undoStates.size(), steps + 2);

    ASSERT_NO_FATAL_FAILURE(undoOverTheTimeline());
    EXPECT_EQ(clipGradeText(id), afterDrag);
    ASSERT_NO_FATAL_FAILURE(undoOverTheTimeline());
    EXPECT_EQ(clipGradeText(id), before);
    EXPECT_FLOAT_EQ(vm.timeline.findClip(id)->grade->gamma, 1.0f);
    driver.pressKey(ImGuiKey_Y, ImGuiMod_Ctrl);
    EXPECT_FLOAT_EQ(vm.timeline.findClip(id)->grade->gamma, dragged);
}

}  // namespace
