// A GradeState as one JSON object: the "grade" of a project file, the grade of
// every clip in a timeline, and the carrier of effect groups between grades.
//
// Readers merge: an absent key leaves its field unchanged, a present block
// ("dist", "match", "local", "leak", "flare", the film sub-objects) is reset to
// its neutral values and then filled, present list keys replace their lists.
// A value of the wrong JSON type raises the JSON library's exception; the code
// that started the read catches and reports it. Members that are working state
// (editor selections, the grade-wide mask, noise analysis, comparison mode, the
// LUT table) are never written and never changed by a read.
#pragma once

#include <nlohmann/json.hpp>

#include "grade/records/grade_state.h"

void gradeToJson(nlohmann::json& out, const GradeState& grade);
nlohmann::json gradeToJsonValue(const GradeState& grade);

void gradeFromJson(const nlohmann::json& in, GradeState& grade);
void gradeFromJsonValue(const nlohmann::json& in, GradeState& grade);
