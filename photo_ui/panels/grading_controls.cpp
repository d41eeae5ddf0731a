/*
 * Runs one frame of the grading column: it calls the panels in a fixed order, each editing the
 * same grade in place, and gathers their answers into one changed flag. State that outlives the
 * frame sits in the panel state and in the shared canvas tool state, which is reset partway down,
 * before the panels that fill it. The shader editor comes last and works on the gathered flag
 * directly.
 */
#include "photo_ui/panels/grading_controls.h"

#include "imgui.h"
#include "photo_ui/panels/colour_match_panel.h"
#include "photo_ui/panels/colour_panels.h"
#include "photo_ui/panels/colour_wheels.h"
#include "photo_ui/panels/crop_panel.h"
#include "photo_ui/panels/detail_panels.h"
#include "photo_ui/panels/film_panel.h"
#include "photo_ui/panels/lens_flare_panel.h"
#include "photo_ui/panels/lens_correction_panel.h"
#include "photo_ui/panels/light_leaks_panel.h"
#include "photo_ui/panels/lut_history_panels.h"
#include "photo_ui/panels/masks_panel.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/panels/tone_panels.h"
#include "photo_ui/panels/vignette_panel.h"
#include "photo_ui/preview/canvas_tool_state.h"

bool drawGradingControls(GradePanelState& state, GradeState& grade, std::deque<GradeState>& history,
                         int& historyIndex, Pipeline& pipeline, bool hasPicture, const std::string& title, int width,
                         int height) {
    // Set before the picture test, so the title follows the caller even in a frame that draws
    // nothing.
    state.title = title;
    if (!hasPicture) return false;
    panelMargin() = 16.0f;
    bool changed = false;
    // The calls are joined with |= because it always evaluates its right side. Written as "changed
    // = changed || draw...", the panels below the first edited one would vanish for that frame.
    changed |= drawWhiteBalancePanel(state, grade);
    changed |= drawExposurePanel(state, grade);
    changed |= drawLevelsPanel(state, grade);
    changed |= drawCurvesPanel(state, grade, pipeline);
    changed |= drawZoneThresholdsPanel(state, grade);
    // The three wheels share one zones array, starting at entries 0, 3 and 6, while each has its
    // own pzones element.
    changed |= drawToneWheelPanel("SHADOWS", grade.pzones[0], &grade.zones[0], "wsh", "ws0", "ws1", "ws2");
    changed |= drawToneWheelPanel("MIDTONES", grade.pzones[1], &grade.zones[3], "wmd", "wm0", "wm1", "wm2");
    changed |= drawToneWheelPanel("HIGHLIGHTS", grade.pzones[2], &grade.zones[6], "whi", "wh0", "wh1", "wh2");
    changed |= drawHslPanel(state, grade);
    changed |= drawSplitTonePanel(state, grade);
    // The panels after this point raise their canvas flags again while open,
    // which tells the preview which on-picture handles to show.
    CanvasToolState& tools = canvasToolState();
    // Must run before the panels below: a panel that is closed this frame leaves its flag false,
    // and a reset placed after them would wipe what they had just raised.
    tools.masksPanelOpen = tools.leaksPanelOpen = tools.flarePanelOpen = false;
    tools.shadersPanelOpen = tools.vignettePanelOpen = false;
    tools.hoverMask = -1;
    changed |= drawMasksPanel(state, grade, width, height);
    changed |= drawVignettePanel(state, grade);
    changed |= drawFiltersPanel(state, grade);
    changed |= drawLightLeaksPanel(state, grade);
    changed |= drawLensFlarePanel(state, grade, width, height);
    changed |= drawLutPanel(state, grade, pipeline);
    changed |= drawColourMatchPanel(state, grade, width, height);
    changed |= state.drawCustomShadersPanel(grade, pipeline);
    changed |= drawNoiseAnalysisPanel(state, grade);
    changed |= drawSharpeningPanel(state, grade);
    changed |= drawNoiseReductionPanel(state, grade);
    changed |= drawFilmGrainPanel(state, grade);
    changed |= drawFilmEmulationPanel(state, grade);
    changed |= drawLensCorrectionPanel(state, grade);
    changed |= drawCropPanel(state, grade, width, height);
    drawHistoryPanel(state, grade, history, historyIndex);  // the App notices a moved index
    // Takes the flag by reference instead of returning one, so it has to run before the return for
    // its own edits to be reported.
    state.drawShaderEditor(grade, pipeline, changed);
    return changed;
}
