#include "timeline/fx_stash_json.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The leading decimal number of a member name, as strtol reads it (white
// space and a sign allowed, stops at the first non-digit).
bool leadingInt32(const std::string& name, int32_t& out) {
    const char* begin = name.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

nlohmann::json fxStashToJson(const FxStash& stash) {
    nlohmann::json o = nlohmann::json::object();
    for (const auto& [group, value] : stash) o[std::to_string(group)] = value;
    return o;
}

void fxStashFromJson(const nlohmann::json& j, FxStash& stash) {
    stash.clear();
    auto take = [&](const std::string& name, const nlohmann::json& value) {
        int32_t group = 0;
        if (leadingInt32(name, group)) stash[group] = value;
    };
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) take(it.key(), it.value());
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) take(std::to_string(i), j[i]);
    } else if (!j.is_null()) {
        take(std::string(), j);  // one member with an empty name: never a number
    }
}
