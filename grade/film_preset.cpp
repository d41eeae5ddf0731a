#include "grade/film_preset.h"
#include "platform/json_numbers.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "grade/film_json.h"

using json = nlohmann::json;

std::string writeFilmPreset(const FilmSettings& film, const std::string& name) {
    json j = writeFilmSettings(film);
    j["version"] = 2;
    j["name"] = name;
    // A name that is not valid UTF-8 gets replacement characters: the writer
    // has no failure path.
    return jsonFileText(std::move(j), 2, json::error_handler_t::replace);
}

bool readFilmPreset(const std::string& path, FilmSettings& film, std::string& name, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "Cannot open: " + path;
        return false;
    }
    try {
        const json j = json::parse(in);  // the whole stream: trailing text is an error
        name = j.value("name", std::string("Imported"));
        FilmSettings read;
        readFilmSettings(j, read);
        read.enabled = true;
        read.presetIdx = -1;
        film = std::move(read);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}
