/*
 * Generates small test media by handing ffmpeg arguments to media_test::makeMedia, and drives an
 * editor's imports from the calling thread. Each make function joins folder and name, writes the
 * file there and returns its path as a string, ready for importFiles. ToolFolder changes
 * process-wide state, the PATH variable and the FFmpeg folder, so it has to outlive the imports
 * that should see its tools.
 */
#include "tests/video_ui/import_fixtures.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "media/tool_discovery.h"
#include "tests/media/media_fixtures.h"

namespace import_test {

namespace fs = std::filesystem;

std::string makeVideoWithSound(const fs::path& folder, const std::string& name) {
    const std::string path = (folder / name).string();
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", path});
    return path;
}

std::string makeVideo(const fs::path& folder, const std::string& name, int width, int height, const std::string& rate) {
    const std::string path = (folder / name).string();
    // The rate is text, so a fraction such as "30000/1001" reaches ffmpeg unrounded.
    media_test::makeMedia({"-f", "lavfi", "-i",
                           "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + rate +
                               ":duration=1",
                           "-c:v", "ffv1", path});
    return path;
}

std::string makeAudio(const fs::path& folder, const std::string& name) {
    const std::string path = (folder / name).string();
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", path});
    return path;
}

std::string makeStill(const fs::path& folder, const std::string& name, int width, int height) {
    const std::string path = (folder / name).string();
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height),
                           "-frames:v", "1", path});
    return path;
}

std::string makeNotMedia(const fs::path& folder, const std::string& name) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << "this is not a video\n";
    return path;
}

bool queueEmpty(VideoMode& vm) {
    // The lock is released on return, so the answer is a snapshot.
    std::lock_guard<std::mutex> lock(vm.importQueue.importMutex);
    return vm.importQueue.importJobs.empty();
}

bool runImports(VideoMode& vm) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        // Consuming comes before the test, so even an empty queue gets one consumeImports call.
        vm.consumeImports();
        if (queueEmpty(vm)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

ToolFolder::ToolFolder() {
    // Process id plus clock count keep test processes running side by side out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("oxtaline-tools-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder / "empty");
    if (const char* p = std::getenv("PATH")) oldPath = p;
    // PATH names the empty subfolder, not the folder itself, so linked tools are reachable only
    // through setFfmpegDir.
    setenv("PATH", (folder / "empty").c_str(), 1);
    setFfmpegDir(folder.string());
}

ToolFolder::~ToolFolder() {
    setFfmpegDir("");
    setenv("PATH", oldPath.c_str(), 1);
    // With an error code, a failed removal does not throw out of the destructor. Links are removed
    // without touching their targets.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void ToolFolder::linkReal(const std::string& tool) { fs::create_symlink("/usr/bin/" + tool, folder / tool); }

void ToolFolder::writeScript(const std::string& tool, const std::string& body) {
    media_test::writeScript(folder / tool, body);
}

}  // namespace import_test
