// One scope panel of the program window: the docked strip (always the first,
// id 0) or a floating window. The image comes from the scope worker and is
// shown as a texture with its axis labels; the view (zoom and pans) belongs to
// the panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "photo_ui/scopes/scope_types.h"

struct ScopePanel {
    int id = 0;
    bool floating = false;
    bool open = true;  // cleared when a floating window is closed or docked
    int kind = kScopeLumaWaveform;
    float zoom = 1, panX = 0, panY = 0, heightZoom = 1;
    bool showLegend = false;  // the False Color legend

    // The image shown and what it was made for.
    unsigned texture = 0;
    int texWidth = 0, texHeight = 0, texKind = kScopeLumaWaveform;
    float texView[4] = {1, 0, 0, 1};
    std::vector<ScopeLabel> axisLabels;

    int64_t serial = 0;       // of the last job posted
    int64_t shownSerial = 0;  // of the image in the texture
    bool dirty = true;        // a new image must be asked for
    // What the last job asked for.
    int postedWidth = 0, postedHeight = 0, postedKind = kScopeLumaWaveform;
    float postedView[4] = {1, 0, 0, 1};

    // First position of a floating window, used once.
    float placementX = 0, placementY = 0;
    bool placed = false;

    int scrollDrag = 0;  // scrollbar thumb being dragged: 0 none, 1 vertical, 2 horizontal
    float dragStart = 0, dragStartPan = 0;

    void resetView() { zoom = 1, panX = 0, panY = 0, heightZoom = 1; }
};

// "Histogram", "Luma Waveform", ... ("Scope" for any other value).
const char* scopeKindName(int kind);

// What a panel writes instead of an image: "No image loaded" without a
// picture, "Waiting for scope data..." before its first read-back or when the
// image area is under 8 points; null when the image can be shown.
const char* scopePanelMessage(bool hasScopePicture, bool pictureLoaded, float areaWidth, float areaHeight);

// The text beside RESET ZOOM under the waveforms and the vectorscope.
std::string scopeStripText(const ScopePanel& panel);
