// The interface of the program window, built once per frame: menu bar,
// dialogs, the main windows at the places the layout gives them, and the undo
// snapshot of an edit that has just ended.
#include "app/app.h"
#include "app/window_layout.h"
#include "imgui.h"

void App::buildUI() {
    buildMenuBar();
    drawModals();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    LayoutInputs in;
    in.workX = viewport->WorkPos.x;
    in.workY = viewport->WorkPos.y;
    in.workWidth = viewport->WorkSize.x;
    in.workHeight = viewport->WorkSize.y;
    in.menuBarHeight = menuBarHeight;
    in.videoMode = false;  // the video editor is not part of this build
    const WindowLayout layout = computeWindowLayout(in);
    workLeft = layout.workLeft;
    workTop = layout.workTop;
    workWidth = layout.workWidth;
    workHeight = layout.workHeight;
    controlsWidth = layout.controlsWidth;
    scopeStripHeight = layout.scopeStripHeight;
    timelineHeight = layout.timelineHeight;
    previewHeight = layout.previewHeight;

    buildControlsWindow();
    drawPreview();  // with the white-balance pick step after it
    drawEffectsWindow();
    drawLoadingOverlay();
    if (extraInterface) extraInterface();

    // A whole drag is one step: the snapshot waits until nothing is held.
    if (undoPending && !ImGui::IsAnyItemActive() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        pushUndo();
        undoPending = false;
    }
}
