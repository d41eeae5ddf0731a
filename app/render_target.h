// Offscreen render targets: a framebuffer with one RGBA8 colour texture.
#pragma once

// Texture with linear filtering and a mid-grey clamp-to-border edge; leaves
// the default framebuffer bound.
void createTarget(unsigned& framebuffer, unsigned& texture, int width, int height);
// Deletes each non-zero name and zeroes it.
void deleteTarget(unsigned& framebuffer, unsigned& texture);
