// The "Speech to text" window on the real App: opened from the Video menu, the
// program line, the model choice and the set-up steps, the settings file read
// once, a run with the real whisper-cli and the tests' model on speech from
// espeak-ng, and cancelling a run of a stand-in that never ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/ui_item_log.h"
#include "media/speech_tools.h"
#include "tests/media/media_fixtures.h"
#include "tests/media/speech_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/speech/speech_settings.h"
#include "video_ui/video_mode.h"

namespace fs = std::filesystem;
using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

bool shown(const std::string& text) { return ui_log::lastFrameText().find(text) != std::string::npos; }

class SpeechWindowUi : public ::testing::Test {
protected:
    // Text capture goes on before the first frames, since `shown` reads the captured text. A
    // failed ASSERT here makes gtest skip the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(session.started);
        ui_log::captureText(true);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
    }
    void TearDown() override {
        // Comes first so that a run left going by a failed assertion is stopped before the folder
        // setting is reset and the temporary folder goes.
        vm.speech.transcribe.stop();
        setWhisperDir("");
        ui_log::captureText(false);
    }
    // The step between the two clicks draws the opened menu, without which its entry could not be
    // found. A failed ASSERT returns from this helper only: the test is marked as failed, but its
    // body carries on.
    void openFromMenu() {
        ASSERT_TRUE(driver.click("##MainMenuBar", "Video"));
        driver.step();
        ASSERT_TRUE(driver.click("", "Speech to text...")) << driver.listItems();
        driver.step(3);
        ASSERT_TRUE(vm.showTranscribe);
        ASSERT_TRUE(driver.find("Speech to text", "Recognise speech")) << driver.listItems();
    }
    // A clip of lavfi pictures with the spoken words as its sound, on V1.
    int speechClip(const std::string& words) {
        const fs::path speech = speech_test::makeSpeech(folder.path(), words, 2.0);
        const std::string movie = folder.file("talk.mp4").string();
        media_test::makeMedia({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=2", "-i", speech.string(),
                               "-c:v", "libx264", "-c:a", "aac", "-shortest", movie});
        Clip clip;
        clip.path = movie;
        clip.name = "talk";
        clip.hasAudio = true;
        // 50 frames are the 2.0 seconds of the source at 25 frames a second. The clip is placed at
        // frame 25 and not at 0, so a caption's start reveals whether the clip's place on the
        // timeline was counted in.
        clip.length = 50;
        clip.srcDuration = 2.0;
        return vm.timeline.addClip(vm.timeline.trackOfKind(kTrackVideo), clip, 25);
    }
    // Tests the condition before the first step, so one that already holds costs no frame. The
    // limit is looked at between frames, so a slow frame can overrun it. The 5 ms pause leaves
    // time to other threads and processes; a 10 second wait makes at most about 2000 rounds.
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Members are destroyed in reverse order, so the folder outlives the App that uses its files.
    // `app`, `vm` and `driver` refer into `session` and must stay declared after it.
    test_support::TempFolder folder;
    AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
};

}  // namespace

TEST_F(SpeechWindowUi, WithoutProgramOrModelTheStepsShowAndRecognisingIsDisabled) {
    openFromMenu();
    EXPECT_TRUE(shown("whisper-cli was not found"));
    EXPECT_TRUE(shown("(none found)"));
    EXPECT_TRUE(driver.find("Speech to text", "Download a speech model..."));
    EXPECT_TRUE(shown("Or set it up yourself:"));
    EXPECT_TRUE(shown("1. whisper-cli comes with the program. To use another build, put it in a folder called "
                      "\"whisper\" next to the program, or choose its folder above."));
    EXPECT_TRUE(shown("ggml-base.bin is quick"));
    EXPECT_TRUE(shown("3. Put the program files and the model into a folder called \"whisper\" next to Oxtaline, or "
                      "choose the folder above."));
    // The timeline is new and holds no clip, so this hint stands beside those for the program and
    // the model.
    EXPECT_TRUE(shown("No clip with sound on the timeline"));
    // The click succeeds because the button is drawn, even though it is disabled; the two checks
    // after it show that no run began and no message was set.
    ASSERT_TRUE(driver.click("Speech to text", "Recognise speech"));
    driver.step(2);
    EXPECT_FALSE(vm.speech.transcribe.running);
    EXPECT_TRUE(vm.speech.speechMessage.empty());
    ASSERT_TRUE(driver.click("Speech to text", "Close"));
    driver.step(2);
    EXPECT_FALSE(vm.showTranscribe);
    EXPECT_FALSE(driver.find("Speech to text", "Recognise speech"));
}

TEST_F(SpeechWindowUi, ChoosingTheFolderFindsTheProgramAndTheFirstModelAndModelFileChoosesAnother) {
    // `x` is just a name for parent_path() to drop, which leaves the tools folder; no such file is
    // written.
    const fs::path tools = folder.file("tools/x").parent_path();
    media_test::writeScript(tools / "whisper-cli", "exit 0");
    speech_test::makeTestModel(tools, "ggml-small.bin");
    // Lies outside the tools folder, so the first model found there is ggml-small.bin and this one
    // has to come from the file dialog.
    const fs::path other = speech_test::makeTestModel(folder.path(), "ggml-other.bin");
    ui_test::FakeDialogTool dialogs;
    openFromMenu();
    // The answer has to be ready before the click that opens the dialog. The result may take
    // several frames to arrive, hence the wait.
    dialogs.answer(tools.string());
    ASSERT_TRUE(driver.click("Speech to text", "Choose folder..."));
    ASSERT_TRUE(stepUntil([&] { return shown("Program: " + (tools / "whisper-cli").string()); }, 10))
        << ui_log::lastFrameText();
    EXPECT_EQ(std::string(vm.speech.whisperDir), tools.string());
    EXPECT_EQ(vm.speech.speechOptions.model, (tools / "ggml-small.bin").string());
    EXPECT_TRUE(shown("ggml-small.bin"));
    EXPECT_FALSE(driver.find("Speech to text", "Download a speech model..."));

    dialogs.answer(other.string());
    ASSERT_TRUE(driver.click("Speech to text", "Model file..."));
    ASSERT_TRUE(stepUntil([&] { return vm.speech.speechOptions.model == other.string(); }, 10));
    EXPECT_NE(dialogs.log().find("*.bin"), std::string::npos) << dialogs.log();
    driver.step(2);
    EXPECT_TRUE(shown("ggml-other.bin"));
}

TEST_F(SpeechWindowUi, TheSettingsFileIsReadOnceWhenTheWindowFirstShows) {
    const std::string path = speechSettingsPath();
    // An ofstream creates no folders and would fail without a word if this one were absent. Each
    // stream below is a temporary, closed at the end of its statement, so the file is complete
    // before the window opens.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << R"({"dir":"/nowhere/whisper","language":"de","max_chars":100,"word_style":false})";
    openFromMenu();
    EXPECT_EQ(std::string(vm.speech.whisperDir), "/nowhere/whisper");
    EXPECT_EQ(std::string(vm.speech.speechLanguage), "de");
    EXPECT_EQ(vm.speech.speechOptions.maxChars, 100);
    EXPECT_FALSE(vm.speech.speechWordStyle);
    // The file now says "fr"; the language still being "de" after reopening shows that it was not
    // read a second time.
    std::ofstream(path) << R"({"language":"fr"})";
    vm.showTranscribe = false;
    driver.step(2);
    openFromMenu();
    EXPECT_EQ(std::string(vm.speech.speechLanguage), "de");
}

TEST_F(SpeechWindowUi, RealSpeechBecomesCaptionsEvenWithTheWindowClosed) {
    const fs::path tools = folder.file("whisper/x").parent_path();
    // Creating a link needs an existing folder, so this relies on `folder.file` having made the
    // parent.
    fs::create_symlink(speech_test::realWhisperCli(), tools / "whisper-cli");
    speech_test::makeTestModel(tools);
    std::snprintf(vm.speech.whisperDir, sizeof vm.speech.whisperDir, "%s", tools.c_str());
    ASSERT_GT(speechClip("hello world"), 0);
    openFromMenu();
    EXPECT_TRUE(shown("Listens to all 1 clip(s) with sound (select clips to limit it)"));
    // With nothing selected the run covers each clip with sound; selecting the clip changes the
    // hint to the selected count.
    vm.selection = {vm.timeline.tracks[size_t(vm.timeline.trackOfKind(kTrackVideo))].clips[0].id};
    driver.step(2);
    EXPECT_TRUE(shown("Listens to the 1 selected clip(s)"));
    ASSERT_TRUE(driver.click("Speech to text", "Recognise speech"));
    driver.step();
    // A quick run may already be over after one frame, so waiting results count as a start too.
    ASSERT_TRUE(vm.speech.transcribe.running || vm.speech.transcribe.resultsReady) << vm.speech.speechMessage;
    // Closed while it runs: the results still arrive.
    vm.showTranscribe = false;
    // The message is empty while the run goes on and is filled when it ends, well or badly, so it
    // serves as the end signal; the next check tells which it was.
    ASSERT_TRUE(stepUntil([&] { return !vm.speech.speechMessage.empty(); }, 120)) << vm.speech.transcribe.status();
    EXPECT_EQ(vm.speech.speechMessage.rfind("Added 1 captions", 0), 0u) << vm.speech.speechMessage;
    const int layer = vm.timeline.trackOfKind(kTrackCaptions);
    ASSERT_GE(layer, 0);
    const Track& speech = vm.timeline.tracks[size_t(layer)];
    EXPECT_EQ(speech.name, "Speech");
    ASSERT_EQ(speech.clips.size(), 1u);
    EXPECT_NE(speech.clips[0].text.find("hello"), std::string::npos) << speech.clips[0].text;
    // Words at the very start of the sound belong at frame 25 + 0 = 25; without the clip's offset
    // they would land near 0.
    EXPECT_GE(speech.clips[0].start, 25);
    EXPECT_EQ(vm.selectedTrackId, speech.id);
    // The settings file was written at the start.
    const nlohmann::json j = nlohmann::json::parse(readTextFile(speechSettingsPath()));
    EXPECT_EQ(j["dir"], tools.string());
}

TEST_F(SpeechWindowUi, CancelStopsARunAndSaysSo) {
    const fs::path tools = folder.file("whisper/x").parent_path();
    // `exec` replaces the shell with sleep, so stopping the process leaves no child behind. Its 30
    // seconds outlast the 10 second wait for the Cancel button.
    media_test::writeScript(tools / "whisper-cli", "exec sleep 30");
    speech_test::makeTestModel(tools);
    std::snprintf(vm.speech.whisperDir, sizeof vm.speech.whisperDir, "%s", tools.c_str());
    ASSERT_GT(speechClip("one"), 0);
    openFromMenu();
    ASSERT_TRUE(driver.click("Speech to text", "Recognise speech"));
    ASSERT_TRUE(stepUntil([&] { return driver.find("Speech to text", "Cancel") != nullptr; }, 10));
    EXPECT_TRUE(shown("This runs on your computer. You can keep editing meanwhile."));
    EXPECT_FALSE(driver.find("Speech to text", "Recognise speech"));
    ASSERT_TRUE(driver.click("Speech to text", "Cancel"));
    driver.step(2);
    EXPECT_FALSE(vm.speech.transcribe.running);
    EXPECT_EQ(vm.speech.speechMessage, "Cancelled.");
    EXPECT_TRUE(shown("Cancelled."));
    // -1 means no track of that kind: a cancelled run adds no empty caption track.
    EXPECT_EQ(vm.timeline.trackOfKind(kTrackCaptions), -1);
}

TEST_F(SpeechWindowUi, TheMenuEntryWaitsForTheVideoMode) {
    vm.setActive(false);
    driver.step(2);
    // The entry can be chosen with the mode off, so the check that matters is that the window's
    // flag stays false.
    ASSERT_TRUE(driver.chooseMenuEntry("Video", "Speech to text..."));
    EXPECT_FALSE(vm.showTranscribe);
}

TEST_F(SpeechWindowUi, TheToolBarsCaptionsMenuOpensTheWindow) {
    ASSERT_TRUE(driver.click("", "Captions")) << driver.listItems();
    driver.step(2);
    // Another label than in the Video menu, but it raises the same flag and shows the same window.
    ASSERT_TRUE(driver.click("", "Speech to text (recognise the spoken words)...")) << driver.listItems();
    driver.step(3);
    EXPECT_TRUE(vm.showTranscribe);
    EXPECT_TRUE(driver.find("Speech to text", "Recognise speech"));
}
