// A grade seen as 19 effect groups (fixed lists of top-level keys of its JSON
// form) for listing, switching, copying and pasting effects. The row index is a
// group's identity: bit i of a group mask and key i of an effect stash.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "grade/records/grade_state.h"
#include "timeline/fx_stash_json.h"

struct EffectGroup {
    const char* label;    // shown in the effect list
    const char* section;  // the sidebar section that edits it (tooltip)
    std::vector<const char*> keys;
    bool isLut = false;   // tested, copied and switched through the LUT block
};

constexpr int effectGroupCount = 19;
constexpr int lutEffectGroup = 17;

const std::vector<EffectGroup>& effectGroups();
// The JSON form of a default GradeState, made once.
const nlohmann::json& defaultGradeJson();

bool effectGroupActive(const GradeState& grade, int group);
// Bit i set for every active group i; the grade is serialised once.
uint32_t activeEffectGroups(const GradeState& grade);
// Some group is active; stops at the first one.
bool gradeHasEffects(const GradeState& grade);

// Makes the group in dst equal to the group in src, keys the writer leaves out
// at their defaults included; nothing else in dst changes.
void copyEffectGroup(const GradeState& src, GradeState& dst, int group);
void resetEffectGroup(GradeState& grade, int group);

// Off parks the group's settings in the stash and resets it; on brings the
// parked settings back unless the group was edited while off. A parked entry
// the grade reader rejects is dropped and the grade keeps its settings.
void setEffectEnabled(GradeState& grade, FxStash& stash, int group, bool on);
