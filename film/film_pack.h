// Writing the built-in film pack "filmstocks.enc": the magic "VZPK1" and a line
// feed, the entry count, then per entry its name and its profile's JSON text,
// each preceded by its length (unsigned 32-bit little-endian).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FilmPackEntry {
    std::string name;  // the stock's id
    std::string data;  // one "oxtaline-filmstock" document
};

std::vector<uint8_t> buildFilmPack(const std::vector<FilmPackEntry>& entries);
