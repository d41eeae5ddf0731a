// The preview: one picture per App frame when something changed, drawn from
// the decoder cache without ever waiting (a missing frame shows the nearest
// cached earlier one and asks for another render), and the decoder cache that
// feeds both the preview and the export.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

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

int VideoMode::previewWidth() const { return previewDimension(timeline.width, playback.previewDiv); }
int VideoMode::previewHeight() const { return previewDimension(timeline.height, playback.previewDiv); }

namespace {

std::string decoderKey(const std::string& path, int width, int height, bool forExport) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "|%dx%d|%c", width, height, forExport ? 'E' : 'P');
    return path + suffix;
}

// Which decoder of a file at a size and purpose a key names: 1 for the first
// (the plain key), n for the plain key followed by "|n" and its letter
// again, 0 when the key is none of them.
int decoderNumber(const std::string& key, const std::string& plain) {
    if (key.compare(0, plain.size(), plain) != 0) return 0;
    if (key.size() == plain.size()) return 1;
    if (key.size() < plain.size() + 3 || key[plain.size()] != '|' || key.back() != plain.back()) return 0;
    int number = 0;
    for (size_t i = plain.size() + 1; i + 1 < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9' || number > 100000) return 0;
        number = number * 10 + (key[i] - '0');
    }
    return number >= 2 ? number : 0;
}

// How badly a decoder whose stream heads for `at` serves `frame` next: the
// distance ahead, four times the distance behind (a step back restarts it).
double streamDistance(int64_t frame, int64_t at) {
    if (at < 0) return 0;  // it has not been asked for anything yet
    const double d = static_cast<double>(frame) - static_cast<double>(at);
    return d >= 0 ? d : -4 * d;
}

}  // namespace

DecoderEntry* VideoMode::cachedDecoder(const std::string& key, const std::string& path, int width, int height,
                                       bool forExport) {
    const auto found = decoders.find(key);
    if (found != decoders.end()) {
        found->second.lastUse = static_cast<int64_t>(updateCount);
        return &found->second;
    }
    // The export may wait for a probe; the preview never does.
    const MediaInfo* info = forExport ? probeNow(path) : mediaInfoFor(path);
    if (!info) return nullptr;
    DecoderEntry entry;
    entry.decoder = std::make_unique<FrameDecoder>(*info, width, height,
                                                   forExport ? kExportDecoderBudget : kPreviewDecoderBudget,
                                                   !forExport);
    entry.lastUse = static_cast<int64_t>(updateCount);
    return &decoders.emplace(key, std::move(entry)).first->second;
}

FrameDecoder* VideoMode::decoderFor(const Clip& clip, int width, int height, bool forExport) {
    DecoderEntry* entry =
        cachedDecoder(decoderKey(clip.path, width, height, forExport), clip.path, width, height, forExport);
    return entry ? entry->decoder.get() : nullptr;
}

FrameDecoder* VideoMode::decoderForFrame(const Clip& clip, int width, int height, bool forExport, int64_t sourceFrame) {
    const std::string plain = decoderKey(clip.path, width, height, forExport);
    std::vector<std::pair<int, DecoderEntry*>> own;  // the file's decoders by number, the first one first
    for (auto it = decoders.lower_bound(plain); it != decoders.end() && it->first.compare(0, plain.size(), plain) == 0;
         ++it)
        if (const int number = decoderNumber(it->first, plain)) own.emplace_back(number, &it->second);
    std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto use = [&](DecoderEntry& entry) {
        entry.lastUse = static_cast<int64_t>(updateCount);
        if (entry.pass != decoderPass) {
            entry.pass = decoderPass;
            entry.passFrame = sourceFrame;
        }
        return entry.decoder.get();
    };

    // A decoder another clip draws from in this pass serves frames near that one's.
    for (auto& [number, entry] : own)
        if (entry->pass == decoderPass && std::llabs(sourceFrame - entry->passFrame) <= entry->decoder->sharedReach())
            return use(*entry);
    // Else a free one, the one whose stream this frame continues best.
    DecoderEntry* best = nullptr;
    double bestDistance = 0;
    for (auto& [number, entry] : own) {
        if (entry->pass == decoderPass) continue;
        int64_t heading = -1;
        {
            std::lock_guard<std::mutex> lock(entry->decoder->mutex);
            heading = entry->decoder->wanted;
        }
        const double distance = streamDistance(sourceFrame, heading);
        if (!best || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    if (best) return use(*best);
    // Every decoder of the file serves another clip of this pass far away:
    // one more, under the lowest free number.
    int number = 1;
    for (const auto& taken : own)
        if (taken.first == number) ++number;
    const std::string key = number == 1 ? plain : plain + "|" + std::to_string(number) + plain.back();
    DecoderEntry* made = cachedDecoder(key, clip.path, width, height, forExport);
    return made ? use(*made) : nullptr;
}

void VideoMode::prerollDecoders() {
    if (playback.playSpeed < 0) return;
    const double rate = timeline.fps();
    const int64_t lookAhead = std::lround(rate * 1.5);
    const double scale = std::min(1.0, static_cast<double>(previewWidth()) / std::max(1, timeline.width));
    for (const Track& track : timeline.tracks) {
        if (track.kind != kTrackVideo || !track.visible) continue;
        for (const Clip& clip : track.clips) {
            if (clip.adjustment || clip.path.empty()) continue;
            if (clip.start <= playhead || clip.start > playhead + lookAhead) continue;
            // A clip whose file already plays at the playhead has its decoder
            // running, unless the clip will be drawn beside the one playing,
            // from far away in the file: then it starts the decoder of its own
            // that it will draw from there.
            bool fileCovers = false;
            std::vector<const Clip*> beside;
            for (const Track& other : timeline.tracks)
                for (const Clip& c : other.clips)
                    if (c.path == clip.path && c.start <= playhead && playhead < c.start + c.length) {
                        fileCovers = true;
                        if (c.end() > clip.start && &other != &track && other.kind == kTrackVideo && other.visible &&
                            !c.adjustment)
                            beside.push_back(&c);
                    }
            const auto sizeOf = [&](const Clip& c, int& w, int& h) {
                w = decodeDimension(c.srcW > 0 ? c.srcW : timeline.width, scale);
                h = decodeDimension(c.srcH > 0 ? c.srcH : timeline.height, scale);
            };
            int w = 0, h = 0;
            sizeOf(clip, w, h);
            const int64_t startFrame = clip.sourceFrameAt(clip.start, rate);
            if (!fileCovers) {
                if (FrameDecoder* decoder = decoderFor(clip, w, h, false)) decoder->peekFrame(startFrame);
                continue;
            }
            if (beside.empty()) continue;
            // The frame where they meet, as a pass of its own: the clips playing
            // claim their decoders first and are not asked for anything.
            ++decoderPass;
            std::vector<FrameDecoder*> playingOn;
            for (const Clip* c : beside) {
                int cw = 0, ch = 0;
                sizeOf(*c, cw, ch);
                playingOn.push_back(decoderForFrame(*c, cw, ch, false, c->sourceFrameAt(clip.start, rate)));
            }
            FrameDecoder* decoder = decoderForFrame(clip, w, h, false, startFrame);
            if (decoder && std::find(playingOn.begin(), playingOn.end(), decoder) == playingOn.end())
                decoder->peekFrame(startFrame);
        }
    }
}

bool VideoMode::renderPreview(Pipeline& pipeline, bool force) {
    if (!active || exportRun.exporting || !gradeRenderer) return false;
    if (!force && !playback.previewDirty && !playback.awaitingFrames && playhead == playback.lastRenderedPlayhead)
        return false;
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
        FrameDecoder* decoder = decoderForFrame(clip, w, h, false, sourceFrame);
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
    ++decoderPass;
    // The scopes are of the graded picture without the editing aid the
    // viewer's frame carries (the overlay of the mask being edited): the
    // frame without it goes through the grade first, for them (the grade
    // renderer reads back only frames without an aid), and the frame with it
    // after, for the viewer.
    const int aid = previewCompositor.maskViewIndex;
    if (aid >= 0) {
        previewCompositor.maskViewIndex = -1;
        const unsigned plain =
            previewCompositor.renderFrame(shown, playhead, width, height, provider, pipeline, gradePreparer, nullptr);
        previewCompositor.maskViewIndex = aid;
        if (plain != 0 && !missing) gradeRenderer(plain, width, height, playhead, false, 0);
    }
    const unsigned framebuffer =
        previewCompositor.renderFrame(shown, playhead, width, height, provider, pipeline, gradePreparer, &exact);
    if (framebuffer == 0) return false;
    playback.previewMissing = missing;
    if (missing) {
        // The previous picture stays on screen until every source has a frame.
        playback.awaitingFrames = true;
        return false;
    }
    // Captions always lie on the graded picture of the preview.
    const unsigned graded = gradeRenderer(framebuffer, width, height, playhead, false, 0);
    drawCaptions(previewCompositor, shown, playhead, width, height, graded);
    playback.lastRenderedPlayhead = playhead;
    ++playback.previewPictures;
    if (!betterComing) playback.lastSettledPlayhead = playhead;
    playback.previewDirty = false;
    playback.awaitingFrames = !exact;
    return true;
}
