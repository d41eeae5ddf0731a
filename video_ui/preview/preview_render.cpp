// The preview: one picture per App frame when something changed, drawn from
// the decoder cache without ever waiting (a missing frame shows the nearest
// cached earlier one and asks for another render), and the decoder cache that
// feeds both the preview and the export.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/draw_captions.h"
#include "video_ui/preview/decode_size.h"
#include "video_ui/video_mode.h"

namespace {

constexpr uint64_t kPreviewDecoderBudget = 201326592;  // 192 MiB
constexpr uint64_t kExportDecoderBudget = 67108864;    // 64 MiB

}  // namespace

int previewDimension(int timelineSize, int divisor) {
    const int size = timelineSize / std::max(1, divisor);
    return std::max(16, size - size % 2);
}

int decodeDimension(int sourceSize, double scale) {
    const long size = std::lround(sourceSize * std::min(scale, 1.0));
    return std::max(16, static_cast<int>(size - size % 2));
}

int VideoMode::previewWidth() const { return previewDimension(timeline.width, previewDiv); }
int VideoMode::previewHeight() const { return previewDimension(timeline.height, previewDiv); }

FrameDecoder* VideoMode::decoderFor(const Clip& clip, int width, int height, bool forExport) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "|%dx%d|%c", width, height, forExport ? 'E' : 'P');
    const std::string key = clip.path + suffix;
    const auto found = decoders.find(key);
    if (found != decoders.end()) {
        found->second.lastUse = static_cast<int64_t>(updateCount);
        return found->second.decoder.get();
    }
    // The export may wait for a probe; the preview never does.
    const MediaInfo* info = forExport ? probeNow(clip.path) : mediaInfoFor(clip.path);
    if (!info) return nullptr;
    DecoderEntry entry;
    entry.decoder = std::make_unique<FrameDecoder>(*info, width, height,
                                                   forExport ? kExportDecoderBudget : kPreviewDecoderBudget,
                                                   !forExport);
    entry.lastUse = static_cast<int64_t>(updateCount);
    return decoders.emplace(key, std::move(entry)).first->second.decoder.get();
}

void VideoMode::prerollDecoders() {
    if (playSpeed < 0) return;
    const double rate = timeline.fps();
    const int64_t lookAhead = std::lround(rate * 1.5);
    const double scale = std::min(1.0, static_cast<double>(previewWidth()) / std::max(1, timeline.width));
    for (const Track& track : timeline.tracks) {
        if (track.kind != kTrackVideo || !track.visible) continue;
        for (const Clip& clip : track.clips) {
            if (clip.adjustment || clip.path.empty()) continue;
            if (clip.start <= playhead || clip.start > playhead + lookAhead) continue;
            // A clip whose file already plays at the playhead has its decoder running.
            bool fileCovers = false;
            for (const Track& other : timeline.tracks)
                for (const Clip& c : other.clips)
                    if (c.path == clip.path && c.start <= playhead && playhead < c.start + c.length) fileCovers = true;
            if (fileCovers) continue;
            const int w = decodeDimension(clip.srcW > 0 ? clip.srcW : timeline.width, scale);
            const int h = decodeDimension(clip.srcH > 0 ? clip.srcH : timeline.height, scale);
            if (FrameDecoder* decoder = decoderFor(clip, w, h, false))
                decoder->peekFrame(clip.sourceFrameAt(clip.start, rate));
        }
    }
}

bool VideoMode::renderPreview(Pipeline& pipeline, bool force) {
    if (!active || exportRun.exporting || !gradeRenderer) return false;
    if (!force && !previewDirty && !awaitingFrames && playhead == lastRenderedPlayhead) return false;
    const int width = previewWidth();
    const int height = previewHeight();
    const double scale = static_cast<double>(width) / std::max(1, timeline.width);
    bool missing = false;
    bool exact = true;
    bool betterComing = false;  // a stand-in was drawn and its decoder still works on the frame

    const FrameProvider provider = [this, scale, &missing, &betterComing](const Clip& clip, int64_t sourceFrame,
                                                                          bool& frameExact) -> FramePtr {
        const int w = decodeDimension(clip.srcW > 0 ? clip.srcW : timeline.width, scale);
        const int h = decodeDimension(clip.srcH > 0 ? clip.srcH : timeline.height, scale);
        FrameDecoder* decoder = decoderFor(clip, w, h, false);
        if (!decoder) {
            // A failed probe will never give a frame: draw without the clip.
            const auto known = mediaInfo.find(clip.path);
            const bool failed = known != mediaInfo.end() && !known->second.ok;
            frameExact = failed;
            if (!failed) missing = true;
            return nullptr;
        }
        if (FramePtr frame = decoder->peekFrame(sourceFrame)) {
            frameExact = true;
            return frame;
        }
        frameExact = false;
        FramePtr placeholder = decoder->nearestFrame(sourceFrame);
        const bool working = decoder->errorText().empty();
        if (!placeholder && working) missing = true;
        if (working) betterComing = true;
        return placeholder;
    };

    previewCompositor.compositionSource = compFn();
    previewCompositor.gradedPictureClipId = gradeClipId;
    const Timeline* scripted = evaluatedComposition(currentComp, playhead);
    const Timeline& shown = scripted ? *scripted : timeline;
    const unsigned framebuffer =
        previewCompositor.renderFrame(shown, playhead, width, height, provider, pipeline, gradePreparer, &exact);
    if (framebuffer == 0) return false;
    previewMissing = missing;
    if (missing) {
        // The previous picture stays on screen until every source has a frame.
        awaitingFrames = true;
        return false;
    }
    // Captions always lie on the graded picture of the preview.
    const unsigned graded = gradeRenderer(framebuffer, width, height, playhead, false, 0);
    drawCaptions(previewCompositor, shown, playhead, width, height, graded);
    lastRenderedPlayhead = playhead;
    ++previewPictures;
    if (!betterComing) lastSettledPlayhead = playhead;
    previewDirty = false;
    awaitingFrames = !exact;
    return true;
}
