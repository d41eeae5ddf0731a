/*
 * Turns a dotted path into a pointer to one float inside a grade, and rewrites stored paths when a
 * list in the grade changes. resolveParamPath picks a resolver by prefix; the resolver reads list
 * indexes, checks them against the list and ends in a name lookup, giving null on a mismatch. For
 * renaming, a caller builds an old-to-new index map and passes it to a remap function, which hands
 * a renaming callback to the hooks published in one process-wide slot. Both halves read numbers
 * with readIndex, so they agree on what an index is.
 */
#include "timeline/param_path.h"

#include <cstring>

#include "pipeline/shader_param_parser.h"

namespace {

// Stands for an unreadable index as well as an oversized one. It is the largest size_t, so the
// callers' single test against the list size rejects both.
constexpr size_t kHugeIndex = static_cast<size_t>(-1);

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// compare clips its range to the text that is left, so a text shorter than the prefix simply
// differs. It throws if at lies beyond the end.
bool startsWith(const std::string& s, size_t at, const char* prefix) {
    return s.compare(at, std::strlen(prefix), prefix) == 0;
}

// Reads the unsigned decimal number at pos (which must hold a digit) and moves
// pos past it. Numbers too large for any list read as kHugeIndex.
size_t readIndex(const std::string& s, size_t& pos) {
    size_t n = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        // The limit is tested before multiplying, so a 64-bit n cannot overflow. Ten digits are
        // still added up, but in 12345678901 the eleventh finds n at 1234567890 and turns it into
        // kHugeIndex, where it stays.
        if (n < 1000000000u) n = n * 10 + static_cast<size_t>(s[pos] - '0');
        else n = kHugeIndex;
        ++pos;
    }
    return n;
}

// "N." at pos: the index, with pos moved past the dot; kHugeIndex otherwise.
size_t readIndexDot(const std::string& s, size_t& pos) {
    if (pos >= s.size() || !isDigit(s[pos])) return kHugeIndex;
    size_t n = readIndex(s, pos);
    if (pos >= s.size() || s[pos] != '.') return kHugeIndex;
    ++pos;
    return n;
}

// A whole text of digits 0 to 3 (a vector component).
int componentIndex(const std::string& s) {
    if (s.empty()) return -1;
    size_t pos = 0;
    if (!isDigit(s[0])) return -1;
    // Leading zeros are accepted, so "02" gives 2, while "4" and "2x" give -1.
    size_t k = readIndex(s, pos);
    if (pos != s.size() || k > 3) return -1;
    return static_cast<int>(k);
}

struct NamedFloat {
    const char* name;
    float* value;
};

// The table is a temporary built for each call, but its value pointers lead into the caller's
// record, so the result outlives the table.
float* lookUp(std::initializer_list<NamedFloat> table, const std::string& name) {
    for (const NamedFloat& e : table)
        if (name == e.name) return e.value;
    return nullptr;
}

float* leakParam(LightLeak& l, const std::string& name) { return animatableField(l, leakFields, name); }

float* flareParam(LensFlare& f, const std::string& name) {
    return lookUp({{"x", &f.x}, {"y", &f.y}, {"intensity", &f.intensity}, {"glowSize", &f.glowSize},
                   {"rays", &f.rays}, {"rayLength", &f.rayLength}, {"rayRot", &f.rayRot}, {"halo", &f.halo},
                   {"ghosts", &f.ghosts}, {"streak", &f.streak}, {"imgThreshold", &f.imgThreshold}},
                  name);
}

float* flareLightParam(FlareLight& l, const std::string& name) {
    return lookUp({{"x", &l.x}, {"y", &l.y}, {"intensity", &l.intensity}, {"size", &l.size}}, name);
}

float* resolveLeak(LightLeak& leak, const std::string& path, size_t pos) {
    // A 'g' selects a generator only with a number and a dot behind it; otherwise the whole rest
    // is tried as a field of the leak itself. Once the dot is seen, a bad index gives null without
    // that second try.
    if (pos + 1 < path.size() && path[pos] == 'g' && isDigit(path[pos + 1])) {
        size_t at = pos + 1;
        size_t n = readIndex(path, at);
        if (at < path.size() && path[at] == '.') {
            if (n >= leak.gen.size()) return nullptr;
            return leakGeneratorParam(leak.gen[n], path.substr(at + 1));
        }
    }
    return leakParam(leak, path.substr(pos));
}

float* resolveFlare(LensFlare& flare, const std::string& path, size_t pos) {
    // The flare's own names go first; none of them starts with L, so they cannot hide a light such
    // as "L0.x".
    if (float* v = flareParam(flare, path.substr(pos))) return v;
    if (pos < path.size() && path[pos] == 'L') {
        size_t at = pos + 1;
        size_t n = readIndexDot(path, at);
        if (n >= flare.lights.size()) return nullptr;
        return flareLightParam(flare.lights[n], path.substr(at));
    }
    return nullptr;
}

float* resolveShader(std::vector<ShaderEffect>& shaders, const std::string& path, size_t pos) {
    // readIndexDot moves this function's own copy of pos past the dot, so rest starts at the
    // parameter name.
    size_t n = readIndexDot(path, pos);
    if (n >= shaders.size()) return nullptr;
    ShaderEffect& shader = shaders[n];
    const std::string rest = path.substr(pos);
    if (rest == "mix") return &shader.mix;
    if (startsWith(rest, 0, "mouse.")) {
        int k = componentIndex(rest.substr(6));
        return k < 0 ? nullptr : &shader.mouse[static_cast<size_t>(k)];
    }
    std::string name = rest;
    int k = 0;
    // The last dot splits off the component: "tint.2" gives the name "tint" and k 2, while a name
    // without a dot means component 0. A last part other than 0 to 3 fails the path instead of
    // counting as part of the name.
    size_t dot = rest.rfind('.');
    if (dot != std::string::npos) {
        k = componentIndex(rest.substr(dot + 1));
        if (k < 0) return nullptr;
        name = rest.substr(0, dot);
    }
    float* values = findShaderParam(shader, name);
    return values ? values + k : nullptr;
}

float* resolveMask(std::vector<Mask>& masks, const std::string& path, size_t pos) {
    size_t n = readIndexDot(path, pos);
    if (n >= masks.size()) return nullptr;
    Mask& mask = masks[n];
    // The digit test leaves adjustment names that merely start with c to the lookup at the end.
    if (pos + 1 < path.size() && path[pos] == 'c' && isDigit(path[pos + 1])) {
        size_t at = pos + 1;
        size_t m = readIndexDot(path, at);
        if (m >= mask.comps.size()) return nullptr;
        return maskPartParam(mask.comps[m], path.substr(at));
    }
    const std::string rest = path.substr(pos);
    if (rest == "amount") return &mask.amount;
    return localAdjustParam(mask.adj, rest);
}

// The slot owns nothing, so whoever publishes hooks must reset it before they are destroyed.
GradeKeyHooks* gActiveHooks = nullptr;

} // namespace

float* localAdjustParam(LocalAdjust& a, const std::string& name) {
    return animatableField(a, localAdjustFields, name);
}

float* maskPartParam(MaskPart& p, const std::string& name) {
    // h0 .. h7 name the eight stored numbers of the part's warp.
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '0' && name[1] <= '7')
        return &p.warp[static_cast<size_t>(name[1] - '0')];
    return lookUp({{"amount", &p.amount}, {"x1", &p.x1},       {"y1", &p.y1},         {"x2", &p.x2},
                   {"y2", &p.y2},         {"cx", &p.cx},       {"cy", &p.cy},         {"rx", &p.rx},
                   {"ry", &p.ry},         {"angle", &p.angle}, {"feather", &p.feather}, {"lumLo", &p.lumLo},
                   {"lumHi", &p.lumHi},   {"hue", &p.hue},     {"hueWidth", &p.hueWidth}, {"depLo", &p.depLo},
                   {"depHi", &p.depHi}},
                  name);
}

float* leakGeneratorParam(LeakGenerator& g, const std::string& name) {
    return animatableField(g, leakGeneratorFields, name);
}

// The literal offsets are the prefix lengths and must change with them. The result points into the
// grade's own storage, so resolve again after shaders or masks gain, lose or move entries.
float* resolveParamPath(GradeState& grade, const std::string& path) {
    EffectBlocks& fx = grade.effects;
    if (startsWith(path, 0, "leak.")) return resolveLeak(fx.leak, path, 5);
    if (startsWith(path, 0, "flare.")) return resolveFlare(fx.flare, path, 6);
    if (startsWith(path, 0, "shader.")) return resolveShader(fx.shaders, path, 7);
    if (startsWith(path, 0, "mask.")) return resolveMask(fx.local.masks, path, 5);
    return nullptr;
}

GradeKeyHooks** gradeKeyHooks() { return &gActiveHooks; }

std::vector<int> indexMapForRemove(int count, int removed) {
    std::vector<int> map(static_cast<size_t>(count > 0 ? count : 0));
    // For count 4 and removed 1 the map is 0, -1, 1, 2.
    for (int i = 0; i < count; ++i) map[static_cast<size_t>(i)] = i < removed ? i : (i == removed ? -1 : i - 1);
    return map;
}

std::vector<int> indexMapForInsert(int count, int inserted) {
    std::vector<int> map(static_cast<size_t>(count > 0 ? count : 0));
    // count is the length before the insertion: 3 entries with a new one at 1 give 0, 2, 3.
    for (int i = 0; i < count; ++i) map[static_cast<size_t>(i)] = i < inserted ? i : i + 1;
    return map;
}

std::vector<int> indexMapForMove(int count, int from, int to) {
    std::vector<int> map(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) map[static_cast<size_t>(i)] = i;
    if (from < 0 || from >= count || to < 0 || to >= count) return map;
    std::vector<int> order(map);
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, from);
    // order lists old indexes by new position, and this loop inverts it. Moving 0 to 2 among 4
    // gives the order 1, 2, 0, 3 and the map 2, 0, 1, 3, so to is the entry's final position.
    for (int pos = 0; pos < count; ++pos) map[static_cast<size_t>(order[static_cast<size_t>(pos)])] = pos;
    return map;
}

std::string remapPathIndex(const std::string& path, const std::string& prefix, const std::vector<int>& map,
                           const std::string& suffix) {
    if (path.compare(0, prefix.size(), prefix) != 0) return path;
    size_t pos = prefix.size();
    if (pos >= path.size() || !isDigit(path[pos])) return path;
    size_t n = readIndex(path, pos);
    // With prefix "mask.", suffix "." and map 0, -1, 1, the path "mask.2.amount" becomes
    // "mask.1.amount", and "mask.1.amount" becomes empty.
    if (path.compare(pos, suffix.size(), suffix) != 0 || n >= map.size()) return path;
    int to = map[n];
    if (to < 0) return std::string();
    return prefix + std::to_string(to) + path.substr(pos);
}

void remapIndex(const std::string& prefix, const std::vector<int>& map, const std::string& suffix) {
    GradeKeyHooks* hooks = *gradeKeyHooks();
    if (!hooks || !hooks->renamePaths) return;
    // The callback refers to this call's arguments, so renamePaths must finish with it before
    // returning and must not store it.
    hooks->renamePaths(
        [&](const std::string& path) { return remapPathIndex(path, prefix, map, suffix); });
}

void remapFlareLightPaths(const std::vector<int>& map) { remapIndex("flare.L", map, "."); }
void remapMaskPaths(const std::vector<int>& map) { remapIndex("mask.", map, "."); }
void remapMaskPartPaths(int maskIndex, const std::vector<int>& map) {
    // maskIndex becomes part of the prefix, so it must be the index the stored paths carry at this
    // moment.
    remapIndex("mask." + std::to_string(maskIndex) + ".c", map, ".");
}
void remapShaderPaths(const std::vector<int>& map) { remapIndex("shader.", map, "."); }
