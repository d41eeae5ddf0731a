// The media probe. ffprobe's report is trusted for its shape only as far as it
// is checked here: members of the wrong type leave fields at their defaults.
#include "media/media_probe.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "media/media_path.h"
#include "media/process.h"
#include "media/tool_discovery.h"

using nlohmann::json;

namespace {

void readStringTags(const json& object, std::map<std::string, std::string>& tags) {
    const auto found = object.find("tags");
    // Without a tag object the map is left untouched, and values that are not strings are skipped
    // one by one.
    if (found == object.end() || !found->is_object()) return;
    for (const auto& [key, value] : found->items())
        if (value.is_string()) tags[key] = value.get<std::string>();
}

// Reads a number at the start of the text and ignores what follows. `ok` tells a real zero from
// unreadable text such as "N/A", as both return 0.0; infinities and NaN count as unreadable.
double parseDouble(const std::string& text, bool& ok) {
    ok = false;
    if (text.empty()) return 0.0;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(v)) return 0.0;
    ok = true;
    return v;
}

// A signed decimal integer at the start of the text (leading blanks allowed,
// trailing text ignored), within 32 bits.
bool parseInt32Prefix(const std::string& text, int32_t& value) {
    // strtoll() sets errno on overflow but never clears it, so an old ERANGE would look like a
    // failure of this call.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // On failure `value` is left as it was, so callers can keep a default in it.
    if (end == text.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// A stream's own length as Matroska files give it, in the stream tag
// "DURATION" ("HH:MM:SS.nnnnnnnnn"); 0 when there is none or it cannot be read.
double durationTag(const json& stream) {
    const auto tags = stream.find("tags");
    if (tags == stream.end() || !tags->is_object()) return 0.0;
    const std::string text = probeString(*tags, "DURATION");
    const size_t first = text.find(':');
    // With no first colon the "not found" value carries over, so a single test below covers both
    // missing colons.
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return 0.0;
    int32_t hours = 0, minutes = 0;
    bool ok = false;
    if (!parseInt32Prefix(text.substr(0, first), hours) || hours < 0 ||
        !parseInt32Prefix(text.substr(first + 1, second - first - 1), minutes) || minutes < 0 || minutes > 59)
        return 0.0;
    const double seconds = parseDouble(text.substr(second + 1), ok);
    if (!ok || seconds < 0.0) return 0.0;
    // "00:01:30.500000000" gives 0 + 60 + 30.5 = 90.5 seconds.
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

void readVideoStream(const json& s, MediaInfo& info) {
    info.width = static_cast<int32_t>(probeInt64(s, "width"));
    info.height = static_cast<int32_t>(probeInt64(s, "height"));
    info.videoCodec = probeString(s, "codec_name");
    info.profile = probeString(s, "profile");
    info.pixelFormat = probeString(s, "pix_fmt");
    info.colorSpace = probeString(s, "color_space");
    info.colorTransfer = probeString(s, "color_transfer");
    info.colorPrimaries = probeString(s, "color_primaries");
    info.colorRange = probeString(s, "color_range");
    info.fieldOrder = probeString(s, "field_order");
    info.videoBitRate = probeInt64(s, "bit_rate");

    int32_t num = 0, den = 0;
    // The average rate is preferred, but 1000 fps or more is not believed and the second rate is
    // used instead. "0/0" fails in parseRational(), which also guarantees a denominator of at
    // least 1 for the division. If both are refused, the record keeps the rate it had.
    if (parseRational(probeString(s, "avg_frame_rate"), num, den) && static_cast<double>(num) / den < 1000.0) {
        info.fpsNum = num, info.fpsDen = den;
    } else if (parseRational(probeString(s, "r_frame_rate"), num, den)) {
        info.fpsNum = num, info.fpsDen = den;
    }

    // "sample_aspect_ratio" is two integers and a colon, such as 4:3; 0:1 and
    // anything unreadable keep 1.0.
    const std::string sar = probeString(s, "sample_aspect_ratio");
    const size_t colon = sar.find(':');
    int32_t sarNum = 0, sarDen = 0;
    if (colon != std::string::npos && parseInt32Prefix(sar.substr(0, colon), sarNum) &&
        parseInt32Prefix(sar.substr(colon + 1), sarDen) && sarNum > 0 && sarDen > 0)
        info.sampleAspect = static_cast<double>(sarNum) / sarDen;

    readStringTags(s, info.videoTags);
    const auto tags = s.find("tags");
    if (tags != s.end() && tags->is_object()) {
        const auto rotate = tags->find("rotate");
        if (rotate != tags->end()) {
            int32_t r = 0;
            // Goes through a local so that an unreadable tag leaves the rotation unchanged.
            if (parseInt32Prefix(probeString(*tags, "rotate"), r)) info.rotation = r;
        }
    }
    const auto sideData = s.find("side_data_list");
    if (sideData != s.end() && sideData->is_array()) {
        // Read after the "rotate" tag, so a rotation found here replaces the tag's; among several
        // the last one wins.
        for (const auto& element : *sideData) {
            if (!element.is_object()) continue;
            const auto rotation = element.find("rotation");
            if (rotation != element.end() && rotation->is_number()) {
                const double r = rotation->get<double>();
                // The range is tested first because converting a double outside the target's range
                // to an integer is undefined. Fractions are cut off.
                if (std::isfinite(r) && r > INT32_MIN && r < INT32_MAX) info.rotation = static_cast<int32_t>(r);
            }
        }
    }
    // The container's duration, read earlier by readReport(), takes precedence; the stream's fills
    // in only when there was none.
    if (info.duration <= 0.0) info.duration = probeDouble(s, "duration");
    // A provisional count: mediaInfoFromReport() replaces it when rate and duration give a usable
    // one.
    info.frameCount = probeInt64(s, "nb_frames");
}

// Frames in `seconds` at `fps`, rounded down; 0 (unknown) when the product is
// not finite or beyond what the count can hold.
int64_t framesIn(double fps, double seconds) {
    // The small addition absorbs floating-point error: a product of 249.9999999 counts as 250
    // frames, not 249.
    const double frames = std::floor(fps * seconds + 0.000001);
    // The limit lies just below the largest int64_t, so the cast that follows cannot overflow.
    if (!std::isfinite(frames) || frames < 0.0 || frames >= 9.2e18) return 0;
    return static_cast<int64_t>(frames);
}

void readAudioStream(const json& s, MediaInfo& info) {
    info.audioCodec = probeString(s, "codec_name");
    info.sampleRate = static_cast<int32_t>(probeInt64(s, "sample_rate"));
    info.channels = static_cast<int32_t>(probeInt64(s, "channels"));
    info.channelLayout = probeString(s, "channel_layout");
    info.audioBitRate = probeInt64(s, "bit_rate");
    readStringTags(s, info.audioTags);
    // Audio supplies the duration only if neither the container nor an earlier stream has.
    if (info.duration <= 0.0) info.duration = probeDouble(s, "duration");
}

// Fills the record from a parsed report; false with `error` set when the
// report's shape is broken beyond what the readers skip.
// `videoDuration` receives the video stream's own duration (0 when it states none).
bool readReport(const json& report, MediaInfo& info, double& videoDuration) {
    if (!report.is_object()) {
        info.error = "bad ffprobe output: the report is not an object";
        return false;
    }
    const auto format = report.find("format");
    // A missing or malformed "format" becomes an empty object, so the readers below find nothing
    // and return empty or zero without special cases.
    const json container = (format != report.end() && format->is_object()) ? *format : json::object();
    info.formatName = probeString(container, "format_name");
    info.formatLongName = probeString(container, "format_long_name");
    info.duration = probeDouble(container, "duration");
    info.bitRate = probeInt64(container, "bit_rate");
    info.fileSize = probeInt64(container, "size");
    readStringTags(container, info.formatTags);

    const auto streams = report.find("streams");
    if (streams != report.end() && streams->is_array()) {
        for (const auto& s : *streams) {
            if (!s.is_object()) continue;
            const std::string type = probeString(s, "codec_type");
            // Only the first usable stream of each kind is read, and later ones are ignored.
            if (type == "video" && !info.hasVideo) {
                // Skipping happens before hasVideo is set, so a real video stream later in the
                // list is still taken, and a sound file with cover art stays audio only.
                const auto disposition = s.find("disposition");
                if (disposition != s.end() && disposition->is_object() &&
                    probeInt64(*disposition, "attached_pic") == 1)
                    continue;  // cover art of a sound file
                info.hasVideo = true;
                readVideoStream(s, info);
                // Matroska streams state no duration of their own, only the tag.
                videoDuration = probeDouble(s, "duration");
                if (videoDuration <= 0.0) videoDuration = durationTag(s);
            } else if (type == "audio" && !info.hasAudio) {
                info.hasAudio = true;
                readAudioStream(s, info);
            }
        }
    }
    return true;
}

}  // namespace

// Checks the path, runs ffprobe and hands its output to mediaInfoFromReport(). Failures before
// that point come back as text in `error`. The record keeps the path as the caller gave it, while
// ffprobe gets the checked absolute one.
MediaInfo probeMedia(const std::string& path) {
    MediaInfo info;
    info.path = path;
    std::string file;
    if (!checkMediaPath(path, file, info.error)) return info;
    const std::string ffprobe = findTool("ffprobe");
    if (ffprobe.empty()) {
        info.error = "ffprobe not found (see Video > FFmpeg settings)";
        return info;
    }
    std::vector<std::string> args = {ffprobe, "-v", "error", "-print_format", "json", "-show_format", "-show_streams"};
    // Input options have to precede the "-i" they apply to.
    for (std::string& option : stillInputOptions(file)) args.push_back(std::move(option));
    args.push_back("-i");
    args.push_back(file);
    std::string out, err;
    const int code = runCapture(args, out, &err);
    // An empty report counts as failure even when the exit code is 0. The message prefers
    // ffprobe's own error text, cut to 300 characters, over the bare code.
    if (code != 0 || out.empty()) {
        info.error = "ffprobe failed: " + (err.empty() ? "exit code " + std::to_string(code) : err.substr(0, 300));
        return info;
    }
    return mediaInfoFromReport(path, out);
}

// Works from the report text alone and starts no process. The order matters: the streams are read
// first, then sizes are turned, then stills get fixed timing or videos a computed frame count.
MediaInfo mediaInfoFromReport(const std::string& path, const std::string& out) {
    MediaInfo info;
    info.path = path;
    info.rawJson = out;
    double videoDuration = 0.0;
    // Malformed JSON makes parse() throw; it is turned into an error text here, so the caller sees
    // no JSON exception.
    try {
        const json report = json::parse(out);
        if (!readReport(report, info, videoDuration)) return info;
    } catch (const json::exception& e) {
        info.error = std::string("bad ffprobe output: ") + e.what();
        return info;
    }

    // In C++ the remainder keeps the sign, hence the second step: -90 becomes 270. A quarter turn
    // swaps the sides, so 1920x1080 is reported as 1080x1920, the size as displayed.
    const int r = ((info.rotation % 360) + 360) % 360;
    if (r == 90 || r == 270) std::swap(info.width, info.height);

    // A still is known by its file name or by ffprobe's format, such as "png_pipe". It gets a
    // nominal 5 seconds at 25 fps but just one frame, which the decoder relies on.
    if (isImageFileName(path) || (info.hasVideo && (info.formatName.find("image2") != std::string::npos ||
                                                    info.formatName.find("_pipe") != std::string::npos))) {
        info.isStill = true;
        info.duration = 5.0;
        info.fpsNum = 25, info.fpsDen = 1;
        info.frameCount = 1;
    } else if (info.hasVideo) {
        const double fps = info.fpsDen == 0 ? 25.0 : static_cast<double>(info.fpsNum) / info.fpsDen;
        // Sound that runs on after the picture makes the container longer
        // than the video: the video stream's own duration counts then.
        const bool videoEndsFirst = videoDuration > 0.0 && videoDuration < info.duration;
        // With 8 s of video in a 10 s container at 25 fps the count is 200, not 250. Otherwise
        // playback would ask for 50 frames that do not exist.
        const int64_t n = framesIn(fps, videoEndsFirst ? videoDuration : info.duration);
        // An unknown result of 0 must not wipe out the count the stream stated.
        if (n > 0) info.frameCount = n;
    }
    if (!info.hasVideo && !info.hasAudio) {
        info.error = "no video or audio stream";
        return info;
    }
    info.ok = true;
    return info;
}

// Numbers are returned as text, so a field reads the same whether the report holds 1920 or "1920".
// Missing keys and other types give an empty string, which the numeric readers turn into 0.
std::string probeString(const json& value, const char* key) {
    if (!value.is_object()) return {};
    const auto found = value.find(key);
    if (found == value.end()) return {};
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number()) return found->dump();
    return {};
}

double probeDouble(const json& value, const char* key) {
    bool ok = false;
    return parseDouble(probeString(value, key), ok);
}

int64_t probeInt64(const json& value, const char* key) {
    const std::string text = probeString(value, key);
    if (text.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Overflow gives 0, the same as a missing value, rather than the clamped limit strtoll()
    // returns. Text after the digits is ignored, so "12.7" reads as 12.
    if (end == text.c_str() || errno == ERANGE) return 0;
    return static_cast<int64_t>(v);
}

// Accepts "30000/1001" as well as a plain number, which is scaled by 1000: "29.97" gives
// 29970/1000. The outputs may be partly written when it returns false, so use them only on
// success.
bool parseRational(const std::string& text, int32_t& numerator, int32_t& denominator) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        bool ok = false;
        const double v = parseDouble(text, ok);
        // The scaled value has to fit the 32-bit numerator.
        if (!ok || v <= 0.0 || v * 1000.0 > INT32_MAX) return false;
        numerator = static_cast<int32_t>(std::llround(v * 1000.0));
        denominator = 1000;
        return true;
    }
    if (!parseInt32Prefix(text.substr(0, slash), numerator)) return false;
    if (!parseInt32Prefix(text.substr(slash + 1), denominator)) return false;
    return numerator >= 1 && denominator >= 1;
}

// In an image name ffmpeg would take "%" as a sequence pattern, so "shot%03d.png" would look for
// numbered files. Pattern type "none" makes it open exactly that name. Other paths need no
// options.
std::vector<std::string> stillInputOptions(const std::string& path) {
    if (path.find('%') == std::string::npos || !isImageFileName(path)) return {};
    // A dot is certain to exist, since isImageFileName() has just accepted the path.
    const size_t dot = path.rfind('.');
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "gif") return {};  // the GIF demuxer reads the name as it is
    return {"-f", "image2", "-pattern_type", "none"};
}

bool isImageFileName(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const char* const kStills[] = {"png", "jpg", "jpeg", "tif", "tiff", "bmp",
                                          "tga", "psd", "hdr",  "exr", "webp", "gif"};
    for (const char* still : kStills)
        if (ext == still) return true;
    return false;
}

std::string formatBytes(int64_t bytes) {
    char buffer[32];
    const double n = static_cast<double>(bytes);
    // The limits are exclusive: exactly 1048576 bytes prints as "1024 KB", and 1572864 as "1.5
    // MB". Anything smaller is shown in KB, so 500 bytes print as "0 KB".
    if (bytes > 1073741824LL)
        std::snprintf(buffer, sizeof buffer, "%.2f GB", n / 1073741824.0);
    else if (bytes > 1048576LL)
        std::snprintf(buffer, sizeof buffer, "%.1f MB", n / 1048576.0);
    else
        std::snprintf(buffer, sizeof buffer, "%.0f KB", n / 1024.0);
    return buffer;
}

std::string formatDuration(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(seconds > 0.0)) seconds = 0.0;
    // Round to hundredths first, then split, so 59.999 s prints as 1:00.00
    // and never as 0:60.00.
    const long long hundredths = std::llround(std::min(seconds, 1e15) * 100.0);
    // 3661.5 s is 366150 hundredths: 1 hour, 61 % 60 = 1 minute and 150 hundredths left, printed
    // as "1:01:01.50".
    const long long h = hundredths / 360000;
    const long long m = (hundredths / 6000) % 60;
    const double x = static_cast<double>(hundredths % 6000) / 100.0;
    char buffer[48];
    if (h != 0)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%05.2f", h, m, x);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%05.2f", m, x);
    return buffer;
}
