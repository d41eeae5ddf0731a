// JSON of the film emulation block: the grade's "film" member and the body of a
// film preset file.
#pragma once

#include <nlohmann/json.hpp>

#include "grade/records/film_settings.h"

// Present keys overwrite; inside a present sub-object an absent key takes its
// neutral value; a short matrix or tint array replaces only what it reaches.
void readFilmSettings(const nlohmann::json& object, FilmSettings& film);
nlohmann::json writeFilmSettings(const FilmSettings& film);
