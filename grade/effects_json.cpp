/*
 * Converts the effect blocks of a grade to and from JSON. A generic lambda for each record names
 * its scalar keys once, and both readFields and writeFields run through it, so the two directions
 * can't drift apart. Arrays and nested lists don't fit that scheme and are handled by hand in the
 * read and write functions. Reading treats a block that is present as a full replacement: it is
 * reset or cleared first, then filled, while an absent block is left alone. Each shader ends its
 * reading with the parameter sync, which needs the code, uid and stored values in place.
 */
#include "grade/effects_json.h"

#include <cmath>

#include "grade/json_fields.h"
#include "grade/mask_json.h"
#include "pipeline/shader_param_parser.h"

using gradejson::json;

namespace {

// The key strings are the saved format: renaming one makes older grades lose that value on
// reading. The "lights" array isn't listed here because it needs a loop and a cap.
constexpr auto flareFields = [](auto& l, auto&& f) {
    f("on", l.on);
    f("source", l.source);
    f("x", l.x);
    f("y", l.y);
    f("intensity", l.intensity);
    f("color", l.color);
    f("glowSize", l.glowSize);
    f("rays", l.rays);
    f("blades", l.blades);
    f("rayLength", l.rayLength);
    f("rayRot", l.rayRot);
    f("halo", l.halo);
    f("haloRadius", l.haloRadius);
    f("haloWidth", l.haloWidth);
    f("ghosts", l.ghosts);
    f("ghostCount", l.ghostCount);
    f("ghostSpread", l.ghostSpread);
    f("ghostSize", l.ghostSize);
    f("ghostChroma", l.ghostChroma);
    f("aperture", l.aperture);
    f("dimOutside", l.dimOutside);
    f("streak", l.streak);
    f("streakLength", l.streakLength);
    f("streakThickness", l.streakThickness);
    f("streakColor", l.streakColor);
    f("fromImage", l.fromImage);
    f("imgThreshold", l.imgThreshold);
    f("imgGhosts", l.imgGhosts);
    f("imgHalo", l.imgHalo);
    f("imgStreak", l.imgStreak);
    f("imgStarburst", l.imgStarburst);
    f("blend", l.blend);
    f("beforeFilm", l.beforeFilm);
    f("mainStar", l.mainStar);
    f("mainGhosts", l.mainGhosts);
    f("mainStreak", l.mainStreak);
    f("mainSize", l.mainSize);
};

constexpr auto lightFields = [](auto& l, auto&& f) {
    f("on", l.on);
    f("x", l.x);
    f("y", l.y);
    f("intensity", l.intensity);
    f("color", l.color);
    f("size", l.size);
    f("star", l.star);
    f("ghosts", l.ghosts);
    f("streak", l.streak);
};

constexpr auto shaderFields = [](auto& s, auto&& f) {
    f("name", s.name);
    f("code", s.code);
    f("on", s.on);
    f("mix", s.mix);
};

// Applies to reading only; writeEffectBlocks writes the list at whatever length it has.
constexpr size_t kMaxExtraLights = 7;

// An effect identity comes only from an integral number that fits 64 bits
// unsigned; anything else reads as 0 and the parameter sync assigns a new one.
uint64_t readUid(const json& v) {
    // The unsigned test has to come first, since is_number_integer() is true for unsigned values
    // as well. After it, only negative integers can reach the next line.
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer()) return 0;  // negative
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound is 2^64, the first double too large for the cast, which would be undefined
        // from there on. 12.0 gives 12, while 12.5, -1.0 and 1e20 all fall through to 0.
        if (d >= 0.0 && d < 18446744073709551616.0 && std::trunc(d) == d) return static_cast<uint64_t>(d);
    }
    return 0;
}

void readLeak(const json& grade, LightLeak& leak) {
    const auto it = grade.find("leak");
    if (it == grade.end() || !it->is_object()) return;
    // Reset only once the value is known to be an object, so keys missing from a present block
    // take their defaults instead of the previous grade's values.
    leak = LightLeak{};
    gradejson::readFields(*it, leak, leakFields);
    if (const auto gen = it->find("gen"); gen != it->end()) {
        if (!gen->is_array()) {
            // null and an empty object count as empty and are accepted as "no generators". A
            // string, number or filled object gets to the conversion, which throws.
            if (!gen->empty()) (void)gen->get<json::array_t>();  // raises the type error
            return;
        }
        // Stops at the shorter of the two lengths: with fewer elements than slots, the remaining
        // generators keep the defaults from the reset above.
        for (size_t i = 0; i < leak.gen.size() && i < gen->size(); ++i) readLeakGenerator((*gen)[i], leak.gen[i]);
    }
}

void readFlare(const json& grade, LensFlare& flare) {
    const auto it = grade.find("flare");
    if (it == grade.end() || !it->is_object()) return;
    flare = LensFlare{};
    gradejson::readFields(*it, flare, flareFields);
    if (const auto lights = it->find("lights"); lights != it->end() && lights->is_array()) {
        for (const json& l : *lights) {
            // Tested before the element is looked at, so entries past the cap are ignored whatever
            // their type.
            if (flare.lights.size() >= kMaxExtraLights) break;
            gradejson::requireObject(l);
            FlareLight light;
            gradejson::readFields(l, light, lightFields);
            flare.lights.push_back(light);
        }
    }
}

ShaderEffect readShader(const json& v) {
    gradejson::requireObject(v);
    ShaderEffect s;
    gradejson::readFields(v, s, shaderFields);
    // Elements that aren't strings are skipped without leaving a gap: ["a", 3, "b"] appends "a"
    // and "b" next to each other.
    if (const auto buffers = v.find("buffers"); buffers != v.end() && buffers->is_array())
        for (const json& b : *buffers)
            if (b.is_string()) s.buffers.push_back(b.get<std::string>());
    // All or nothing on length: an array of three or five numbers leaves the default mouse values.
    if (const auto mouse = v.find("mouse"); mouse != v.end() && mouse->is_array() && mouse->size() == 4)
        for (size_t i = 0; i < 4; ++i) readJsonFloat((*mouse)[i], s.mouse[i]);
    if (const auto uid = v.find("uid"); uid != v.end()) s.uid = readUid(*uid);
    if (const auto params = v.find("params"); params != v.end() && params->is_object()) {
        for (const auto& [name, value] : params->items()) {
            // A value that isn't an array still yields a named entry with default numbers. Arrays
            // are read up to four elements, so [0.5] sets v[0] alone.
            ShaderParamValue p;
            p.name = name;
            if (value.is_array())
                for (size_t i = 0; i < 4 && i < value.size(); ++i) readJsonFloat(value[i], p.v[i]);
            s.params.push_back(std::move(p));
        }
    }
    // Has to stay last: it works on the finished record, and a uid still at 0 gets its new
    // identity here.
    syncShaderParams(s);
    return s;
}

void readShaders(const json& grade, std::vector<ShaderEffect>& shaders) {
    const auto it = grade.find("shaders");
    if (it == grade.end() || !it->is_array()) return;
    // An empty array therefore removes all shaders, whereas a missing key keeps them.
    shaders.clear();
    for (const json& v : *it) shaders.push_back(readShader(v));
}

json writeShader(const ShaderEffect& s) {
    json o = json::object();
    gradejson::writeFields(o, s, shaderFields);
    o["buffers"] = s.buffers;
    o["mouse"] = gradejson::floatArray(s.mouse);
    o["uid"] = s.uid;
    json params = json::object();
    for (const ShaderParamValue& p : s.params) params[p.name] = gradejson::floatArray(p.v);  // later duplicates win
    o["params"] = std::move(params);
    return o;
}

}  // namespace

void readLeakGenerator(const json& value, LeakGenerator& gen) {
    if (!value.is_object()) return;
    gradejson::readFields(value, gen, leakGeneratorFields);
}

json writeLeakGenerator(const LeakGenerator& gen) {
    json o = json::object();
    gradejson::writeFields(o, gen, leakGeneratorFields);
    return o;
}

void readEffectBlocks(const json& grade, EffectBlocks& fx) {
    readLocalAdjustments(grade, fx.local);
    readLeak(grade, fx.leak);
    readFlare(grade, fx.flare);
    readShaders(grade, fx.shaders);
}

void writeEffectBlocks(const EffectBlocks& fx, json& grade) {
    grade["local"] = writeLocalAdjustments(fx.local);

    json leak = json::object();
    gradejson::writeFields(leak, fx.leak, leakFields);
    json gen = json::array();
    for (const LeakGenerator& g : fx.leak.gen) gen.push_back(writeLeakGenerator(g));
    leak["gen"] = std::move(gen);
    grade["leak"] = std::move(leak);

    json flare = json::object();
    gradejson::writeFields(flare, fx.flare, flareFields);
    // The key is left out when there are no extra lights; the reader starts from a fresh
    // LensFlare, so nothing from an earlier grade survives its absence.
    if (!fx.flare.lights.empty()) {
        json lights = json::array();
        for (const FlareLight& l : fx.flare.lights) {
            json o = json::object();
            gradejson::writeFields(o, l, lightFields);
            lights.push_back(std::move(o));
        }
        flare["lights"] = std::move(lights);
    }
    grade["flare"] = std::move(flare);

    json shaders = json::array();
    for (const ShaderEffect& s : fx.shaders) shaders.push_back(writeShader(s));
    grade["shaders"] = std::move(shaders);
}
