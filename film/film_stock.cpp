// Curve lookups of a film stock.
#include "film/film_stock.h"

#include <algorithm>

float FilmStock::densityAt(int layer, float x) const {
    const std::vector<float>& xs = logE;
    const std::vector<float>& ys = density[layer];
    const size_t n = std::min(xs.size(), ys.size());
    if (n == 0) return 0;
    if (x <= xs[0]) return ys[0];
    if (x >= xs[n - 1]) return ys[n - 1];
    const size_t k = static_cast<size_t>(std::upper_bound(xs.begin(), xs.begin() + n, x) - xs.begin());
    if (k == 0) return ys[0];
    // Reached by a NaN exposure, which fails both end tests and for which upper_bound finds no
    // greater element, so k equals n.
    if (k >= n) return ys[n - 1];
    const float width = xs[k] - xs[k - 1];
    // A curve whose exposures repeat or fall has no slope to interpolate along.
    if (!(width > 0)) return ys[k - 1];
    return ys[k - 1] + (x - xs[k - 1]) / width * (ys[k] - ys[k - 1]);
}

float FilmStock::logEAt(int layer, float d) const {
    const std::vector<float>& ys = density[layer];
    const std::vector<float>& xs = logE;
    const size_t n = std::min(ys.size(), xs.size());
    if (n < 2) return 0;
    // Judged from the two end values alone; a curve with equal ends counts as falling.
    const bool falling = !(ys[n - 1] > ys[0]);
    for (size_t k = 1; k < n; ++k) {
        const float a = ys[k - 1], b = ys[k];
        const bool encloses = falling ? (a >= d && d >= b) : (a <= d && d <= b);
        // The first enclosing interval wins, so a density crossed more than once gives the lowest
        // such exposure.
        if (!encloses) continue;
        const float t = (a == b) ? 0.0f : (d - a) / (b - a);
        return xs[k - 1] + t * (xs[k] - xs[k - 1]);
    }
    // No interval holds d. On a curve falling from 3.0 to 0.2, d = 0.1 gives the last exposure and
    // d = 3.5 the first.
    const bool beyondStart = falling ? (d < ys[0]) : (d > ys[0]);
    return (beyondStart || d == ys[0]) ? xs[n - 1] : xs[0];
}

float FilmStock::densitySlope(int layer, float x) const {
    // Central difference: densities 1.03 and 0.97 give 0.06 / 0.1 = 0.6.
    return (densityAt(layer, x + 0.05f) - densityAt(layer, x - 0.05f)) / 0.1f;
}

float FilmStock::curveDmin(int layer) const {
    const std::vector<float>& ys = density[layer];
    if (ys.empty()) return 0;
    return type == FilmStockType::Reversal ? ys.back() : ys.front();
}
