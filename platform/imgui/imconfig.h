// Build configuration of the user-interface library, included through
// IMGUI_USER_CONFIG by every file that includes imgui.h.
#pragma once

// Every item the interface draws is reported to our item log (app/ui_item_log.h),
// so that tests can find widgets by window and label and drive them.
#define IMGUI_ENABLE_TEST_ENGINE

// Never fall back to functions that were renamed or removed before this version.
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
#define IMGUI_DISABLE_OBSOLETE_KEYIO
