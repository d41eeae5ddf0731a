// Program-wide keyboard shortcuts of the main window. Each fires once per
// press (no key repeat) and none fires while a text field, a question, a menu
// or another popup has the keyboard.
#include "app/app.h"
#include "grade/image_paths.h"
#include "imgui.h"
#include "photo_ui/panels/open_popups.h"
#include "photo_ui/effects/effect_clipboard.h"
#include "photo_ui/effects/effect_groups.h"

// Polls the key state of the current ImGui frame, so it has to run once a frame is under way.
// Undo, redo, copying and pasting effects, and saving to a known path act at once. The file
// dialogs go to post as callbacks, while a new project and the export are only requested through
// flags.
void App::shortcuts() {
    if (keysHeldByOpenWindow()) return;
    const ImGuiIO& io = ImGui::GetIO();
    const bool ctrl = io.KeyCtrl;
    const bool shift = io.KeyShift;
    const auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(key, false); };

    // Excluding Shift leaves Ctrl+Shift+Z to the redo below; otherwise one press would undo and
    // then redo.
    if (ctrl && !shift && pressed(ImGuiKey_Z)) undo();
    if (ctrl && shift && pressed(ImGuiKey_C) && !videoMode.active) {
        copyEffectsToClipboard(grade, activeEffectGroups(grade), fileStem(imagePath));
        statusText = "Copied " + effectClipboard().description;
    }
    if (ctrl && shift && pressed(ImGuiKey_V) && !videoMode.active && effectClipboard().hasContent) {
        pasteEffects(grade);
        syncPipeline();
        // Comes after the paste, so the grade already holds the pasted effects.
        pushUndo();
        needsRedraw = true;
        statusText = "Pasted " + effectClipboard().description;
    }
    if (ctrl && (pressed(ImGuiKey_Y) || (shift && pressed(ImGuiKey_Z)))) redo();
    if (ctrl && pressed(ImGuiKey_O)) {
        if (shift) post([this] { openProjectDialog(); });
        else post([this] { openImageDialog(); });
    }
    if (ctrl && pressed(ImGuiKey_S)) {
        if (shift) post([this] { saveProjectAs(); });
        else if (!projectPath.empty()) saveProject(projectPath);
        else post([this] { saveProjectAs(); });
    }
    if (ctrl && pressed(ImGuiKey_N)) newProjectRequested = true;
    if (ctrl && pressed(ImGuiKey_E) && pictureLoaded()) exportDialogRequested = true;
    // Only raises the cancel flag; loader.progress may be null and is tested first.
    if (pressed(ImGuiKey_Escape) && loader.busy && loader.progress) loader.progress->cancel.exchange(true);
}
