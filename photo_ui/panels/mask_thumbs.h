// The mask thumbnails' textures kept in GradePanelState: ageing while the
// masks panel is open and the release at shutdown, through the App's hooks.
#pragma once

#include "photo_ui/panels/grade_panel_state.h"

// Deletes the textures not asked for during the last 120 open frames of the panel.
void releaseStaleMaskThumbs(GradePanelState& ps);
// Deletes every thumbnail texture (the App calls it while the GL context exists).
void releaseMaskThumbs(GradePanelState& ps);
