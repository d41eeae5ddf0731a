// Captions over the finished, graded frame: every caption clip that covers
// the frame on the visible caption tracks of one timeline, rendered through a
// per-clip texture cache, placed by its style's anchor and margins and blended
// so the frame's alpha stays as it is. Main thread, GL context current.
#pragma once

#include <cstdint>

class VideoCompositor;
struct Timeline;

// Draws the captions of `timeline` at `frame` into the target framebuffer of
// width x height. Nothing happens when the programs cannot be built or the
// size is below 2.
void drawCaptions(VideoCompositor& compositor, const Timeline& timeline, int64_t frame, int width, int height,
                  unsigned targetFramebuffer);

// How many caption bitmaps drawCaptions has rendered in this process (for tests
// of the cache).
uint64_t captionBitmapsRendered();
