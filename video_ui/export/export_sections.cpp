// The encoding sections of the export dialog's settings region: range,
// picture, video encoder, colour, audio, captions, container, extra options
// and metadata. What each shows comes from exportSections; the controls edit
// the export settings and the editor's own export fields in place.
#include <algorithm>
#include <cstring>

#include "media/encoder_list.h"
#include "photo_ui/panels/panel_widgets.h"
#include "video_ui/export/export_rules.h"
#include "video_ui/export/export_ui.h"
#include "video_ui/video_mode.h"
#include "video_ui/number_fields.h"

namespace {

// Draws the encoding part of the export dialog in immediate mode: drawExportSections runs on each
// interface frame, asks exportSections what applies and calls one helper per open header. The
// helpers write straight into the dialog's settings, so there is no apply step, and beginExport
// later reads the same fields. Since an edit can change what applies, visibility is worked out
// again after the picture and the encoder sections. Stored values are corrected when their control
// is edited, not when it is merely drawn.
const ImVec4 kOrange(1.0f, 0.55f, 0.3f, 1.0f);

// The row number itself is the stored value, so the order of `items` is part of the settings'
// meaning and rows must not be moved. The negative width leaves 150 pixels on the right for the
// label.
bool combo(const char* label, int& value, const char* const* items, int count) {
    ImGui::SetNextItemWidth(-150);
    return ImGui::Combo(label, &value, items, count);
}

// A combo over rows that map to stored values; true when a row was picked
// (also the one shown, so a stored 12 becomes the 10 of its row).
bool rowCombo(const char* label, int row, const char* const* items, int count, int& picked) {
    // Starts at the shown row, so it holds a valid row even when nothing was picked. Callers store
    // it only on true; drawing alone leaves an unusual stored value as it is.
    picked = row;
    ImGui::SetNextItemWidth(-150);
    return ImGui::Combo(label, &picked, items, count);
}

// Built by hand and not with combo() because the number of rows offered depends on the timeline.
void rangeCombo(VideoMode& vm, const ExportSections& v) {
    const char* const items[] = {"Whole timeline", "In / Out range"};
    ImGui::SetNextItemWidth(-150);
    // The clamp guards the array index against a stored value outside 0 and 1. EndCombo may be
    // called only when BeginCombo returned true, hence the early return.
    if (!ImGui::BeginCombo("Range", items[std::clamp(vm.exportDialog.exportRange, 0, 1)])) return;
    // Withdrawing the second row does not reset a stored 1; beginExport checks the marks itself
    // and falls back to the whole timeline.
    for (int i = 0; i < (v.inOutOffered ? 2 : 1); ++i)
        if (ImGui::Selectable(items[i], vm.exportDialog.exportRange == i)) vm.exportDialog.exportRange = i;
    ImGui::EndCombo();
}

void pictureSection(VideoMode& vm, const Timeline& exported) {
    ExportSettings& s = vm.exportDialog.exportSettings;
    static const char* const resolutions[] = {"Timeline resolution", "Half resolution", "Custom size",
                                              "Width (height follows the aspect)"};
    // The rows match the cases of resMode in exportGeometryFor, where 0 is the default branch.
    combo("Resolution", s.resMode, resolutions, 4);
    if (s.resMode == 2) {
        // Edited in a copy, so the settings receive clamped numbers only. Typing 20000 stores
        // 16384; rounding to even is left to exportGeometryFor, so 1001 stays in the field while
        // the output line shows 1002.
        int size[2] = {s.width, s.height};
        ImGui::SetNextItemWidth(-240);
        if (ImGui::InputInt2("##size", size)) {
            s.width = clampExportSize(size[0]);
            s.height = clampExportSize(size[1]);
        }
        ImGui::SameLine();
        // The popup is opened and begun under the same name at the same id level; ImGui finds it
        // by that id.
        if (ImGui::Button("Common...")) ImGui::OpenPopup("##sizes");
        if (ImGui::BeginPopup("##sizes")) {
            for (const CommonSize& common : commonExportSizes())
                if (ImGui::Selectable(common.label)) {
                    s.width = common.width;
                    s.height = common.height;
                }
            ImGui::EndPopup();
        }
        ImGui::SameLine();
        ImGui::TextUnformatted("Size");
    } else if (s.resMode == 3) {
        ImGui::SetNextItemWidth(-150);
        // The buttons step by 16, or by 160 with Ctrl held; there is no height field because the
        // height is derived.
        if (ImGui::InputInt("Width", &s.width, 16, 160)) s.width = clampExportSize(s.width);
    }
    // Computed after the resolution controls, so the aspect choice and the output line below
    // already follow an edit made in this frame.
    int outW = 0, outH = 0, renderW = 0, renderH = 0;
    vm.exportGeometryFor(exported, outW, outH, renderW, renderH);
    const ExportSections v = exportSections(s, exported, listEncoders(), outW, outH);
    if (v.aspectDiffers) {
        static const char* const fits[] = {"Fit (bars)", "Fill (crop)", "Stretch"};
        // Row order is the meaning of s.fit in exportGeometryFor: 1 enlarges the render, 2 keeps
        // its own shape, anything else fits it inside.
        combo("Aspect differs", s.fit, fits, 3);
        itemTooltip("The timeline shape is not the output shape:\nFit keeps all of the picture with bars, Fill crops "
                    "the overflow, Stretch distorts");
        // Fill and Stretch leave no bars to colour.
        if (s.fit == 0) {
            ImGui::SetNextItemWidth(-150);
            ImGui::ColorEdit3("Bar colour", s.padColor.data());
        }
    }
    ImGui::TextDisabled("  Output %d x %d", outW, outH);
    // Shown when the picture is scaled, cropped or given bars after rendering, such as 1778 x 1000
    // for a 1920 x 1080 timeline filling 1000 x 1000.
    if (renderW != outW || renderH != outH) {
        ImGui::SameLine();
        ImGui::TextDisabled(" (rendered at %d x %d)", renderW, renderH);
    }
    static const char* const rates[] = {"Timeline rate", "Custom rate"};
    combo("Frame rate", s.fpsMode, rates, 2);
    if (s.fpsMode == 1) {
        ImGui::SetNextItemWidth(120);
        // The preview is the quotient, so 30000 / 1001 reads 29.970, and a fraction that is not on
        // the list still shows its rate.
        if (ImGui::BeginCombo("##rate", rateText(s.fpsNum, s.fpsDen).c_str())) {
            for (const CustomRate& rate : customExportRates())
                if (ImGui::Selectable(rate.label, s.fpsNum == rate.num && s.fpsDen == rate.den)) {
                    s.fpsNum = rate.num;
                    s.fpsDen = rate.den;
                }
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        int fraction[2] = {s.fpsNum, s.fpsDen};
        ImGui::SetNextItemWidth(-150);
        if (ImGui::InputInt2("fps (num / den)", fraction)) {
            // At least 1 each, so a typed 0 or negative number cannot give a zero rate or a
            // division by zero.
            s.fpsNum = std::max(1, fraction[0]);
            s.fpsDen = std::max(1, fraction[1]);
        }
        itemTooltip("Frames are dropped or repeated to reach this rate (the timeline is rendered at its own rate)");
    }
}

// Shared by the encoders with rate control and by FFV1. The stored value is a number of bits and
// not a row, so it goes through bitDepthRow and bitDepthForRow.
void bitDepthCombo(ExportSettings& s) {
    static const char* const depths[] = {"8-bit", "10-bit"};
    int picked = 0;
    if (rowCombo("Bit depth", bitDepthRow(s.bitDepth), depths, 2, picked)) s.bitDepth = bitDepthForRow(picked);
    // Tested after the combo, so the hint already follows a change made in this frame.
    if (formatKind(s.format) == kExportH264 && s.bitDepth > 9)
        itemTooltip("10-bit H.264 plays in few players; H.265 is the usual 10-bit choice");
}

// `withUse` changes the wording of the first row only; both lists keep the order that chromaForRow
// expects.
void chromaCombo(ExportSettings& s, bool withUse) {
    static const char* const withUses[] = {"4:2:0 (players, web)", "4:2:2", "4:4:4"};
    static const char* const plain[] = {"4:2:0", "4:2:2", "4:4:4"};
    int picked = 0;
    if (rowCombo("Chroma", chromaRow(s.chroma), withUse ? withUses : plain, 3, picked)) s.chroma = chromaForRow(picked);
}

// Controls for encoders with a choice of rate mode. Which quality or bitrate fields appear comes
// from `v`, worked out before this frame's edits, so a new rate mode brings its own fields on the
// next frame.
void rateControls(ExportSettings& s, const ExportSections& v) {
    static const char* const modes[] = {"Constant quality", "Average bitrate", "Constant bitrate (VBV)"};
    combo("Rate control", s.rateMode, modes, 3);
    if (v.crf) {
        ImGui::SetNextItemWidth(-150);
        // Kept from before the slider, because the clicks of a double click can already have moved
        // the value by the time typeNumberOnDoubleClick sees it. The other sliders in these
        // sections do the same.
        const int crfBefore = s.crf;
        // The upper end comes from exportSections, because the CRF scale is not the same for all
        // encoders.
        ImGui::SliderInt("Quality (CRF)", &s.crf, 0, v.crfMax, "%d");
        typeNumberOnDoubleClick(s.crf, crfBefore);
        const ExportFormatKind kind = formatKind(s.format);
        itemTooltip(kind == kExportH264   ? "Lower = better and bigger. H.264: 16-20 looks lossless, 23 is the default"
                    : kind == kExportHEVC ? "Lower = better and bigger. H.265: 18-24 looks lossless, 28 is the default"
                                          : "Lower = better and bigger. AV1 / VP9: 20-32 for high quality");
    }
    if (v.bitrate) {
        ImGui::SetNextItemWidth(-150);
        // The floor of 100 is applied on an edit; a lower value that was loaded stays until the
        // field is touched.
        if (ImGui::InputInt("Bitrate (kbit/s)", &s.bitrate, 500, 5000)) s.bitrate = std::max(100, s.bitrate);
    }
    if (v.vbv) {
        ImGui::SetNextItemWidth(-150);
        // 0 is kept as a valid entry because it stands for a derived value, as the tooltip says;
        // only negative numbers are raised.
        if (ImGui::InputInt("Max rate (kbit/s)", &s.maxrate, 500, 5000)) s.maxrate = std::max(0, s.maxrate);
        itemTooltip("0 = same as the bitrate");
        ImGui::SetNextItemWidth(-150);
        if (ImGui::InputInt("Buffer (kbit)", &s.bufsize, 500, 5000)) s.bufsize = std::max(0, s.bufsize);
        itemTooltip("VBV buffer, 0 = twice the bitrate");
    }
    // Stored by position, from fastest to slowest, for every encoder alike.
    static const char* const speeds[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                         "medium",    "slow",      "slower",   "veryslow"};
    combo("Encoder speed", s.speed, speeds, 9);
    itemTooltip("Slower = smaller file at the same quality (mapped to each encoder's own presets)");
    if (v.tune) {
        static const char* const tunes[] = {"None",        "Film",        "Animation",   "Grain",
                                            "Still image", "Fast decode", "Zero latency"};
        combo("Tune", s.tune, tunes, 7);
    }
    bitDepthCombo(s);
    if (v.chroma) chromaCombo(s, true);
    if (ImGui::TreeNode("Advanced")) {
        ImGui::SetNextItemWidth(-150);
        stringField("Level", s.level, 16, "auto (e.g. 4.1, 5.1)");
        ImGui::SetNextItemWidth(-150);
        // Negative intervals become 0, which leaves the choice to the encoder.
        if (ImGui::InputInt("Keyframe every", &s.keyint, 1, 10)) s.keyint = std::max(0, s.keyint);
        itemTooltip("Frames between keyframes (GOP). 0 = encoder default. Streaming often wants 2 s (e.g. 50 at 25 "
                    "fps)");
        ImGui::SetNextItemWidth(-150);
        // -1 has to stay reachable next to 0, because leaving the number to the encoder and asking
        // for none are different requests.
        if (ImGui::InputInt("B-frames", &s.bframes, 1, 1)) s.bframes = std::clamp(s.bframes, -1, 16);
        itemTooltip("-1 = encoder default, 0 = none");
        // Belongs inside the branch: TreeNode pushes an id only when it is open, and an unmatched
        // pop would break the id stack.
        ImGui::TreePop();
    }
}

// Splits in two: kinds with rate control go to rateControls and return, and the remaining kinds
// get a short note or their few own controls.
void videoEncoderSection(ExportSettings& s, const ExportSections& v) {
    const ExportFormatKind kind = formatKind(s.format);
    if (v.hardware) {
        static const char* const hardware[] = {"Software (best quality)", "NVIDIA NVENC", "Intel Quick Sync", "AMD AMF",
                                               "Apple VideoToolbox"};
        // The encoder name below comes from `v`, worked out before this combo, so a new choice
        // appears there on the next frame.
        combo("Hardware", s.hw, hardware, 5);
        itemTooltip("Hardware encoders are much faster; software encoders give smaller files at the same quality");
    }
    ImGui::TextDisabled("  Encoder: %s", v.encoder.c_str());
    if (v.encoderMissing) {
        ImGui::SameLine();
        ImGui::TextColored(kOrange, "not in this ffmpeg build");
    }
    if (v.rateControl) return rateControls(s, v);
    // All ProRes profiles share one kind, so the format's name tells the 4:4:4 ones from the 4:2:2
    // ones. The strings must equal those of formatName exactly; a renamed profile would fall back
    // to 4:2:2 in this text.
    const char* name = formatName(s.format);
    switch (kind) {
        case kExportProRes:
            ImGui::TextDisabled("  ProRes: fixed quality per profile, 10-bit %s",
                                std::strcmp(name, "Apple ProRes 4444") == 0 ||
                                        std::strcmp(name, "Apple ProRes 4444 XQ") == 0
                                    ? "4:4:4"
                                    : "4:2:2");
            break;
        case kExportDNxHR:
            ImGui::TextDisabled("  DNxHR: resolution-independent, fixed quality per profile");
            break;
        case kExportFFV1:
            // Lossless, so there is no quality to set; depth and chroma still decide what is
            // stored.
            bitDepthCombo(s);
            chromaCombo(s, false);
            ImGui::TextDisabled("  Lossless, intra-only, with slice checksums for archiving");
            break;
        case kExportGIF:
            ImGui::TextDisabled("  GIF: a palette is built from the whole clip; keep it short and small");
            break;
        default:
            // Reached by kinds without a case of their own; those that do not use JPEG quality
            // show nothing more than the encoder name.
            if (v.jpegQuality) {
                ImGui::SetNextItemWidth(-150);
                const int jpegBefore = s.jpegQ;
                ImGui::SliderInt("JPEG quality", &s.jpegQ, 2, 31, "%d");
                typeNumberOnDoubleClick(s.jpegQ, jpegBefore);
                itemTooltip("2 = best, 31 = smallest");
            }
            break;
    }
}

void colourSection(ExportSettings& s, const ExportSections& v) {
    static const char* const tags[] = {"Untagged", "Rec.709 (video)", "sRGB transfer"};
    combo("Colour tags", s.colorTag, tags, 3);
    itemTooltip("Tags tell players how to show the colours. Rec.709 for video delivery");
    // The box is hidden where it does not apply, but the stored value is not cleared.
    if (v.fullRange) {
        ImGui::Checkbox("Full range (0-255)", &s.fullRange);
        itemTooltip("Leave off for video (limited range 16-235) unless you know the target wants full range");
    }
}

void audioSection(ExportSettings& s, const ExportSections& v) {
    // Ticking or clearing the box changes s.audio at once, while the controls below follow `v` and
    // so appear or vanish on the next frame.
    if (v.includeAudio) ImGui::Checkbox("Include audio", &s.audio);
    if (!v.audioControls) return;
    ImGui::SetNextItemWidth(-150);
    if (ImGui::BeginCombo("Audio codec", audioCodecName(s.audioCodec))) {
        // The list depends on the format, so a codec the container cannot take is not offered.
        for (int codec : allowedAudioCodecs(s.format))
            if (ImGui::Selectable(audioCodecName(codec), codec == s.audioCodec)) s.audioCodec = codec;
        ImGui::EndCombo();
    }
    if (v.audioBitrate) {
        char preview[32];
        // The preview prints the stored number, so a bitrate that is not on the list is still
        // shown, with no row marked. The longest int needs 18 characters plus the terminator,
        // which fits in 32.
        std::snprintf(preview, sizeof preview, "%d kbit/s", s.audioKbps);
        ImGui::SetNextItemWidth(-150);
        if (ImGui::BeginCombo("Audio bitrate", preview)) {
            for (int kbps : exportAudioBitrates()) {
                char label[32];
                std::snprintf(label, sizeof label, "%d kbit/s", kbps);
                if (ImGui::Selectable(label, kbps == s.audioKbps)) s.audioKbps = kbps;
            }
            ImGui::EndCombo();
        }
    }
    static const char* const rates[] = {"44.1 kHz", "48 kHz", "96 kHz"};
    int picked = 0;
    // A rate without a row of its own, such as 22050, shows as 48 kHz and is kept until a row is
    // picked.
    if (rowCombo("Sample rate", sampleRateRow(s.sampleRate), rates, 3, picked)) s.sampleRate = sampleRateForRow(picked);
    static const char* const channels[] = {"Mono", "Stereo"};
    // `picked` can be reused because rowCombo sets it first. A stored 6 channels shows as Stereo
    // and becomes 2 only when a row is chosen.
    if (rowCombo("Channels", channelsRow(s.channels), channels, 2, picked)) s.channels = channelsForRow(picked);
    ImGui::Checkbox("Normalise loudness", &s.loudnorm);
    itemTooltip("EBU R 128 / ITU-R BS.1770 loudness normalisation of the final mix");
    if (s.loudnorm) {
        ImGui::SameLine();
        if (ImGui::Button("Target...")) ImGui::OpenPopup("##lufs");
        if (ImGui::BeginPopup("##lufs")) {
            // A target only fills the three values below, which stay adjustable; which target was
            // picked is not remembered.
            for (const LoudnessTarget& target : loudnessTargets())
                if (ImGui::Selectable(target.label)) {
                    s.lufs = target.lufs;
                    s.truePeak = target.truePeak;
                    s.lra = target.lra;
                }
            ImGui::EndPopup();
        }
        ImGui::SetNextItemWidth(-150);
        const float lufsBefore = s.lufs;
        ImGui::SliderFloat("Integrated (LUFS)", &s.lufs, -36, -8, "%.1f");
        typeNumberOnDoubleClick(s.lufs, lufsBefore);
        ImGui::SetNextItemWidth(-150);
        const float peakBefore = s.truePeak;
        ImGui::SliderFloat("True peak (dBTP)", &s.truePeak, -9, 0, "%.1f");
        typeNumberOnDoubleClick(s.truePeak, peakBefore);
        ImGui::SetNextItemWidth(-150);
        const float lraBefore = s.lra;
        ImGui::SliderFloat("Loudness range (LU)", &s.lra, 1, 20, "%.1f");
        typeNumberOnDoubleClick(s.lra, lraBefore);
    }
    ImGui::SetNextItemWidth(-150);
    stringField("Audio language", s.audioLanguage, 4, "e.g. eng, deu, fra");
    itemTooltip("ISO 639-2 three-letter code written on the audio stream");
}

void containerSection(ExportSettings& s, const ExportSections& v, const Timeline& exported) {
    if (v.faststart) {
        ImGui::Checkbox("Fast start (web playback)", &s.faststart);
        itemTooltip("Moves the index to the start so playback begins before the download ends");
    }
    char label[80];
    // ImGui takes the id from the text after "###" alone, so the check box stays the same item
    // when the marker count in its label changes. The longest label needs 56 bytes with its
    // terminator.
    std::snprintf(label, sizeof label, "Chapters from timeline markers (%d)###chapters",
                  static_cast<int>(exported.markers.size()));
    ImGui::Checkbox(label, &s.chapters);
    itemTooltip("Each marker starts a chapter named after it");
    if (v.timecode) {
        ImGui::SetNextItemWidth(-150);
        stringField("Start timecode", s.timecode, 24, "none (e.g. 01:00:00:00)");
        itemTooltip("Writes a timecode track. Broadcast masters often start at 10:00:00:00 (Europe) or 01:00:00:00 "
                    "(US)");
    }
}

void metadataSection(VideoMode& vm) {
    const std::vector<std::string>& labels = metadataLabels();
    // Entry 4 is the date. It is filled with the local time whenever this section is drawn with an
    // empty date; if the header stays closed it remains empty and beginExport writes no date from
    // the form.
    if (vm.exportDialog.exportMetadata[4].empty()) vm.exportDialog.exportMetadata[4] = localDateText();
    // Labels and fields are paired by position, in the same order beginExport uses for the keys.
    // Both bounds are needed because the lists are separate.
    for (size_t i = 0; i < vm.exportDialog.exportMetadata.size() && i < labels.size(); ++i) {
        ImGui::SetNextItemWidth(-150);
        stringField(labels[i].c_str(), vm.exportDialog.exportMetadata[i], 512);
    }
    ImGui::TextDisabled("Custom fields");
    // Remembered and erased after the loop, since erasing inside it would shift the entries still
    // to be drawn.
    int removed = -1;
    for (size_t i = 0; i < vm.exportDialog.exportCustomMeta.size(); ++i) {
        // The rows reuse the labels "##k", "##v" and "x", so the index is pushed to give each row
        // its own ids; without it an edit or click could land in another row.
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetNextItemWidth(140);
        stringField("##k", vm.exportDialog.exportCustomMeta[i].first, 128, "key");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(-40);
        stringField("##v", vm.exportDialog.exportCustomMeta[i].second, 512, "value");
        ImGui::SameLine();
        if (ImGui::Button("x")) removed = static_cast<int>(i);
        ImGui::PopID();
    }
    if (removed >= 0) vm.exportDialog.exportCustomMeta.erase(vm.exportDialog.exportCustomMeta.begin() + removed);
    // Adds an empty pair. Until both key and value are filled in, beginExport leaves it out of the
    // metadata.
    if (ImGui::Button("+ Add field")) vm.exportDialog.exportCustomMeta.emplace_back();
    itemTooltip("Any key the container accepts, e.g. location, show, episode_id, network, rating");
    // The priority the tooltip promises comes from beginExport writing the source's tags first and
    // these fields over them.
    ImGui::Checkbox("Also copy metadata from the first clip's file", &vm.exportDialog.copySourceMetadata);
    itemTooltip("Camera make/model, location, etc. stored in the source file. Your fields above take priority.");
}

}  // namespace

// Call between the Begin and End of an ImGui window, with the timeline that will be exported. The
// range and the last two headers are drawn for every format; the others depend on the flags.
void drawExportSections(VideoMode& vm, const Timeline& exported) {
    // A reference, so an edit in one section is already visible to the sections drawn after it.
    ExportSettings& s = vm.exportDialog.exportSettings;
    int outW = 0, outH = 0, renderW = 0, renderH = 0;
    vm.exportGeometryFor(exported, outW, outH, renderW, renderH);
    const ExportSections v = exportSections(s, exported, listEncoders(), outW, outH);

    rangeCombo(vm, v);
    if (v.picture && ImGui::CollapsingHeader("Picture", ImGuiTreeNodeFlags_DefaultOpen)) pictureSection(vm, exported);
    // The picture controls may have changed the settings the next sections read.
    ExportSections now = exportSections(s, exported, listEncoders(), outW, outH);
    if (now.videoEncoder && ImGui::CollapsingHeader("Video encoder", ImGuiTreeNodeFlags_DefaultOpen)) {
        videoEncoderSection(s, now);
        // Another encoder or rate mode can change what the sections below offer, so the flags are
        // refreshed before they are used.
        now = exportSections(s, exported, listEncoders(), outW, outH);
    }
    if (now.colour && ImGui::CollapsingHeader("Colour")) colourSection(s, now);
    if (now.audio && ImGui::CollapsingHeader("Audio", ImGuiTreeNodeFlags_DefaultOpen)) audioSection(s, now);
    if (now.captions && ImGui::CollapsingHeader("Captions", ImGuiTreeNodeFlags_DefaultOpen)) {
        // exportStep reads this flag for each frame it renders, while the choice beside it is read
        // once by finishExport. The two are independent, so both may be on.
        ImGui::Checkbox("Burn captions into the picture", &vm.exportDialog.burnCaptions);
        itemTooltip("Visible caption layers are drawn into the video");
        ImGui::SameLine();
        ImGui::Checkbox("Also write an .srt file", &vm.exportDialog.writeSrtBeside);
        itemTooltip("A subtitle file next to the video, timed to the exported range");
    }
    if (now.container && ImGui::CollapsingHeader("Container")) containerSection(s, now, exported);
    if (ImGui::CollapsingHeader("Extra ffmpeg options")) {
        ImGui::SetNextItemWidth(-1);
        stringField("##extra", s.extraArgs, 512, "e.g. -x264-params aq-mode=3");
        itemTooltip("Added before the output file. Quotes group words");
    }
    if (ImGui::CollapsingHeader("Metadata")) metadataSection(vm);
}
