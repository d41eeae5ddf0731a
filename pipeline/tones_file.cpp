/*
 * Turns a ToneProfile into a JSON object and back. The text functions are thin layers over the
 * value functions, so both forms share one set of field rules. The profile's valid flag is not
 * written; the reader sets it once every field has been read without a type error.
 */
#include "pipeline/tones_file.h"
#include "platform/json_numbers.h"

namespace {

template <size_t N>
nlohmann::json floatArray(const std::array<float, N>& values) {
    nlohmann::json a = nlohmann::json::array();
    for (float v : values) a.push_back(v);
    return a;
}

}  // namespace

nlohmann::json toneProfileToJsonValue(const ToneProfile& p) {
    nlohmann::json j = nlohmann::json::object();
    j["type"] = "KorvaneTones";
    j["version"] = 1;
    j["name"] = p.name;
    j["cdf"] = floatArray(p.cdf);
    j["meanL"] = floatArray(p.meanL);
    j["meanA"] = floatArray(p.meanA);
    j["meanB"] = floatArray(p.meanB);
    j["sdA"] = floatArray(p.sdA);
    j["sdB"] = floatArray(p.sdB);
    j["weight"] = floatArray(p.weight);
    return j;
}

std::string toneProfileToJson(const ToneProfile& profile) {
    // The replace handler matters for the name: with the strict one, dump throws on bytes that are
    // not UTF-8.
    return jsonFileText(toneProfileToJsonValue(profile), 1, nlohmann::json::error_handler_t::replace);
}

void readFloat3(const nlohmann::json& object, const char* key, float out[3]) {
    if (!object.is_object()) return;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() != 3) return;
    // A null entry keeps what out held, so [1, null, 3] changes only out[0] and out[2]. A type
    // error at a later entry leaves the earlier ones already overwritten.
    for (size_t i = 0; i < 3; ++i) readJsonFloat((*it)[i], out[i]);
}

bool toneProfileFromJsonValue(const nlohmann::json& j, ToneProfile& out) {
    if (!j.is_object()) return false;
    const auto cdf = j.find("cdf");
    if (cdf == j.end() || !cdf->is_array() || cdf->size() != 64) return false;
    // Comes after the shape checks, which must leave out alone, and before the reads that can
    // throw, so a type error leaves no old profile behind.
    out = ToneProfile{};
    try {
        ToneProfile p;
        if (const auto name = j.find("name"); name != j.end()) p.name = name->get<std::string>();
        for (size_t k = 0; k < 64; ++k) readJsonFloat((*cdf)[k], p.cdf[k]);
        readFloat3(j, "meanL", p.meanL.data());
        readFloat3(j, "meanA", p.meanA.data());
        readFloat3(j, "meanB", p.meanB.data());
        readFloat3(j, "sdA", p.sdA.data());
        readFloat3(j, "sdB", p.sdB.data());
        readFloat3(j, "weight", p.weight.data());
        p.valid = true;
        out = std::move(p);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

bool toneProfileFromJson(const std::string& text, ToneProfile& out) {
    // With exceptions switched off, malformed text yields a discarded value instead of a throw.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return false;
    return toneProfileFromJsonValue(j, out);
}
