// Timing questions asked of one clip: speed at a moment, source consumed by a
// stretch of clip time (constant speed or an eased speed ramp), the source
// position shown, the source frame to decode, the caption word being spoken,
// and the grade with its keyed parameters.
#include <algorithm>
#include <cmath>

#include "timeline/clip.h"
#include "timeline/keys/word_weights.h"

namespace {

// Seconds of clip time covered by a number of timeline frames; a rate that is
// not a usable number counts as no time.
double framesToSeconds(double frames, double fps) { return usableFps(fps) ? frames / fps : 0.0; }

} // namespace

std::array<KeyTrack, kClipParamCount> Clip::defaultParams() {
    // Tracks not set below keep the default value of KeyTrack itself.
    std::array<KeyTrack, kClipParamCount> p{};
    p[kParamOpacity].v = 1.0f;
    p[kParamScale].v = 1.0f;
    p[kParamMaskX].v = 0.5f;
    p[kParamMaskY].v = 0.5f;
    p[kParamMaskW].v = 0.5f;
    p[kParamMaskH].v = 0.5f;
    p[kParamMaskFeather].v = 0.1f;
    p[kParamMaskStrength].v = 1.0f;
    p[kParamVolume].v = 1.0f;
    return p;
}

float Clip::speedAt(double t) const {
    // A ramp without points falls back to the constant speed, and so does rampSourceTime.
    if (!ramp || rampPts.empty()) return speed;
    // Point times are compared on the ramp's own time axis, which trims and splits move through
    // rampOffset. Before the first point and after the last, the speed is held.
    const double x = t + rampOffset;
    if (x <= rampPts.front().t) return rampPts.front().speed;
    if (x >= rampPts.back().t) return rampPts.back().speed;
    size_t i = 1;
    while (i < rampPts.size() && !(rampPts[i].t > x)) ++i;
    if (i >= rampPts.size()) return rampPts.back().speed;
    // p is the last point at or before x, so of several points at the same time the later one in
    // the list counts.
    const RampPoint& p = rampPts[i - 1];
    const RampPoint& q = rampPts[i];
    // The lower bound keeps the division finite. Between speed 1 at 0 s and speed 3 at 2 s, x = 1
    // gives u = 0.5, and an eased value of 0.5 gives speed 2.
    const float u = static_cast<float>((x - p.t) / std::max(q.t - p.t, 1e-9));
    const float e = ease(p.ease, u);
    return p.speed + e * (q.speed - p.speed);
}

// Integrates the speed from the clip's start to t; zero, negative and NaN times give 0.
double Clip::rampSourceTime(double t) const {
    if (!(t > 0.0)) return 0.0;
    if (!ramp || rampPts.empty()) return static_cast<double>(speed) * t;
    // The range is cut at every ramp point inside it, so each piece lies within one easing segment
    // and the integration never runs across a kink.
    std::vector<double> cuts;
    cuts.reserve(rampPts.size() + 2);
    cuts.push_back(0.0);
    for (const RampPoint& p : rampPts) {
        const double c = p.t - rampOffset;
        if (c > 0.0 && c < t) cuts.push_back(c);
    }
    cuts.push_back(t);
    double total = 0.0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a = cuts[i], b = cuts[i + 1];
        if (!(b > a)) continue;
        // Simpson's rule over 32 equal steps. At a constant speed of 2 over 1 s, the sum is 4 + 16
        // * 8 + 15 * 4 = 192, and 192 / 32 / 3 = 2 s of source.
        const double h = (b - a) / 32.0;
        const float ends = speedAt(b) + speedAt(a); // the first addition in single precision
        double sum = ends;
        for (int j = 1; j < 32; ++j) sum += static_cast<double>(speedAt(a + j * h)) * ((j & 1) ? 4.0 : 2.0);
        total += sum * h / 3.0;
    }
    return total;
}

double Clip::sourceSpan(double fps) const {
    return rampSourceTime(framesToSeconds(static_cast<double>(length), fps));
}

double Clip::sourceTimeAt(double t, double fps) const {
    if (still) return 0.0;
    const double d = framesToSeconds(static_cast<double>(length), fps);
    double covered;
    // Outside the clip the position runs on at the speed of the nearer edge, so times just before
    // or after it still map to source.
    if (t < 0.0) covered = static_cast<double>(speedAt(0.0)) * t;
    else if (t > d) covered = rampSourceTime(d) + static_cast<double>(speedAt(d)) * (t - d);
    else covered = rampSourceTime(t);
    if (!reverse) return srcIn + covered;
    const double r = srcFps.value();
    // Reverse play starts one source frame below the upper end, so that the last covered frame is
    // shown first: srcIn 2, 4 s covered and a 25 fps source give 5.96 s at t = 0.
    const double oneFrame = usableFps(r) ? 1.0 / r : 0.0;
    return srcIn + rampSourceTime(d) - covered - oneFrame;
}

int64_t Clip::sourceFrameAt(int64_t frame, double fps) const {
    if (still || gfx->kind != kGraphicsNone) return 0;
    const double t = framesToSeconds(static_cast<double>(frame - start), fps);
    const double s = sourceTimeAt(t, fps);
    // The addend lifts products such as 24.99999 to frame 25, which plain flooring would show as
    // 24.
    const double f = std::floor(srcFps.value() * s + 0.0001);
    // Catches NaN as well as positions before the source; the cap below keeps the conversion to an
    // integer in range.
    if (!(f > 0.0)) return 0;
    return static_cast<int64_t>(std::min(f, 9.0e18));
}

std::pair<int32_t, float> Clip::captionWordAt(const CaptionStyle& captionStyle, double t, double duration) const {
    const std::pair<int32_t, float> none{-1, 1.0f};
    const TextStyle& ts = captionStyle.textStyle;
    if (!ts.wordFx) return none;
    const std::vector<float> weights = wordWeights(text);
    if (weights.empty()) return none;
    const size_t n = weights.size();
    std::vector<double> starts(n);
    // Stored word times count only if there is one for each word of the text. Otherwise the
    // duration is shared by weight: weights 1 and 3 over 4 s start the words at 0 and 1 s.
    if (words.size() == n) {
        for (size_t k = 0; k < n; ++k) starts[k] = words[k];
    } else {
        double total = 0.0;
        for (float w : weights) total += w;
        double before = 0.0;
        for (size_t k = 0; k < n; ++k) {
            starts[k] = total > 0.0 ? duration * before / total : 0.0;
            before += weights[k];
        }
    }
    int32_t current = -1;
    // Runs through all words without stopping, so the last one in the list whose start has passed
    // wins. Before the first start the result is none.
    for (size_t k = 0; k < n; ++k)
        if (t + 1e-6 >= starts[k]) current = static_cast<int32_t>(k);
    if (current < 0) return none;
    float p = 1.0f;
    if (ts.wordAnimTime > 0.005f)
        p = std::clamp(static_cast<float>((t - starts[static_cast<size_t>(current)]) / ts.wordAnimTime), 0.0f, 1.0f);
    // Progress moves in twelfths, rounded up, so it takes only 13 different values: 0.5 stays
    // 6/12, while 0.51 becomes 7/12. The small subtraction keeps exact steps from being pushed up
    // by rounding.
    const float progress = std::ceil(p * 12.0f - 0.0001f) / 12.0f;
    return {current, progress};
}

GradeState Clip::gradeAt(int64_t frame) const {
    // Works on a copy, so the stored grade keeps its constants. Tracks without keys, and paths
    // that resolve to nothing, leave the copied value as it is.
    GradeState g = *grade;
    for (const auto& [path, track] : gradeAnim) {
        if (track.keys.empty()) continue;
        if (float* value = resolveParamPath(g, path)) *value = track.valueAt(frame);
    }
    return g;
}
