// Small media for the import tests, made with the real ffmpeg from lavfi
// sources, and a pump that runs an editor's import queue to its end.
#pragma once

#include <filesystem>
#include <string>

#include "video_ui/video_mode.h"

namespace import_test {

// 1 s of 64 x 48 test picture at 25 fps with a sine tone (MPEG-4 + AAC in MP4).
std::string makeVideoWithSound(const std::filesystem::path& folder, const std::string& name = "sound.mp4");
// 1 s of picture without sound at the given size and rate (lossless, in Matroska).
std::string makeVideo(const std::filesystem::path& folder, const std::string& name, int width, int height,
                      const std::string& rate = "25");
// 1 s of a 440 Hz tone as WAV.
std::string makeAudio(const std::filesystem::path& folder, const std::string& name = "tone.wav");
// One picture (the extension picks PNG or JPEG).
std::string makeStill(const std::filesystem::path& folder, const std::string& name, int width, int height);
// A file with a media name that is not media.
std::string makeNotMedia(const std::filesystem::path& folder, const std::string& name = "broken.mp4");

// Calls consumeImports until the queue is empty (at most 60 s); false on time-out.
bool runImports(VideoMode& vm);
bool queueEmpty(VideoMode& vm);

// Points tool discovery at a folder holding the given tools as links to the
// real ones (or wrapper scripts), with an empty search path, while it lives.
class ToolFolder {
public:
    ToolFolder();
    ~ToolFolder();
    const std::filesystem::path& path() const { return folder; }
    void linkReal(const std::string& tool);
    void writeScript(const std::string& tool, const std::string& body);

private:
    std::filesystem::path folder;
    std::string oldPath;
};

}  // namespace import_test
