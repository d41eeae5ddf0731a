// The one process-wide store of copied effect groups, shared by the photo and
// video sides, and the effect stack view drawn for one grade and its stash.
#pragma once

#include <cstdint>
#include <string>

#include "grade/records/grade_state.h"
#include "timeline/fx_stash_json.h"

struct EffectClipboard {
    bool hasContent = false;
    GradeState grade;        // the whole grade copied from
    uint32_t groupMask = 0;  // only these groups are ever pasted
    std::string description; // "2 effects from beach (Grain, LUT)"
};

EffectClipboard& effectClipboard();

// Fills the clipboard; an empty mask leaves it without content.
void copyEffectsToClipboard(const GradeState& grade, uint32_t groupMask, const std::string& source);
// Copies the clipboard's groups into the grade; the number pasted, 0 when empty.
int pasteEffects(GradeState& grade);

// Draws the list of the grade's active and switched-off groups with their
// switches and copy, cut, remove, copy all, cut all and paste; true when the
// grade or the stash changed in this frame.
bool drawEffectStack(GradeState& grade, FxStash& stash, const char* source);
