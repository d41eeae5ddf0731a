// Grade parameter paths: dotted texts such as "leak.amount", "flare.L0.x",
// "shader.1.mix" or "mask.0.c2.feather" that name one animatable float inside a
// GradeState. A clip keys its grade by these paths; the grading panels rename
// them when they remove, insert or move entries of the grade's lists so that
// the animation follows its entry. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "grade/records/grade_state.h"

using ParamPath = std::string;

// The float that path names inside grade, null when it names nothing. Every
// path begins with a block prefix ("leak.", "flare.", "shader.", "mask.");
// plain grade keys are not animatable.
float* resolveParamPath(GradeState& grade, const std::string& path);
float* localAdjustParam(LocalAdjust& adjust, const std::string& name);
float* maskPartParam(MaskPart& part, const std::string& name);
float* leakGeneratorParam(LeakGenerator& generator, const std::string& name);

// The callbacks through which the grading panels key the grade of the clip
// being graded; published in one process-wide slot while a clip is graded.
struct GradeKeyHooks {
    // 0 not animated, 1 animated without a key at the current frame, 2 a key there.
    std::function<int(const std::string& path)> keyState;
    std::function<void(const std::string& path, float value)> toggleKey;
    std::function<void(const std::string& path, float value)> valueChanged;
    // Rewrites every path of the graded clip's map; an empty result drops it.
    std::function<void(const std::function<std::string(const std::string&)>& rename)> renamePaths;
};

// Address of the slot holding the active hooks (null when none).
GradeKeyHooks** gradeKeyHooks();

// Old index -> new index for one list change; -1 marks a removed entry.
std::vector<int> indexMapForRemove(int count, int removed);
std::vector<int> indexMapForInsert(int count, int inserted);
std::vector<int> indexMapForMove(int count, int from, int to);

// path renamed through map when it reads prefix, a number and suffix; the
// empty text when its entry was removed; otherwise path unchanged.
std::string remapPathIndex(const std::string& path, const std::string& prefix, const std::vector<int>& map,
                           const std::string& suffix);
// Renames the graded clip's paths through the published hooks (nothing when
// no clip is being graded).
void remapIndex(const std::string& prefix, const std::vector<int>& map, const std::string& suffix);
void remapFlareLightPaths(const std::vector<int>& map);
void remapMaskPaths(const std::vector<int>& map);
void remapMaskPartPaths(int maskIndex, const std::vector<int>& map);
void remapShaderPaths(const std::vector<int>& map);
