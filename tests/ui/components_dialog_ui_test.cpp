// The "Download FFmpeg and speech models" window on the real App under its own
// X server: the first-run check, the choice view, a model download from a
// file:// host with its progress view, a download without a length, the
// window while the probe runs, and the "asked.txt" marker.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "media/component_check.h"
#include "media/component_downloads.h"
#include "media/components.h"
#include "media/process.h"
#include "media/speech_tools.h"
#include "media/tool_discovery.h"
#include "imgui_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

namespace fs = std::filesystem;
constexpr const char* kWindow = "Download FFmpeg and speech models";

void writeModel(const fs::path& path, size_t size) {
    fs::create_directories(path.parent_path());
    std::string bytes(size, '\0');
    bytes.replace(0, 4, "lmgg");  // the ggml magic number, little-endian
    std::ofstream(path, std::ios::binary) << bytes;
}

bool stepUntil(UiDriver& driver, const std::function<bool()>& condition, double seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        driver.step();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool hasText(const std::string& text) { return ui_log::lastFrameText().find(text) != std::string::npos; }


// Every test starts as a fresh run of the program does: the window closed with
// no choices, no probe made, no jobs, and the default model host and folders.
// The window's state, the probe and the job list live for the whole process,
// so one test's App would otherwise open on the last one's window.
class ComponentsDialogUi : public ::testing::Test {
protected:
    void SetUp() override {
        componentsWindow = ComponentsWindowState{};
        showDialogRequest = false;
        probeDone = false;
        std::lock_guard<std::mutex> lock(componentsMutex);
        installedComponents = InstalledComponents{};
        componentJobs.clear();
    }
    void TearDown() override {
        setSpeechModelHost(defaultModelHost);
        setWhisperDir("");
        setFfmpegDir("");
    }
    const std::string defaultModelHost = speechModelHost();
};

// Hides ffmpeg and whisper-cli from the search path while it lives.
struct NoToolsOnPath {
    std::string saved = getenv("PATH") ? getenv("PATH") : "";
    NoToolsOnPath() { setenv("PATH", "/nonexistent", 1); }
    ~NoToolsOnPath() { setenv("PATH", saved.c_str(), 1); }
};

TEST_F(ComponentsDialogUi, FirstStartWithNothingInstalledOpensWithTheDefaultChoicesAndNotNowWritesTheMarker) {
    NoToolsOnPath noTools;
    AppSession session(true);
    ASSERT_TRUE(session.started);
    UiDriver driver(session.app);
    ui_log::captureText(true);
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Download") != nullptr; })) << driver.listItems();
    driver.step(2);
    EXPECT_TRUE(hasText("FFmpeg comes from your system's package manager: sudo apt install ffmpeg"))
        << ui_log::lastFrameText();
    EXPECT_EQ(driver.find(kWindow, "Download FFmpeg"), nullptr);
    EXPECT_TRUE(hasText("whisper-cli) is not part of this copy"));
    EXPECT_EQ(componentsWindow.chosenModel, 1);  // "base"
    EXPECT_FALSE(componentsWindow.downloadFfmpegChoice);  // no FFmpeg job on this system
    EXPECT_NE(driver.find(kWindow, "base  (142 MB)  quick, good for clear speech"), nullptr) << driver.listItems();
    EXPECT_NE(driver.find(kWindow, "medium  (1.50 GB)  most accurate, slow"), nullptr);
    EXPECT_NE(driver.find(kWindow, "Not now"), nullptr);
    EXPECT_TRUE(hasText("Saved in " + componentsDir()));
    EXPECT_FALSE(fs::exists(askedMarkerPath()));
    // "None" leaves nothing to download: the button is disabled.
    ASSERT_TRUE(driver.click(kWindow, "None"));
    driver.step(2);
    EXPECT_EQ(componentsWindow.chosenModel, -1);
    ASSERT_TRUE(driver.click(kWindow, "Download"));
    driver.step(3);
    EXPECT_FALSE(fs::exists(askedMarkerPath()));  // disabled: nothing happened
    EXPECT_EQ(driver.find(kWindow, "Back"), nullptr);
    ASSERT_TRUE(driver.click(kWindow, "Not now"));
    driver.step(2);
    EXPECT_EQ(driver.find(kWindow, "Not now"), nullptr);
    EXPECT_TRUE(fs::exists(askedMarkerPath()));
}

TEST_F(ComponentsDialogUi, FirstStartWithFfmpegAndAModelWritesTheMarkerAndStaysClosed) {
    test_support::TempFolder chosen;
    writeModel(chosen.file("ggml-base.bin"), 2000);
    setWhisperDir(chosen.path().string());
    AppSession session(true);
    ASSERT_TRUE(session.started);
    UiDriver driver(session.app);
    ASSERT_TRUE(stepUntil(driver, [&] { return probeDone && !checkRunning; }));
    driver.step(3);
    EXPECT_TRUE(fs::exists(askedMarkerPath()));
    EXPECT_EQ(driver.find(kWindow, "Close"), nullptr);
    EXPECT_EQ(driver.find(kWindow, "Not now"), nullptr);
}

// A chosen FFmpeg folder whose ffmpeg answers only after a second and logs
// each call, so the probe is slow enough to be seen and can be counted.
struct SlowFfmpegFolder {
    test_support::TempFolder folder;
    fs::path log = folder.file("calls.txt");
    SlowFfmpegFolder() {
        const auto script = [&](const char* name, const std::string& body) {
            const fs::path path = folder.file(name);
            std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
            chmod(path.c_str(), 0755);
        };
        script("ffmpeg", "echo \"$*\" >> '" + log.string() + "'\nsleep 1\nexec ffmpeg \"$@\"");
        script("ffprobe", "exec ffprobe \"$@\"");
        setFfmpegDir(folder.path().string());
    }
    ~SlowFfmpegFolder() { setFfmpegDir(""); }
    int calls() const {
        std::ifstream in(log);
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }
};

TEST_F(ComponentsDialogUi, TheWindowSaysItIsCheckingWhileTheProbeRunsAndOpeningAgainStartsNoSecondProbe) {
    AppSession session;
    ASSERT_TRUE(session.started);
    SlowFfmpegFolder slow;
    UiDriver driver(session.app);
    ui_log::captureText(true);
    driver.step(2);
    openComponentsDialog();
    ASSERT_TRUE(stepUntil(driver, [&] { return hasText("Checking what is installed..."); }, 5))
        << ui_log::lastFrameText();
    EXPECT_EQ(driver.find(kWindow, "Download"), nullptr);
    openComponentsDialog();  // asked again while the probe runs
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Download") != nullptr; }));
    EXPECT_FALSE(hasText("Checking what is installed..."));
    EXPECT_TRUE(hasText("Installed: ffmpeg version")) << ui_log::lastFrameText();
    driver.step(5);
    EXPECT_EQ(slow.calls(), 1);
}

TEST_F(ComponentsDialogUi, HelpMenuDownloadsAModelShowsProgressAndBackShowsItInstalled) {
    AppSession session;
    ASSERT_TRUE(session.started);
    test_support::TempFolder host;
    writeModel(host.file("ggml-tiny.bin"), 1500000);
    setSpeechModelHost("file://" + host.path().string() + "/");
    UiDriver driver(session.app);
    ui_log::captureText(true);
    driver.step(3);
    EXPECT_EQ(driver.find(kWindow, "Not now"), nullptr);  // the marker keeps it closed
    ASSERT_TRUE(driver.click("##MainMenuBar", "Help"));
    driver.step();
    ASSERT_TRUE(driver.click("", "Download FFmpeg and speech models..."));
    driver.step();
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Download") != nullptr; }));
    driver.step();
    // ffmpeg is on the search path here: its version line and "Close"-or-"Not now" by what is missing.
    EXPECT_TRUE(hasText("Installed: ffmpeg version")) << ui_log::lastFrameText();
    EXPECT_NE(driver.find(kWindow, "Not now"), nullptr);
    ASSERT_TRUE(driver.click(kWindow, "tiny  (75 MB)  fastest, least accurate"));
    driver.step();
    ASSERT_TRUE(driver.click(kWindow, "Download"));
    EXPECT_TRUE(fs::exists(askedMarkerPath()));
    ASSERT_TRUE(stepUntil(driver, [&] { return hasText("Everything is ready."); })) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("Speech model \"tiny\""));
    EXPECT_TRUE(hasText("Done"));
    EXPECT_TRUE(fs::exists(whisperComponentsDir() + "ggml-tiny.bin"));
    ASSERT_TRUE(driver.click(kWindow, "Back"));
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Download") != nullptr; }));
    driver.step();
    // The installed model cannot be chosen.
    EXPECT_EQ(componentsWindow.chosenModel, -1);
    ASSERT_TRUE(driver.click(kWindow, "tiny  (75 MB)  fastest, least accurate"));
    driver.step(2);
    EXPECT_EQ(componentsWindow.chosenModel, -1);
    EXPECT_TRUE(hasText("installed"));
    EXPECT_NE(driver.find(kWindow, "Close"), nullptr);  // ffmpeg and a model: nothing missing
    ASSERT_TRUE(driver.click(kWindow, "Close"));
    driver.step(2);
    EXPECT_EQ(driver.find(kWindow, "Close"), nullptr);
}

TEST_F(ComponentsDialogUi, AFailedDownloadShowsFailedWithItsMessageAndBackWithoutCancel) {
    AppSession session;
    ASSERT_TRUE(session.started);
    test_support::TempFolder emptyHost;
    setSpeechModelHost("file://" + emptyHost.path().string() + "/");
    UiDriver driver(session.app);
    ui_log::captureText(true);
    openComponentsDialog();
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Download") != nullptr; }));
    ASSERT_TRUE(driver.click(kWindow, "small  (466 MB)  more accurate, about 3x slower than base"));
    driver.step();
    EXPECT_EQ(componentsWindow.chosenModel, 2);
    ASSERT_TRUE(driver.click(kWindow, "Download"));
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Back") != nullptr; }));
    driver.step();
    EXPECT_TRUE(hasText("Speech model \"small\""));
    EXPECT_TRUE(hasText("Failed"));
    EXPECT_TRUE(hasText("the download failed: curl: (37)")) << ui_log::lastFrameText();
    EXPECT_FALSE(hasText("Everything is ready."));
    EXPECT_EQ(driver.find(kWindow, "Cancel"), nullptr);
    EXPECT_NE(driver.find(kWindow, "Close"), nullptr);
    // Closing forgets the finished jobs: the next opening shows the choices.
    ASSERT_TRUE(driver.click(kWindow, "Close"));
    driver.step(2);
    EXPECT_TRUE(componentJobs.empty());
    openComponentsDialog();
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Download") != nullptr; }));
    EXPECT_EQ(componentsWindow.chosenModel, 1);
}

TEST_F(ComponentsDialogUi, ADownloadWithoutALengthShowsItsBytesAndShutdownDuringItEndsPromptly) {
    AppSession session;
    ASSERT_TRUE(session.started);
    // A slow download from the loopback server of the download tests.
    test_support::TempFolder host;
    writeModel(host.file("ggml-tiny.bin"), 6000000);
    Process server;
    std::string error;
    ASSERT_TRUE(server.start({"python3", std::string(OXTALINE_TEST_MEDIA_DIR) + "/loopback_http_server.py",
                              host.path().string()},
                             true, true, "", error))
        << error;
    std::string port;
    char c;
    while (server.read(&c, 1) == 1 && c != '\n') port += c;
    setSpeechModelHost("http://127.0.0.1:" + port + "/slow/");
    UiDriver driver(session.app);
    openComponentsDialog();
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Download") != nullptr; }));
    ASSERT_TRUE(driver.click(kWindow, "tiny  (75 MB)  fastest, least accurate"));
    driver.step();
    ASSERT_TRUE(driver.click(kWindow, "Download"));
    ASSERT_TRUE(stepUntil(driver, [&] { return driver.find(kWindow, "Cancel") != nullptr; }));
    // The server sends no length: the bar moves on its own and names only
    // the bytes so far.
    ui_log::captureText(true);
    ASSERT_TRUE(stepUntil(driver, [&] { return hasText("Speech model \"tiny\"") && hasText(" MB"); }, 5))
        << ui_log::lastFrameText();
    EXPECT_FALSE(hasText(" of ")) << ui_log::lastFrameText();
    // The server needs about nine seconds for the whole model: a shutdown that
    // waited for the download would find it installed, not cancelled.
    session.app.shutdown();
    session.started = false;
    EXPECT_FALSE(downloadWorkerRunning);
    {
        std::lock_guard<std::mutex> lock(componentsMutex);
        ASSERT_EQ(componentJobs.size(), 1u);
        EXPECT_EQ(componentJobs[0].state, ComponentJobState::Cancelled);
    }
    EXPECT_FALSE(fs::exists(whisperComponentsDir() + "ggml-tiny.bin"));
    EXPECT_FALSE(fs::exists(whisperComponentsDir() + "ggml-tiny.bin.part"));
    server.wait();
}

}  // namespace
