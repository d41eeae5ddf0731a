// Traces, numeric tables and the generic curves.
#include "film/builder/trace.h"

#include <cmath>

#include <gtest/gtest.h>

#include "film/builder/datasheet_profile.h"
#include "film/builder/generic_curves.h"
#include "tests/support/temp_folder.h"

using test_support::TempFolder;
using test_support::writeTextFile;

// A row counts when it holds two finite numbers. Semicolon, tab and comma all separate, further
// columns and unit texts are passed over, and headings, comments, single values, infinities and
// NaN are dropped without failing the whole table.
TEST(ReadNumericTable, ReadsOnlyTheNumericRows) {
    TempFolder folder;
    const std::string path = folder.file("t.csv").string();
    // The rows at 420 and 550 matter most: 420 has no second value and is skipped, while 550 is
    // read in spite of its leading spaces and units.
    writeTextFile(path,
                  "wavelength;density\r\n"
                  "# traced by hand\r\n"
                  "400;0.10;extra\r\n"
                  "450\t0.20\r\n"
                  "single\r\n"
                  "420\r\n"
                  "500,0.5\r\n"
                  "500.0000001,0.7\r\n"
                  "inf,1\r\n"
                  "600,nan\r\n"
                  "1e999,2\r\n"
                  "  550 nm, 0.4 units\r\n");
    Trace t;
    std::string error;
    ASSERT_TRUE(readNumericTable(path, t, error)) << error;
    // As floats, 500 and 500.0000001 are the same number, so these rows form one point with the
    // mean of 0.5 and 0.7.
    EXPECT_EQ(t.xs, (std::vector<float>{400, 450, 500, 550}));
    ASSERT_EQ(t.ys.size(), 4u);
    EXPECT_FLOAT_EQ(t.ys[0], 0.1f);
    EXPECT_FLOAT_EQ(t.ys[1], 0.2f);
    EXPECT_FLOAT_EQ(t.ys[2], 0.6f); // the two rows at 500 merged to their mean
    EXPECT_FLOAT_EQ(t.ys[3], 0.4f);
}

TEST(ReadNumericTable, Failures) {
    TempFolder folder;
    const std::string one = folder.file("one.csv").string();
    writeTextFile(one, "x,y\n1,2\n");
    // Three old points, to show that a file that opens replaces the trace even when the call then
    // fails. One numeric row is too few to make a curve, so it is reported as no data.
    Trace t{{9, 9, 9}, {9, 9, 9}};
    std::string error;
    EXPECT_FALSE(readNumericTable(one, t, error));
    EXPECT_EQ(error, "no numeric data in " + one);
    EXPECT_EQ(t.xs, std::vector<float>{1}); // keeps what was read
    EXPECT_EQ(t.ys, std::vector<float>{2});

    const std::string missing = folder.file("absent.csv").string();
    t = Trace{{1, 2}, {3, 4}};
    EXPECT_FALSE(readNumericTable(missing, t, error));
    EXPECT_EQ(error, "cannot open " + missing);
    // A file that cannot be opened leaves the trace as it was, unlike one that has too few rows.
    EXPECT_EQ(t.xs.size(), 2u);
}

// The points at 1 and 1.0000001 count as one x, and their values 10 and 14 merge to 12. The y
// values must travel with their x while sorting.
TEST(TraceOps, TidySortsAndMerges) {
    Trace t{{3, 1, 2, 1.0000001f, 5}, {30, 10, 20, 14, 50}};
    tidyTrace(t);
    EXPECT_EQ(t.xs, (std::vector<float>{1, 2, 3, 5}));
    EXPECT_EQ(t.ys, (std::vector<float>{12, 20, 30, 50}));
}

// Between points the value is linear: x = 2 lies halfway from (1, 20) to (3, 0) and gives 10.
// Outside the range the nearest end value is held, and an empty trace gives 0.
TEST(TraceOps, ValueAtInterpolatesAndHoldsTheEnds) {
    const Trace t{{0, 1, 3}, {10, 20, 0}};
    const float cases[][2] = {{-5, 10}, {0, 10}, {0.5f, 15}, {1, 20}, {2, 10}, {3, 0}, {9, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(traceValueAt(t, c[0]), c[1]) << c[0];
    EXPECT_EQ(traceValueAt(Trace{}, 1), 0.0f);
}

// The second argument is the width in nm over which an end value fades linearly to zero. At 400
// nm, 20 nm before the first point, 1 - 20 / 25 = 0.2 is left; at 395 nm the fade has just reached
// zero. Index i stands for 380 + 5 * i nm.
TEST(TraceOps, ResampleTapersBeyondTheEnds) {
    const Trace dye{{420, 680}, {1, 1}};
    const std::vector<float> v = resampleSpectrum(dye, 25);
    ASSERT_EQ(v.size(), 81u);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(v[i], 0.0f) << 380 + 5 * i;     // 380-395 nm
    EXPECT_FLOAT_EQ(v[4], 0.2f);                                          // 400 nm, 20 nm out
    EXPECT_FLOAT_EQ(v[8], 1.0f);                                          // 420 nm
    EXPECT_FLOAT_EQ(v[61], 1.0f - 5.0f / 25.0f);                          // 685 nm
    for (int i = 65; i < 81; ++i) EXPECT_EQ(v[i], 0.0f) << 380 + 5 * i;   // 705-780 nm
}

// Index 34 is 550 nm, the centre, and index 40 is 580 nm, one width of 30 nm away, hence
// exp(-0.5). The log form adds the floor before taking the logarithm, so the far tail ends near -4
// instead of falling without limit.
TEST(GenericCurves, GaussianBuilders) {
    const Trace lin = gaussianSensitivity(550, 30, false, 1e-4f);
    ASSERT_EQ(lin.xs.size(), 81u);
    EXPECT_EQ(lin.xs[0], 380);
    EXPECT_EQ(lin.xs[80], 780);
    EXPECT_FLOAT_EQ(lin.ys[34], 1.0f);
    EXPECT_NEAR(lin.ys[40], std::exp(-0.5 * 1.0), 1e-6);
    const Trace lg = gaussianSensitivity(550, 30, true, 1e-4f);
    EXPECT_NEAR(lg.ys[34], std::log10(1.0001), 1e-6);
    EXPECT_NEAR(lg.ys[0], std::log10(std::exp(-0.5 * std::pow(170.0 / 30, 2)) + 1e-4), 1e-6);

    // Each band is given as width, centre and height. The sum is divided by its largest sample, at
    // 445 nm, so the expected value at 550 nm is a ratio that includes the small tail each band
    // adds at the other's centre.
    const Trace bands = gaussianBandSpectrum({{30, 445, 2}, {40, 550, 0.5f}});
    EXPECT_FLOAT_EQ(*std::max_element(bands.ys.begin(), bands.ys.end()), 1.0f);
    const float at445 = 2.0f + 0.5f * std::exp(-0.5f * std::pow(105.0f / 40, 2));
    const float at550 = 2.0f * std::exp(-0.5f * std::pow(105.0f / 30, 2)) + 0.5f;
    EXPECT_NEAR(bands.ys[34], at550 / at445, 1e-5);
}

// The stock type picks the centres of the generic shapes: print moves the red sensitivity to 690
// nm, negative moves the cyan dye to 690 nm.
TEST(FillGenericData, ColourStocksByType) {
    struct Case {
        const char* type;
        float redCentre;
        float cyanPeak;
    } cases[] = {{"print", 690, 655}, {"reversal", 650, 655}, {"negative", 650, 690}};
    for (const Case& c : cases) {
        DatasheetDraft d;
        d.type = c.type;
        // Both flags start false so that the change to true can be seen. It is allowed because no
        // traced data depends on them yet.
        d.sensitivityIsLog = false;
        d.dyesNormalized = false;
        d.fillGenericData();
        EXPECT_TRUE(d.sensitivityIsLog) << c.type; // all three were empty
        EXPECT_TRUE(d.dyesNormalized);
        const auto peakAt = [](const Trace& t) {
            return t.xs[std::max_element(t.ys.begin(), t.ys.end()) - t.ys.begin()];
        };
        // The centres lie on the 5 nm grid, so the red peak can be compared exactly. The cyan peak
        // may be one grid step off.
        EXPECT_EQ(peakAt(d.traces[SensitivityR]), c.redCentre) << c.type;
        EXPECT_NEAR(peakAt(d.traces[DyeCyan]), c.cyanPeak, 5) << c.type;
        for (int s : {SensitivityR, SensitivityG, SensitivityB, DyeCyan, DyeMagenta, DyeYellow}) {
            EXPECT_TRUE(d.genericData[s]) << c.type << " " << s;
            EXPECT_EQ(d.traces[s].xs.size(), 81u);
        }
        for (int s : {CurveR, CurveG, CurveB, DyeMinimum, SilverTone}) {
            EXPECT_FALSE(d.genericData[s]);
            EXPECT_TRUE(d.traces[s].xs.empty());
        }
        // At 380 nm only the floor is left, close to log10(0.0001) = -4. A linear sensitivity
        // could not be negative.
        EXPECT_LT(d.traces[SensitivityR].ys[0], -3.0f); // log form
    }
}

// One traced sensitivity is enough to keep the linear form. Switching the flag would give the
// traced numbers another meaning, so the generic neighbours are made in the form already in use.
TEST(FillGenericData, PresentSlotsAndTheFormFlagStay) {
    DatasheetDraft d;
    d.sensitivityIsLog = false;
    const Trace green{{500, 600}, {0.2f, 0.8f}};
    d.traces[SensitivityG] = green;
    d.traces[DyeMagenta] = green;
    d.fillGenericData();
    EXPECT_FALSE(d.sensitivityIsLog);
    EXPECT_EQ(d.traces[SensitivityG].ys, green.ys);
    EXPECT_EQ(d.traces[DyeMagenta].ys, green.ys);
    EXPECT_FALSE(d.genericData[SensitivityG]);
    EXPECT_FALSE(d.genericData[DyeMagenta]);
    EXPECT_TRUE(d.genericData[SensitivityR]);
    EXPECT_FLOAT_EQ(d.traces[SensitivityR].ys[54], 1.0f); // linear form, peak 650 nm
}

TEST(FillGenericData, BlackAndWhiteFillsOnlyTheSensitivity) {
    DatasheetDraft d;
    d.blackAndWhite = true;
    d.sensitivityIsLog = false;
    d.fillGenericData();
    EXPECT_TRUE(d.sensitivityIsLog);
    EXPECT_TRUE(d.genericData[SensitivityR]);
    for (int s = 1; s < kTraceSlots; ++s) EXPECT_FALSE(d.genericData[s]) << s;
    // The sum at 550 nm is 0.6 and 0.7 bands lying 100 and 80 nm away, plus the full 0.8 band,
    // about 0.902. With the floor, the logarithm and the shift of 0.1 the sample is about 0.055.
    const float g550 = 0.6f * std::exp(-0.5f * std::pow(100.0f / 45, 2)) + 0.8f +
                       0.7f * std::exp(-0.5f * std::pow(80.0f / 35, 2));
    EXPECT_NEAR(d.traces[SensitivityR].ys[34], std::log10(g550 + 1e-4f) + 0.1f, 1e-5);

    // With the one sensitivity traced there is nothing to fill, so both the form flag and the
    // generic flag stay false.
    DatasheetDraft traced;
    traced.blackAndWhite = true;
    traced.sensitivityIsLog = false;
    traced.traces[SensitivityR] = Trace{{400, 700}, {1, 1}};
    traced.fillGenericData();
    EXPECT_FALSE(traced.sensitivityIsLog);
    EXPECT_FALSE(traced.genericData[SensitivityR]);
}
