/*
 * Saves a whole grade as one JSON object and reads it back. Lambdas list the scalar keys of each
 * record and serve both directions; helpers add arrays, curves, guides and lens profiles, while
 * film and effects go to their own modules. Reading works in place on an existing grade, so a
 * missing key generally keeps the current value, but some groups, such as the lens correction and
 * colour match, are reset as soon as they are present. Older formats are recognised while reading
 * and converted; writing produces the current form only. Type errors thrown by the helpers pass
 * through to the caller.
 */
#include "grade/grade_json.h"

#include <algorithm>

#include "grade/effects_json.h"
#include "grade/film_json.h"
#include "grade/json_fields.h"
#include "lens/legacy_lens.h"
#include "pipeline/tones_file.h"

using gradejson::json;

namespace {

// These keys lie directly in the grade object, beside the nested groups, so a new name here must
// not collide with a group's key such as "film" or "crop".
constexpr auto topLevelFields = [](auto& g, auto&& f) {
    exposureFields(g, f);
    f("temp", g.temp);
    f("tint", g.tint);
    f("highClip", g.highClip);
    f("shadClip", g.shadClip);
    f("gammaR", g.gammaR);
    f("gammaG", g.gammaG);
    f("gammaB", g.gammaB);
    f("shadThresh", g.shadThresh);
    f("highThresh", g.highThresh);
    f("feather", g.feather);
};

// Serves both "zones" and "pzones", so a key added here appears in the two arrays.
constexpr auto zoneFields = [](auto& z, auto&& f) {
    f("hue", z.hue);
    f("sat", z.sat);
    f("gain", z.gain);
};
constexpr auto bandFields = [](auto& b, auto&& f) {
    f("hue", b.hue);
    f("sat", b.sat);
    f("lum", b.lum);
};
constexpr auto splitToneFields = [](auto& s, auto&& f) {
    f("shadHue", s.shadHue);
    f("shadSat", s.shadSat);
    f("hiHue", s.hiHue);
    f("hiSat", s.hiSat);
    f("balance", s.balance);
};
// Used for the main vignette and for each extra one in "vignettes".
constexpr auto vignetteFields = [](auto& v, auto&& f) {
    f("strength", v.strength);
    f("midpoint", v.midpoint);
    f("feather", v.feather);
    f("roundness", v.roundness);
    f("highlights", v.highlights);
    f("cx", v.cx);
    f("cy", v.cy);
    f("ratioX", v.ratioX);
    f("ratioY", v.ratioY);
    f("angle", v.angle);
    f("on", v.on);
};
constexpr auto cropFields = [](auto& c, auto&& f) {
    f("active", c.active);
    f("x", c.x);
    f("y", c.y);
    f("w", c.w);
    f("h", c.h);
    f("constrain", c.constrain);
    f("aspW", c.aspW);
    f("aspH", c.aspH);
};
constexpr auto grainFields = [](auto& g, auto&& f) {
    f("amount", g.amount);
    f("grainSizeUM", g.grainSizeUM);
    f("grainScale", g.grainScale);
    f("roughness", g.roughness);
    f("scanlines", g.scanlines);
    f("shadowStrength", g.shadowStrength);
    f("highlightStrength", g.highlightStrength);
};
constexpr auto nrFields = [](auto& n, auto&& f) {
    f("luma", n.luma);
    f("chroma", n.chroma);
};
constexpr auto sharpenFields = [](auto& s, auto&& f) {
    f("amount", s.amount);
    f("radius", s.radius);
    f("threshold", s.threshold);
};
constexpr auto filterFields = [](auto& s, auto&& f) {
    f("halation", s.halation);
    f("halationOn", s.halationOn);
    f("halThresh", s.halThresh);
    f("halSpread", s.halSpread);
    f("halTintR", s.halTintR);
    f("halTintG", s.halTintG);
    f("halTintB", s.halTintB);
    f("chrAber", s.chrAber);
    f("chrAberOn", s.chrAberOn);
    f("lsAmount", s.lsAmount);
    f("lsOn", s.lsOn);
};
// The scalar keys of the current lens format; the profile arrays and the
// guides are handled apart.
constexpr auto distFields = [](auto& d, auto&& f) {
    f("profOn", d.profOn);
    f("profLens", d.profLens);
    f("profCamera", d.profCamera);
    f("profFocal", d.profFocal);
    f("profAperture", d.profAperture);
    f("profCrop", d.profCrop);
    f("profDistAmt", d.profDistAmt);
    f("profCaAmt", d.profCaAmt);
    f("profVigAmt", d.profVigAmt);
    f("k1", d.k1);
    f("k2", d.k2);
    f("k3", d.k3);
    f("p1", d.p1);
    f("p2", d.p2);
    f("cx", d.cx);
    f("cy", d.cy);
    f("fisheye", d.fisheye);
    f("fisheyeFov", d.fisheyeFov);
    f("caRed", d.caRed);
    f("caBlue", d.caBlue);
    f("fringePurple", d.fringePurple);
    f("purpleHueLo", d.purpleHueLo);
    f("purpleHueHi", d.purpleHueHi);
    f("fringeGreen", d.fringeGreen);
    f("greenHueLo", d.greenHueLo);
    f("greenHueHi", d.greenHueHi);
    f("vigAmount", d.vigAmount);
    f("vigMidpoint", d.vigMidpoint);
    f("vertical", d.vertical);
    f("horizontal", d.horizontal);
    f("rotate", d.rotate);
    f("aspect", d.aspect);
    f("scale", d.scale);
    f("offX", d.offX);
    f("offY", d.offY);
    f("focal35", d.focal35);
    f("upright", d.upright);
    f("constrain", d.constrain);
    f("edgeFill", d.edgeFill);
    f("resample", d.resample);
    f("anamorphic", d.anamorphic);
    f("showGrid", d.showGrid);
};
constexpr auto guideFields = [](auto& g, auto&& f) {
    f("x1", g.x1);
    f("y1", g.y1);
    f("x2", g.x2);
    f("y2", g.y2);
    f("horizontal", g.horizontal);
    f("active", g.active);
};
constexpr auto lutFields = [](auto& l, auto&& f) {
    f("active", l.active);
    f("strength", l.strength);
    f("name", l.name);
    f("path", l.path);
};
constexpr auto matchFields = [](auto& m, auto&& f) {
    f("on", m.on);
    f("amount", m.amount);
    f("tone", m.tone);
    f("colour", m.colour);
    f("contrast", m.contrast);
};

template <class Record, class FieldsFn>
json objectOf(const Record& r, FieldsFn fields) {
    json o = json::object();
    gradejson::writeFields(o, r, fields);
    return o;
}

// Reads the keys of a nested group when its value is an object.
template <class Record, class FieldsFn>
void readGroup(const json& in, const char* key, Record& r, FieldsFn fields) {
    const auto it = in.find(key);
    // There is no reset here: {"crop": {"x": 0.1}} moves x and leaves the rest of the crop as it
    // was. Any value other than an object is ignored.
    if (it != in.end() && it->is_object()) gradejson::readFields(*it, r, fields);
}

// "levR", "levG", "levB": an array [black, white]. A value that is not an
// array raises the type error; a shorter array leaves the channel as it is.
void readLevels(const json& in, const char* key, std::array<float, 2>& levels) {
    const auto it = in.find(key);
    if (it == in.end()) return;
    // The conversion is made only for its exception; the result is thrown away.
    if (!it->is_array()) (void)it->get<std::vector<float>>();
    // Black and white belong together, so [0.05] changes nothing rather than moving black alone.
    if (it->size() < 2) return;
    gradejson::readLeadingFloats(*it, levels);
}

// Fixed-length arrays of small objects: each used element replaces its entry
// completely (a non-object element resets it); missing elements keep theirs.
template <class Entry, size_t N, class FieldsFn>
void readEntries(const json& in, const char* key, std::array<Entry, N>& entries, FieldsFn fields) {
    const auto it = in.find(key);
    if (it == in.end() || !it->is_array()) return;
    for (size_t i = 0; i < N && i < it->size(); ++i) {
        // Declared inside the loop so that each element starts from defaults; keys missing from
        // one entry can't pick up values from the entry before it.
        Entry e;
        if ((*it)[i].is_object()) gradejson::readFields((*it)[i], e, fields);
        entries[i] = e;
    }
}

template <class Entry, size_t N, class FieldsFn>
json writeEntries(const std::array<Entry, N>& entries, FieldsFn fields) {
    json a = json::array();
    for (const Entry& e : entries) a.push_back(objectOf(e, fields));
    return a;
}

void readCurve(const json& in, const char* key, Curve& curve) {
    const auto it = in.find(key);
    if (it == in.end() || !it->is_array()) return;
    // Points are replaced as a set, never merged. An empty array leaves the curve with no points,
    // while a missing key keeps the old ones.
    curve.clear();
    for (const json& p : *it) {
        gradejson::requireObject(p);
        // A missing "x" or "y" keeps the default of a fresh point.
        CurvePoint point;
        const gradejson::FieldReader read{p};
        read("x", point.x);
        read("y", point.y);
        curve.push_back(point);
    }
}

json writeCurve(const Curve& curve) {
    json a = json::array();
    for (const CurvePoint& p : curve) a.push_back(json{{"x", p.x}, {"y", p.y}});
    return a;
}

void readGuides(const json& dist, LensCorrection& d) {
    // Set to zero before the array is looked at, so a lens block without "guides" ends up with
    // none.
    d.guideCount = 0;
    const auto it = dist.find("guides");
    if (it == dist.end() || !it->is_array()) return;
    for (const json& g : *it) {
        // Keeps the index below inside the fixed array; extra elements are dropped without being
        // checked.
        if (d.guideCount >= kMaxUprightGuides) break;
        gradejson::requireObject(g);
        UprightGuide guide;
        gradejson::readFields(g, guide, guideFields);
        // The count rises together with the stored entry, so guides below guideCount are always
        // filled ones.
        d.guides[d.guideCount++] = guide;
    }
}

// The older lens model ("ver" below 2): only its own keys, "showGrid" and the
// guides are read; the lens library converts the values into the current
// fields and maps the guide ends through the older model.
void readLegacyDist(const json& dist, LensCorrection& d) {
    // Keys missing from the older block keep this record's defaults, which then take part in the
    // conversion like stored values.
    LegacyDistortion legacy;
    const gradejson::FieldReader read{dist};
    read("k1", legacy.k1);
    read("k2", legacy.k2);
    read("k3", legacy.k3);
    read("p1", legacy.p1);
    read("p2", legacy.p2);
    read("scale", legacy.scale);
    read("cx", legacy.cx);
    read("cy", legacy.cy);
    read("perspRoll", legacy.perspRoll);
    read("perspKeyV", legacy.perspKeyV);
    read("perspKeyH", legacy.perspKeyH);
    // Runs before the grid switch and the guides are read, so those go on top of the converted
    // correction and nothing the upgrade sets can replace them.
    upgradeLegacyDistortion(legacy, d);
    read("showGrid", d.showGrid);
    readGuides(dist, d);
    // Both ends of each guide are changed in place, using the older values as read and not the
    // converted ones in d.
    for (int i = 0; i < d.guideCount; ++i) {
        legacyDistortPoint(legacy, d.guides[i].x1, d.guides[i].y1);
        legacyDistortPoint(legacy, d.guides[i].x2, d.guides[i].y2);
    }
    // Applies only when guides exist and at least one of the older perspective values is non-zero;
    // guides alone leave the mode as the upgrade set it.
    if (d.guideCount > 0 && (legacy.perspRoll != 0 || legacy.perspKeyV != 0 || legacy.perspKeyH != 0)) d.upright = 5;
}

void readDist(const json& in, LensCorrection& d) {
    const auto it = in.find("dist");
    if (it == in.end()) return;
    // A present "dist" replaces the correction completely. The reset comes before the format test,
    // so both the older and the current reader start from defaults.
    d = LensCorrection{};
    const json& dist = *it;
    gradejson::requireObject(dist);
    // Starting at 1 makes a block with no "ver" count as the older format. The writer must
    // therefore keep storing 2, or new files would be converted as if they were old.
    int ver = 1;
    gradejson::FieldReader{dist}("ver", ver);
    if (ver < 2) {
        readLegacyDist(dist, d);
        return;
    }
    gradejson::readFields(dist, d, distFields);
    // These arrays take as many leading numbers as are given; the reset above supplies the rest,
    // so a short profile is never mixed with one from the previous grade.
    if (const auto a = dist.find("profDist"); a != dist.end()) gradejson::readLeadingFloats(*a, d.profDist);
    if (const auto a = dist.find("profTcaR"); a != dist.end()) gradejson::readLeadingFloats(*a, d.profTcaR);
    if (const auto a = dist.find("profTcaB"); a != dist.end()) gradejson::readLeadingFloats(*a, d.profTcaB);
    if (const auto a = dist.find("profVig"); a != dist.end()) gradejson::readLeadingFloats(*a, d.profVig);
    readGuides(dist, d);
}

json writeDist(const LensCorrection& d) {
    json o = objectOf(d, distFields);
    o["ver"] = 2;
    o["profDist"] = gradejson::floatArray(d.profDist);
    o["profTcaR"] = gradejson::floatArray(d.profTcaR);
    o["profTcaB"] = gradejson::floatArray(d.profTcaB);
    o["profVig"] = gradejson::floatArray(d.profVig);
    // Informational on reading: readGuides ignores this key and counts the elements of "guides"
    // itself.
    o["guideCount"] = d.guideCount;
    json guides = json::array();
    // Clamped because the count indexes a fixed array; a negative count gives an empty list and
    // one that is too large stops at the last slot.
    const int count = std::clamp(d.guideCount, 0, kMaxUprightGuides);
    for (int i = 0; i < count; ++i) guides.push_back(objectOf(d.guides[i], guideFields));
    o["guides"] = std::move(guides);
    return o;
}

void readMatch(const json& in, ColourMatch& m) {
    const auto it = in.find("match");
    if (it == in.end() || !it->is_object()) return;
    // Reset before reading, so a match without "ref" or "src" can't keep a profile measured for
    // another grade.
    m = ColourMatch{};
    gradejson::readFields(*it, m, matchFields);
    // The same reading as a tones file holding this object; no text round trip,
    // so nothing here can throw on a name.
    if (const auto ref = it->find("ref"); ref != it->end()) toneProfileFromJsonValue(*ref, m.ref);
    if (const auto src = it->find("src"); src != it->end()) toneProfileFromJsonValue(*src, m.src);
    // Both profiles are written, measured or not. A measured distribution ends
    // at 1; an unmeasured profile (all zeros) reads back unmeasured, or a saved
    // grade with only a reference would start matching against nothing.
    for (ToneProfile* p : {&m.ref, &m.src})
        if (p->valid && !(p->cdf[63] > 0.0f)) *p = ToneProfile{};
}

}  // namespace

void gradeToJson(json& out, const GradeState& g) {
    // Whatever the caller held in `out` is discarded; the text reflects this grade alone.
    out = json::object();
    gradejson::writeFields(out, g, topLevelFields);
    out["levR"] = gradejson::floatArray(g.levR);
    out["levG"] = gradejson::floatArray(g.levG);
    out["levB"] = gradejson::floatArray(g.levB);
    out["zones"] = writeEntries(g.zones, zoneFields);
    out["pzones"] = writeEntries(g.pzones, zoneFields);
    out["hsl"] = writeEntries(g.hsl, bandFields);
    out["curve"] = writeCurve(g.curve);
    out["curveR"] = writeCurve(g.curveR);
    out["curveG"] = writeCurve(g.curveG);
    out["curveB"] = writeCurve(g.curveB);
    out["splitTone"] = objectOf(g.splitTone, splitToneFields);
    out["vignette"] = objectOf(g.vignette, vignetteFields);
    // Leaving the key out is enough to mean "no extras", because "vignette" is always written and
    // its presence clears the list on reading.
    if (!g.vignettes.empty()) {
        json list = json::array();
        for (const Vignette& v : g.vignettes) list.push_back(objectOf(v, vignetteFields));
        out["vignettes"] = std::move(list);
    }
    out["crop"] = objectOf(g.crop, cropFields);
    out["grain"] = objectOf(g.grain, grainFields);
    out["nr"] = objectOf(g.nr, nrFields);
    out["sharpen"] = objectOf(g.sharpen, sharpenFields);
    out["filters"] = objectOf(g.filters, filterFields);
    out["dist"] = writeDist(g.dist);
    out["lut"] = objectOf(g.lut, lutFields);
    out["film"] = writeFilmSettings(g.film);
    writeEffectBlocks(g.effects, out);
    // A match that is off but has a valid reference is still saved, so it can be switched on again
    // later. With neither, the key is omitted, and reading such a grade leaves the target's match
    // as it was.
    if (g.match.on || g.match.ref.valid) {
        json m = objectOf(g.match, matchFields);
        // Built directly: the same object the tones writer's text parses to.
        m["ref"] = toneProfileToJsonValue(g.match.ref);
        m["src"] = toneProfileToJsonValue(g.match.src);
        out["match"] = std::move(m);
    }
}

json gradeToJsonValue(const GradeState& grade) {
    json j;
    gradeToJson(j, grade);
    return j;
}

// Fields are written into `g` as they are read. If a wrong type throws halfway, the groups handled
// before it have already changed, so a caller that needs all or nothing has to read into a copy.
void gradeFromJson(const json& in, GradeState& g) {
    if (!in.is_object()) return;
    gradejson::readFields(in, g, topLevelFields);
    readLevels(in, "levR", g.levR);
    readLevels(in, "levG", g.levG);
    readLevels(in, "levB", g.levB);
    readEntries(in, "zones", g.zones, zoneFields);
    readEntries(in, "pzones", g.pzones, zoneFields);
    readEntries(in, "hsl", g.hsl, bandFields);
    readCurve(in, "curve", g.curve);
    readCurve(in, "curveR", g.curveR);
    readCurve(in, "curveG", g.curveG);
    readCurve(in, "curveB", g.curveB);
    readGroup(in, "splitTone", g.splitTone, splitToneFields);
    readGroup(in, "crop", g.crop, cropFields);
    readGroup(in, "nr", g.nr, nrFields);
    readGroup(in, "sharpen", g.sharpen, sharpenFields);
    readGroup(in, "filters", g.filters, filterFields);

    // Any "vignette" value, even one that isn't an object, clears the extra vignettes. This has to
    // come before the "vignettes" block below, which appends; in the other order the extras just
    // read would be lost.
    if (const auto v = in.find("vignette"); v != in.end()) {
        if (v->is_object()) gradejson::readFields(*v, g.vignette, vignetteFields);
        g.vignettes.clear();
    }
    if (const auto list = in.find("vignettes"); list != in.end() && list->is_array()) {
        for (const json& e : *list) {
            if (g.vignettes.size() >= static_cast<size_t>(kMaxExtraVignettes)) break;
            // An element that isn't an object still adds a vignette with default values, so the
            // later ones keep their positions in the list.
            Vignette v;
            if (e.is_object()) gradejson::readFields(e, v, vignetteFields);
            g.vignettes.push_back(v);
        }
    }

    if (const auto grain = in.find("grain"); grain != in.end() && grain->is_object()) {
        gradejson::readFields(*grain, g.grain, grainFields);
        // Older grades gave the grain size in a unit six times larger.
        if (!grain->contains("grainSizeUM") && grain->contains("size")) {
            float size = 0;
            gradejson::readValue((*grain)["size"], size);
            g.grain.grainSizeUM = size * 6.0f;
        }
    }

    readDist(in, g.dist);
    readGroup(in, "lut", g.lut, lutFields);
    // Unlike the groups read through readGroup, a "film" value of the wrong type isn't skipped
    // here: it is handed on, and readFilmSettings demands an object.
    if (const auto film = in.find("film"); film != in.end()) readFilmSettings(*film, g.film);
    readEffectBlocks(in, g.effects);
    readMatch(in, g.match);
}

void gradeFromJsonValue(const json& in, GradeState& grade) { gradeFromJson(in, grade); }
