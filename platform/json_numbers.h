// The number rules every reader of our JSON documents shares (grade, timeline,
// motion graphics, settings): whole numbers never wrap, because fractions are
// truncated toward zero and values beyond the target's range saturate;
// booleans count as 1 and 0; any other kind raises the JSON library's own type
// error, which the code that started the read catches and reports.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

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
