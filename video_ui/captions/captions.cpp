// Captions as clips on caption layers: adding one at a frame, their names, and
// SubRip and WebVTT files in and out of a layer.
#include <cmath>

#include "grade/image_paths.h"
#include "media/subtitle_file.h"
#include "platform/file_dialog.h"
#include "platform/text_trim.h"
#include "video_ui/video_mode.h"
#include "video_ui/captions/caption_names.h"

namespace {

// Packed colour given to the caption clips built here, both typed and imported ones.
constexpr uint32_t kCaptionColor = 0xff2a8ac8;
constexpr size_t kNameBytes = 60;

// Takes any index, including the -1 that stands for no track, so callers can pass a lookup result
// without checking it first.
bool isCaptionLayer(const Timeline& timeline, int index) {
    return index >= 0 && index < static_cast<int>(timeline.tracks.size()) &&
           timeline.tracks[static_cast<size_t>(index)].kind == kTrackCaptions;
}

// Builds a caption without id, length or start: the callers set the length, and the start goes to
// addClip, which returns the id.
Clip captionClip(const std::string& text, int32_t anchor) {
    Clip clip;
    clip.caption = true;
    clip.text = text;
    clip.name = captionDisplayName(text);
    clip.anchor = anchor;
    clip.color = kCaptionColor;
    return clip;
}

// The size test comes first so that the subtraction cannot wrap for paths shorter than four bytes.
bool endsWithSrt(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".srt") == 0; }

}  // namespace

// Counts characters a viewer reads: tags, spaces and line breaks are left out, and UTF-8
// continuation bytes (10xxxxxx) are skipped so that a multi-byte character counts once. "<b>é
// a</b>" gives 2. A '<' that is not closed hides the rest of the text.
int captionReadingCharacters(const std::string& text) {
    int count = 0;
    bool inTag = false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (inTag) {
            inTag = c != '>';
        } else if (c == '<') {
            inTag = true;
        } else if (c != ' ' && c != '\n' && (c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// Flattens a caption to one line without its tags: "<i>Hi</i>\nyou" becomes "Hi / you".
std::string captionName(const std::string& text) {
    std::string name;
    bool inTag = false;
    for (char c : text) {
        if (inTag) {
            inTag = c != '>';
        } else if (c == '<') {
            inTag = true;
        } else if (c == '\n') {
            name += " / ";
        } else {
            name += c;
        }
    }
    return name;
}

// Short label made from the first line only; without a line break find returns npos and substr
// keeps the whole text. The limit counts bytes, not characters. Text that is nothing but tags,
// such as "<i></i>", ends up empty and gets the placeholder.
std::string captionDisplayName(const std::string& text) {
    std::string name = captionName(text.substr(0, text.find('\n')));
    if (name.size() > kNameBytes) name = utf8Prefix(name, kNameBytes) + "...";
    return name.empty() ? "(empty caption)" : name;
}

// Returns the new clip's id, or 0 when the layer has no room at that frame. The layer is the given
// track if it holds captions, else the selected one if it does, else one found by kind, else a new
// one.
int VideoMode::addCaptionAt(int64_t frame, int trackIndex, const std::string& text) {
    // Comes before the layer is chosen, since that may add a track which undo has to cover too.
    pushUndo();
    int layer = trackIndex;
    if (!isCaptionLayer(timeline, layer)) {
        const int selected = selectedTrackId != 0 ? timeline.trackIndex(selectedTrackId) : -1;
        layer = isCaptionLayer(timeline, selected) ? selected : timeline.trackOfKind(kTrackCaptions);
    }
    if (layer < 0) layer = timeline.addTrack("Captions", kTrackCaptions);

    const int64_t start = std::max<int64_t>(0, frame);
    // Two seconds by default, 50 frames at 25 fps, and never less than one frame.
    int64_t length = std::max<int64_t>(1, std::lround(2.0 * timeline.fps()));
    // Shortens the caption to end where the next one begins: at frame 100 with a neighbour at 130,
    // 50 frames become 30. Stopping at the first later clip relies on clips being sorted by start.
    for (const Clip& other : timeline.tracks[static_cast<size_t>(layer)].clips) {
        if (other.start > start) {
            length = std::min(length, other.start - start);
            break;
        }
    }
    Clip clip = captionClip(text, -1);
    clip.length = length;
    const int id = timeline.addClip(layer, std::move(clip), start);
    if (id == 0) {
        statusText = "There is already a caption here";
        return 0;
    }
    // The new caption becomes the sole selection; track and transition selections are dropped with
    // it.
    selection = {id};
    selectedTrackId = 0;
    selectedTransition = 0;
    inspectorState.inspectorTabRequest = 8;
    return id;
}

void VideoMode::exportSubtitles(int trackIndex) {
    if (trackIndex < 0 || trackIndex >= static_cast<int>(timeline.tracks.size())) return;
    VideoMode* self = this;
    // The dialog is put off until between frames, so only the index is captured, not a reference
    // into the tracks.
    runBetweenFrames([self, trackIndex] { self->saveSubtitlesDialog(trackIndex); });
}

void VideoMode::saveSubtitlesDialog(int trackIndex) {
    // Checked again because the tracks may have changed between the request and this deferred
    // call.
    if (trackIndex < 0 || trackIndex >= static_cast<int>(timeline.tracks.size())) return;
    const Track& layer = timeline.tracks[static_cast<size_t>(trackIndex)];
    const double fps = timeline.fps();
    std::vector<SubtitleCue> cues;
    for (const Clip& clip : layer.clips) {
        if (!clip.caption) continue;
        // Frames become seconds, with the end just past the last frame: start 50 and length 25 at
        // 25 fps give 2.0 to 3.0.
        cues.push_back({static_cast<double>(clip.start) / fps, static_cast<double>(clip.start + clip.length) / fps,
                        clip.text, clip.anchor});
    }
    if (cues.empty()) {
        statusText = "This layer has no captions";
        return;
    }
    const auto result = file_dialog::saveFile({{"SubRip subtitles", "srt"}}, {}, layer.name + ".srt");
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
        statusText = result.error;
        return;
    }
    // A cancelled dialog leaves the status text as it was.
    if (!result.chosen()) return;
    std::string path = result.paths.front();
    if (!endsWithSrt(path)) path += ".srt";
    std::string reason;
    statusText = writeSrtFile(path, cues, &reason) ? "Saved " + std::to_string(cues.size()) + " captions to " + path
                                                   : "Could not write " + path + ": " + reason;
}

void VideoMode::openSubtitleDialog(int trackIndex) {
    VideoMode* self = this;
    runBetweenFrames([self, trackIndex] { self->pickSubtitleFile(trackIndex); });
}

void VideoMode::pickSubtitleFile(int trackIndex) {
    const auto result = file_dialog::openFile({{"Subtitles", "srt,vtt"}});
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
        statusText = result.error;
        return;
    }
    if (result.chosen()) importSubtitleFile(result.paths.front(), trackIndex);
}

// Reads the cues, turns them into frame ranges, and only then touches the timeline, so a failed or
// empty import changes neither the tracks nor the undo history.
void VideoMode::importSubtitleFile(const std::string& path, int trackIndex) {
    const std::string stem = fileStem(path);
    std::vector<SubtitleCue> cues;
    std::string error;
    int unreadable = 0;
    if (!readSubtitleFile(path, cues, &error, &unreadable)) {
        statusText = stem + ": " + error;
        return;
    }
    // Each cue as frames of the timeline; a cue whose times give no frames
    // within the timeline's range is counted with the unreadable ones.
    struct Placed {
        const SubtitleCue* cue;
        int64_t start, length;
    };
    const double fps = timeline.fps();
    const double lastFrame = static_cast<double>(kUnlimitedFrames);
    std::vector<Placed> placed;
    placed.reserve(cues.size());
    for (const SubtitleCue& cue : cues) {
        const double start = std::round(cue.start * fps), end = std::round(cue.end * fps);
        // Written as a negated range test so that NaN, which fails every comparison, is rejected
        // too. It must precede the integer casts, which are undefined for values out of range.
        if (!(start >= 0.0 && start <= lastFrame && end >= 0.0 && end <= lastFrame)) {
            ++unreadable;
            continue;
        }
        const auto first = static_cast<int64_t>(start);
        // A cue that ends on or before its first frame still gets one frame. The stored pointer
        // stays valid because cues is not changed after this.
        placed.push_back({&cue, first, std::max<int64_t>(1, static_cast<int64_t>(end) - first)});
    }
    const std::string unreadableNote =
        unreadable > 0 ? " (" + std::to_string(unreadable) + " unreadable cues skipped)" : std::string();
    if (placed.empty()) {
        statusText = "Imported 0 captions from " + stem + unreadableNote;
        return;
    }
    if (!active) setActive(true);
    pushUndo();

    int mainLayer = -1;
    // Only an empty caption layer is filled in place; otherwise the cues go to a new layer named
    // after the file.
    if (isCaptionLayer(timeline, trackIndex) && timeline.tracks[static_cast<size_t>(trackIndex)].clips.empty())
        mainLayer = trackIndex;
    // Layer ids survive the track insertions below; indexes may not.
    const int32_t mainId = mainLayer >= 0 ? timeline.tracks[static_cast<size_t>(mainLayer)].id
                                          : timeline.tracks[static_cast<size_t>(timeline.addTrack(stem, kTrackCaptions))].id;
    int32_t overflowId = 0;
    int imported = 0, skipped = 0;
    for (const Placed& p : placed) {
        Clip clip = captionClip(p.cue->text, p.cue->position);
        const int64_t start = p.start;
        clip.length = p.length;
        // The clip is passed as a copy, since a refused one is offered again to the overflow
        // layer.
        int32_t id = timeline.addClip(timeline.trackIndex(mainId), clip, start);
        if (id == 0) {
            // The second layer is made on the first refusal and reused for later ones. Two cues
            // that overlap thus both survive, while a third over the same frames is refused twice
            // and counted as skipped.
            if (overflowId == 0)
                overflowId = timeline.tracks[static_cast<size_t>(timeline.addTrack(stem + " (2)", kTrackCaptions))].id;
            timeline.findTrack(overflowId)->style = timeline.findTrack(mainId)->style;
            id = timeline.addClip(timeline.trackIndex(overflowId), clip, start);
        }
        ++(id != 0 ? imported : skipped);
    }
    playback.previewDirty = true;
    selectLayer(mainId);
    statusText = "Imported " + std::to_string(imported) + " captions from " + stem;
    if (skipped > 0) statusText += " (" + std::to_string(skipped) + " overlapping cues skipped)";
    statusText += unreadableNote;
}

// Selecting a layer clears the clip and transition selections, so the inspector has one subject.
void VideoMode::selectLayer(int trackId) {
    selectedTrackId = trackId;
    selection.clear();
    selectedTransition = 0;
    inspectorState.inspectorTabRequest = 9;
}
