// The records that travel between the scope panels and the scope worker: what
// to draw and from which pixels (a job), the finished image (a result), and
// the axis labels printed over an image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Kinds 1 to 3 are the waveform kinds.
enum ScopeKind : int32_t {
    kScopeHistogram = 0,
    kScopeLumaWaveform = 1,
    kScopeRgbWaveform = 2,
    kScopeRgbParade = 3,
    kScopeVectorscope = 4,
    kScopeFalseColor = 5,
};

inline bool isWaveformKind(int kind) { return kind >= kScopeLumaWaveform && kind <= kScopeRgbParade; }

// One request of a panel, copied when posted.
struct ScopeJob {
    int32_t id = 0;      // the panel's id: key of the pending jobs and of results
    int64_t serial = 0;  // the panel's request counter
    int32_t kind = kScopeLumaWaveform;
    float view[4] = {1, 0, 0, 1};     // zoom (below 1 counts as 1), pan x, pan y, height zoom
    float zones[3] = {0, 255, 0};     // shadow and highlight thresholds and feather, 0..255
    int32_t width = 0, height = 0;    // image size in pixels
    float scale = 1;                  // interface scale: margins and label sizes grow with it
    // RGBA8 source, bottom row first; shared with the application, never written here.
    std::shared_ptr<const std::vector<uint8_t>> pixels;
    int32_t srcWidth = 0, srcHeight = 0;
};

// One finished image: RGBA8, top row first, alpha 255.
struct ScopeResult {
    int32_t id = 0;
    int64_t serial = 0;
    int32_t kind = kScopeLumaWaveform;
    float view[4] = {1, 0, 0, 1};
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// One axis label, in pixels of the scope image; `y` is the text's vertical centre.
struct ScopeLabel {
    float x = 0, y = 0;
    std::string text;
    uint32_t colour = 0xffffffff;  // red in the low byte, then green, blue, alpha
    int align = 0;                 // 0 starts at x, 1 ends at x, 2 centred on x
};
