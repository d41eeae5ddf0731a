/*
 * The tests check how colour reaches a plane of premultiplied float pixels: solid and gradient
 * fills go through a coverage plane, and whole planes are blended over or under one another. Fill
 * colours are given unpremultiplied and are multiplied by alpha, coverage and opacity on the way,
 * while planes passed to the blend functions must already be premultiplied. Expected values are
 * computed from the formulas beside each call. Gradients are sampled at pixel centres, half a
 * pixel from the integer coordinates.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "render/vector/paint.h"

namespace {

AlphaPlane fullCoverage(int w, int h, float value = 1.0f) {
    AlphaPlane p;
    p.resize(w, h);
    for (float& v : p.values) v = value;
    // Writing to the values directly does not grow the dirty rectangle, and fills paint only
    // inside it. Without this call the plane would count as empty.
    p.markAllDirty();
    return p;
}

// The components are stored as given, so the caller has to pass colours already multiplied by
// alpha.
RgbaPlane filled(int w, int h, float r, float g, float b, float a) {
    RgbaPlane p;
    p.resize(w, h);
    for (int i = 0; i < w * h; ++i) {
        p.pixels[i * 4] = r;
        p.pixels[i * 4 + 1] = g;
        p.pixels[i * 4 + 2] = b;
        p.pixels[i * 4 + 3] = a;
    }
    return p;
}

void expectPixel(const float* p, float r, float g, float b, float a, const char* what) {
    EXPECT_NEAR(p[0], r, 1e-5) << what;
    EXPECT_NEAR(p[1], g, 1e-5) << what;
    EXPECT_NEAR(p[2], b, 1e-5) << what;
    EXPECT_NEAR(p[3], a, 1e-5) << what;
}

}  // namespace

TEST(FillSolid, PremultipliedOverThroughCoverage) {
    RgbaPlane target = filled(4, 1, 0.2f, 0.1f, 0.0f, 0.4f);
    AlphaPlane cover;
    cover.resize(4, 1);
    cover.at(1, 0) = 0.5f;
    cover.at(2, 0) = 1.0f;
    cover.at(3, 0) = 1.0f;
    // The right and bottom bounds are exclusive. Column 3 has full coverage but must stay
    // unpainted, which shows that the fill trusts the rectangle and not the values.
    cover.addDirty(1, 0, 3, 1);  // column 3 lies outside the dirty rectangle
    fillSolid(target, cover, Rgba{1.0f, 0.5f, 0.25f, 0.8f}, 0.5f);
    // t = 0.5 x 0.8 x coverage.
    expectPixel(target.at(0, 0), 0.2f, 0.1f, 0.0f, 0.4f, "uncovered");
    float t = 0.2f;
    // With t = 0.5 x 0.8 x 0.5 = 0.2, red becomes 0.2 x 0.8 + 0.2 = 0.36 and alpha 0.4 x 0.8 + 0.2
    // = 0.52.
    expectPixel(target.at(1, 0), 0.2f * (1 - t) + t, 0.1f * (1 - t) + 0.5f * t, 0.25f * t, 0.4f * (1 - t) + t, "half");
    t = 0.4f;
    expectPixel(target.at(2, 0), 0.2f * (1 - t) + t, 0.1f * (1 - t) + 0.5f * t, 0.25f * t, 0.4f * (1 - t) + t, "full");
    expectPixel(target.at(3, 0), 0.2f, 0.1f, 0.0f, 0.4f, "outside dirty");
    RgbaPlane untouched = filled(2, 1, 0.3f, 0.3f, 0.3f, 0.3f);
    fillSolid(untouched, fullCoverage(2, 1), Rgba{1, 1, 1, 0}, 1.0f);
    expectPixel(untouched.at(0, 0), 0.3f, 0.3f, 0.3f, 0.3f, "transparent colour");
}

TEST(FillGradient, LinearMidpointsAndDegenerateLines) {
    struct Case {
        float midpoint;
        int halfwayColumn;  // the pixel whose centre should be halfway
    };
    // Pixel centres at x + 0.5: the gradient from 0.5 to 100.5 puts the centre
    // of column 50 at fraction 0.5 of its length.
    const Case cases[] = {{0.5f, 50}, {0.25f, 25}, {0.75f, 75}};
    for (const Case& c : cases) {
        RgbaPlane target;
        target.resize(100, 1);
        fillGradient(target, fullCoverage(100, 1), false, {0.5f, 0}, {100.5f, 0}, Rgba{0, 0, 0, 1},
                     Rgba{1, 1, 1, 1}, c.midpoint, 1.0f);
        EXPECT_NEAR(target.at(c.halfwayColumn, 0)[0], 0.5f, 1e-4) << c.midpoint;
        EXPECT_NEAR(target.at(0, 0)[0], 0.0f, 1e-6);
        // The centre of the last column is at 99.5, a fraction of 0.99, so it stops just short of
        // the end colour.
        EXPECT_NEAR(target.at(100 - 1, 0)[0], std::pow(0.99f, std::log(0.5f) / std::log(c.midpoint)), 1e-5);
    }
    // Midpoints 0 and 1 behave as 0.02 and 0.98.
    for (auto [given, held] : {std::pair{0.0f, 0.02f}, std::pair{1.0f, 0.98f}}) {
        RgbaPlane a, b;
        a.resize(50, 1);
        b.resize(50, 1);
        fillGradient(a, fullCoverage(50, 1), false, {0, 0}, {50, 0}, Rgba{0, 0, 0, 1}, Rgba{1, 1, 1, 1}, given, 1);
        fillGradient(b, fullCoverage(50, 1), false, {0, 0}, {50, 0}, Rgba{0, 0, 0, 1}, Rgba{1, 1, 1, 1}, held, 1);
        for (int x = 0; x < 50; ++x) ASSERT_FLOAT_EQ(a.at(x, 0)[0], b.at(x, 0)[0]);
    }
    // Alpha runs between the two colours' alphas, times coverage and opacity.
    RgbaPlane alpha;
    alpha.resize(10, 1);
    fillGradient(alpha, fullCoverage(10, 1, 0.5f), false, {0, 0}, {10, 0}, Rgba{1, 0, 0, 1}, Rgba{0, 0, 1, 0},
                 0.5f, 0.8f);
    // The centre of column 5 is at 5.5 of 10, so w = 0.55 and a = 0.45 x 0.5 x 0.8 = 0.18. Colour
    // is mixed first and multiplied by a afterwards, giving red 0.45 x 0.18 = 0.081.
    float w = 0.55f, a = (1 - w) * 0.5f * 0.8f;
    expectPixel(alpha.at(5, 0), (1 - w) * a, 0, w * a, a, "alpha ramp");
    // A degenerate linear gradient paints the start colour.
    RgbaPlane flat;
    flat.resize(6, 1);
    fillGradient(flat, fullCoverage(6, 1), false, {3, 0.5f}, {3, 0.5f}, Rgba{0.2f, 0, 0, 1}, Rgba{1, 1, 1, 1},
                 0.5f, 1);
    expectPixel(flat.at(0, 0), 0.2f, 0, 0, 1, "degenerate linear");
    expectPixel(flat.at(5, 0), 0.2f, 0, 0, 1, "degenerate linear");
}

TEST(FillGradient, RadialRingsAndDegenerateCentre) {
    RgbaPlane target;
    target.resize(21, 21);
    // The end point only sets the radius, here 10; its direction does not matter. Pixel (13, 14)
    // is 3 and 4 from the centre, so it lies on the ring at 5, and the corner, about 14 away,
    // keeps the end colour.
    fillGradient(target, fullCoverage(21, 21), true, {10.5f, 10.5f}, {20.5f, 10.5f}, Rgba{1, 1, 1, 1},
                 Rgba{0, 0, 0, 1}, 0.5f, 1.0f);
    expectPixel(target.at(10, 10), 1, 1, 1, 1, "centre");
    EXPECT_NEAR(target.at(15, 10)[0], 0.5f, 1e-5);
    EXPECT_NEAR(target.at(10, 5)[0], 0.5f, 1e-5);  // same ring upwards
    EXPECT_NEAR(target.at(13, 14)[0], 0.5f, 1e-5);  // distance 5 diagonally
    EXPECT_NEAR(target.at(0, 0)[0], 0.0f, 1e-6);
    // Start equal to end: the end colour everywhere but at the centre itself.
    RgbaPlane same;
    same.resize(5, 5);
    // The centre (2.5, 2.5) is exactly the middle of pixel (2, 2), the one place at distance 0.
    // Beyond it a zero radius gives the end colour, the opposite of a linear gradient without
    // length.
    fillGradient(same, fullCoverage(5, 5), true, {2.5f, 2.5f}, {2.5f, 2.5f}, Rgba{1, 0, 0, 1}, Rgba{0, 1, 0, 1},
                 0.5f, 1.0f);
    expectPixel(same.at(2, 2), 1, 0, 0, 1, "at the centre");
    expectPixel(same.at(3, 2), 0, 1, 0, 1, "next to it");
    expectPixel(same.at(0, 4), 0, 1, 0, 1, "corner");
}

TEST(Composite, OverAndUnderFollowThePremultipliedFormulas) {
    struct Case {
        float t[4], s[4], opacity;
    };
    // In the second case the opacity scales the source's colour and alpha alike: a = 0.6 x 0.25 =
    // 0.15, and red is 0.25 x 0.3 + 0.85 x 0.2 = 0.245. The last case checks that an empty source
    // changes nothing.
    const Case cases[] = {
        {{0.2f, 0.4f, 0.1f, 0.5f}, {0.3f, 0.1f, 0.6f, 0.6f}, 1.0f},
        {{0.2f, 0.4f, 0.1f, 0.5f}, {0.3f, 0.1f, 0.6f, 0.6f}, 0.25f},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, 0.5f},
        {{0.9f, 0.8f, 0.7f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        RgbaPlane target = filled(1, 1, c.t[0], c.t[1], c.t[2], c.t[3]);
        RgbaPlane source = filled(1, 1, c.s[0], c.s[1], c.s[2], c.s[3]);
        compositeOver(target, source, c.opacity);
        float a = c.s[3] * c.opacity;
        expectPixel(target.at(0, 0), c.opacity * c.s[0] + (1 - a) * c.t[0], c.opacity * c.s[1] + (1 - a) * c.t[1],
                    c.opacity * c.s[2] + (1 - a) * c.t[2], (1 - a) * c.t[3] + a, "over");
        // A fresh copy is needed because compositeOver has already changed the first one. Under
        // takes no opacity and fills only what the target leaves open: with alpha 0.5, red becomes
        // 0.2 + 0.5 x 0.3 = 0.35.
        RgbaPlane under = filled(1, 1, c.t[0], c.t[1], c.t[2], c.t[3]);
        compositeUnder(under, source);
        float k = 1 - c.t[3];
        expectPixel(under.at(0, 0), c.t[0] + k * c.s[0], c.t[1] + k * c.s[1], c.t[2] + k * c.s[2], c.t[3] + k * c.s[3],
                    "under");
    }
    RgbaPlane opaque = filled(2, 2, 0.1f, 0.2f, 0.3f, 1.0f);
    compositeUnder(opaque, filled(2, 2, 1, 1, 1, 1));
    expectPixel(opaque.at(1, 1), 0.1f, 0.2f, 0.3f, 1.0f, "under an opaque target");
}
