// Easing of animated values: the 33 easing kinds, the bounce curve they share,
// the cubic-bezier timing curve and their display names. Pure functions,
// single precision throughout, callable from any thread.
#pragma once

#include <array>

// The easing of the segment that starts at a key, 0 to 32. Values outside
// that range ease linearly and are named "?".
using EaseKind = int;

constexpr EaseKind kEaseLinear = 0;
constexpr EaseKind kEaseInOut = 3;
constexpr EaseKind kEaseHold = 4;
constexpr EaseKind kEaseCustom = 5;
constexpr EaseKind kEaseKindCount = 33;

// Control points x1, y1, x2, y2 of a cubic-bezier easing curve.
using Bezier = std::array<float, 4>;
constexpr Bezier kDefaultBezier{0.333f, 0.0f, 0.667f, 1.0f};

// Eased fraction of kind at t (t clamped to [0, 1] first). Kind 5 (Custom
// curve) returns t: the curve itself needs the key's numbers (bezierEase).
float ease(EaseKind kind, float t);
float bounceOut(float x);
// The curve from (0, 0) to (1, 1) through (x1, y1) and (x2, y2), solved for
// x = t; x1 and x2 are clamped to [0, 1], y1 and y2 may overshoot.
float bezierEase(const Bezier& bezier, float t);
// bezierEase for kind 5, ease for every other kind.
float applyEase(EaseKind kind, const Bezier& bezier, float t);
const char* easeKindName(EaseKind kind);
