/*
 * Sorts file paths into video, audio and subtitle by name alone; no file is opened. Each test
 * compares the path's lower-cased extension with one constant table, and the lists for the dialogs
 * are joined from those same tables, so the two cannot drift apart.
 */
#include "media/media_kinds.h"

#include <array>
#include <cctype>
#include <string_view>

namespace {

// Keep the count equal to the number of entries: a larger one leaves empty strings at the end,
// which would match any path without a dot.
constexpr std::array<std::string_view, 16> kVideo = {"mp4", "mov", "m4v", "mkv", "avi", "webm", "mxf", "mts",
                                                     "m2ts", "mpg", "mpeg", "wmv", "flv", "3gp", "ts", "ogv"};
constexpr std::array<std::string_view, 12> kAudio = {"wav", "mp3", "m4a", "aac", "flac", "ogg",
                                                     "opus", "aif", "aiff", "wma", "ac3", "mka"};
constexpr std::array<std::string_view, 2> kSubtitle = {"srt", "vtt"};

// The text after the last "." of the path, lower-cased byte by byte.
std::string extensionOf(const std::string& path) {
    const auto dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    // The cast matters because std::tolower() is undefined for negative values, which bytes of
    // non-ASCII names can be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

template <size_t N>
bool hasExtension(const std::array<std::string_view, N>& table, const std::string& path) {
    const std::string ext = extensionOf(path);
    for (std::string_view e : table)
        if (e == ext) return true;
    return false;
}

}  // namespace

bool isVideoFile(const std::string& path) { return hasExtension(kVideo, path); }
bool isAudioFile(const std::string& path) { return hasExtension(kAudio, path); }
bool isSubtitleFile(const std::string& path) { return hasExtension(kSubtitle, path); }

namespace {

template <size_t N>
std::string joined(const std::array<std::string_view, N>& table) {
    std::string out;
    for (std::string_view e : table) {
        if (!out.empty()) out += ',';
        out += e;
    }
    return out;
}

}  // namespace

std::string videoExtensionList() { return joined(kVideo); }
std::string audioExtensionList() { return joined(kAudio); }
