// The clip object of the timeline JSON.
#include <algorithm>
#include <string>

#include "grade/grade_json.h"
#include "graphics/clip_masks.h"
#include "graphics/graphics_json.h"
#include "graphics/json_read.h"
#include "timeline/fx_stash_json.h"
#include "timeline/timeline_json.h"

using nlohmann::json;
using jsonread::entry;
using jsonread::readBool;
using jsonread::readDouble;
using jsonread::readFloat;
using jsonread::readIf;
using jsonread::readInt;
using jsonread::readInt64;
using jsonread::readText;

namespace {

// Decides whether clipToJson writes the tracker: yes once it has samples, a mode other than one
// point, or a first point moved off the default 0.5, 0.5. When the key is left out, the reader's
// fresh Clip supplies a default tracker.
bool trackerWorthWriting(const ClipTracker& t) {
    return !t.pts.empty() || t.mode != 0 || t.px[0] != 0.5f || t.py[0] != 0.5f;
}

}  // namespace

// The entries up to "params" are written for every clip, the later ones only when they apply.
// clipFromJson starts from a fresh Clip, so a key left out here comes back as that field's
// default. Changing a default in Clip therefore changes how stored clips without the key read.
json clipToJson(const Clip& c) {
    json o = json::object();
    o["id"] = c.id;
    o["path"] = c.path;
    o["name"] = c.name;
    o["still"] = c.still;
    o["hasAudio"] = c.hasAudio;
    o["srcFps"] = json::array({c.srcFps.num, c.srcFps.den});
    o["srcDuration"] = c.srcDuration;
    o["srcW"] = c.srcW;
    o["srcH"] = c.srcH;
    o["start"] = c.start;
    o["length"] = c.length;
    o["srcIn"] = c.srcIn;
    o["speed"] = static_cast<double>(c.speed);
    o["reverse"] = c.reverse;
    o["ramp"] = c.ramp;
    o["adjustment"] = c.adjustment;
    o["fxStash"] = fxStashToJson(c.fxStash);
    o["rampOffset"] = c.rampOffset;
    o["graded"] = c.graded;
    o["fit"] = c.fit;
    o["blend"] = c.blend;
    o["maskShape"] = c.maskShape;
    o["maskMode"] = c.maskMode;
    o["maskInvert"] = c.maskInvert;
    o["fadeIn"] = c.fadeIn;
    o["fadeOut"] = c.fadeOut;
    o["muted"] = c.muted;
    o["color"] = c.color;
    json ramp = json::array();
    for (const RampPoint& p : c.rampPts) ramp.push_back(json::array({p.t, static_cast<double>(p.speed), p.ease}));
    o["rampPts"] = std::move(ramp);
    json params = json::object();
    // The key is the ClipParam index as text, "0" for opacity to "12" for volume, so the enum's
    // numbers are part of the stored format; renumbering it would hand stored keys to other
    // parameters.
    for (int i = 0; i < kClipParamCount; ++i) params[std::to_string(i)] = keyTrackToJson(c.params[i]);
    o["params"] = std::move(params);

    if (c.graded) o["grade"] = gradeToJsonValue(*c.grade);
    if (!c.gradeAnim.empty()) {
        json anim = json::object();
        for (const auto& [path, track] : c.gradeAnim) anim[path] = keyTrackToJson(track);
        o["gradeAnim"] = std::move(anim);
    }
    if (c.key.on) o["key"] = clipKeyToJson(c.key);
    if (trackerWorthWriting(c.tracker)) o["tracker"] = clipTrackerToJson(c.tracker);
    if (c.pinOn) {
        json pin = json::array();
        for (const KeyTrack& t : c.pin) pin.push_back(keyTrackToJson(t));
        o["pin"] = std::move(pin);
    }
    if (c.audio) o["audio"] = true;
    if (c.caption) {
        o["caption"] = true;
        o["text"] = c.text;
        o["anchor"] = c.anchor;
        // The style is left out when the clip follows its track, because the reader takes the
        // key's mere presence as ownStyle.
        if (c.ownStyle) o["style"] = captionStyleToJson(*c.style);
        if (!c.words.empty()) {
            json words = json::array();
            for (float w : c.words) words.push_back(static_cast<double>(w));
            o["words"] = std::move(words);
        }
    }
    if (c.gfx->kind != kGraphicsNone) o["gfx"] = graphicsToJson(*c.gfx);
    if (!c.masks.empty()) o["masks"] = masksToJson(c.masks);
    if (c.masksLimitGrade) o["masksLimitGrade"] = true;
    if (c.matte != 0) o["matte"] = c.matte;
    if (c.comp != 0) o["comp"] = c.comp;
    if (c.parent != 0) {
        o["parent"] = c.parent;
        const Mat2D& m = c.parentBind;
        o["parentBind"] = json::array({static_cast<double>(m.a), static_cast<double>(m.b), static_cast<double>(m.c),
                                       static_cast<double>(m.d), static_cast<double>(m.tx),
                                       static_cast<double>(m.ty)});
    }
    if (!c.classes.empty()) o["classes"] = c.classes;
    return o;
}

void clipFromJson(const json& j, Clip& c) {
    c = Clip();
    // The starting length is one frame, not the zero of a fresh Clip, which would make end() equal
    // start when the object gives no length.
    c.length = 1;
    jsonread::requireObject(j);
    readInt(j, "id", c.id);
    readText(j, "path", c.path);
    readText(j, "name", c.name);
    readBool(j, "still", c.still);
    readBool(j, "hasAudio", c.hasAudio);
    readIf(j, "srcFps", [&](const json& v) {
        c.srcFps.num = jsonInt32(entry(v, 0));
        c.srcFps.den = jsonInt32(entry(v, 1));
    });
    readDouble(j, "srcDuration", c.srcDuration);
    readInt(j, "srcW", c.srcW);
    readInt(j, "srcH", c.srcH);
    readInt64(j, "start", c.start);
    readInt64(j, "length", c.length);
    readDouble(j, "srcIn", c.srcIn);
    readFloat(j, "speed", c.speed);
    readBool(j, "reverse", c.reverse);
    readBool(j, "ramp", c.ramp);
    readBool(j, "adjustment", c.adjustment);
    readIf(j, "fxStash", [&](const json& v) { fxStashFromJson(v, c.fxStash); });
    readDouble(j, "rampOffset", c.rampOffset);
    readBool(j, "graded", c.graded);
    // The name tables end at these bounds; other values would index past them.
    c.fit = jsonread::clampedInt(j, "fit", c.fit, 0, 3);
    c.blend = jsonread::clampedInt(j, "blend", c.blend, 0, 7);
    c.maskShape = jsonread::clampedInt(j, "maskShape", c.maskShape, 0, 3);
    readInt(j, "maskMode", c.maskMode);
    readBool(j, "maskInvert", c.maskInvert);
    readInt64(j, "fadeIn", c.fadeIn);
    readInt64(j, "fadeOut", c.fadeOut);
    readBool(j, "muted", c.muted);
    // Read as unsigned because an opaque label colour has its top byte at 255: 0xff8a5a2a is
    // 4287257130, past the int32 limit of 2147483647.
    readIf(j, "color", [&](const json& v) { c.color = jsonUint32(v); });

    readIf(j, "rampPts", [&](const json& list) {
        for (const json& row : list) {
            RampPoint p;
            p.t = jsonDouble(entry(row, 0));
            p.speed = jsonFloat(entry(row, 1));
            p.ease = jsonInt32(entry(row, 2));
            c.rampPts.push_back(p);
        }
    });
    readIf(j, "params", [&](const json& params) {
        if (!params.is_object()) return;
        // Only the indexes 0 to 12 are looked up, so other keys are ignored, and a parameter
        // without an entry keeps its track from defaultParams.
        for (int i = 0; i < kClipParamCount; ++i)
            if (auto it = params.find(std::to_string(i)); it != params.end()) keyTrackFromJson(*it, c.params[i]);
    });
    // Relies on "graded" having been read above: an ungraded clip skips a stored grade and keeps
    // the default one. write() gives this clip a grade of its own to fill.
    if (c.graded) readIf(j, "grade", [&](const json& g) { gradeFromJsonValue(g, c.grade.write()); });
    readIf(j, "gradeAnim", [&](const json& anim) {
        if (!anim.is_object()) return;
        for (auto it = anim.begin(); it != anim.end(); ++it) {
            KeyTrack track;
            keyTrackFromJson(it.value(), track);
            c.gradeAnim[it.key()] = std::move(track);
        }
    });
    readIf(j, "key", [&](const json& k) { clipKeyFromJson(k, c.key); });
    readIf(j, "tracker", [&](const json& t) { clipTrackerFromJson(t, c.tracker); });
    readIf(j, "pin", [&](const json& pin) {
        // Eight tracks or nothing: any other count leaves the pin off and its tracks at their
        // defaults. A full list switches the pin on, matching the writer, which stores it only
        // while the pin is on.
        if (!pin.is_array() || pin.size() != 8) return;
        c.pinOn = true;
        for (size_t i = 0; i < 8; ++i) keyTrackFromJson(pin[i], c.pin[i]);
    });

    readBool(j, "audio", c.audio);
    readBool(j, "caption", c.caption);
    readText(j, "text", c.text);
    readInt(j, "anchor", c.anchor);
    readIf(j, "style", [&](const json& s) {
        // No flag is stored for this; the key's presence sets it. The style being filled is a
        // fresh default, so absent keys give the default look, and captionStyleFromJson holds the
        // numbers to their ranges.
        c.ownStyle = true;
        captionStyleFromJson(s, c.style.write());
    });
    readIf(j, "words", [&](const json& words) {
        // Entries that are not numbers are dropped and later ones move up: [0.0, null, 0.8] gives
        // two words, at 0.0 and 0.8.
        if (!words.is_array()) return;
        for (const json& w : words)
            if (w.is_number()) c.words.push_back(jsonFloat(w));
    });

    readIf(j, "gfx", [&](const json& g) { graphicsFromJson(g, c.gfx.write()); });
    readIf(j, "masks", [&](const json& m) { masksFromJson(m, c.masks); });
    readBool(j, "masksLimitGrade", c.masksLimitGrade);
    c.matte = jsonread::clampedInt(j, "matte", c.matte, 0, 4);
    readInt(j, "comp", c.comp);
    readInt(j, "parent", c.parent);
    readText(j, "classes", c.classes);
    readIf(j, "parentBind", [&](const json& m) {
        // Six entries in the writer's order, a, b, c, d, tx, ty; with any other count the matrix
        // stays at its default.
        if (!m.is_array() || m.size() != 6) return;
        c.parentBind = Mat2D{jsonFloat(m[0]), jsonFloat(m[1]), jsonFloat(m[2]),
                             jsonFloat(m[3]), jsonFloat(m[4]), jsonFloat(m[5])};
    });
}
