// The Easing tab of the Motion graphics window: the shared curve with its
// editor, the preset menu, the two writes onto the clip's keys, the user's
// easing presets with thumbnails, and .oxease files.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "imgui.h"
#include "platform/file_dialog.h"
#include "timeline/clip_key_tracks.h"
#include "timeline/keys/ease_presets.h"
#include "video_ui/control_kit.h"
#include "video_ui/motion/motion_controls.h"
#include "video_ui/video_mode.h"

namespace {

// Edits one working curve held in motionWindow and copies it to and from keyframes, the user's
// preset list and files. The curve editor, the number fields, the preset menu and both preset
// lists write that curve, and the clip changes only through the two Apply buttons. Saving and
// deleting change the shared list from userEasePresets in place and then store it. The import and
// export dialogs are handed to runBetweenFrames instead of being opened while the tab is drawn,
// and report problems through statusText.
const std::vector<file_dialog::Filter> kEaseFilter = {{"Easing presets", "oxease"}};

// Compares the last seven characters without regard to case: "a.OXEASE" is kept as it is, while
// "curve" becomes "curve.oxease". A shorter path is compared whole and so gets the ending.
std::string withOxease(std::string path) {
    std::string tail = path.size() >= 7 ? path.substr(path.size() - 7) : path;
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail != ".oxease") path += ".oxease";
    return path;
}

// A small box with the preset's curve: `segments` lines, the value v of time t
// at (left + 3 + 34 t, top + base - rise v).
void thumbnail(const EasePreset& preset, int segments, float base, float rise) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 box = ImGui::GetCursorScreenPos();
    // Draw list calls take no layout space, so the dummy reserves the box and lets SameLine place
    // the name beside it. The cursor has to be read before this moves it.
    ImGui::Dummy(ImVec2(40, 22));
    dl->AddRectFilled(box, ImVec2(box.x + 40, box.y + 22), IM_COL32(25, 25, 25, 255), 3);
    // One point more than there are segments, as both t = 0 and t = 1 are included. segments must
    // be above zero because t is divided by it.
    std::vector<ImVec2> points(static_cast<size_t>(segments) + 1);
    for (int j = 0; j <= segments; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(segments);
        points[static_cast<size_t>(j)] = ImVec2(box.x + 3 + 34 * t, box.y + base - rise * applyEase(preset.ease, preset.bezier, t));
    }
    dl->AddPolyline(points.data(), segments + 1, IM_COL32(90, 200, 255, 255), ImDrawFlags_None, 1);
}

}  // namespace

void VideoMode::gfxEasingTab(Clip& clip) {
    ImGui::TextWrapped(
        "Easing decides how a value moves from one keyframe to the next. Right-click any keyframe diamond to pick "
        "one, or design a curve here and apply it to every keyframe of this clip at the playhead.");
    // The result is not needed: the editor writes straight into motionWindow, and the clip keeps
    // its easing until an Apply button is pressed.
    drawCurveEditor(motionWindow.curveDragHandle, motionWindow.curveEase, motionWindow.curveBezier,
                    ImVec2(std::min(ImGui::GetContentRegionAvail().x, 360.0f), 220));
    ImGui::TextDisabled("%s", easeKindName(motionWindow.curveEase));
    if (motionWindow.curveEase == kEaseCustom) {
        controlWidth();
        ImGui::DragFloat4("cubic-bezier", motionWindow.curveBezier, 0.005f, -1.0f, 2.0f, "%.3f");
    }
    if (ImGui::Button("Pick a preset...")) ImGui::OpenPopup("##easepick");
    if (ImGui::BeginPopup("##easepick")) {
        drawEasingPresetMenu(motionWindow.curveEase, motionWindow.curveBezier);
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Apply to the keyframes at the playhead")) {
        // The snapshot has to come before the keys are changed, or undo would bring back the new
        // easing.
        pushUndo();
        // Frames count from the clip's start. With start 100 and length 50, a playhead at 170
        // gives 70, clamped to 49; a playhead before the clip gives 0. The inner max keeps the
        // upper bound from falling below the lower one for an empty clip, which std::clamp
        // requires.
        const int64_t frame = std::clamp<int64_t>(playhead - clip.start, 0, std::max<int64_t>(clip.length - 1, 0));
        const int n = easeKeysAtFrame(clip, frame, motionWindow.curveEase, motionWindow.curveBezier);
        playback.previewDirty = true;
        statusText = std::to_string(n) + " keyframe(s) changed";
    }
    if (ImGui::Button("Apply to every keyframe of this clip")) {
        pushUndo();
        const int n = easeAllKeys(clip, motionWindow.curveEase, motionWindow.curveBezier);
        playback.previewDirty = true;
        statusText = std::to_string(n) + " keyframe(s) changed";
    }

    ImGui::SeparatorText("My easing presets");
    ImGui::SetNextItemWidth(200);
    ImGui::InputText("##eqn", motionWindow.easeName, sizeof(motionWindow.easeName));
    ImGui::SameLine();
    // A reference to the shared list, so the saving and deleting below also change what the preset
    // menu shows.
    std::vector<EasePreset>& user = userEasePresets();
    if (ImGui::Button("Save this curve")) {
        user.push_back(EasePreset{motionWindow.easeName, motionWindow.curveEase,
                                  Bezier{motionWindow.curveBezier[0], motionWindow.curveBezier[1],
                                         motionWindow.curveBezier[2], motionWindow.curveBezier[3]},
                                  true});
        // A list that could not be written stays for this run.
        std::string error;
        if (!saveUserEasePresets(&error)) statusText = error;
    }
    for (size_t i = 0; i < user.size(); ++i) {
        // Each row repeats the labels Export and Delete, and two presets may share a name; the
        // index keeps their ImGui ids apart.
        ImGui::PushID(static_cast<int>(i));
        thumbnail(user[i], 20, 19, 16);
        ImGui::SameLine();
        if (ImGui::Selectable(user[i].name.c_str(), false, 0,
                              ImVec2(std::max(40.0f, ImGui::GetContentRegionAvail().x - 120), 0))) {
            motionWindow.curveEase = user[i].ease;
            std::copy(user[i].bezier.begin(), user[i].bezier.end(), motionWindow.curveBezier);
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("Export")) exportEasePresetDialog(user[i]);
        ImGui::SameLine();
        // Only remembered here, so that PopID still runs and the row is finished before its preset
        // is erased.
        const bool deleted = ImGui::SmallButton("Delete");
        ImGui::PopID();
        if (deleted) {
            user.erase(user.begin() + static_cast<std::ptrdiff_t>(i));
            std::string error;
            if (!saveUserEasePresets(&error)) statusText = error;
            // Erasing moves the later presets down by one, so going on with i + 1 would skip a
            // row. The remaining rows are drawn again in the next frame.
            break;
        }
    }
    if (user.empty()) ImGui::TextDisabled("No saved curves yet.");
    if (ImGui::Button("Import easing presets...")) importEasePresetsDialog();
    ImGui::SameLine();
    ImGui::BeginDisabled(user.empty());
    if (ImGui::Button("Export all...")) exportAllEasePresetsDialog();
    ImGui::EndDisabled();

    ImGui::SeparatorText("Built-in");
    const std::vector<EasePreset>& builtin = builtinEasePresets();
    for (size_t i = 0; i < builtin.size(); ++i) {
        // Offset so that these rows do not share ids with the user's rows above, which count from
        // 0 in the same window.
        ImGui::PushID(9000 + static_cast<int>(i));
        // Flatter than the user's thumbnails: v = 1 is drawn at 17 - 12 = 5 and v = 0 at 17,
        // leaving 5 pixels on either side for curves that overshoot.
        thumbnail(builtin[i], 24, 17, 12);
        ImGui::SameLine();
        if (ImGui::Selectable(builtin[i].name.c_str())) {
            motionWindow.curveEase = builtin[i].ease;
            std::copy(builtin[i].bezier.begin(), builtin[i].bezier.end(), motionWindow.curveBezier);
        }
        ImGui::PopID();
    }
}

void VideoMode::exportEasePresetDialog(const EasePreset& preset) {
    // The preset is captured by value: the caller passes an element of the user's list, and a
    // reference to it could dangle if the list changed before the callback runs.
    runBetweenFrames([this, preset] {
        const auto result = file_dialog::saveFile(kEaseFilter, {}, preset.name + ".oxease");
        if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
            statusText = result.error;
            return;
        }
        // A dialog closed without a choice ends quietly; only an unavailable dialog reports its
        // error above.
        if (!result.chosen()) return;
        std::string error;
        if (!exportEasePresets(withOxease(result.paths.front()), {preset}, &error)) statusText = error;
    });
}

void VideoMode::importEasePresetsDialog() {
    runBetweenFrames([this] {
        const auto result = file_dialog::openFile({{"Easing presets", "oxease,json"}});
        if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
            statusText = result.error;
            return;
        }
        if (!result.chosen()) return;
        // The size tells two failures apart. If 3 presets become 5 and the call still fails, the
        // import itself worked and only the error text is shown; if the list stays at 3, the text
        // is prefixed with "Import failed: ".
        const size_t before = userEasePresets().size();
        std::string error;
        if (importEasePresets(result.paths.front(), &error)) return;
        // Presets taken into the list that could not be saved: the save's text.
        statusText = userEasePresets().size() > before ? error : "Import failed: " + error;
    });
}

void VideoMode::exportAllEasePresetsDialog() {
    runBetweenFrames([this] {
        const auto result = file_dialog::saveFile(kEaseFilter, {}, "my easing.oxease");
        if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
            statusText = result.error;
            return;
        }
        if (!result.chosen()) return;
        std::string error;
        // The list is read after the dialog has returned, not captured when the button is pressed,
        // so the file gets the presets present at that moment.
        if (!exportEasePresets(withOxease(result.paths.front()), userEasePresets(), &error)) statusText = error;
    });
}
