// The folders of downloaded components in the user's preference folder, and
// small text functions on UTF-8 paths used all over the program.
#pragma once

#include <filesystem>
#include <string>

// "<preference folder>components/", or the relative "components/" when the
// system gives no preference folder. Computed on every call; nothing is created.
std::string componentsDir();
// componentsDir() + "ffmpeg/": the unpacked FFmpeg programs.
std::string ffmpegComponentsDir();
// componentsDir() + "whisper/": the downloaded speech models.
std::string whisperComponentsDir();

// The text after the last "/" or "\" (the whole text when there is neither).
std::string fileNameOf(const std::string& path);
// Lower-cases A to Z only; bytes of multi-byte UTF-8 characters stay as they are.
std::string toLower(const std::string& text);
// A file-system path holding the UTF-8 bytes unchanged.
std::filesystem::path pathFromUtf8(const std::string& text);
