/*
 * Keeps a whole copied grade and a bit mask of its groups in one process-wide object. Pasting
 * walks the mask and hands each marked group to copyEffectGroup, so the other settings of the
 * target grade stay as they were.
 */
#include "photo_ui/effects/effect_clipboard.h"

#include <cstdio>

#include "photo_ui/effects/effect_groups.h"

EffectClipboard& effectClipboard() {
    static EffectClipboard clipboard;
    return clipboard;
}

void copyEffectsToClipboard(const GradeState& grade, uint32_t groupMask, const std::string& source) {
    EffectClipboard& clip = effectClipboard();
    clip.hasContent = groupMask != 0;
    clip.grade = grade;
    clip.groupMask = groupMask;
    int count = 0;
    std::string names;
    for (int i = 0; i < effectGroupCount; ++i) {
        if (!(groupMask & (1u << i))) continue;
        // Only the first three labels are listed, though count goes on: five groups read "5
        // effects from beach (A, B, C, ...)".
        if (count < 3) {
            if (count > 0) names += ", ";
            names += effectGroups()[i].label;
        }
        ++count;
    }
    char text[256];
    std::snprintf(text, sizeof text, "%d effect%s from %s (%s%s)", count, count == 1 ? "" : "s", source.c_str(),
                  names.c_str(), count >= 4 ? ", ..." : "");
    clip.description = text;
}

int pasteEffects(GradeState& grade) {
    const EffectClipboard& clip = effectClipboard();
    if (!clip.hasContent) return 0;
    int pasted = 0;
    for (int i = 0; i < effectGroupCount; ++i) {
        if (!(clip.groupMask & (1u << i))) continue;
        copyEffectGroup(clip.grade, grade, i);
        ++pasted;
    }
    return pasted;
}
