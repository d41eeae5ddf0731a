// The layer tab of the inspector: one track's name, kind, opacity or volume,
// flags, adjustment links and, for caption layers, the caption list with its
// add, import and export buttons; "Delete layer" at the end.
#include <algorithm>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "platform/text_trim.h"
#include "timeline/keys/timecode.h"
#include "video_ui/video_mode.h"
#include "video_ui/captions/caption_names.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

// Edits one track in place and, for a caption track, lists its clips and jumps to the one picked.
// Widgets work on the live `Track`, with an undo entry pushed before the value it covers is
// written. Commands that can change the track list or its clips end the method at once or are
// deferred, since `track` may no longer be valid after them. Picking a caption replaces the
// selection and leaves a tab request that `drawInspector` honours on the next frame.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
// Must stay equal to `kTabCaption` in inspector_tabs.h, since the request is matched against that
// number.
constexpr int kCaptionTab = 8;
constexpr size_t kRowBytes = 199;

// The adjustment test comes first because such a layer is also of the video kind. A kind that
// matches no test reads as "Video".
const char* kindName(const Timeline& timeline, const Track& track) {
    if (track.kind == kTrackVideo && timeline.hasAdjustmentClip(track)) return "Adjustment";
    if (track.kind == kTrackAudio) return "Audio";
    if (track.kind == kTrackCaptions) return "Captions";
    return "Video";
}

}  // namespace

void VideoMode::inspectorLayer(Track& track) {
    // Kept by value for the commands below that may outlive the `track` reference.
    const int trackId = track.id;
    // The name field edits a buffer that grows with the text.
    inspectorState.layerNameBuffer = track.name;
    paneWidth(60);
    // A `std::string` holds `capacity() + 1` bytes with its terminator, which is the size passed
    // here. When typing needs more, the resize callback enlarges the string, so names have no
    // fixed limit.
    const bool renamed =
        ImGui::InputText("Name", inspectorState.layerNameBuffer.data(), inspectorState.layerNameBuffer.capacity() + 1,
                         ImGuiInputTextFlags_CallbackResize, stringResizeCallback, &inspectorState.layerNameBuffer);
    // Runs when the field gains focus, before the new name is stored, so one editing session makes
    // one undo entry instead of one per key.
    if (ImGui::IsItemActivated()) pushUndo();
    if (renamed) track.name = inspectorState.layerNameBuffer;

    ImGui::TextColored(kGrey, "%s layer, %d clip(s)", kindName(timeline, track), static_cast<int>(track.clips.size()));

    if (track.kind != kTrackAudio) {
        // Stored as a fraction and shown in percent: 0.5 becomes 50 on the slider and is divided
        // by 100 on the way back.
        float opacity = track.opacity * 100.0f;
        paneWidth(60);
        const float before = opacity;
        bool changed = ImGui::SliderFloat("Opacity", &opacity, 0, 100, "%.0f %%");
        // `|=` evaluates its right side in any case, so the typing helper runs every frame, even
        // when the slider has just reported a change.
        changed |= typeNumberOnDoubleClick(opacity, before);
        if (ImGui::IsItemActivated()) pushUndo();
        if (changed) {
            track.opacity = opacity / 100.0f;
            playback.previewDirty = true;
        }
        bool visible = track.visible;
        // The checkbox flips a local copy, so the undo entry still records the old state of the
        // track.
        if (ImGui::Checkbox("Visible", &visible)) {
            pushUndo();
            track.visible = visible;
            playback.previewDirty = true;
        }
    } else {
        float volume = track.gain * 100.0f;
        paneWidth(60);
        const float before = volume;
        bool changed = ImGui::SliderFloat("Volume", &volume, 0, 200, "%.0f %%");
        changed |= typeNumberOnDoubleClick(volume, before);
        if (ImGui::IsItemActivated()) pushUndo();
        if (changed) {
            track.gain = volume / 100.0f;
            playback.previewDirty = true;
        }
        bool mute = track.mute;
        if (ImGui::Checkbox("Mute", &mute)) {
            pushUndo();
            track.mute = mute;
        }
        ImGui::TextWrapped(
            "Audio layers hold sound files and audio detached from video clips. Drop audio files on the window, or "
            "right-click a video clip > Detach audio.");
    }
    if (track.kind != kTrackAudio) ImGui::SameLine();  // audio: on the line after the help text
    ImGui::Checkbox("Locked", &track.locked);

    if (track.kind == kTrackVideo) {
        ImGui::SeparatorText("Adjustment links");
        if (timeline.hasAdjustmentClip(track)) {
            bool any = false;
            for (Track& other : timeline.tracks) {
                // A link is stored on the linked layer, as the id of its adjustment layer; 0 means
                // no link. Finding the members therefore takes a pass over all tracks.
                if (other.parent != trackId) continue;
                any = true;
                // Each row has a button labelled "Detach"; the track id keeps their ImGui ids
                // apart.
                ImGui::PushID(other.id);
                ImGui::BulletText("%s", other.name.c_str());
                ImGui::SameLine();
                if (ImGui::SmallButton("Detach")) {
                    pushUndo();
                    other.parent = 0;
                }
                ImGui::PopID();
            }
            if (!any)
                ImGui::TextWrapped(
                    "No linked layers: this adjustment layer grades every layer below it. Drag a layer's link point "
                    "onto it to limit it to that layer.");
            else
                ImGui::TextColored(kGrey, "Only these layers are graded by it (shown dimmed).");
        } else if (const Track* parent = track.parent != 0 ? timeline.findTrack(track.parent) : nullptr) {
            ImGui::Text("Linked to %s", parent->name.c_str());
            ImGui::SameLine();
            if (ImGui::SmallButton("Detach")) {
                pushUndo();
                track.parent = 0;
            }
        } else {
            ImGui::TextColored(kGrey, "Not linked to an adjustment layer");
        }
    }

    if (track.kind == kTrackCaptions) {
        ImGui::SeparatorText("Captions");
        if (ImGui::Button("Style editor...", ImVec2(-1, 0))) {
            captionWindows.styleScope = 0;
            captionWindows.captionStyleOpen = true;
        }
        const int index = timeline.trackIndex(trackId);
        if (ImGui::Button("+ Caption at playhead")) {
            addCaptionAt(playhead, index, "New caption");
            return;  // the track's clips moved
        }
        ImGui::SameLine();
        if (ImGui::Button("Import...")) {
            // Without a dialog runner the import runs at once and may add layers.
            openSubtitleDialog(index);
            return;
        }
        ImGui::SameLine();
        if (ImGui::Button("Export .srt...")) exportSubtitles(index);

        // 25 stands in for a rate with a zero denominator, and only for the timecodes in this
        // list.
        const double fps = timeline.frameRate.den == 0 ? 25.0 : timeline.fps();
        int picked = 0;
        // Leaves 34 pixels for the delete button below but never goes under 80: with 300 available
        // the list gets 266, with 90 it gets 80.
        ImGui::BeginChild("##cues", ImVec2(0, std::max(ImGui::GetContentRegionAvail().y - 34, 80.0f)), true);
        ImGuiListClipper clipper;
        // Only rows in view are formatted, which keeps long caption lists cheap. The clipper
        // assumes rows of equal height, so a row must stay one line of text.
        clipper.Begin(static_cast<int>(track.clips.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const Clip& clip = track.clips[static_cast<size_t>(i)];
                // The end is exclusive: a clip from 100 to 150 is highlighted at 100 and 149 but
                // not at 150, so of two captions that touch only the later one lights up.
                const bool current = clip.start <= playhead && playhead < clip.end();
                const std::string row =
                    utf8Prefix(formatTimecode(clip.start, fps) + "  " + captionName(clip.text), kRowBytes);
                ImGui::PushID(clip.id);
                if (current) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 210, 90, 255));
                // Only noted here and handled after `EndChild`, so the clipper, the id stack and
                // the child window are closed before the selection changes or the method returns.
                if (ImGui::Selectable(row.c_str(), current)) picked = clip.id;
                if (current) ImGui::PopStyleColor();
                ImGui::PopID();
            }
        }
        ImGui::EndChild();
        if (picked != 0) {
            if (const Clip* clip = timeline.findClip(picked)) {
                // Read before playback stops and the playhead moves, so the seek doesn't depend on
                // the clip pointer staying valid.
                const int64_t start = clip->start;
                selection = {picked};
                selectedTrackId = 0;
                inspectorState.inspectorTabRequest = kCaptionTab;
                stopPlayback();
                seek(start, false);
                return;
            }
        }
    }

    // The lambda carries the id, not the reference: `track` could dangle by the time it runs.
    if (ImGui::Button("Delete layer", ImVec2(-1, 0))) runBetweenFrames([this, trackId] { deleteLayer(trackId); });
}
