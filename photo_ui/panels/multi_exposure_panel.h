// MULTI-EXPOSURE: the composite switch, the blend mode, the layer list (show,
// grade individually, remove), adding pictures and the selected layer's
// placement.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "photo_ui/panels/grade_panel_state.h"
#include "photo_ui/panels/multi_exposure_stack.h"

// `addImages` with an empty list asks the App for its picture dialog;
// `removeLayer` frees a layer and keeps the selection valid. True when the
// composite or the grade target changed.
bool drawMultiExposurePanel(GradePanelState& state, MultiExposure& stack,
                            const std::function<void(const std::vector<std::string>&)>& addImages,
                            const std::function<void(int)>& removeLayer);
