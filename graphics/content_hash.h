// The 64-bit content keys of graphics layers and mask lists: an FNV-1a style
// hash over the compact JSON text of the content. The keys only ever live in
// memory (raster caches), so invalid UTF-8 in a name or text is replaced in
// the hashed text instead of failing.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

constexpr uint64_t kContentHashStart = 0x14650fb0739d0383ull;

inline uint64_t contentHashBytes(std::string_view bytes, uint64_t h = kContentHashStart) {
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Compact dump (no spaces, keys in byte order, UTF-8 kept) of a JSON value.
inline uint64_t contentHashJson(const nlohmann::json& j) {
    return contentHashBytes(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
