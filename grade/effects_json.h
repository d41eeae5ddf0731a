// JSON of the grade's effect blocks: "local" (see mask_json.h), "leak",
// "flare" and "shaders".
#pragma once

#include <nlohmann/json.hpp>

#include "grade/records/effect_blocks.h"

// Reads "local", "leak", "flare" and "shaders" from a grade object, in that
// order; a block that is absent (or of the wrong kind of value) keeps its
// values. Wrong value types inside a block raise the JSON library's error.
void readEffectBlocks(const nlohmann::json& grade, EffectBlocks& fx);
// Sets all four members on the grade object.
void writeEffectBlocks(const EffectBlocks& fx, nlohmann::json& grade);

void readLeakGenerator(const nlohmann::json& value, LeakGenerator& gen);
nlohmann::json writeLeakGenerator(const LeakGenerator& gen);
