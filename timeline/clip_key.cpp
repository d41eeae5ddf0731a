/*
 * Reads and writes the JSON of a clip's keyer and tracker settings and finds the tracked sample of
 * a frame. Both readers reset their record and then fill it key by key, so an absent key leaves
 * the default in place. The tracker reader accepts two forms of its keys, while the writer
 * produces just one. Lookup is a binary search, so the samples must stay sorted by frame.
 */
#include "timeline/clip_key.h"

#include "graphics/json_read.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

using nlohmann::json;

template <typename T>
void readIf(const json& j, const char* key, T& field) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if constexpr (std::is_same_v<T, float>) readJsonFloat(*it, field);
    else if constexpr (std::is_same_v<T, double>) readJsonDouble(*it, field);
    else field = it->template get<T>();
}

// A frame written as an integer is taken as it is; a floating-point one is
// truncated toward zero, held inside the range an int64 can carry.
int64_t frameOf(const json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    double f = v.get<double>();
    // Must come before the clamp, which would pass a NaN through to the cast, where it has no
    // defined result. The bounds below stay inside int64's limit of about 9.22e18, so the cast
    // cannot overflow; 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(f)) return 0;
    f = std::clamp(f, -4.0e18, 4.0e18);
    return static_cast<int64_t>(f);
}

} // namespace

// Written out member by member, so a new field has to be added here too or a move would lose it.
// The self check matters because moving a vector onto itself may empty it.
ClipTracker& ClipTracker::operator=(ClipTracker&& o) noexcept {
    if (this == &o) return *this;
    mode = o.mode;
    px = o.px;
    py = o.py;
    size = o.size;
    search = o.search;
    ref = o.ref;
    pts = std::move(o.pts);
    return *this;
}

const TrackSample* ClipTracker::sampleAt(int64_t frame) const {
    // Finds the first sample at or after the frame, then accepts it only on an exact match. With
    // samples at 3, 5 and 9, asking for 5 returns the second, while 6 lands on 9 and gives null.
    // The pointer leads into pts and holds until that vector changes.
    auto it = std::lower_bound(pts.begin(), pts.end(), frame,
                               [](const TrackSample& s, int64_t f) { return s.frame < f; });
    return it != pts.end() && it->frame == frame ? &*it : nullptr;
}

void clipKeyFromJson(const json& j, ClipKey& k) {
    k = ClipKey();
    readIf(j, "on", k.on);
    readIf(j, "type", k.type);
    readIf(j, "mode", k.mode);
    readIf(j, "invert", k.invert);
    auto c = j.find("color");
    if (c != j.end() && c->is_array() && c->size() >= 3)
        for (size_t i = 0; i < 3; ++i) readJsonFloat((*c)[i], k.color[i]);
    readIf(j, "tolerance", k.tolerance);
    readIf(j, "softness", k.softness);
    readIf(j, "lumLo", k.lumLo);
    readIf(j, "lumHi", k.lumHi);
    readIf(j, "lumSoft", k.lumSoft);
    readIf(j, "hue", k.hue);
    readIf(j, "hueWidth", k.hueWidth);
    readIf(j, "hueSoft", k.hueSoft);
    readIf(j, "satLo", k.satLo);
    readIf(j, "satHi", k.satHi);
    readIf(j, "satSoft", k.satSoft);
    readIf(j, "qLumLo", k.qLumLo);
    readIf(j, "qLumHi", k.qLumHi);
    readIf(j, "qLumSoft", k.qLumSoft);
    readIf(j, "choke", k.choke);
    readIf(j, "blur", k.blur);
    readIf(j, "despill", k.despill);
}

json clipKeyToJson(const ClipKey& k) {
    json j;
    j["on"] = k.on;
    j["type"] = k.type;
    j["mode"] = k.mode;
    j["invert"] = k.invert;
    j["color"] = json::array({k.color[0], k.color[1], k.color[2]});
    j["tolerance"] = k.tolerance;
    j["softness"] = k.softness;
    j["lumLo"] = k.lumLo;
    j["lumHi"] = k.lumHi;
    j["lumSoft"] = k.lumSoft;
    j["hue"] = k.hue;
    j["hueWidth"] = k.hueWidth;
    j["hueSoft"] = k.hueSoft;
    j["satLo"] = k.satLo;
    j["satHi"] = k.satHi;
    j["satSoft"] = k.satSoft;
    j["qLumLo"] = k.qLumLo;
    j["qLumHi"] = k.qLumHi;
    j["qLumSoft"] = k.qLumSoft;
    j["choke"] = k.choke;
    j["blur"] = k.blur;
    j["despill"] = k.despill;
    return j;
}

void clipTrackerFromJson(const json& j, ClipTracker& t) {
    t = ClipTracker();
    bool two = false;
    readIf(j, "two", two);
    auto mode = j.find("mode");
    // "mode" decides when present, with 7 held to 2; without it, a true "two" means two points and
    // otherwise one.
    t.mode = mode != j.end() ? std::clamp(mode->get<int32_t>(), 0, 2) : (two ? 1 : 0);

    auto px = j.find("px");
    if (px != j.end() && px->is_array() && px->size() == 4) {
        for (size_t i = 0; i < 4; ++i) readJsonFloat((*px)[i], t.px[i]);
        // Missing entries of a short "py" count as null and fail the read with
        // the library's type message, never reading past its end; anything
        // but an array raises the library's error too.
        auto py = j.find("py");
        if (py != j.end())
            for (size_t i = 0; i < 4; ++i) jsonread::readEntryFloat(*py, i, t.py[i]);
    } else {
        // Without a four-entry "px", these separate keys fill the first two points; the other two
        // keep their defaults.
        readIf(j, "ax", t.px[0]);
        readIf(j, "ay", t.py[0]);
        readIf(j, "bx", t.px[1]);
        readIf(j, "by", t.py[1]);
    }
    readIf(j, "size", t.size);
    readIf(j, "search", t.search);
    readIf(j, "ref", t.ref);

    auto pts = j.find("pts");
    if (pts != j.end() && pts->is_array()) {
        for (const json& row : *pts) {
            if (!row.is_array() || row.size() < 6) continue;
            TrackSample s;
            s.frame = frameOf(row[0]);
            readJsonFloat(row[1], s.x[0]);
            readJsonFloat(row[2], s.y[0]);
            readJsonFloat(row[3], s.x[1]);
            readJsonFloat(row[4], s.y[1]);
            readJsonFloat(row[5], s.score);
            // Six entries carry the frame, two points and the score; the other two points are read
            // only from ten entries on and otherwise stay 0. The score keeps sixth place in both
            // layouts, so clipTrackerToJson must hold to that order.
            if (row.size() >= 10) {
                readJsonFloat(row[6], s.x[2]);
                readJsonFloat(row[7], s.y[2]);
                readJsonFloat(row[8], s.x[3]);
                readJsonFloat(row[9], s.y[3]);
            }
            t.pts.push_back(s);
        }
    }
}

json clipTrackerToJson(const ClipTracker& t) {
    json j;
    j["mode"] = t.mode;
    j["px"] = json::array({t.px[0], t.px[1], t.px[2], t.px[3]});
    j["py"] = json::array({t.py[0], t.py[1], t.py[2], t.py[3]});
    j["size"] = t.size;
    j["search"] = t.search;
    j["ref"] = t.ref;
    json pts = json::array();
    for (const TrackSample& s : t.pts)
        pts.push_back(json::array({s.frame, s.x[0], s.y[0], s.x[1], s.y[1], s.score, s.x[2], s.y[2], s.x[3], s.y[3]}));
    j["pts"] = std::move(pts);
    return j;
}
