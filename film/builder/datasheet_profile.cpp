/*
 * Turns a draft of traced datasheet graphs into a film stock JSON document. fillGenericData, when
 * it is used, has to run before writeDatasheetProfile, because the writer refuses absent
 * sensitivities, absent characteristic curves and, for colour stocks, absent dyes; it supplies
 * spectra only, so the characteristic curves must come from the draft itself. The writer checks
 * each slot just before using it, puts sensitivities on the 380 to 780 nm grid and samples the
 * characteristic curves on one shared log E axis. Both steps depend on sensitivityIsLog, a single
 * flag that describes the sensitivity slots together.
 */
#include "film/builder/datasheet_profile.h"

#include <algorithm>
#include <cmath>

#include "film/builder/generic_curves.h"
#include "film/film_stock.h"

namespace {

// Indexed by TraceSlot, so the order must follow that enum. The names also go into the document as
// the entries of source.generic_data.
const char* const kSlotNames[kTraceSlots] = {
    "Sensitivity R", "Sensitivity G", "Sensitivity B",      "Curve R",          "Curve G", "Curve B",
    "Dye cyan",      "Dye magenta",   "Dye yellow",         "Dye minimum (base)", "Silver tone (B&W)",
};

// Beyond this the log E axis of the curves is refused (200 log E units).
constexpr double kMaxLogESteps = 4000;

float gauss(float w, float c, float s) {
    const float d = (w - c) / s;
    return std::exp(-0.5f * d * d);
}

// An empty trace passes, since all_of is true for no elements; neededSlot therefore tests presence
// first.
bool traceFinite(const Trace& t) {
    const auto finite = [](float v) { return std::isfinite(v); };
    return std::all_of(t.xs.begin(), t.xs.end(), finite) && std::all_of(t.ys.begin(), t.ys.end(), finite);
}

// The slot must be present and finite to be written.
bool neededSlot(const DatasheetDraft& draft, int slot, std::string& error) {
    if (!tracePresent(draft.traces[slot])) {
        error = std::string("missing ") + kSlotNames[slot];
        return false;
    }
    if (!traceFinite(draft.traces[slot])) {
        error = std::string(kSlotNames[slot]) + " holds values that are not finite";
        return false;
    }
    return true;
}

// Log10 sensitivity on the grid, extrapolated beyond the traced range with
// the end slopes so that it always falls away, and never below -10.
std::vector<float> sensitivityArray(const Trace& slot, bool isLog) {
    // Works on a copy, as the lengths are cut to match and the values may be turned into
    // logarithms while the draft stays const. At least one point is required: with n of 0 the n -
    // 1 below would wrap around.
    Trace t = slot;
    const size_t n = std::min(t.xs.size(), t.ys.size());
    t.xs.resize(n);
    t.ys.resize(n);
    // The floor keeps zero and negative readings out of the logarithm; a linear 0 becomes -8.
    if (!isLog)
        for (float& y : t.ys) y = std::log10(std::max(y, 1e-8f));
    // The end slopes are taken over up to four intervals, which evens out jitter in the outermost
    // points; shorter traces use what they have.
    const size_t m = std::min<size_t>(n - 1, 4);
    const auto slope = [&](size_t a, size_t b) {
        // The absolute value makes the extrapolation fall outwards even where the trace rises
        // towards its end. A single point gives 0/0 and equal wavelengths can give infinity, and
        // both end up at the minimum of 0.04 per nm, which is 0.2 a grid step.
        const float s = std::fabs((t.ys[b] - t.ys[a]) / (t.xs[b] - t.xs[a]));
        return std::isfinite(s) ? std::max(0.04f, s) : 0.04f;
    };
    const float startSlope = slope(0, m);
    const float endSlope = slope(n - 1 - m, n - 1);
    std::vector<float> out(kSpectralSamples);
    for (int i = 0; i < kSpectralSamples; ++i) {
        const float w = 380.0f + 5.0f * static_cast<float>(i);
        float v;
        // For example, a trace starting at 400 nm with 1.0 and reaching 2.0 at its fifth point,
        // 420 nm, has a slope of 0.05, so 380 nm gets 1.0 - 20 * 0.05 = 0.
        if (w < t.xs[0]) v = t.ys[0] - (t.xs[0] - w) * startSlope;
        else if (w > t.xs[n - 1]) v = t.ys[n - 1] - (w - t.xs[n - 1]) * endSlope;
        else v = traceValueAt(t, w);
        out[i] = std::max(v, -10.0f);
    }
    return out;
}

nlohmann::json dyeArray(const Trace& t) { return jsonRoundedArray(resampleSpectrum(t, 25.0f)); }

} // namespace

const char* traceName(int slot) { return slot >= 0 && slot < kTraceSlots ? kSlotNames[slot] : "?"; }

nlohmann::json jsonRoundedArray(const std::vector<float>& values) {
    nlohmann::json array = nlohmann::json::array();
    // Rounding happens in double so that the JSON text stays short: 0.1f widened to double is
    // about 0.1000000015, and after rounding it prints as 0.1.
    for (float v : values) array.push_back(std::round(static_cast<double>(v) * 100000.0) / 100000.0);
    return array;
}

void DatasheetDraft::fillGenericData() {
    // The trace is built by the caller even if the slot turns out to be occupied and is then
    // dropped. The flag set here is what makes the writer list the slot as generic.
    const auto fill = [this](int slot, Trace t) {
        if (tracePresent(traces[slot])) return;
        traces[slot] = std::move(t);
        genericData[slot] = true;
    };
    const bool print = type == "print";
    // Reversal stocks share the dye bands of prints, but the sensitivities below follow the
    // negative ones, as those depend on `print` alone.
    const bool positive = print || type == "reversal";
    // Black-and-white stocks keep their single sensitivity in the R slot. Nothing else is filled,
    // since their dye slots are optional in the writer.
    if (blackAndWhite) {
        if (!tracePresent(traces[SensitivityR])) {
            Trace t;
            for (int i = 0; i < kSpectralSamples; ++i) {
                const float w = 380.0f + 5.0f * static_cast<float>(i);
                const float g = 0.6f * gauss(w, 450, 45) + 0.8f * gauss(w, 550, 50) + 0.7f * gauss(w, 630, 35);
                t.xs.push_back(w);
                // The 1e-4 keeps the logarithm finite far from the three bands, where the result
                // levels off at about -3.9.
                t.ys.push_back(std::log10(g + 1e-4f) + 0.1f);
            }
            fill(SensitivityR, std::move(t));
            // The values just made are logarithms, so the flag must change with them; no other
            // sensitivity slot is read for a black-and-white stock.
            sensitivityIsLog = true;
        }
        return;
    }
    // The form may be chosen freely only while no sensitivity is present. If even one is traced,
    // the generic ones are made in its form, because the writer converts the three with the same
    // flag.
    if (!tracePresent(traces[SensitivityR]) && !tracePresent(traces[SensitivityG]) &&
        !tracePresent(traces[SensitivityB]))
        sensitivityIsLog = true;
    fill(SensitivityR, gaussianSensitivity(print ? 690 : 650, print ? 18 : 24, sensitivityIsLog, 1e-4f));
    fill(SensitivityG, gaussianSensitivity(print ? 545 : 550, print ? 20 : 30, sensitivityIsLog, 1e-4f));
    fill(SensitivityB, gaussianSensitivity(print ? 450 : 445, print ? 18 : 26, sensitivityIsLog, 1e-4f));
    if (positive) {
        fill(DyeCyan, gaussianBandSpectrum({{48, 655, 1}, {40, 540, 0.08f}}));
        fill(DyeMagenta, gaussianBandSpectrum({{36, 548, 1}, {30, 440, 0.1f}}));
        fill(DyeYellow, gaussianBandSpectrum({{30, 445, 1}}));
    } else {
        fill(DyeCyan, gaussianBandSpectrum({{60, 690, 1}, {40, 550, 0.1f}, {30, 440, 0.06f}}));
        fill(DyeMagenta, gaussianBandSpectrum({{42, 550, 1}, {30, 440, 0.22f}, {40, 650, 0.05f}}));
        fill(DyeYellow, gaussianBandSpectrum({{36, 445, 1}, {40, 550, 0.06f}}));
    }
    dyesNormalized = true;
}

bool writeDatasheetProfile(const DatasheetDraft& draft, nlohmann::json& out, std::string& error) {
    // Tested before `out` is reset; the failures further down leave a partly built document
    // behind.
    if (draft.name.empty()) {
        error = "name is required";
        return false;
    }
    out = nlohmann::json::object();
    const bool bw = draft.blackAndWhite;
    // A black-and-white reversal stock is also written as "bw_negative", while a black-and-white
    // print stays "print". The densitometry below follows this resolved type, so the former gets
    // status_m.
    const std::string type = bw && draft.type != "print" ? "bw_negative" : draft.type;
    out["format"] = "oxtaline-filmstock";
    out["version"] = 1;
    out["name"] = draft.name;
    out["manufacturer"] = draft.manufacturer;
    out["type"] = type;
    out["category"] = draft.category;

    nlohmann::json source = {{"document", draft.document},
                             {"year", draft.year},
                             {"pages", draft.pages},
                             {"digitized_by", draft.digitizedBy},
                             {"method", draft.method.empty() ? "Oxtaline Film Profile Builder" : draft.method}};
    nlohmann::json generic = nlohmann::json::array();
    // The flag alone is not enough: a generic slot whose trace has been emptied since is not
    // listed.
    for (int slot = 0; slot < kTraceSlots; ++slot)
        if (draft.genericData[slot] && tracePresent(draft.traces[slot])) generic.push_back(kSlotNames[slot]);
    if (!generic.empty()) source["generic_data"] = generic;
    out["source"] = source;

    out["densitometry"] = type == "print" || type == "reversal" ? "status_a" : "status_m";
    out["reference_illuminant"] = draft.referenceIlluminant.empty() ? "D55" : draft.referenceIlluminant;
    if (!draft.viewingIlluminant.empty()) out["viewing_illuminant"] = draft.viewingIlluminant;
    // Must agree with the grid used in sensitivityArray: sample i lies at 380 + 5i nm, the last at
    // 780.
    out["wavelengths"] = {{"start", 380.0}, {"step", 5.0}, {"count", 81}};

    // The single key "k" marks a black-and-white profile; validateProfile tells the two kinds
    // apart by it.
    const std::vector<std::pair<const char*, int>> sensitivities =
        bw ? std::vector<std::pair<const char*, int>>{{"k", SensitivityR}}
           : std::vector<std::pair<const char*, int>>{{"r", SensitivityR}, {"g", SensitivityG}, {"b", SensitivityB}};
    nlohmann::json sensitivity = nlohmann::json::object();
    for (const auto& [key, slot] : sensitivities) {
        if (!neededSlot(draft, slot, error)) return false;
        sensitivity[key] = jsonRoundedArray(sensitivityArray(draft.traces[slot], draft.sensitivityIsLog));
    }
    out["sensitivity"] = sensitivity;

    const std::vector<std::pair<const char*, int>> curveSlots =
        bw ? std::vector<std::pair<const char*, int>>{{"k", CurveR}}
           : std::vector<std::pair<const char*, int>>{{"r", CurveR}, {"g", CurveG}, {"b", CurveB}};
    // All curves are checked before the range is worked out, because front() and back() need a
    // point and a NaN would upset the comparisons.
    for (const auto& [key, slot] : curveSlots)
        if (!neededSlot(draft, slot, error)) return false;
    // lo and hi span the union of the curves, firstMax and lastMin their common part. Curves over
    // -3.0..1.0, -2.8..1.2 and -2.9..0.9 give an axis range of -3.0..1.2 and an overlap of 0.9 -
    // (-2.8) = 3.7. The ends are read from the first and last points, so the xs have to ascend.
    float lo = 0, hi = 0, lastMin = 0, firstMax = 0;
    bool first = true;
    for (const auto& [key, slot] : curveSlots) {
        const Trace& t = draft.traces[slot];
        const float a = t.xs.front(), b = t.xs.back();
        lo = first ? a : std::min(lo, a);
        hi = first ? b : std::max(hi, b);
        firstMax = first ? a : std::max(firstMax, a);
        lastMin = first ? b : std::min(lastMin, b);
        first = false;
    }
    // Curves that do not meet at all give a negative difference and are refused here too.
    if (lastMin - firstMax < 0.5f) {
        error = "characteristic curves overlap less than 0.5 log E";
        return false;
    }
    // The axis starts on the multiple of 0.05 at or below lo: -2.98 gives index -60, which is
    // -3.0. The small addition keeps a lo that float division puts just under a multiple from
    // slipping down a whole step.
    const double i0 = std::floor(lo / 0.05f + 0.0001f);
    // Compared as doubles before any cast, so an extreme log E can neither overflow the integer
    // index nor build an enormous axis.
    if (std::floor((static_cast<double>(hi) + 0.000001) / 0.05) - i0 > kMaxLogESteps) {
        error = "characteristic curves span too wide a log E range";
        return false;
    }
    std::vector<double> logE;
    // Each value comes from an integer index instead of a running sum, so errors do not build up
    // along the axis. The last one is the multiple of 0.05 at or below hi, with a tiny tolerance:
    // 1.02 ends the axis at 1.0.
    for (auto i = static_cast<int64_t>(i0); static_cast<double>(i) * 0.05 <= static_cast<double>(hi) + 0.000001; ++i)
        logE.push_back(std::round(static_cast<double>(i) * 0.05 * 10000.0) / 10000.0);
    nlohmann::json curves = {{"logE", logE}};
    for (const auto& [key, slot] : curveSlots) {
        std::vector<float> density;
        density.reserve(logE.size());
        // The axis covers the union, so a shorter curve is also evaluated beyond its own ends.
        for (double x : logE) density.push_back(traceValueAt(draft.traces[slot], static_cast<float>(x)));
        curves[key] = jsonRoundedArray(density);
    }
    out["curves"] = curves;

    if (!bw) {
        nlohmann::json dyes = {{"normalized", draft.dyesNormalized}};
        const std::pair<const char*, int> dyeSlots[] = {{"c", DyeCyan}, {"m", DyeMagenta}, {"y", DyeYellow}};
        for (const auto& [key, slot] : dyeSlots) {
            if (!neededSlot(draft, slot, error)) return false;
            dyes[key] = dyeArray(draft.traces[slot]);
        }
        // The minimum may be absent, but one that is present and not finite still fails the whole
        // document.
        if (tracePresent(draft.traces[DyeMinimum])) {
            if (!neededSlot(draft, DyeMinimum, error)) return false;
            dyes["min"] = dyeArray(draft.traces[DyeMinimum]);
        }
        out["dyes"] = dyes;
    } else {
        nlohmann::json dyes = nlohmann::json::object();
        const std::pair<const char*, int> dyeSlots[] = {{"k", SilverTone}, {"min", DyeMinimum}};
        for (const auto& [key, slot] : dyeSlots) {
            if (!tracePresent(draft.traces[slot])) continue;
            if (!neededSlot(draft, slot, error)) return false;
            dyes[key] = dyeArray(draft.traces[slot]);
        }
        // Without either spectrum the key is left out altogether instead of being written as an
        // empty object.
        if (!dyes.empty()) out["dyes"] = dyes;
    }
    out["model"] = {{"interlayer", static_cast<double>(draft.interlayer)}, {"mask", static_cast<double>(draft.mask)}};
    // Written only when flagged, so the member's default of -1.5 does not pass for a measured
    // value.
    if (draft.hasMidgray) out["exposure"] = {{"midgray_logE", static_cast<double>(draft.midgrayLogE)}};
    return true;
}
