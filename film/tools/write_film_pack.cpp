// Build step: packs the demo stock profiles into "filmstocks.enc".
// Usage: write_film_pack <out.enc> <profile.json>...
// Every profile is read first; a profile the program would refuse fails the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "film/film_pack.h"
#include "film/film_profile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_film_pack <out.enc> <profile.json>...\n");
        return 2;
    }
    std::vector<FilmPackEntry> entries;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot open\n", argv[i]);
            return 1;
        }
        FilmPackEntry entry;
        entry.name = std::filesystem::path(argv[i]).stem().string();
        entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        FilmStock stock;
        std::string error;
        try {
            if (!readFilmStock(nlohmann::json::parse(entry.data), entry.name, argv[i], stock, error)) {
                std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
                return 1;
            }
        } catch (const nlohmann::json::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            return 1;
        }
        entries.push_back(std::move(entry));
    }
    const std::vector<uint8_t> bytes = buildFilmPack(entries);
    // Written beside the target and renamed over it, so a failed write never
    // leaves a cut-off pack in the program folder.
    const std::string target = argv[1];
    const std::string temp = target + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", temp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", target.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
