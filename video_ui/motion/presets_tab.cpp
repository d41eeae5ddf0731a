// The Presets tab of the Motion graphics window: animation presets applied to
// the edited clip, the built-in and the user's lists by category with a
// filter, the clip's animation saved as a user preset, and .oxpreset files.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "imgui.h"
#include "platform/file_dialog.h"
#include "timeline/preset_apply.h"
#include "video_ui/motion/motion_controls.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

// Draws the preset lists, applies a preset to the clip, captures the clip's animation as a new
// preset, and moves presets to and from files. drawPresetList serves both lists; its user pointer
// decides whether rows get Export and Delete, and names the vector that Delete erases from. The
// user list is one shared vector reached through userAnimPresets(): it is changed in memory first
// and then written with saveUserAnimPresets. File dialogs go through runBetweenFrames, and their
// tasks hold a copy or fetch the list again when they run. Results of file work go to statusText,
// while applying reports its problems through gfxMessage.
const std::vector<file_dialog::Filter> kPresetFilter = {{"Animation presets", "oxpreset"}};

std::string lowerAscii(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 text can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Zenity's save dialog returns the name as typed.
std::string withExtension(std::string path, const std::string& extension) {
    // The size test comes first, as substr would throw on a wrapped start position for a shorter
    // path. The ending is compared in lower case: "Fade.OXPRESET" stays as it is, while "fade"
    // becomes "fade.oxpreset" and "fade.json" becomes "fade.json.oxpreset". The extension passed
    // in must itself be lower case with its dot.
    if (path.size() < extension.size() || lowerAscii(path.substr(path.size() - extension.size())) != extension)
        path += extension;
    return path;
}

// Null, {} and [] count as empty. An object with a key counts as filled even if the value under
// that key is an empty array.
bool emptyData(const nlohmann::json& data) {
    return data.is_null() || ((data.is_object() || data.is_array()) && data.empty());
}

}  // namespace

void VideoMode::applyPresetToClip(Clip& clip, const AnimPreset& preset) {
    pushUndo();
    // A slider value of 0 means the preset's own duration.
    const float seconds = motionWindow.presetDuration > 0 ? motionWindow.presetDuration : preset.duration;
    const double fps = timeline.fps();
    motionWindow.gfxMessage =
        applyAnimPreset(clip, preset, seconds, motionWindow.presetReplace, fps, timeline.width, timeline.height);
    if (motionWindow.gfxMessage.empty()) statusText = "Applied preset: " + preset.name;
    playback.previewDirty = true;
    const int64_t frames = std::llround(static_cast<double>(seconds) * fps);
    // An Out preset ends with the clip, so the playhead goes to where it begins. At 30 fps, 0.5 s
    // is 15 frames: a clip of 100 frames gives 85, and a clip of 10 frames gives max(-5, 0) = 0.
    // Other anchors start at the clip's first frame.
    const int64_t begin = preset.anchor == kPresetOut ? std::max<int64_t>(clip.length - frames, 0) : 0;
    // Copied out first, so nothing after stopPlayback reads from clip.
    const int64_t clipStart = clip.start;
    stopPlayback();
    seek(clipStart + begin, false);
}

// Works in two passes: the categories that have a matching preset are gathered in order of first
// appearance, then the list is walked once for each open category. The category names are copies,
// so erasing a preset leaves the outer loop's vector alone.
void VideoMode::drawPresetList(Clip& clip, const std::vector<AnimPreset>& list, std::vector<AnimPreset>* user,
                               const std::string& filter) {
    std::vector<std::string> categories;
    for (const AnimPreset& p : list)
        if (presetMatchesFilter(filter, p) && std::find(categories.begin(), categories.end(), p.category) == categories.end())
            categories.push_back(p.category);
    const bool textLayer = clip.gfx->kind == kGraphicsText;
    // Both lists may hold a category of the same name; the pushed id keeps their tree nodes apart.
    ImGui::PushID(user ? "user" : "builtin");
    for (const std::string& category : categories) {
        // Typing a filter opens the matching categories, but with ImGuiCond_Once a node whose open
        // state ImGui already holds keeps it, so one closed by hand stays closed.
        if (!filter.empty()) ImGui::SetNextItemOpen(true, ImGuiCond_Once);
        if (!ImGui::TreeNode(category.c_str())) continue;
        for (size_t i = 0; i < list.size(); ++i) {
            const AnimPreset& preset = list[i];
            if (preset.category != category || !presetMatchesFilter(filter, preset)) continue;
            // The id comes from the index in the whole list, so presets of the same name still
            // have separate buttons.
            ImGui::PushID(static_cast<int>(user ? 5000 + i : i));
            ImGui::BeginDisabled(preset.animatesText() && !textLayer);
            if (ImGui::Button("Apply", ImVec2(56, 0))) applyPresetToClip(clip, preset);
            // Disabling ends before the name is drawn, so the name can still be hovered and its
            // tooltip tells why Apply is grey.
            ImGui::EndDisabled();
            ImGui::SameLine();
            ImGui::TextUnformatted(preset.name.c_str());
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s\n%s, %.2f s%s", preset.description.c_str(), animPresetAnchorName(preset.anchor),
                                  static_cast<double>(preset.duration),
                                  preset.animatesText() ? "\nNeeds a text layer" : "");
            bool deleted = false;
            if (user) {
                ImGui::SameLine();
                if (ImGui::SmallButton("Export")) exportAnimPresetDialog(preset);
                ImGui::SameLine();
                if (ImGui::SmallButton("Delete")) {
                    // list and *user are the same vector when called from gfxPresetsTab, so from
                    // here on preset no longer refers to this row and must not be read.
                    user->erase(user->begin() + static_cast<std::ptrdiff_t>(i));
                    std::string error;
                    if (!saveUserAnimPresets(&error)) statusText = error;
                    deleted = true;
                }
            }
            ImGui::PopID();
            if (deleted) break;  // the rows after it moved: drawn again next frame
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void VideoMode::gfxPresetsTab(Clip& clip) {
    controlWidth();
    // Kept from before the slider runs, because typeNumberOnDoubleClick takes both the new and the
    // earlier value.
    const float durationBefore = motionWindow.presetDuration;
    ImGui::SliderFloat("Duration", &motionWindow.presetDuration, 0.0f, 10.0f,
                       motionWindow.presetDuration <= 0 ? "the preset's own" : "%.2f s");
    typeNumberOnDoubleClick(motionWindow.presetDuration, durationBefore);
    itemTooltip(
        "How long an In / Out preset takes (0 = the preset's own length; Whole-clip presets use the clip length)");
    ImGui::Checkbox("Replace the text animators / highlights already there", &motionWindow.presetReplace);
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##pf", "filter presets", motionWindow.presetFilter, sizeof(motionWindow.presetFilter));
    const std::string filter = lowerAscii(motionWindow.presetFilter);

    ImGui::SeparatorText("Built-in");
    drawPresetList(clip, builtinAnimPresets(), nullptr, filter);
    ImGui::SeparatorText("My presets");
    std::vector<AnimPreset>& user = userAnimPresets();
    if (user.empty()) ImGui::TextDisabled("Save your own below, or import a .oxpreset file.");
    drawPresetList(clip, user, &user, filter);
    if (ImGui::Button("Import presets...")) importAnimPresetsDialog();
    ImGui::SameLine();
    // Tested after the list was drawn, so deleting the last preset greys the button in the same
    // frame.
    ImGui::BeginDisabled(user.empty());
    if (ImGui::Button("Export all my presets...")) exportAllAnimPresetsDialog();
    ImGui::EndDisabled();

    ImGui::SeparatorText("Save this clip's animation as a preset");
    ImGui::InputText("Name", motionWindow.presetName, sizeof(motionWindow.presetName));
    ImGui::InputText("Category", motionWindow.presetCategory, sizeof(motionWindow.presetCategory));
    // Combo stores the index 0 to 2 in presetAnchor, and captureAnimPreset takes that number as
    // the anchor. The order here must therefore match the values of the three constants.
    const char* anchors[3] = {animPresetAnchorName(kPresetIn), animPresetAnchorName(kPresetOut),
                              animPresetAnchorName(kPresetWhole)};
    ImGui::Combo("Applies to", &motionWindow.presetAnchor, anchors, 3);
    ImGui::Checkbox("Text animators", &motionWindow.presetTextAnimators);
    ImGui::SameLine();
    ImGui::Checkbox("Highlights", &motionWindow.presetHighlights);
    ImGui::SameLine();
    ImGui::Checkbox("Transform keyframes", &motionWindow.presetTransform);
    if (ImGui::Button("Save preset", ImVec2(140, 0))) {
        const PresetParts parts{motionWindow.presetTextAnimators, motionWindow.presetHighlights,
                                motionWindow.presetTransform};
        AnimPreset preset =
            captureAnimPreset(clip, motionWindow.presetName, motionWindow.presetCategory, motionWindow.presetAnchor,
                              parts, timeline.fps(), timeline.width, timeline.height);
        if (emptyData(preset.data)) {
            motionWindow.gfxMessage = "Nothing to save: the clip has no animators, highlights or transform keyframes";
        } else {
            preset.description = "Saved from " + clip.name;
            // Copied because the move on the next line leaves preset.name unspecified, and the
            // status text still needs it.
            const std::string name = preset.name;
            user.push_back(std::move(preset));
            // A list that could not be written stays for this run.
            std::string error;
            statusText = saveUserAnimPresets(&error) ? "Preset saved: " + name : error;
            motionWindow.gfxMessage.clear();
        }
    }
}

void VideoMode::exportAnimPresetDialog(const AnimPreset& preset) {
    // preset is captured by value: the caller passes a reference to a list row, which an erase or
    // push_back could move or destroy before the task runs.
    runBetweenFrames([this, preset] {
        const auto result = file_dialog::saveFile(kPresetFilter, {}, preset.name + ".oxpreset");
        if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
            statusText = result.error;
            return;
        }
        // A cancelled dialog ends here without a message; only an unavailable one sets the status.
        if (!result.chosen()) return;
        std::string error;
        if (!exportAnimPresets(withExtension(result.paths.front(), ".oxpreset"), {preset}, &error)) statusText = error;
    });
}

void VideoMode::importAnimPresetsDialog() {
    runBetweenFrames([this] {
        const auto result = file_dialog::openFile({{"Animation presets", "oxpreset,json"}});
        if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
            statusText = result.error;
            return;
        }
        if (!result.chosen()) return;
        // The size tells a failed import from a failed save. Going from 4 to 6 presets with a
        // false return shows the error alone; staying at 4 puts "Import failed: " before it.
        const size_t before = userAnimPresets().size();
        std::string error;
        if (importAnimPresets(result.paths.front(), &error)) statusText = "Presets imported";
        // Presets taken into the list that could not be saved: the save's text.
        else statusText = userAnimPresets().size() > before ? error : "Import failed: " + error;
    });
}

void VideoMode::exportAllAnimPresetsDialog() {
    // Captures no list: userAnimPresets() is read after the dialog closes, so the file gets the
    // list as it is then.
    runBetweenFrames([this] {
        const auto result = file_dialog::saveFile(kPresetFilter, {}, "my presets.oxpreset");
        if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
            statusText = result.error;
            return;
        }
        if (!result.chosen()) return;
        std::string error;
        if (!exportAnimPresets(withExtension(result.paths.front(), ".oxpreset"), userAnimPresets(), &error))
            statusText = error;
    });
}
