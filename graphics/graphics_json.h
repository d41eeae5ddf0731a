// The JSON form of a clip's Graphics (the "gfx" object of the timeline) and of
// its elements, the content hash that keys a graphics layer's raster, and the
// element forms that animation presets carry. Writers never fail; readers work
// on default records and let the JSON library's type errors reach the caller.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphics/graphics_records.h"

nlohmann::json graphicsToJson(const Graphics& g);
nlohmann::json animatorToJson(const TextAnimator& a);
nlohmann::json selectorToJson(const TextSelector& s);
nlohmann::json highlightToJson(const TextHighlight& h);
nlohmann::json shapeToJson(const GfxShape& s);
nlohmann::json paintToJson(const GfxPaint& p);

// Resets g to a default Graphics, then reads what is present.
void graphicsFromJson(const nlohmann::json& j, Graphics& g);
// Element readers: a value that is not an object leaves the target unchanged.
void animatorFromJson(const nlohmann::json& j, TextAnimator& a);
void highlightFromJson(const nlohmann::json& j, TextHighlight& h);
void shapeFromJson(const nlohmann::json& j, GfxShape& s);
void paintFromJson(const nlohmann::json& j, GfxPaint& p);

// Key of everything a graphics layer and its clip's masks draw (memory only).
uint64_t graphicsContentHash(const Graphics& g, const std::vector<ClipMask>& masks);
