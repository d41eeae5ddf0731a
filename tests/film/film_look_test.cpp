// The spectral film look model: measured looks, scan inversion, the print
// stage with its balance, printer lights and print density, reversal viewing,
// descriptions, and tables that are always finite and in range.
#include <cmath>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "film/film_look.h"
#include "tests/film/demo_stocks.h"

namespace {

// The sRGB curve from encoded to linear light, with its straight segment near black. An encoded
// 0.5 becomes about 0.214.
float decode(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float encode(float v) {
    // Negative input becomes 0, and so does NaN, because max keeps its first argument when the
    // comparison is false.
    v = std::max(0.0f, v);
    // Linear values above 1 come out as 1, which the one-stop exposure test relies on for its
    // brightest inputs.
    return std::clamp(v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f, 0.0f, 1.0f);
}
// Luminance has to be summed in linear light, so the encoded channels are decoded first. The
// weights add up to 1, so a grey with 0.13 in each linear channel has luminance 0.13.
float lum(const float* c) { return 0.2126f * decode(c[0]) + 0.7152f * decode(c[1]) + 0.0722f * decode(c[2]); }

// Red varies fastest, then green, then blue. In a 3-point table the cell (1, 1, 1) starts at ((1 *
// 3 + 1) * 3 + 1) * 3 = 39. The result points into t, so the table must outlive it and must not be
// resized meanwhile.
const float* cell(const std::vector<float>& t, int n, int r, int g, int b) {
    return &t[((static_cast<size_t>(b) * n + g) * n + r) * 3];
}

// Parameters whose 3-point table has linear 0.18 at its middle cell (1, 1, 1).
FilmBakeParams midGreyAtCentre() {
    FilmBakeParams p;
    p.tableSize = 3;
    // The middle grid value 0.5 decodes to about 0.214, so an exposure of log2(0.18 / 0.214),
    // about -0.25 stops, brings it down to 0.18.
    p.ev = std::log2(0.18f / decode(0.5f));
    return p;
}

struct Bake {
    std::vector<float> table;
    FilmLookInfo info;
};

Bake bake(const FilmStock& capture, const FilmStock* print, const FilmBakeParams& p) {
    Bake b;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a Bake.
    EXPECT_TRUE(bakeFilmLook(capture, print, p, b.table, &b.info));
    return b;
}

// Each entry holds its own grid position, so a lookup gives back its input and any change in the
// result comes from the steps around the lookup. f must be at least 2, since the entries divide by
// f - 1.
FilmStock identityLut(int f) {
    FilmStock s;
    s.type = FilmStockType::Lut;
    s.lutSize = f;
    // The nesting puts red innermost, matching the layout that cell() reads.
    for (int b = 0; b < f; ++b)
        for (int g = 0; g < f; ++g)
            for (int r = 0; r < f; ++r)
                for (int v : {r, g, b}) s.lutData.push_back(static_cast<float>(v) / static_cast<float>(f - 1));
    return s;
}

void expectFiniteInRange(const std::vector<float>& t, const std::string& what) {
    size_t bad = 0;
    // The range test is negated on purpose: NaN fails both comparisons and is counted as bad,
    // while a test for v < 0 or v > 1 would let it pass.
    for (float v : t) bad += !(v >= 0.0f && v <= 1.0f);
    EXPECT_EQ(bad, 0u) << what;
}

}  // namespace

TEST(FilmLook, TableEdgeIsClampedAndEveryValueInRange) {
    const FilmStock neg = demoStock("demo_colour_negative");
    const FilmStock print = demoStock("demo_colour_print");
    const FilmStock rev = demoStock("demo_reversal");
    const FilmStock bw = demoStock("demo_bw_negative");
    FilmBakeParams p;
    // Sizes outside the supported range are clamped and not refused: 1 becomes 2, which gives 24
    // floats, and 500 becomes 128.
    p.tableSize = 1;
    EXPECT_EQ(bake(neg, nullptr, p).table.size(), 2u * 2 * 2 * 3);
    p.tableSize = 500;
    EXPECT_EQ(bake(identityLut(2), nullptr, p).table.size(), 128u * 128 * 128 * 3);

    p.tableSize = 9;
    const struct { const char* what; const FilmStock* capture; const FilmStock* print; } cases[] = {
        {"negative", &neg, nullptr}, {"negative and print", &neg, &print}, {"reversal", &rev, nullptr},
        {"bw negative", &bw, nullptr}, {"bw negative and print", &bw, &print},
    };
    // Four stops either way scale the light by 1/16 and by 16, which pushes the film curves
    // towards both ends.
    for (float ev : {-4.0f, 0.0f, 4.0f})
        for (const auto& c : cases) {
            p.ev = ev;
            expectFiniteInRange(bake(*c.capture, c.print, p).table, std::string(c.what) + " ev " + std::to_string(ev));
        }
}

TEST(FilmLook, MeasuredLookReproducesItsTable) {
    const FilmStock look = demoStock("demo_measured_look");
    FilmBakeParams p;
    // With the output grid equal to the look's own grid, each input falls on a stored node, so the
    // stored values must come back with no more than rounding error.
    p.tableSize = look.lutSize;
    const Bake b = bake(look, nullptr, p);
    // The loop below indexes both vectors with the same i, so a size mismatch has to stop the test
    // here.
    ASSERT_EQ(b.table.size(), look.lutData.size());
    for (size_t i = 0; i < b.table.size(); ++i) ASSERT_NEAR(b.table[i], look.lutData[i], 1e-5) << i;
    EXPECT_EQ(b.info.description, "measured look (LUT profile) | demo look, 17-point table");
    EXPECT_TRUE(b.info.valid);
    // A measured look has no print stage, so no printer correction is reported.
    EXPECT_EQ(b.info.printerOffsets[0], 0.0f);

    // One stop more exposure brightens every input before the lookup.
    FilmStock identity = identityLut(5);
    p.tableSize = 9;
    p.ev = 1;
    const Bake brighter = bake(identity, nullptr, p);
    for (int k = 0; k < 9; ++k) {
        // One stop doubles the linear light. For k = 4 the input 0.5 decodes to 0.214, doubles to
        // 0.428 and encodes to about 0.686. From k = 6 upwards the doubled value passes 1 and the
        // expected result is 1.
        const float expected = encode(2 * decode(static_cast<float>(k) / 8));
        // Red is read with blue at full and green at zero, and green with both others at zero, so
        // a channel swap or a mix between channels would show.
        EXPECT_NEAR(cell(brighter.table, 9, k, 0, 8)[0], expected, 1e-5) << k;
        EXPECT_NEAR(cell(brighter.table, 9, 0, k, 0)[1], expected, 1e-5) << k;
    }
    // identityLut sets no text of its own, so the description ends after the kind of look, without
    // a trailing separator.
    EXPECT_EQ(brighter.info.description, "measured look (LUT profile)");
}

TEST(FilmLook, NegativeWithoutPrintInvertsMidGreyToItself) {
    for (const char* id : {"demo_colour_negative", "demo_bw_negative"}) {
        FilmStock neg = demoStock(id);
        for (bool midgray : {false, true}) {
            neg.hasMidgray = midgray && neg.hasMidgray;
            const Bake b = bake(neg, nullptr, midGreyAtCentre());
            const float* c = cell(b.table, 3, 1, 1, 1);
            // Scan inversion has to bring a scene grey of 0.18 back to 0.18 in each channel,
            // whatever the curves of the stock are.
            for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[ch], encode(0.18f), 1e-3) << id << " channel " << ch;
        }
    }
    const Bake straight = bake(straightStock(FilmStockType::Negative, 0.6f, 0.3f), nullptr, midGreyAtCentre());
    // 0.4614 is encode(0.18) written out, the same target as above.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(cell(straight.table, 3, 1, 1, 1)[ch], 0.4614f, 1e-3);
}

TEST(FilmLook, BalancedPrintKeepsGreysGrey) {
    const FilmStock neg = demoStock("demo_colour_negative");
    const FilmStock print = demoStock("demo_colour_print");
    const Bake b = bake(neg, &print, midGreyAtCentre());
    const float* grey = cell(b.table, 3, 1, 1, 1);
    // A print does not return mid-grey to 0.18: the balance aims for a linear 0.13, which encodes
    // to about 0.396.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(grey[ch], encode(0.13f), 2e-3) << "channel " << ch;
    EXPECT_NEAR(lum(grey), 0.13f, 1e-3);

    // Along the grey axis the demo pair stays close to neutral (dye side
    // absorptions tint the deep shadows and highlights a little).
    FilmBakeParams p;
    p.tableSize = 17;
    const Bake axis = bake(neg, &print, p);
    // Two steps at either end of the 17 are left out, so the check covers encoded inputs from 2/16
    // to 14/16.
    for (int k = 2; k < 15; ++k) {
        const float* c = cell(axis.table, 17, k, k, k);
        // Green is the reference: red and blue may each differ from it by 0.045 in encoded value,
        // about 11 steps of 255.
        EXPECT_NEAR(c[0], c[1], 0.045f) << k;
        EXPECT_NEAR(c[2], c[1], 0.045f) << k;
    }
    // The straight-line pair: neutral by construction.
    const FilmStock sNeg = straightStock(FilmStockType::Negative, 0.6f, 0.3f);
    const FilmStock sPrint = straightStock(FilmStockType::Print, 2.5f, 0.05f);
    const Bake straight = bake(sNeg, &sPrint, midGreyAtCentre());
    // 0.396 is encode(0.13), the same print target as for the demo pair.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(cell(straight.table, 3, 1, 1, 1)[ch], 0.396f, 3e-3);
}

TEST(FilmLook, PrinterLightsAndPrintDensityMoveThePrint) {
    const FilmStock neg = demoStock("demo_colour_negative");
    const FilmStock print = demoStock("demo_colour_print");
    const FilmBakeParams base = midGreyAtCentre();
    // The unchanged bake carries the offsets found by the balance. The checks below compare
    // against it, so those offsets cancel and just the change made by a setting remains.
    const Bake b0 = bake(neg, &print, base);
    const float* g0 = cell(b0.table, 3, 1, 1, 1);

    FilmBakeParams red = base;
    red.printerR = 4;
    const Bake br = bake(neg, &print, red);
    const float* gr = cell(br.table, 3, 1, 1, 1);
    EXPECT_LT(gr[0], g0[0] - 0.01f);             // less red: towards cyan
    // Red must also fall relative to green; a print that merely became darker would pass the check
    // above but not this one.
    EXPECT_LT(gr[0] - gr[1], g0[0] - g0[1] - 0.01f);
    // Four printer lights add 0.1 to the log exposure, so one light is worth 0.025.
    EXPECT_NEAR(br.info.printerOffsets[0] - b0.info.printerOffsets[0], 0.1f, 1e-5);

    FilmBakeParams denser = base;
    denser.printDensity = 1;
    const Bake bd = bake(neg, &print, denser);
    // lum works in linear light, so this asks for a real loss of at least a fifth, from about 0.13
    // to below 0.104.
    EXPECT_LT(lum(cell(bd.table, 3, 1, 1, 1)), lum(g0) * 0.8f);
    // One step of print density adds log10(2) = 0.30103 to all three channels, which doubles the
    // print exposure without a shift between channels.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(bd.info.printerOffsets[i] - b0.info.printerOffsets[i], 0.30103f, 1e-5);
}

TEST(FilmLook, PrintsAreUsedOnlyWhereTheyBelong) {
    const FilmStock neg = demoStock("demo_colour_negative");
    const FilmStock rev = demoStock("demo_reversal");
    const FilmStock print = demoStock("demo_colour_print");
    FilmStock notAPrint = print;
    // The data is still that of a print and just the type differs, so the equality below shows
    // that the type decides whether the print stage runs.
    notAPrint.type = FilmStockType::Negative;
    FilmBakeParams p;
    p.tableSize = 5;
    EXPECT_EQ(bake(neg, &notAPrint, p).table, bake(neg, nullptr, p).table);
    // A reversal is viewed directly, so even a real print stock must leave its table unchanged.
    EXPECT_EQ(bake(rev, &print, p).table, bake(rev, nullptr, p).table);
    EXPECT_EQ(bake(rev, &print, p).info.description.rfind("reversal (viewed directly) | ", 0), 0u);
}

TEST(FilmLook, DefaultLightsOfExposureAndViewing) {
    FilmBakeParams p;
    p.tableSize = 5;
    const FilmStock neg = demoStock("demo_colour_negative");
    FilmStock rev = demoStock("demo_reversal");
    rev.viewingIlluminant = "";
    FilmStock revD50 = rev;
    revD50.viewingIlluminant = "D50";
    FilmStock revD65 = rev;
    revD65.viewingIlluminant = "D65";
    EXPECT_EQ(bake(rev, nullptr, p).table, bake(revD50, nullptr, p).table);
    // The counterpart to the equality above: if the viewing light had no effect, the equality
    // would hold for any light and prove nothing.
    EXPECT_NE(bake(rev, nullptr, p).table, bake(revD65, nullptr, p).table);

    FilmStock print = demoStock("demo_colour_print");
    print.viewingIlluminant = "";
    FilmStock printD55 = print;
    printD55.viewingIlluminant = "D55";
    EXPECT_EQ(bake(neg, &print, p).table, bake(neg, &printD55, p).table);
    FilmStock printNoLight = print;
    printNoLight.referenceIlluminant = "";
    FilmStock print3200 = print;
    print3200.referenceIlluminant = "3200K";
    FilmStock printD65 = print;
    printD65.referenceIlluminant = "D65";
    p.autoBalance = false;  // balancing would hide the light's colour
    EXPECT_EQ(bake(neg, &printNoLight, p).table, bake(neg, &print3200, p).table);
    // As above, a different light has to change the table, or the match with 3200K would say
    // nothing.
    EXPECT_NE(bake(neg, &printNoLight, p).table, bake(neg, &printD65, p).table);
}

TEST(FilmLook, IlluminantNames) {
    // 81 samples cover 380 to 780 nm in steps of 5 nm, so index i stands for 380 + 5 * i.
    float d55[81], out[81];
    illuminantSpectrum("D55", d55);
    // These names fall back to D55. The D names are case sensitive, so d65 does not select D65,
    // and 500K and 30000K are not accepted as temperatures. A lower-case k after an accepted
    // temperature does work, as 2000k shows below.
    for (const char* name : {"500K", "30000K", "daylight", "d65", ""}) {
        illuminantSpectrum(name, out);
        EXPECT_EQ(std::vector<float>(out, out + 81), std::vector<float>(d55, d55 + 81)) << name;
    }
    illuminantSpectrum("5500K", out);
    // Index 36 is 380 + 36 * 5 = 560 nm, where the spectrum is scaled to 1.
    EXPECT_FLOAT_EQ(out[36], 1.0f);
    // Planck's law for 5500 K without its leading constant, which cancels because the checks use
    // ratios to the value at 560 nm. The wavelength is converted to metres to match the constant
    // 0.014388 in metre kelvins.
    const auto planck = [](double nm) {
        const double l = nm * 1e-9;
        return 1.0 / ((std::exp(0.014388 / (5500 * l)) - 1) * std::pow(l, 5));
    };
    EXPECT_NEAR(out[0], planck(380) / planck(560), 1e-6);
    EXPECT_NEAR(out[80], planck(780) / planck(560), 1e-6);
    illuminantSpectrum("2000k", out);
    // Planck's law gives about 7.1 at 780 nm and 0.016 at 380 nm for 2000 K, so both limits leave
    // plenty of room.
    EXPECT_GT(out[80], 2.0f);  // a warm light: far more red than blue
    EXPECT_LT(out[0], 0.2f);
}

TEST(FilmLook, DescriptionsShowTheValuesUsed) {
    FilmStock neg = demoStock("demo_colour_negative");
    const FilmStock print = demoStock("demo_colour_print");
    FilmBakeParams p;
    p.tableSize = 3;
    const Bake own = bake(neg, nullptr, p);
    char expected[256];
    // The expected mid-grey is taken from the stock's own curve: the log exposure at which layer 1
    // reaches 0.75 above its minimum density. Changed demo data therefore moves the expected text
    // along with the result.
    std::snprintf(expected, sizeof expected,
                  "negative (scan inversion) | mid-grey at log H %.2f | mask 0.50, interlayer 0.20 | SYNTHETIC DEMO DATA",
                  static_cast<double>(neg.logEAt(1, neg.curveDmin(1) + 0.75f)));
    EXPECT_EQ(own.info.description, expected);

    // Zero is a real setting that switches the effect off and must not be mistaken for a value
    // left unset.
    p.mask = 0;
    p.interlayer = 0;
    EXPECT_NE(bake(neg, nullptr, p).info.description.find("| mask 0.00, interlayer 0.00 |"), std::string::npos);
    // NaN and negative values mean that the stock's own figures apply, so 0.50 and 0.20 return in
    // place of the zeros set before.
    p.mask = std::nanf("");
    p.interlayer = -1;
    EXPECT_NE(bake(neg, nullptr, p).info.description.find("| mask 0.50, interlayer 0.20 |"), std::string::npos);

    // With the flag cleared on the negative, the note can come from the print alone, which shows
    // that one synthetic stock of the pair is enough.
    neg.synthetic = false;
    const std::string withPrint = bake(neg, &print, p).info.description;
    EXPECT_EQ(withPrint.rfind("negative -> colour print | mid-grey at log H ", 0), 0u) << withPrint;
    EXPECT_NE(withPrint.find(" | SYNTHETIC DEMO DATA"), std::string::npos);  // the print is synthetic
    EXPECT_EQ(bake(neg, nullptr, p).info.description.find("SYNTHETIC"), std::string::npos);

    const FilmStock bw = demoStock("demo_bw_negative");
    EXPECT_EQ(bake(bw, nullptr, p).info.description.rfind("B&W negative (scan inversion) | mid-grey at log H -1.30", 0), 0u);
    EXPECT_EQ(bake(bw, &print, p).info.description.rfind("B&W negative -> colour print | ", 0), 0u);
    FilmStock bwPrint = bw;
    // The type now says Print and no longer names black and white, so the B&W wording has to come
    // from something other than the type.
    bwPrint.type = FilmStockType::Print;
    EXPECT_EQ(bake(neg, &bwPrint, p).info.description.rfind("negative -> B&W print | ", 0), 0u);
}

TEST(FilmLook, OneLayerStocksPrintAndReverse) {
    const FilmStock bw = demoStock("demo_bw_negative");
    FilmStock bwPrint = bw;
    bwPrint.type = FilmStockType::Print;
    bwPrint.logE = {-1, 3};
    // Two points replace the whole curve, matching the two exposures above: density climbs from
    // 0.05 to 3.5 over four log units, a slope of about 0.86.
    bwPrint.density[0] = {0.05f, 3.5f};
    const Bake printed = bake(bw, &bwPrint, midGreyAtCentre());
    const float* g = cell(printed.table, 3, 1, 1, 1);
    // One layer cannot balance the channels against each other, so luminance is what gets checked
    // here.
    EXPECT_NEAR(lum(g), 0.13f, 2e-3);

    // A one-layer reversal: silver over the base, brighter scenes give brighter slides.
    FilmStock rev = bw;
    rev.type = FilmStockType::Reversal;
    // The stored mid-grey belongs to the negative curve that is replaced below.
    rev.hasMidgray = false;
    rev.density[0].assign(rev.logE.size(), 0);
    // A falling S-curve: density goes from nearly 3.2 in the dark to nearly 0.2 in bright light,
    // and is 3.2 - 3 / 2 = 1.7 at log exposure -1.2.
    for (size_t i = 0; i < rev.logE.size(); ++i) rev.density[0][i] = 3.2f - 3.0f / (1 + std::exp(-2.5f * (rev.logE[i] + 1.2f)));
    FilmBakeParams p;
    p.tableSize = 9;
    const Bake slide = bake(rev, nullptr, p);
    expectFiniteInRange(slide.table, "one-layer reversal");
    // The comparison is strict, so two neighbouring greys clipped to the same black or white would
    // fail as well.
    for (int k = 1; k < 9; ++k) EXPECT_GT(lum(cell(slide.table, 9, k, k, k)), lum(cell(slide.table, 9, k - 1, k - 1, k - 1)));
    EXPECT_EQ(slide.info.description.rfind("reversal (viewed directly) | ", 0), 0u);
    const Bake mid = bake(rev, nullptr, midGreyAtCentre());
    EXPECT_NEAR(lum(cell(mid.table, 3, 1, 1, 1)), 0.13f, 2e-3);
}

// Slice threads share the table and claim its rows as they go, so the thread
// count must never change a value: 1, 3 and 8 threads give the same bits.
TEST(FilmLook, ThreadCountNeverChangesTheTable) {
    const FilmStock neg = demoStock("demo_colour_negative");
    const FilmStock print = demoStock("demo_colour_print");
    const FilmStock rev = demoStock("demo_reversal");
    const FilmStock bw = demoStock("demo_bw_negative");
    const FilmStock look = demoStock("demo_measured_look");
    const struct { const char* what; const FilmStock* capture; const FilmStock* print; } cases[] = {
        {"negative and print", &neg, &print}, {"negative", &neg, nullptr}, {"reversal", &rev, nullptr},
        {"bw negative and print", &bw, &print}, {"measured look", &look, nullptr},
    };
    FilmBakeParams p;
    // Exposure and printer lights are moved off zero so that both take part in the comparison.
    p.ev = 0.7f;
    p.printerG = -3;
    for (const auto& c : cases)
        for (int size : {2, 17, 33}) {
            p.tableSize = size;
            std::vector<float> one, other;
            FilmLookInfo oneInfo, otherInfo;
            // The last argument is the thread count; the table from a single thread is the
            // reference.
            bakeFilmLook(*c.capture, c.print, p, one, &oneInfo, 1);
            for (int threads : {3, 8}) {
                // other keeps its contents from the previous thread count, so the bake has to
                // overwrite the whole table.
                bakeFilmLook(*c.capture, c.print, p, other, &otherInfo, threads);
                const std::string what = std::string(c.what) + " size " + std::to_string(size) + " threads " +
                                         std::to_string(threads);
                // memcmp below reads one.size() floats from both vectors, so equal sizes are a
                // precondition.
                ASSERT_EQ(one.size(), other.size()) << what;
                // Compares bits and not values: even 0 against -0, which == treats as equal, would
                // count as a difference.
                EXPECT_EQ(std::memcmp(one.data(), other.data(), one.size() * sizeof(float)), 0) << what;
                EXPECT_EQ(oneInfo.description, otherInfo.description) << what;
                for (int i = 0; i < 3; ++i) EXPECT_EQ(oneInfo.printerOffsets[i], otherInfo.printerOffsets[i]) << what;
            }
        }
}

TEST(FilmLook, ExtremeProfilesNeverGiveNaN) {
    FilmStock wild = straightStock(FilmStockType::Negative, 0.6f, 0.3f);
    // 3e38 is close to the largest float, about 3.4e38, so adding two such samples in single
    // precision already overflows to infinity.
    for (auto& row : wild.sensitivity)
        for (float& v : row) v = 3e38f;
    // The repeated exposure 0 makes a curve segment of zero width, where plain interpolation would
    // divide by zero.
    wild.logE = {0, 0, 1};
    for (auto& d : wild.density) d = {0.2f, 0.5f, 1.0f};
    FilmBakeParams p;
    p.tableSize = 5;
    expectFiniteInRange(bake(wild, nullptr, p).table, "huge sensitivities");
    FilmStock print = straightStock(FilmStockType::Print, 2.5f, 0.05f);
    expectFiniteInRange(bake(wild, &print, p).table, "huge sensitivities with print");
}

TEST(FilmLook, Invert3x3) {
    const double m[9] = {2, 0, 0, 0, 4, 0, 1, 0, 1};
    double out[9] = {};
    ASSERT_TRUE(invert3x3(m, out));
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    EXPECT_DOUBLE_EQ(out[4], 0.25);
    // The inverse's last row is (-0.5, 0, 1). Forgetting to transpose the cofactors would put the
    // -0.5 at index 2 instead.
    EXPECT_DOUBLE_EQ(out[6], -0.5);
    // The second row is twice the first, so the determinant is 0. The output must then keep its
    // old contents, which the sevens make visible.
    const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    double untouched[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(invert3x3(singular, untouched));
    EXPECT_EQ(untouched[0], 7);
}
