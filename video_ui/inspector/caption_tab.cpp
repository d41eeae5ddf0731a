// The caption tab of the inspector: one caption's text with its markup, timing
// and reading speed, the neighbouring captions, splitting, its word times,
// its own style, position, offsets, size, opacity and fades.
#include <algorithm>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "platform/text_trim.h"
#include "timeline/keys/timecode.h"
#include "timeline/keys/word_weights.h"
#include "video_ui/video_mode.h"
#include "video_ui/captions/caption_names.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

// Draws the caption panel for one clip each frame, reading the clip and writing changes straight
// back into it. Text passes through a buffer in inspectorState, so a half-typed caption survives
// redraws, while the other controls edit local copies first. Edits take an undo snapshot before
// the clip is written and set previewDirty afterwards. The clip's track is looked up once at the
// top and then serves neighbour navigation and the copying of the layer style.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr size_t kNameBytes = 60;

}  // namespace

void VideoMode::inspectorCaption(Clip& clip) {
    // A zero denominator would make the rate unusable, so 25 fps stands in for the timecodes and
    // the reading speed.
    const double fps = timeline.frameRate.den == 0 ? 25.0 : timeline.fps();
    int trackIndex = -1;
    timeline.findClip(clip.id, &trackIndex);

    // Typing is never overwritten: the clip text comes in only while the
    // field is idle (or for another clip).
    if (clip.id != inspectorState.captionTextClip) {
        inspectorState.captionTextBuffer = clip.text;
        inspectorState.captionTextClip = clip.id;
    } else if (!inspectorState.captionTextActive && inspectorState.captionTextBuffer != clip.text) {
        // Picks up text changed from outside the field, such as by an undo, once the field has
        // lost focus.
        inspectorState.captionTextBuffer = clip.text;
    }

    ImGui::TextColored(kGrey, "Caption text (Enter = new line; <i> <b> <u> are understood)");
    // The size passed is the capacity plus one for the terminating null. The callback receives the
    // string itself, so it can grow when typing needs more room.
    const bool edited = ImGui::InputTextMultiline(
        "##captext", inspectorState.captionTextBuffer.data(), inspectorState.captionTextBuffer.capacity() + 1,
        ImVec2(-1, ImGui::GetFontSize() * 4.6f), ImGuiInputTextFlags_CallbackResize, stringResizeCallback,
        &inspectorState.captionTextBuffer);
    // Activation comes before the first keystroke reaches clip.text, so one snapshot covers the
    // whole typing session.
    if (ImGui::IsItemActivated()) pushUndo();
    inspectorState.captionTextActive = ImGui::IsItemActive();
    if (edited) {
        clip.text = inspectorState.captionTextBuffer;
        // The name follows the text on each edit, cut to at most kNameBytes without splitting a
        // UTF-8 character.
        clip.name = utf8Prefix(captionName(clip.text), kNameBytes);
        playback.previewDirty = true;
    }

    ImGui::TextColored(kGrey, "%s  ->  %s   (%.2f s)", formatTimecode(clip.start, fps).c_str(),
                       formatTimecode(clip.start + clip.length, fps).c_str(), static_cast<double>(clip.length) / fps);
    // The floor of 0.05 s prevents a division by zero for an empty clip. For a normal one, 42
    // characters over 50 frames at 25 fps is 2 s, so 21 per second, which crosses the limit of 20
    // and turns the line orange.
    const double seconds = std::max(static_cast<double>(clip.length) / fps, 0.05);
    const double cps = captionReadingCharacters(clip.text) / seconds;
    if (cps > 20)
        ImGui::TextColored(ImVec4(1, 0.6f, 0.3f, 1), "%.0f characters per second%s", cps, " (fast to read)");
    else
        ImGui::TextColored(kGrey, "%.0f characters per second%s", cps, "");

    if (trackIndex >= 0) {
        const Track& track = timeline.tracks[static_cast<size_t>(trackIndex)];
        // An id of 0 means no neighbour and disables the matching button.
        int previous = 0, next = 0;
        for (const Clip& other : track.clips) {
            // The last earlier clip wins, while the next test keeps the first later one. This
            // relies on track.clips being in start order: with starts 0, 50 and 100, the clip at
            // 50 gets 0 and 100.
            if (other.start < clip.start) previous = other.id;
            if (other.start > clip.start && next == 0) next = other.id;
        }
        const auto goTo = [&](int id) {
            const Clip* target = timeline.findClip(id);
            if (!target) return;
            // The start is copied out first, so the target pointer isn't needed once the selection
            // and playback change.
            const int64_t start = target->start;
            selection = {id};
            stopPlayback();
            seek(start, false);
        };
        ImGui::BeginDisabled(previous == 0);
        if (ImGui::Button("< Previous")) goTo(previous);
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(next == 0);
        if (ImGui::Button("Next >")) goTo(next);
        ImGui::EndDisabled();
        ImGui::SameLine();
        // Both comparisons are strict: a playhead on the clip's first frame or at its end would
        // leave one half empty, so the click then does nothing.
        if (ImGui::Button("Split at playhead") && clip.start < playhead && playhead < clip.end()) {
            pushUndo();
            timeline.splitClip(clip.id, playhead);
            return;  // the clip moved
        }
    }

    // Stored word times count only while their number matches the words in the text. If five are
    // stored and a sixth word is typed, the message changes to the spread, though clip.words
    // itself is kept.
    const size_t words = wordWeights(clip.text).size();
    if (clip.words.empty() || clip.words.size() != words) {
        ImGui::TextColored(kGrey, "Word times: spread over the caption by word length");
    } else {
        ImGui::TextColored(kGrey, "Word times: from speech recognition");
        ImGui::SameLine();
        if (ImGui::SmallButton("Spread evenly")) {
            pushUndo();
            clip.words.clear();
            playback.previewDirty = true;
        }
    }

    ImGui::SeparatorText("Look");
    if (ImGui::Button("Open the style editor", ImVec2(-1, 0))) captionWindows.captionStyleOpen = true;
    bool own = clip.ownStyle;
    const bool ownChanged = ImGui::Checkbox("This caption has its own style", &own);
    itemTooltip("Off: it follows the style of its caption layer.\nOn: the style editor changes only this caption.");
    if (ownChanged) {
        pushUndo();
        // Starts the caption's own style as a copy of its track's style. Switching off clears just
        // the flag and leaves clip.style as it was.
        if (own && trackIndex >= 0) clip.style.write() = timeline.tracks[static_cast<size_t>(trackIndex)].style;
        clip.ownStyle = own;
        captionWindows.styleScope = own ? 1 : 0;
        playback.previewDirty = true;
    }

    static const char* const kAnchors[] = {"Top left",    "Top centre",  "Top right",
                                           "Middle left", "Centre",      "Middle right",
                                           "Bottom left", "Bottom centre", "Bottom right"};
    paneWidth(60);
    // A negative anchor means the style decides, and the upper bound keeps a larger value inside
    // the nine names.
    const char* preview = clip.anchor < 0 ? "From the style" : kAnchors[std::min(clip.anchor, 8)];
    if (ImGui::BeginCombo("Position", preview)) {
        for (int anchor = -1; anchor < 9; ++anchor) {
            const char* name = anchor < 0 ? "From the style" : kAnchors[anchor];
            // Choosing the current position again is ignored, so it adds no undo step.
            if (ImGui::Selectable(name, clip.anchor == anchor) && clip.anchor != anchor) {
                pushUndo();
                clip.anchor = anchor;
                playback.previewDirty = true;
            }
        }
        ImGui::EndCombo();
    }

    clipParamSlider(clip, kParamPosX, "Offset X", -100, 100, "%.1f %%", 100);
    clipParamSlider(clip, kParamPosY, "Offset Y", -100, 100, "%.1f %%", 100);
    clipParamSlider(clip, kParamScale, "Size", 10, kCaptionScaleMax * 100, "%.0f %%", 100);
    clipParamSlider(clip, kParamOpacity, "Opacity", 0, 100, "%.0f %%", 100);

    // The 64-bit length is capped so that it fits the slider's int.
    const int maxFade = static_cast<int>(std::min<int64_t>(clip.length, 1 << 30));
    for (int side = 0; side < 2; ++side) {
        int64_t& fade = side == 0 ? clip.fadeIn : clip.fadeOut;
        // Clamped for display: a fade of 30 frames on a 20-frame caption shows as 20, but the
        // stored 30 stays until the slider is changed.
        int value = static_cast<int>(std::clamp<int64_t>(fade, 0, maxFade));
        paneWidth(60);
        const int before = value;
        bool changed = ImGui::SliderInt(side == 0 ? "Fade in" : "Fade out", &value, 0, maxFade, "%d frames");
        changed |= typeNumberOnDoubleClick(value, before);
        if (ImGui::IsItemActivated()) pushUndo();
        if (changed) {
            // Clamped again because a number typed into an ImGui slider can lie outside its range.
            fade = std::clamp<int64_t>(value, 0, clip.length);
            playback.previewDirty = true;
        }
    }
    ImGui::TextColored(kGrey, "0 = the fade times of the style");
}
