/*
 * Keeps one texture per key and uploads again only when the size or the grey pixels differ. Each
 * request stamps its entry with maskFrame, and releaseStaleMaskThumbs measures an entry's age from
 * that stamp.
 */
#include "photo_ui/panels/mask_thumbs.h"

#include <algorithm>

unsigned GradePanelState::maskThumbTexture(const std::string& key, const std::vector<uint8_t>& grey, int w, int h) {
    MaskThumb& thumb = maskThumbs[key];
    thumb.lastUsed = maskFrame;
    if (thumb.texture && thumb.width == w && thumb.height == h && thumb.grey == grey) return thumb.texture;
    if (!uploadMaskThumb || w <= 0 || h <= 0) return thumb.texture;
    // Starts fully transparent, and pixels beyond the end of grey stay so.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    const size_t n = std::min(grey.size(), static_cast<size_t>(w) * h);
    for (size_t i = 0; i < n; ++i) {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = grey[i];
        rgba[i * 4 + 3] = 255;
    }
    thumb.texture = uploadMaskThumb(thumb.texture, rgba, w, h);
    thumb.width = w;
    thumb.height = h;
    thumb.grey = grey;
    return thumb.texture;
}

void releaseStaleMaskThumbs(GradePanelState& ps) {
    for (auto it = ps.maskThumbs.begin(); it != ps.maskThumbs.end();) {
        // At frame 200, an entry last used at 79 goes and one used at 80 stays.
        if (ps.maskFrame - it->second.lastUsed >= 121) {
            if (it->second.texture && ps.deleteMaskThumb) ps.deleteMaskThumb(it->second.texture);
            // erase returns the next entry, so only the other branch advances.
            it = ps.maskThumbs.erase(it);
        } else {
            ++it;
        }
    }
}

void releaseMaskThumbs(GradePanelState& ps) {
    for (const auto& [key, thumb] : ps.maskThumbs)
        if (thumb.texture && ps.deleteMaskThumb) ps.deleteMaskThumb(thumb.texture);
    ps.maskThumbs.clear();
}
