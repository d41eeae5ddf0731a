/*
 * Makes media whose content is known in advance and reads process state, so tests can compare
 * results with exact values. makeFrameNumberClip paints each frame's number into its pixels and
 * frameNumberOf reads it back, so a change to the pattern must be made in both. To wait for a
 * grandchild with reapOrphan, a ScopedSubreaper must be alive when that process loses its parent.
 */
#include "tests/media/media_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace media_test {

std::string realFfmpeg() {
    // Fixed paths go first, so another ffmpeg placed earlier on PATH is not picked while one of
    // these exists.
    for (const char* candidate : {"/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg"})
        if (access(candidate, X_OK) == 0) return candidate;
    return "ffmpeg";
}

void makeMedia(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {realFfmpeg(), "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto result = test_support::runChild(argv);
    // A failed ASSERT returns from this function only; makeFrameNumberClip still goes on to return
    // its path.
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

std::filesystem::path makeFrameNumberClip(const std::filesystem::path& folder, int frames, const std::string& name) {
    const auto path = folder / name;
    char source[256];
    // Frame 300 gets red 300 mod 256 = 44 and green 1; the last column, 63, gets blue 252, which
    // still fits a byte.
    std::snprintf(source, sizeof source,
                  "color=c=black:s=64x48:r=25,format=rgb24,geq=r='mod(N,256)':g='floor(N/256)':b='X*4'");
    // Staying in RGB with qp 0 keeps the values exact, which the strict comparison in
    // frameNumberOf needs.
    makeMedia({"-f", "lavfi", "-i", source, "-frames:v", std::to_string(frames), "-c:v", "libx264rgb", "-qp", "0",
               "-g", "10", "-pix_fmt", "rgb24", path.string()});
    return path;
}

int64_t frameNumberOf(const std::vector<uint8_t>& rgba, int width, int height) {
    if (rgba.size() != static_cast<size_t>(width) * height * 4) return -1;
    const int r = rgba[0], g = rgba[1];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // The mask lets blue wrap in wider frames: column 64 gives 256 & 255 = 0.
            if (p[0] != r || p[1] != g || p[2] != ((x * 4) & 255) || p[3] != 255) return -1;
        }
    }
    return g * 256 + r;
}

void writeScript(const std::filesystem::path& path, const std::string& body) {
    test_support::writeTextFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
}

void writeWav(const std::filesystem::path& path, int rate, int channels, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // samples.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 2 = 192000.
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    test_support::writeFile(path, bytes);
}

int zombieChildren() {
    int count = 0;
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, comm, state, parent;
        // Entries that are not processes, or that ended since readdir, give no four fields and are
        // skipped.
        if (!(stat >> pid >> comm >> state >> parent)) continue;
        if (parent == self && state == "Z") ++count;
    }
    closedir(proc);
    return count;
}

int openDescriptors() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return 0;
    while (readdir(fds)) ++count;
    closedir(fds);
    return count;
}

ScopedSubreaper::ScopedSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
ScopedSubreaper::~ScopedSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }

bool reapOrphan(int pid, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) return true;
        // An error, such as a pid that is not our child, ends the wait at once; 0 means it is
        // still running.
        if (got < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait ends, and it keeps the killed process from
    // staying a zombie.
    waitpid(pid, &status, 0);
    return false;
}

}  // namespace media_test
