// The rows of the Info tab's two tables.
#include "video_ui/inspector/media_info_rows.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Turns a media probe's result into ordered name and value texts for two tables. mediaInfoRows
// formats the technical facts, and its add helper leaves out empty values, while mediaInfoTags
// copies the tags as they are. Both return lists of their own strings, so the rows do not depend
// on the MediaInfo afterwards. The format helper cuts its text at 255 characters.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace

InfoRows mediaInfoRows(const MediaInfo& info) {
    InfoRows rows;
    // String fields can be passed in unchecked because an empty one adds no row. Formatted numbers
    // are never empty, so those that may not apply need their own condition.
    auto add = [&rows](const char* name, std::string value) {
        if (!value.empty()) rows.emplace_back(name, std::move(value));
    };
    add("Container", info.formatLongName.empty() ? info.formatName : info.formatLongName);
    if (info.fileSize != 0) add("File size", formatBytes(info.fileSize));
    add("Duration", info.isStill ? std::string("still image") : formatDuration(info.duration));
    if (info.hasVideo) add("Resolution", format("%d x %d", info.width, info.height));
    if (!info.isStill && info.hasVideo) {
        // A zero denominator counts as 25 instead of dividing by zero; 30000/1001 shows as 29.970.
        const double rate = info.fpsDen == 0 ? 25.0 : static_cast<double>(info.fpsNum) / info.fpsDen;
        add("Frame rate", format("%.3f (%d/%d)", rate, info.fpsNum, info.fpsDen));
        add("Frames", format("%" PRId64, info.frameCount));
    }
    // A profile without a codec name gives an empty value, so no row appears.
    add("Video codec", info.profile.empty() || info.videoCodec.empty() ? info.videoCodec
                                                                        : info.videoCodec + " (" + info.profile + ")");
    add("Pixel format", info.pixelFormat);
    add("Colour space", info.colorSpace);
    add("Primaries", info.colorPrimaries);
    add("Transfer", info.colorTransfer);
    add("Range", info.colorRange);
    if (info.rotation != 0) add("Rotation", format("%d deg", info.rotation));
    if (info.bitRate != 0) add("Bit rate", format("%.1f Mbit/s", static_cast<double>(info.bitRate) / 1000000.0));
    if (info.hasAudio)
        add("Audio", format("%s, %d Hz, %d ch %s", info.audioCodec.c_str(), info.sampleRate, info.channels,
                            info.channelLayout.c_str()));
    return rows;
}

InfoRows mediaInfoTags(const MediaInfo& info) {
    InfoRows rows;
    for (const auto* tags : {&info.formatTags, &info.videoTags, &info.audioTags})
        for (const auto& [name, value] : *tags) rows.emplace_back(name, value);
    return rows;
}
