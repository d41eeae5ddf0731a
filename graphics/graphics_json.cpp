/*
 * Converts a layer's graphics to JSON and back, derives its content hash from that JSON and
 * decides whether the layer changes over time. Plain members are written under their own keys and
 * keyframe tracks under "a", with nested elements handled by their own writer and reader. Readers
 * start from the target's current values, so an absent plain member keeps its value, and
 * enumerated numbers are clamped into range. Within a text or shape the "a" object is read after
 * the nested elements, because its prefixed keys override theirs.
 */
#include "graphics/graphics_json.h"

#include <cmath>

#include "graphics/animated_tracks.h"
#include "graphics/clip_masks.h"
#include "graphics/content_hash.h"
#include "graphics/json_read.h"
#include "graphics/text_length.h"
#include "render/style/text_style.h"

using nlohmann::json;
using jsonread::clampedInt;
using jsonread::floatOr;
using jsonread::intOr;

namespace {

json textToJson(const GfxText& t) {
    json o = json::object();
    o["text"] = t.text;
    o["style"] = textStyleToJson(t.style);
    o["boxMode"] = t.boxMode;
    o["vAlign"] = t.vAlign;
    o["boxAnchor"] = t.boxAnchor;
    o["clip"] = t.clip;
    o["minFit"] = static_cast<double>(t.minFit);
    o["strokeOverFill"] = t.strokeOverFill;
    o["grouping"] = t.grouping;
    // The animators' and highlights' tracks live in their own elements.
    o["a"] = animatedTracksToJson(t, {"anim", "hl"});
    json anims = json::array();
    for (const TextAnimator& a : t.animators) anims.push_back(animatorToJson(a));
    o["animators"] = std::move(anims);
    json hls = json::array();
    for (const TextHighlight& h : t.highlights) hls.push_back(highlightToJson(h));
    o["highlights"] = std::move(hls);
    return o;
}

json effectsToJson(const GfxEffects& e) {
    json o = json::object();
    o["shadow"] = e.shadow;
    o["glow"] = e.glow;
    o["wiggle"] = e.wiggle;
    o["wigSeed"] = e.wigSeed;
    o["motionBlur"] = e.motionBlur;
    o["shutterAngle"] = static_cast<double>(e.shutterAngle);
    o["shutterPhase"] = static_cast<double>(e.shutterPhase);
    o["samples"] = e.samples;
    o["a"] = animatedTracksToJson(e);
    return o;
}

// Starts from a default selector. Unlike the public element readers it has no object test, so a
// value that is not an object raises the type error at the first clampedInt.
TextSelector selectorFromJson(const json& s) {
    TextSelector sel;
    sel.type = clampedInt(s, "type", sel.type, 0, 1);
    sel.on = s.value("on", sel.on);
    sel.mode = clampedInt(s, "mode", sel.mode, 0, 5);
    sel.basedOn = clampedInt(s, "basedOn", sel.basedOn, 0, 3);
    sel.units = clampedInt(s, "units", sel.units, 0, 1);
    sel.shape = clampedInt(s, "shape", sel.shape, 0, 5);
    sel.randomize = s.value("randomize", sel.randomize);
    sel.seed = intOr(s, "seed", sel.seed);
    sel.lockDims = s.value("lockDims", sel.lockDims);
    if (auto a = s.find("a"); a != s.end()) animatedTracksFromJson(*a, sel);
    return sel;
}

void textFromJson(const json& t, GfxText& text) {
    text.text = t.value("text", text.text);
    // Applied straight after reading, so the rest of the program gets the text already held to the
    // layer limit, however long the document's string was.
    holdToTextLayerLength(text.text);
    if (auto st = t.find("style"); st != t.end()) textStyleFromJson(*st, text.style);
    text.boxMode = clampedInt(t, "boxMode", text.boxMode, 0, 3);
    text.vAlign = clampedInt(t, "vAlign", text.vAlign, 0, 3);
    text.boxAnchor = clampedInt(t, "boxAnchor", text.boxAnchor, 0, 8);
    text.clip = t.value("clip", text.clip);
    text.minFit = floatOr(t, "minFit", text.minFit);
    text.strokeOverFill = t.value("strokeOverFill", text.strokeOverFill);
    text.grouping = clampedInt(t, "grouping", text.grouping, 0, 3);
    // Cleared before the lookups, so a document without these keys ends with empty lists rather
    // than the target's earlier entries.
    text.animators.clear();
    text.highlights.clear();
    // Lists iterate as the library iterates any value: array elements, object
    // member values, a lone scalar as one element, null as nothing.
    if (auto list = t.find("animators"); list != t.end())
        for (const json& e : *list) {
            // A fresh record for each element, so nothing carries over from the one before.
            // animatorFromJson ignores a value that is not an object, so such an element still
            // adds a default animator: "animators": 5 gives a list of one.
            TextAnimator a;
            animatorFromJson(e, a);
            text.animators.push_back(std::move(a));
        }
    if (auto list = t.find("highlights"); list != t.end())
        for (const json& e : *list) {
            TextHighlight h;
            highlightFromJson(e, h);
            text.highlights.push_back(std::move(h));
        }
    // Read last: prefixed animator and highlight keys here win over the
    // elements' own tracks.
    if (auto a = t.find("a"); a != t.end()) animatedTracksFromJson(*a, text);
}

// A value that is not an object raises the type error at the first member, so "fx": null fails
// while an absent "fx" keeps the defaults.
void effectsFromJson(const json& f, GfxEffects& e) {
    e.shadow = f.value("shadow", e.shadow);
    e.glow = f.value("glow", e.glow);
    e.wiggle = f.value("wiggle", e.wiggle);
    e.wigSeed = intOr(f, "wigSeed", e.wigSeed);
    e.motionBlur = f.value("motionBlur", e.motionBlur);
    e.shutterAngle = floatOr(f, "shutterAngle", e.shutterAngle);
    e.shutterPhase = floatOr(f, "shutterPhase", e.shutterPhase);
    // Held to 2 through 64: a stored 1 becomes 2 and 500 becomes 64.
    e.samples = clampedInt(f, "samples", e.samples, 2, 64);
    if (auto a = f.find("a"); a != f.end()) animatedTracksFromJson(*a, e);
}

}  // namespace

json selectorToJson(const TextSelector& s) {
    json o = json::object();
    o["type"] = s.type;
    o["on"] = s.on;
    o["mode"] = s.mode;
    o["basedOn"] = s.basedOn;
    o["units"] = s.units;
    o["shape"] = s.shape;
    o["randomize"] = s.randomize;
    o["seed"] = s.seed;
    o["lockDims"] = s.lockDims;
    o["a"] = animatedTracksToJson(s);
    return o;
}

json animatorToJson(const TextAnimator& a) {
    json o = json::object();
    o["name"] = a.name;
    o["on"] = a.on;
    o["props"] = a.props;
    // Selector tracks are left out here because selectorToJson writes them with each selector.
    // animatorFromJson passes the same exclusion, and the two must stay matched.
    o["a"] = animatedTracksToJson(a, {"sel"});
    json sels = json::array();
    for (const TextSelector& s : a.selectors) sels.push_back(selectorToJson(s));
    o["selectors"] = std::move(sels);
    return o;
}

json highlightToJson(const TextHighlight& h) {
    json o = json::object();
    o["name"] = h.name;
    o["on"] = h.on;
    o["top"] = h.top;
    o["bottom"] = h.bottom;
    o["unit"] = h.unit;
    o["dir"] = h.dir;
    o["order"] = h.order;
    o["front"] = h.front;
    o["a"] = animatedTracksToJson(h);
    return o;
}

json paintToJson(const GfxPaint& p) {
    json o = json::object();
    o["on"] = p.on;
    o["type"] = p.type;
    o["a"] = animatedTracksToJson(p);
    return o;
}

json shapeToJson(const GfxShape& s) {
    json o = json::object();
    o["name"] = s.name;
    o["type"] = s.type;
    o["visible"] = s.visible;
    o["evenOdd"] = s.evenOdd;
    o["fill"] = paintToJson(s.fill);
    // The stroke is written inline and has no "a" of its own, unlike the paint nested in it.
    json st = json::object();
    st["on"] = s.stroke.on;
    st["paint"] = paintToJson(s.stroke.paint);
    st["cap"] = s.stroke.cap;
    st["join"] = s.stroke.join;
    st["miter"] = static_cast<double>(s.stroke.miter);
    st["dashed"] = s.stroke.dashed;
    o["stroke"] = std::move(st);
    o["trim"] = s.trim;
    o["roundCorners"] = s.roundCorners;
    o["wiggle"] = s.wiggle;
    o["wigSeed"] = s.wigSeed;
    o["zigzag"] = s.zigzag;
    o["zigSmooth"] = s.zigSmooth;
    o["repeat"] = s.repeat;
    o["repAbove"] = s.repAbove;
    o["path"] = pathTrackToJson(s.path);
    // No exclusion list here, so fill and stroke tracks also go out as prefixed keys besides those
    // in the paint objects. shapeFromJson lets these win, so code that edits the JSON has to
    // change both places.
    o["a"] = animatedTracksToJson(s);
    return o;
}

json graphicsToJson(const Graphics& g) {
    json o = json::object();
    o["kind"] = g.kind;
    o["xf"] = animatedTracksToJson(g.xf);
    // Text of a layer of another kind is not written, so it is lost in a round trip and does not
    // affect the content hash. Shapes and effects are written for all kinds.
    if (g.kind == kGraphicsText) o["text"] = textToJson(g.text);
    json shapes = json::array();
    for (const GfxShape& s : g.shapes) shapes.push_back(shapeToJson(s));
    o["shapes"] = std::move(shapes);
    o["fx"] = effectsToJson(g.fx);
    return o;
}

void animatorFromJson(const json& j, TextAnimator& a) {
    if (!j.is_object()) return;
    a.name = j.value("name", a.name);
    a.on = j.value("on", a.on);
    // Goes through jsonUint32 rather than clampedInt, as props is an unsigned 32-bit value with no
    // narrower range imposed here.
    if (auto p = j.find("props"); p != j.end()) a.props = jsonUint32(*p);
    // Happens after the object test, so a bad value keeps the target's selectors, while an object
    // without "selectors" leaves the animator with none.
    a.selectors.clear();
    if (auto list = j.find("selectors"); list != j.end())
        for (const json& s : *list) a.selectors.push_back(selectorFromJson(s));
    // Selector tracks come only from the selectors' own objects.
    if (auto t = j.find("a"); t != j.end()) animatedTracksFromJson(*t, a, {"sel"});
}

void highlightFromJson(const json& j, TextHighlight& h) {
    if (!j.is_object()) return;
    h.name = j.value("name", h.name);
    h.on = j.value("on", h.on);
    // Out-of-range numbers move to the nearest end, so -1 becomes 0 and 9 becomes 5. An absent key
    // passes the current value through the same clamp.
    h.top = clampedInt(j, "top", h.top, 0, 5);
    h.bottom = clampedInt(j, "bottom", h.bottom, 0, 5);
    h.unit = clampedInt(j, "unit", h.unit, 0, 3);
    h.dir = clampedInt(j, "dir", h.dir, 0, 5);
    h.order = clampedInt(j, "order", h.order, 0, 2);
    h.front = j.value("front", h.front);
    if (auto t = j.find("a"); t != j.end()) animatedTracksFromJson(*t, h);
}

void paintFromJson(const json& j, GfxPaint& p) {
    if (!j.is_object()) return;
    p.on = j.value("on", p.on);
    p.type = clampedInt(j, "type", p.type, 0, 2);
    if (auto t = j.find("a"); t != j.end()) animatedTracksFromJson(*t, p);
}

// Merges into s and does not reset it, so callers wanting a clean result pass a default shape, as
// graphicsFromJson does. If a member raises a type error, those read before it stay changed.
void shapeFromJson(const json& j, GfxShape& s) {
    if (!j.is_object()) return;
    s.name = j.value("name", s.name);
    s.type = clampedInt(j, "type", s.type, 0, 4);
    s.visible = j.value("visible", s.visible);
    s.evenOdd = j.value("evenOdd", s.evenOdd);
    if (auto f = j.find("fill"); f != j.end()) paintFromJson(*f, s.fill);
    if (auto stIt = j.find("stroke"); stIt != j.end()) {
        const json& st = *stIt;
        // A stroke that is not an object raises the type error here, whereas a "fill" or "paint"
        // that is not an object is skipped by paintFromJson.
        s.stroke.on = st.value("on", s.stroke.on);
        if (auto p = st.find("paint"); p != st.end()) paintFromJson(*p, s.stroke.paint);
        s.stroke.cap = clampedInt(st, "cap", s.stroke.cap, 0, 2);
        s.stroke.join = clampedInt(st, "join", s.stroke.join, 0, 2);
        s.stroke.miter = floatOr(st, "miter", s.stroke.miter);
        s.stroke.dashed = st.value("dashed", s.stroke.dashed);
    }
    s.trim = j.value("trim", s.trim);
    s.roundCorners = j.value("roundCorners", s.roundCorners);
    s.wiggle = j.value("wiggle", s.wiggle);
    s.wigSeed = intOr(j, "wigSeed", s.wigSeed);
    s.zigzag = j.value("zigzag", s.zigzag);
    s.zigSmooth = j.value("zigSmooth", s.zigSmooth);
    s.repeat = j.value("repeat", s.repeat);
    s.repAbove = j.value("repAbove", s.repAbove);
    if (auto p = j.find("path"); p != j.end()) pathTrackFromJson(*p, s.path);
    // Read last: the prefixed fill and stroke keys here are the ones kept.
    if (auto t = j.find("a"); t != j.end()) animatedTracksFromJson(*t, s);
}

void graphicsFromJson(const json& j, Graphics& g) {
    // The reset comes before the object test, so a value that is not an object yields a default
    // Graphics and old shapes never mix with the ones appended below.
    g = Graphics();
    if (!j.is_object()) return;
    g.kind = clampedInt(j, "kind", g.kind, 0, 3);
    if (auto xf = j.find("xf"); xf != j.end()) animatedTracksFromJson(*xf, g.xf);
    // Text and shapes are read whenever present, whatever the kind.
    if (auto t = j.find("text"); t != j.end()) textFromJson(*t, g.text);
    if (auto list = j.find("shapes"); list != j.end())
        for (const json& e : *list) {
            GfxShape s;
            // An element that is not an object leaves s at its defaults, and that default shape is
            // still added, which keeps list positions in step with the document.
            shapeFromJson(e, s);
            g.shapes.push_back(std::move(s));
        }
    if (auto f = j.find("fx"); f != j.end()) effectsFromJson(*f, g.fx);
}

uint64_t graphicsContentHash(const Graphics& g, const std::vector<ClipMask>& masks) {
    const uint64_t h1 = contentHashJson(graphicsToJson(g));
    const uint64_t h2 = contentHash(masks);
    // The factor makes the two parts count differently, so swapping them changes the key: h1 = 2,
    // h2 = 5 gives 67, the reverse 157. Unsigned arithmetic wraps on overflow, which is harmless
    // for a hash.
    return h2 + 31u * h1;
}

bool Graphics::isAnimated() const {
    bool keyed = anyTrackHasKeys(xf);
    // Text keys count for text layers alone, but shape keys count whatever the kind and even if
    // the shape is not visible. The answer may therefore be true for a layer that looks still.
    if (kind == kGraphicsText) keyed = keyed || anyTrackHasKeys(text);
    for (const GfxShape& s : shapes) keyed = keyed || anyTrackHasKeys(s) || !s.path.keys.empty();
    keyed = keyed || anyTrackHasKeys(fx);
    // Layer wiggle counts as motion by its switch alone, without looking at its amounts or
    // frequency.
    if (keyed || fx.wiggle) return true;
    // Reading the static wigSpeed.v is enough, since a shape with keyed tracks has already
    // returned true above. A wiggle with zero speed gives a fixed distortion, not motion.
    for (const GfxShape& s : shapes)
        if (s.wiggle && std::fabs(s.wigSpeed.v) > 0.0001f) return true;
    if (kind != kGraphicsText) return false;
    // A selector of type 1 moves without any keys, so it has to be looked for separately. Both the
    // animator and the selector must be on.
    for (const TextAnimator& a : text.animators) {
        if (!a.on) continue;
        for (const TextSelector& s : a.selectors)
            if (s.on && s.type == 1) return true;
    }
    return false;
}
