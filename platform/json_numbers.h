// The number rules every reader and writer of our JSON documents shares (grade,
// timeline, motion graphics, film, tones, settings): whole numbers never wrap,
// because fractions are truncated toward zero and values beyond the target's
// range saturate; a number read into a float saturates to the largest finite
// float of its sign; a `null` where a plain number belongs reads as if the key
// were absent (writers of older versions saved infinities as `null`); booleans
// count as 1 and 0; any other kind raises the JSON library's own type error,
// which the code that started the read catches and reports. A document's text
// holds only finite numbers, so whatever we save opens again.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A 64-bit whole number. Booleans are refused with the library's error here,
// as the library itself refuses them for 64-bit integers.
inline int64_t jsonInt64(const nlohmann::json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!(d == d)) return 0;
        if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
        if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                              : static_cast<int64_t>(u);
    }
    return j.get<int64_t>();
}

// An int32 value: booleans count as 0 and 1 (as the library reads them for
// int), numbers saturate into the int32 range.
inline int32_t jsonInt32(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(jsonInt64(v), std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// An unsigned 32-bit set of bits: integers keep their low 32 bits.
inline uint32_t jsonUint32(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1u : 0u;
    return static_cast<uint32_t>(static_cast<uint64_t>(jsonInt64(v)));
}

// A number read into a float: values beyond the float range (1e39, or an
// infinity held in memory) saturate to the largest finite float of its sign.
// Booleans count as 1 and 0; a NaN held in memory stays NaN.
inline float jsonFloat(const nlohmann::json& v) {
    if (!v.is_number_float()) return v.get<float>();
    const double d = v.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::max();
    if (d < -kMax) return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

// A number read into a double; an infinity held in memory saturates. Booleans
// are refused with the library's error, as the library refuses them for doubles.
inline double jsonDouble(const nlohmann::json& v) {
    const double d = v.get<double>();
    if (d == std::numeric_limits<double>::infinity()) return std::numeric_limits<double>::max();
    if (d == -std::numeric_limits<double>::infinity()) return -std::numeric_limits<double>::max();
    return d;
}

// Reads a plain number field; `null` leaves the field as it was, as an absent
// key does.
inline void readJsonFloat(const nlohmann::json& v, float& out) {
    if (!v.is_null()) out = jsonFloat(v);
}
inline void readJsonDouble(const nlohmann::json& v, double& out) {
    if (!v.is_null()) out = jsonDouble(v);
}

// An array of numbers read into floats, each saturating. Anything but an
// array, and any element that is not a number, raises the library's error.
inline std::vector<float> jsonFloatVector(const nlohmann::json& v) {
    if (!v.is_array()) return v.get<std::vector<float>>();
    std::vector<float> out(v.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = jsonFloat(v[i]);
    return out;
}

// The member `key` of an object read as a float, or `fallback` when it is
// absent or `null`. Anything but an object raises the library's error.
inline float jsonFloatOr(const nlohmann::json& object, const char* key, float fallback) {
    if (!object.is_object()) return object.value(key, fallback);
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? fallback : jsonFloat(*it);
}
inline double jsonDoubleOr(const nlohmann::json& object, const char* key, double fallback) {
    if (!object.is_object()) return object.value(key, fallback);
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? fallback : jsonDouble(*it);
}

// The value a non-finite number takes in a file: an infinity becomes the
// largest finite float of its sign (what reading it back gives), NaN becomes 0.
inline double finiteForFile(double d) {
    if (std::isnan(d)) return 0.0;
    if (std::isinf(d)) return d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return d;
}

// Replaces every non-finite number in `j` by its value for a file.
inline void makeNumbersFinite(nlohmann::json& j) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (!std::isfinite(d)) j = finiteForFile(d);
    } else if (j.is_structured()) {
        for (auto& element : j) makeNumbersFinite(element);
    }
}

// The text of a document for a file: every number finite (the JSON library
// would write an infinity or NaN as `null`, which no reader takes as a
// number), then the library's dump with the given layout and UTF-8 handling.
// The caller's in-memory value is not changed.
inline std::string jsonFileText(nlohmann::json j, int indent = -1,
                                nlohmann::json::error_handler_t utf8 = nlohmann::json::error_handler_t::strict) {
    makeNumbersFinite(j);
    return j.dump(indent, ' ', false, utf8);
}
