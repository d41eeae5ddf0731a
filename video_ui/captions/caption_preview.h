// The pure parts of the caption style window's preview: the karaoke word of
// the moment, the straight-alpha conversion for upload, and the fit factor.
#pragma once

#include <cstdint>
#include <vector>

#include "render/text/caption_image.h"

// Seconds each word of the preview stays the spoken one.
constexpr double kPreviewWordSeconds = 0.55;

// The spoken word at interface time t (seconds) for `words` words: the word
// index steps every 0.55 s; the progress runs in twelfths over `animTime`
// seconds (1 at once when the time is 0.005 or less).
tyv::CaptionWordState previewWordAt(double t, int words, float animTime);

// Premultiplied RGBA8 to straight alpha in place; transparent pixels become 0.
void unpremultiply(std::vector<uint8_t>& rgba);

// The scale that fits a caption measured at half size (width x height) into a
// preview of w x h: 0.62 of its height or 0.88 of its width, 0.05 to 12.
float previewFitFactor(int width, int height, float w, float h);
