// The few GL object steps the editor's windows and runs need around the
// compositor: a picture uploaded into a texture, a framebuffer read back, the
// objects deleted, the queued commands flushed. They live here so that the
// interface layers make no GL call of their own. Main thread, GL context
// current.
#pragma once

#include <cstdint>

// Uploads `pixels` (w x h RGBA8, rows as given) into `texture`, creating it
// when it is 0; linear filtering, edges clamped. Leaves texture 0 bound.
void uploadRgbaTexture(unsigned& texture, int w, int h, const uint8_t* pixels);

// Reads w x h RGBA8 pixels (rows bottom first, 4-byte aligned) of a
// framebuffer into `out`, which holds w * h * 4 bytes.
void readFramebufferRgba(unsigned framebuffer, int w, int h, uint8_t* out);

// Deletes the names that are not 0 and sets them to 0.
void deleteTexture(unsigned& texture);
void deleteRenderTarget(unsigned& framebuffer, unsigned& texture);

// Hands the queued GL commands to the driver (glFlush).
void flushGl();

// Forgets the GL errors raised so far.
void clearGpuErrors();
// True when a GL call since the last clearGpuErrors failed (storage the driver
// could not have, a size beyond its limits); the errors are forgotten.
bool gpuCallsFailed();
