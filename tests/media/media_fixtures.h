// Small media made by the tests with the real ffmpeg, tool scripts, and WAV files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace media_test {

// Runs the real ffmpeg with "-v error -y" and the given arguments; fails the
// test when it does not succeed.
void makeMedia(const std::vector<std::string>& args);

// A lossless 64x48 H.264 clip at 25 fps whose pixels encode the frame number
// (red = n mod 256, green = n / 256, blue = 4 x column), with a key frame
// every 10 frames.
std::filesystem::path makeFrameNumberClip(const std::filesystem::path& folder, int frames,
                                          const std::string& name = "numbers.mp4");

// The frame number a decoded RGBA frame shows; -1 when a pixel breaks the pattern.
int64_t frameNumberOf(const std::vector<uint8_t>& rgba, int width, int height);

// Writes an executable shell script.
void writeScript(const std::filesystem::path& path, const std::string& body);

// Writes a 16-bit PCM WAV file of interleaved samples.
void writeWav(const std::filesystem::path& path, int rate, int channels, const std::vector<int16_t>& samples);

// The path of the real ffmpeg on the search path.
std::string realFfmpeg();

// Number of child processes of this process that have ended but were not reaped.
int zombieChildren();
// Number of open descriptors of this process.
int openDescriptors();

// Makes this process the reaper of its orphaned descendants while it lives,
// so a test can wait for the children of a child that died.
class ScopedSubreaper {
public:
    ScopedSubreaper();
    ~ScopedSubreaper();
    ScopedSubreaper(const ScopedSubreaper&) = delete;
    ScopedSubreaper& operator=(const ScopedSubreaper&) = delete;
};

// Waits (up to a generous cap) for a process that became our child to end;
// true with its wait status once it has. One still running after the cap is
// killed and reaped, and false returned.
bool reapOrphan(int pid, int& status);

}  // namespace media_test
