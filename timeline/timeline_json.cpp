/*
 * Turns a Timeline into JSON and back. Both directions go down from the timeline to its tracks,
 * transitions and markers, and hand clips and caption styles to their own converters. Reading
 * fills a fresh Timeline and then restores the rules the edits rely on: clips and tracks in order,
 * the id counter past the ids in use, transitions fixed. An exception on the way discards the
 * fresh value, so the caller's timeline changes only after a complete read.
 */
#include "timeline/timeline_json.h"

#include <algorithm>
#include <exception>

#include "graphics/json_read.h"

using nlohmann::json;
using jsonread::entry;
using jsonread::readEntryFloat;
using jsonread::readBool;
using jsonread::readFloat;
using jsonread::readIf;
using jsonread::readInt;
using jsonread::readInt64;
using jsonread::readText;

namespace {

// A list member: its value walked as the library walks any value (array
// elements, object member values, null as nothing, a scalar as itself).
template <typename Each>
void forEachListed(const json& o, const char* key, Each&& each) {
    readIf(o, key, [&](const json& list) {
        for (const json& e : list) each(e);
    });
}

json trackToJson(const Track& t) {
    json o = json::object();
    o["id"] = t.id;
    o["name"] = t.name;
    o["visible"] = t.visible;
    o["locked"] = t.locked;
    o["mute"] = t.mute;
    o["opacity"] = static_cast<double>(t.opacity);
    o["parent"] = t.parent;
    o["kind"] = t.kind;
    o["gain"] = static_cast<double>(t.gain);
    // Only captions tracks use the style, so other tracks are written without it.
    if (t.kind == kTrackCaptions) o["style"] = captionStyleToJson(t.style);
    json clips = json::array();
    for (const Clip& c : t.clips) clips.push_back(clipToJson(c));
    o["clips"] = std::move(clips);
    return o;
}

json transitionToJson(const Transition& t) {
    json o = json::object();
    o["id"] = t.id;
    o["a"] = t.a;
    o["b"] = t.b;
    o["type"] = t.type;
    o["duration"] = t.duration;
    o["ease"] = t.ease;
    o["angle"] = static_cast<double>(t.angle);
    o["softness"] = static_cast<double>(t.softness);
    o["color"] = json::array({static_cast<double>(t.color[0]), static_cast<double>(t.color[1]),
                              static_cast<double>(t.color[2])});
    o["cx"] = static_cast<double>(t.cx);
    o["cy"] = static_cast<double>(t.cy);
    o["reverse"] = t.reverse;
    return o;
}

Track trackFromJson(const json& j) {
    jsonread::requireObject(j);
    Track t;
    readInt(j, "id", t.id);
    readText(j, "name", t.name);
    readBool(j, "visible", t.visible);
    readBool(j, "locked", t.locked);
    readBool(j, "mute", t.mute);
    readFloat(j, "opacity", t.opacity);
    readInt(j, "parent", t.parent);
    // The current value goes in as the default, and the bounds 0 and 2 are the range of track
    // kinds.
    t.kind = jsonread::clampedInt(j, "kind", t.kind, 0, 2);
    readFloat(j, "gain", t.gain);
    readIf(j, "style", [&](const json& s) { captionStyleFromJson(s, t.style); });
    forEachListed(j, "clips", [&](const json& e) {
        Clip c;
        clipFromJson(e, c);
        // A clip of another kind than its track is dropped.
        if (c.trackKind() == t.kind) t.clips.push_back(std::move(c));
    });
    // The order of clips in the input is not relied on; Track needs them sorted by start.
    t.sortClips();
    return t;
}

Transition transitionFromJson(const json& j) {
    jsonread::requireObject(j);
    Transition t;
    readInt(j, "id", t.id);
    readInt(j, "a", t.a);
    readInt(j, "b", t.b);
    // The transition names and programs end at 6.
    t.type = jsonread::clampedInt(j, "type", t.type, 0, 6);
    readInt64(j, "duration", t.duration);
    readInt(j, "ease", t.ease);
    readFloat(j, "angle", t.angle);
    readFloat(j, "softness", t.softness);
    readIf(j, "color", [&](const json& c) {
        for (size_t i = 0; i < 3; ++i) readEntryFloat(c, i, t.color[i]);
    });
    readFloat(j, "cx", t.cx);
    readFloat(j, "cy", t.cy);
    readBool(j, "reverse", t.reverse);
    return t;
}

Marker markerFromJson(const json& j) {
    jsonread::requireObject(j);
    Marker m;
    readInt64(j, "f", m.f);
    readText(j, "name", m.name);
    // Read as unsigned 32 bits: an opaque colour has its top byte set, so the default 0xff30c0ff
    // is 4281385215, more than a signed 32-bit integer holds.
    readIf(j, "color", [&](const json& v) { m.color = jsonUint32(v); });
    return m;
}

// Appends to the lists of t and leaves it half filled when something throws, so it must be given a
// fresh Timeline that can be thrown away.
void readTimeline(const json& j, Timeline& t) {
    jsonread::requireObject(j);
    readText(j, "name", t.name);
    readInt(j, "width", t.width);
    readInt(j, "height", t.height);
    readInt(j, "compId", t.compId);
    readInt64(j, "length", t.length);
    readIf(j, "background", [&](const json& b) {
        // A background that is not an array of exactly four is passed over and the transparent
        // default stays, unlike a short fps array, which fails the whole read.
        if (!b.is_array() || b.size() != 4) return;
        for (size_t i = 0; i < 4; ++i) readJsonFloat(b[i], t.background[i]);
    });
    readIf(j, "scripts", [&](const json& s) {
        jsonread::requireObject(s);
        readText(s, "css", t.css);
        readText(s, "js", t.js);
        readText(s, "py", t.py);
        readBool(s, "cssOn", t.cssOn);
        readBool(s, "jsOn", t.jsOn);
        readBool(s, "pyOn", t.pyOn);
    });
    readIf(j, "fps", [&](const json& f) {
        // A short array fails as a short "srcFps" does, never reading past it.
        t.frameRate.num = jsonInt32(entry(f, 0));
        t.frameRate.den = jsonInt32(entry(f, 1));
    });
    readInt64(j, "in", t.in);
    readInt64(j, "out", t.out);
    readInt(j, "nextId", t.nextId);
    forEachListed(j, "tracks", [&](const json& e) { t.tracks.push_back(trackFromJson(e)); });
    forEachListed(j, "transitions", [&](const json& e) { t.transitions.push_back(transitionFromJson(e)); });
    forEachListed(j, "markers", [&](const json& e) { t.markers.push_back(markerFromJson(e)); });

    // Puts the tracks in the order that addTrack and moveTrack keep. The sort is stable, so layers
    // of one kind keep their stacking: V1, C1, A1, V2 becomes A1, V1, V2, C1.
    auto rank = [](const Track& tr) { return tr.kind == kTrackAudio ? 0 : (tr.kind == kTrackVideo ? 1 : 2); };
    std::stable_sort(t.tracks.begin(), t.tracks.end(),
                     [&](const Track& x, const Track& y) { return rank(x) < rank(y); });
    // Both calls look across the whole document, so they come after the tracks and transitions are
    // read and sorted. A stored nextId of 5 beside a clip with id 9 would otherwise hand out 9 a
    // second time.
    t.claimPresentIds();
    t.fixTransitions();
}

}  // namespace

json timelineToJson(const Timeline& t) {
    json o = json::object();
    o["name"] = t.name;
    o["width"] = t.width;
    o["height"] = t.height;
    o["compId"] = t.compId;
    o["length"] = t.length;
    o["background"] = json::array({static_cast<double>(t.background[0]), static_cast<double>(t.background[1]),
                                   static_cast<double>(t.background[2]), static_cast<double>(t.background[3])});
    // Without any script text the key is left out, and with it the three switches.
    if (!t.css.empty() || !t.js.empty() || !t.py.empty())
        o["scripts"] = {{"css", t.css}, {"js", t.js}, {"py", t.py},
                        {"cssOn", t.cssOn}, {"jsOn", t.jsOn}, {"pyOn", t.pyOn}};
    // Stored as numerator and denominator, because a rate such as 30000/1001 has no exact decimal
    // form.
    o["fps"] = json::array({t.frameRate.num, t.frameRate.den});
    o["in"] = t.in;
    o["out"] = t.out;
    o["nextId"] = t.nextId;
    json tracks = json::array();
    for (const Track& tr : t.tracks) tracks.push_back(trackToJson(tr));
    o["tracks"] = std::move(tracks);
    json transitions = json::array();
    for (const Transition& tr : t.transitions) transitions.push_back(transitionToJson(tr));
    o["transitions"] = std::move(transitions);
    json markers = json::array();
    // Three pairs that each begin with a string make the JSON library build an object here, not a
    // nested array.
    for (const Marker& m : t.markers) markers.push_back({{"f", m.f}, {"name", m.name}, {"color", m.color}});
    o["markers"] = std::move(markers);
    return o;
}

// Exceptions end here: callers get false and, when error is given, the exception's text.
bool timelineFromJson(const json& j, Timeline& timeline, std::string* error) {
    Timeline fresh;
    try {
        readTimeline(j, fresh);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    // Replaces the whole document, so pointers to its former tracks and clips no longer hold.
    timeline = std::move(fresh);
    return true;
}
