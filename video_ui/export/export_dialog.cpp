// The body of "Export video": what to export, the preset row with the user's
// own and shared preset files, the format, the output file, the settings
// region that follows its content, and the live ffmpeg command.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "media/encoder_list.h"
#include "media/export_command.h"
#include "photo_ui/panels/panel_widgets.h"
#include "platform/file_dialog.h"
#include "platform/json_numbers.h"
#include "platform/safe_write.h"
#include "platform/text_trim.h"
#include "video_ui/export/export_rules.h"
#include "video_ui/export/export_ui.h"
#include "video_ui/video_mode.h"

namespace {

// Headings of the format list, in display order. formatCombo matches them by text against
// formatCategory, so a format whose category is not spelled exactly like one of these gets no row.
const char* const kCategories[] = {"Delivery", "Mastering (MOV)", "Archive", "Image sequences & GIF", "Audio only"};
const ImVec4 kOrange(1.0f, 0.55f, 0.3f, 1.0f);
constexpr ImU32 kGreyRow = 0xFF969696;

int builtinCount() { return static_cast<int>(builtinExportPresets().size()); }

// Maps the one selection index onto two lists. With 20 built-ins, index 19 is the last built-in,
// 22 is userPresets[2], and -1 or an index past the end gives null. A pointer to a user preset
// dies when userPresets grows or shrinks, so fetch it again after a save, delete or import. The
// built-ins lose their const here, so check the user flag before writing through the result.
ExportPreset* presetAt(VideoMode& vm, int index) {
    const int n = builtinCount();
    if (index < 0) return nullptr;
    if (index < n) return const_cast<ExportPreset*>(&builtinExportPresets()[static_cast<size_t>(index)]);
    const size_t user = static_cast<size_t>(index - n);
    return user < vm.exportDialog.userPresets.size() ? &vm.exportDialog.userPresets[user] : nullptr;
}

void presetCombo(VideoMode& vm) {
    ExportPreset* chosen = presetAt(vm, vm.exportDialog.selectedExportPreset);
    std::string preview = "Custom";
    if (chosen) {
        preview = chosen->name;
        // This comparison runs in each frame the dialog is drawn, because the preview text is
        // needed before the combo opens.
        if (presetModified(vm.exportDialog.exportSettings, chosen->settings)) preview += "  (modified)";
    }
    ImGui::SetNextItemWidth(-150);
    if (!ImGui::BeginCombo("Preset", preview.c_str(), ImGuiComboFlags_HeightLarge)) return;
    const int total = builtinCount() + static_cast<int>(vm.exportDialog.userPresets.size());
    const std::string* previousCategory = nullptr;
    for (int i = 0; i < total; ++i) {
        const ExportPreset& preset = *presetAt(vm, i);
        // A heading is drawn where the category differs from the row above, so presets of one
        // category must stand next to each other or their heading appears twice.
        if (!previousCategory || *previousCategory != preset.category) ImGui::SeparatorText(preset.category.c_str());
        previousCategory = &preset.category;
        // Imports are added without a check for duplicate names, so the row number keeps two
        // equally named presets apart for ImGui.
        ImGui::PushID(i);
        if (ImGui::Selectable(preset.name.c_str(), i == vm.exportDialog.selectedExportPreset)) {
            try {
                exportSettingsFromJson(preset.settings, vm.exportDialog.exportSettings);
            } catch (const nlohmann::json::exception&) {
                vm.statusText = "Part of that preset could not be read";
            }
            // The selection moves even when reading threw. presetModified counts a preset it
            // cannot read as modified, so the preview still shows that something is off.
            vm.exportDialog.selectedExportPreset = i;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

// Stores the form under the typed name: a user preset of that name is updated in place, otherwise
// a new one is appended. Built-ins are not searched, so sharing a name with one creates a separate
// user preset. An empty name does nothing.
void savePreset(VideoMode& vm) {
    if (vm.exportDialog.exportPresetName.empty()) return;
    const nlohmann::json settings = exportSettingsToJson(vm.exportDialog.exportSettings);
    auto same = std::find_if(vm.exportDialog.userPresets.begin(), vm.exportDialog.userPresets.end(),
                             [&](const ExportPreset& p) { return p.name == vm.exportDialog.exportPresetName; });
    if (same != vm.exportDialog.userPresets.end()) {
        same->settings = settings;
        // The settings now come from the form, so options still waiting from an import no longer
        // belong to this preset.
        same->heldExtraArgs.clear();
    } else {
        ExportPreset preset;
        preset.name = vm.exportDialog.exportPresetName;
        preset.category = "My presets";
        preset.settings = settings;
        preset.user = true;
        vm.exportDialog.userPresets.push_back(std::move(preset));
        // push_back may move the whole vector, which makes the iterator from find_if useless, so
        // it is taken again before the index is computed from it.
        same = std::prev(vm.exportDialog.userPresets.end());
    }
    vm.exportDialog.selectedExportPreset =
        builtinCount() + static_cast<int>(same - vm.exportDialog.userPresets.begin());
    vm.saveExportPresets();
}

// The extra options an imported preset asked for wait here for the user.
void heldOptionsRow(VideoMode& vm, ExportPreset& preset) {
    ImGui::TextColored(kOrange, "This imported preset asks for extra ffmpeg options:");
    // Wrapped text shows every byte "Use them" takes, however long.
    ImGui::PushTextWrapPos(0.0f);
    // Unformatted output, so a percent sign in the options is shown as it is and not read as a
    // format.
    ImGui::TextUnformatted(preset.heldExtraArgs.data(), preset.heldExtraArgs.data() + preset.heldExtraArgs.size());
    ImGui::PopTextWrapPos();
    if (ImGui::Button("Use them")) {
        // The options go into the stored preset and into the live form, so both the next export
        // and a later choice of this preset have them. Clearing heldExtraArgs has to come last, as
        // it is the source of both copies; once it is empty, exportDialogBody stops drawing this
        // row.
        preset.settings["extraArgs"] = preset.heldExtraArgs;
        vm.exportDialog.exportSettings.extraArgs = preset.heldExtraArgs;
        preset.heldExtraArgs.clear();
        vm.saveExportPresets();
    }
    ImGui::SameLine();
    if (ImGui::Button("Leave them out")) preset.heldExtraArgs.clear();
}

// Changes nothing but the format number. The audio codec and the file extension that go with it
// are adjusted by exportDialogBody, which compares the format before and after.
void formatCombo(VideoMode& vm) {
    ExportSettings& s = vm.exportDialog.exportSettings;
    ImGui::SetNextItemWidth(-150);
    if (!ImGui::BeginCombo("Format", formatName(s.format), ImGuiComboFlags_HeightLarge)) return;
    const std::vector<std::string>& encoders = listEncoders();
    for (const char* category : kCategories) {
        ImGui::SeparatorText(category);
        // The row is the format number itself, and each category scans the whole table, so formats
        // need not be sorted by category.
        for (int row = 0; row < kExportFormatCount; ++row) {
            if (std::strcmp(formatCategory(row), category) != 0) continue;
            // A copy is asked which encoder the format would use, so the form stays untouched
            // while the list is drawn. With hw at 0, the grey marking does not depend on the hw
            // choice currently in the form.
            ExportSettings probe = s;
            probe.format = row;
            probe.hw = 0;
            const bool missing = encoderMissing(encoders, chooseVideoEncoder(probe));
            ImGui::PushID(row);
            // A format without an encoder is greyed but can still be chosen. The flag is fixed
            // before the row is drawn, so the colour push and pop stay paired.
            if (missing) ImGui::PushStyleColor(ImGuiCol_Text, kGreyRow);
            if (ImGui::Selectable(formatName(row), row == s.format)) s.format = row;
            if (missing) {
                ImGui::PopStyleColor();
                itemTooltip("This ffmpeg build has no encoder for it");
            }
            ImGui::PopID();
        }
    }
    ImGui::EndCombo();
}

void commandSection(VideoMode& vm) {
    // While the header is closed the command is not built at all; while it is open, it is rebuilt
    // each frame and follows the form.
    if (!ImGui::CollapsingHeader("FFmpeg command")) return;
    std::string text = vm.exportCommandPreview();
    // The size includes the terminating zero. The read-only flag matters because ImGui is given
    // the string's own storage to work on.
    ImGui::InputTextMultiline("##cmd", text.data(), text.size() + 1, ImVec2(-1, 110), ImGuiInputTextFlags_ReadOnly);
    if (ImGui::SmallButton("Copy")) ImGui::SetClipboardText(text.c_str());
}

// A file dialog that could not open says why on the status line.
bool dialogChose(VideoMode& vm, const file_dialog::Result& result) {
    // A cancelled dialog leaves the status line alone. Callers may use paths.front() only after
    // this function returned true.
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) vm.statusText = result.error;
    return result.chosen();
}

}  // namespace

// Lets ImGui edit a std::string through a fixed buffer and returns true in the frame the text
// changed. The bytes argument includes the terminating zero, so 128 allows 127 bytes of text, and
// values above 1024 are cut to the buffer size.
bool stringField(const char* label, std::string& text, size_t bytes, const char* hint, ImGuiInputTextFlags flags) {
    char buffer[1024];
    bytes = std::min(bytes, sizeof buffer);
    const std::string shown = utf8Prefix(text, bytes - 1);
    std::memcpy(buffer, shown.c_str(), shown.size() + 1);
    const bool changed = hint ? ImGui::InputTextWithHint(label, hint, buffer, bytes, flags)
                              : ImGui::InputText(label, buffer, bytes, flags);
    // Written back only after an edit, so text too long for the buffer stays whole until the user
    // changes the field.
    if (changed) text = buffer;
    return changed;
}

// Picks what is exported. Inside a composition, the timeline member is that composition, so the
// main one has to be looked up under id 0. The open timeline is the fallback if the lookup finds
// nothing. The result refers to live data and is fetched again for each use.
const Timeline& VideoMode::exportedTimeline() {
    if (currentComp == 0 || exportDialog.exportTarget == 1) return timeline;
    const Timeline* main = findComposition(0);
    return main ? *main : timeline;
}

// Takes either an object with name and settings or a bare settings object. It returns false for
// anything that is not an object, and throws if the name is not a string, which happens before the
// list is touched. The caller has to catch that.
bool addImportedExportPreset(VideoMode& vm, const nlohmann::json& value, bool* optionsDropped) {
    if (!value.is_object()) return false;
    ExportPreset preset;
    preset.settings = value.contains("settings") ? value["settings"] : value;
    preset.name = value.contains("name") ? value["name"].get<std::string>() : std::string("Imported preset");
    preset.category = "My presets";
    preset.user = true;
    // Erasing by key throws on other JSON types, hence the test.
    if (preset.settings.is_object()) {
        // A shared file never chooses where the export goes, and never adds
        // ffmpeg options the user has not seen.
        preset.settings.erase("path");
        const auto extra = preset.settings.find("extraArgs");
        if (extra != preset.settings.end()) {
            // The text is copied out before the erase below destroys it. It then waits in
            // heldExtraArgs until heldOptionsRow gets an answer; a value that is not a string is
            // dropped.
            if (extra->is_string()) preset.heldExtraArgs = extra->get<std::string>();
            preset.settings.erase(extra);
            if (holdsControlCharacter(preset.heldExtraArgs)) {
                preset.heldExtraArgs.clear();
                // The flag is set but not reset here, so one variable can collect the answer over
                // a whole array of presets.
                if (optionsDropped) *optionsDropped = true;
            }
        }
    }
    vm.exportDialog.userPresets.push_back(std::move(preset));
    return true;
}

void VideoMode::importExportPresets() {
    const file_dialog::Result result = file_dialog::openFile({{"Export preset", "json"}});
    if (!dialogChose(*this, result)) return;
    // The old count serves twice: to notice that nothing was added, and to look for waiting
    // options among the new presets only.
    const size_t before = exportDialog.userPresets.size();
    bool optionsDropped = false;
    try {
        std::ifstream in(result.paths.front(), std::ios::binary);
        // Thrown so that an unopened file ends in the same message as broken JSON.
        if (!in) throw std::runtime_error("unreadable");
        const nlohmann::json value = nlohmann::json::parse(in);
        // A file may hold one preset or an array of them; array elements that are not objects are
        // skipped.
        if (value.is_array())
            for (const nlohmann::json& element : value) addImportedExportPreset(*this, element, &optionsDropped);
        else
            addImportedExportPreset(*this, value, &optionsDropped);
    } catch (const std::exception&) {
        statusText = "Could not read that preset file";
        return;
    }
    if (exportDialog.userPresets.size() == before) {
        statusText = "No export presets in the file";
        return;
    }
    saveExportPresets();
    statusText = "Export presets imported";
    if (optionsDropped) statusText += "; extra ffmpeg options holding control characters were left out";
    for (size_t i = before; i < exportDialog.userPresets.size(); ++i)
        if (!exportDialog.userPresets[i].heldExtraArgs.empty()) {
            statusText += "; confirm their extra ffmpeg options before use";
            break;
        }
}

void VideoMode::exportPresetToFile() {
    const std::string fileName =
        (exportDialog.exportPresetName.empty() ? std::string("export_preset") : exportDialog.exportPresetName) +
        ".json";
    const file_dialog::Result result = file_dialog::saveFile({{"Export preset", "json"}}, {}, fileName);
    if (!dialogChose(*this, result)) return;
    writeExportPresetFile(result.paths.front());
}

void VideoMode::writeExportPresetFile(const std::string& path) {
    nlohmann::json settings = exportSettingsToJson(exportDialog.exportSettings);
    // JSON has no infinity or NaN, and the library would write null in their place, so such
    // numbers are replaced before the text is made.
    makeNumbersFinite(settings);
    // The ordered type keeps insertion order, which puts the name ahead of the settings in the
    // file.
    nlohmann::ordered_json document;
    document["name"] = exportDialog.exportPresetName.empty() ? std::string("Preset") : exportDialog.exportPresetName;
    // Going through text converts between the two JSON types. The replace handler swaps invalid
    // UTF-8 for a substitute character where dump would otherwise throw.
    document["settings"] = nlohmann::ordered_json::parse(settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    std::string reason;
    if (writeFileReplacing(path, document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace), &reason) !=
        WriteResult::kWritten)
        statusText = "Could not write " + path + ": " + reason;
}

void VideoMode::browseExportOutput() {
    const std::string ext = formatExtension(exportDialog.exportSettings.format);
    const std::string name = (timeline.name.empty() ? std::string("export") : timeline.name) + "." + ext;
    const file_dialog::Result result = file_dialog::saveFile({{"Output", ext}}, {}, name);
    if (!dialogChose(*this, result)) return;
    // 1023 bytes plus the terminating zero fill the 1024 the path field passes to stringField, so
    // a browsed path is shown whole.
    exportDialog.exportPath = utf8Prefix(result.paths.front(), 1023);
}

// Builds the command from a copy of the settings, so the preview can fill in path, range, sizes
// and metadata without changing the form.
std::string VideoMode::exportCommandPreview() {
    const Timeline& exported = exportedTimeline();
    ExportSettings copy = exportDialog.exportSettings;
    copy.path = exportDialog.exportPath;
    copy.rangeStart = 0;
    // An empty timeline still gets a range of one frame.
    copy.rangeEnd = std::max<int64_t>(1, exported.duration());
    int outW = 0, outH = 0, renderW = 0, renderH = 0;
    exportGeometryFor(exported, outW, outH, renderW, renderH);
    copy.width = outW;
    copy.height = outH;
    copy.renderWidth = renderW;
    copy.renderHeight = renderH;
    copy.chaptersPath = copy.chapters ? "chapters.txt" : "";
    copy.metadata.clear();
    const std::vector<std::string>& keys = metadataKeys();
    // The fields and the key names are parallel lists, so the loop stops at the shorter one.
    for (size_t i = 0; i < exportDialog.exportMetadata.size() && i < keys.size(); ++i)
        if (!exportDialog.exportMetadata[i].empty()) copy.metadata[keys[i]] = exportDialog.exportMetadata[i];
    // Custom rows come second, so a custom key equal to a standard one replaces its value. A row
    // with either side empty is skipped.
    for (const auto& [key, value] : exportDialog.exportCustomMeta)
        if (!key.empty() && !value.empty()) copy.metadata[key] = value;
    std::vector<std::string> args;
    buildFfmpegArgs(args, exported, copy, "ffmpeg", exportAudioItems(exported));
    return ffmpegCommandText(args);
}

void VideoMode::exportDialogBody() {
    // Has to come before the preset combo, which indexes into this list.
    if (!exportDialog.userPresetsLoaded) loadExportPresets();
    if (currentComp != 0) {
        static const char* const targets[] = {"Main timeline", "This composition"};
        ImGui::SetNextItemWidth(-150);
        ImGui::Combo("Export", &exportDialog.exportTarget, targets, 2);
        itemTooltip("Nested compositions are always exported inside whatever contains them");
    }
    // Remembered before both combos, since choosing a preset can change the format just as the
    // format list can.
    const int formatBefore = exportDialog.exportSettings.format;

    presetCombo(*this);
    ImGui::SetNextItemWidth(220);
    stringField("##pname", exportDialog.exportPresetName, 128, "Preset name");
    ImGui::SameLine();
    if (ImGui::Button("Save preset")) savePreset(*this);
    itemTooltip("Saves the current settings as your own preset (same name = update)");
    // Fetched after the save button, because saving can move the presets in memory and change the
    // selection.
    ExportPreset* chosen = presetAt(*this, exportDialog.selectedExportPreset);
    if (chosen && chosen->user) {
        ImGui::SameLine();
        if (ImGui::Button("Delete")) {
            exportDialog.userPresets.erase(exportDialog.userPresets.begin() +
                                           (exportDialog.selectedExportPreset - builtinCount()));
            exportDialog.selectedExportPreset = -1;
            // The erase left this pointer dangling, and the held options test below still reads
            // it. The form keeps its settings, and the combo shows "Custom".
            chosen = nullptr;
            saveExportPresets();
        }
    }
    ImGui::SameLine();
    // Import appends to userPresets and could move the preset that chosen points to, so it must
    // not run in the middle of this function.
    if (ImGui::Button("Import...")) runBetweenFrames([this] { importExportPresets(); });
    ImGui::SameLine();
    if (ImGui::Button("Export...")) runBetweenFrames([this] { exportPresetToFile(); });
    itemTooltip("Writes the current settings to a .json file to share");
    if (chosen && chosen->user && !chosen->heldExtraArgs.empty()) heldOptionsRow(*this, *chosen);

    formatCombo(*this);
    if (exportDialog.exportSettings.format != formatBefore) {
        // A codec the new format does not allow is replaced, and the path follows the format:
        // clip.mp4 becomes clip.mov for a format with that extension.
        exportDialog.exportSettings.audioCodec =
            audioCodecForFormat(exportDialog.exportSettings.format, exportDialog.exportSettings.audioCodec);
        exportDialog.exportPath =
            replaceExtension(exportDialog.exportPath, formatExtension(exportDialog.exportSettings.format));
    }

    ImGui::SetNextItemWidth(-232);
    stringField("##path", exportDialog.exportPath, 1024);
    ImGui::SameLine();
    if (ImGui::Button("Browse...", ImVec2(74, 0))) runBetweenFrames([this] { browseExportOutput(); });
    ImGui::SameLine();
    ImGui::TextUnformatted("Output file");
    if (formatIsImageSequence(exportDialog.exportSettings.format)) {
        const char* ext = formatExtension(exportDialog.exportSettings.format);
        ImGui::TextDisabled("  Frames are numbered: name_000001.%s, name_000002.%s ...", ext, ext);
    }

    const float most = 0.55f * ImGui::GetIO().DisplaySize.y;
    // Follows the content as measured last frame, between 60 pixels and 55% of the display height.
    // On a display 1000 high, content of 300 gets 300, while content of 900 gets 550 and scrolls.
    const float height = std::max(60.0f, std::min(exportDialog.exportDialogContentHeight, most));
    if (ImGui::BeginChild("##expsettings", ImVec2(0, height), ImGuiChildFlags_Border)) {
        drawExportSections(*this, exportedTimeline());
        commandSection(*this);
        // Measured after everything in the region is drawn, for use in the next frame. If the
        // child is not drawn, the old height stays.
        exportDialog.exportDialogContentHeight = ImGui::GetCursorPosY() + ImGui::GetStyle().WindowPadding.y;
    }
    // ImGui requires EndChild even when BeginChild returned false.
    ImGui::EndChild();
}
