/*
 * Reads a finished profile document back and collects warnings about implausible data.
 * validateProfile picks the checks by type and by whether the sensitivity has a "k" channel, then
 * runs checkChannel for each channel and checkDyes for colour profiles that have dyes. Peaks are
 * compared as array indices, which works because the arrays of one group share a wavelength grid.
 * JSON access errors from the helpers are thrown through to validateProfile, which turns them into
 * a warning.
 */
#include "film/builder/profile_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using Values = std::vector<double>;

Values numbers(const nlohmann::json& parent, const char* key) { return parent.at(key).get<Values>(); }

double largest(const Values& v) {
    // The infinities decide how empty arrays fare: minus infinity makes an empty sensitivity count
    // as empty, while plus infinity in smallest raises no warning about negative values.
    return v.empty() ? -std::numeric_limits<double>::infinity() : *std::max_element(v.begin(), v.end());
}
double smallest(const Values& v) {
    return v.empty() ? std::numeric_limits<double>::infinity() : *std::min_element(v.begin(), v.end());
}
// The index of the first largest value.
size_t peakIndex(const Values& v) {
    return v.empty() ? 0 : static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin());
}

void checkChannel(const nlohmann::json& doc, const std::string& key, bool reversal, size_t& peak,
                  std::vector<std::string>& warnings) {
    const Values sensitivity = numbers(doc.at("sensitivity"), key.c_str());
    if (largest(sensitivity) < -5.0) warnings.push_back("sensitivity." + key + " is empty");
    peak = peakIndex(sensitivity);

    const Values curve = numbers(doc.at("curves"), key.c_str());
    int wrongSteps = 0;
    for (size_t i = 1; i < curve.size(); ++i) {
        const double rise = curve[i] - curve[i - 1];
        // Densities should rise with log E, or fall for reversal. On a negative, 1.20 followed by
        // 1.15 is a step of -0.05 and counts; on a reversal stock it does not. Steps up to 0.03
        // the wrong way pass as noise, and it takes three larger ones to warn.
        if ((reversal ? -rise : rise) < -0.03) ++wrongSteps;
    }
    if (wrongSteps >= 3)
        warnings.push_back("curves." + key + " is not monotonic (" + std::to_string(wrongSteps) +
                           " steps go the wrong way) - tracing error?");
    if (smallest(curve) < -0.05) warnings.push_back("curves." + key + " has negative densities");
}

void checkDyes(const nlohmann::json& dyes, std::vector<std::string>& warnings) {
    const bool normalized = dyes.value("normalized", true);
    size_t peaks[3] = {};
    const char* keys[3] = {"c", "m", "y"};
    for (int i = 0; i < 3; ++i) {
        const Values dye = numbers(dyes, keys[i]);
        const std::string key = keys[i];
        if (smallest(dye) < -0.02) warnings.push_back("dyes." + key + " has negative values");
        const double peak = largest(dye);
        if (normalized && std::fabs(peak - 1.0) > 0.08) {
            char text[64];
            std::snprintf(text, sizeof text, "%.6f", peak);
            // Cuts the text to five characters without rounding: 1.234567 is shown as 1.234.
            warnings.push_back("dyes." + key + " marked normalized but peak is " + std::string(text).substr(0, 5));
        }
        peaks[i] = peakIndex(dye);
    }
    // Strict comparisons, so two dyes peaking at the same sample are reported as well.
    if (!(peaks[2] < peaks[1] && peaks[1] < peaks[0])) warnings.push_back("dye peaks out of order (expected y < m < c)");
}

} // namespace

std::vector<std::string> validateProfile(const nlohmann::json& doc) {
    std::vector<std::string> warnings;
    try {
        const std::string type = doc.value("type", std::string());
        // A baked table has no sensitivities or curves, and the at() calls below would report it
        // as malformed.
        if (type == "lut") return warnings;
        const bool reversal = type == "reversal";
        const nlohmann::json& sensitivity = doc.at("sensitivity");
        // Black-and-white ends here: one channel has no peak order to compare, and its dyes are
        // not examined.
        if (sensitivity.is_object() && sensitivity.contains("k")) {
            size_t peak = 0;
            checkChannel(doc, "k", reversal, peak, warnings);
            return warnings;
        }
        size_t peaks[3] = {};
        const char* keys[3] = {"r", "g", "b"};
        for (int i = 0; i < 3; ++i) checkChannel(doc, keys[i], reversal, peaks[i], warnings);
        if (!(peaks[2] < peaks[1] && peaks[1] < peaks[0]))
            warnings.push_back("sensitivity peaks out of order (expected b < g < r)");
        if (doc.contains("dyes")) checkDyes(doc.at("dyes"), warnings);
    } catch (const nlohmann::json::exception& e) {
        warnings.push_back(std::string("malformed profile: ") + e.what());
    }
    return warnings;
}
