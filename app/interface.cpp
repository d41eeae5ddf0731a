// The interface of the program window, built once per frame: menu bar,
// dialogs, the main windows at the places the layout gives them, and the undo
// snapshot of an edit that has just ended.
#include "app/app.h"
#include "app/components_dialog.h"
#include "app/window_layout.h"
#include "imgui.h"

namespace {

// The docked strip's window: fixed in place, no decoration, no background of its own.
constexpr ImGuiWindowFlags kStripFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoSavedSettings;

}  // namespace

void App::drawScopeWindows(const LayoutRect& strip) {
    if (scopePanels.empty()) scopePanels.emplace_back();  // the docked panel always exists
    // Scopes shown again over a video picture that was not read back for
    // them: the next frame renders it once more, read back this time.
    if (videoMode.active && scopePictureBehind && scopesShown()) needsRedraw = true;
    if (showDockedScopes) {
        ImGui::SetNextWindowPos(ImVec2(strip.x, strip.y));
        ImGui::SetNextWindowSize(ImVec2(strip.width, strip.height));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        if (ImGui::Begin("Scopes", nullptr, kStripFlags))
            drawScopePanel(scopePanels.front(), ImVec2(strip.x, strip.y), ImVec2(strip.width, strip.height));
        ImGui::End();
        ImGui::PopStyleVar();
    }
    drawFloatingScopes();
}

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
    in.videoMode = videoMode.active;
    in.showDockedScopes = showDockedScopes;
    in.scopesCollapsed = dockedScopesCollapsed;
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
    // The video editor's timeline takes the band under the preview; the
    // photo side's effects window belongs to the photo side only.
    if (videoMode.active) {
        videoMode.drawTimelineWindow(ImVec2(layout.timeline.x, layout.timeline.y),
                                     ImVec2(layout.timeline.width, layout.timeline.height));
        videoMode.drawModals();
        drawComponentsDialog();
    } else {
        videoMode.drawModals();  // in both modes
        drawComponentsDialog();
        drawEffectsWindow();
    }
    drawScopeWindows(layout.scopes);
    profileBuilder.draw(&showProfileBuilder);
    drawLoadingOverlay();
    if (extraInterface) extraInterface();

    // A whole drag is one step: the snapshot waits until nothing is held.
    if (undoPending && !ImGui::IsAnyItemActive() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        pushUndo();
        undoPending = false;
    }
}
