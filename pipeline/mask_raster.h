// Masks on the processor: the 8-bit coverage raster of one mask part or of a
// whole mask (thumbnails of the masks panel), and the tests that tell the post
// chain whether a mask needs a pass. The graded picture evaluates the same
// masks on the GPU in the local-adjustment pass.
#pragma once

#include <cstdint>
#include <vector>

#include "grade/records/effect_blocks.h"

// t·t·(3 - 2t) of clamp((x - e0) / (e1 - e0), 0, 1); a hard step when the edges are equal.
float smoothStep(float e0, float e1, float x);

// Coverage of one part as width x height bytes, rows top first. The RGBA8
// picture is used only when it holds exactly width x height x 4 bytes. The
// window (x, y, w, h in normalised picture coordinates, null = whole picture)
// is the area the raster covers; aspect is that area's width over its height.
void evalMaskPart(const MaskPart& part, const std::vector<uint8_t>& picture, int width, int height, float aspect,
                  std::vector<uint8_t>& out, const float* window);

// Combined coverage of a mask's parts (add, subtract, intersect in list order).
void rasterizeMask(const Mask& mask, const std::vector<uint8_t>& picture, int width, int height, float aspect,
                   std::vector<uint8_t>& out, const float* window);

// Display name of a part kind; "?" for an unknown one.
const char* maskPartKindName(int type);

// A mask that is on, has parts, some adjustment and a non-zero amount.
bool maskIsActive(const Mask& mask);
bool anyMaskActive(const std::vector<Mask>& masks);
// The part's warp differs from the identity by more than 1e-6 somewhere.
bool maskPartHasWarp(const MaskPart& part);

// Inverse of the part's warp (rows of a 3 x 3 matrix, double precision) by the
// adjugate over the determinant; false (and the identity) when the warp is the
// identity or cannot be inverted.
bool invertMaskWarp(const MaskPart& part, double inverse[9]);
