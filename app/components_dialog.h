// The "Download FFmpeg and speech models" window. Its state lives in
// media/component_check.h; this file only draws it.
#pragma once

// Draws the window while it is open; called once per frame after the modals.
void drawComponentsDialog();
