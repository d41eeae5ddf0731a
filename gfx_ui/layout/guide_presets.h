// The built-in safe areas and frame lines (broadcast, legacy SD, cinema frame
// lines, social apps' interface zones), the rectangle each gives on a frame,
// and the reference rectangle that distances and align measure from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx_ui/layout/canvas_rect.h"
#include "gfx_ui/layout/guide_settings.h"

enum GuidePresetKind : int32_t {
    // Insets as fractions of the width (l, r) and height (t, b).
    kGuideInset = 0,
    // A frame of aspect ratio l (width / height) centred in the picture.
    kGuideAspect = 1,
    // Insets in pixels of a 1080 x 1920 vertical frame, scaled to the real one.
    kGuidePixelInset = 2,
};

struct GuidePreset {
    const char* id;
    const char* group;
    const char* label;
    const char* description;  // the preset's tooltip
    int32_t kind;             // GuidePresetKind
    float l, t, r, b;
    std::array<uint8_t, 4> colour;  // R, G, B, A
};

// The 27 rows in the order the lists show them; built once, never changed.
const std::vector<GuidePreset>& guidePresets();
// The row whose id equals the text exactly, or null.
const GuidePreset* findGuidePreset(const std::string& id);
CanvasRect guidePresetRect(const GuidePreset& preset, float W, float H);

// What distances and align measure from: kind 0 the frame, 1 the margins,
// 2 a safe area (a preset id, or "custom:" and the index of a custom area);
// the whole frame for anything that names nothing.
// The custom area an id "custom:" and an index names, or -1 for any other id
// (the index may still lie outside the list).
long long customSafeAreaIndex(const std::string& safeId);
CanvasRect referenceRect(const GuideSettings& guides, float W, float H, int kind, const std::string& safeId);
