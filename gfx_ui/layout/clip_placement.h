// Where a clip sits on the canvas: the matrix from its picture pixels (or its
// layer space) to canvas pixels, the clip-local frame of the playhead, and the
// canvas box a layer covers at the playhead.
#pragma once

#include <cstdint>

#include "gfx_ui/layout/canvas_rect.h"
#include "gfx_ui/layout/guide_settings.h"
#include "graphics/mat2d.h"
#include "timeline/timeline.h"

// Parented clips take their world matrix; graphics layers their graphics
// transform; adjustment, audio and caption clips the identity; media clips
// their fit, position, scale and rotation at the nearest whole frame.
Mat2D clipCanvasTransform(const Timeline& timeline, const Clip& clip, double clipFrame);
// playhead - clip start, held to [0, length - 1] (0 for a length below 2).
int64_t clipFrameAtPlayhead(const Clip& clip, int64_t playhead);
// The axis-aligned canvas box around the layer's local box at the playhead:
// text and shape layers measured with the guide settings' text edges, media
// by their source size. Empty for audio, captions, adjustment and null layers.
CanvasRect layerBounds(const Timeline& timeline, const Clip& clip, int64_t playhead, const GuideSettings& guides);
