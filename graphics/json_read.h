// Reading the members of motion-graphics and timeline documents with the JSON
// library's own type rules: a value of the wrong type raises the library's
// type error, which the document reader catches. Whole numbers follow the
// shared rules of platform/json_numbers.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json_numbers.h"

namespace jsonread {

using json = nlohmann::json;

// The element at index i of an array, or null past its end (and for a null
// array), so a short array fails with the library's "type must be number, but
// is null" instead of a read past the end. Any other value raises the
// library's error for operator[] with a number.
inline const json& entry(const json& arr, size_t i) {
    static const json kNull;
    if (arr.is_null() || (arr.is_array() && i >= arr.size())) return kNull;
    return arr[i];
}

// Element i of an array read into a float: a `null` element leaves `out` as
// it was, a short array still fails as entry() does.
inline void readEntryFloat(const json& arr, size_t i, float& out) {
    if (arr.is_array() && i < arr.size()) readJsonFloat(arr[i], out);
    else out = jsonFloat(entry(arr, i));
}

// Raises the library's "cannot use value() with ..." for anything but an object.
inline void requireObject(const json& o) {
    if (!o.is_object()) (void)o.value("", 0);
}

inline int32_t intOr(const json& o, const char* key, int32_t def) {
    requireObject(o);
    auto it = o.find(key);
    return it == o.end() ? def : jsonInt32(*it);
}

inline int32_t clampedInt(const json& o, const char* key, int32_t def, int32_t lo, int32_t hi) {
    return std::clamp(intOr(o, key, def), lo, hi);
}

inline float floatOr(const json& o, const char* key, float def) { return jsonFloatOr(o, key, def); }

// Readers of one member that leave the target alone when the key is absent.
template <typename Read>
void readIf(const json& o, const char* key, Read&& read) {
    if (auto it = o.find(key); it != o.end()) read(*it);
}
inline void readInt(const json& o, const char* key, int32_t& out) {
    readIf(o, key, [&](const json& v) { out = jsonInt32(v); });
}
// 64-bit frames and doubles refuse booleans (the library's own rule).
inline void readInt64(const json& o, const char* key, int64_t& out) {
    readIf(o, key, [&](const json& v) { out = jsonInt64(v); });
}
inline void readDouble(const json& o, const char* key, double& out) {
    readIf(o, key, [&](const json& v) { readJsonDouble(v, out); });
}
inline void readFloat(const json& o, const char* key, float& out) {
    readIf(o, key, [&](const json& v) { readJsonFloat(v, out); });
}
inline void readBool(const json& o, const char* key, bool& out) {
    readIf(o, key, [&](const json& v) { out = v.get<bool>(); });
}
inline void readText(const json& o, const char* key, std::string& out) {
    readIf(o, key, [&](const json& v) { out = v.get<std::string>(); });
}

}  // namespace jsonread
