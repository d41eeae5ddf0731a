// The media probe: ffprobe's JSON report of a file read into a MediaInfo, and
// the small text functions that belong with media facts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// What ffprobe reports about one media file; a plain value.
struct MediaInfo {
    std::string path;   // the file that was probed
    bool ok = false;    // ffprobe ran, its report was read, and there is video or sound
    std::string error;  // why ok is false
    bool isStill = false;
    bool hasVideo = false;
    bool hasAudio = false;
    int32_t width = 0, height = 0;  // as displayed (swapped for a rotation of 90 or 270)
    int32_t fpsNum = 25, fpsDen = 1;
    double duration = 0.0;  // seconds
    int64_t frameCount = 0;
    int32_t rotation = 0;  // degrees as ffprobe reports it, not normalised
    std::string videoCodec, profile, pixelFormat;
    std::string colorSpace, colorTransfer, colorPrimaries, colorRange, fieldOrder;
    int64_t videoBitRate = 0;
    int64_t bitRate = 0;  // whole file
    double sampleAspect = 1.0;
    std::string audioCodec, channelLayout;
    int32_t sampleRate = 0, channels = 0;
    int64_t audioBitRate = 0;
    std::string formatName, formatLongName;
    int64_t fileSize = 0;
    std::map<std::string, std::string> formatTags, videoTags, audioTags;
    std::string rawJson;  // the report as ffprobe printed it
};

// Runs ffprobe on the file; always returns a record (ok tells success).
MediaInfo probeMedia(const std::string& path);
// The record from ffprobe's JSON report of `path` (what probeMedia does once
// ffprobe has run).
MediaInfo mediaInfoFromReport(const std::string& path, const std::string& report);
// Input options that make ffmpeg and ffprobe read a still picture as the one
// file it names: a name with '%' would otherwise be read as a numbered
// sequence ("still%d.png" loading "still1.png"). Empty for other paths.
std::vector<std::string> stillInputOptions(const std::string& path);

// A member of a JSON object as text: strings as they are, numbers in their
// compact JSON form, anything else (or a missing key) empty.
std::string probeString(const nlohmann::json& value, const char* key);
// The member as a number; 0 when absent, unreadable (such as "N/A") or out of range.
double probeDouble(const nlohmann::json& value, const char* key);
int64_t probeInt64(const nlohmann::json& value, const char* key);
// "30000/1001" or "29.97" (as thousandths); true when the ratio is usable.
bool parseRational(const std::string& text, int32_t& numerator, int32_t& denominator);
// The extension names a still picture format (png, jpg, ..., gif, webp).
bool isImageFileName(const std::string& path);
// "1.00 GB", "12.5 MB" or "640 KB".
std::string formatBytes(int64_t bytes);
// "1:15.50" or "1:02:05.00".
std::string formatDuration(double seconds);
