// The layout aids' settings: safe areas shown, composition guides, margins,
// guide lines, the magnet and distance read-outs, and how text layers count
// their edges. Kept in the "layout" object of "video_settings.json".
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gfx_ui/layout/canvas_rect.h"

// A user safe area: insets from the four edges, in pixels or in percent of the
// frame's width (left, right) and height (top, bottom).
struct CustomSafeArea {
    std::string name = "Custom";
    float l = 5, t = 5, r = 5, b = 5;
    bool percent = true;
    bool on = true;

    CanvasRect rect(float W, float H) const;
};

// Field names are the JSON keys.
struct GuideSettings {
    bool showSafe = false;
    std::vector<std::string> safeOn{"st2046_action", "st2046_title"};  // preset ids shown
    std::vector<CustomSafeArea> custom;
    float lineAlpha = 0.85f;
    bool labels = true;
    bool shade = true;
    float shadeAlpha = 0.45f;
    bool socialUi = true;
    int compGuides = 0;  // bits: 1 thirds, 2 golden ratio, 4 centre cross, 8 diagonals, 16 grid
    int gridDiv = 8;     // 2..64 cells per side
    bool showMargins = false;
    bool marginPct = false;  // margins in percent of width / height, else pixels
    float mL = 96, mT = 54, mR = 96, mB = 54;
    bool showGuides = true;
    std::vector<float> guideX, guideY;  // canvas pixels
    bool snap = true;
    float snapPx = 8;  // 1..40 screen pixels
    bool snapFrame = true, snapCentre = true, snapSafe = true, snapMargins = true, snapGuides = true,
         snapLayers = true, snapSpacing = true, snapThirds = false;
    int distShow = 1;  // 0 off, 1 while dragging, 2 always (selected layer)
    int distRef = 0;   // 0 frame edges, 1 margins, 2 safe area
    std::string distSafe = "st2046_title";
    bool distPct = false;
    int textH = 2;       // TextEdgeH, 0..2
    int textTop = 3;     // TextEdgeTop, 0..5
    int textBottom = 3;  // TextEdgeBottom, 0..4

    // The margins as a rectangle of a W x H frame.
    CanvasRect marginRect(float W, float H) const;
};

// The shown preset ids: whether the list holds id; with on, appends id when
// absent, without, removes its first occurrence.
bool safeOnContains(const std::vector<std::string>& ids, const std::string& id);
void setSafeOn(std::vector<std::string>& ids, const std::string& id, bool on);

// Fills the settings from a "layout" object: absent keys take the defaults,
// present ones are converted, and a value of a kind that cannot be keeps the
// field's value; "custom" elements that are not objects are skipped. A
// non-object changes nothing. Never throws for the file's values.
void readGuideSettings(const nlohmann::json& j, GuideSettings& guides);
// Every key, always.
nlohmann::json writeGuideSettings(const GuideSettings& guides);
nlohmann::json floatsToJson(const std::vector<float>& values);
