// The export job with the real ffmpeg (and, for the message length, a stand-in
// that prints a long log): chapters, temporary files, failures and refusals.
#include "media/export_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "media/process.h"
#include "media/tool_discovery.h"
#include "tests/media/export_fixtures.h"
#include "tests/media/media_fixtures.h"
#include "tests/media/child_case.h"
#include "tests/support/temp_folder.h"

using namespace export_test;
namespace fs = std::filesystem;

namespace {

// Reads the bytes as they are, without newline translation, so that comparisons are exact. A file
// that cannot be opened reads as empty text.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A timeline without clips, so that a chapter test depends on nothing but the markers and the
// frame rate.
Timeline withMarkers(std::vector<Marker> markers) {
    Timeline tl = soundTimeline({});
    tl.markers = std::move(markers);
    return tl;
}

// Settings for the frames from `start` up to but not including `end`. The size equals the default
// of soundTimeline, so one RGBA frame is 256 * 144 * 4 = 147,456 bytes; a test with another
// picture size has to set both.
ExportSettings range(int64_t start, int64_t end, const fs::path& path = {}, int format = 0) {
    ExportSettings s;
    s.format = format;
    s.rangeStart = start;
    s.rangeEnd = end;
    s.path = path.string();
    s.width = 256;
    s.height = 144;
    return s;
}

}  // namespace

// Each case writes a chapters file and compares it byte for byte. A chapter runs from its marker
// to the next one, the last to the range end, and times count from the range start.
TEST(ExportChapters, FileFollowsTheMarkersInsideTheRange) {
    struct Case {
        const char* what;
        std::vector<Marker> markers;
        int64_t start, end;
        int num, den;
        std::string expected;  // empty: no file
    };
    const std::string head = ";FFMETADATA1\n";
    // Builds one expected chapter in milliseconds. The title goes in as given, so the cases spell
    // out the escaped form themselves.
    auto chapter = [](int start, int end, const std::string& title) {
        return "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(start) + "\nEND=" + std::to_string(end) +
               "\ntitle=" + title + "\n";
    };
    // With the range starting at frame 25, the marker at 75 lies (75 - 25) / 25 = 2 s in. At
    // 30000/1001 fps frame 1 is at 33.37 ms and frame 2 at 66.73 ms, giving 33 and 67. At 16 fps
    // frame 1 is at 62.5 ms, which becomes 63.
    const std::vector<Case> cases = {
        {"two markers", {{0, "Intro"}, {50, "Main"}}, 0, 100, 25, 1,
         head + chapter(0, 2000, "Intro") + chapter(2000, 4000, "Main")},
        {"sorted by frame, range start shifts", {{75, "b"}, {30, "a"}}, 25, 100, 25, 1,
         head + chapter(200, 2000, "a") + chapter(2000, 3000, "b")},
        {"two at one frame: the first lasts a millisecond", {{10, "x"}, {10, "y"}}, 0, 20, 25, 1,
         head + chapter(400, 401, "x") + chapter(400, 800, "y")},
        {"escaping", {{0, "a=b;c"}, {1, "#1\\2\nnext"}}, 0, 2, 25, 1,
         head + chapter(0, 40, "a\\=b\\;c") + chapter(40, 80, "\\#1\\\\2\\\nnext")},
        {"at the range end or before its start: none", {{100, "end"}, {4, "before"}}, 5, 100, 25, 1, ""},
        {"no markers", {}, 0, 100, 25, 1, ""},
        {"milliseconds at 30000/1001", {{1, "one"}}, 0, 2, 30000, 1001, head + chapter(33, 67, "one")},
        {"halves round away from zero", {{1, "h"}}, 0, 2, 16, 1, head + chapter(63, 125, "h")},
        {"a denominator of 0 counts as 25", {{0, "z"}}, 0, 25, 30, 0, head + chapter(0, 1000, "z")},
    };
    for (const Case& c : cases) {
        test_support::TempFolder folder;
        Timeline tl = withMarkers(c.markers);
        tl.frameRate = {c.num, c.den};
        const fs::path path = folder.file("chapters.txt");
        // The return value and the existence of the file are checked apart: without a chapter in
        // the range the function has to return false and also leave no empty file behind.
        const bool written = writeChaptersFile(tl, range(c.start, c.end), path.string());
        EXPECT_EQ(written, !c.expected.empty()) << c.what;
        EXPECT_EQ(fs::exists(path), !c.expected.empty()) << c.what;
        if (written) {
            EXPECT_EQ(readText(path), c.expected) << c.what;
        }
    }
    // A file that cannot be made.
    EXPECT_FALSE(writeChaptersFile(withMarkers({{0, "a"}}), range(0, 10), "/nonexistent-folder/chapters.txt"));
}

TEST(ExportChapters, FailedWritesReportFalse) {
    // A file size limit of a few bytes, in a child of its own, makes the write fail part-way.
    if (!inChild()) {
        // The parent only prepares a folder and starts this same test again as a child; the size
        // limit would otherwise hold for every later test in the process.
        test_support::TempFolder folder;
        test_support::ChildOptions options;
        options.setEnv = {{"OXTALINE_CHAPTERS_PATH", folder.file("c.txt").string()}};
        return runInChild(options);
    }
    // By default this signal ends a process that exceeds its file size limit. Ignored, it lets the
    // write fail with an error that the function can report.
    signal(SIGXFSZ, SIG_IGN);
    // The header line takes 13 bytes, so a limit of 16 cuts the file off inside the first chapter.
    struct rlimit limit {16, 16};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // A text this short can sit in a stream's buffer until it is flushed or closed, so an error
    // that shows up only then has to count as well.
    EXPECT_FALSE(writeChaptersFile(withMarkers({{0, "a long enough title"}}), range(0, 10),
                                   std::getenv("OXTALINE_CHAPTERS_PATH")));
}

TEST(ExportJob, ChaptersReachMp4MovMkvAndM4aButNotWebm) {
    test_support::TempFolder folder;
    const auto clip = makePictureClip(folder.path(), 256, 144, 20);
    const auto frames = bottomUpFrames(clip, 256, 144, 20);
    Timeline tl = soundTimeline({soundClip(clip.string(), 0, 20)});
    // The markers are out of order on purpose, and the one at frame 30 lies beyond the range of 20
    // frames, so two chapters are expected. The equals sign checks that ffmpeg undoes the
    // escaping.
    tl.markers = {{10, "Second"}, {0, "First = one"}, {30, "outside"}};
    for (int format : {0, 2, 18, 26, 9}) {
        SCOPED_TRACE(formatName(format));
        ExportSettings s = range(0, 20, folder.file(std::string("out.") + formatExtension(format)), format);
        exportSettingsFromJson(nlohmann::json{{"format", format}}, s);
        runExport(tl, s, frames);
        // runExport's fatal assertions end only runExport, so the loop has to stop here before it
        // probes a file that may not exist.
        if (HasFatalFailure()) return;
        const nlohmann::json chapters = probeExport(s.path)["chapters"];
        // This is the WebM case: the export must still succeed with markers present, but carry no
        // chapters.
        if (format == 9) {
            EXPECT_TRUE(chapters.empty());
            continue;
        }
        ASSERT_EQ(chapters.size(), 2u);
        EXPECT_EQ(chapters[0]["tags"]["title"], "First = one");
        EXPECT_EQ(chapters[1]["tags"]["title"], "Second");
        // The second marker is at frame 10 and the range ends at 20: 10 / 25 = 0.4 s and 20 / 25 =
        // 0.8 s.
        EXPECT_NEAR(std::stod(chapters[1]["start_time"].get<std::string>()), 0.4, 0.001);
        EXPECT_NEAR(std::stod(chapters[1]["end_time"].get<std::string>()), 0.8, 0.001);
    }
}

TEST(ExportJob, FinishAndCancelRemoveTheirFilesAndCancelLeavesNoOutput) {
    test_support::TempFolder folder;
    const auto clip = makePictureClip(folder.path(), 256, 144, 10);
    const auto frames = bottomUpFrames(clip, 256, 144, 10);
    Timeline tl = soundTimeline({soundClip(clip.string(), 0, 10)});
    tl.markers = {{0, "Start"}};
    // The folder for logs and chapter files is shared by the jobs of this process. The checks for
    // emptiness below therefore also need earlier tests to have cleaned up after themselves.
    const fs::path temp = privateTempFolder();

    ExportJob job;
    std::string error;
    ExportSettings s = range(0, 10, folder.file("done.mp4"));
    ASSERT_TRUE(startExport(job, tl, s, error)) << error;
    EXPECT_TRUE(fs::exists(job.logPath));
    EXPECT_TRUE(fs::exists(job.chaptersPath));
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(job.logPath.rfind(temp.string(), 0), 0u) << job.logPath;
    for (const auto& f : frames) ASSERT_TRUE(job.writeFrame(f.data(), f.size()));
    ASSERT_TRUE(job.finish(error)) << error;
    EXPECT_FALSE(fs::exists(job.logPath));
    EXPECT_FALSE(fs::exists(job.chaptersPath));
    EXPECT_TRUE(fs::is_empty(temp));

    // A long export cancelled part-way: ffmpeg has created the file it
    // writes, which goes with the cancel; nothing takes the chosen name.
    ExportSettings longer = range(0, 1000, folder.file("cancelled.mp4"));
    ASSERT_TRUE(startExport(job, tl, longer, error)) << error;
    // Copied before the cancel, so that the later checks do not depend on what the job keeps in
    // its fields afterwards.
    const std::string written = job.partialPath;
    EXPECT_EQ(fs::path(written).parent_path(), folder.path()) << written;
    // The working name keeps the extension because ffmpeg chooses the container by it when no
    // format is named.
    EXPECT_EQ(fs::path(written).extension(), ".mp4") << written;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // When ffmpeg creates its output is not fixed, so the ten frames are sent over and over until
    // the file appears or 20 seconds have passed.
    while (!fs::exists(written) && std::chrono::steady_clock::now() < deadline) {
        for (const auto& f : frames) ASSERT_TRUE(job.writeFrame(f.data(), f.size()));
    }
    ASSERT_TRUE(fs::exists(written));
    EXPECT_FALSE(fs::exists(longer.path));
    job.cancel();
    // The cancel must have ended the process by the time it returns; a live ffmpeg could still
    // write to the folder.
    EXPECT_FALSE(job.process.running);
    EXPECT_FALSE(fs::exists(written));
    EXPECT_FALSE(fs::exists(longer.path));
    // The source clip lives in the same folder, so it is expected beside the finished export and
    // nothing else is.
    EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"done.mp4", fs::path(clip).filename().string()}));
    EXPECT_TRUE(fs::is_empty(temp));
}

// An export over an earlier file replaces it only when ffmpeg succeeds: a
// cancel part-way and an encoder option ffmpeg refuses each leave the
// earlier file byte for byte, with nothing else left in the folder; a success replaces it (keeping its permissions), and a
// chosen name that is a link replaces the file the link names.
TEST(ExportJob, AnEarlierFileIsReplacedOnlyWhenFfmpegSucceeds) {
    test_support::TempFolder folder;
    const auto clip = makePictureClip(folder.path(), 256, 144, 10);
    const auto frames = bottomUpFrames(clip, 256, 144, 10);
    const Timeline tl = soundTimeline({});
    const std::string earlier = "an earlier export, not to be lost";
    enum End { kCancel, kFinish };
    struct Case {
        const char* what;
        int64_t frames;      // the range's length
        const char* extra;   // the user's extra options
        End end;
        // Whether the earlier file gives way to the export. For a case that finishes, it is also
        // the value finish has to return.
        bool replaced;
        bool throughLink;
    };
    const Case cases[] = {
        {"cancelled part-way", 1000, "", kCancel, false, false},
        {"an encoder option ffmpeg refuses", 10, "-profile:v no_such_profile", kFinish, false, false},
        {"finished", 10, "", kFinish, true, false},
        {"finished through a link", 10, "", kFinish, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder out;
        const fs::path file = out.file("export1.mp4");
        {
            // The stream is a temporary that closes at the end of this statement, so the text is
            // on file before the export starts.
            std::ofstream(file, std::ios::binary) << earlier;
        }
        // Read and write for the owner and read for the group, 0640, is unlike what a new file
        // usually gets, so a replacement that lost the old permissions would show.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::path chosen = file;
        if (c.throughLink) {
            chosen = out.file("link.mp4");
            fs::create_symlink(file, chosen);
        }
        ExportJob job;
        std::string error;
        ExportSettings s = range(0, c.frames, chosen);
        s.extraArgs = c.extra;
        // A failure is recorded without leaving the test, so the remaining cases still run.
        if (!startExport(job, tl, s, error)) {
            ADD_FAILURE() << error;
            continue;
        }
        // Ten frames go through the pipe: ffmpeg has opened its output by then.
        for (const auto& f : frames)
            if (!job.writeFrame(f.data(), f.size())) break;
        // A refused option can end ffmpeg while frames are still being sent, which is why a failed
        // write above only ends the sending. The verdict comes from finish.
        if (c.end == kCancel) {
            job.cancel();
        } else {
            EXPECT_EQ(job.finish(error), c.replaced) << error;
        }
        // The link is a directory entry of its own and must still be listed after an export
        // through it.
        std::vector<std::string> expected{"export1.mp4"};
        if (c.throughLink) expected.push_back("link.mp4");
        EXPECT_EQ(filesIn(out.path()), expected) << "no partly written file is left";
        if (c.replaced) {
            // The probe reads the target and not the chosen name, so in the link case it proves
            // that the new data went to the file behind the link.
            const nlohmann::json report = probeExport(file);
            ASSERT_FALSE(report["streams"].empty());
            // ffprobe gives counts as JSON strings, hence the comparison with text.
            EXPECT_EQ(report["streams"][0]["nb_read_frames"], "10");
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            if (c.throughLink) {
                // Renaming a finished file onto the chosen name would put a regular file in place
                // of the link; this catches that.
                EXPECT_TRUE(fs::is_symlink(chosen));
            }
        } else {
            EXPECT_EQ(readText(file), earlier);
        }
    }
}

TEST(ExportJob, FfmpegFailuresCarryTheStartOfItsLog) {
    test_support::TempFolder folder;
    // The real ffmpeg refusing an option of the user's.
    ExportJob job;
    std::string error;
    ExportSettings s = range(0, 100, folder.file("out.wav"), 23);
    s.extraArgs = "-no_such_option 1";
    // Starting succeeds although the option is wrong, because ffmpeg itself has to read its
    // arguments first. The refusal shows up in finish, through the exit code and the log.
    ASSERT_TRUE(startExport(job, soundTimeline({}), s, error)) << error;
    EXPECT_FALSE(job.finish(error));
    EXPECT_EQ(error.rfind("ffmpeg failed (exit ", 0), 0u) << error;
    EXPECT_NE(error.find("): "), std::string::npos);
    EXPECT_NE(error.find("no_such_option"), std::string::npos) << error;

    // A log of 2,000 bytes: the message ends with its first 600.
    test_support::ScopedDataHome data;
    test_support::TempFolder tools;
    std::string log;
    // Each round adds ten bytes that begin with a changing digit, 200 rounds making 2,000 bytes.
    // An excerpt taken from the end of the log or cut at another length would not match below.
    for (int i = 0; i < 200; ++i) log += std::to_string(i % 10) + "abcdefghi";
    // The script answers a version query with success, so that it can pass for a working ffmpeg,
    // and fails with code 3 on any other call.
    media_test::writeScript(tools.file("ffmpeg"),
                            "if [ \"$1\" = \"-version\" ]; then echo 'ffmpeg version stand-in'; exit 0; fi\n"
                            "printf '%s' '" + log + "' >&2\nexit 3");
    setFfmpegDir(tools.path().string());
    // Makes sure that the script is the tool found; with the real ffmpeg the expectations below
    // would mean nothing.
    ASSERT_EQ(findTool("ffmpeg"), tools.file("ffmpeg").string());
    ASSERT_TRUE(startExport(job, soundTimeline({}), s, error)) << error;
    EXPECT_FALSE(job.finish(error));
    EXPECT_EQ(error, "ffmpeg failed (exit 3): " + log.substr(0, 600));
    // Clears the chosen folder again, as the setting reaches beyond this test and the script's
    // folder is about to go.
    setFfmpegDir("");
}

TEST(ExportJob, AWriteToAnEndedFfmpegFailsAndFinishGivesItsExitCode) {
    test_support::TempFolder folder;
    const auto clip = makePictureClip(folder.path(), 1920, 1080, 1);
    const auto frames = bottomUpFrames(clip, 1920, 1080, 1);
    // The loop below reads frames[0], so an empty result has to stop the test here.
    ASSERT_EQ(frames.size(), 1u);
    ExportJob job;
    std::string error;
    // ffmpeg starts normally and ends when it cannot create its output, with frames still to come.
    ExportSettings s = range(0, 250, "/nonexistent-folder/out.mp4");
    s.width = 1920;
    s.height = 1080;
    ASSERT_TRUE(startExport(job, soundTimeline({}, 1920, 1080), s, error)) << error;
    bool failed = false;
    // One frame is 1920 * 1080 * 4 = 8,294,400 bytes, far more than a pipe usually holds, so
    // writes cannot keep succeeding once the reader is gone. The write has to return false; a
    // SIGPIPE left at its default would end the test program instead.
    for (int i = 0; i < 250 && !failed; ++i) failed = !job.writeFrame(frames[0].data(), frames[0].size());
    EXPECT_TRUE(failed);
    EXPECT_FALSE(job.finish(error));
    EXPECT_EQ(error.rfind("ffmpeg failed (exit ", 0), 0u) << error;
    // A failed write alone must not be reported with a made-up success code: the message needs the
    // code ffmpeg really ended with.
    EXPECT_EQ(error.find("ffmpeg failed (exit 0)"), std::string::npos) << error;
    EXPECT_NE(error.find("nonexistent-folder"), std::string::npos) << error;
}

TEST(ExportJob, AudioOnlyExportsFinishFromTheExitCodeThePollCollected) {
    test_support::TempFolder folder;
    const auto sine = makeSine(folder.path(), 2.0);
    ExportJob job;
    std::string error;
    ExportSettings s = range(0, 50, folder.file("sound.flac"), 24);
    ASSERT_TRUE(startExport(job, soundTimeline({soundClip(sine.string(), 0, 50)}), s, error)) << error;
    EXPECT_EQ(job.process.stdinWrite, -1);  // ffmpeg reads no frames
    int code = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The poll collects the exit status, and a child can be collected only once. The result
    // therefore has to be handed to the job, since a second wait could not learn it.
    while (!job.process.poll(code) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Both fields go together: `exited` says that the code is known and `exitCode` holds it.
    // finish relies on them instead of the process.
    job.exited = true;
    job.exitCode = code;
    ASSERT_TRUE(job.finish(error)) << error;
    // finish resets the flag, so the same job can start another export without taking over the old
    // result.
    EXPECT_FALSE(job.exited);
    // 50 frames at 25 fps are 2.0 s of sound.
    EXPECT_NEAR(std::stod(probeExport(s.path)["format"]["duration"].get<std::string>()), 2.0, 0.01);

    // The stored code is the result; the job does not wait again.
    ASSERT_TRUE(startExport(job, soundTimeline({}), s, error)) << error;
    while (!job.process.poll(code)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    job.exited = true;
    // A code that differs from the real one shows which of the two finish uses. This run logged
    // nothing, so the message ends right after the colon.
    job.exitCode = 7;
    EXPECT_FALSE(job.finish(error));
    EXPECT_EQ(error, "ffmpeg failed (exit 7): ");
}

TEST(ExportJob, RefusalsStartNothingAndWriteNothing) {
    test_support::TempFolder folder;
    const auto sine = makeSine(folder.path(), 1.0);
    const fs::path temp = privateTempFolder();
    struct Case {
        const char* what;
        Timeline timeline;
        ExportSettings settings;
        std::vector<AudioMixItem> items;
        std::string error;  // empty: it starts
    };
    // A DNxHR export of two frames in the given size, used on both sides of the smallest size
    // allowed.
    auto dnx = [&](int w, int h) {
        ExportSettings s = range(0, 2, folder.file("dnx.mov"), 15);
        s.width = w;
        s.height = h;
        return s;
    };
    Timeline badRate = soundTimeline({});
    badRate.frameRate = {0, 1};
    Timeline missing = soundTimeline({soundClip("/nonexistent-folder/gone.wav", 0, 10)});
    // A marker gives this export a chapters file to write, so the check for an empty temporary
    // folder would notice one made before the missing media was found.
    missing.markers = {{0, "m"}};
    Timeline folderClip = soundTimeline({soundClip(folder.path().string(), 0, 10)});
    Timeline mutedMissing = soundTimeline({soundClip("/nonexistent-folder/gone.wav", 0, 10)});
    mutedMissing.tracks[0].clips[0].muted = true;
    // The item ends at 1.0 and its file does not exist. The range from 0 to 50 covers it and must
    // be refused; the range from 50 to 60 begins at 2 s, after its end, and must start.
    AudioMixItem item;
    item.path = "/nonexistent-folder/nested.wav";
    item.end = 1.0;
    std::vector<Case> cases;
    cases.push_back({"DNxHR below 256 x 120", soundTimeline({}), dnx(200, 200), {},
                     "DNxHR needs a picture of at least 256 x 120"});
    // Width and height each have a limit: here the width is just enough and the height is one
    // short.
    cases.push_back({"DNxHR height below 120", soundTimeline({}), dnx(256, 119), {},
                     "DNxHR needs a picture of at least 256 x 120"});
    cases.push_back({"frame rate of 0", badRate, range(0, 10, folder.file("a.mp4")), {},
                     "the timeline's frame rate is not valid"});
    cases.push_back({"missing clip media", missing, range(0, 10, folder.file("a.mp4")), {},
                     "file not found: /nonexistent-folder/gone.wav"});
    cases.push_back({"a folder as clip media", folderClip, range(0, 10, folder.file("a.mp4")), {},
                     "not a regular file: " + folder.path().string()});
    cases.push_back({"missing item media", soundTimeline({}), range(0, 50, folder.file("a.mp4")), {item},
                     "file not found: /nonexistent-folder/nested.wav"});
    cases.push_back({"a muted clip's media is not read", mutedMissing, range(0, 1, folder.file("a.wav"), 23), {}, ""});
    cases.push_back({"an item outside the range is not read", soundTimeline({}),
                     range(50, 60, folder.file("b.wav"), 23), {item}, ""});
    for (Case& c : cases) {
        ExportJob job;
        std::string error;
        // An empty expected error stands for a case that starts. Such an export must then also
        // finish, which shows that the unreadable media was left out of ffmpeg's inputs.
        const bool started = startExport(job, c.timeline, c.settings, error, c.items);
        EXPECT_EQ(started, c.error.empty()) << c.what << ": " << error;
        if (started) {
            EXPECT_TRUE(job.finish(error)) << c.what << ": " << error;
        } else {
            EXPECT_EQ(error, c.error) << c.what;
            EXPECT_FALSE(job.process.running);
        }
        // Holds for both outcomes: a refusal has created no log or chapters file, and a finished
        // export has removed its own.
        EXPECT_TRUE(fs::is_empty(temp)) << c.what;
        EXPECT_FALSE(fs::exists(c.settings.path) && !started) << c.what;
    }

    // The smallest DNxHR picture starts and encodes.
    const auto clip = makePictureClip(folder.path(), 256, 120, 2);
    // Exactly 256 x 120 is accepted, so the limits include the values they name.
    ExportSettings smallest = dnx(256, 120);
    runExport(soundTimeline({}, 256, 120), smallest, bottomUpFrames(clip, 256, 120, 2));
    // ffmpeg has one codec for DNxHD and DNxHR, and ffprobe reports both under this name.
    EXPECT_EQ(probeExport(smallest.path)["streams"][0]["codec_name"], "dnxhd");
}

TEST(ExportJob, RelativeClipPathsReachFfmpegAsAbsolutePaths) {
    // A file whose name looks like a protocol is still read as a file.
    test_support::TempFolder folder;
    // ffmpeg takes "concat:" at the start of an input as a protocol. An absolute path begins with
    // a slash and cannot be mistaken for one, so the clip is found only if its path was made
    // absolute.
    makeSine(folder.path(), 1.0, "concat:tone.wav");
    // The clip's path is relative to the working folder, which has to stay in place until the
    // export has started.
    test_support::ScopedWorkingFolder cwd(folder.path());
    ExportSettings s = range(0, 25, folder.file("out.wav"), 23);
    // The source is mono, and a mono export keeps its level free of any change from mixing
    // channels.
    s.channels = 1;
    runExport(soundTimeline({soundClip("concat:tone.wav", 0, 25)}), s, {});
    // A sine of amplitude 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354. The first and
    // last tenth of a second are left out to keep clear of the edges.
    EXPECT_NEAR(rms(decodeSound(s.path, 48000), 48000, 0.1, 0.9), 0.5 / std::sqrt(2.0), 0.02);
}

TEST(ExportJob, NoFfmpegCreatesNoTemporaryFile) {
    // A fresh child, so no ffmpeg path is remembered from earlier tests.
    if (!inChild()) {
        // PATH names an empty folder, and the data folder is new as well, so neither the search
        // path nor a saved setting can lead to an ffmpeg.
        test_support::TempFolder emptyPath, data, tmp;
        test_support::ChildOptions options;
        options.setEnv = {{"PATH", emptyPath.path().string()}, {"XDG_DATA_HOME", data.path().string()},
                          {"TMPDIR", tmp.path().string()}};
        return runInChild(options);
    }
    ExportJob job;
    std::string error;
    Timeline tl = soundTimeline({});
    // With a marker there would be a chapters file to write, so its absence shows that ffmpeg is
    // looked for first.
    tl.markers = {{0, "m"}};
    EXPECT_FALSE(startExport(job, tl, range(0, 10, "/videos/never.mp4"), error));
    EXPECT_EQ(error, "ffmpeg not found (Video > FFmpeg location...)");
    const std::string temp = privateTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_TRUE(job.logPath.empty());
    EXPECT_TRUE(job.chaptersPath.empty());
}

// A process that has ended and been reaped: no process has its id now.
std::string endedProcessId() {
    Process ended;
    std::string error;
    EXPECT_TRUE(ended.start({"true"}, false, false, "", error)) << error;
    // The id is read while the process is still held, before the wait gives it up.
    const std::string id = std::to_string(ended.process);
    // An ended process keeps its id until it is waited for, so only after this does the id stand
    // for nothing.
    EXPECT_EQ(ended.wait(), 0);
    return id;
}

// Sets a file's modification time `days` into the past.
void ageFile(const fs::path& path, double days) {
    // Goes through seconds as a double so that fractions of a day survive: 6.9 days are 596,160 s.
    fs::last_write_time(path, fs::file_time_type::clock::now() -
                                  std::chrono::duration_cast<fs::file_time_type::duration>(
                                      std::chrono::duration<double>(days * 24 * 3600)));
}

// Only a regular file named exactly as an export in progress names it goes:
// of this machine's and pid namespace's maker when its process no longer
// runs, of another maker or of the earlier name form without one only when
// nothing has written to it for seven days. This process's own, a running
// one's, and every other name stay.
TEST(ExportJob, AnAbandonedExportFileGoesAndNothingElse) {
    test_support::TempFolder folder, elsewhere;
    const std::string gone = endedProcessId();
    const std::string self = std::to_string(getpid());
    const std::string mine = exportMakerId();
    // The id has a fixed form, 16 lowercase hexadecimal digits, which the names below vary to make
    // near misses.
    ASSERT_EQ(mine.size(), 16u);
    ASSERT_EQ(mine.find_first_not_of("0123456789abcdef"), std::string::npos) << mine;
    // Takes a second value if the first happens to be this machine's own, so that `other` is
    // always a different maker.
    const std::string other = mine == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
    struct Case {
        std::string name;
        double ageDays;
        // Whether the file is expected to be gone after the sweep.
        bool removed;
    };
    // Ages of 6.9 and 7.1 days lie on either side of the seven-day limit, and 0 is a file just
    // written. Process 1 stands for one that runs but belongs to someone else as a rule, so not
    // being allowed to signal it must not count as its being gone. Names that must stay are mostly
    // 30 days old, so that only their form can protect them.
    const Case cases[] = {
        {"oxtaline_" + gone + "_0_" + mine + "_export.mp4", 0, true},
        {"oxtaline_" + gone + "_17_" + mine + "_export.MOV", 0, true},
        {"oxtaline_" + gone + "_3_" + mine + "_export.webm", 30, true},
        {"oxtaline_" + self + "_0_" + mine + "_export.mp4", 30, false},  // this process's own
        {"oxtaline_1_0_" + mine + "_export.mp4", 30, false},             // a process that runs
        // Another maker's file: its process may run where no pid of it can be seen.
        {"oxtaline_" + gone + "_0_" + other + "_export.mp4", 0, false},
        {"oxtaline_" + gone + "_1_" + other + "_export.flac", 6.9, false},
        {"oxtaline_" + self + "_2_" + other + "_export.mp4", 7.1, true},
        {"oxtaline_1_3_" + other + "_export.mp4", 30, true},
        // The earlier form, without a maker: the same.
        {"oxtaline_" + gone + "_0_export.mp4", 0, false},
        {"oxtaline_" + gone + "_1_export.mkv", 6.9, false},
        {"oxtaline_" + gone + "_2_export.mov", 7.1, true},
        // Not such names, however old.
        {"oxtaline_" + gone + "_0_" + mine + "_export.mp4.part", 30, false},
        {"oxtaline_" + gone + "_0_" + mine + "_export.", 30, false},
        {"oxtaline_" + gone + "_0_" + mine + "_export.a-b", 30, false},
        {"oxtaline_" + gone + "_0_" + mine + "_export_mp4", 30, false},
        {"oxtaline_" + gone + "_0_" + mine.substr(1) + "_export.mp4", 30, false},
        {"oxtaline_" + gone + "_0_" + mine + "0_export.mp4", 30, false},
        {"oxtaline_" + gone + "_0_0123456789ABCDEF_export.mp4", 30, false},
        {"oxtaline_" + gone + "_0__export.mp4", 30, false},
        {"oxtaline_" + gone + "__export.mp4", 30, false},
        {"oxtaline_" + gone + "_x_export.mp4", 30, false},
        {"oxtaline__0_export.mp4", 30, false},
        {"oxtaline_0_0_export.mp4", 30, false},
        {"oxtaline_0" + gone + "_0_export.mp4", 30, false},
        {"oxtaline_-" + gone + "_0_export.mp4", 30, false},
        {"oxtaline_99999999999999999999_0_export.mp4", 30, false},
        {"my_oxtaline_" + gone + "_0_export.mp4", 30, false},
        {"oxtaline_" + gone + "_0_chapters.txt", 30, false},
        {"oxtaline_" + gone + "_0_export.abcdefghijklmnopq", 30, false},  // longer than an export's extension
    };
    for (const Case& c : cases) {
        test_support::writeTextFile(folder.file(c.name), "x");
        // The age is set after the writing, because writing would set the time to now again.
        if (c.ageDays > 0) ageFile(folder.file(c.name), c.ageDays);
    }
    // A folder and a link under such a name stay, and so does the link's file.
    fs::create_directory(folder.file("oxtaline_" + gone + "_1_" + mine + "_export.mp4"));
    // The target is kept outside the swept folder and is old, so neither its place nor a recent
    // time would explain a link being spared.
    const auto target = elsewhere.file("kept.mp4");
    test_support::writeTextFile(target, "kept");
    ageFile(target, 30);
    fs::create_symlink(target, folder.file("oxtaline_" + gone + "_2_" + mine + "_export.mp4"));
    fs::create_symlink(target, folder.file("oxtaline_" + gone + "_3_export.mp4"));

    removeAbandonedExports(folder.path().string());
    for (const Case& c : cases) EXPECT_EQ(fs::exists(folder.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(folder.file("oxtaline_" + gone + "_1_" + mine + "_export.mp4")));
    // Asks about the link itself; a plain test for existence would follow it and report on the
    // target.
    EXPECT_TRUE(fs::is_symlink(folder.file("oxtaline_" + gone + "_2_" + mine + "_export.mp4")));
    EXPECT_TRUE(fs::is_symlink(folder.file("oxtaline_" + gone + "_3_export.mp4")));
    EXPECT_EQ(test_support::readTextFile(target), "kept");
    removeAbandonedExports(folder.file("no such folder").string());  // nothing to look into, nothing happens
}

// The maker named by a copy of this test program started in a pid namespace
// of its own (and a user namespace, which lets an ordinary user make one);
// empty when the system allows no such namespace here.
std::string makerInAnotherPidNamespace() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    // Everything the children use is made before the fork: only calls that
    // are safe in the child of a program with threads run after it.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=ExportJob.HelperPrintsItsExportMaker";
    std::vector<std::string> environment = {"OXTALINE_PRINT_EXPORT_MAKER=1"};
    // The whole environment is passed on behind the added variable, so the copy finds its
    // libraries and folders as this program does.
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    // The pointers are taken only once the list of strings is complete, since a growing vector
    // moves its strings. The null pointer after them marks the end for execle.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        // The caller stays in its old pid namespace; only children it makes afterwards enter the
        // new one. That is why a second fork follows. Code 3 tells the parent that the system
        // refused.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) ::_exit(3);
        const pid_t inner = ::fork();  // the first process of the new namespace
        if (inner == 0) {
            ::execle(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr), envp.data());
            ::_exit(4);
        }
        int status = 0;
        // The middle process waits and passes on the inner one's exit code, so one status covers
        // the whole chain. It leaves by _exit, which does not flush output buffers copied from the
        // parent.
        if (inner < 0 || ::waitpid(inner, &status, 0) != inner) ::_exit(5);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 6);
    }
    ::close(pipeFds[1]);
    std::string out;
    char block[512];
    // The parent has closed its own writing end, so a read returns 0 once both children are done;
    // otherwise the loop would wait for ever. A read broken off by a signal is repeated.
    for (ssize_t got; (got = ::read(pipeFds[0], block, sizeof block)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        out.append(block, static_cast<size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Any failure along the chain gives a code other than 0 and so an empty result, which the
    // caller takes as a reason to skip.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const size_t at = out.find("maker ");
    // The copy also prints gtest's own lines, so the id is found by its label: 6 characters of
    // "maker " and then 16 digits.
    return at == std::string::npos ? std::string() : out.substr(at + 6, 16);
}

TEST(ExportJob, HelperPrintsItsExportMaker) {
    if (!std::getenv("OXTALINE_PRINT_EXPORT_MAKER"))
        GTEST_SKIP() << "runs only as the child of AnotherNamespacesExportInProgressSurvivesTheNextExport";
    // The label and the order of the fields are what makerInAnotherPidNamespace searches for, so
    // both have to change together.
    std::printf("maker %s pid %d\n", exportMakerId().c_str(), static_cast<int>(getpid()));
    std::fflush(stdout);
}

// A program in a pid namespace of its own (a sandbox, a container) writes its
// export in progress into a folder; its pid means nothing here. An export
// from this namespace into the same folder leaves that file alone, and still
// removes the file this namespace's killed process left.
TEST(ExportJob, AnotherNamespacesExportInProgressSurvivesTheNextExport) {
    const std::string theirs = makerInAnotherPidNamespace();
    if (theirs.empty()) GTEST_SKIP() << "no pid namespace can be made here";
    // Equal ids would make files from the two namespaces impossible to tell apart.
    ASSERT_NE(theirs, exportMakerId()) << "another pid namespace names itself as this one";

    // The source clip gets a folder of its own, so the listing of `out` shows nothing but exports.
    test_support::TempFolder out, media;
    const std::string gone = endedProcessId();
    // The id in this name belongs to no process here, so a check of the id alone would delete the
    // file. Only the maker in the name, together with its recent time, protects it.
    const std::string inProgress = "oxtaline_" + gone + "_0_" + theirs + "_export.flac";
    const std::string abandoned = "oxtaline_" + gone + "_1_" + exportMakerId() + "_export.mp4";
    test_support::writeTextFile(out.file(inProgress), "their sound so far");
    test_support::writeTextFile(out.file(abandoned), "left by a killed export");

    const auto clip = makePictureClip(media.path(), 256, 144, 5);
    const auto frames = bottomUpFrames(clip, 256, 144, 5);
    ExportJob job;
    std::string error;
    ASSERT_TRUE(startExport(job, soundTimeline({}), range(0, 5, out.file("short.mp4")), error)) << error;
    for (const auto& f : frames) ASSERT_TRUE(job.writeFrame(f.data(), f.size()));
    ASSERT_TRUE(job.finish(error)) << error;
    // The abandoned file with this namespace's maker is gone, although it is just as new as the
    // one that stays.
    EXPECT_EQ(filesIn(out.path()), (std::vector<std::string>{inProgress, "short.mp4"}));
    EXPECT_EQ(test_support::readTextFile(out.file(inProgress)), "their sound so far");
}

// A copy of this test program exports into a folder and is killed part-way:
// its ffmpeg ends with it (killed, not finishing the file on its own), and
// the file it was writing goes at the next export into that folder.
TEST(ExportJob, AKilledProgramTakesItsFfmpegAlongAndItsFileGoesAtTheNextExport) {
    test_support::TempFolder out, tmp, data, media;
    const media_test::ScopedSubreaper reaper;  // ffmpeg, orphaned, becomes our child
    test_support::ChildOptions options;
    options.setEnv = {{"OXTALINE_EXPORT_UNTIL_KILLED", out.path().string()},
                      {"TMPDIR", tmp.path().string()},
                      {"XDG_DATA_HOME", data.path().string()}};
    // The returned number is the signal to send, 0 meaning none. Output can arrive in pieces, so
    // the kill waits for the line's end; an earlier one could cut off the path that is read below.
    options.onOutput = [](const std::string& text) {
        const size_t at = text.find("ffmpeg ");
        return at != std::string::npos && text.find('\n', at) != std::string::npos ? SIGKILL : 0;
    };
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto result = test_support::runChild({self, "--gtest_filter=ExportJob.HelperExportsUntilKilled"}, options);
    // Shows that the child was ended by the kill and had not already failed or run out of time.
    ASSERT_EQ(result.signal, SIGKILL) << result.out << result.err;
    const size_t at = result.out.find("ffmpeg ");
    int ffmpeg = 0;
    char partial[4096] = {};
    // The width of 4095 leaves room for the closing zero in the buffer of 4096. Reading stops at
    // white space, so the path must hold none.
    ASSERT_EQ(std::sscanf(result.out.c_str() + at, "ffmpeg %d writing %4095s", &ffmpeg, partial), 2) << result.out;
    int status = 0;
    ASSERT_TRUE(media_test::reapOrphan(ffmpeg, status)) << "ffmpeg outlived the program";
    // An ffmpeg that merely saw its input close would complete the file and exit by itself. Death
    // by SIGKILL shows that it was taken down with the program.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "ffmpeg was not ended: status " << status;
    // The file has to be there at this point, or its absence at the end would prove nothing about
    // the clean-up.
    ASSERT_TRUE(fs::exists(partial)) << "the killed export left its file";
    EXPECT_EQ(fs::path(partial).parent_path(), out.path());

    // The next export into that folder.
    const auto clip = makePictureClip(media.path(), 256, 144, 10);
    const auto frames = bottomUpFrames(clip, 256, 144, 10);
    ExportJob job;
    std::string error;
    ASSERT_TRUE(startExport(job, soundTimeline({}), range(0, 10, out.file("next.mp4")), error)) << error;
    for (const auto& f : frames) ASSERT_TRUE(job.writeFrame(f.data(), f.size()));
    ASSERT_TRUE(job.finish(error)) << error;
    // The killed child's file has a maker of this namespace and the id of an ended process, so it
    // goes without waiting seven days.
    EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"next.mp4"});
}

TEST(ExportJob, HelperExportsUntilKilled) {
    const char* folder = std::getenv("OXTALINE_EXPORT_UNTIL_KILLED");
    if (!folder)
        GTEST_SKIP() << "runs only as the child of AKilledProgramTakesItsFfmpegAlongAndItsFileGoesAtTheNextExport";
    static ExportJob job;  // never finished here
    std::string error;
    // 100,000 frames at 25 fps are 4,000 s of picture, so the export is not expected to reach its
    // end before the kill.
    ASSERT_TRUE(startExport(job, soundTimeline({}), range(0, 100000, fs::path(folder) / "long.mp4"), error)) << error;
    const std::vector<uint8_t> frame(256 * 144 * 4, 90);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool told = false;
    // Frames keep flowing after the message too, so ffmpeg is in the middle of its work when the
    // signal arrives. The deadline ends the child if no signal comes.
    while (std::chrono::steady_clock::now() < deadline && job.writeFrame(frame.data(), frame.size())) {
        // The message waits until the file exists, because the parent kills on reading it and then
        // expects to find that file.
        if (told || !fs::exists(job.partialPath)) continue;
        // The parent reads this line with sscanf and waits for its line break, so the wording has
        // to match on both sides.
        std::printf("ffmpeg %d writing %s\n", static_cast<int>(job.process.process), job.partialPath.c_str());
        // Output to a pipe is held in a buffer; without the flush the parent might never see the
        // line and so never send the signal.
        std::fflush(stdout);
        told = true;
    }
    // Reached only when a write fails or the 60 seconds run out; either way the kill did not come
    // in time.
    ADD_FAILURE() << "not killed";
}
