/*
 * Serialises named entries into one byte buffer: six fixed bytes, the entry count, then each
 * entry's name and data in input order, both preceded by a 32-bit length stored low byte first.
 */
#include "film/film_pack.h"

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const std::string& text) {
    putU32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> buildFilmPack(const std::vector<FilmPackEntry>& entries) {
    std::vector<uint8_t> out = {'V', 'Z', 'P', 'K', '1', '\n'};
    putU32(out, static_cast<uint32_t>(entries.size()));
    for (const FilmPackEntry& e : entries) {
        putText(out, e.name);
        putText(out, e.data);
    }
    return out;
}
