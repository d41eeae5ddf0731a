// Files dropped on the window while a video export runs. The run's dialog
// keeps the menus and keys shut for the whole run, but a drop comes past it.
// The run renders the timeline and the grade as they are at each frame, so
// nothing dropped may change them behind its back: a project, which would
// replace the work being exported, asks first ("Stop Export and Open", then
// the unsaved-changes question when there is unsaved work, or "Keep
// Exporting"); any other file (media, subtitles, a picture, a LUT) is not
// opened, and the status line says so.
#include <filesystem>

#include "app/app.h"
#include "grade/image_paths.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace {

const ImVec4 kAmber(1.0f, 0.8f, 0.0f, 1.0f);
constexpr ImGuiWindowFlags kModalFlags = ImGuiWindowFlags_AlwaysAutoResize;
constexpr const char* kQuestion = "Open Project##export";

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Nothing but the export's own dialog is open: the question may take its place.
bool onlyTheExportDialogOpen() {
    const ImVector<ImGuiPopupData>& stack = GImGui->OpenPopupStack;
    return stack.Size == 0 || (stack.Size == 1 && stack[0].PopupId == ImGui::GetID("Export video"));
}

}  // namespace

void App::openDroppedFile(const std::string& path) {
    if (!videoMode.exportRun.exporting) {
        openFile(path);
        return;
    }
    if (fileExtensionLower(path) != "oxproj") {
        statusText = "Not opened while exporting: " + fileNameOf(path);
        return;
    }
    if (!exportOpen.path.empty()) {
        statusText = "Answer \"Open Project\" first";
        return;
    }
    exportOpen = {true, false, path};
}

// The project replaces the work only once the export has stopped, so the run
// never goes on with another project's timeline.
void App::openProjectStoppingExport() {
    post([this, path = exportOpen.path] {
        if (videoMode.exportRun.exporting) videoMode.finishExport(true);
        loadProject(path);
    });
}

// Opened in place of the export's dialog, as the quit question is; going back
// (or Esc, or a save that did not happen) shows that dialog again.
void App::drawExportOpenModal() {
    ExportOpen& pending = exportOpen;
    if (pending.requested && !videoMode.exportRun.exporting && onlyTheExportDialogOpen()) {
        // The run ended before the question could open: the drop is an ordinary one.
        post([this, path = pending.path] { openFile(path); });
        pending = ExportOpen();
    }
    if (pending.requested && onlyTheExportDialogOpen()) {
        ImGui::OpenPopup(kQuestion);
        pending.requested = false;
    }
    if (!ImGui::BeginPopupModal(kQuestion, nullptr, kModalFlags)) {
        // Closed by another question that took its place: that one is answered instead.
        if (!pending.requested && !pending.path.empty()) pending = ExportOpen();
        return;
    }
    bool answered = false, back = false;
    if (!pending.askingUnsaved) {
        ImGui::TextColored(kAmber, "Export Running");
        ImGui::TextWrapped("A video export is still running. Stop it and open \"%s\"?", fileNameOf(pending.path).c_str());
        ImGui::Separator();
        if (ImGui::Button("Stop Export and Open", ImVec2(170, 0))) {
            if (hasUnsavedChanges()) {
                pending.askingUnsaved = true;  // the export runs on until this is answered
            } else {
                openProjectStoppingExport();
                answered = true;
            }
        }
        ImGui::SameLine(0, 8);
        if (ImGui::Button("Keep Exporting", ImVec2(130, 0)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false))
            answered = back = true;
    } else {
        ImGui::TextColored(kAmber, "Unsaved Changes");
        ImGui::TextWrapped("Save the current project before opening another one?");
        ImGui::Separator();
        if (ImGui::Button("Save", ImVec2(80, 0))) {
            if (saveBeforeLeaving()) openProjectStoppingExport();
            else back = true;
            answered = true;
        }
        ImGui::SameLine(0, 8);
        if (ImGui::Button("Don't Save", ImVec2(100, 0))) {
            openProjectStoppingExport();
            answered = true;
        }
        ImGui::SameLine(0, 8);
        if (ImGui::Button("Cancel", ImVec2(80, 0)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false))
            answered = back = true;
    }
    if (answered) {
        ImGui::CloseCurrentPopup();
        pending = ExportOpen();
        if (back) backFromQuitting();
    }
    ImGui::EndPopup();
}
