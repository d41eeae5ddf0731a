// What the Motion graphics window holds between frames: the tab asked to open
// next, the open animator and highlight, the text field's buffer with the
// clip it belongs to, the message under the header, the shared easing curve
// with its editor, the Presets tab's fields and the edited clip's key frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/anim_presets.h"
#include "timeline/keys/easing.h"

struct MotionWindow {
    int gfxTabRequest = -1;  // -1 none, 6 Masks, 7 Presets, 8 Easing
    bool scaleLinked = true;  // the Transform tab's two scale numbers move together
    // The animator and highlight whose headers open the first time they are
    // shown (the newest), -1 none.
    int32_t gfxSelAnimator = -1;
    int32_t gfxSelHighlight = -1;
    // The text field edits gfxTextBuffer, which grows with the text; it holds
    // gfxTextClip's text and is refreshed from the clip only while the field
    // is idle (gfxTextActive: active in the previous frame).
    std::string gfxTextBuffer;
    int gfxTextClip = 0;
    bool gfxTextActive = false;
    int gfxFontClip = 0;  // the clip "Font file..." chooses for

    std::string gfxMessage;  // why an action of the window did nothing, under its header
    // The curve of the key buttons' curve popup and the Easing tab.
    int curveEase = kEaseCustom;
    float curveBezier[4] = {0.333f, 0.0f, 0.667f, 1.0f};
    char easeName[64] = "My curve";
    int curveDragHandle = -1;  // handle of the curve editor held: -1 none, 0 first, 1 second
    // The Presets tab, kept for the run.
    float presetDuration = 0;  // seconds for In and Out presets; 0 or less: the preset's own
    bool presetReplace = false;
    char presetFilter[64] = {};
    char presetName[64] = "My animation";
    char presetCategory[64] = "My presets";
    int32_t presetAnchor = kPresetIn;
    bool presetTextAnimators = true;
    bool presetHighlights = true;
    bool presetTransform = true;
    std::vector<int64_t> gfxKeyFrames;  // the edited clip's key frames, refilled every frame
};
