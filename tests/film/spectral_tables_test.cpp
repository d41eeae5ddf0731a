// The built-in spectra against published check values.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "film/spectral_tables.h"

namespace {
// A row has 81 samples, 5 nm apart from 380 nm, so index 36 is 560 nm and index 80 is 780 nm. Of
// equal maxima the first, at the shortest wavelength, is the answer.
int peakNm(const float* row) { return 380 + 5 * static_cast<int>(std::max_element(row, row + 81) - row); }
// nm must lie from 380 to 780 or the index leaves the row. The division drops remainders: 545
// gives index 33, and so would 547.
float valueAt(const float* row, int nm) { return row[(nm - 380) / 5]; }
float peakValue(const float* row) { return *std::max_element(row, row + 81); }
}  // namespace

TEST(SpectralTables, SrgbPrimariesMatchThePublishedDecomposition) {
    EXPECT_NEAR(kSrgbPrimarySpectra[0][0], 0.327457, 1e-6);
    EXPECT_NEAR(kSrgbPrimarySpectra[1][0], 0.331862, 1e-6);
    EXPECT_NEAR(kSrgbPrimarySpectra[2][0], 0.340681, 1e-6);
    EXPECT_NEAR(kSrgbPrimarySpectra[0][36], 0.00858364, 1e-8);
    EXPECT_NEAR(kSrgbPrimarySpectra[1][36], 0.973351, 1e-6);
    EXPECT_NEAR(kSrgbPrimarySpectra[2][36], 0.0180653, 1e-7);
    // The published peaks; green's plateau at 545 and 550 nm differs by 5e-8 in the table.
    EXPECT_EQ(peakNm(kSrgbPrimarySpectra[0]), 605);
    // Compares heights instead of peak positions, because a difference in the last digits decides
    // which of the two samples is the maximum.
    EXPECT_NEAR(valueAt(kSrgbPrimarySpectra[1], 545), peakValue(kSrgbPrimarySpectra[1]), 1e-7);
    EXPECT_EQ(peakNm(kSrgbPrimarySpectra[2]), 450);
    for (int j = 0; j < 81; ++j) {
        for (int c = 0; c < 3; ++c) EXPECT_GE(kSrgbPrimarySpectra[c][j], 0.0f);
        // The three spectra must add up to 1 at each wavelength, so that equal full amounts of
        // red, green and blue give a flat white.
        EXPECT_NEAR(kSrgbPrimarySpectra[0][j] + kSrgbPrimarySpectra[1][j] + kSrgbPrimarySpectra[2][j], 1.0, 2e-5) << j;
    }
}

TEST(SpectralTables, IlluminantsAreOneAt560AndHaveTheirPublishedShape) {
    const float* tables[] = {kIlluminantD50, kIlluminantD55, kIlluminantD65, kIlluminantA};
    // Index 36 is 560 nm (380 + 36 * 5), the wavelength at which the tables are scaled to 1.
    for (const float* t : tables) EXPECT_FLOAT_EQ(t[36], 1.0f);
    // A few published values (CIE 15, relative power / 100).
    EXPECT_NEAR(kIlluminantD65[0], 0.500, 2e-3);
    EXPECT_NEAR(kIlluminantD65[24], 1.093, 2e-3);   // 500 nm
    EXPECT_NEAR(kIlluminantD50[80], 0.783, 2e-3);   // 780 nm
    EXPECT_NEAR(kIlluminantD55[0], 0.3258, 2e-3);
    EXPECT_NEAR(kIlluminantA[0], 0.09795, 2e-4);    // 380 nm
    EXPECT_NEAR(kIlluminantA[80], 2.41675, 2e-4);   // 780 nm
}

TEST(SpectralTables, ObserverPeaksWhereTheCie1931TablePeaks) {
    EXPECT_FLOAT_EQ(kObserver1931[1][35], 1.0f);  // y-bar is 1 at 555 nm
    EXPECT_EQ(peakNm(kObserver1931[0]), 600);
    EXPECT_EQ(peakNm(kObserver1931[2]), 445);
    EXPECT_NEAR(kObserver1931[0][44], 1.0622, 1e-4);  // x-bar at 600 nm
    EXPECT_NEAR(kObserver1931[2][13], 1.7826, 1e-5);  // z-bar at 445 nm
    double sumY = 0;
    for (int j = 0; j < 81; ++j) sumY += kObserver1931[1][j];
    // Multiplying the sum by the 5 nm step turns it into the area under the y-bar curve.
    EXPECT_NEAR(sumY * 5, 106.857, 0.05);
}
