// The main menu bar with the status line at its right end. Entries that open a
// file dialog post a task, so the dialog runs between frames.
#include <algorithm>

#include "app/app.h"
#include "media/component_check.h"
#include "grade/image_paths.h"
#include "imgui.h"

namespace {

// Maps an 8-bit level to an opaque grey: 57 gives 57 / 255.0f, about 0.224, in all three channels.
// The float divisor matters, as an integer division would turn every level below 255 into black.
ImVec4 grey(int level) {
    const float v = level / 255.0f;
    return ImVec4(v, v, v, 1.0f);
}

// The label of a recent entry: the file name without folder, its extension kept.
std::string recentLabel(const std::string& path) {
    // A path without a dot gives npos, and substr(npos) would throw, so the extension is appended
    // only when a dot was found.
    const size_t dot = path.rfind('.');
    return fileStem(path) + (dot == std::string::npos ? std::string() : path.substr(dot));
}

}  // namespace

// Builds the bar anew each interface frame. A clicked entry acts at once, sets a request flag, or
// posts a task; runIteration takes posted tasks before it starts the next interface frame, and a
// waiting task keeps the loop from sleeping.
void App::buildMenuBar() {
    // Seven colours and three style variables are pushed before the bar opens, so the menus built
    // by the helpers below get them too. The pops at the end must keep the same counts.
    ImGui::PushStyleColor(ImGuiCol_MenuBarBg, grey(22));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, grey(22));
    ImGui::PushStyleColor(ImGuiCol_Header, grey(57));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, grey(82));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    ImGui::PushStyleColor(ImGuiCol_Border, grey(57));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 1.0f);
    if (ImGui::BeginMainMenuBar()) {
        // Read between begin and end, while the bar is ImGui's current window; elsewhere the call
        // would measure another window.
        menuBarHeight = ImGui::GetWindowHeight();

        if (ImGui::BeginMenu("File")) {
            // The key text is only a label: ImGui draws it but does not react to the keys.
            if (ImGui::MenuItem("New Project", "Ctrl+N")) newProjectRequested = true;
            ImGui::Separator();
            if (ImGui::MenuItem("Import Image...", "Ctrl+O")) post([this] { openImageDialog(); });
            if (ImGui::MenuItem("Import RAW...")) post([this] { importRawDialog(); });
            if (ImGui::MenuItem("Import LUT...")) post([this] { importLutDialog(); });
            ImGui::Separator();
            if (ImGui::BeginMenu("Multi-Exposure")) {
                if (ImGui::MenuItem("Add Images to Stack...")) post([this] { addStackImagesDialog(); });
                if (ImGui::MenuItem("Clear Stack", nullptr, false, !stack.images.empty())) clearStack();
                ImGui::EndMenu();
            }
            ImGui::Separator();
            if (ImGui::MenuItem("Open Project...", "Ctrl+Shift+O")) post([this] { openProjectDialog(); });
            if (ImGui::MenuItem("Save Project", "Ctrl+S")) {
                // A project that already has a path is saved right here; without one, Save turns
                // into Save As, which is posted.
                if (!projectPath.empty()) saveProject(projectPath);
                else post([this] { saveProjectAs(); });
            }
            if (ImGui::MenuItem("Save Project As...", "Ctrl+Shift+S")) post([this] { saveProjectAs(); });
            ImGui::Separator();
            if (ImGui::MenuItem("Export Image...", "Ctrl+E", false, pictureLoaded())) {
                // A name is suggested only while the field is empty, so a path already there
                // stays. A stem of "beach" gives "beach_grade.png".
                if (exportPath[0] == '\0' && !imagePath.empty()) {
                    const std::string name = fileStem(imagePath) + "_grade.png";
                    // One byte is held back for the terminator, which std::string::copy does not
                    // write. sizeof gives the capacity only because exportPath is an array.
                    const size_t n = std::min(name.size(), sizeof exportPath - 1);
                    name.copy(exportPath, n);
                    exportPath[n] = '\0';
                }
                exportDialogRequested = true;
            }
            if (!recentFiles.empty()) buildRecentMenu();
            ImGui::Separator();
            if (ImGui::MenuItem("Exit", "Alt+F4")) requestQuit();
            ImGui::EndMenu();
        }

        if (ImGui::BeginMenu("Edit")) {
            const bool canUndo = undoIndex > 0 || undoPending;
            // The cast keeps the subtraction signed: with an empty history the limit is -1 and
            // redo is off, where an unsigned size would wrap to a huge number. With three entries,
            // index 1 allows redo and index 2 does not.
            const bool canRedo = undoIndex < static_cast<int>(undoHistory.size()) - 1;
            if (videoMode.active) {
                // Two histories side by side: the timeline's and the grade's.
                if (ImGui::MenuItem("Undo timeline edit", "Ctrl+Z", false, !videoMode.history.undoStates.empty()) &&
                    videoMode.undo())
                    needsRedraw = true;
                // Evaluated left to right: redo() runs only on a click, and a redraw is asked for
                // only when it reports success.
                if (ImGui::MenuItem("Redo timeline edit", "Ctrl+Y", false, !videoMode.history.redoStates.empty()) &&
                    videoMode.redo())
                    needsRedraw = true;
                ImGui::Separator();
                // No key is shown here, since Ctrl+Z and Ctrl+Y are listed for the timeline while
                // the video editor is active.
                if (ImGui::MenuItem("Undo grade", nullptr, false, canUndo)) gradeUndo();
                if (ImGui::MenuItem("Redo grade", nullptr, false, canRedo)) gradeRedo();
            } else {
                if (ImGui::MenuItem("Undo", "Ctrl+Z", false, canUndo)) undo();
                if (ImGui::MenuItem("Redo", "Ctrl+Y", false, canRedo)) redo();
            }
            ImGui::Separator();
            if (ImGui::MenuItem("Reset All Grades", nullptr, false, pictureLoaded())) {
                // The compare mode is stored inside the grade but is a choice of view, so it is
                // carried over the reset. The pipeline sync and the undo step come after that,
                // once the grade is complete.
                const int compareMode = grade.compareMode;
                grade = GradeState();
                grade.compareMode = compareMode;
                syncPipeline();
                pushUndo();
                modified = true;
                needsRedraw = true;
            }
            ImGui::Separator();
            if (ImGui::MenuItem("Project Settings...")) projectSettingsRequested = true;
            if (ImGui::MenuItem("Image Metadata...")) metadataRequested = true;
            ImGui::EndMenu();
        }

        buildViewMenu();
        if (ImGui::BeginMenu("Effects")) {
            if (ImGui::MenuItem("Effects panel (images)", nullptr, showEffectsPanel))
                showEffectsPanel = !showEffectsPanel;
            ImGui::TextDisabled("Copy / paste effects: Ctrl+Shift+C / Ctrl+Shift+V");
            ImGui::EndMenu();
        }
        buildVideoMenu();

        if (ImGui::BeginMenu("Tools")) {
            // Only ever opens the builder: choosing the entry while it is ticked leaves it open,
            // unlike the effects panel entry, which toggles.
            if (ImGui::MenuItem("Film Profile Builder...", nullptr, showProfileBuilder)) showProfileBuilder = true;
            if (ImGui::MenuItem("Rescan Film Profiles")) rescanFilmProfiles();
            ImGui::EndMenu();
        }

        if (ImGui::BeginMenu("Help")) {
            if (ImGui::MenuItem("Download FFmpeg and speech models...")) openComponentsDialog();
            ImGui::Separator();
            if (ImGui::MenuItem("About Korvane")) aboutRequested = true;
            ImGui::EndMenu();
        }

        if (!statusText.empty()) {
            const float w = ImGui::CalcTextSize(statusText.c_str()).x;
            // Right-aligned with a 16 pixel margin: in a bar 1280 wide, a 200 wide text starts at
            // 1064.
            ImGui::SetCursorPosX(ImGui::GetWindowWidth() - w - 16);
            ImGui::PushStyleColor(ImGuiCol_Text, grey(141));
            // Drawn unformatted, so a percent sign in the status is shown as it is.
            ImGui::TextUnformatted(statusText.c_str());
            ImGui::PopStyleColor();
        }
        ImGui::EndMainMenuBar();
    }
    // Outside the if, because the pushes happened whether or not the bar opened.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(7);
}

void App::buildViewMenu() {
    // EndMenu may be called only after BeginMenu returned true, hence the early return.
    if (!ImGui::BeginMenu("View")) return;
    ImGui::SeparatorText("Preview");
    // The position in this array is the value stored in compareMode, so reordering the labels
    // changes what each one selects.
    const char* modes[3] = {"Single", "Side by Side", "Split Line"};
    for (int mode = 0; mode < 3; ++mode)
        if (ImGui::MenuItem(modes[mode], nullptr, grade.compareMode == mode)) grade.compareMode = mode;
    ImGui::SeparatorText("Scopes");
    if (ImGui::BeginMenu("New Floating Scope")) {
        const int kinds[6] = {kScopeLumaWaveform, kScopeRgbWaveform, kScopeRgbParade,
                              kScopeVectorscope,  kScopeHistogram,   kScopeFalseColor};
        for (int kind : kinds)
            if (ImGui::MenuItem(scopeKindName(kind))) addFloatingScope(kind);
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem("Docked Scope Panel", nullptr, showDockedScopes)) showDockedScopes = !showDockedScopes;
    if (ImGui::MenuItem("Reset Scope Layout")) resetScopeLayout();
    if (!viewportsEnabled) ImGui::TextDisabled("(multi-monitor windows unavailable)");
    ImGui::EndMenu();
}

void App::buildRecentMenu() {
    if (!ImGui::BeginMenu("Recent Files")) return;
    // A copy, not a reference into recentFiles, so it stays valid when opening the file changes
    // that list.
    std::string chosen;
    for (size_t i = 0; i < recentFiles.size(); ++i) {
        const std::string& path = recentFiles[i];
        // Files of the same name in different folders get the same label; the index keeps their
        // ImGui ids apart.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::MenuItem(recentLabel(path).c_str())) chosen = path;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path.c_str());
        ImGui::PopID();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Clear Recent")) {
        // Done after the loop, which holds references into the list. Once it is empty, the bar
        // leaves this submenu out.
        recentFiles.clear();
        saveRecentFiles();
    }
    ImGui::EndMenu();
    if (chosen.empty()) return;
    // Opening changes the list this loop walked, so it happens after it.
    if (fileExtensionLower(chosen) == "oxproj")
        openProjectAfterAsking(chosen);
    else loadImage(chosen);
}
