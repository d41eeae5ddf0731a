// The "oxtaline-filmstock" profile document: reading a parsed document into a
// FilmStock. Keys are snake_case; every spectral array is resampled onto the
// spectral grid.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "film/film_stock.h"

// Fills `out` from a parsed profile. False with `error` set when the document
// is refused (then `out` holds what was read so far). Throws nothing: defects
// the JSON library finds become its own exception text.
bool readFilmStock(const nlohmann::json& document, const std::string& id, const std::string& sourcePath,
                   FilmStock& out, std::string& error);

// Resamples one sampled spectral array (element i at start + i step nm, from
// `wavelengths`) onto the spectral grid; 0 outside the sampled range.
// False with "<context>: not an array" when `array` is not an array.
bool sampleSpectrum(const nlohmann::json& array, const nlohmann::json& wavelengths, float out[kSpectralSamples],
                    std::string& error, const char* context);
