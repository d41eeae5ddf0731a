// The easing curves are the classic Penner set with single-precision constants,
// so that stored animations evaluate the same on every machine.
#include "timeline/keys/easing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// Two float arguments select the single-precision pow. Calling std::pow with a float and an int
// would compute in double and could change the last digits of a result.
float powF(float x, float y) { return std::pow(x, y); }

// Indexed by kind, so the order must match the cases of ease(). A new kind needs its name here,
// its case there and a larger kEaseKindCount.
constexpr const char* kEaseNames[kEaseKindCount] = {
    "Linear",        "Ease in",       "Ease out",       "Ease in-out",    "Hold",
    "Custom curve",  "Sine in",       "Sine out",       "Sine in-out",    "Cubic in",
    "Cubic out",     "Cubic in-out",  "Quart in",       "Quart out",      "Quart in-out",
    "Quint in",      "Quint out",     "Quint in-out",   "Expo in",        "Expo out",
    "Expo in-out",   "Circ in",       "Circ out",       "Circ in-out",    "Back in",
    "Back out",      "Back in-out",   "Elastic in",     "Elastic out",    "Elastic in-out",
    "Bounce in",     "Bounce out",    "Bounce in-out"};

}  // namespace

// Four arcs of one parabola, each shifted sideways and raised so that it meets its neighbour at 1.
// The low points of the last three are 0.75, 0.9375 and 0.984375. For x = 0.5 the second arc
// applies: u is about -0.04545, n * u * u is 0.015625, and the result is 0.765625.
float bounceOut(float x) {
    const float n = 7.5625f;
    if (x < 0.36363637f) return n * x * x;
    if (x < 0.72727275f) {
        float u = x - 0.54545456f;
        return n * u * u + 0.75f;
    }
    if (x < 0.90909094f) {
        float u = x - 0.8181818f;
        return n * u * u + 0.9375f;
    }
    float u = x - 0.95454544f;
    return n * u * u + 0.984375f;
}

float ease(EaseKind kind, float t) {
    t = clamp01(t);
    switch (kind) {
    case 0: return t;
    case 1: return t * t;
    case 2: return 1.0f - (1.0f - t) * (1.0f - t);
    case 3: return t * t * (3.0f - 2.0f * t);
    // Zero even at t = 1: the segment shows its starting value until the next key takes over at
    // its own frame.
    case 4: return 0.0f;
    case 5: return t;
    case 6: return 1.0f - std::cos(t * kPi * 0.5f);
    case 7: return std::sin(t * kPi * 0.5f);
    case 8: return -(std::cos(t * kPi) - 1.0f) * 0.5f;
    case 9: return t * t * t;
    case 10: return 1.0f - powF(1.0f - t, 3.0f);
    // The in-out kinds join two half-size curves at t = 0.5. Here t = 0.25 gives 4 * 0.015625 =
    // 0.0625 and t = 0.75 gives 1 - 0.125 * 0.5 = 0.9375.
    case 11: return t < 0.5f ? 4.0f * t * t * t : 1.0f - powF(2.0f - 2.0f * t, 3.0f) * 0.5f;
    case 12: return t * t * t * t;
    case 13: return 1.0f - powF(1.0f - t, 4.0f);
    case 14: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - powF(2.0f - 2.0f * t, 4.0f) * 0.5f;
    case 15: return t * t * t * t * t;
    case 16: return 1.0f - powF(1.0f - t, 5.0f);
    case 17: return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - powF(2.0f - 2.0f * t, 5.0f) * 0.5f;
    // The power is still 2^-10, about 0.001, at t = 0, so the start is set to exactly 0; otherwise
    // a segment would begin slightly off its key. Kind 19 does the same at its end.
    case 18: return t <= 0.0f ? 0.0f : powF(2.0f, 10.0f * t - 10.0f);
    case 19: return t >= 1.0f ? 1.0f : 1.0f - powF(2.0f, -10.0f * t);
    case 20:
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        return t < 0.5f ? powF(2.0f, 20.0f * t - 10.0f) * 0.5f
                        : (2.0f - powF(2.0f, 10.0f - 20.0f * t)) * 0.5f;
    // The clamp at the top keeps the value under the root from going negative; t = 1.2 would give
    // NaN.
    case 21: return 1.0f - std::sqrt(1.0f - t * t);
    case 22: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case 23:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                        : (std::sqrt(1.0f - powF(2.0f - 2.0f * t, 2.0f)) + 1.0f) * 0.5f;
    // Dips below 0 before rising: t = 0.5 gives 0.3377 - 0.4254, about -0.088, so the animated
    // value first moves away from its target.
    case 24: return 2.70158f * t * t * t - 1.70158f * t * t;
    case 25: return 1.0f + 2.70158f * powF(t - 1.0f, 3.0f) + 1.70158f * powF(t - 1.0f, 2.0f);
    case 26:
        return t < 0.5f
                   ? powF(2.0f * t, 2.0f) * (7.189819f * t - 2.5949094f) * 0.5f
                   : (powF(2.0f * t - 2.0f, 2.0f) * (3.5949094f * (2.0f * t - 2.0f) + 2.5949094f) + 2.0f) * 0.5f;
    case 27:
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        // A sine wave that repeats every 0.3 of t, with a swing that grows to full size at t = 1.
        // The early returns pin both ends exactly.
        return -powF(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * 2.0943952f);
    case 28:
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        return powF(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * 2.0943952f) + 1.0f;
    case 29: {
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        float s = std::sin((20.0f * t - 11.125f) * 1.3962635f);
        return t < 0.5f ? -powF(2.0f, 20.0f * t - 10.0f) * s * 0.5f
                        : powF(2.0f, 10.0f - 20.0f * t) * s * 0.5f + 1.0f;
    }
    // Bounce out turned round in both time and value: at t = 0.5 it is 1 - 0.765625 = 0.234375.
    case 30: return 1.0f - bounceOut(1.0f - t);
    case 31: return bounceOut(t);
    case 32:
        return t < 0.5f ? (1.0f - bounceOut(1.0f - 2.0f * t)) * 0.5f
                        : (bounceOut(2.0f * t - 1.0f) + 1.0f) * 0.5f;
    default: return t;
    }
}

float bezierEase(const Bezier& bezier, float t) {
    t = clamp01(t);
    // With x1 and x2 inside [0, 1] the curve's x does not turn back as u grows, so a single
    // position answers each t and the bisection below can trust its comparisons. y1 and y2 stay
    // free, which lets a curve overshoot.
    const float x1 = clamp01(bezier[0]), y1 = bezier[1];
    const float x2 = clamp01(bezier[2]), y2 = bezier[3];
    // The cubic Bernstein form; the term of the start point drops out because that point is (0,
    // 0).
    auto curveX = [&](float u) {
        float v = 1.0f - u;
        return 3.0f * v * v * u * x1 + 3.0f * v * u * u * x2 + u * u * u;
    };
    // The derivative of curveX by u, which the Newton step divides by; the two must change
    // together.
    auto slopeX = [&](float u) {
        float v = 1.0f - u;
        return 3.0f * v * v * x1 + 6.0f * v * u * (x2 - x1) + 3.0f * u * u * (1.0f - x2);
    };
    auto curveY = [&](float u) {
        float v = 1.0f - u;
        return 3.0f * v * v * u * y1 + 3.0f * v * u * u * y2 + u * u * u;
    };

    // Newton steps converge in a few iterations on ordinary curves; flat
    // slopes or a step out of [0, 1] fall back to bisection.
    float u = t;
    bool newtonOk = true;
    for (int i = 0; i < 8; ++i) {
        float d = slopeX(u);
        // Leaves newtonOk set, so the tolerance test after the loop decides whether this u is
        // already good enough.
        if (std::fabs(d) < 1e-6f) break;
        u = u - (curveX(u) - t) / d;
        if (u < 0.0f || u > 1.0f) {
            newtonOk = false;
            break;
        }
    }
    if (!(newtonOk && u >= 0.0f && u <= 1.0f && std::fabs(curveX(u) - t) <= 1e-4f)) {
        float lo = 0.0f, hi = 1.0f;
        u = t;
        // x grows with u, so an x below t means the answer lies above u. Forty halvings shrink the
        // interval far beyond float precision, which bounds the work.
        for (int i = 0; i < 40; ++i) {
            float x = curveX(u);
            if (std::fabs(x - t) < 1e-6f) break;
            if (t > x) lo = u;
            else hi = u;
            u = (lo + hi) * 0.5f;
        }
    }
    return curveY(u);
}

float applyEase(EaseKind kind, const Bezier& bezier, float t) {
    return kind == kEaseCustom ? bezierEase(bezier, t) : ease(kind, t);
}

// The range test guards the array index. The result is a string literal, so it need not be freed.
const char* easeKindName(EaseKind kind) {
    if (kind < 0 || kind >= kEaseKindCount) return "?";
    return kEaseNames[kind];
}
