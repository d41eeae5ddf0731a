// Reader of the "oxtaline-filmstock" profile document.
#include "film/film_profile.h"
#include "platform/json_numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

using nlohmann::json;

namespace {

// Start and step of a document's sampling grid; false when the step cannot
// describe an increasing grid.
bool gridOf(const json& wavelengths, float& start, float& step, std::string& error) {
    // Read as double: a value beyond single precision must not be converted blindly.
    const double startNm = jsonDoubleOr(wavelengths, "start", 380.0);
    const double stepNm = jsonDoubleOr(wavelengths, "step", 5.0);
    // Both tests are negated comparisons, so a NaN step is refused too. The upper limit keeps the
    // later cast to float finite; a tiny positive step may still become 0 there, which the sampler
    // handles.
    if (!(stepNm > 0) || !(stepNm <= FLT_MAX)) {
        error = "bad wavelengths step";
        return false;
    }
    // A start outside the float range is clamped, while a bad step is refused.
    start = static_cast<float>(std::clamp(startNm, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    step = static_cast<float>(stepNm);
    return true;
}

// Interpolates linearly between neighbouring elements. With start 400 and step 10, the grid point
// at 405 nm gets weight (405 - 400) / 10 = 0.5 between elements 0 and 1. All elements are
// converted before the first write to `out`, so a failure leaves `out` as it was.
bool sampleSpectrumOrThrow(const json& array, const json& wavelengths, float out[kSpectralSamples],
                           std::string& error, const char* context) {
    if (!array.is_array()) {
        error = std::string(context) + ": not an array";
        return false;
    }
    float start = 0, step = 0;
    if (!gridOf(wavelengths, start, step, error)) return false;
    const size_t n = array.size();
    std::vector<float> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
        // Computed from the index instead of adding the step repeatedly, so rounding errors do not
        // build up along the array.
        xs[i] = static_cast<float>(i) * step + start;
        ys[i] = jsonFloat(array[i]);
    }
    for (int j = 0; j < kSpectralSamples; ++j) {
        const float w = kSpectralStartNm + kSpectralStepNm * static_cast<float>(j);
        float v = 0;
        // Testing n first keeps xs[0] and xs[n - 1] from being read on an empty array, which gives
        // all zeros and is no error.
        if (n == 0 || w < xs[0] || w > xs[n - 1]) {
            v = 0;
        } else if (w == xs[0]) {
            v = ys[0];
        } else if (w == xs[n - 1]) {
            v = ys[n - 1];
        } else {
            // Both end points were handled above, so w lies strictly inside the range and k is
            // between 1 and n - 1; both neighbours exist.
            const size_t k = static_cast<size_t>(std::upper_bound(xs.begin(), xs.end(), w) - xs.begin());
            const float width = xs[k] - xs[k - 1];
            // A step too small for single precision makes samples coincide.
            v = width > 0 ? ys[k - 1] + (w - xs[k - 1]) / width * (ys[k] - ys[k - 1]) : ys[k - 1];
        }
        out[j] = v;
    }
    return true;
}

// The same key picks a layer's array under "sensitivity" and under "curves".
const char* layerName(int layers, int i) {
    static const char* const colour[3] = {"r", "g", "b"};
    return layers == 1 ? "k" : colour[i];
}

bool readOrThrow(const json& doc, const std::string& id, const std::string& sourcePath, FilmStock& out,
                 std::string& error) {
    if (doc.value("format", std::string()) != "oxtaline-filmstock") {
        error = "not a oxtaline-filmstock file";
        return false;
    }
    // Clears what an earlier stock left in a reused record. A document of another format is
    // refused before this, so `out` then keeps its old content.
    out = FilmStock();
    out.sourcePath = sourcePath;
    out.id = id;
    out.name = doc.value("name", id);
    out.manufacturer = doc.value("manufacturer", std::string());
    out.category = doc.value("category", std::string());
    const std::string type = doc.value("type", std::string("negative"));
    // An unknown type text is read as a negative, not refused.
    out.type = type == "print"         ? FilmStockType::Print
               : type == "reversal"    ? FilmStockType::Reversal
               : type == "bw_negative" ? FilmStockType::BwNegative
               : type == "lut"         ? FilmStockType::Lut
                                       : FilmStockType::Negative;
    // A flat tone of 1 holds unless a one-layer stock brings its own "k" spectrum below; the
    // struct's own default is 0.
    std::fill(std::begin(out.silverTone), std::end(out.silverTone), 1.0f);

    if (doc.contains("source")) {
        const json& source = doc["source"];
        out.document = source.value("document", std::string());
        out.synthetic = source.value("synthetic", false);
    }

    // A look ends here: it needs no sensitivities, curves or dyes, and the checks on those below
    // do not apply to it.
    if (out.type == FilmStockType::Lut) {
        const json& lut = doc.at("lut");
        // The size is checked as a 64-bit count before it is trusted: a huge or
        // fractional value in a file must not overflow the table arithmetic.
        const double size = lut.at("size").get<double>();
        std::vector<float> data = jsonFloatVector(lut.at("data"));
        // The fraction is dropped: 33.7 counts as 33, and 1.9 becomes 1 and is refused.
        const double edge = std::trunc(size);
        if (!std::isfinite(size) || edge <= 1 || edge > 4096) {
            error = "bad lut size";
            return false;
        }
        const int64_t n = static_cast<int64_t>(edge);
        // Size 33 needs exactly 33 * 33 * 33 * 3 = 107811 numbers. At the limit of 4096 the
        // product is 206158430208, beyond 32 bits but well within 64.
        if (static_cast<int64_t>(data.size()) != n * n * n * 3) {
            error = "bad lut size";
            return false;
        }
        out.lutSize = static_cast<int32_t>(n);
        out.lutData = std::move(data);
        out.fitSummary = doc.value("fit_summary", std::string());
        out.layers = 3;
        return true;
    }

    out.layers = 3;
    if (doc.contains("sensitivity")) {
        const json& s = doc["sensitivity"];
        // A document with both "k" and "r" stays a three-layer stock.
        if (s.contains("k") && !s.contains("r")) out.layers = 1;
    }
    // This type forces one layer whatever keys are there, so a missing "k" array then raises the
    // library's exception.
    if (out.type == FilmStockType::BwNegative) out.layers = 1;

    out.referenceIlluminant = doc.value("reference_illuminant", std::string("D55"));
    out.viewingIlluminant = doc.value("viewing_illuminant", std::string());

    // The default grid equals the spectral grid, so element i lands on sample i.
    const json grid = doc.contains("wavelengths") ? doc["wavelengths"] : json{{"start", 380}, {"step", 5}};
    float start = 0, step = 0;
    if (!gridOf(grid, start, step, error)) return false;

    for (int i = 0; i < out.layers; ++i) {
        const char* name = layerName(out.layers, i);
        const json& array = doc.at("sensitivity").at(name);
        float sampled[kSpectralSamples];
        if (!sampleSpectrumOrThrow(array, grid, sampled, error, "sensitivity")) return false;
        // Wavelength of the last element: 81 values from 380 in steps of 5 end at 380 + 405 - 5 =
        // 780. An empty array ends before its start, so no sample counts as covered.
        const float end = start + static_cast<float>(array.size()) * step - step;
        for (int j = 0; j < kSpectralSamples; ++j) {
            const float w = kSpectralStartNm + kSpectralStepNm * static_cast<float>(j);
            // The values are log10. The sampler's 0 outside the range would turn into 10^0 = 1, a
            // strong response, so uncovered wavelengths take -10 instead.
            const float v = (start <= w && w <= end) ? sampled[j] : -10.0f;
            out.sensitivity[i][j] = std::pow(10.0f, std::max(-10.0f, v));
        }
        out.density[i] = jsonFloatVector(doc.at("curves").at(name));
    }
    out.logE = jsonFloatVector(doc.at("curves").at("logE"));
    for (int i = 0; i < out.layers; ++i) {
        // Curve lookups pair the two arrays by index.
        if (out.density[i].size() != out.logE.size()) {
            error = "curve length mismatch";
            return false;
        }
    }
    if (out.logE.size() < 2) {
        error = "curve too short";
        return false;
    }

    if (out.layers == 1) {
        if (doc.contains("dyes") && doc["dyes"].contains("k")) {
            float tone[kSpectralSamples];
            if (!sampleSpectrumOrThrow(doc["dyes"]["k"], grid, tone, error, "silver tone")) return false;
            double sum = 0;
            for (int j = 8; j <= 60; ++j) sum += tone[j];  // 420 to 680 nm
            // Without a positive sum there is no mean to divide by, and the flat tone of 1 stays.
            if (sum > 0) {
                // Samples 8 to 60 are 53 values. Dividing by their mean keeps the shape of the
                // spectrum and drops its overall strength.
                const double mean = sum / 53.0;
                for (int j = 0; j < kSpectralSamples; ++j) out.silverTone[j] = static_cast<float>(tone[j] / mean);
            }
        }
        if (doc.contains("dyes") && doc["dyes"].contains("min")) {
            if (!sampleSpectrumOrThrow(doc["dyes"]["min"], grid, out.dmin, error, "dmin")) return false;
            out.hasDmin = true;
        }
    } else {
        if (!doc.contains("dyes")) {
            error = "colour stock without dyes";
            return false;
        }
        const json& dyes = doc["dyes"];
        static const char* const dyeNames[3] = {"c", "m", "y"};
        for (int k = 0; k < 3; ++k)
            if (!sampleSpectrumOrThrow(dyes.at(dyeNames[k]), grid, out.dyes[k], error, "dye")) return false;
        out.hasDyes = true;
        if (dyes.contains("min")) {
            if (!sampleSpectrumOrThrow(dyes["min"], grid, out.dmin, error, "dmin")) return false;
            out.hasDmin = true;
        }
    }

    if (doc.contains("exposure") && doc["exposure"].is_object() && doc["exposure"].contains("midgray_logE")) {
        out.midgrayLogE = jsonFloat(doc["exposure"]["midgray_logE"]);
        // The flag tells a stored mid-grey of 0 from a document that gives none.
        out.hasMidgray = true;
    }
    if (doc.contains("model")) {
        const json& model = doc["model"];
        // A missing key keeps the struct's default, 0 for the mask and 0.25 for the interlayer.
        out.mask = model.value("mask", out.mask);
        out.interlayer = model.value("interlayer", out.interlayer);
    }
    return true;
}

}  // namespace

bool sampleSpectrum(const json& array, const json& wavelengths, float out[kSpectralSamples], std::string& error,
                    const char* context) {
    try {
        return sampleSpectrumOrThrow(array, wavelengths, out, error, context);
    } catch (const json::exception& e) {
        error = e.what();
        return false;
    }
}

bool readFilmStock(const json& document, const std::string& id, const std::string& sourcePath, FilmStock& out,
                   std::string& error) {
    try {
        return readOrThrow(document, id, sourcePath, out, error);
    } catch (const json::exception& e) {
        error = e.what();
        return false;
    }
}
