// Reading whole numbers from JSON documents without wrapping: fractions are
// truncated toward zero and values beyond 64 bits saturate. Other kinds go
// through the JSON library's own conversion (booleans count as 1 and 0, text
// raises its type error).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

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

// An easing kind read from JSON, held to 0..32.
inline int jsonEaseKind(const nlohmann::json& j) { return static_cast<int>(std::clamp<int64_t>(jsonInt64(j), 0, 32)); }
