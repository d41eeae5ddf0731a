// JSON of the grade's "local" block: masks, their adjustments and their parts,
// with painted bitmaps as Base64 text of a zlib stream.
#pragma once

#include <nlohmann/json.hpp>

#include "grade/records/effect_blocks.h"

void readLocalAdjust(const nlohmann::json& value, LocalAdjust& adj);
nlohmann::json writeLocalAdjust(const LocalAdjust& adj);

MaskPart readMaskPart(const nlohmann::json& value);
nlohmann::json writeMaskPart(const MaskPart& part);

// A bitmap whose "z" does not decode to exactly w x h bytes holds no pixels
// and has size 0 x 0.
BrushDataPtr readBrushData(const nlohmann::json& value);
// Refreshes the bitmap's cached text when its pixels changed since the last
// write, so an unchanged bitmap is compressed once however often it is written.
nlohmann::json writeBrushData(BrushData& brush);

// The "local" member of a grade object: left as it is when absent or not an
// object, otherwise replaced.
void readLocalAdjustments(const nlohmann::json& grade, LocalAdjustments& local);
nlohmann::json writeLocalAdjustments(const LocalAdjustments& local);

// Largest bitmap the reader accepts, in pixels.
constexpr int64_t kMaxBrushPixels = int64_t(1) << 28;
