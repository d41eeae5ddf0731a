/*
 * Builds a clip's block text in two steps: clipBadges turns the clip's state into bracketed tags,
 * and clipLabel appends them to the name and cuts the end to the byte limit, so a long name costs
 * badges first.
 */
#include "video_ui/timeline/clip_label.h"

#include <cmath>
#include <cstdio>

#include "photo_ui/effects/effect_groups.h"
#include "timeline/clip.h"

std::string clipBadges(const Clip& clip) {
    std::string badges;
    if (clip.ramp) {
        badges += " [ramp]";
    } else if (std::fabs(clip.speed - 1.0f) > 0.001f) {
        char speed[48];
        std::snprintf(speed, sizeof speed, " [%.2gx]", static_cast<double>(clip.speed));
        badges += speed;
    }
    if (clip.reverse) badges += " [rev]";
    if (clip.adjustment)
        badges += gradeHasEffects(*clip.grade) ? " [adjusts]" : " [no grade yet]";
    else if (clip.graded && !clip.audio && !clip.caption)
        badges += " [fx]";
    if (clip.maskShape != 0 || !clip.masks.empty()) badges += " [mask]";
    if (clip.matte != 0) badges += " [matte]";
    if (clip.comp != 0) badges += " [comp]";
    if (clip.parent != 0) badges += " [linked]";
    if (clip.caption && clip.ownStyle) badges += " [own style]";
    if (clip.muted && clip.hasAudio) badges += " [muted]";
    return badges;
}

std::string clipLabel(const Clip& clip) {
    std::string label = clip.name + clipBadges(clip);
    if (label.size() > kClipLabelMax) {
        // Byte 255 is the first one dropped. If a two-byte character sits at bytes 254 and 255,
        // the cut moves back to 254 and the whole character goes.
        size_t cut = kClipLabelMax;
        // Back off over UTF-8 continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;
        label.resize(cut);
    }
    return label;
}
