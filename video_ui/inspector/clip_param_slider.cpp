// The keyframed property slider of the inspectors: a keyframe button (add or
// remove the key at the playhead; right-click for the key menu) and a slider
// over the property's value at the playhead. The key menu gives the key at the
// playhead its easing.
#include <algorithm>

#include "imgui.h"
#include "video_ui/motion/motion_controls.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

// Shows one parameter of a clip at the playhead and writes edits back through its KeyTrack. The
// stored value is multiplied by scale for display and divided by it on the way back, so a stored
// 0.5 with scale 100 reads as 50. Key button, menu and slider act on the same clip-relative frame,
// and each takes an undo snapshot before it changes the track. Returns true when the slider or
// typed number changed the value; key edits alone don't count.
bool VideoMode::clipParamSlider(Clip& clip, int param, const char* label, float min, float max, const char* format,
                                float scale) {
    // Frame within the clip, held to its first and last frames. For a clip at 100 with length 50,
    // playhead 120 gives 20, 200 gives 49 and 80 gives 0; an empty clip gives 0.
    const int64_t f = std::clamp<int64_t>(playhead - clip.start, 0, std::max<int64_t>(0, clip.length - 1));
    KeyTrack& track = clip.params[static_cast<size_t>(param)];
    const bool hasKey = track.hasKeyAt(f);
    const bool animated = !track.keys.empty();

    // The button and popup ids are the same for every parameter, so param keeps the sliders of one
    // panel apart.
    ImGui::PushID(param);
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    const float lineHeight = ImGui::GetFrameHeight();
    if (ImGui::InvisibleButton("##key", ImVec2(14, lineHeight))) {
        pushUndo();
        track.toggleKey(f);
        playback.previewDirty = true;
    }
    itemTooltip(hasKey      ? "Remove keyframe here"
                : !animated ? "Animate: add a keyframe at the playhead\n(right-click: options)"
                            : "Add keyframe here");
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##keyctx");
    if (ImGui::BeginPopup("##keyctx")) {
        if (const Keyframe* key = track.findKey(f)) {
            // The menu edits copies, so the track still holds the old easing when the snapshot is
            // taken.
            int ease = key->ease;
            float bezier[4] = {key->bezier[0], key->bezier[1], key->bezier[2], key->bezier[3]};
            if (drawEasingPresetMenu(ease, bezier)) {
                pushUndo();
                Keyframe* live = clip.params[static_cast<size_t>(param)].findKey(f);
                live->ease = ease;
                live->bezier = Bezier{bezier[0], bezier[1], bezier[2], bezier[3]};
                playback.previewDirty = true;
            }
            ImGui::Separator();
        }
        if (ImGui::MenuItem("Remove all keyframes", nullptr, false, animated)) {
            pushUndo();
            KeyTrack& live = clip.params[static_cast<size_t>(param)];
            // The value at the playhead must be read before the keys are cleared; it then becomes
            // the constant value.
            live.v = live.valueAt(f);
            live.keys.clear();
            playback.previewDirty = true;
        }
        ImGui::EndPopup();
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c(corner.x + 7, corner.y + lineHeight * 0.5f);
    // Filled diamond: a key on this frame. Outline: keys elsewhere. Grey dot: no keys.
    const ImVec2 diamond[4] = {ImVec2(c.x, c.y - 5), ImVec2(c.x + 5, c.y), ImVec2(c.x, c.y + 5), ImVec2(c.x - 5, c.y)};
    if (hasKey) dl->AddConvexPolyFilled(diamond, 4, IM_COL32(255, 210, 60, 255));
    else if (!animated) dl->AddCircleFilled(c, 2, IM_COL32(120, 120, 120, 255));
    else dl->AddPolyline(diamond, 4, IM_COL32(255, 210, 60, 200), ImDrawFlags_Closed, 1.5f);

    ImGui::SameLine(0, 4);
    float shown = track.valueAt(f) * scale;
    paneWidth(40);
    const float before = shown;
    bool changed = ImGui::SliderFloat(label, &shown, min, max, format);
    changed |= typeNumberOnDoubleClick(shown, before);
    // The slider has changed just the local value so far, so the snapshot still holds the earlier
    // one.
    if (ImGui::IsItemActivated()) pushUndo();
    if (changed) {
        clip.params[static_cast<size_t>(param)].setValueAt(f, shown / scale);
        playback.previewDirty = true;
    }
    ImGui::PopID();
    return changed;
}
