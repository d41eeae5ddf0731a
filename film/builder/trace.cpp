/*
 * Reads curves from numeric tables, puts their points in order and evaluates them by linear
 * interpolation. readNumericTable collects raw pairs and passes them to tidyTrace; traceValueAt
 * and resampleSpectrum then count on ascending x, so a trace filled by other means has to be
 * tidied first. Where xs and ys differ in length, the surplus values are ignored.
 */
#include "film/builder/trace.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>

#include "film/film_stock.h"

void tidyTrace(Trace& trace) {
    const size_t n = std::min(trace.xs.size(), trace.ys.size());
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return trace.xs[a] < trace.xs[b]; });
    Trace tidy;
    tidy.xs.reserve(n);
    tidy.ys.reserve(n);
    for (size_t i : order) {
        const float x = trace.xs[i];
        const float y = trace.ys[i];
        // Compared with the last kept x, which does not move when a point merges. The mean is a
        // running one: ys 1, 3 and 5 taken in that order at one x give 2, then 3.5.
        if (!tidy.xs.empty() && std::fabs(x - tidy.xs.back()) < 1e-6f) {
            tidy.ys.back() = (y + tidy.ys.back()) / 2.0f;
            continue;
        }
        tidy.xs.push_back(x);
        tidy.ys.push_back(y);
    }
    trace = std::move(tidy);
}

float traceValueAt(const Trace& trace, float x) {
    const size_t n = std::min(trace.xs.size(), trace.ys.size());
    if (n == 0) return 0.0f;
    if (x <= trace.xs[0]) return trace.ys[0];
    if (x >= trace.xs[n - 1]) return trace.ys[n - 1];
    // The two returns above leave x strictly inside the trace, so k lies in 1..n-1 and both
    // neighbours exist.
    const size_t k = static_cast<size_t>(std::upper_bound(trace.xs.begin(), trace.xs.begin() + n, x) - trace.xs.begin());
    const float x0 = trace.xs[k - 1], x1 = trace.xs[k];
    const float t = x1 > x0 ? (x - x0) / (x1 - x0) : 0.0f;
    return trace.ys[k - 1] + t * (trace.ys[k] - trace.ys[k - 1]);
}

std::vector<float> resampleSpectrum(const Trace& trace, float taper) {
    std::vector<float> out(kSpectralSamples, 0.0f);
    const size_t n = std::min(trace.xs.size(), trace.ys.size());
    if (n == 0) return out;
    for (int i = 0; i < kSpectralSamples; ++i) {
        const float w = 380.0f + 5.0f * static_cast<float>(i);
        // With a first point at 400 nm and a taper of 20, the value at 390 is half the first y,
        // and at 380 it is 0.
        if (w < trace.xs[0]) out[i] = trace.ys[0] * std::max(0.0f, 1.0f - (trace.xs[0] - w) / taper);
        else if (w > trace.xs[n - 1]) out[i] = trace.ys[n - 1] * std::max(0.0f, 1.0f - (w - trace.xs[n - 1]) / taper);
        else out[i] = traceValueAt(trace, w);
    }
    return out;
}

namespace {

// The standard conversion: leading blanks skipped, trailing text ignored; no
// number, a value out of range or one that is not finite fails.
bool fieldNumber(const std::string& field, float& out) {
    const char* start = field.c_str();
    char* end = nullptr;
    // strtof sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    out = std::strtof(start, &end);
    return end != start && errno != ERANGE && std::isfinite(out);
}

} // namespace

bool readNumericTable(const std::string& path, Trace& trace, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // Cleared only after the file has opened, so a failed open leaves the caller's trace as it
    // was.
    trace.xs.clear();
    trace.ys.clear();
    std::string line;
    while (std::getline(in, line)) {
        std::replace(line.begin(), line.end(), ';', ',');
        std::replace(line.begin(), line.end(), '\t', ',');
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        const size_t next = line.find(',', comma + 1);
        const std::string first = line.substr(0, comma);
        const std::string second = line.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        float x = 0, y = 0;
        if (!fieldNumber(first, x) || !fieldNumber(second, y)) continue;
        trace.xs.push_back(x);
        trace.ys.push_back(y);
    }
    tidyTrace(trace);
    if (trace.xs.size() >= 2) return true;
    error = "no numeric data in " + path;
    return false;
}
