// Whether a composition shows another one, directly or through the
// compositions its layers show. Nesting deeper than 32 counts as containing,
// so that a cycle or an absurd chain refuses whatever asked.
#include "video_ui/video_mode.h"

bool VideoMode::compositionContains(int id, int target, int depth) {
    if (depth > 32) return true;
    const Timeline* t = findComposition(id);
    if (!t) return false;
    for (const Track& track : t->tracks)
        for (const Clip& clip : track.clips)
            if (clip.comp != 0 && (clip.comp == target || compositionContains(clip.comp, target, depth + 1)))
                return true;
    return false;
}
