// The speech job with the real ffmpeg and whisper-cli (through wrappers that
// log their argument lists), the tiny test model and speech from espeak-ng.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <fstream>
#include <thread>

#include "media/components.h"
#include "media/process.h"
#include "media/speech_tools.h"
#include "media/tool_discovery.h"
#include "media/transcribe_job.h"
#include "tests/media/media_fixtures.h"
#include "tests/media/speech_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// A file that can't be opened gives an empty string, not an error, so a log that was never written
// reads as no calls.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A wrapper that appends its arguments (one a line, then "--") to `argsLog` and runs `program`.
void writeLoggingWrapper(const fs::path& path, const std::string& program, const fs::path& argsLog) {
    // The arguments are logged before `exec`, so a run that fails is still recorded. `exec`
    // replaces the shell with the program, which keeps the process id and passes its exit status
    // straight to the job. The paths stand in single quotes, so they must not hold one themselves.
    media_test::writeScript(path, "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + argsLog.string() +
                                      "'; done\necho -- >> '" + argsLog.string() + "'\nexec '" + program + "' \"$@\"");
}

// Counts files whose name holds "_speech_", which is how the tests see whether a job cleaned up
// after itself. With the error code passed in, a folder that can't be opened counts as 0 instead
// of throwing.
int speechTempFiles() {
    int found = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(privateTempFolder(), error))
        found += entry.path().filename().string().find("_speech_") != std::string::npos;
    return found;
}

// The condition runs on the calling thread about every 10 ms and is tested before the deadline, so
// one that already holds returns at once. It may run many times, so any side effect in it must
// bear repeating.
bool waitUntil(const std::function<bool()>& condition, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The chosen folders are settings that outlive a test. TearDown runs before the members are
// destroyed, so the settings stop naming `folder` before it goes, and the next test starts with
// none chosen.
struct SpeechJobTest : ::testing::Test {
    TempFolder folder;
    test_support::ScopedDataHome home;
    void TearDown() override {
        setWhisperDir("");
        setFfmpegDir("");
    }
};

TEST_F(SpeechJobTest, RealRunsGiveWordsArgumentsStatusesAndReportFailedItemsOnce) {
    const std::string whisper = speech_test::realWhisperCli();
    ASSERT_FALSE(whisper.empty());
    const fs::path args = folder.file("args.txt");
    fs::create_directories(folder.file("whisper"));
    fs::create_directories(folder.file("ffmpeg"));
    writeLoggingWrapper(folder.file("whisper/whisper-cli"), whisper, args);
    writeLoggingWrapper(folder.file("ffmpeg/ffmpeg"), media_test::realFfmpeg(), args);
    setWhisperDir(folder.file("whisper").string());
    setFfmpegDir(folder.file("ffmpeg").string());

    const fs::path speech = speech_test::makeSpeech(folder.path(), "hello world, this is a test", 3.0);
    const fs::path silent = folder.file("picture_only.mp4");
    // A picture with no sound track, so cutting its sound must fail and the middle item becomes
    // the failing one.
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc=s=32x32:r=10:d=1", "-an", silent.string()});
    TranscribeOptions options;
    options.model = speech_test::makeTestModel(folder.path()).string();
    options.language = "";
    // The last two numbers reach ffmpeg as -ss and -t, as the logged calls show further down: a
    // start of -2.0 becomes 0.000 while the length stays 3.000, a length of 0.0 becomes 0.100, and
    // 0.5 with 2.0 passes unchanged.
    std::vector<TranscribeItem> items = {{7, speech.string(), "first", -2.0, 3.0},
                                         {8, silent.string(), "no sound", 0.0, 0.0},
                                         {9, speech.string(), "third", 0.5, 2.0}};
    std::string error;
    // Starting from zero is what lets the same count after the run show that the job removed its
    // own files.
    ASSERT_TRUE(speechTempFiles() == 0);
    TranscribeJob job;
    ASSERT_TRUE(job.start(items, options, &error)) << error;
    EXPECT_TRUE(job.running);
    EXPECT_EQ(job.count, 3);
    std::string secondError;
    // This has to come while the first run is still going. The refusal must leave that run
    // untouched, as the checks below still expect all three of its results.
    EXPECT_FALSE(job.start(items, options, &secondError));
    EXPECT_EQ(secondError, "already running");

    std::set<std::string> statuses;
    ASSERT_TRUE(waitUntil([&] {
        statuses.insert(job.status());
        const float p = job.progress();
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
        return !job.running;
    }, 60));
    EXPECT_TRUE(job.resultsReady);
    EXPECT_EQ(job.status(), "Done");
    EXPECT_FLOAT_EQ(job.progress(), 1.0f);
    EXPECT_EQ(job.current, 3);
    EXPECT_TRUE(statuses.count("Done"));

    // Taking the results empties the job: the flag drops and a second call gets nothing, so a
    // failed item can't be reported twice.
    const auto results = job.takeResults();
    EXPECT_FALSE(job.resultsReady);
    EXPECT_TRUE(job.takeResults().empty());
    ASSERT_EQ(results.size(), 3u);
    // Items 0 and 2 have sound; item 1 is the silent picture, checked on its own below.
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(results[i].error, "");
        EXPECT_EQ(results[i].language, "en");
        // Exactly two words are expected from both cuts, though the spoken sentence is longer and
        // the third item starts half a second in.
        ASSERT_EQ(results[i].words.size(), 2u);
        EXPECT_EQ(results[i].words[0].text, "hello");
        EXPECT_EQ(results[i].words[1].text, "world");
        // Times from the real tokens: in order, inside the item's sound.
        EXPECT_GE(results[i].words[0].start, 0.0);
        EXPECT_GT(results[i].words[0].end, results[i].words[0].start);
        // Only the starts are compared, and equal ones pass, so the two words may touch or
        // overlap.
        EXPECT_GE(results[i].words[1].start, results[i].words[0].start);
        EXPECT_GT(results[i].words[1].end, results[i].words[1].start);
        EXPECT_LE(results[i].words[1].end, 3.0);
    }
    EXPECT_EQ(results[0].clipId, 7u);
    EXPECT_EQ(results[1].clipId, 8u);
    EXPECT_EQ(results[1].error.rfind("could not read the sound: ", 0), 0u) << results[1].error;
    // Longer than the bare prefix, so some reason must follow it.
    EXPECT_GT(results[1].error.size(), std::string("could not read the sound: ").size());
    EXPECT_TRUE(results[1].words.empty());
    EXPECT_EQ(speechTempFiles(), 0);

    // The argument lists, call by call: ffmpeg, whisper-cli, ffmpeg (fails), ffmpeg, whisper-cli.
    std::vector<std::vector<std::string>> calls(1);
    // The list starts with one empty call that collects lines, and each "--" opens the next. The
    // "--" after the last call therefore leaves an empty one at the end, which has to be dropped
    // before counting.
    std::istringstream lines(readAll(args));
    for (std::string line; std::getline(lines, line);) {
        if (line == "--") calls.emplace_back();
        else calls.back().push_back(line);
    }
    calls.pop_back();
    ASSERT_EQ(calls.size(), 5u);
    // Index 6 is the value after -of: -m, model, -f, sound, -ojf, -of, base. The name is made
    // during the run, so it is read from the log and then used to check that ffmpeg writes the
    // same .wav that whisper-cli reads.
    const std::string base0 = calls[1][6];
    EXPECT_NE(base0.find("speech_0"), std::string::npos);
    const std::vector<std::string> cut0 = {"-y", "-v", "error", "-nostdin", "-ss", "0.000", "-t", "3.000", "-i",
                                           speech.string(), "-vn", "-sn", "-ac", "1", "-ar", "16000", "-c:a",
                                           "pcm_s16le", base0 + ".wav"};
    EXPECT_EQ(calls[0], cut0);
    // An empty language is passed as "auto", and without translate no -tr follows.
    const std::vector<std::string> listen0 = {"-m", options.model, "-f", base0 + ".wav", "-ojf", "-of", base0,
                                              "-pp", "-l", "auto"};
    EXPECT_EQ(calls[1], listen0);
    // Call 2 is the silent item's cut. Call 3 is already the third item's, so no whisper-cli run
    // follows a failed cut. Indexes 5 and 7 are the values after -ss and -t.
    EXPECT_EQ(calls[2][5], "0.000");
    EXPECT_EQ(calls[2][7], "0.100");
    EXPECT_EQ(calls[3][5], "0.500");
    EXPECT_EQ(calls[3][7], "2.000");
}

TEST_F(SpeechJobTest, LanguageAndTranslateReachWhisperCli) {
    const std::string whisper = speech_test::realWhisperCli();
    ASSERT_FALSE(whisper.empty());
    const fs::path args = folder.file("args.txt");
    fs::create_directories(folder.file("whisper"));
    // Only whisper-cli is wrapped here, so the log holds no ffmpeg calls.
    writeLoggingWrapper(folder.file("whisper/whisper-cli"), whisper, args);
    setWhisperDir(folder.file("whisper").string());
    TranscribeOptions options;
    options.model = speech_test::makeTestModel(folder.path()).string();
    options.language = "de";
    options.translate = true;
    const fs::path speech = speech_test::makeSpeech(folder.path(), "guten tag");
    TranscribeJob job;
    std::string error;
    ASSERT_TRUE(job.start({{1, speech.string(), "a", 0, 1}}, options, &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return !job.running; }, 60));
    const std::string logged = readAll(args);
    // The closing "--" in the searched text pins -tr as the last argument.
    EXPECT_NE(logged.find("-pp\n-l\nde\n-tr\n--"), std::string::npos) << logged;
    ASSERT_EQ(job.takeResults().size(), 1u);
}

// Each step meets one more requirement, and the error moves on to the next. The item list stays
// empty throughout, yet is complained about only at the end, which shows it is checked last.
TEST_F(SpeechJobTest, StartChecksWhisperCliFfmpegTheModelAndTheItemsInOrder) {
    TranscribeJob job;
    std::string error;
    TranscribeOptions options;
    // Nothing beside the test program, in the chosen folder or on the search path.
    ASSERT_TRUE(findWhisperCli().empty());
    EXPECT_FALSE(job.start({}, options, &error));
    EXPECT_EQ(error, "whisper-cli was not found");
    fs::create_directories(folder.file("whisper"));
    media_test::writeScript(folder.file("whisper/whisper-cli"), "exit 0");
    setWhisperDir(folder.file("whisper").string());
    {
        // No ffmpeg in the chosen FFmpeg folder, beside the program, in the
        // components folder or on the search path.
        fs::create_directories(folder.file("no-ffmpeg"));
        // An empty folder of its own also avoids an ffmpeg path cached by an earlier search, since
        // found paths are kept per configured folder.
        setFfmpegDir(folder.file("no-ffmpeg").string());
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", folder.file("no-ffmpeg").c_str(), 1);
        // The answer is kept in a local so that the search path is restored before anything is
        // checked.
        const bool started = job.start({}, options, &error);
        setenv("PATH", path.c_str(), 1);
        setFfmpegDir("");
        EXPECT_FALSE(started);
        EXPECT_EQ(error, "ffmpeg was not found");
    }
    EXPECT_FALSE(job.start({}, options, &error));
    EXPECT_EQ(error, "choose a model file (ggml-*.bin)");
    options.model = folder.file("ggml-missing.bin").string();
    EXPECT_FALSE(job.start({}, options, &error));
    EXPECT_EQ(error, "choose a model file (ggml-*.bin)");
    fs::create_directories(folder.file("ggml-folder.bin"));
    // A folder with a fitting name exists but is no model file, so existence alone isn't enough.
    options.model = folder.file("ggml-folder.bin").string();
    EXPECT_FALSE(job.start({}, options, &error));
    EXPECT_EQ(error, "choose a model file (ggml-*.bin)");
    options.model = speech_test::makeTestModel(folder.path()).string();
    EXPECT_FALSE(job.start({}, options, &error));
    EXPECT_EQ(error, "no clip with sound to listen to");
    EXPECT_FALSE(job.running);
}

TEST_F(SpeechJobTest, CancelDuringALongItemKillsTheChildReportsNothingAndLeavesNoFile) {
    const fs::path pidFile = folder.file("pid");
    fs::create_directories(folder.file("whisper"));
    // The progress line is written before the process id. `exec` turns the shell into the sleep
    // under the same id, so the id in the file is that of the process the job has to kill.
    media_test::writeScript(folder.file("whisper/whisper-cli"),
                            "echo \"whisper_print_progress_callback: progress =  50%\" >&2\necho $$ > '" +
                                pidFile.string() + "'\nexec sleep 30");
    setWhisperDir(folder.file("whisper").string());
    const fs::path speech = speech_test::makeSpeech(folder.path(), "one");
    TranscribeOptions options;
    options.model = speech_test::makeTestModel(folder.path()).string();
    std::vector<TranscribeItem> items(4, TranscribeItem{3, speech.string(), "clip", 0, 1});
    TranscribeJob job;
    std::string error;
    ASSERT_TRUE(job.start(items, options, &error)) << error;
    // Both are needed: the file shows that the child is running, the progress that its 50% line
    // has been read by the job.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(pidFile) && job.progress() > 0.1f; }, 30));
    EXPECT_EQ(job.status(), "Listening to clip");
    // Half of the first of four equal items: 0.5 / 4 = 0.125.
    EXPECT_NEAR(job.progress(), 0.125f, 1e-6);
    EXPECT_GT(speechTempFiles(), 0);
    const pid_t child = std::stoi(readAll(pidFile));
    const auto before = std::chrono::steady_clock::now();
    job.stop();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_LT(took, 5.0);  // the listening child would run on for much longer
    // Signal 0 only asks whether the process exists. One that ended but wasn't reaped would still
    // count as existing, so this needs the child both killed and waited for by the time stop()
    // returns.
    EXPECT_NE(::kill(child, 0), 0);
    EXPECT_FALSE(job.running);
    EXPECT_FALSE(job.resultsReady);
    EXPECT_EQ(job.status(), "Cancelled");
    EXPECT_TRUE(job.takeResults().empty());
    EXPECT_EQ(speechTempFiles(), 0);
    EXPECT_EQ(media_test::zombieChildren(), 0);
}

TEST_F(SpeechJobTest, WhisperCliFailingReportsTheEndOfItsLog) {
    fs::create_directories(folder.file("whisper"));
    // The log is far longer than what is reported: 10 lines of 18 characters, 90 of 19 and the
    // last of 20 make 1910.
    media_test::writeScript(folder.file("whisper/whisper-cli"),
                            "i=0; while [ $i -lt 100 ]; do echo \"line $i of the log\" >&2; i=$((i+1)); done\n"
                            "echo 'the model is broken' >&2\nexit 3");
    setWhisperDir(folder.file("whisper").string());
    const fs::path speech = speech_test::makeSpeech(folder.path(), "one");
    TranscribeOptions options;
    options.model = speech_test::makeTestModel(folder.path()).string();
    TranscribeJob job;
    std::string error;
    ASSERT_TRUE(job.start({{5, speech.string(), "clip", 0, 1}}, options, &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return !job.running; }, 30));
    const auto results = job.takeResults();
    ASSERT_EQ(results.size(), 1u);
    const std::string prefix = "whisper-cli failed: ";
    ASSERT_EQ(results[0].error.rfind(prefix, 0), 0u);
    // Only the last 300 characters of the log are kept, so the message stays short and still ends
    // with the cause, the final 20 characters checked next.
    EXPECT_EQ(results[0].error.size(), prefix.size() + 300);
    EXPECT_EQ(results[0].error.substr(results[0].error.size() - 20), "the model is broken\n");
}

TEST_F(SpeechJobTest, SearchFoldersModelsAndWhisperCliFollowTheOrderAndNameRules) {
    const fs::path chosen = folder.file("chosen");
    fs::create_directories(chosen / "models");
    fs::create_directories(chosen / "bin");
    setWhisperDir(chosen.string());
    const auto dirs = whisperSearchDirs();
    // The four folders derived from the chosen one come first and the components folder last; what
    // lies between them depends on the machine and isn't checked.
    ASSERT_GE(dirs.size(), 5u);
    EXPECT_EQ(dirs[0], chosen.string() + "/");
    EXPECT_EQ(dirs[1], chosen.string() + "/models/");
    EXPECT_EQ(dirs[2], chosen.string() + "/bin/");
    EXPECT_EQ(dirs[3], chosen.string() + "/Release/");
    EXPECT_EQ(dirs.back(), whisperComponentsDir());
    // A trailing separator must not be doubled: both spellings give the same first folder.
    setWhisperDir(chosen.string() + "/");
    EXPECT_EQ(whisperSearchDirs()[0], chosen.string() + "/");

    // Three of these count as models. The silero and encoder names, the upper-case prefix and the
    // .gguf ending are passed over, as is the folder made below.
    for (const char* name : {"ggml-small.bin", "ggml-silero-vad.bin", "ggml-base-encoder.bin", "GGML-tiny.bin",
                             "ggml-tiny.gguf", "models/ggml-base.en.bin", "models/ggml-a.bin"})
        test_support::writeTextFile(chosen / name, "x");
    fs::create_directories(chosen / "ggml-folder.bin");
    std::vector<std::string> mine;
    // Other search folders may hold models of their own, so only those under the chosen folder are
    // compared.
    for (const std::string& model : listSpeechModels())
        if (model.rfind(chosen.string(), 0) == 0) mine.push_back(model);
    // Folder order comes first, then the name: ggml-a.bin precedes ggml-base.en.bin although it
    // was written after it.
    const std::vector<std::string> expected = {chosen.string() + "/ggml-small.bin",
                                               chosen.string() + "/models/ggml-a.bin",
                                               chosen.string() + "/models/ggml-base.en.bin"};
    EXPECT_EQ(mine, expected);

    // Each script added below sits in an earlier search folder than the one before and must win.
    // The last step shows that the folder outweighs the name: `main` in the chosen folder beats
    // `whisper-cli` in models/. A found path must not be remembered between these calls.
    media_test::writeScript(chosen / "bin/main", "echo usage");
    EXPECT_EQ(findWhisperCli(), chosen.string() + "/bin/main");
    media_test::writeScript(chosen / "models/whisper-cli", "echo usage");
    EXPECT_EQ(findWhisperCli(), chosen.string() + "/models/whisper-cli");
    media_test::writeScript(chosen / "main", "echo usage");
    EXPECT_EQ(findWhisperCli(), chosen.string() + "/main");
}

}  // namespace
