// Where the main windows of the program window go: the Controls sidebar on the
// left, the Preview beside it, the timeline under the preview in the video
// editor, and the docked Scopes strip at the bottom. Recomputed every frame
// from the main viewport's work area.
#pragma once

struct LayoutRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct WindowLayout {
    float workLeft = 0, workTop = 0, workWidth = 0, workHeight = 0;
    float controlsWidth = 300, scopeStripHeight = 0, timelineHeight = 0, previewHeight = 0;
    LayoutRect controls, preview, timeline, scopes;
};

struct LayoutInputs {
    float workX = 0, workY = 0, workWidth = 0, workHeight = 0;  // the viewport's work area
    float menuBarHeight = 0;
    bool videoMode = false;
    bool showDockedScopes = true;
    bool scopesCollapsed = false;
};

// The work area already starts below the main menu bar; one more bar-high band
// is left free above the windows.
WindowLayout computeWindowLayout(const LayoutInputs& in);
