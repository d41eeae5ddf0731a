// The video side's modal dialogs, drawn every frame whichever mode is shown:
// the import progress, "FFmpeg needed" (what to install, or the folder that
// holds the tools) and "Export video" (the form, the run's progress with its
// cancel button, and the result).
#include <algorithm>
#include <chrono>
#include <cstring>

#include "media/component_check.h"
#include "media/tool_discovery.h"
#include "photo_ui/panels/open_popups.h"
#include "platform/file_dialog.h"
#include "platform/text_trim.h"
#include "video_ui/export/export_rules.h"
#include "video_ui/video_mode.h"
#include "imgui.h"

namespace {

constexpr ImGuiWindowFlags kModalFlags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize;

// The start must be a steady_clock reading in nanoseconds; a wall clock time has another origin. A
// start 2,500,000,000 ns ago gives 2.5. Setting the system clock during an export does not disturb
// the result.
double secondsSince(int64_t startNs) {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    return static_cast<double>(now - startNs) * 1e-9;
}

// Converts 0 to 255 channels into ImGui's 0 to 1 range; 255, 140, 80 becomes about 1.0, 0.55,
// 0.31, fully opaque.
ImVec4 rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

}  // namespace

// Called in each frame the dialog is open, so the answer is kept and the check repeated only when
// the folder text changed or ffmpegChecked was reset. Typing in the field therefore triggers a new
// check per edit.
bool VideoMode::ffmpegFoundForFolder() {
    const std::string folder = exportDialog.ffmpegDirText;
    if (!exportDialog.ffmpegChecked || folder != exportDialog.ffmpegCheckedFolder) {
        // The folder has to be set before the availability check so that the check applies to it.
        // The version line is emptied first, so a failed check cannot leave an old one behind.
        setFfmpegDir(folder);
        exportDialog.ffmpegVersionLine.clear();
        exportDialog.ffmpegFound = ffmpegAvailable(&exportDialog.ffmpegVersionLine);
        exportDialog.ffmpegCheckedFolder = folder;
        exportDialog.ffmpegChecked = true;
    }
    return exportDialog.ffmpegFound;
}

void VideoMode::pickFfmpegFolder() {
    const file_dialog::Result result = file_dialog::pickFolder(exportDialog.ffmpegDirText);
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = result.error;
    if (!result.chosen()) return;
    const std::string folder = utf8Prefix(result.paths.front(), sizeof exportDialog.ffmpegDirText - 1);
    // The copy includes the terminating zero, and the prefix length leaves room for it. No check
    // is started here: the changed text makes ffmpegFoundForFolder look again when the dialog is
    // next drawn.
    std::memcpy(exportDialog.ffmpegDirText, folder.c_str(), folder.size() + 1);
}

void VideoMode::drawModals() {
    drawImportProgress();

    if (openRequestedQuestion(exportDialog.showFfmpegDialog, "FFmpeg needed"))
        exportDialog.ffmpegChecked = false;  // a new look every time it opens: something may have been installed
    // The width is fixed; a height of 0 lets the window fit its content.
    ImGui::SetNextWindowSize(ImVec2(560, 0), ImGuiCond_Always);
    if (ImGui::BeginPopupModal("FFmpeg needed", nullptr, kModalFlags)) {
        ImGui::TextWrapped("Video import, playback and export use FFmpeg (free). It was not found.");
        if (ImGui::Button("Download FFmpeg now", ImVec2(-FLT_MIN, 0))) {
            openComponentsDialog();
            ImGui::CloseCurrentPopup();
        }
        ImGui::TextDisabled("Or set it up yourself:");
        ImGui::TextWrapped("1. Install it with your system's package manager: sudo apt install ffmpeg");
        ImGui::TextWrapped("2. The package puts ffmpeg and ffprobe on the search path; nothing more is needed.");
        ImGui::TextWrapped("3. Or click \"Choose folder...\" below and pick a folder that holds ffmpeg and ffprobe.");
        ImGui::SetNextItemWidth(ImGui::GetWindowWidth() - 130);
        ImGui::InputText("##ffdir", exportDialog.ffmpegDirText, sizeof exportDialog.ffmpegDirText);
        ImGui::SameLine();
        if (ImGui::Button("Choose folder...")) runBetweenFrames([this] { pickFfmpegFolder(); });
        const bool found = ffmpegFoundForFolder();
        if (found)
            ImGui::TextColored(ImVec4(0.4f, 0.9f, 0.4f, 1.0f), "Found: %s", exportDialog.ffmpegVersionLine.c_str());
        else
            ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.3f, 1.0f), "ffmpeg / ffprobe not found yet");
        if (ImGui::Button(found ? "Done" : "Close", ImVec2(120, 0))) {
            // Saved whichever label the button carries, so closing keeps the settings even if
            // nothing was found yet.
            saveSettings();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }

    if (openRequestedQuestion(showExportDialog, "Export video")) {
        // A run, or a result not yet seen (its dialog gave way to another), is shown; otherwise the form.
        if (!exportRun.exporting && !exportRun.exportDone) {
            exportRun.exportFailed = false;
            exportRun.exportResult.clear();
        }
    }
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(680, 0), ImGuiCond_Always);
    // Returning here is fine only because this is the last dialog. Anything drawn after it would
    // vanish whenever the export dialog is closed.
    if (!ImGui::BeginPopupModal("Export video", nullptr, kModalFlags)) return;
    // Three views share this window: the running export, its result, and the form. The two run
    // flags choose between them each frame, so a button switches views by changing a flag and need
    // not reopen the popup.
    if (exportRun.exporting) {
        const ExportProgress progress =
            exportProgress(exportDialog.exportSettings.rangeStart, exportDialog.exportSettings.rangeEnd,
                           exportRun.exportFramesWritten, secondsSince(exportRun.exportStartTime));
        if (exportRun.exportAudioOnly) {
            // An audio export measures its position in the range instead of frames written. For a
            // range of 100 to 300, frame 150 gives 50 / 200, a quarter of the bar. The total is at
            // least 1, so the division holds for an empty range.
            const float done =
                static_cast<float>(exportRun.exportFrame - exportDialog.exportSettings.rangeStart) / progress.total;
            ImGui::ProgressBar(done, ImVec2(-FLT_MIN, 0), "Mixing and encoding the audio...");
        } else {
            const std::string text = exportProgressText(progress, exportRun.exportFramesWritten);
            ImGui::ProgressBar(static_cast<float>(exportRun.exportFramesWritten) / progress.total, ImVec2(-FLT_MIN, 0),
                               text.c_str());
        }
        ImGui::TextDisabled("%s", exportDialog.exportSettings.path.c_str());
        if (ImGui::Button("Cancel", ImVec2(120, 0))) finishExport(true);
    } else if (exportRun.exportDone) {
        ImGui::PushStyleColor(ImGuiCol_Text, exportRun.exportFailed ? rgb(255, 140, 80) : rgb(120, 220, 120));
        // The result goes through "%s" so that a percent sign in a path or an ffmpeg message is
        // not taken as a format.
        ImGui::TextWrapped("%s", exportRun.exportResult.c_str());
        ImGui::PopStyleColor();
        if (ImGui::Button("Close", ImVec2(120, 0))) {
            // Without this reset, the next opening would show the old result instead of the form.
            exportRun.exportDone = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        // The popup stays open and the form returns in the next frame. The failure flag and text
        // are kept, so the reason for a failed run stays readable under the form.
        if (ImGui::Button("Export again", ImVec2(120, 0))) exportRun.exportDone = false;
    } else {
        exportDialogBody();
        if (exportRun.exportFailed && !exportRun.exportResult.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.5f, 0.3f, 1.0f));
            ImGui::TextWrapped("%s", exportRun.exportResult.c_str());
            ImGui::PopStyleColor();
        }
        ImGui::Spacing();
        // The suffix gives the button its own ImGui ID. The target combo in exportDialogBody is
        // also labelled "Export" and lives in the same window.
        if (ImGui::Button("Export##start", ImVec2(120, 0))) {
            // The previous message goes before the new attempt, so what appears afterwards belongs
            // to this one.
            exportRun.exportFailed = false;
            exportRun.exportResult.clear();
            if (findTool("ffmpeg").empty()) {
                // Only a request: the ffmpeg dialog is handled earlier in this function, so it
                // opens in the next frame, after this popup has closed.
                exportDialog.showFfmpegDialog = true;
                ImGui::CloseCurrentPopup();
            } else {
                beginExport();
            }
        }
        ImGui::SameLine();
        if (ImGui::Button("Close", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
