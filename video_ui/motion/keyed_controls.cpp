// The keyframe-aware value controls of the Motion graphics window: the key
// button with its menu and curve popup, and the slider, colour and pair
// controls that show a value at the playhead and write it back. Animation
// starts only at the key button; afterwards an edit elsewhere adds a key.
#include <algorithm>
#include <vector>

#include "timeline/keys/ease_presets.h"
#include "video_ui/motion/motion_controls.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

// The clip frame of the playhead, clamped to the clip.
int64_t keyFrameOf(const Clip& clip, int64_t playhead) {
    // For a clip starting at 100 with length 50, a playhead at 90 gives 0 and one at 170 gives 49.
    // The inner max keeps the upper limit at 0 for an empty clip, as std::clamp needs a limit that
    // is not below the lower one.
    return std::clamp<int64_t>(playhead - clip.start, 0, std::max<int64_t>(clip.length - 1, 0));
}

// The range is half open: the byte just past an object may already belong to its neighbour, as
// with two masks side by side in the list.
bool within(const void* p, const void* begin, size_t bytes) {
    const char* c = static_cast<const char*>(p);
    const char* b = static_cast<const char*>(begin);
    return c >= b && c < b + bytes;
}

// Tracks that are plain values of the clip (params, corner pin, masks) are
// copied with it; anything else lives in its graphics.
bool inClipValues(const Clip& clip, const void* track) {
    if (within(track, &clip, sizeof(Clip))) return true;
    // The masks sit in the list's own storage, outside the bytes of the Clip, so each needs its
    // own range test.
    for (const ClipMask& mask : clip.masks)
        if (within(track, &mask, sizeof(ClipMask))) return true;
    return false;
}

// A template because Keyframe and PathKey are separate types that both carry ease and bezier.
template <typename Key>
void setEase(Key& key, int ease, const float bezier[4]) {
    key.ease = ease;
    key.bezier = Bezier{bezier[0], bezier[1], bezier[2], bezier[3]};
}

}  // namespace

// Call this before writing to a track through a pointer already held. Tracks inside the clip's
// plain values need no more than pushUndo. For a track in the graphics, the snapshot may still
// share the graphics object with the clip, and a write through the pointer would then change the
// undo state too.
void VideoMode::pushUndoBeforeKeyWrite(const Clip& clip, const void* const* tracks, int count) {
    pushUndo();
    bool inGraphics = false;
    for (int i = 0; i < count; ++i) inGraphics = inGraphics || !inClipValues(clip, tracks[i]);
    // One track outside the plain values is enough to go on. The check for an empty history
    // protects the back() below.
    if (!inGraphics || history.undoStates.empty()) return;
    Clip* snapshot = history.undoStates.back().findClip(clip.id);
    // Equal addresses mean the object is shared. Calling write() on the snapshot's side separates
    // the snapshot, while the clip keeps its object and the callers' track pointers stay valid.
    if (snapshot && &*snapshot->gfx == &*clip.gfx) snapshot->gfx.write();
}

// Draws one key button for a group of tracks, a path, or both; tracks may be null when count is 0.
// Returns true when keys or their easing changed, not for navigation or saving a preset. The
// button, the context menu and the curve popup share the lambdas below, so each write is preceded
// by the same snapshot.
bool VideoMode::keyButton(Clip& clip, KeyTrack* tracks[], int count, PathTrack* path) {
    const int64_t f = keyFrameOf(clip, playhead);
    bool animated = path && !path->keys.empty();
    bool keyHere = path && path->hasKeyAt(f);
    for (int i = 0; i < count; ++i) {
        // One keyed track is enough for either flag, so a colour with a key here on red alone
        // already counts as keyed here.
        animated = animated || !tracks[i]->keys.empty();
        keyHere = keyHere || tracks[i]->hasKeyAt(f);
    }
    // What a write touches, for the snapshot.
    const void* written[5] = {};
    // The array has room for four tracks, the most a colour passes, and a path.
    int writtenCount = 0;
    for (int i = 0; i < count; ++i) written[writtenCount++] = tracks[i];
    if (path) written[writtenCount++] = path;
    auto snapshot = [&] { pushUndoBeforeKeyWrite(clip, written, writtenCount); };
    // Every key at frame on the tracks and the path takes the easing.
    auto easeKeysHere = [&](int64_t frame, int ease, const float bezier[4]) {
        // Only existing keys are changed; a track without a key at this frame is passed over and
        // gains none.
        for (int i = 0; i < count; ++i)
            if (Keyframe* key = tracks[i]->findKey(frame)) setEase(*key, ease, bezier);
        if (path)
            for (PathKey& key : path->keys)
                if (key.frame == frame) setEase(key, ease, bezier);
    };

    // The address keeps the buttons of rows with equal labels apart, and with them their popups.
    // Without tracks the path's address stands in, as tracks[0] cannot be read then.
    ImGui::PushID(count > 0 ? static_cast<const void*>(tracks[0]) : static_cast<const void*>(path));
    bool changed = false;
    // Kept because the button moves the cursor on; the symbol is drawn over this spot at the end.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    const float lineHeight = ImGui::GetFrameHeight();
    if (ImGui::InvisibleButton("##key", ImVec2(14, lineHeight))) {
        snapshot();
        // With a key here only the tracks keyed here lose theirs; otherwise
        // every track gains one.
        for (int i = 0; i < count; ++i)
            if (!keyHere || tracks[i]->hasKeyAt(f)) tracks[i]->toggleKey(f);
        if (path && (!keyHere || path->hasKeyAt(f))) path->toggleKey(f);
        playback.previewDirty = true;
        changed = true;
    }
    itemTooltip(keyHere    ? "Remove the keyframe here\n(right-click: easing, curve, navigation)"
                : animated ? "Add a keyframe here\n(right-click: easing, curve, navigation)"
                           : "Animate: add a keyframe at the playhead (stopwatch)\n"
                             "Then change the value at other times");
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##kctx");

    bool openCurve = false;
    if (ImGui::BeginPopup("##kctx")) {
        int ease = kEaseInOut;
        float bezier[4] = {kDefaultBezier[0], kDefaultBezier[1], kDefaultBezier[2], kDefaultBezier[3]};
        bool found = false;
        // The first track with a key here supplies the easing the menu shows, even if the others
        // differ; choosing a preset then sets them all alike.
        for (int i = 0; i < count && !found; ++i)
            if (const Keyframe* key = tracks[i]->findKey(f)) {
                ease = key->ease;
                std::copy(key->bezier.begin(), key->bezier.end(), bezier);
                found = true;
            }
        // A button keyed here on its path alone shows the path key's easing.
        if (path && !found)
            for (const PathKey& key : path->keys)
                if (key.frame == f) {
                    ease = key.ease;
                    std::copy(key.bezier.begin(), key.bezier.end(), bezier);
                    break;
                }
        if (keyHere) {
            ImGui::TextDisabled("Easing after this keyframe");
            if (drawEasingPresetMenu(ease, bezier)) {
                snapshot();
                easeKeysHere(f, ease, bezier);
                playback.previewDirty = true;
                changed = true;
            }
            if (ImGui::MenuItem("Edit the curve...")) {
                // The curve goes into the window's state because the popup stays open over many
                // frames, while ease and bezier are rebuilt in each.
                motionWindow.curveEase = ease;
                std::copy(bezier, bezier + 4, motionWindow.curveBezier);
                openCurve = true;
            }
            ImGui::Separator();
        }
        std::vector<int64_t> frames;
        for (int i = 0; i < count; ++i)
            for (const Keyframe& key : tracks[i]->keys) frames.push_back(key.frame);
        if (path)
            for (const PathKey& key : path->keys) frames.push_back(key.frame);
        std::sort(frames.begin(), frames.end());
        // Tracks keyed together put the same frame in the list more than once, and the two
        // searches step over all copies of f. With frames 0, 12, 12, 30 and f = 12, before points
        // at the first 12, so the previous key is 0, and after points at 30.
        const auto after = std::upper_bound(frames.begin(), frames.end(), f);
        const auto before = std::lower_bound(frames.begin(), frames.end(), f);
        // A disabled item never returns true, so the step back from before cannot leave the list.
        // The same goes for after below.
        if (ImGui::MenuItem("Previous keyframe", nullptr, false, before != frames.begin())) {
            stopPlayback();
            // Key frames count from the start of the clip, while seek takes a timeline position.
            seek(clip.start + *(before - 1), false);
        }
        if (ImGui::MenuItem("Next keyframe", nullptr, false, after != frames.end())) {
            stopPlayback();
            seek(clip.start + *after, false);
        }
        if (ImGui::MenuItem("Remove all keyframes", nullptr, false, animated)) {
            snapshot();
            for (int i = 0; i < count; ++i) {
                // The value at the playhead is read while the keys still exist, then becomes the
                // constant value, so the picture at this frame keeps its look once the animation
                // is gone.
                tracks[i]->v = tracks[i]->valueAt(f);
                tracks[i]->keys.clear();
            }
            if (path) {
                path->value = path->valueAt(static_cast<double>(f));
                path->keys.clear();
            }
            playback.previewDirty = true;
            changed = true;
        }
        ImGui::EndPopup();
    }
    // Opened after the menu closed, in this button's scope: Apply writes to
    // the tracks of the button that opened it.
    if (openCurve) ImGui::OpenPopup("##curveed");
    if (ImGui::BeginPopup("##curveed")) {
        ImGui::TextDisabled("Speed curve after this keyframe (drag the handles)");
        drawCurveEditor(motionWindow.curveDragHandle, motionWindow.curveEase, motionWindow.curveBezier,
                        ImVec2(260, 180));
        ImGui::SetNextItemWidth(260);
        // Typed or dragged numbers no longer match a named easing, so the kind becomes custom.
        if (ImGui::DragFloat4("##bz", motionWindow.curveBezier, 0.005f, -1.0f, 2.0f, "%.3f"))
            motionWindow.curveEase = kEaseCustom;
        if (ImGui::Button("Apply", ImVec2(80, 0))) {
            snapshot();
            // The playhead is read again at the click, so the curve goes to the keys at its
            // current frame.
            easeKeysHere(keyFrameOf(clip, playhead), motionWindow.curveEase, motionWindow.curveBezier);
            playback.previewDirty = true;
            changed = true;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        ImGui::SetNextItemWidth(110);
        ImGui::InputText("##en", motionWindow.easeName, sizeof(motionWindow.easeName));
        ImGui::SameLine();
        if (ImGui::Button("Save preset")) {
            EasePreset preset{motionWindow.easeName, motionWindow.curveEase,
                              Bezier{motionWindow.curveBezier[0], motionWindow.curveBezier[1],
                                     motionWindow.curveBezier[2], motionWindow.curveBezier[3]},
                              true};
            // The preset joins the list before the save, so it stays there for this run even when
            // the file cannot be written and the status line shows the error.
            userEasePresets().push_back(preset);
            std::string error;
            statusText = saveUserEasePresets(&error) ? "Easing preset saved: " + preset.name : error;
        }
        ImGui::EndPopup();
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c(corner.x + 7, corner.y + lineHeight * 0.5f);
    // Four points 5 pixels from the middle of the 14-pixel button. A filled diamond means a key at
    // this frame, an outline means keys elsewhere only, and a grey dot means no keys.
    const ImVec2 diamond[4] = {ImVec2(c.x, c.y - 5), ImVec2(c.x + 5, c.y), ImVec2(c.x, c.y + 5), ImVec2(c.x - 5, c.y)};
    if (keyHere) dl->AddConvexPolyFilled(diamond, 4, IM_COL32(255, 210, 60, 255));
    else if (animated) dl->AddPolyline(diamond, 4, IM_COL32(255, 210, 60, 200), ImDrawFlags_Closed, 1.5f);
    else dl->AddCircleFilled(c, 2, IM_COL32(120, 120, 120, 255));
    ImGui::PopID();
    return changed;
}

// min, max and dragSpeed are in shown units, which are the stored value times scale. The result
// reports only an edit of the number; a click on the key button is not passed on. scale must not
// be 0, since the edit is divided by it.
bool VideoMode::keyedSlider(Clip& clip, KeyTrack& track, const char* label, float min, float max, const char* format,
                            float scale, float dragSpeed) {
    const int64_t f = keyFrameOf(clip, playhead);
    ImGui::PushID(&track);
    KeyTrack* tracks[1] = {&track};
    keyButton(clip, tracks, 1, nullptr);
    ImGui::SameLine(0, 4);
    float shown = track.valueAt(f) * scale;
    controlWidth();
    const float before = shown;
    // ImGui treats a drag field whose min is not below its max as unlimited, so callers pass 0 and
    // 0 for values such as a rotation.
    bool edited = dragSpeed > 0 ? ImGui::DragFloat(label, &shown, dragSpeed, min, max, format)
                                : ImGui::SliderFloat(label, &shown, min, max, format);
    edited |= typeNumberOnDoubleClick(shown, before);
    // True only in the frame the control is grabbed, so a whole drag makes one undo step. It must
    // come before setValueAt, or the snapshot would already hold the first change.
    if (ImGui::IsItemActivated()) {
        const void* written[1] = {&track};
        pushUndoBeforeKeyWrite(clip, written, 1);
    }
    if (edited) {
        // The reverse of the scaling above: 75 typed at scale 100 is stored as 0.75.
        track.setValueAt(f, shown / scale);
        playback.previewDirty = true;
    }
    ImGui::PopID();
    return edited;
}

bool VideoMode::keyedColor(Clip& clip, RgbaTracks& rgba, const char* label, bool withAlpha) {
    const int64_t f = keyFrameOf(clip, playhead);
    ImGui::PushID(&rgba.r);
    KeyTrack* tracks[4] = {&rgba.r, &rgba.g, &rgba.b, &rgba.a};
    // With 3 the alpha track stays out of the key button, the snapshot and the write, though its
    // value is still read below.
    const int count = withAlpha ? 4 : 3;
    keyButton(clip, tracks, count, nullptr);
    ImGui::SameLine(0, 4);
    float colour[4] = {rgba.r.valueAt(f), rgba.g.valueAt(f), rgba.b.valueAt(f), rgba.a.valueAt(f)};
    controlWidth();
    const bool edited =
        withAlpha ? ImGui::ColorEdit4(label, colour, ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf)
                  : ImGui::ColorEdit3(label, colour);
    if (ImGui::IsItemActivated()) {
        const void* written[4] = {tracks[0], tracks[1], tracks[2], tracks[3]};
        pushUndoBeforeKeyWrite(clip, written, count);
    }
    if (edited) {
        // All channels are written even when one moved, so they are keyed at the same frames.
        for (int i = 0; i < count; ++i) tracks[i]->setValueAt(f, colour[i]);
        playback.previewDirty = true;
    }
    ImGui::PopID();
    return edited;
}

// Two tracks behind one key button and one field, under the ID of the first. Both are written on
// each edit, so dragging only the first number also sets the second at this frame.
bool VideoMode::keyedPair(Clip& clip, KeyTrack& a, KeyTrack& b, const char* label, float dragSpeed, const char* format,
                          float scale) {
    const int64_t f = keyFrameOf(clip, playhead);
    ImGui::PushID(&a);
    KeyTrack* tracks[2] = {&a, &b};
    keyButton(clip, tracks, 2, nullptr);
    ImGui::SameLine(0, 4);
    float shown[2] = {a.valueAt(f) * scale, b.valueAt(f) * scale};
    controlWidth();
    const float before[2] = {shown[0], shown[1]};
    // Equal limits of 0 leave both numbers unlimited.
    bool edited = ImGui::DragFloat2(label, shown, dragSpeed, 0.0f, 0.0f, format);
    edited |= typeNumberOnDoubleClick(shown, before);
    if (ImGui::IsItemActivated()) {
        const void* written[2] = {&a, &b};
        pushUndoBeforeKeyWrite(clip, written, 2);
    }
    if (edited) {
        a.setValueAt(f, shown[0] / scale);
        b.setValueAt(f, shown[1] / scale);
        playback.previewDirty = true;
    }
    ImGui::PopID();
    return edited;
}
