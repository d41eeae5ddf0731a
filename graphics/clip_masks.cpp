/*
 * Builds clip masks with ready-made geometry and carries mask lists to and from JSON. Writer and
 * reader share the same keys, so a member has to be handled in both to survive a round trip. The
 * content hash is taken from the writer's output, which means that a member left out of it cannot
 * change the hash, while list order and names do.
 */
#include "graphics/clip_masks.h"

#include <algorithm>
#include <string>

#include "graphics/animated_tracks.h"
#include "graphics/content_hash.h"
#include "graphics/factories.h"
#include "graphics/json_read.h"

namespace {

const char* defaultMaskName(int32_t type) {
    static constexpr const char* kNames[7] = {"Rectangle mask", "Ellipse mask",         "Polygon mask",
                                              "Star mask",      "Path mask",            "Linear gradient mask",
                                              "Radial gradient mask"};
    return type >= 0 && type < 7 ? kNames[type] : "Mask";
}

}  // namespace

// Sets geometry for all mask types, not just the one asked for, so path, radii and gradient ends
// already fit the box if the type changes later.
ClipMask makeClipMask(int32_t type, float cx, float cy, float w, float h) {
    ClipMask m;
    m.type = type;
    m.name = defaultMaskName(type);
    m.posX.v = cx;
    m.posY.v = cy;
    m.width.v = w;
    m.height.v = h;
    // The shorter side sets radii and feather: a 400 x 300 mask gets radii 150 and 75 and, unless
    // it is a gradient, a feather of 12.
    const float small = std::min(w, h);
    m.outerRadius.v = 0.5f * small;
    m.innerRadius.v = 0.25f * small;
    m.path.value = makeRectPath(cx, cy, w, h);
    m.gx0.v = cx - 0.5f * w;
    m.gy0.v = cy;
    m.gx1.v = cx + 0.5f * w;
    m.gy1.v = cy;
    // The linear gradient keeps the ends set above, left edge to right edge at mid height. The
    // radial one starts at the centre and reaches half the longer side, 200 for 400 x 300.
    if (type == 6) {
        m.gx0.v = cx;
        m.gx1.v = cx + 0.5f * std::max(w, h);
        m.feather.v = 0.0f;
    } else if (type == 5) {
        m.feather.v = 0.0f;
    } else {
        m.feather.v = 0.04f * small;
    }
    return m;
}

bool masksAnimated(const std::vector<ClipMask>& masks) {
    for (const ClipMask& m : masks)
        if (!m.path.keys.empty() || anyTrackHasKeys(m)) return true;
    return false;
}

nlohmann::json masksToJson(const std::vector<ClipMask>& masks) {
    nlohmann::json arr = nlohmann::json::array();
    for (const ClipMask& m : masks) {
        nlohmann::json o = nlohmann::json::object();
        o["name"] = m.name;
        o["type"] = m.type;
        o["mode"] = m.mode;
        o["inverted"] = m.inverted;
        o["enabled"] = m.enabled;
        o["path"] = pathTrackToJson(m.path);
        o["a"] = animatedTracksToJson(m);
        arr.push_back(std::move(o));
    }
    return arr;
}

void masksFromJson(const nlohmann::json& j, std::vector<ClipMask>& masks) {
    masks.clear();
    if (!j.is_array()) return;
    for (const nlohmann::json& e : j) {
        ClipMask m;
        // Raises the type error for an element that is not an object, so the lookups below work on
        // objects.
        m.name = e.value("name", m.name);
        m.type = jsonread::clampedInt(e, "type", m.type, 0, 6);
        m.mode = jsonread::clampedInt(e, "mode", m.mode, 0, 6);
        m.inverted = e.value("inverted", m.inverted);
        m.enabled = e.value("enabled", m.enabled);
        if (auto p = e.find("path"); p != e.end()) pathTrackFromJson(*p, m.path);
        if (auto a = e.find("a"); a != e.end()) animatedTracksFromJson(*a, m);
        masks.push_back(std::move(m));
    }
}

uint64_t contentHash(const std::vector<ClipMask>& masks) { return contentHashJson(masksToJson(masks)); }
