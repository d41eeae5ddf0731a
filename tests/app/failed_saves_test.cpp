// Every writer of the program against a disk that fails the write (the file
// size limit of the process stands in for a full disk): each reports the
// failure to its caller or on the status line, keeps its own message text,
// and puts the path with the system's reason on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "film/builder/profile_writers.h"
#include "grade/cube_lut.h"
#include "grade/image_write.h"
#include "grade/project_file.h"
#include "grade/xmp_sidecar.h"
#include "graphics/anim_presets.h"
#include "lens/lens_database.h"
#include "media/subtitle_file.h"
#include "media/zip_reader.h"
#include "platform/pref_file_path.h"
#include "platform/safe_write.h"
#include "tests/grade/file_limit.h"
#include "tests/media/zip_fixtures.h"
#include "tests/support/temp_folder.h"
#include "timeline/keys/ease_presets.h"
#include "video_ui/captions/caption_looks.h"
#include "video_ui/video_mode.h"

namespace {

// Standard error, read from a pipe while the object lives (a pipe, so the file
// size limit does not reach it).
class CapturedStderr {
public:
    // The flush sends text buffered before the capture to the real standard error, so it can't
    // turn up in the pipe. If no pipe can be made, `saved` stays -1, output goes where it went
    // before, and text() returns an empty string.
    CapturedStderr() {
        std::fflush(stderr);
        // Nothing reads the pipe until text() runs. With a non-blocking pipe, a writer that says
        // more than the pipe holds loses the excess instead of hanging the test.
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
        saved = dup(2);
        dup2(ends[1], 2);
    }
    // Puts standard error back when text() was never called; after text() the restore does nothing
    // and just the read end is left to close.
    ~CapturedStderr() {
        restore();
        close(ends[0]);
    }
    // Ends the capture before reading: with both write ends closed, the read loop meets the end of
    // the data. The pipe is drained, so a second call returns an empty string, and later output
    // goes to the real standard error.
    std::string text() {
        restore();
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
        return out;
    }

private:
    // Safe to call repeatedly, since `saved` returns to -1 after the first pass. The flush must
    // come before dup2, while descriptor 2 still leads to the pipe, or buffered text would miss
    // the capture.
    void restore() {
        std::fflush(stderr);
        if (saved < 0) return;
        dup2(saved, 2);
        close(saved);
        close(ends[1]);
        saved = -1;
    }
    int ends[2] = {-1, -1};
    int saved = -1;
};

// What a writer did: whether it said it wrote, and the text it shows the user
// or hands its caller (empty where it has none of its own).
struct Outcome {
    // Starts as true, so an outcome that no writer filled in fails the check for a reported
    // failure.
    bool written = true;
    std::string shown;
};

// One row of the table: where the file goes, how to write it, and what must be seen after the
// write fails.
struct Writer {
    const char* name;
    // The file the writer replaces inside `folder` (or in the preference folder).
    std::function<std::string(const std::filesystem::path& folder)> target;
    // Gets the path that `target` returned. Writers with a fixed place in the preference folder
    // ignore it, so their `target` has to name that same file.
    std::function<Outcome(const std::string& path)> write;
    // The writer's own text for the failure, the path put in for "%s"; null
    // where the writer returns only false and its caller shows the failure.
    const char* message;
    // The older file that the failed save must keep.
    std::string oldText = "old";
};

// Has a title, unlike the default metadata behind the older sidecar text in the table row, so the
// two saves are not of the same data.
ImageMetadata sidecarMetadata() {
    ImageMetadata metadata;
    std::snprintf(metadata.title, sizeof metadata.title, "Title");
    return metadata;
}

// Replaces the first "%s" and leaves a text without one unchanged: "Cannot write %s: File too
// large" with /t/a.json gives "Cannot write /t/a.json: File too large", while "Cannot write file:
// File too large" comes back as it is.
std::string withPath(const char* message, const std::string& path) {
    std::string text = message;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

}  // namespace

TEST(FailedSaves, EveryWriterSaysItFailedAndWhy) {
    // Lives until the end of the test because prefFilePath is called late, inside the loop, when a
    // row's `target` runs.
    test_support::ScopedDataHome home;
    // Returns a function instead of a path, since each row gets its own temporary folder that
    // doesn't exist yet while the table is built. The captured pointer stays valid because the
    // names are string literals.
    const auto inFolder = [](const char* name) {
        return [name](const std::filesystem::path& folder) { return (folder / name).string(); };
    };
    const auto inPreferences = [](const char* name) {
        return [name](const std::filesystem::path&) { return prefFilePath(name); };
    };
    const std::vector<Writer> writers = {
        {".cube export", inFolder("look.cube"),
         [](const std::string& path) {
             std::string error;
             // A grid of 2 points per side needs 2 * 2 * 2 * 3 = 24 values.
             const bool ok = writeCubeFile(path, std::vector<float>(2 * 2 * 2 * 3, 0.5f), 2, error);
             return Outcome{ok, error};
         },
         "Cannot write file: File too large"},
        {"ease presets export", inFolder("eases.json"),
         [](const std::string& path) {
             std::string message;
             const bool ok = exportEasePresets(path, {EasePreset{"Mine", kEaseLinear, kDefaultBezier, true}}, &message);
             return Outcome{ok, message};
         },
         "Cannot write %s: File too large"},
        {"the user's ease presets", inPreferences("ease_presets.json"),
         [](const std::string&) {
             std::string error;
             // Takes no path, so the row depends on its target being the file that this call
             // writes; otherwise the path expected on standard error would not match.
             const bool ok = saveUserEasePresets(&error);
             return Outcome{ok, error};
         },
         "Cannot write %s: File too large"},
        {"animation presets export", inFolder("presets.json"),
         [](const std::string& path) {
             std::string error;
             const bool ok = exportAnimPresets(path, {builtinAnimPresets().front()}, &error);
             return Outcome{ok, error};
         },
         "Cannot write %s: File too large"},
        {"the user's animation presets", inPreferences("animation_presets.json"),
         [](const std::string&) {
             userAnimPresets() = {builtinAnimPresets().front()};
             std::string error;
             const bool ok = saveUserAnimPresets(&error);
             return Outcome{ok, error};
         },
         "Cannot write %s: File too large"},
        {"profile builder profile", inFolder("stock.json"),
         [](const std::string& path) {
             std::string error;
             const bool ok = writeJsonFile(path, {{"name", "Stock"}}, error);
             return Outcome{ok, error};
         },
         "cannot write %s: File too large"},
        {"profile builder LUT", inFolder("stock.cube"),
         [](const std::string& path) {
             std::string error;
             const bool ok = writeCubeLut(path, std::vector<float>(2 * 2 * 2 * 3, 0.25f), 2, "Stock", error);
             return Outcome{ok, error};
         },
         "cannot write %s: File too large"},
        {"profile builder curve", inFolder("curve.csv"),
         [](const std::string& path) {
             std::string error;
             const bool ok = writeCurveCsv(path, Trace{{-2, -1, 0}, {0.2f, 0.8f, 1.6f}}, error);
             return Outcome{ok, error};
         },
         "cannot write %s: File too large"},
        {"project file", inFolder("a.oxproj"),
         [](const std::string& path) {
             std::string error;
             const bool ok = writeProjectFile(path, ProjectFile(), &error);
             return Outcome{ok, error};
         },
         "Cannot write file: %s (File too large)"},
        {"XMP sidecar", inFolder("photo.xmp"),
         [](const std::string& path) {
             std::string error;
             // The writer is given the photo, not the sidecar: the four characters of ".xmp" are
             // cut off and ".jpg" added, so /t/photo.xmp is passed as /t/photo.jpg and the failure
             // must still name /t/photo.xmp.
             const bool ok = writeXmpSidecar(path.substr(0, path.size() - 4) + ".jpg", sidecarMetadata(), &error);
             return Outcome{ok, error};
         },
         "Cannot write XMP: %s (File too large)", xmpSidecarText(ImageMetadata())},
        {"picture export", inFolder("picture.png"),
         [](const std::string& path) {
             std::string reason;
             // Hands back just the system's reason, without the path, so the expected text has no
             // "%s". The path is still required on standard error. The picture is 16 by 16 with 4
             // bytes for each pixel.
             const bool ok = writeImageFile(path, std::vector<uint8_t>(16 * 16 * 4, 200), 16, 16, {}, &reason);
             return Outcome{ok, reason};
         },
         "File too large"},
        {"JPEG picture export", inFolder("picture.jpg"),
         [](const std::string& path) {
             std::string reason;
             ImageWriteOptions options;
             options.format = 1;
             const bool ok = writeImageFile(path, std::vector<uint8_t>(16 * 16 * 4, 200), 16, 16, options, &reason);
             return Outcome{ok, reason};
         },
         "File too large"},
        {"SubRip export", inFolder("captions.srt"),
         [](const std::string& path) {
             std::string reason;
             const bool ok = writeSrtFile(path, {{1.0, 2.0, "Hello", -1}}, &reason);
             return Outcome{ok, reason};
         },
         "File too large"},
        {"speech settings", inPreferences("speech_settings.json"),
         [](const std::string&) {
             VideoMode video;
             std::snprintf(video.speech.whisperDir, sizeof video.speech.whisperDir, "/opt/whisper");
             video.saveSpeechSettings();
             // The outcome is read from the status line, where an empty text counts as written. A
             // new VideoMode for each row keeps the message of an earlier row out of this one.
             return Outcome{video.statusText.empty(), video.statusText};
         },
         "Cannot write %s: File too large"},
        {"export preset file", inFolder("preset.json"),
         [](const std::string& path) {
             VideoMode video;
             video.exportDialog.exportPresetName = "Mine";
             video.writeExportPresetFile(path);
             return Outcome{video.statusText.empty(), video.statusText};
         },
         "Could not write %s: File too large"},
        {"video settings", inPreferences("video_settings.json"),
         [](const std::string&) {
             VideoMode video;
             video.saveSettings();
             return Outcome{video.statusText.empty(), video.statusText};
         },
         "Cannot write %s: File too large"},
        {"export presets", inPreferences("export_presets.json"),
         [](const std::string&) {
             VideoMode video;
             video.exportDialog.userPresets.push_back({"Mine", "My presets", {{"crf", 20}}, true});
             video.saveExportPresets();
             return Outcome{video.statusText.empty(), video.statusText};
         },
         "Cannot write %s: File too large"},
        {"caption looks", inPreferences("caption_styles.json"),
         [](const std::string&) {
             VideoMode video;
             video.captionWindows.savedLooks = {captionLooks().front()};
             video.saveSavedLooks();
             return Outcome{video.statusText.empty(), video.statusText};
         },
         "Cannot write %s: File too large"},
        {"lens database folder choice", inPreferences("lensfun.txt"),
         [](const std::string&) {
             // With a null message and a fixed "not written" outcome, this row is really tested by
             // the line on standard error, the kept older file and the absence of temporary files.
             setLensDatabaseFolder("/no/such/lens/folder");
             return Outcome{false, ""};  // nothing to report to: the choice only reloads
         },
         nullptr},
        {"component unpacking", inFolder("out/ffmpeg"),
         [](const std::string& path) {
             // For /t/out/ffmpeg the unpacking folder is /t/out, and the archive lies one level
             // higher, at /t/build.zip.
             const std::filesystem::path folder = std::filesystem::path(path).parent_path();
             std::string error;
             const bool ok = unzipFfmpeg((folder.parent_path() / "build.zip").string(), folder.string() + "/", error);
             return Outcome{ok, error};
         },
         "could not write %s"},
    };

    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        test_support::TempFolder folder;
        // Made for each row, though just the unpacking row has its target in here. The folder and
        // the archive must be ready before the limit starts, or making them would fail too.
        std::filesystem::create_directories(folder.path() / "out");
        zip_test::makeZip(folder.path() / "build.zip", {{"bin/ffmpeg", std::string(4000, 'x'), false}});
        const std::string path = writer.target(folder.path());
        // The older file is written without the limit, so the comparison at the end can tell a
        // kept file from a damaged or replaced one.
        test_support::writeTextFile(path, writer.oldText);
        // Starts after the preparation, so what it holds comes from the writer.
        CapturedStderr captured;
        Outcome outcome;
        {
            // The limit applies to the whole process, so it covers nothing but the writer's call
            // and is gone before the checks read files and report.
            ScopedFileSizeLimit fullDisk(1);
            outcome = writer.write(path);
        }
        const std::string errors = captured.text();
        EXPECT_FALSE(outcome.written);
        if (writer.message) EXPECT_EQ(outcome.shown, withPath(writer.message, path));
        // Searches for the complete line with its line break, and allows other output around it.
        EXPECT_NE(errors.find("Cannot write " + path + ": File too large\n"), std::string::npos) << errors;
        EXPECT_EQ(test_support::readTextFile(path), writer.oldText);
        // Looks beside the target, where a failed replacement could leave its temporary file: the
        // row's folder, its "out" folder or the preference folder.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

// The same writers on a working disk say nothing on standard error.
TEST(FailedSaves, ASaveThatWorksSaysNothing) {
    test_support::TempFolder folder;
    CapturedStderr captured;
    EXPECT_EQ(writeFileReplacing(folder.file("a.txt").string(), "text"), WriteResult::kWritten);
    EXPECT_TRUE(writeSrtFile(folder.file("b.srt").string(), {{1.0, 2.0, "Hello", -1}}));
    // An exact comparison, unlike the search in the failing case: a single byte on standard error
    // fails the test.
    EXPECT_EQ(captured.text(), "");
}
