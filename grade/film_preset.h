// Film preset files (".filmpreset"): one film block under a name, the film
// keys at the top level beside "version" 2 and "name".
#pragma once

#include <string>

#include "grade/records/film_settings.h"

// The file's text; write it with writeFileReplacing (platform/safe_write.h).
std::string writeFilmPreset(const FilmSettings& film, const std::string& name);

// Replaces `film` wholly (switched on, no built-in preset index) and sets
// `name` ("Imported" when the file has none). On failure `film` is unchanged.
bool readFilmPreset(const std::string& path, FilmSettings& film, std::string& name, std::string* error);
