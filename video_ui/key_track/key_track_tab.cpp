// The inspector's Key & Track tab: the clip's keyer, its motion tracker with
// the runs and the apply targets, and its corner pin.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "photo_ui/panels/panel_widgets.h"
#include "video_ui/video_mode.h"
#include "video_ui/number_fields.h"

namespace {

constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr ImVec4 kOrange{1.0f, 0.7f, 0.3f, 1.0f};

// The position in this list is the target number that applyTrack branches on: 0 grade masks, 1
// quick shape mask, 2 clip masks, 3 lens flare, 4 another layer. Reorder both together.
const char* const kApplyTargets[] = {
    "Grade masks of this clip (sidebar MASKS, brushes too)", "Quick shape mask (Mask tab)",
    "Masks of this clip (masks editor)", "Lens flare source (sidebar)", "Another layer (follows / corner pin)"};

// The text goes in as an argument, not as the format, so a percent sign in it is printed as it is.
void greyText(const char* text) { ImGui::TextColored(kGrey, "%s", text); }

}  // namespace

// The keyer and the tracker are drawn for media clips, the corner pin for any clip. The small
// lambdas at the top collect edits in changed, which becomes one previewDirty at the end. The
// tracker's buttons hand over to startTracking and applyTrack, which work on the same clip and
// trackerUi.
void VideoMode::drawKeyTrackTab(Clip& clip) {
    inspectorState.keyTrackTabShown = true;
    bool changed = false;
    // Leaves 90 pixels to the right of the widgets for their labels.
    const float narrow = ImGui::GetContentRegionAvail().x - 90;

    // Sliders and drags take their snapshot when activated; check boxes,
    // combos and buttons just before their change.
    auto slider = [&](const char* label, float& value, float lo, float hi, const char* format) {
        ImGui::SetNextItemWidth(narrow);
        const float before = value;
        bool moved = ImGui::SliderFloat(label, &value, lo, hi, format);
        moved |= typeNumberOnDoubleClick(value, before);
        if (ImGui::IsItemActivated()) pushUndo();
        changed |= moved;
        return moved;
    };
    // ImGui flips the copy, so value still holds the old state when the undo step is taken.
    // Returns true when the box was clicked.
    auto checkbox = [&](const char* label, bool& value) {
        bool v = value;
        if (!ImGui::Checkbox(label, &v)) return false;
        pushUndo();
        value = v;
        changed = true;
        return true;
    };
    // Picking the entry that is already set returns false and takes no undo step. As with the
    // check box, the copy is written back after the snapshot.
    auto combo = [&](const char* label, int32_t& value, const char* const* items, int count, float width) {
        int v = value;
        ImGui::SetNextItemWidth(width);
        if (!ImGui::Combo(label, &v, items, count) || v == value) return false;
        pushUndo();
        value = v;
        changed = true;
        return true;
    };

    // True for a clip that is not a graphics layer, an adjustment or a comp.
    const bool media = clip.gfx->kind == kGraphicsNone && !clip.adjustment && clip.comp == 0;
    if (media) {
        ClipKey& k = clip.key;
        if (ImGui::CollapsingHeader("Key (green screen, luma, HSL qualifier)", ImGuiTreeNodeFlags_DefaultOpen)) {
            checkbox("Key on", k.on);
            ImGui::SameLine();
            checkbox("Invert", k.invert);
            itemTooltip("Swap what is keyed and what is kept");
            static const char* const kTypes[] = {"Colour key (green / blue screen)", "Luma key (brightness)",
                                                 "HSL qualifier"};
            // The stored number is the position in the list, and the branches below test it: 0 for
            // the colour key, 1 for luma, anything else for HSL.
            combo("Type", k.type, kTypes, 3, narrow);
            static const char* const kResults[] = {"Cut out the keyed part", "Grade only the keyed part",
                                                   "Show the matte"};
            combo("Result", k.mode, kResults, 3, narrow);
            itemTooltip("Cut out: the keyed part becomes transparent (layers below show through).\n"
                        "Grade only: the clip's grade applies only to the keyed part (secondary correction).\n"
                        "Show the matte: white = kept, black = keyed (for tuning).");
            // Only switches picking on or off; a second press cancels it. The colour key and the
            // HSL qualifier share the one flag, and the button's text shows its state.
            auto pickButton = [&](const char* idle, const char* picking) {
                if (ImGui::Button(trackerUi.pickingKeyColour ? picking : idle, ImVec2(-1, 0)))
                    trackerUi.pickingKeyColour = !trackerUi.pickingKeyColour;
            };
            if (k.type == 0) {
                // The picker works on a copy, so k.color is still unchanged when the snapshot is
                // taken below. The presets keep the same order: undo step first, then the new
                // colour.
                float colour[3] = {k.color[0], k.color[1], k.color[2]};
                const bool edited = ImGui::ColorEdit3("Backdrop", colour, ImGuiColorEditFlags_NoInputs);
                if (ImGui::IsItemActivated()) pushUndo();
                if (edited) {
                    for (int i = 0; i < 3; ++i) k.color[static_cast<size_t>(i)] = colour[i];
                    changed = true;
                }
                ImGui::SameLine();
                if (ImGui::SmallButton("Green")) {
                    pushUndo();
                    k.color = {0.1f, 0.75f, 0.2f};
                    changed = true;
                }
                ImGui::SameLine();
                if (ImGui::SmallButton("Blue")) {
                    pushUndo();
                    k.color = {0.1f, 0.25f, 0.85f};
                    changed = true;
                }
                pickButton("Pick the backdrop colour from the viewer", "Click the backdrop in the viewer...");
                slider("Tolerance", k.tolerance, 0, 0.5f, "%.3f");
                itemTooltip("How far from the backdrop colour still counts as backdrop");
                slider("Edge softness", k.softness, 0, 0.4f, "%.3f");
                slider("Despill", k.despill, 0, 1, "%.2f");
                itemTooltip("Removes the backdrop's colour cast from hair and edges");
            } else if (k.type == 1) {
                slider("From", k.lumLo, 0, 1, "%.2f");
                slider("To", k.lumHi, 0, 1, "%.2f");
                slider("Softness", k.lumSoft, 0, 0.3f, "%.3f");
                greyText("Keys the brightness range (e.g. a black or white background).");
            } else {
                pickButton("Pick the colour from the viewer", "Click the colour in the viewer...");
                slider("Hue", k.hue, 0, 360, "%.0f");
                slider("Hue width", k.hueWidth, 1, 360, "%.0f");
                slider("Hue softness", k.hueSoft, 0, 90, "%.0f");
                // Two values share one widget, so slider can't be used here. While dragging, ImGui
                // keeps the lower value from passing the upper one.
                auto range = [&](const char* label, float& lo, float& hi) {
                    ImGui::SetNextItemWidth(narrow);
                    const bool moved = ImGui::DragFloatRange2(label, &lo, &hi, 0.005f, 0, 1, "%.2f", "%.2f");
                    if (ImGui::IsItemActivated()) pushUndo();
                    changed |= moved;
                };
                range("Saturation", k.satLo, k.satHi);
                range("Brightness", k.qLumLo, k.qLumHi);
                // One slider sets both softness values. The copy is made only when it moves, so a
                // clip whose two values differ keeps them until then.
                if (slider("Softness", k.satSoft, 0, 0.4f, "%.3f")) k.qLumSoft = k.satSoft;
            }
            slider("Shrink / grow", k.choke, -0.9f, 0.9f, "%.2f");
            itemTooltip("Positive: the kept part shrinks (cleaner edges); negative: it grows");
            slider("Matte blur (px)", k.blur, 0, 12, "%.1f");
            // With "Grade only the keyed part" an ungraded clip has no grade to limit, so the key
            // would seem to do nothing.
            if (k.on && k.mode == 1 && !clip.graded) ImGui::TextColored(kOrange, "Grade the clip (sidebar) to see the effect.");
            greyText("Grade masks in the sidebar (MASKS) also take colour / brightness\n"
                     "ranges: that is the qualifier for local grades.");
        }

        ClipTracker& t = clip.tracker;
        if (ImGui::CollapsingHeader("Motion tracking", ImGuiTreeNodeFlags_DefaultOpen)) {
            static const char* const kModes[] = {"One point: position", "Two points: + scale and rotation",
                                                 "Four corners: a flat surface (perspective)"};
            // Kept from before the combo, which overwrites t.mode when a new entry is picked.
            const int32_t before = t.mode;
            // The first change to four corners on a clip without track points lays the other three
            // boxes out around box 0. A clip that has points keeps its boxes. The undo step was
            // already taken inside combo.
            if (combo("##tmode", t.mode, kModes, 3, -1) && t.mode == 2 && before != 2 && t.pts.empty()) {
                // A source size of zero falls back to the timeline's, and the minimum of 1 keeps
                // the division below valid.
                const float W = static_cast<float>(std::max(1, clip.srcW > 0 ? clip.srcW : timeline.width));
                const float H = static_cast<float>(clip.srcH > 0 ? clip.srcH : timeline.height);
                // Positions are fractions of width and height, so the horizontal step is scaled to
                // give a square in pixels. At 1920 x 1080, dx is 0.0675, or 129.6 pixels, the same
                // as 0.12 of the height. The boxes run clockwise from the top left.
                const float dx = 0.12f * H / W;
                t.px[1] = t.px[0] + dx;
                t.py[1] = t.py[0];
                t.px[2] = t.px[0] + dx;
                t.py[2] = t.py[0] + 0.12f;
                t.px[3] = t.px[0];
                t.py[3] = t.py[0] + 0.12f;
            }
            ImGui::TextWrapped("%s", t.mode == 2 ? "Put the four boxes on four corners (or marks) of a flat surface - a "
                                                   "screen, a sign, a wall - at the playhead, then track."
                                                 : "Drag the box(es) onto details with contrast (a corner, a mark) at "
                                                   "the playhead, then track.");
            slider("Box size", t.size, 0.01f, 0.4f, "%.3f");
            itemTooltip("Fraction of the picture height. Bigger: steadier; smaller: more precise");
            slider("Search area", t.search, 0.005f, 0.3f, "%.3f");
            itemTooltip("How far a point may move between two frames (fraction of the height)");

            // Read once, before the buttons. The disabled state and the progress part then agree
            // within this draw, and a run started below shows from the next one.
            const bool running = trackerUi.tracker.running;
            ImGui::BeginDisabled(running);
            if (ImGui::Button("<< Track backward", ImVec2(ImGui::GetContentRegionAvail().x * 0.5f - 4, 0)))
                startTracking(clip, -1);
            ImGui::SameLine();
            if (ImGui::Button("Track forward >>", ImVec2(-1, 0))) startTracking(clip, 1);
            ImGui::EndDisabled();
            if (running) {
                // Distances from the reference frame, made positive so both directions count up.
                // Tracking back from 100 to 0 and now at 40 gives 60 of 100, so 0.6. The minimum
                // of 1 avoids dividing by zero when the end is the reference itself.
                const double span =
                    std::max<double>(1.0, std::fabs(static_cast<double>(trackerUi.tracker.endFrame - t.ref)));
                const double done = std::fabs(static_cast<double>(trackerUi.tracker.frame - t.ref));
                ImGui::ProgressBar(static_cast<float>(std::min(1.0, done / span)), ImVec2(-1, 0), "Tracking...");
                if (ImGui::Button("Stop", ImVec2(-1, 0))) {
                    // Stopping clears the running flag and leaves the clip's points alone, so the
                    // frames tracked so far can still be applied.
                    trackerUi.tracker.running = false;
                    trackerUi.tracker.status =
                        "Stopped: " + std::to_string(trackerUi.tracker.trackedFrames) + " frames";
                }
            }
            // applyTrack reports through this same text, so its result or its reason for refusing
            // appears here too.
            if (!trackerUi.tracker.status.empty()) ImGui::TextWrapped("%s", trackerUi.tracker.status.c_str());

            // front() and back() below need at least one point. They are shown as the first and
            // last frame, which counts on the points being in frame order.
            if (!t.pts.empty()) {
                ImGui::TextColored(kGrey, "Tracked: frames %lld - %lld of the clip (%d frames, reference %lld)",
                                   static_cast<long long>(t.pts.front().frame), static_cast<long long>(t.pts.back().frame),
                                   static_cast<int>(t.pts.size()), static_cast<long long>(t.ref));
                if (ImGui::Button("Clear the track", ImVec2(-1, 0))) {
                    pushUndo();
                    // Removes the stored points and leaves keyframes already written from them.
                    // The controls below don't index the points, so they can still be drawn in
                    // this pass.
                    t.pts.clear();
                    changed = true;
                }
                ImGui::SeparatorText("Apply the motion to");
                int target = trackerUi.trackApplyTarget;
                ImGui::SetNextItemWidth(-1);
                if (ImGui::Combo("##ttarget", &target, kApplyTargets, 5)) trackerUi.trackApplyTarget = target;
                if (trackerUi.trackApplyTarget == 4) {
                    const char* preview = "Pick a layer...";
                    // Rebuilt on each draw, so the pointers are not kept between draws. It holds
                    // the clips of video tracks, without this clip, because applyTrack refuses a
                    // clip that follows itself.
                    std::vector<const Clip*> candidates;
                    for (const Track& track : timeline.tracks) {
                        if (track.kind != kTrackVideo) continue;
                        for (const Clip& c : track.clips)
                            if (c.id != clip.id) candidates.push_back(&c);
                    }
                    // If the remembered layer is gone, the text stays "Pick a layer...". The old
                    // id is still passed on, and applyTrack looks it up again and refuses it.
                    for (const Clip* c : candidates)
                        if (c->id == trackerUi.trackFollowLayer) preview = c->name.c_str();
                    ImGui::SetNextItemWidth(-1);
                    if (ImGui::BeginCombo("##tother", preview)) {
                        for (const Clip* c : candidates) {
                            // Clips may share a name, so the id of the row comes from the clip.
                            ImGui::PushID(c->id);
                            if (ImGui::Selectable(c->name.c_str(), c->id == trackerUi.trackFollowLayer))
                                trackerUi.trackFollowLayer = c->id;
                            ImGui::PopID();
                        }
                        ImGui::EndCombo();
                    }
                    greyText(t.mode == 2 ? "Four corners: the layer's corners are pinned onto the plane\n"
                                           "(perspective), e.g. a picture onto a screen. Place the layer\n"
                                           "where it should sit at the reference frame first."
                                         : "Its position (and scale / rotation with two points)\n"
                                           "follows the tracked point from the reference frame.");
                }
                // applyTrack takes the undo step and sets previewDirty itself, so changed is not
                // touched here.
                if (ImGui::Button("Apply (write keyframes)", ImVec2(-1, 0)))
                    applyTrack(clip, trackerUi.trackApplyTarget, trackerUi.trackFollowLayer);
            }
        }
    }

    // For clips without the two sections above, this is the only one on the tab, so it starts
    // open.
    const ImGuiTreeNodeFlags pinFlags = media ? 0 : ImGuiTreeNodeFlags_DefaultOpen;
    if (ImGui::CollapsingHeader("Corner pin (perspective)", pinFlags)) {
        checkbox("Corner pin this clip", clip.pinOn);
        itemTooltip("Move the four corners of the clip's frame freely (keyframable) - the picture follows in "
                    "perspective");
        if (clip.pinOn)
            greyText("Drag the yellow corners in the viewer.  A four-corner track\n"
                     "applied to this layer writes them for every frame.");
        const bool keyed = std::any_of(clip.pin.begin(), clip.pin.end(), [](const KeyTrack& k) { return !k.keys.empty(); });
        if (ImGui::Button(keyed ? "Key all corners here" : "Animate the corners (key here)", ImVec2(-1, 0))) {
            pushUndo();
            const int64_t f = clipFrameAtPlayhead(clip);
            // Each track gets a key with the value it already has at this frame, so the picture
            // doesn't move. Keying all of them together fixes the whole shape here, and later keys
            // animate away from it.
            for (KeyTrack& k : clip.pin) k.setKey(f, k.valueAt(f), kEaseInOut);
            changed = true;
        }
        if (ImGui::Button("Reset the corners", ImVec2(-1, 0))) {
            pushUndo();
            // The keys and the plain value both have to go, or one of them would still hold a
            // corner away. The tracks store offsets from the layer's own corners, so zero means no
            // distortion. The check box is left as it was.
            for (KeyTrack& k : clip.pin) {
                k.keys.clear();
                k.v = 0;
            }
            changed = true;
        }
    }
    if (changed) playback.previewDirty = true;
}
