#include "media/tool_discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "media/component_check.h"
#include "media/components.h"
#include "media/process.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

using media_test::writeScript;
namespace fs = std::filesystem;

namespace {

const char* kFakeTool = "echo \"$0 version 9.9 fake\"; echo second line";

// Found paths are cached for the run, by tool and configured folder: an empty
// configured folder of its own gives a test searches no earlier test has
// cached, and leaves no found path under the keys later tests use.
struct FreshSearches {
    test_support::TempFolder folder;
    FreshSearches() { setFfmpegDir(folder.path().string()); }
    ~FreshSearches() { setFfmpegDir(""); }
};

// Points the search path at a folder of its own while it lives.
struct ScopedSearchPath {
    test_support::TempFolder folder;
    std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
    ScopedSearchPath() { setenv("PATH", folder.path().c_str(), 1); }
    ~ScopedSearchPath() { setenv("PATH", previous.c_str(), 1); }
};

// A tool that notes each of its runs as a line in `log`, then answers after a
// while (long enough for other callers to arrive during the search), with
// `exitCode`.
std::string loggedTool(const fs::path& log, int exitCode) {
    return "echo run >> '" + log.string() + "'; /bin/sleep 0.2; echo \"$0 version 1\"; exit " + std::to_string(exitCode);
}

size_t runsIn(const fs::path& log) {
    const std::string text = fs::exists(log) ? test_support::readTextFile(log) : std::string();
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(ToolDiscovery, ConfiguredFolderThenItsBinFolder) {
    test_support::ScopedDataHome data;
    test_support::TempFolder configured;
    writeScript(configured.file("ffmpeg"), kFakeTool);
    writeScript(configured.file("bin/ffprobe"), kFakeTool);
    setFfmpegDir(configured.path().string());  // no trailing separator
    EXPECT_EQ(findTool("ffmpeg"), configured.path().string() + "/ffmpeg");
    EXPECT_EQ(findTool("ffprobe"), configured.path().string() + "/bin/ffprobe");
    setFfmpegDir(configured.path().string() + "/");
    EXPECT_EQ(findTool("ffmpeg"), configured.path().string() + "/ffmpeg");
    setFfmpegDir("");
}

TEST(ToolDiscovery, TheComponentsFolderComesBeforeTheSearchPath) {
    test_support::ScopedDataHome data;
    FreshSearches fresh;
    const std::string components = ffmpegComponentsDir();
    fs::create_directories(components);
    writeScript(fs::path(components) / "ffprobe", kFakeTool);
    EXPECT_EQ(findTool("ffprobe"), components + "ffprobe");
    EXPECT_EQ(findTool("ffmpeg"), "ffmpeg");  // the real one, on the search path, as a bare name
}

TEST(ToolDiscovery, SearchPathNeedsAWorkingVersionAnswer) {
    test_support::ScopedDataHome data;
    FreshSearches fresh;
    ScopedSearchPath path;
    writeScript(path.folder.file("silent"), "exit 0");
    writeScript(path.folder.file("failing"), "echo version; exit 1");
    EXPECT_EQ(findTool("silent"), "");
    EXPECT_EQ(findTool("failing"), "");
    EXPECT_EQ(findTool("ffmpeg"), "");
    // A missing tool is looked for again, so installing it is enough.
    writeScript(path.folder.file("ffmpeg"), kFakeTool);
    EXPECT_EQ(findTool("ffmpeg"), "ffmpeg");
}

TEST(ToolDiscovery, FoundPathsAreCachedPerConfiguredFolder) {
    test_support::ScopedDataHome data;
    test_support::TempFolder first, second;
    writeScript(first.file("ffmpeg"), kFakeTool);
    writeScript(second.file("ffmpeg"), kFakeTool);
    setFfmpegDir(first.path().string());
    const std::string found = findTool("ffmpeg");
    EXPECT_EQ(found, first.path().string() + "/ffmpeg");
    fs::remove(first.file("ffmpeg"));
    EXPECT_EQ(findTool("ffmpeg"), found);  // no new search
    EXPECT_EQ(locateTool("ffmpeg"), "ffmpeg");  // without the cache: the search path
    setFfmpegDir(second.path().string());
    EXPECT_EQ(findTool("ffmpeg"), second.path().string() + "/ffmpeg");
    setFfmpegDir(first.path().string());
    EXPECT_EQ(findTool("ffmpeg"), found);
    setFfmpegDir("");
}

TEST(ToolDiscovery, CallersOfOneSearchShareItsAnswerAndAMissingToolIsSearchedByEach) {
    test_support::ScopedDataHome data;
    ScopedSearchPath path;
    const fs::path foundLog = path.folder.file("found.log"), missingLog = path.folder.file("missing.log");
    writeScript(path.folder.file("slowtool"), loggedTool(foundLog, 0));
    writeScript(path.folder.file("brokentool"), loggedTool(missingLog, 1));

    // Three callers at once, one search; a later call finds the cache.
    EXPECT_EQ(findTools({"slowtool", "slowtool", "slowtool"}),
              (std::vector<std::string>{"slowtool", "slowtool", "slowtool"}));
    EXPECT_EQ(findTool("slowtool"), "slowtool");
    EXPECT_EQ(runsIn(foundLog), 1u);

    // Nothing found is remembered: each caller looks again, whether it waited
    // for another's search or came after it.
    EXPECT_EQ(findTools({"brokentool", "brokentool"}), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(runsIn(missingLog), 2u);

    // The answers come in the names' order.
    EXPECT_EQ(findTools({"brokentool", "slowtool", "nosuchtool"}), (std::vector<std::string>{"", "slowtool", ""}));
    EXPECT_TRUE(findTools({}).empty());
}

TEST(ToolDiscovery, StartUpLooksForFfmpegAndFfprobeOnceTheUserHasBeenAsked) {
    test_support::ScopedDataHome data;
    ScopedSearchPath path;
    test_support::TempFolder emptyFolder;  // a folder of its own: keys no earlier test has cached
    setFfmpegDir(emptyFolder.path().string());
    const fs::path ffmpegLog = path.folder.file("ffmpeg.log"), ffprobeLog = path.folder.file("ffprobe.log");
    writeScript(path.folder.file("ffmpeg"), loggedTool(ffmpegLog, 0));
    writeScript(path.folder.file("ffprobe"), loggedTool(ffprobeLog, 0));
    writeAskedMarker();
    startFirstRunCheck();
    stopComponentThreads();  // joins the search
    EXPECT_EQ(runsIn(ffmpegLog), 1u);
    EXPECT_EQ(runsIn(ffprobeLog), 1u);
    EXPECT_EQ(findTools({"ffmpeg", "ffprobe"}), (std::vector<std::string>{"ffmpeg", "ffprobe"}));
    EXPECT_EQ(runsIn(ffmpegLog), 1u);  // the cache answered
    EXPECT_EQ(runsIn(ffprobeLog), 1u);
    setFfmpegDir("");
}

TEST(ToolDiscovery, AvailabilityNeedsBothTools) {
    test_support::ScopedDataHome data;
    std::string version = "unset";
    EXPECT_TRUE(ffmpegAvailable(&version));
    EXPECT_EQ(version.rfind("ffmpeg version ", 0), 0u) << version;

    ScopedSearchPath path;
    test_support::TempFolder configured;
    writeScript(configured.file("ffmpeg"), kFakeTool);
    setFfmpegDir(configured.path().string());
    EXPECT_FALSE(ffmpegAvailable(&version));  // ffprobe is nowhere
    EXPECT_EQ(version, configured.path().string() + "/ffmpeg version 9.9 fake");
    writeScript(configured.file("ffmpeg"), "exit 1");
    setFfmpegDir("");
    EXPECT_FALSE(ffmpegAvailable(&version));
}

TEST(ToolDiscovery, BesideTheProgram) {
    // A copy of this test program in a folder of its own, with the tools
    // beside it: ffmpeg/bin/ffmpeg (the folder "ffmpeg" itself is no tool)
    // and ffprobe directly beside it.
    test_support::TempFolder programFolder;
    test_support::ScopedDataHome data;
    const fs::path copy = programFolder.path() / "media_tests_copy";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), copy);
    writeScript(programFolder.file("ffmpeg/bin/ffmpeg"), kFakeTool);
    writeScript(programFolder.file("ffprobe"), kFakeTool);
    setenv("OXTALINE_REPORT_TOOLS", "1", 1);
    std::string out, err;
    EXPECT_EQ(runCapture({copy.string(), "--gtest_filter=ToolDiscovery.HelperReportsTools"}, out, &err), 0) << err;
    unsetenv("OXTALINE_REPORT_TOOLS");
    const std::string folder = programFolder.path().string();
    EXPECT_NE(out.find("ffmpeg=" + folder + "/ffmpeg/bin/ffmpeg\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ffprobe=" + folder + "/ffprobe\n"), std::string::npos) << out;
}

TEST(ToolDiscovery, HelperReportsTools) {
    if (!std::getenv("OXTALINE_REPORT_TOOLS")) GTEST_SKIP() << "runs only as the child of BesideTheProgram";
    std::printf("ffmpeg=%s\nffprobe=%s\n", findTool("ffmpeg").c_str(), findTool("ffprobe").c_str());
}

TEST(Components, FoldersInThePreferenceFolder) {
    test_support::ScopedDataHome data;
    const std::string pref = (data.path() / "Oxtaline/Oxtaline/").string();
    EXPECT_EQ(componentsDir(), pref + "components/");
    EXPECT_EQ(ffmpegComponentsDir(), pref + "components/ffmpeg/");
    EXPECT_EQ(whisperComponentsDir(), pref + "components/whisper/");
    EXPECT_FALSE(fs::exists(componentsDir()));  // nothing is created

    // No preference folder at all: the relative folder.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(ffmpegComponentsDir(), "components/ffmpeg/");
    setenv("HOME", home.c_str(), 1);
}

TEST(PathText, FileNamesLowerCaseAndPaths) {
    const std::pair<const char*, const char*> names[] = {
        {"/media/clip.mp4", "clip.mp4"}, {"C:\\media\\clip.mp4", "clip.mp4"}, {"folder/", ""},
        {"clip.mp4", "clip.mp4"},        {"a\\b/c\\d.wav", "d.wav"},          {"", ""},
    };
    for (const auto& [path, name] : names) EXPECT_EQ(fileNameOf(path), name) << path;
    EXPECT_EQ(toLower("MiXeD.MP4"), "mixed.mp4");
    EXPECT_EQ(toLower("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");  // "ÉTÉ": only T changes

    test_support::TempFolder folder;
    const std::string name = (folder.path() / "caf\xC3\xA9 \xE6\x98\xA0\xE5\x83\x8F.txt").string();
    test_support::writeTextFile(pathFromUtf8(name), "x");
    EXPECT_TRUE(fs::exists(fs::path(name)));
    EXPECT_EQ(fs::directory_iterator(folder.path())->path().filename().string(), fileNameOf(name));
}
