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

const char* const kCategories[] = {"Delivery", "Mastering (MOV)", "Archive", "Image sequences & GIF", "Audio only"};
const ImVec4 kOrange(1.0f, 0.55f, 0.3f, 1.0f);
constexpr ImU32 kGreyRow = 0xFF969696;

int builtinCount() { return static_cast<int>(builtinExportPresets().size()); }

ExportPreset* presetAt(VideoMode& vm, int index) {
    const int n = builtinCount();
    if (index < 0) return nullptr;
    if (index < n) return const_cast<ExportPreset*>(&builtinExportPresets()[static_cast<size_t>(index)]);
    const size_t user = static_cast<size_t>(index - n);
    return user < vm.userPresets.size() ? &vm.userPresets[user] : nullptr;
}

void presetCombo(VideoMode& vm) {
    ExportPreset* chosen = presetAt(vm, vm.selectedExportPreset);
    std::string preview = "Custom";
    if (chosen) {
        preview = chosen->name;
        if (presetModified(vm.exportSettings, chosen->settings)) preview += "  (modified)";
    }
    ImGui::SetNextItemWidth(-150);
    if (!ImGui::BeginCombo("Preset", preview.c_str(), ImGuiComboFlags_HeightLarge)) return;
    const int total = builtinCount() + static_cast<int>(vm.userPresets.size());
    const std::string* previousCategory = nullptr;
    for (int i = 0; i < total; ++i) {
        const ExportPreset& preset = *presetAt(vm, i);
        if (!previousCategory || *previousCategory != preset.category) ImGui::SeparatorText(preset.category.c_str());
        previousCategory = &preset.category;
        ImGui::PushID(i);
        if (ImGui::Selectable(preset.name.c_str(), i == vm.selectedExportPreset)) {
            try {
                exportSettingsFromJson(preset.settings, vm.exportSettings);
            } catch (const nlohmann::json::exception&) {
                vm.statusText = "Part of that preset could not be read";
            }
            vm.selectedExportPreset = i;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

void savePreset(VideoMode& vm) {
    if (vm.exportPresetName.empty()) return;
    const nlohmann::json settings = exportSettingsToJson(vm.exportSettings);
    auto same = std::find_if(vm.userPresets.begin(), vm.userPresets.end(),
                             [&](const ExportPreset& p) { return p.name == vm.exportPresetName; });
    if (same != vm.userPresets.end()) {
        same->settings = settings;
        same->heldExtraArgs.clear();
    } else {
        ExportPreset preset;
        preset.name = vm.exportPresetName;
        preset.category = "My presets";
        preset.settings = settings;
        preset.user = true;
        vm.userPresets.push_back(std::move(preset));
        same = std::prev(vm.userPresets.end());
    }
    vm.selectedExportPreset = builtinCount() + static_cast<int>(same - vm.userPresets.begin());
    vm.saveExportPresets();
}

// The extra options an imported preset asked for wait here for the user.
void heldOptionsRow(VideoMode& vm, ExportPreset& preset) {
    ImGui::TextColored(kOrange, "This imported preset asks for extra ffmpeg options:");
    std::string shown = preset.heldExtraArgs;
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##heldextra", shown.data(), shown.size() + 1, ImGuiInputTextFlags_ReadOnly);
    if (ImGui::Button("Use them")) {
        preset.settings["extraArgs"] = preset.heldExtraArgs;
        vm.exportSettings.extraArgs = preset.heldExtraArgs;
        preset.heldExtraArgs.clear();
        vm.saveExportPresets();
    }
    ImGui::SameLine();
    if (ImGui::Button("Leave them out")) preset.heldExtraArgs.clear();
}

void formatCombo(VideoMode& vm) {
    ExportSettings& s = vm.exportSettings;
    ImGui::SetNextItemWidth(-150);
    if (!ImGui::BeginCombo("Format", formatName(s.format), ImGuiComboFlags_HeightLarge)) return;
    const std::vector<std::string>& encoders = listEncoders();
    for (const char* category : kCategories) {
        ImGui::SeparatorText(category);
        for (int row = 0; row < kExportFormatCount; ++row) {
            if (std::strcmp(formatCategory(row), category) != 0) continue;
            ExportSettings probe = s;
            probe.format = row;
            probe.hw = 0;
            const bool missing = encoderMissing(encoders, chooseVideoEncoder(probe));
            ImGui::PushID(row);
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
    if (!ImGui::CollapsingHeader("FFmpeg command")) return;
    std::string text = vm.exportCommandPreview();
    ImGui::InputTextMultiline("##cmd", text.data(), text.size() + 1, ImVec2(-1, 110), ImGuiInputTextFlags_ReadOnly);
    if (ImGui::SmallButton("Copy")) ImGui::SetClipboardText(text.c_str());
}

// A file dialog that could not open says why on the status line.
bool dialogChose(VideoMode& vm, const file_dialog::Result& result) {
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) vm.statusText = result.error;
    return result.chosen();
}

}  // namespace

bool stringField(const char* label, std::string& text, size_t bytes, const char* hint, ImGuiInputTextFlags flags) {
    char buffer[1024];
    bytes = std::min(bytes, sizeof buffer);
    const std::string shown = utf8Prefix(text, bytes - 1);
    std::memcpy(buffer, shown.c_str(), shown.size() + 1);
    const bool changed = hint ? ImGui::InputTextWithHint(label, hint, buffer, bytes, flags)
                              : ImGui::InputText(label, buffer, bytes, flags);
    if (changed) text = buffer;
    return changed;
}

const Timeline& VideoMode::exportedTimeline() {
    if (currentComp == 0 || exportTarget == 1) return timeline;
    const Timeline* main = findComposition(0);
    return main ? *main : timeline;
}

bool addImportedExportPreset(VideoMode& vm, const nlohmann::json& value) {
    if (!value.is_object()) return false;
    ExportPreset preset;
    preset.settings = value.contains("settings") ? value["settings"] : value;
    preset.name = value.contains("name") ? value["name"].get<std::string>() : std::string("Imported preset");
    preset.category = "My presets";
    preset.user = true;
    if (preset.settings.is_object()) {
        // A shared file never chooses where the export goes, and never adds
        // ffmpeg options the user has not seen.
        preset.settings.erase("path");
        const auto extra = preset.settings.find("extraArgs");
        if (extra != preset.settings.end()) {
            if (extra->is_string()) preset.heldExtraArgs = extra->get<std::string>();
            preset.settings.erase(extra);
        }
    }
    vm.userPresets.push_back(std::move(preset));
    return true;
}

void VideoMode::importExportPresets() {
    const file_dialog::Result result = file_dialog::openFile({{"Export preset", "json"}});
    if (!dialogChose(*this, result)) return;
    const size_t before = userPresets.size();
    try {
        std::ifstream in(result.paths.front(), std::ios::binary);
        if (!in) throw std::runtime_error("unreadable");
        const nlohmann::json value = nlohmann::json::parse(in);
        if (value.is_array())
            for (const nlohmann::json& element : value) addImportedExportPreset(*this, element);
        else
            addImportedExportPreset(*this, value);
    } catch (const std::exception&) {
        statusText = "Could not read that preset file";
        return;
    }
    if (userPresets.size() == before) {
        statusText = "No export presets in the file";
        return;
    }
    saveExportPresets();
    statusText = "Export presets imported";
    for (size_t i = before; i < userPresets.size(); ++i)
        if (!userPresets[i].heldExtraArgs.empty()) {
            statusText += "; confirm their extra ffmpeg options before use";
            break;
        }
}

void VideoMode::exportPresetToFile() {
    const std::string fileName = (exportPresetName.empty() ? std::string("export_preset") : exportPresetName) + ".json";
    const file_dialog::Result result = file_dialog::saveFile({{"Export preset", "json"}}, {}, fileName);
    if (!dialogChose(*this, result)) return;
    writeExportPresetFile(result.paths.front());
}

void VideoMode::writeExportPresetFile(const std::string& path) {
    nlohmann::json settings = exportSettingsToJson(exportSettings);
    makeNumbersFinite(settings);
    nlohmann::ordered_json document;
    document["name"] = exportPresetName.empty() ? std::string("Preset") : exportPresetName;
    document["settings"] = nlohmann::ordered_json::parse(settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    std::string reason;
    if (writeFileReplacing(path, document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace), &reason) !=
        WriteResult::kWritten)
        statusText = "Could not write " + path + ": " + reason;
}

void VideoMode::browseExportOutput() {
    const std::string ext = formatExtension(exportSettings.format);
    const std::string name = (timeline.name.empty() ? std::string("export") : timeline.name) + "." + ext;
    const file_dialog::Result result = file_dialog::saveFile({{"Output", ext}}, {}, name);
    if (!dialogChose(*this, result)) return;
    exportPath = utf8Prefix(result.paths.front(), 1023);
}

std::string VideoMode::exportCommandPreview() {
    const Timeline& exported = exportedTimeline();
    ExportSettings copy = exportSettings;
    copy.path = exportPath;
    copy.rangeStart = 0;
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
    for (size_t i = 0; i < exportMetadata.size() && i < keys.size(); ++i)
        if (!exportMetadata[i].empty()) copy.metadata[keys[i]] = exportMetadata[i];
    for (const auto& [key, value] : exportCustomMeta)
        if (!key.empty() && !value.empty()) copy.metadata[key] = value;
    std::vector<std::string> args;
    buildFfmpegArgs(args, exported, copy, "ffmpeg", exportAudioItems(exported));
    return ffmpegCommandText(args);
}

void VideoMode::exportDialogBody() {
    if (!userPresetsLoaded) loadExportPresets();
    if (currentComp != 0) {
        static const char* const targets[] = {"Main timeline", "This composition"};
        ImGui::SetNextItemWidth(-150);
        ImGui::Combo("Export", &exportTarget, targets, 2);
        itemTooltip("Nested compositions are always exported inside whatever contains them");
    }
    const int formatBefore = exportSettings.format;

    presetCombo(*this);
    ImGui::SetNextItemWidth(220);
    stringField("##pname", exportPresetName, 128, "Preset name");
    ImGui::SameLine();
    if (ImGui::Button("Save preset")) savePreset(*this);
    itemTooltip("Saves the current settings as your own preset (same name = update)");
    ExportPreset* chosen = presetAt(*this, selectedExportPreset);
    if (chosen && chosen->user) {
        ImGui::SameLine();
        if (ImGui::Button("Delete")) {
            userPresets.erase(userPresets.begin() + (selectedExportPreset - builtinCount()));
            selectedExportPreset = -1;
            chosen = nullptr;
            saveExportPresets();
        }
    }
    ImGui::SameLine();
    if (ImGui::Button("Import...")) runBetweenFrames([this] { importExportPresets(); });
    ImGui::SameLine();
    if (ImGui::Button("Export...")) runBetweenFrames([this] { exportPresetToFile(); });
    itemTooltip("Writes the current settings to a .json file to share");
    if (chosen && chosen->user && !chosen->heldExtraArgs.empty()) heldOptionsRow(*this, *chosen);

    formatCombo(*this);
    if (exportSettings.format != formatBefore) {
        exportSettings.audioCodec = audioCodecForFormat(exportSettings.format, exportSettings.audioCodec);
        exportPath = replaceExtension(exportPath, formatExtension(exportSettings.format));
    }

    ImGui::SetNextItemWidth(-232);
    stringField("##path", exportPath, 1024);
    ImGui::SameLine();
    if (ImGui::Button("Browse...", ImVec2(74, 0))) runBetweenFrames([this] { browseExportOutput(); });
    ImGui::SameLine();
    ImGui::TextUnformatted("Output file");
    if (formatIsImageSequence(exportSettings.format)) {
        const char* ext = formatExtension(exportSettings.format);
        ImGui::TextDisabled("  Frames are numbered: name_000001.%s, name_000002.%s ...", ext, ext);
    }

    const float most = 0.55f * ImGui::GetIO().DisplaySize.y;
    const float height = std::max(60.0f, std::min(exportDialogContentHeight, most));
    if (ImGui::BeginChild("##expsettings", ImVec2(0, height), ImGuiChildFlags_Border)) {
        drawExportSections(*this, exportedTimeline());
        commandSection(*this);
        exportDialogContentHeight = ImGui::GetCursorPosY() + ImGui::GetStyle().WindowPadding.y;
    }
    ImGui::EndChild();
}
