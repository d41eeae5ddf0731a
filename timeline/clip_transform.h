// Where a clip's picture lands on the timeline canvas: its local matrix (fit
// mode, position, scale, rotation and anamorphic de-squeeze, or the graphics
// transform of text, shape and null layers), the matrix of its chain of
// parents, and their product, the world matrix. Canvas pixels, y down.
#pragma once

#include "graphics/mat2d.h"
#include "timeline/timeline.h"

// Maps source (or layer) points to canvas points at a clip-local frame.
Mat2D clipLocalMatrix(const Timeline& timeline, const Clip& clip, double localFrame);
// The chain of parents with the clip's parentBind; at most 17 ancestors count.
Mat2D parentChainMatrix(const Timeline& timeline, const Clip& clip, double frame, int depth);
Mat2D clipParentMatrix(const Timeline& timeline, const Clip& clip, double frame);
// clipParentMatrix x the local matrix at the clip's clamped local frame.
Mat2D clipWorldMatrix(const Timeline& timeline, const Clip& clip, double frame);
// Makes clip follow the clip parentId (0 removes the parent), keeping it in
// place at frame. False for the clip itself, a loop of parents, or an id that
// names no clip (the clip then has no parent).
bool setClipParent(Timeline& timeline, Clip& clip, int32_t parentId, double frame);
// A clip's local frame at a timeline frame, held inside the clip.
double clampedLocalFrame(const Clip& clip, double frame);
