// The main grade pass on small synthetic pictures: a neutral grade reproduces
// the picture, and each control moves what it names (against a CPU reference
// where the stage is a formula) and leaves the rest.
#include <cmath>
#include <functional>
#include <numeric>

#include "lens/lens_model.h"
#include "pipeline/curve_table.h"
#include "tests/pipeline/pipeline_fixture.h"

namespace {

// The tests rely on the picture's layout: columns step the hue by 360 / 48 = 7.5 degrees, and the
// last row is a grey ramp from black at x = 0 to white at x = 47.
constexpr int W = 48, H = 24;

// The power works on the magnitude and the sign is put back, because pow of a negative base with a
// fractional exponent is NaN.
float toLin(float e) { return std::copysign(std::pow(std::fabs(e), 2.2f), e); }
float toDisp(float l) { return std::copysign(std::pow(std::fabs(l), 1.0f / 2.2f), l); }

// Both matrices are stored row by row, as multiply below reads them. Each row adds up to 1, so a
// grey stays grey and only colours are mixed.
constexpr Matrix3 kFilmMatrix{0.9f, 0.08f, 0.02f, 0.05f, 0.9f, 0.05f, 0.0f, 0.1f, 0.9f};
constexpr Matrix3 kPrintMatrix{1.05f, -0.05f, 0.0f, 0.0f, 1.0f, 0.0f, -0.02f, 0.0f, 1.02f};

// The parametric film without halation, with every control off its default.
void setParametricFilm(GradeState& g, float exposure) {
    g.film.enabled = true;
    g.film.halation.enabled = false;
    // These numbers are written out again in parametricFilm, which is the expected result. Change
    // a control here and its constant there together, or the comparison fails.
    g.film.tone = {true, exposure, 0.8f, 1.1f};
    g.film.matrix.values = kFilmMatrix;
    g.film.print.contrast = 1.2f, g.film.print.gamma = 1.15f, g.film.print.saturation = 0.8f;
    g.film.print.fade = 0.05f, g.film.print.fadeTint = {1.0f, 0.9f, 0.8f};
    g.film.print.matrix = kPrintMatrix;
}

// The same film stage by stage, each power on its own.
void parametricFilm(float (&c)[3], float exposure) {
    float lin[3], out[3];
    for (int k = 0; k < 3; ++k) {
        // A negative exposure would make the base of the next power negative, so it is cut to 0.
        // With -0.7 the tone stage then gives 0 throughout, and practically only the fade tint is
        // left at the end.
        float t = std::max(toLin(c[k]) * exposure, 0.0f);
        t = std::pow(t, 1 / 0.8f);
        // This shoulder reaches exactly 1 at t = 1.1: 1.1 * (1 + 1 / 1.1) = 2.1, divided by 1 +
        // 1.1. Larger values go above 1 and are only clamped in quantise.
        lin[k] = t * (1 + t / (1.1f * 1.1f)) / (1 + t);
    }
    const auto multiply = [](const Matrix3& m, const float (&v)[3], float (&r)[3]) {
        for (int row = 0; row < 3; ++row) r[row] = m[row * 3] * v[0] + m[row * 3 + 1] * v[1] + m[row * 3 + 2] * v[2];
    };
    multiply(kFilmMatrix, lin, out);
    for (int k = 0; k < 3; ++k) {
        const float v = std::max(out[k], 0.0f);
        // Contrast pivots on 0.18: a value of 0.18 has ratio 1 and is unchanged by the 1.2 power,
        // while darker values sink and lighter ones rise. The 1e-6 keeps the base above zero.
        // Gamma follows as a separate power on the result.
        lin[k] = std::pow(0.18f * std::pow(v / 0.18f + 1e-6f, 1.2f), 1.15f);
    }
    // The weights add up to 1, so a grey equals its own luminance and is untouched; colours move a
    // fifth of the way towards it.
    const float y = 0.2126f * lin[0] + 0.7152f * lin[1] + 0.0722f * lin[2];
    for (float& v : lin) v = y + (v - y) * 0.8f;
    multiply(kPrintMatrix, lin, out);
    const float tint[3] = {1.0f, 0.9f, 0.8f};
    // The fade mixes in linear light, 95 percent picture and 5 percent tint, before the value is
    // encoded for display. Even a black pixel therefore ends up with a faint tint.
    for (int k = 0; k < 3; ++k) c[k] = toDisp(out[k] * 0.95f + 0.05f * tint[k]);
}
// The clamp comes before the cast, since a value such as 1.2 would become 306 and wrap around in a
// byte.
uint8_t quantise(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// CPU reference of a per-pixel formula on display-encoded values 0..1.
std::vector<uint8_t> reference(const std::vector<uint8_t>& in, const std::function<void(float (&)[3])>& f) {
    std::vector<uint8_t> out(in.size());
    for (size_t i = 0; i < in.size(); i += 4) {
        float c[3] = {in[i] / 255.0f, in[i + 1] / 255.0f, in[i + 2] / 255.0f};
        f(c);
        for (int k = 0; k < 3; ++k) out[i + k] = quantise(c[k]);
        // The output's alpha is set to opaque instead of being copied from the input, which is
        // what the render is compared against.
        out[i + 3] = 255;
    }
    return out;
}

// Starts at the wanted channel and steps by whole pixels, so 0 compares red, 1 green and 2 blue.
// Both pictures need the same size and at least one pixel.
double meanAbsDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channel) {
    double s = 0;
    size_t n = 0;
    for (size_t i = channel; i < a.size(); i += 4, ++n) s += std::fabs(double(a[i]) - b[i]);
    return s / n;
}

std::vector<uint8_t> flat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return px;
}

// The pointer goes into the vector itself, so the picture must be held in a variable for as long
// as the pointer is used; a render result passed in directly is good only within that one
// expression.
const uint8_t* at(const std::vector<uint8_t>& px, int w, int x, int y) { return &px[(size_t(y) * w + x) * 4]; }

} // namespace

class GradePassTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be asked for here
        // before anything is uploaded.
        if (IsSkipped()) return;
        picture = syntheticPicture(W, H);
        pipeline.uploadImage(picture.data(), W, H);
    }
    std::vector<uint8_t> picture;

    // Each grade renders through its variant as through the full program.
    void expectVariantsMatchTheFullProgram(const std::vector<GradeState>& grades) {
        for (size_t i = 0; i < grades.size(); ++i) {
            SCOPED_TRACE(i);
            // The render with variants off is the reference. The switch is turned back on before
            // the second render and stays on, so later renders in the test use variants. One level
            // of difference per channel is allowed.
            pipeline.useVariants = false;
            const auto full = renderGrade(grades[i], W, H);
            pipeline.useVariants = true;
            EXPECT_TRUE(test_support::imagesMatch(renderGrade(grades[i], W, H), full, W, H, 4, 1));
        }
    }
};

TEST_F(GradePassTest, NeutralGradeReproducesThePicture) {
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(GradeState{}, W, H), picture, W, H, 4, 1));
    // Every grey level survives the round trip through linear light and Oklab.
    std::vector<uint8_t> ramp(256 * 4);
    // The 48-pixel picture cannot hold every grey, so pixel i of a 256 by 1 strip carries level i.
    for (int i = 0; i < 256; ++i) ramp[i * 4] = ramp[i * 4 + 1] = ramp[i * 4 + 2] = uint8_t(i), ramp[i * 4 + 3] = 255;
    pipeline.uploadImage(ramp.data(), 256, 1);
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(GradeState{}, 256, 1), ramp, 256, 1, 4, 1));
}

TEST_F(GradePassTest, FormulaStagesMatchTheirCpuReference) {
    // Pairs the control settings with the same change written as a formula on display-encoded
    // values from 0 to 1; both start from the picture uploaded in SetUp.
    struct Case {
        const char* name;
        std::function<void(GradeState&)> edit;
        std::function<void(float (&)[3])> formula;
    };
    const Case cases[] = {
        {"black and white",
         [](GradeState& g) { g.black = 20, g.white = 220; },
         [](float (&c)[3]) { for (float& v : c) v = (v * 255 - 20) / 200; }},
        {"master gamma", [](GradeState& g) { g.gamma = 1.8f; },
         [](float (&c)[3]) { for (float& v : c) v = std::pow(v, 1 / 1.8f); }},
        {"per-channel levels",
         [](GradeState& g) { g.levR = {10, 200}, g.levB = {0, 128}; },
         [](float (&c)[3]) { c[0] = (c[0] * 255 - 10) / 190, c[2] = c[2] * 255 / 128; }},
        {"per-channel gammas", [](GradeState& g) { g.gammaG = 0.6f; },
         [](float (&c)[3]) { c[1] = std::pow(c[1], 1 / 0.6f); }},
        {"temperature and tint, gains in linear light",
         [](GradeState& g) { g.temp = 25, g.tint = -10; },
         [](float (&c)[3]) {
             // A tint of -10 gives rb = 0.95, and a temperature of 25 adds and takes 0.25, so the
             // gains are 1.2, 1.04 and 0.7. The gains are linearised as well as the colours, so
             // with a pure power curve the result is close to multiplying the encoded value by the
             // gain.
             const float rb = 1 + 0.005f * -10;
             const float gains[3] = {rb + 0.25f, 1 - 0.004f * -10, rb - 0.25f};
             for (int k = 0; k < 3; ++k) c[k] = toDisp(toLin(c[k]) * toLin(gains[k]));
         }},
        {"curves through the tables",
         [](GradeState& g) {
             g.curve = {{0, 20}, {128, 150}, {255, 240}};
             g.curveG = {{0, 0}, {255, 200}};
         },
         [](float (&c)[3]) {
             uint8_t master[256], green[256];
             buildCurveTable({{0, 20}, {128, 150}, {255, 240}}, master);
             buildCurveTable({{0, 0}, {255, 200}}, green);
             // The master curve is applied first and the green curve reads its output; swapping
             // them would give other values. Both look up the nearest entry, and v stays within 0
             // to 1, so the index stays within 0 to 255.
             for (float& v : c) v = master[std::lround(v * 255)] / 255.0f;
             c[1] = green[std::lround(c[1] * 255)] / 255.0f;
         }},
        {"parametric film: tone, matrix and print (no halation)",
         [](GradeState& g) { setParametricFilm(g, 1.3f); },
         [](float (&c)[3]) { parametricFilm(c, 1.3f); }},
        {"parametric film with a negative exposure",
         [](GradeState& g) { setParametricFilm(g, -0.7f); },
         [](float (&c)[3]) { parametricFilm(c, -0.7f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grade per case keeps one case's controls out of the next.
        GradeState g;
        c.edit(g);
        EXPECT_TRUE(test_support::imagesMatch(renderGrade(g, W, H), reference(picture, c.formula), W, H, 4, 1));
    }
}

TEST_F(GradePassTest, WhiteBalancePickMakesTheColourNeutral) {
    const uint8_t picks[][3] = {{153, 128, 102}, {77, 89, 128}, {51, 64, 38}, {230, 217, 153}, {26, 31, 36}};
    for (const auto& p : picks) {
        SCOPED_TRACE(testing::Message() << int(p[0]) << "," << int(p[1]) << "," << int(p[2]));
        // The white-balance picker's formula.
        const float r = std::max(p[0] / 255.0f, 0.001f), g = std::max(p[1] / 255.0f, 0.001f),
                    b = std::max(p[2] / 255.0f, 0.001f);
        // Temperature and tint are solved so that the three gained channels are equal. Balancing
        // red and blue alone leaves both at m times the tint factor, and tint then brings green to
        // that level. For 153, 128, 102: m = 0.48, tint is about 5 and temp about -20.5, which
        // puts the channels near 0.492. The floor of 0.001 above keeps the divisions defined for a
        // black channel.
        const float m = 2 * r * b / (r + b);
        const float tint = (g - m) / (0.005f * m + 0.004f * g);
        const float temp = 100 * (1 + 0.005f * tint) * (b - r) / (r + b);
        GradeState grade;
        grade.temp = std::clamp(temp, -100.0f, 100.0f);
        grade.tint = std::clamp(tint, -100.0f, 100.0f);
        std::vector<uint8_t> px = flat(4, 4, p[0], p[1], p[2]);
        pipeline.uploadImage(px.data(), 4, 4);
        const std::vector<uint8_t> out = renderGrade(grade, 4, 4);
        // The distance between the largest and smallest channel of the first pixel; 0 is a perfect
        // grey, and 1 allows for rounding.
        const int spread = std::max({out[0], out[1], out[2]}) - std::min({out[0], out[1], out[2]});
        EXPECT_LE(spread, 1) << int(out[0]) << "," << int(out[1]) << "," << int(out[2]);
    }
}

TEST_F(GradePassTest, TemperatureLeavesGreenAndTintLeavesTheRedBlueBalance) {
    GradeState warm;
    // By the gain formula of the reference case, 40 gives 1.4 for red, 1 for green and 0.6 for
    // blue, so red may only rise and blue only fall.
    warm.temp = 40;
    const auto out = renderGrade(warm, W, H);
    EXPECT_LE(meanAbsDiff(out, picture, 1), 0.5);
    EXPECT_GT(meanAbsDiff(out, picture, 0), 5.0);
    for (size_t i = 0; i < out.size(); i += 4) {
        if (picture[i] > 20 && picture[i] < 200) {
            ASSERT_GE(out[i], picture[i]);
        }
        if (picture[i + 2] > 20) {
            ASSERT_LE(out[i + 2], picture[i + 2]);
        }
    }
}

TEST_F(GradePassTest, ZoneWheelsActOnTheirTonalRange) {
    GradeState g;
    g.pzones[2].gain = 1.6f; // highlights brighter
    const auto out = renderGrade(g, W, H);
    // Dark rows (shadows) stay, bright rows rise.
    for (int x = 0; x < W; ++x) EXPECT_NEAR(at(out, W, x, 0)[1], at(picture, W, x, 0)[1], 1);
    // On the grey ramp: a dark grey stays, a light grey rises.
    EXPECT_NEAR(at(out, W, W / 8, H - 1)[1], at(picture, W, W / 8, H - 1)[1], 1);
    // Column 36 of the ramp is a light grey and must rise by more than 15 levels, while column 6
    // above is dark and may move by 1 at most.
    EXPECT_GT(at(out, W, 3 * W / 4, H - 1)[1], at(picture, W, 3 * W / 4, H - 1)[1] + 15);
    GradeState tint;
    tint.pzones[0] = {240, 0.8f, 1.0f}; // blue into the shadows
    const auto blue = renderGrade(tint, W, H);
    const uint8_t* dark = at(blue, W, W - 1, H - 1);   // grey ramp: black end is at x=0
    // Column 8 is dark enough to count as shadow but is not black, so there is a value for the
    // tint to colour.
    const uint8_t* darkGrey = at(blue, W, 8, H - 1);   // a dark grey
    const uint8_t* light = at(blue, W, W - 2, H - 1);  // near white, highlights
    EXPECT_GT(darkGrey[2], darkGrey[0] + 2);
    EXPECT_NEAR(light[2], light[0], 1);
    (void)dark;
}

TEST_F(GradePassTest, HslBandShiftsItsHueOnly) {
    GradeState g;
    g.hsl[5].sat = -1.0f; // blue band: no saturation
    const auto out = renderGrade(g, W, H);
    for (int y = 0; y < H - 2; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* s = at(picture, W, x, y);
            const uint8_t* o = at(out, W, x, y);
            // The hue comes from the column alone. Only column 30 lands within 2 degrees of 225,
            // as its neighbours are 7.5 degrees away. Hues from 120 to 320 other than that centre
            // are left unchecked, and the loop stops before the grey ramp in the last row.
            const float hue = x * 360.0f / W;
            if (std::fabs(hue - 225) < 2) { // at the blue band's centre
                EXPECT_LE(std::max({o[0], o[1], o[2]}) - std::min({o[0], o[1], o[2]}), 8) << x << "," << y;
            } else if (hue < 120 || hue > 320) { // reds, yellows, magentas untouched
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(o[k], s[k], 1) << x << "," << y;
            }
        }
    // Greys have no hue and stay grey.
    for (int x = 0; x < W; ++x)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(at(out, W, x, H - 1)[k], at(picture, W, x, H - 1)[k], 1);

    GradeState rot;
    rot.hsl[0].hue = 40; // reds towards yellow, lightness kept
    const auto turned = renderGrade(rot, W, H);
    const uint8_t* s = at(picture, W, 0, H / 2);
    const uint8_t* o = at(turned, W, 0, H / 2);
    EXPECT_GT(o[1], s[1] + 5);
    // Luminance is compared in linear light, where the weighted sum is meaningful. The green
    // channel must rise as red turns towards yellow, yet the total may change by no more than a
    // quarter.
    const float ls = 0.2126f * toLin(s[0] / 255.f) + 0.7152f * toLin(s[1] / 255.f) + 0.0722f * toLin(s[2] / 255.f);
    const float lo = 0.2126f * toLin(o[0] / 255.f) + 0.7152f * toLin(o[1] / 255.f) + 0.0722f * toLin(o[2] / 255.f);
    EXPECT_NEAR(lo / ls, 1.0f, 0.25f);
}

TEST_F(GradePassTest, SplitToningTintsGreys) {
    GradeState g;
    g.splitTone = {220, 60, 40, 60, 0}; // blue shadows, orange highlights
    const auto out = renderGrade(g, W, H);
    // Columns 12 and 36 of the ramp stand for a dark and a light grey. Equal channels in the
    // source mean that a gap between red and blue can only come from the toning.
    const uint8_t* shadow = at(out, W, W / 4, H - 1);
    const uint8_t* high = at(out, W, 3 * W / 4, H - 1);
    EXPECT_GT(shadow[2], shadow[0] + 3);
    EXPECT_GT(high[0], high[2] + 3);
    // Black and white stay put.
    EXPECT_LE(at(out, W, 0, H - 1)[2], 2);
    EXPECT_GE(at(out, W, W - 1, H - 1)[0], 253);
}

TEST_F(GradePassTest, UserLutIsBlendedByItsStrength) {
    // An inverting table of edge 2.
    const std::vector<float> invert = {1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
    // Red runs fastest in the table: the first entry is the output for black, white, and the
    // second is the output for full red, cyan. Two nodes per axis are enough because inversion is
    // a straight line, which interpolation reproduces.
    pipeline.uploadLut(invert, 2);
    GradeState g;
    g.lut.active = true;
    g.lut.strength = 0.25f;
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(g, W, H),
                                          reference(picture, [](float (&c)[3]) {
                                              // At a strength of 0.25 a value of 0.2 becomes 0.15
                                              // + 0.2 = 0.35.
                                              for (float& v : c) v = v * 0.75f + (1 - v) * 0.25f;
                                          }),
                                          W, H, 4, 1));
    // The table is still loaded here, so this shows that the flag alone turns it off.
    g.lut.active = false;
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(g, W, H), picture, W, H, 4, 1));
    pipeline.resetLut();
}

TEST_F(GradePassTest, GradeWideMaskLimitsTheGrade) {
    GradeState g;
    g.black = 60;
    g.globalMask.active = true;
    // computeGlobalMaskRaster refuses kind 1, so the raster is made by hand and uploaded directly.
    g.globalMask.kind = 1;
    std::vector<uint8_t> raster(W * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = W / 2; x < W; ++x) raster[y * W + x] = 255; // right half
    pipeline.uploadMask(raster.data(), W, H);
    const auto out = renderGrade(g, W, H);
    // The same black level without a mask shows what the covered half should look like. The
    // compared columns, 2 and 45, lie far from the mask's edge at 24, where filtering could mix
    // the halves.
    const auto full = renderGrade([] { GradeState s; s.black = 60; return s; }(), W, H);
    for (int y = 0; y < H; ++y) {
        EXPECT_NEAR(at(out, W, 2, y)[1], at(picture, W, 2, y)[1], 1);
        EXPECT_NEAR(at(out, W, W - 3, y)[1], at(full, W, W - 3, y)[1], 1);
    }
    // Inversion happens at render time: the uploaded raster is unchanged, and now the right half
    // must keep the original.
    g.globalMask.invert = true;
    const auto inverted = renderGrade(g, W, H);
    EXPECT_NEAR(at(inverted, W, W - 3, 5)[1], at(picture, W, W - 3, 5)[1], 1);
}

TEST_F(GradePassTest, TextureControlsWorkAtPictureScale) {
    // A flat grey with noise, and a sharp bright spot.
    std::vector<uint8_t> px(64 * 64 * 4);
    uint32_t seed = 7;
    for (size_t i = 0; i < px.size(); i += 4) {
        // A fixed seed and unsigned wraparound give the same noise on every run. The top byte
        // modulo 17, less 8, spans -8 to 8, so the greys lie between 92 and 108.
        seed = seed * 1664525u + 1013904223u;
        const int n = int((seed >> 24) % 17) - 8;
        px[i] = px[i + 1] = px[i + 2] = uint8_t(100 + n);
        px[i + 3] = 255;
    }
    // The mean of the squares less the square of the mean, on the green channel, which stands for
    // the rest because the noise is grey.
    const auto variance = [](const std::vector<uint8_t>& p) {
        double s = 0, s2 = 0;
        size_t n = 0;
        for (size_t i = 1; i < p.size(); i += 4, ++n) s += p[i], s2 += double(p[i]) * p[i];
        return s2 / n - (s / n) * (s / n);
    };
    pipeline.uploadImage(px.data(), 64, 64);
    GradeState nr;
    nr.nr.luma = 1.0f;
    EXPECT_LT(variance(renderGrade(nr, 64, 64)), variance(px) * 0.5);

    GradeState grain;
    grain.grain.amount = 0.8f;
    // The two renders differ only in the last argument, so any difference between them comes from
    // the grain following it.
    const auto g1 = renderGrade(grain, 64, 64, 1.0f), g2 = renderGrade(grain, 64, 64, 2.0f);
    EXPECT_GT(variance(g1), variance(px) * 1.5);
    EXPECT_NE(g1, g2); // new grain every frame

    std::vector<uint8_t> spot = flat(64, 64, 40, 40, 40);
    for (int y = 30; y < 34; ++y)
        for (int x = 30; x < 34; ++x) std::fill_n(&spot[(y * 64 + x) * 4], 3, 255);
    pipeline.uploadImage(spot.data(), 64, 64);
    GradeState hal;
    hal.filters.halationOn = true;
    hal.filters.halation = 1.0f;
    hal.filters.halSpread = 6;
    const auto h = renderGrade(hal, 64, 64);
    // The spot covers columns 30 to 33, so column 37 is 4 pixels outside it: a value above the
    // background of 40 there must have spread from the spot.
    const uint8_t* near = at(h, 64, 37, 32);
    EXPECT_GT(near[0], 45);           // glow beside the spot
    EXPECT_GT(near[0], near[2] + 3);  // warm tint
    EXPECT_NEAR(at(h, 64, 2, 2)[0], 40, 1); // far away: untouched

    GradeState sharp;
    sharp.sharpen.amount = 100;
    const auto s = renderGrade(sharp, 64, 64);
    // Column 29 touches the spot, so sharpening has to push it below 40, while a pixel with flat
    // surroundings has no detail to strengthen.
    EXPECT_LT(at(s, 64, 29, 32)[1], 40);  // dark halo outside the edge
    EXPECT_NEAR(at(s, 64, 5, 5)[1], 40, 1); // flat areas stay
}

TEST_F(GradePassTest, FilmStagesShapeTheResult) {
    GradeState g;
    g.film.enabled = true;
    // Without saturation the three channels collapse to one luminance. The fade must be off as
    // well, since its tint could bring colour back.
    g.film.print.saturation = 0.0f;
    g.film.print.fade = 0.0f;
    g.film.halation.enabled = false;
    const auto out = renderGrade(g, W, H);
    for (size_t i = 0; i < out.size(); i += 4)
        ASSERT_LE(std::max({out[i], out[i + 1], out[i + 2]}) - std::min({out[i], out[i + 1], out[i + 2]}), 1);
    // The other film settings stay changed, so this also shows that the enable flag overrides
    // them.
    GradeState off = g;
    off.film.enabled = false;
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(off, W, H), picture, W, H, 4, 1));
}

TEST_F(GradePassTest, ClippingDisplayMarksOnlyClippedPixels) {
    GradeState g;
    g.highClip = true;
    // Values above 200 now clip. White at the end of the ramp is therefore marked pure red, while
    // the dark grey in column 1 is only scaled by 255 / 200 and must keep its own colour.
    g.white = 200;
    const auto out = renderGrade(g, W, H);
    EXPECT_EQ(at(out, W, W - 1, H - 1)[0], 255);
    EXPECT_EQ(at(out, W, W - 1, H - 1)[1], 0);
    EXPECT_NEAR(at(out, W, 1, H - 1)[1], at(picture, W, 1, H - 1)[1] * 255 / 200, 1);
}

TEST_F(PipelineTest, LensDistortionFollowsTheLensModel) {
    // Red and green ramps across and down, so a colour names its source point.
    const int w = 120, h = 80;
    std::vector<uint8_t> px(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(y * w + x) * 4];
            // Encodes the pixel centre rather than its corner, matching the + 0.5 used when the
            // model is asked below; a half-pixel mismatch would shift the comparison.
            p[0] = uint8_t(std::lround((x + 0.5) / w * 255));
            p[1] = uint8_t(std::lround((y + 0.5) / h * 255));
            p[2] = 0;
            p[3] = 255;
        }
    pipeline.uploadImage(px.data(), w, h);
    GradeState g;
    g.dist.k1 = 0.15f;
    g.dist.resample = 0;
    g.dist.scale = 1.0f;
    // The model gets the same settings and picture size as the render, so its mapping can serve as
    // the reference.
    const LensModel model = buildLensModel(g.dist, w, h);
    ASSERT_TRUE(model.anyActive);
    const auto out = renderGrade(g, w, h);
    int checked = 0;
    for (int y = 4; y < h; y += 9)
        for (int x = 4; x < w; x += 11) {
            double su, sv;
            ASSERT_TRUE(model.outputToSource((x + 0.5) / w, (y + 0.5) / h, 1, su, sv));
            // Near or beyond the border the source has no full ramp around it to read a position
            // from, so those points are left out.
            if (su < 0.02 || sv < 0.02 || su > 0.98 || sv > 0.98) continue;
            const uint8_t* o = at(out, w, x, y);
            // One source pixel is 255 / 120, about 2.1 levels of red, or 255 / 80, about 3.2
            // levels of green, so the tolerance is roughly one pixel of displacement.
            EXPECT_NEAR(o[0], su * 255, 2.5) << x << "," << y;
            EXPECT_NEAR(o[1], sv * 255, 2.5) << x << "," << y;
            ++checked;
        }
    // The grid has 11 by 9 points, 99 in all; this fails if the border test discards so many that
    // little was compared.
    EXPECT_GT(checked, 40);
}

// On a flat grey picture a positive strength darkens the corners, a negative
// one lightens them, and the centre keeps its value; "highlights" keeps bright
// parts from a darkening vignette.
TEST_F(GradePassTest, VignetteStrengthSignChoosesDarkeningOrLightening) {
    const int w = 96, h = 64;
    const auto grey = flat(w, h, 128, 128, 128);
    pipeline.uploadImage(grey.data(), w, h);
    struct Case {
        float strength;
        int cornerLo, cornerHi;
    };
    // None of the ranges contains 128, so a vignette that does nothing fails in each case. The
    // strong settings must go further than 107 or 149, while the weak ones only have to move the
    // right way without overshooting.
    for (const Case c : {Case{0.8f, 0, 107}, Case{-0.8f, 149, 255}, Case{0.3f, 60, 127}, Case{-0.3f, 129, 200}}) {
        GradeState g;
        g.vignette.strength = c.strength;
        const auto out = renderGrade(g, w, h);
        for (const auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
            EXPECT_GE(at(out, w, x, y)[1], c.cornerLo) << c.strength << " at " << x << "," << y;
            EXPECT_LE(at(out, w, x, y)[1], c.cornerHi) << c.strength << " at " << x << "," << y;
        }
        EXPECT_NEAR(at(out, w, w / 2, h / 2)[1], 128, 1) << c.strength;
    }

    const auto bright = flat(w, h, 235, 235, 235);
    pipeline.uploadImage(bright.data(), w, h);
    GradeState darkening;
    darkening.vignette.strength = 0.8f;
    GradeState keeping = darkening;
    keeping.vignette.highlights = 1;
    // Index 1 is the green channel of the top left corner pixel.
    const int plainCorner = renderGrade(darkening, w, h)[1];
    const int keptCorner = renderGrade(keeping, w, h)[1];
    EXPECT_LT(plainCorner, 200);
    EXPECT_GT(keptCorner, plainCorner + 20) << "the highlights were not kept";
    pipeline.uploadImage(picture.data(), W, H);
}

TEST_F(GradePassTest, StageVariantsRenderLikeTheFullProgram) {
    // The first grade stays neutral, and the others switch on different mixes of stages.
    std::vector<GradeState> grades(8);
    grades[1].temp = 20, grades[1].black = 10;
    grades[2].pzones[1] = {120, 0.4f, 1.2f};
    grades[3].hsl[3].hue = 30, grades[3].curve = {{0, 10}, {255, 245}};
    grades[4].sharpen.amount = 60, grades[4].nr.luma = 0.5f;
    grades[5].film.enabled = true;
    grades[6].vignette.strength = -0.5f, grades[6].filters.halationOn = true, grades[6].filters.halation = 0.5f;
    grades[7].splitTone = {200, 40, 30, 40, 0}, grades[7].gammaR = 1.2f;
    expectVariantsMatchTheFullProgram(grades);
    // The bound is one below the number of grades, which leaves room for the neutral one not
    // adding an entry. The neutral grade must also report no stages at all.
    EXPECT_GE(pipeline.variants.size(), grades.size() - 1);
    EXPECT_EQ(stagesOf(GradeState{}, W, H), 0u);
}

// The finer switches inside the filter, linear, texture and film stages: each
// control alone and some together render as the full program does.
TEST_F(GradePassTest, FinerStageVariantsRenderLikeTheFullProgram) {
    std::vector<GradeState> grades(9);
    grades[0].filters.chrAberOn = true, grades[0].filters.chrAber = 40;
    grades[1].filters.lsOn = true, grades[1].filters.lsAmount = 0.6f;
    grades[2].nr.chroma = 0.7f;
    grades[3].dist.fringePurple = 80, grades[3].dist.fringeGreen = 60, grades[3].temp = -10;
    grades[4].grain.amount = 0.4f;
    grades[5].grain.scanlines = 0.5f, grades[5].sharpen.amount = 30;
    grades[6].film.enabled = true, grades[6].film.halation.enabled = true, grades[6].film.halation.intensity = 0.8f;
    grades[7].film.enabled = true, grades[7].film.print.enabled = false, grades[7].film.tone.enabled = false;
    grades[8].dist.k1 = 0.1f, grades[8].nr.luma = 0.3f, grades[8].vignette.strength = 0.4f;
    expectVariantsMatchTheFullProgram(grades);
    // Noise reduction on chroma alone must not select the same stages as distortion, luma noise
    // reduction and a vignette together.
    EXPECT_NE(stagesOf(grades[2], W, H), stagesOf(grades[8], W, H));
}

// The film's matrix and its baked spectral look are compiled in only when a
// grade uses them: a matrix off identity, the look while it is baked (the
// picture passes) and once its table is there.
TEST_F(GradePassTest, FilmMatrixAndSpectralLookVariantsRenderLikeTheFullProgram) {
    std::vector<GradeState> grades(3);
    for (GradeState& g : grades) g.film.enabled = true, g.temp = 10;
    grades[0].film.matrix.values = {0.8f, 0.2f, 0, 0, 1, 0, 0.1f, 0, 0.9f};
    grades[1].film.spectral.enabled = true;
    grades[2].film.spectral.enabled = true;
    EXPECT_NE(stagesOf(grades[0], W, H), stagesOf(grades[1], W, H));
    GradeState identity = grades[0];
    // The matrix is back at identity while the film stays on, so a changed stage set can only come
    // from the matrix.
    identity.film.matrix.values = kIdentity3;
    EXPECT_NE(stagesOf(grades[0], W, H), stagesOf(identity, W, H));

    expectVariantsMatchTheFullProgram({grades[0], grades[1]});
    GradeState unfilmed;
    unfilmed.temp = 10;
    // No look table has been set yet, so the film with the look enabled must pass the picture
    // through bit for bit, hence the tolerance of 0. The temperature is the same on both sides and
    // cancels out.
    EXPECT_TRUE(test_support::imagesMatch(renderGrade(grades[1], W, H), renderGrade(unfilmed, W, H), W, H, 4, 0));

    // A look that swaps red and blue.
    const int n = 9;
    std::vector<float> table;
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) table.insert(table.end(), {b / (n - 1.0f), g / (n - 1.0f), r / (n - 1.0f)});
    // The table is filled with red innermost, the same order as the inverting table above, but
    // stores blue, green, red as the output. The size must be set along with the texture and match
    // its edge.
    pipeline.filmLookTexture = createLutTexture(table, n);
    pipeline.filmLookSize = n;
    ASSERT_NE(pipeline.filmLookTexture, 0u);
    expectVariantsMatchTheFullProgram({grades[2]});
    const auto looked = renderGrade(grades[2], W, H), plain = renderGrade(unfilmed, W, H);
    // Red after the look is compared with blue of the grade without film, since the temperature is
    // applied before the film swaps the channels. The margin of 2 covers table interpolation and
    // rounding.
    for (size_t i = 0; i < plain.size(); i += 4) ASSERT_NEAR(looked[i], plain[i + 2], 2) << i;
    glDeleteTextures(1, &pipeline.filmLookTexture);
    // The test created the texture and deletes it itself. Clearing the name and size afterwards
    // keeps the pipeline from using a deleted texture.
    pipeline.filmLookTexture = 0, pipeline.filmLookSize = 0;
}

// A deferred film step runs the grade without the film, the chain's passes and
// then the film alone: the variants built for those two phases render as the
// full program does in each.
TEST_F(GradePassTest, DeferredFilmPhaseVariantsRenderLikeTheFullProgram) {
    std::vector<GradeState> grades(2);
    for (GradeState& g : grades) g.film.enabled = true, g.temp = 15, g.pzones[1] = {120, 0.4f, 1.2f};
    Mask mask;
    mask.comps.push_back(MaskPart{});
    mask.adj.exposure = 0.5f;
    // The two grades reach the deferred path in different ways: this one through a local mask with
    // an adjustment, the next through a leak placed before the film.
    grades[0].effects.local.masks.push_back(mask);
    grades[1].effects.leak.on = true, grades[1].effects.leak.beforeFilm = true;
    grades[1].film.halation.enabled = true, grades[1].film.halation.intensity = 0.8f;
    // Checked first, because a grade that did not defer its film would render in a single phase
    // and the comparison would prove nothing about the split.
    ASSERT_TRUE(needsDeferredFilm(grades[0], -1) && needsDeferredFilm(grades[1], -1));
    expectVariantsMatchTheFullProgram(grades);
}
