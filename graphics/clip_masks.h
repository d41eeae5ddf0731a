// Operations on a clip's list of masks: making a new mask of a given type,
// the animation test, the "masks" array of the timeline JSON and the content
// hash that keys the compositor's mask raster.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphics/graphics_records.h"

// A new mask of MaskType `type` centred at (cx, cy), w x h pixels.
ClipMask makeClipMask(int32_t type, float cx, float cy, float w, float h);
// True when some mask (enabled or not) has a key on its path or any track.
bool masksAnimated(const std::vector<ClipMask>& masks);
nlohmann::json masksToJson(const std::vector<ClipMask>& masks);
// Replaces the list. Anything but an array gives an empty list; wrongly typed
// members raise the JSON library's type error (the masks read so far stay).
void masksFromJson(const nlohmann::json& j, std::vector<ClipMask>& masks);
uint64_t contentHash(const std::vector<ClipMask>& masks);
