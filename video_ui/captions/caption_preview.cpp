/*
 * Computes which word a caption preview highlights, turns premultiplied pixels into straight alpha
 * and finds the scale that fits a caption into its preview. The functions keep no state and do not
 * call each other, so they can be used in any order.
 */
#include "video_ui/captions/caption_preview.h"

#include <algorithm>
#include <cmath>

// For t = 1.3, 4 words and an animTime of 0.22, 1.3 / 0.55 gives word 2, which is 0.2 s old: 0.2 /
// 0.22 = 0.91, rounded up to 11/12. After the last word the index wraps to 0. Without words the
// default state returns before fmod would divide by zero.
tyv::CaptionWordState previewWordAt(double t, int words, float animTime) {
    tyv::CaptionWordState state;
    if (words <= 0) return state;
    state.index = static_cast<int>(std::floor(std::fmod(t / kPreviewWordSeconds, static_cast<double>(words))));
    state.progress = 1.0f;
    if (animTime > 0.005f) {
        const double p = std::clamp(std::fmod(t, kPreviewWordSeconds) / animTime, 0.0, 1.0);
        // The small subtraction keeps rounding noise just above a twelfth from jumping to the next
        // one.
        state.progress = static_cast<float>(std::ceil(12.0 * p - 0.0001) / 12.0);
    }
    return state;
}

void unpremultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 0) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
            continue;
        }
        // A colour of 64 at alpha 128 becomes 127, rounded down. The cap catches colours larger
        // than their alpha, which would overflow the byte.
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>(std::min(255u, rgba[i + c] * 255u / a));
    }
}

float previewFitFactor(int width, int height, float w, float h) {
    if (width <= 1 && height <= 1) return 1.0f;
    if (width <= 0 || height <= 0) return 1.0f;
    // The measured size is half the real one, hence the 0.5: 400 x 100 in a preview of 800 x 300
    // gives min(1.86, 1.76) / 2 = 0.88.
    const float f = 0.5f * std::min(0.62f * h / static_cast<float>(height), 0.88f * w / static_cast<float>(width));
    return std::clamp(f, 0.05f, 12.0f);
}
