// A grade owner's effect stash (the settings of effect groups switched off in
// the effect stack, by group index) and its JSON form, the "fxStash" object
// that every clip of a timeline stores.
#pragma once

#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

using FxStash = std::map<int32_t, nlohmann::json>;

// One member per entry, named by the index in decimal; {} when empty.
nlohmann::json fxStashToJson(const FxStash& stash);
// Replaces the stash: members of an object by name, array elements named by
// their position; a name without a leading int32 number is skipped. Raises
// nothing for any input.
void fxStashFromJson(const nlohmann::json& j, FxStash& stash);
