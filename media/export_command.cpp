// The ffmpeg export command: the video side and the order of the whole list.
#include "media/export_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/encoder_list.h"
#include "timeline/timeline.h"

namespace {

// Turns a timeline and its export settings into the argument list of a single ffmpeg run.
// buildFfmpegArgs drives the work: it picks the encoder, lists the inputs, joins the picture and
// sound chains into one filter graph, then adds the output options and the output path. The
// encoder name from chooseVideoEncoder steers both the pixel format and the rate control branch,
// so the graph and the encoder options agree. Order matters throughout, because ffmpeg numbers
// inputs as they appear and applies options to the file that follows them.
const char* const kX264Presets[9] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                     "medium",    "slow",      "slower",   "veryslow"};
// Each speed table has nine entries, fastest first, and is indexed by s.speed clamped to 0..8.
// NVENC has only p1 to p7, so both ends repeat: speeds 0 and 1 give p1, speeds 7 and 8 give p7.
const int kNvencPresets[9] = {1, 1, 2, 3, 4, 5, 6, 7, 7};
const char* const kQsvPresets[9] = {"veryfast", "veryfast", "veryfast", "faster", "fast",
                                    "medium",   "slow",     "slower",   "veryslow"};
// The AV1 and VP9 numbers fall as encoding gets slower: speed 5 gives SVT-AV1 preset 7.
const int kSvtAv1Presets[9] = {12, 11, 10, 9, 8, 7, 6, 5, 4};
const int kAomCpuUsed[9] = {8, 7, 6, 5, 4, 3, 2, 1, 0};
const int kVp9CpuUsed[9] = {5, 5, 4, 4, 3, 2, 1, 0, 0};
const char* const kTunes[7] = {"", "film", "animation", "grain", "stillimage", "fastdecode", "zerolatency"};

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Tells the families apart by name: "libx264" is software, "h264_nvenc" is hardware. The kind test
// is needed because "prores_ks" or "ffv1" also lack the "lib" prefix.
bool isHardwareEncoder(ExportFormatKind kind, const std::string& encoder) {
    return (kind == kExportH264 || kind == kExportHEVC || kind == kExportAV1) && !startsWith(encoder, "lib");
}

// Hardware H.264 and HEVC get 4:2:0 whatever s.chroma says, so a 10-bit 4:2:2 request becomes
// p010le. GIF and image sequences return an empty name because videoChain writes their format
// itself.
std::string videoPixelFormat(const ExportSettings& s, ExportFormatKind kind, bool hardware) {
    const bool deep = s.bitDepth >= 10;
    switch (kind) {
        case kExportH264:
        case kExportHEVC:
            if (hardware) return deep ? "p010le" : "yuv420p";
            return pixelFormatFor(s.bitDepth, s.chroma);
        case kExportVP9:
        case kExportFFV1: return pixelFormatFor(s.bitDepth, s.chroma);
        case kExportAV1: return deep ? "yuv420p10le" : "yuv420p";
        case kExportProRes: return (s.format == 3 || s.format == 13) ? "yuv444p10le" : "yuv422p10le";
        case kExportDNxHR:
            if (s.format == 17) return "yuv444p10le";
            return s.format == 16 ? "yuv422p10le" : "yuv422p";
        default: return {};
    }
}

// Halves away from zero, as the colour bars' components are written.
int byteOf(float component) {
    // Clamping first keeps the result within two hex digits for the pad colour; 0.5 gives 127.5,
    // which rounds to 128 (0x80).
    return static_cast<int>(std::lround(std::clamp(static_cast<double>(component), 0.0, 1.0) * 255.0));
}

std::string videoChain(const ExportSettings& s, ExportFormatKind kind, int w, int h, int rw, int rh,
                       const std::string& rangeTag, const std::string& pixelFormat) {
    // Frames arrive with the bottom row first, so they are turned upright here.
    std::string chain = "[0:v]vflip";
    // Changing the rate drops or repeats frames, so the output count no longer equals the range;
    // buildFfmpegArgs then limits the export by time.
    if (s.fpsMode == 1) chain += ",fps=" + std::to_string(s.fpsNum) + "/" + std::to_string(s.fpsDen);
    if (rw != w || rh != h) {
        char text[160];
        if (s.fit == 0) {
            // Centres the render in the output: 1440 wide inside 1920 leaves (1920-1440)/2 = 240
            // columns on the left. The pad filter cannot shrink, so the render must not exceed the
            // output size.
            std::snprintf(text, sizeof text, ",pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=0x%02X%02X%02X", w, h,
                          byteOf(s.padColor[0]), byteOf(s.padColor[1]), byteOf(s.padColor[2]));
        } else if (s.fit == 1) {
            // Without a position, crop takes the centre: a render 1440 high cut to 1080 loses 180
            // rows at the top and 180 at the bottom. The render must be at least the output size.
            std::snprintf(text, sizeof text, ",crop=%d:%d", w, h);
        } else {
            std::snprintf(text, sizeof text, ",scale=%d:%d:flags=lanczos", w, h);
        }
        chain += text;
    }
    if (kind == kExportGIF) {
        // One copy of the frames builds the palette and the other is drawn with it. The palette is
        // ready only after the last frame, so ffmpeg holds the second copy in memory until then,
        // and long exports need a lot of it.
        chain += ",split[g0][g1];[g0]palettegen=stats_mode=diff[gp];[g1][gp]paletteuse=dither=sierra2_4a[v]";
    } else if (kind == kExportImageSequence) {
        // JPEG files are decoded with the BT.601 matrix by every reader (JFIF).
        chain += std::string(formatExtension(s.format)) == "jpg"
                     ? ",scale=out_color_matrix=bt470bg:out_range=pc,format=yuvj444p[v]"
                     : ",format=rgb24[v]";
    } else {
        // Converts RGB with the same matrix and range that buildFfmpegArgs writes as colour tags;
        // changing one without the other shifts the colours in players.
        chain += ",scale=out_color_matrix=bt709:out_range=" + rangeTag + ",format=" + pixelFormat;
        // The ProRes encoder writes its frame header's colour from the frames,
        // not from the output options: without this the stream reads as
        // untagged and players fall back to BT.601.
        if (kind == kExportProRes && s.colorTag > 0)
            chain += std::string(",setparams=colorspace=bt709:color_primaries=bt709:color_trc=") +
                     (s.colorTag == 2 ? "iec61966-2-1" : "bt709") + ":range=" + rangeTag;
        chain += "[v]";
    }
    return chain;
}

// Rate control and speed options of the H.264, HEVC, AV1 and VP9 encoders.
void appendRateControl(std::vector<std::string>& args, const ExportSettings& s, ExportFormatKind kind,
                       const std::string& encoder, bool hardware) {
    const bool x26x = encoder == "libx264" || encoder == "libx265";
    // This is the wider limit of the quality scale; the hardware branches that stop at 51 narrow
    // the value again themselves.
    const int cmax = ((kind == kExportH264 || kind == kExportHEVC) && !hardware) ? 51 : 63;
    const int c = std::clamp(s.crf, 0, cmax);
    const std::string B = std::to_string(s.bitrate) + "k";
    const std::string M = std::to_string(s.maxrate > 0 ? s.maxrate : s.bitrate) + "k";
    // Without a set buffer size the buffer holds two seconds of the target rate: 8000 gives
    // "16000k".
    const std::string S = std::to_string(s.bufsize > 0 ? s.bufsize : 2 * s.bitrate) + "k";
    const int sp = std::clamp(s.speed, 0, 8);
    const bool hevcTag = kind == kExportHEVC;
    auto add = [&](std::initializer_list<std::string> more) { args.insert(args.end(), more); };
    if (x26x) {
        add({"-preset", kX264Presets[sp]});
        std::string tune = kTunes[std::clamp(s.tune, 0, 6)];
        // x265 has no "film" or "stillimage" tune and would refuse to open with one, so the option
        // is dropped.
        if (encoder == "libx265" && (tune == "film" || tune == "stillimage")) tune.clear();
        if (!tune.empty()) add({"-tune", tune});
        if (s.rateMode == 0) add({"-crf", std::to_string(c)});
        else if (s.rateMode == 1) add({"-b:v", B});
        else add({"-b:v", B, "-maxrate", M, "-bufsize", S});
        // The MP4 and MOV muxers would otherwise write "hev1", which Apple's players do not
        // accept.
        if (encoder == "libx265") add({"-tag:v", "hvc1"});
    } else if (contains(encoder, "nvenc")) {
        add({"-preset", "p" + std::to_string(kNvencPresets[sp])});
        // A bitrate of 0 removes the default target, leaving -cq to decide the quality.
        if (s.rateMode == 0) add({"-rc", "vbr", "-cq", std::to_string(std::min(c, 51)), "-b:v", "0"});
        else if (s.rateMode == 1) add({"-rc", "vbr", "-b:v", B, "-maxrate", M});
        else add({"-rc", "cbr", "-b:v", B, "-bufsize", S});
        if (hevcTag) add({"-tag:v", "hvc1"});
    } else if (contains(encoder, "qsv")) {
        add({"-preset", kQsvPresets[sp]});
        if (s.rateMode == 0) add({"-global_quality", std::to_string(std::clamp(c, 1, 51))});
        else if (s.rateMode == 1) add({"-b:v", B});
        else add({"-b:v", B, "-maxrate", B, "-bufsize", S});
        if (hevcTag) add({"-tag:v", "hvc1"});
    } else if (contains(encoder, "amf")) {
        add({"-quality", sp <= 3 ? "speed" : (sp <= 5 ? "balanced" : "quality")});
        if (s.rateMode == 0) {
            const std::string q = std::to_string(std::min(c, 51));
            // Fixed-quantiser mode has a value per frame type; all three get the same one.
            add({"-rc", "cqp", "-qp_i", q, "-qp_p", q, "-qp_b", q});
        } else if (s.rateMode == 1) {
            add({"-rc", "vbr_peak", "-b:v", B, "-maxrate", M});
        } else {
            add({"-rc", "cbr", "-b:v", B});
        }
        if (hevcTag) add({"-tag:v", "hvc1"});
    } else if (contains(encoder, "videotoolbox")) {
        // VideoToolbox quality runs the other way, 100 being best: 23 becomes 100 - 46 = 54, and
        // from 50 upwards the result stays at 1.
        if (s.rateMode == 0) add({"-q:v", std::to_string(std::clamp(100 - 2 * c, 1, 100))});
        else add({"-b:v", B});
        if (hevcTag) add({"-tag:v", "hvc1"});
    } else if (encoder == "libsvtav1") {
        add({"-preset", std::to_string(kSvtAv1Presets[sp])});
        if (s.rateMode == 0) add({"-crf", std::to_string(c)});
        else add({"-b:v", B});
    } else if (encoder == "libaom-av1") {
        add({"-cpu-used", std::to_string(kAomCpuUsed[sp]), "-row-mt", "1"});
        // With a zero bitrate the quality value alone decides; any other bitrate would act as a
        // ceiling on it. The VP9 branch does the same.
        if (s.rateMode == 0) add({"-crf", std::to_string(c), "-b:v", "0"});
        else add({"-b:v", B});
    } else if (encoder == "libvpx-vp9") {
        // VP9 profiles combine two choices: 1 for chroma other than 4:2:0, 2 for 10 bits. 10-bit
        // 4:2:2 is 1 + 2 = 3, which must match the format from pixelFormatFor.
        const int profile = (s.chroma != 420 ? 1 : 0) + (s.bitDepth >= 10 ? 2 : 0);
        add({"-deadline", "good", "-cpu-used", std::to_string(kVp9CpuUsed[sp]), "-row-mt", "1", "-profile:v",
             std::to_string(profile)});
        if (s.rateMode == 0) add({"-crf", std::to_string(c), "-b:v", "0"});
        else if (s.rateMode == 1) add({"-b:v", B});
        else add({"-b:v", B, "-minrate", B, "-maxrate", B});
    }
    if (!s.level.empty()) add({"-level:v", s.level});
    if (s.keyint > 0) add({"-g", std::to_string(s.keyint)});
    // Zero is passed on and turns B-frames off, while a negative value leaves the encoder's
    // default.
    if (s.bframes >= 0 && kind != kExportVP9) add({"-bf", std::to_string(s.bframes)});
}

void appendVideoEncoderOptions(std::vector<std::string>& args, const ExportSettings& s, ExportFormatKind kind,
                               const std::string& encoder, bool hardware) {
    switch (kind) {
        case kExportH264:
        case kExportHEVC:
        case kExportAV1:
        case kExportVP9: appendRateControl(args, s, kind, encoder, hardware); break;
        case kExportProRes: {
            // The profile must fit videoPixelFormat: rows 3 and 13, the 4:4:4 profiles 4 and 5,
            // get yuv444p10le there, the others 4:2:2.
            int profile = 3;  // row 2, 422 HQ
            if (s.format == 10) profile = 0;
            else if (s.format == 11) profile = 1;
            else if (s.format == 12) profile = 2;
            else if (s.format == 3) profile = 4;
            else if (s.format == 13) profile = 5;
            args.insert(args.end(), {"-profile:v", std::to_string(profile), "-vendor", "apl0"});
            break;
        }
        case kExportDNxHR: {
            // Each profile accepts only certain pixel formats, so these rows and those in
            // videoPixelFormat must change together: 16 is 10-bit 4:2:2, 17 is 10-bit 4:4:4.
            const char* profile = "dnxhr_hq";  // row 4
            if (s.format == 14) profile = "dnxhr_lb";
            else if (s.format == 15) profile = "dnxhr_sq";
            else if (s.format == 16) profile = "dnxhr_hqx";
            else if (s.format == 17) profile = "dnxhr_444";
            args.insert(args.end(), {"-profile:v", profile});
            break;
        }
        // Version 3 of the format is what allows slices with checksums; a group of 1 makes each
        // frame decodable alone.
        case kExportFFV1: args.insert(args.end(), {"-level", "3", "-g", "1", "-slices", "16", "-slicecrc", "1"}); break;
        case kExportGIF: args.insert(args.end(), {"-loop", "0"}); break;
        case kExportImageSequence:
            if (std::string(formatExtension(s.format)) == "jpg") {
                // The JPEG scale is reversed: 2 is the best quality, 31 the smallest file.
                args.insert(args.end(), {"-q:v", std::to_string(std::clamp(s.jpegQ, 2, 31))});
            }
            break;
        default: break;
    }
}

}  // namespace

std::string formatNumber(const char* format, double value) {
    // snprintf cuts text that would exceed 63 characters instead of overrunning the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string int64ToString(int64_t value) { return std::to_string(static_cast<long long>(value)); }

std::string pixelFormatFor(int bitDepth, int chroma) {
    std::string name = chroma == 444 ? "yuv444p" : (chroma == 422 ? "yuv422p" : "yuv420p");
    if (bitDepth >= 10) name += "10le";
    return name;
}

std::string chooseVideoEncoder(const ExportSettings& s) {
    const int hw = std::clamp(s.hw, 0, 4);
    std::string encoder;
    switch (formatKind(s.format)) {
        case kExportH264: {
            const char* names[5] = {"libx264", "h264_nvenc", "h264_qsv", "h264_amf", "h264_videotoolbox"};
            encoder = names[hw];
            break;
        }
        case kExportHEVC: {
            const char* names[5] = {"libx265", "hevc_nvenc", "hevc_qsv", "hevc_amf", "hevc_videotoolbox"};
            encoder = names[hw];
            break;
        }
        case kExportAV1: {
            // The last slot is software because this list has no VideoToolbox AV1 encoder;
            // isHardwareEncoder then treats it as software through its "lib" prefix.
            const char* names[5] = {"libsvtav1", "av1_nvenc", "av1_qsv", "av1_amf", "libsvtav1"};
            encoder = names[hw];
            break;
        }
        case kExportVP9: encoder = "libvpx-vp9"; break;
        case kExportProRes: encoder = "prores_ks"; break;
        case kExportDNxHR: encoder = "dnxhd"; break;
        case kExportFFV1: encoder = "ffv1"; break;
        case kExportGIF: encoder = "gif"; break;
        case kExportImageSequence: {
            const std::string ext = formatExtension(s.format);
            encoder = ext == "png" ? "png" : (ext == "jpg" ? "mjpeg" : "tiff");
            break;
        }
        case kExportAudioOnly: return {};
    }
    // Falls back only when the replacement exists; with neither available the name stays
    // libsvtav1.
    if (encoder == "libsvtav1" && !encoderAvailable("libsvtav1") && encoderAvailable("libaom-av1")) {
        encoder = "libaom-av1";
    }
    return encoder;
}

std::vector<std::string> splitArgs(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    bool present = false;  // a quoted run makes a word even when it is empty
    bool quoted = false;
    char quote = 0;
    for (const char c : text) {
        if (quoted) {
            // Closing a quote does not end the word, so "a b"c gives the single argument a bc.
            // Backslashes have no special meaning.
            if (c == quote) quoted = false;
            else word += c;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (!word.empty() || present) out.push_back(word);
            word.clear();
            present = false;
        } else if (c == '"' || c == '\'') {
            quoted = true;
            quote = c;
            present = true;
        } else {
            word += c;
        }
    }
    if (!word.empty() || present) out.push_back(word);
    return out;
}

std::string exportOutputPath(const ExportSettings& s) {
    if (!formatIsImageSequence(s.format)) return s.path;
    const size_t dot = s.path.rfind('.');
    const std::string stem = dot == std::string::npos ? s.path : s.path.substr(0, dot);
    std::string escaped;
    for (const char c : stem) {
        escaped += c;
        if (c == '%') escaped += '%';  // a plain "%" in ffmpeg's numbered-file pattern
    }
    return escaped + "_%06d." + formatExtension(s.format);
}

void buildFfmpegArgs(std::vector<std::string>& args, const Timeline& timeline, const ExportSettings& s,
                     const std::string& ffmpegPath, const std::vector<AudioMixItem>& extraItems) {
    const double fps = timeline.fps();
    const ExportFormatKind kind = formatKind(s.format);
    const std::string ext = formatExtension(s.format);
    const int w = std::max(s.width, 2), h = std::max(s.height, 2);
    // growFramePipe sizes the pipe by the same fallback. Each frame written must be exactly rw x
    // rh x 4 bytes, or all later frames shift.
    const int rw = s.renderWidth > 0 ? s.renderWidth : w;
    const int rh = s.renderHeight > 0 ? s.renderHeight : h;
    const bool audioOnly = kind == kExportAudioOnly;
    const int videoInputs = audioOnly ? 0 : 1;
    const double duration = static_cast<double>(s.rangeEnd - s.rangeStart) / fps;
    const std::string encoder = chooseVideoEncoder(s);
    const bool hardware = isHardwareEncoder(kind, encoder);
    // ProRes and DNxHR stay in limited range even when full range is asked for.
    const std::string rangeTag = (s.fullRange && kind != kExportProRes && kind != kExportDNxHR) ? "pc" : "tv";

    // Standard input carries the picture, so -nostdin keeps ffmpeg from reading it as keyboard
    // commands.
    args = {ffmpegPath, "-y", "-hide_banner", "-v", "error", "-nostdin"};
    if (!audioOnly) {
        char size[48], rate[48];
        std::snprintf(size, sizeof size, "%dx%d", rw, rh);
        // A denominator of 0 stands for 25 frames a second, as everywhere in the document.
        const bool noDen = timeline.frameRate.den == 0;
        std::snprintf(rate, sizeof rate, "%d/%d", noDen ? 25 : timeline.frameRate.num, noDen ? 1 : timeline.frameRate.den);
        // Raw video has no header, so format, size and rate must be given before this -i.
        args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-framerate", rate, "-i", "pipe:0"});
    }
    const ExportSound sound = buildExportSound(timeline, s, videoInputs, extraItems);
    args.insert(args.end(), sound.inputArgs.begin(), sound.inputArgs.end());
    const bool hasSound = sound.inputs > 0 || sound.silentSource;

    int chaptersInput = -1;
    if (s.chapters && (ext == "mp4" || ext == "mov" || ext == "mkv" || ext == "m4a") && !s.chaptersPath.empty()) {
        // Inputs count from 0 in list order: the picture plus three sound inputs makes the
        // chapters input 4. The silent source is added separately because sound.inputs leaves it
        // out.
        chaptersInput = sound.inputs + (sound.silentSource ? 1 : 0) + videoInputs;
        args.insert(args.end(), {"-f", "ffmetadata", "-i", s.chaptersPath});
    }

    std::string graph = sound.chains;
    if (!audioOnly) {
        graph += videoChain(s, kind, w, h, rw, rh, rangeTag, videoPixelFormat(s, kind, hardware));
        // The sound chains already end in ";", but the picture chain does not and needs one before
        // the mix.
        if (sound.inputs > 0) graph += ";";
    }
    graph += soundMixChain(sound, s, duration);
    if (!graph.empty() && graph.back() == ';') graph.pop_back();
    args.insert(args.end(), {"-filter_complex", graph});

    if (!audioOnly) args.insert(args.end(), {"-map", "[v]"});
    if (hasSound) args.insert(args.end(), {"-map", "[aout]"});
    // Names the chapters file explicitly; otherwise ffmpeg would copy chapters from the first
    // input that has some, possibly a clip's media file.
    if (chaptersInput >= 0) args.insert(args.end(), {"-map_chapters", std::to_string(chaptersInput)});

    if (!audioOnly) {
        args.insert(args.end(), {"-c:v", encoder});
        appendVideoEncoderOptions(args, s, kind, encoder, hardware);
    }
    // Relies on the order of ExportFormatKind: moving an entry across kExportFFV1 changes whether
    // it gets colour tags.
    if (kind <= kExportFFV1 && s.colorTag > 0) {
        args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                                 s.colorTag == 2 ? "iec61966-2-1" : "bt709", "-color_range", rangeTag});
    }
    if (hasSound) appendSoundEncoderOptions(args, s);
    if (s.faststart && (ext == "mp4" || ext == "mov" || ext == "m4a")) args.insert(args.end(), {"-movflags", "+faststart"});
    if (!s.timecode.empty() && (ext == "mov" || ext == "mp4")) args.insert(args.end(), {"-timecode", s.timecode});
    for (const auto& [key, value] : s.metadata) {
        // An empty value is skipped because "key=" tells ffmpeg to delete that tag.
        if (!value.empty()) args.insert(args.end(), {"-metadata", key + "=" + value});
    }
    const std::vector<std::string> extra = splitArgs(s.extraArgs);
    // Coming after the built-in options, the user's usually win when repeated, since ffmpeg takes
    // the last value; the length below still follows them.
    args.insert(args.end(), extra.begin(), extra.end());
    if (audioOnly || s.fpsMode == 1) {
        // After a rate change a frame count would be wrong: 100 frames at 25 a second become 200
        // at 50, and stopping at 100 would lose half the export.
        args.insert(args.end(), {"-t", formatNumber("%.6f", duration)});
    } else {
        // At least one frame is requested, even for an empty range.
        args.insert(args.end(), {"-frames:v", int64ToString(std::max<int64_t>(1, s.rangeEnd - s.rangeStart))});
    }
    args.push_back(exportOutputPath(s));
}
