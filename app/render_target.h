// Offscreen render targets: a framebuffer with one RGBA8 colour texture.
#pragma once

#include <cstdint>
#include <vector>

#include "app/photo_render_math.h"

// Texture with linear filtering and a mid-grey clamp-to-border edge; leaves
// the default framebuffer bound.
void createTarget(unsigned& framebuffer, unsigned& texture, int width, int height);
// Gives the target's texture new, undefined storage of width x height; its
// name and its framebuffer stay as they are.
void resizeTarget(unsigned texture, int width, int height);
// Deletes each non-zero name and zeroes it.
void deleteTarget(unsigned& framebuffer, unsigned& texture);
// The whole of one width x height target into another, the same way up; a
// software rasteriser does such a copy as plain memory copies, where a
// turned-over one is a full shader pass. Leaves the default framebuffer bound.
void copyTarget(unsigned from, unsigned to, int width, int height);
// The rectangle `r` (counted from the picture's top-left) of a target that
// holds its picture bottom row first, read into `out` top row first. The rows
// are read in bands through a small buffer and land turned and cut in place,
// so neither the turn nor the cut needs a second copy of the picture.
void readTargetTopDown(unsigned framebuffer, int height, const CropRect& r, std::vector<uint8_t>& out);
