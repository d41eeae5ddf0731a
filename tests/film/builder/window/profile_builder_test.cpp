// The Film Profile Builder's frame and tabs below the interface: pictures
// loaded with real decoders into real textures, the box sampler, the
// datasheet calibration, auto-trace and slots, the scan measurements and
// exports, and the chart measurement, fit and saved look.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <glad/gl.h>

#include "film/builder/window/profile_builder.h"
#include "film/film_library.h"
#include "film/film_look.h"
#include "tests/film/builder/window/builder_pictures.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"

namespace bp = builder_pictures;
namespace fs = std::filesystem;

namespace {

// Path from the build settings. When it is empty or the file is absent, the RAW test is skipped.
const std::string kRaw = OXTALINE_TEST_RAW;

float decodeSrgb(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

// Gives each test a fresh builder, a temporary folder and a working folder inside it. The member
// order matters: cwd is built from files, and on destruction the builder goes first, then the
// working folder is left, and only then is the temporary folder removed. Images are released in
// TearDown, before any member is destroyed.
class Builder : public test_support::GlTest {
protected:
    void TearDown() override { builder.releaseAllImages(); }
    std::string tiff16(const std::string& name, int w, int h, const std::vector<uint16_t>& px) {
        const fs::path p = files.file(name);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a string.
        EXPECT_TRUE(bp::writeTiff16(p, w, h, px));
        return p.string();
    }
    test_support::ScopedDataHome home;
    test_support::TempFolder files;
    // A library with no folders saves into "filmstocks" of the working folder.
    test_support::ScopedWorkingFolder cwd{files.path()};
    ProfileBuilder builder;
};

}  // namespace

// The same BuilderImage is reused for the loads, so each success must replace the earlier pixels,
// and the final failure must leave the last good picture whole. The last argument of loadImage
// asks for 16-bit samples; with false only the RGBA bytes are kept.
TEST_F(Builder, LoadsPicturesWithTheirStatusAndKeepsTheOldOneOnFailure) {
    bp::Page page;
    page.width = 8;
    page.height = 4;
    page.rgba.assign(8 * 4 * 4, 200);
    ASSERT_TRUE(bp::writePng(files.file("page.png"), page));
    BuilderImage image;
    ASSERT_TRUE(builder.loadImage(image, files.file("page.png").string(), false));
    EXPECT_EQ(builder.status, "Loaded page  8x4");
    EXPECT_FALSE(builder.statusIsError);
    EXPECT_TRUE(image.loaded());
    EXPECT_TRUE(image.samples16.empty());
    EXPECT_EQ(image.rgba.size(), 8u * 4 * 4);
    GLint w = 0;
    // Asks OpenGL for the width, which proves that the texture was really filled and is not just a
    // non-zero name.
    glBindTexture(GL_TEXTURE_2D, image.texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 8);

    const std::string encoded = tiff16("scan.tif", 2, 1, {65535, 63, 64, 0, 32768, 65535});
    ASSERT_TRUE(builder.loadImage(image, encoded, true));
    EXPECT_EQ(builder.status, "Loaded scan  2x1  (16-bit - tick 'Scan is linear' if this is a raw/linear scan)");
    EXPECT_FALSE(image.linear);
    ASSERT_EQ(image.samples16.size(), 6u);
    // 65535 / 64 = entry 1023 (255); 63 / 64 = entry 0; 64 is entry 1, round(255 / 1023) = 0.
    EXPECT_EQ((std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
    // Byte 5 is the green of the second pixel, after the four bytes of the first.
    EXPECT_EQ(image.rgba[5], 128);  // 32768 / 64 = 512 -> round(512 / 1023 * 255)

    ASSERT_TRUE(bp::writeTiffFloat(files.file("linear.tif"), 1, 1, {0.18f, 0.0f, 1.0f}));
    ASSERT_TRUE(builder.loadImage(image, files.file("linear.tif").string(), true));
    EXPECT_EQ(builder.status, "Loaded linear  1x1  (16-bit linear)");
    EXPECT_TRUE(image.linear);
    // Linear 0.18 encodes to about 0.461, and 0.461 * 255 is about 118. Unencoded it would be only
    // 46.
    EXPECT_NEAR(image.rgba[0], 118, 1) << "linear samples are shown sRGB-encoded";

    const unsigned before = image.texture;
    const std::string missing = files.file("nothing.png").string();
    EXPECT_FALSE(builder.loadImage(image, missing, false));
    EXPECT_TRUE(builder.statusIsError);
    // rfind with position 0 tests for a prefix. The text after it comes from the decoder, so only
    // its presence is checked, by length.
    EXPECT_EQ(builder.status.rfind("Cannot load " + missing + ": ", 0), 0u) << builder.status;
    EXPECT_GT(builder.status.size(), ("Cannot load " + missing + ": ").size());
    // The old texture and path are still there, so a mistyped file name does not cost the user the
    // picture already on screen.
    EXPECT_EQ(image.texture, before);
    EXPECT_EQ(image.path, files.file("linear.tif").string());
    builder.releaseImage(image);
    EXPECT_FALSE(image.loaded());
    // Releasing returns the pixels, the path and the zoom to their starting values, so the object
    // can be loaded again.
    EXPECT_TRUE(image.rgba.empty() && image.path.empty() && image.zoom == 1.0f);
}

// Works with whatever RAW file is configured, so it checks relations between values and a minimum
// width instead of exact pixels.
TEST_F(Builder, TheCameraRawLoadsLinearAtSixteenBits) {
    if (kRaw.empty() || !fs::exists(kRaw)) GTEST_SKIP() << "no camera RAW file";
    BuilderImage raw;
    ASSERT_TRUE(builder.loadImage(raw, kRaw, true)) << builder.status;
    EXPECT_TRUE(raw.linear);
    EXPECT_NE(builder.status.find("  (16-bit linear)"), std::string::npos) << builder.status;
    EXPECT_GT(raw.width, 3000);
    EXPECT_EQ(raw.samples16.size(), static_cast<size_t>(raw.width) * raw.height * 3);
    // Shown encoded: a mid sample is brighter on screen than its linear value.
    const size_t mid = (static_cast<size_t>(raw.height / 2) * raw.width + raw.width / 2);
    const float linear = raw.samples16[mid * 3 + 1] / 65535.0f;
    // The comparison is made only for a middling sample. Near black or white the sRGB curve
    // changes a value too little to be told apart by 0.05.
    if (linear > 0.01f && linear < 0.5f) {
        EXPECT_GT(raw.rgba[mid * 4 + 1] / 255.0f, linear + 0.05f);
    }
    // Added as a bracket scan it ticks "Scan is linear (raw)" by itself.
    builder.addScans({kRaw});
    ASSERT_EQ(builder.scans.size(), 1u);
    // The flag belongs to the whole scan list, not to one entry, and is set from the loaded
    // picture being linear.
    EXPECT_TRUE(builder.scanIsLinear);
    EXPECT_EQ(builder.selectedScan, 0);
}

// A box wholly outside the picture is clamped to the nearest edge pixels rather than being empty.
// The middle columns hold half values, so a box that wrongly reached inwards would pull the result
// away from pure white or black.
TEST_F(Builder, BoxesBeyondTheEdgesAverageTheEdgePixels) {
    // 4 x 2: the left column black, the right column white; 16-bit encoded.
    std::vector<uint16_t> px(4 * 2 * 3, 32768);
    for (int y = 0; y < 2; ++y)
        for (int c = 0; c < 3; ++c) {
            px[(y * 4 + 0) * 3 + c] = 0;
            px[(y * 4 + 3) * 3 + c] = 65535;
        }
    BuilderImage image;
    ASSERT_TRUE(builder.loadImage(image, tiff16("edge.tif", 4, 2, px), true));
    // The corners are given right to left, and x 40 to 50 lies beyond the last column, so only
    // column 3 is averaged.
    const auto right = builder.sampleImageBox(image, 50, -9, 40, 30, false);
    EXPECT_NEAR(right[0], 1.0f, 1e-4f);
    const auto left = builder.sampleImageBox(image, -20, 5, -10, -5, false);
    EXPECT_NEAR(left[1], 0.0f, 1e-4f);
    // As stored versus linearised.
    const auto mid = builder.sampleImageBox(image, 1, 0, 2, 1, true);
    EXPECT_NEAR(mid[0], 0.5f, 1e-3f);
    const auto midLinear = builder.sampleImageBox(image, 1, 0, 2, 1, false);
    // The stored half is about 0.214 in linear light, far enough from 0.5 to show which path was
    // taken.
    EXPECT_NEAR(midLinear[0], decodeSrgb(0.5f), 2e-3f);
    // 8-bit pictures use the bytes.
    BuilderImage empty;
    // An image that was never loaded has no pixels to read and gives zeros.
    const auto none = builder.sampleImageBox(empty, 0, 0, 3, 3, false);
    EXPECT_EQ(none[0] + none[1] + none[2], 0.0f);
}

// Maps pixel p to a data value through two calibrated points. Pixel 300 lies halfway between 100
// and 500: linearly that is 550 between 400 and 700, on a log axis 0.1 between 0.01 and 1. Two
// points on one pixel would divide by zero, so the first value is returned. A log axis with a
// value of zero or below has no logarithm and falls back to the linear rule.
TEST(GraphToData, CalibrationCases) {
    struct Case {
        float p, p1, p2, v1, v2;
        bool log;
        float expected;
    } cases[] = {
        {300, 100, 500, 400, 700, false, 550},
        {300, 100, 500, 0.01f, 1, true, 0.1f},
        {300, 100, 100, 42, 7, false, 42},       // both points on one pixel
        {300, 100, 500, 0, 1, true, 0.5f},       // log with a value of 0 maps linearly
        {300, 100, 500, -1, 1, true, 0.0f},
        {700, 100, 500, 400, 700, false, 850},   // beyond the points: extrapolated
    };
    for (const Case& c : cases)
        EXPECT_NEAR(graphToData(c.p, c.p1, c.p2, c.v1, c.v2, c.log), c.expected, 1e-4f) << c.p << " log " << c.log;
}

// Null entries and traces of one point are passed over. Were the single point at (300, 9) counted,
// xmin would be 300 and ymax 9. The last argument fixes the x range to 380 to 780, the range used
// for spectra.
TEST(CurvePlotRange, RangesAndWhatIsSkipped) {
    const Trace a{{420, 500, 600}, {0.2f, 1.4f, 0.9f}};
    const Trace b{{450, 700}, {-0.5f, 0.3f}};
    const Trace single{{300}, {9}};
    const Trace flat{{0, 1, 2}, {0.5f, 0.5f, 0.5f}};
    const Trace* both[4] = {&a, nullptr, &single, &b};
    PlotRange r = curvePlotRange(both, 4, false);
    EXPECT_TRUE(r.drawable);
    EXPECT_EQ(r.xmin, 420);
    EXPECT_EQ(r.xmax, 700);
    EXPECT_EQ(r.ymin, -0.5f);
    EXPECT_EQ(r.ymax, 1.4f);
    r = curvePlotRange(both, 4, true);
    EXPECT_EQ(r.xmin, 380);
    EXPECT_EQ(r.xmax, 780);
    const Trace* onePoint[1] = {&single};
    EXPECT_FALSE(curvePlotRange(onePoint, 1, true).drawable) << "one point: frame and title only";
    const Trace* level[1] = {&flat};
    // A level curve has no height to scale by, so the plot is marked as not drawable instead of
    // dividing by zero.
    EXPECT_FALSE(curvePlotRange(level, 1, false).drawable) << "equal y values: frame and title only";
}

// Only a lower-case ".csv" with something in front of it is removed. ".csv" alone stays, since
// cutting it would leave an empty base name.
TEST(ScanCurveBase, BaseNameRule) {
    EXPECT_EQ(scanCurveBase("/a/film.csv"), "/a/film");
    EXPECT_EQ(scanCurveBase("/a/film"), "/a/film");
    EXPECT_EQ(scanCurveBase("/a/film.CSV"), "/a/film.CSV");
    EXPECT_EQ(scanCurveBase(".csv"), ".csv");
    EXPECT_EQ(scanCurveBase("a.csv"), "a");
}

namespace {

// The datasheet page loaded and calibrated on its known ticks.
struct DatasheetFixture : Builder {
    // Stands in for clicking the four axis points. Entries 0 and 1 calibrate x, entries 2 and 3
    // calibrate y with the low value first; the y values here are those of the linear axis.
    void loadPage() {
        ASSERT_TRUE(bp::writePng(files.file("sheet.png"), bp::datasheetPage()));
        ASSERT_TRUE(builder.loadImage(builder.graph, files.file("sheet.png").string(), false));
        const float pixels[4] = {bp::kX1Pixel, bp::kX2Pixel, bp::kY1Pixel, bp::kY2Pixel};
        const float values[4] = {bp::kX1Value, bp::kX2Value, bp::kYLow, bp::kYHigh};
        for (int i = 0; i < 4; ++i) {
            builder.axisPixel[i] = pixels[i];
            builder.axisValue[i] = values[i];
            builder.axisSet[i] = true;
        }
    }
    // Picks the curve colour on a pixel of the curve at `nm`.
    void pickAt(float nm, float value, bool log) {
        // Turns the wavelength back into a page pixel: 500 nm gives 100 + 100 / 300 * 800, about
        // 366.7.
        const float x = bp::kX1Pixel + (nm - bp::kX1Value) / (bp::kX2Value - bp::kX1Value) * (bp::kX2Pixel - bp::kX1Pixel);
        builder.pickCurveColour(x, bp::pageY(value, log));
    }
    // Compares each traced point with the function that drew the curve. The end checks are needed
    // as well, because a trace covering only a short stretch could still be accurate.
    void expectSlot(int slot, float (*f)(float), float tolerance, size_t minPoints) {
        const Trace& t = builder.draft.traces[slot];
        ASSERT_GE(t.xs.size(), minPoints);
        float worst = 0;
        for (size_t i = 0; i < t.xs.size(); ++i) worst = std::max(worst, std::fabs(t.ys[i] - f(t.xs[i])));
        EXPECT_LT(worst, tolerance) << "slot " << slot;
        EXPECT_NEAR(t.xs.front(), 400, 2);
        EXPECT_NEAR(t.xs.back(), 700, 2);
    }
};

}  // namespace

// Traces three curves from one page, each found by its colour alone. The axis settings are changed
// per curve, because the same pixel rows mean 0 to 3 for red and blue but 0.01 to 10 for green.
TEST_F(DatasheetFixture, AutoTraceFollowsEachKnownCurveIntoItsSlot) {
    loadPage();
    struct Curve {
        float (*f)(float);
        const uint8_t* colour;
        bool log;
        int slot;
    } curves[] = {{bp::redCurve, bp::kRed, false, 0}, {bp::blueCurve, bp::kBlue, false, 2},
                  {bp::greenCurve, bp::kGreen, true, 6}};
    for (const Curve& c : curves) {
        SCOPED_TRACE(c.slot);
        builder.logY = c.log;
        // Must be set before the trace is made or sent, since the calibration turns pixel rows
        // into these data values.
        builder.axisValue[2] = c.log ? bp::kLogYLow : bp::kYLow;
        builder.axisValue[3] = c.log ? bp::kLogYHigh : bp::kYHigh;
        // The colour has to be picked first: autoTrace looks for pixels near curveColour.
        pickAt(500, c.f(500), c.log);
        ASSERT_TRUE(builder.curveColourPicked);
        // Half a byte step of tolerance means that the picked colour is an actual pixel of the
        // curve, not an average with the white page.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(builder.curveColour[k] * 255, c.colour[k], 0.5f);
        builder.autoTrace();
        EXPECT_EQ(builder.status, "Traced " + std::to_string(builder.trace.size()) + " points");
        // The limit is a little below the 401 columns visited, because columns where another curve
        // covers this one may give no point.
        EXPECT_GT(builder.trace.size(), 390u) << "every second column of the 801 drawn";
        builder.sendTraceToSlot(c.slot);
        EXPECT_EQ(builder.status, std::string("Trace -> ") + traceName(c.slot) + " (" +
                                      std::to_string(builder.draft.traces[c.slot].xs.size()) + " points)");
        // One pixel row is 3 / 500 = 0.006 on the linear axis, so 0.03 allows an error of five
        // rows.
        expectSlot(c.slot, c.f, c.log ? 0.02f * 2.2f : 0.03f, 390);
        EXPECT_FALSE(builder.draft.genericData[c.slot]);
    }
    // The log curve on the log axis is relative: check it in log units too.
    const Trace& g = builder.draft.traces[6];
    // Three decades over 500 rows are 0.006 per row, so 0.02 allows about three rows at any
    // height. A fixed limit in plain units would be loose for the small values at the start of the
    // curve.
    for (size_t i = 0; i < g.xs.size(); i += 40)
        EXPECT_NEAR(std::log10(g.ys[i]), std::log10(bp::greenCurve(g.xs[i])), 0.02f);
}

// Checks the choice of columns on the real page first, then the choice among several runs of curve
// colour within a column on a tiny page painted by hand.
TEST_F(DatasheetFixture, PlotAreaStepAndTheRunRules) {
    loadPage();
    pickAt(500, bp::redCurve(500), false);
    builder.traceStep = 5;
    builder.plotArea[0] = 500;
    builder.plotArea[1] = 650;
    builder.plotArea[2] = 300.7f;  // corners in any order, truncated
    builder.plotArea[3] = 50;
    builder.plotAreaSet = true;
    builder.autoTrace();
    ASSERT_FALSE(builder.trace.empty());
    // The left edge 300.7 is cut to column 300, and a point lies at the middle of its column,
    // hence 300.5.
    EXPECT_FLOAT_EQ(builder.trace.front()[0], 300.5f);
    EXPECT_LE(builder.trace.back()[0], 500.5f);
    for (size_t i = 1; i < builder.trace.size(); ++i) EXPECT_FLOAT_EQ(builder.trace[i][0] - builder.trace[i - 1][0], 5);

    // A small page of its own: two equally long runs, then a jump.
    BuilderImage& page = builder.graph;
    // The picture is replaced by plain bytes without a texture, which is enough because tracing
    // reads only the size and the RGBA data.
    builder.releaseImage(page);
    page.width = 12;
    page.height = 100;
    page.rgba.assign(12 * 100 * 4, 255);
    // Paints rows y0 to y1 of one column in pure red, the colour that is set as curveColour below.
    auto paint = [&](int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            uint8_t* p = &page.rgba[(static_cast<size_t>(y) * 12 + x) * 4];
            p[0] = 255;
            p[1] = p[2] = 0;
        }
    };
    paint(0, 20, 23);  // two runs of equal length: the upper one is taken
    paint(0, 60, 63);
    paint(1, 22, 25);  // close to the previous middle: taken
    paint(2, 50, 53);  // a jump of 30 pixels > 8: skipped
    paint(3, 28, 31);  // compared with column 1, not column 2: 6 pixels, taken
    paint(4, 70, 71);  // no close run; nearest is still too far
    // Without a plot area the whole page is searched, and with a step of 1 none of the painted
    // columns is left out.
    builder.plotAreaSet = false;
    builder.traceStep = 1;
    builder.curveColour[0] = 1;
    builder.curveColour[1] = builder.curveColour[2] = 0;
    builder.autoTrace();
    // Columns 0, 1 and 3 give points, columns 2 and 4 none. A run's height is its middle with
    // pixel edges counted: rows 20 to 23 give (20 + 24) / 2 = 22.
    ASSERT_EQ(builder.trace.size(), 3u);
    EXPECT_FLOAT_EQ(builder.trace[0][1], 22.0f);
    EXPECT_FLOAT_EQ(builder.trace[1][1], 24.0f);
    EXPECT_FLOAT_EQ(builder.trace[2][0], 3.5f);
    EXPECT_FLOAT_EQ(builder.trace[2][1], 30.0f);
}

// A pixel scores its spread between largest and smallest channel plus half its darkness, so
// coloured lines beat black axes and both beat white paper, which scores 0. The best pixel near
// the click wins, so the user need not hit the line exactly.
TEST_F(DatasheetFixture, ColourPickScoresSaturatedAndDarkPixels) {
    builder.graph.width = 5;
    builder.graph.height = 5;
    builder.graph.rgba.assign(5 * 5 * 4, 255);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &builder.graph.rgba[(static_cast<size_t>(y) * 5 + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    set(1, 1, 128, 128, 128);  // grey: 0 + 0.5 * 0.498
    set(3, 3, 200, 40, 40);    // red: 0.627 + 0.5 * 0.216
    set(0, 4, 200, 40, 40);    // the same score later: the first wins
    set(4, 0, 0, 0, 0);        // black: 0.5
    // From the middle of a 5 x 5 page the window covers all the pixels, including both red ones.
    builder.pickCurveColour(2, 2);
    EXPECT_NEAR(builder.curveColour[0], 200 / 255.0f, 1e-6f);
    EXPECT_NEAR(builder.curveColour[1], 40 / 255.0f, 1e-6f);
    EXPECT_NEAR(curvePixelScore(200, 40, 40), 160 / 255.0f + 0.5f * (1 - 200 / 255.0f), 1e-6f);
    // Around a corner the window is clamped into the page.
    builder.pickCurveColour(-5, -5);
    // From the clamped corner the window reaches the grey at (1, 1) but not the red at (3, 3), so
    // grey is the best choice there.
    EXPECT_NEAR(builder.curveColour[0], 128 / 255.0f, 1e-6f);
}

// Walks through the usual order of work: import a measured curve, fail to save without a name,
// fill the gaps with generic shapes, then name and save the profile.
TEST_F(DatasheetFixture, CsvImportFillGenericAndSaving) {
    test_support::writeTextFile(files.file("curve.csv"), "logE,density\n-3,0.2\n-2,0.5\n-1,1.1\n0,1.9\n");
    // The heading row has no numbers and is skipped, which leaves four points.
    builder.importSlotCsv(CurveG, files.file("curve.csv").string());
    EXPECT_EQ(builder.status, "Imported 4 points into " + std::string(traceName(CurveG)));
    EXPECT_EQ(builder.draft.traces[CurveG].xs.size(), 4u);
    builder.importSlotCsv(CurveG, files.file("absent.csv").string());
    EXPECT_TRUE(builder.statusIsError);
    EXPECT_EQ(builder.draft.traces[CurveG].xs.size(), 4u) << "a failed import leaves the slot";

    // Without a name nothing is built or written.
    builder.saveDatasheetProfile();
    EXPECT_TRUE(builder.statusIsError);
    EXPECT_EQ(builder.status.rfind("Cannot build: ", 0), 0u) << builder.status;

    // Measured curves alone, the rest generic.
    for (int slot : {CurveR, CurveB}) builder.draft.traces[slot] = builder.draft.traces[CurveG];
    builder.typeIndex = 1;
    builder.fillGenericSlots();
    EXPECT_EQ(builder.status, "Generic sensitivity/dye shapes filled in (flagged 'generic' in the profile's source).");
    // The type index chosen in the interface reaches the draft during the fill, because the
    // generic shapes depend on the type.
    EXPECT_EQ(builder.draft.type, "print");
    EXPECT_TRUE(builder.draft.genericData[SensitivityR]);
    EXPECT_FALSE(builder.draft.genericData[CurveG]);

    std::snprintf(builder.nameBuf, sizeof builder.nameBuf, "Test Print 77");
    std::snprintf(builder.manufacturerBuf, sizeof builder.manufacturerBuf, "Oxlab");
    builder.viewingLightIndex = 0;
    bool changed = false;
    builder.onLibraryChanged = [&] { changed = true; };
    // Loads the library before saving, so that its user folder is known when the path is built.
    reloadFilmLibrary(FilmLibrary::instance(), filmstockFolders());
    builder.saveDatasheetProfile();
    // The file name is the slug of manufacturer and name: "Oxlab" and "Test Print 77" give
    // oxlab_test_print_77.
    const std::string path = FilmLibrary::instance().userFolder() + "/oxlab_test_print_77.json";
    EXPECT_EQ(builder.status.rfind("Saved " + path, 0), 0u) << builder.status;
    // A profile with warnings is saved all the same, so the error flag has to follow the warning
    // text and not the success of the save.
    EXPECT_EQ(builder.statusIsError, builder.status.find(" warning(s): ") != std::string::npos);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_TRUE(changed);
    const std::string text = test_support::readTextFile(path);
    EXPECT_NE(text.find("Oxtaline Film Profile Builder (image digitizing)"), std::string::npos);
    EXPECT_EQ(text.find("viewing_illuminant\": \"D"), std::string::npos) << "(default) writes no viewing light";
    bool inLibrary = false;
    // The stock is found without another reload here, which shows that saving rescans the library
    // itself.
    for (const FilmStock& s : FilmLibrary::instance().stocks) inLibrary = inLibrary || s.name == "Test Print 77";
    EXPECT_TRUE(inLibrary);
}

// The three densities drop from 2.0 to 0.2 as log E rises, the opposite of the rising curve used
// in the import test.
TEST_F(DatasheetFixture, WarningsAreCountedInTheErrorColour) {
    // Curves that fall with exposure draw warnings; the profile is still saved.
    for (int slot : {CurveR, CurveG, CurveB}) builder.draft.traces[slot] = Trace{{-3, -2, -1, 0}, {2.0f, 1.5f, 1.0f, 0.2f}};
    builder.fillGenericSlots();
    std::snprintf(builder.nameBuf, sizeof builder.nameBuf, "Falling");
    builder.saveDatasheetProfile();
    ASSERT_EQ(builder.status.rfind("Saved ", 0), 0u) << builder.status;
    // The bar separates the saved path from the warnings. Searching from it keeps a match inside
    // the path from counting.
    const size_t bar = builder.status.find("  |  ");
    ASSERT_NE(bar, std::string::npos) << builder.status;
    EXPECT_NE(builder.status.find(" warning(s): ", bar), std::string::npos);
    EXPECT_TRUE(builder.statusIsError);
}

// Each grey patch lets a known share of light through, so its density against the clear half is
// -log10 of that share. The exposures are not in ascending order, which separates the order of the
// samples from the sorted order of the curves.
TEST_F(Builder, BracketsMeasureDensitiesOfKnownTransmissions) {
    const float transmissions[3] = {0.5f, 0.1f, 0.02f};
    const float evs[3] = {1, 0, -2};
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(tiff16("b" + std::to_string(i) + ".tif", bp::kScanWidth, bp::kScanHeight,
                               bp::bracketScan(transmissions[i])));
    // Nothing was written under this name. It sits second in the list, so the later files load
    // only if a failure does not stop the loop.
    paths.insert(paths.begin() + 1, files.file("broken.tif").string());
    builder.addScans(paths);
    ASSERT_EQ(builder.scans.size(), 3u) << "the broken file adds nothing";
    EXPECT_EQ(builder.selectedScan, 0);
    EXPECT_FALSE(builder.scanIsLinear);
    for (int i = 0; i < 3; ++i) builder.scans[i].ev = evs[i];
    ScanEntry& first = builder.scans[0];
    first.hasPatch = first.hasClearArea = true;
    // The patch lies in the grey left half and the clear area in the right half. The clear corners
    // are given in reverse on purpose.
    const float patch[4] = {20, 20, 80, 80}, clear[4] = {180, 80, 120, 20};
    std::copy(patch, patch + 4, first.patchRect);
    std::copy(clear, clear + 4, first.clearRect);

    builder.measureScans();
    // Only the first scan has both areas. The others are left out and counted as problems, but the
    // good measurement is kept.
    EXPECT_EQ(builder.status, "Measured 1 points - every scan needs a grey patch");
    EXPECT_TRUE(builder.statusIsError);
    builder.scans[2].hasPatch = true;
    std::copy(patch, patch + 4, builder.scans[2].patchRect);
    builder.measureScans();
    // Scan 1 still lacks its patch and scan 2 now lacks only its clear area, so the message comes
    // from scan 2.
    EXPECT_EQ(builder.status, "Measured 1 points - clear area missing") << "the last failure is shown";

    for (ScanEntry& s : builder.scans) {  // what "Copy patch/clear area to all scans" does
        s.hasPatch = s.hasClearArea = true;
        std::copy(patch, patch + 4, s.patchRect);
        std::copy(clear, clear + 4, s.clearRect);
    }
    builder.measureScans();
    EXPECT_EQ(builder.status, "Measured 3 points");
    ASSERT_EQ(builder.samples.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // One EV doubles the exposure, which is log10(2) = 0.30103 in log E.
        EXPECT_NEAR(builder.samples[i].logE, evs[i] * 0.30103f, 1e-5f);
        EXPECT_NEAR(builder.samples[i].r, -std::log10(transmissions[i]), 0.01f);
        // Blue has 0.8 of the light, so the first scan gives -log10(0.4), about 0.398, against
        // 0.301 in red.
        EXPECT_NEAR(builder.samples[i].b, -std::log10(transmissions[i] * 0.8f), 0.01f);
    }
    ASSERT_EQ(builder.scanCurves[0].xs.size(), 3u);
    // The samples keep the order of the scans, while the curve starts at the lowest exposure: -2
    // EV is -0.60206.
    EXPECT_NEAR(builder.scanCurves[0].xs.front(), -0.60206f, 1e-5f) << "the curves run in log E order";

    // White = 1.0 needs no clear area.
    for (ScanEntry& s : builder.scans) s.hasClearArea = false;
    // Mode 1 measures against full white. This works here because the clear film was drawn with a
    // transmission of exactly 1.
    builder.referenceMode = 1;
    builder.measureScans();
    EXPECT_EQ(builder.status, "Measured 3 points");

    // Treating encoded scans as linear changes the densities.
    builder.scanIsLinear = true;
    builder.measureScans();
    // A transmission of 0.1 is stored as about 0.349. Read as linear light that is a density of
    // about 0.46 instead of 1.0.
    EXPECT_LT(builder.samples[1].r, -std::log10(transmissions[1]) - 0.2f);

    // Removing the selected last scan selects the new last one; none when empty.
    builder.selectedScan = 2;
    builder.removeScan(2);
    EXPECT_EQ(builder.selectedScan, 1);
    builder.removeScan(0);
    builder.removeScan(0);
    EXPECT_EQ(builder.selectedScan, -1);
    builder.measureScans();
    // An empty list counts as a successful measurement of nothing: no error is raised, and the old
    // curves are cleared so that they cannot be sent on by mistake.
    EXPECT_EQ(builder.status, "Measured 0 points");
    EXPECT_FALSE(builder.statusIsError);
    EXPECT_TRUE(builder.scanCurves[0].xs.empty());
}

// The conditions are met one after another to reach each message: first the wedge picture and the
// step line, then the clear area.
TEST_F(Builder, StepWedgeStepsAndDirection) {
    builder.scanMethod = 1;
    builder.measureScans();
    EXPECT_EQ(builder.status, "Measured 0 points - load a wedge scan and drag the step line");
    ASSERT_TRUE(builder.loadImage(builder.wedge.image, tiff16("wedge.tif", bp::kWedgeWidth, bp::kWedgeHeight, bp::wedgeScan()), true));
    // The line runs from the middle of the first step, x 20, to the middle of the last, 10 + 400 +
    // 10 = 420. Its 20 intervals of 20 pixels put each sample in the centre of a step.
    const float line[4] = {20, 35, 10 + 20 * 20 + 10, 35};
    std::copy(line, line + 4, builder.stepLine);
    builder.stepLineSet = true;
    builder.measureScans();
    EXPECT_EQ(builder.status, "Measured 0 points - clear area missing");
    builder.wedge.hasClearArea = true;
    const float clear[4] = {20, 72, 400, 88};
    std::copy(clear, clear + 4, builder.wedge.clearRect);
    // A box of 6 pixels stays well inside a step of 20, so neighbouring steps do not mix.
    builder.sampleBox = 6;
    // The option changes only which end gets the highest exposure. The picture is the same in both
    // rounds, so the densities stay 0.15 * i, while log E runs from 0 to -3 or from -3 to 0 in
    // steps of 0.15.
    for (bool densest : {false, true}) {
        builder.firstStepDensest = densest;
        builder.measureScans();
        EXPECT_EQ(builder.status, "Measured 21 points");
        ASSERT_EQ(builder.samples.size(), 21u);
        EXPECT_NEAR(builder.samples.front().logE, densest ? -3.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(builder.samples.back().logE, densest ? 0.0f : -3.0f, 1e-5f);
        for (int i = 0; i < 21; ++i) EXPECT_NEAR(builder.samples[i].g, 0.15f * i, 0.01f) << i;
    }
}

TEST_F(Builder, CurvesGoToTheDatasheetAndToThreeFiles) {
    builder.scanCurves[0] = Trace{{-1, 0}, {0.3f, 1.2f}};
    builder.scanCurves[1] = Trace{{-1, 0}, {0.6f, 1.5f}};
    builder.scanCurves[2] = Trace{{-1, 0}, {0.9f, 1.8f}};
    // Pretends that an earlier generic fill marked this slot; sending measured curves must clear
    // the mark.
    builder.draft.genericData[CurveG] = true;
    builder.sendCurvesToDatasheet();
    EXPECT_EQ(builder.status, "Curves sent to tab 1. Add sensitivity/dyes there (or fill generic) and save.");
    EXPECT_EQ(builder.draft.traces[CurveB].ys, builder.scanCurves[2].ys);
    EXPECT_FALSE(builder.draft.genericData[CurveG]);
    EXPECT_EQ(builder.draft.method, "curves measured from scans");

    // A black-and-white draft takes one curve, placed in the first slot, with 0.6 and 1.5 in the
    // middle of the three channels. The green slot must stay empty.
    ProfileBuilder bw;
    bw.draft.blackAndWhite = true;
    bw.scanCurves = builder.scanCurves;
    bw.sendCurvesToDatasheet();
    ASSERT_EQ(bw.draft.traces[CurveR].ys.size(), 2u);
    EXPECT_NEAR(bw.draft.traces[CurveR].ys[0], 0.6f, 1e-6f);
    EXPECT_NEAR(bw.draft.traces[CurveR].ys[1], 1.5f, 1e-6f);
    EXPECT_TRUE(bw.draft.traces[CurveG].xs.empty());

    builder.exportScanCurves(files.file("film.csv").string());
    EXPECT_EQ(builder.status, "Wrote " + files.file("film").string() + "_r/_g/_b.csv");
    for (const char* name : {"film_r.csv", "film_g.csv", "film_b.csv"}) EXPECT_TRUE(fs::exists(files.file(name))) << name;
    builder.exportScanCurves(files.file("up.CSV").string());
    // The upper-case ending is not stripped, so the suffix follows it and the name becomes
    // up.CSV_g.csv.
    EXPECT_TRUE(fs::exists(files.file("up.CSV_g.csv")));
    // The added slash makes the whole text a folder that does not exist, so the files cannot be
    // created.
    builder.exportScanCurves(files.file("missing/folder/x.csv").string() + "/");
    EXPECT_TRUE(builder.statusIsError);
}

// Draws the built-in chart as seen through a known colour transform, measures it, fits a model and
// saves it, then bakes the saved look and checks that it repeats the transform. An error in
// measuring, fitting, storing or loading would show up in the last comparison.
TEST_F(Builder, ChartMeasurementFitAndTheSavedLook) {
    std::string error;
    EXPECT_FALSE(builder.samplePatches(error));
    EXPECT_EQ(error, "add a chart pair first");
    builder.addChart();
    EXPECT_FALSE(builder.samplePatches(error));
    EXPECT_EQ(error, "each chart needs a film image with its corners placed");
    ChartPair& chart = builder.chartPairs[0];
    ASSERT_TRUE(builder.loadImage(chart.film, tiff16("chart.tif", bp::kChartWidth, bp::kChartHeight,
                                                     bp::chartPicture(bp::transformedChartLinear(colorChecker24, 24), 4, 6)), true));
    const float w = bp::kChartWidth, h = bp::kChartHeight;
    // The corners go clockwise from the top left and match the 10 % insets of the drawn chart.
    // Another order would turn or mirror the patch grid.
    chart.filmCorners = {{0.1f * w, 0.1f * h}, {0.9f * w, 0.1f * h}, {0.9f * w, 0.9f * h}, {0.1f * w, 0.9f * h}};
    chart.filmCornersPlaced = true;
    ASSERT_TRUE(builder.samplePatches(error)) << error;
    ASSERT_EQ(builder.patchPairs.size(), 24u);
    // The reference side comes from the built-in table, already encoded, so no reference picture
    // is needed.
    EXPECT_FLOAT_EQ(builder.patchPairs[0].reference[0], 0.4537f);
    EXPECT_FLOAT_EQ(builder.patchPairs[0].reference[2], 0.2549f);
    for (int i = 0; i < 24; ++i) {
        // The film colours are compared in encoded form, which is also what chartTransform
        // returns.
        const auto expected = bp::chartTransform(colorChecker24[i]);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(builder.patchPairs[i].film[c], expected[c], 0.002f) << i;
    }
    builder.fitChart();
    ASSERT_TRUE(builder.fitValid) << builder.status;
    char expectedStatus[160];
    // The expected text is formatted from the fit itself, so this checks the wording and rounding,
    // not the quality of the fit.
    std::snprintf(expectedStatus, sizeof expectedStatus,
                  "Fitted %d patches: dE76 identity %.2f -> model %.2f (max %.2f)", builder.fit.patchCount,
                  double(builder.fit.meanDeltaEIdentity), double(builder.fit.meanDeltaEModel),
                  double(builder.fit.maxDeltaEModel));
    EXPECT_EQ(builder.status, expectedStatus);

    builder.saveChartProfile();
    // The fit is valid at this point, so the missing name alone stops the save.
    EXPECT_EQ(builder.status, "Enter a name first");
    EXPECT_TRUE(builder.statusIsError);
    reloadFilmLibrary(FilmLibrary::instance(), filmstockFolders());
    std::snprintf(builder.chartNameBuf, sizeof builder.chartNameBuf, "Warm Chart");
    builder.lutSizeIndex = 1;
    builder.saveChartProfile();
    const std::string path = FilmLibrary::instance().userFolder() + "/warm_chart.json";
    EXPECT_EQ(builder.status, "Saved " + path + " (Film \u25B8 Spectral \u25B8 capture stock)");
    // Looks up the id by name, because the library assigns it. The question mark is the id used
    // when no stock has that name.
    const int index = FilmLibrary::instance().indexOf([&] {
        for (const FilmStock& s : FilmLibrary::instance().stocks)
            if (s.name == "Warm Chart") return s.id;
        return std::string("?");
    }());
    ASSERT_GE(index, 0) << "the saved stock is in the rescanned library";
    const FilmStock stock = FilmLibrary::instance().stocks[index];
    FilmBakeParams params;
    // Has to equal the n in the lookup below, which computes table positions from it.
    params.tableSize = 33;
    std::vector<float> table;
    ASSERT_TRUE(bakeFilmLook(stock, nullptr, params, table, nullptr));
    // The baked look at each chart colour reproduces the known transform.
    auto lookup = [&](const float rgb[3], int c) {
        const int n = 33;
        float pos[3];
        int i0[3];
        for (int k = 0; k < 3; ++k) {
            pos[k] = std::clamp(rgb[k], 0.0f, 1.0f) * (n - 1);
            // Stops at the last cell, so an input of 1 becomes cell 31 with a fraction of 1 and
            // the upper neighbour 32 is still inside the table.
            i0[k] = std::min(static_cast<int>(pos[k]), n - 2);
            pos[k] -= i0[k];
        }
        float v = 0;
        // The three bits of the corner number choose the lower or upper neighbour on each axis.
        // The eight weights sum to 1.
        for (int corner = 0; corner < 8; ++corner) {
            float weight = 1;
            int idx[3];
            for (int k = 0; k < 3; ++k) {
                const int bit = (corner >> k) & 1;
                idx[k] = i0[k] + bit;
                weight *= bit ? pos[k] : 1 - pos[k];
            }
            v += weight * table[((static_cast<size_t>(idx[2]) * n + idx[1]) * n + idx[0]) * 3 + c];
        }
        return v;
    };
    for (int i = 0; i < 24; ++i) {
        const auto expected = bp::chartTransform(colorChecker24[i]);
        // The limit is wider than for the measured patches, because the fitted model and the
        // interpolation both add their own error.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(lookup(colorChecker24[i], c), expected[c], 0.03f) << i << "/" << c;
    }

    builder.exportChartLut(17, files.file("look.cube").string());
    EXPECT_EQ(builder.status, "Wrote " + files.file("look.cube").string());
    EXPECT_NE(test_support::readTextFile(files.file("look.cube")).find("LUT_3D_SIZE 17"), std::string::npos);

    // Adding or removing a chart invalidates the fit.
    builder.addChart();
    EXPECT_FALSE(builder.fitValid);
    EXPECT_EQ(builder.selectedChart, 1);
    // Fitting measures the patches again for all charts, so the new pair without a film picture
    // stops it although the first pair is complete.
    builder.fitChart();
    EXPECT_EQ(builder.status, "each chart needs a film image with its corners placed");
    builder.removeChart(1);
    EXPECT_EQ(builder.selectedChart, 0);
    EXPECT_FALSE(builder.fitValid);
}

// Covers a reference that is a picture of its own, then a negative that is inverted before
// pairing, and last a base from which no usable patch can come.
TEST_F(Builder, ReferencePicturesAndNegatives) {
    builder.addChart();
    ChartPair& chart = builder.chartPairs[0];
    chart.builtinReference = false;
    chart.rows = 2;
    chart.cols = 3;
    std::vector<std::array<float, 3>> six = {{0.1f, 0.2f, 0.3f}, {0.5f, 0.4f, 0.3f}, {0.05f, 0.05f, 0.5f},
                                             {0.8f, 0.8f, 0.8f}, {0.2f, 0.6f, 0.1f}, {0.02f, 0.02f, 0.02f}};
    // Film and reference use the same pixels, so each pair must hold two equal colours.
    const auto px = bp::chartPicture(six, 2, 3);
    ASSERT_TRUE(builder.loadImage(chart.film, tiff16("film.tif", bp::kChartWidth, bp::kChartHeight, px), true));
    const float w = bp::kChartWidth, h = bp::kChartHeight;
    const ChartCorners insets = {{0.1f * w, 0.1f * h}, {0.9f * w, 0.1f * h}, {0.9f * w, 0.9f * h}, {0.1f * w, 0.9f * h}};
    chart.filmCorners = insets;
    chart.filmCornersPlaced = true;
    std::string error;
    EXPECT_FALSE(builder.samplePatches(error));
    EXPECT_EQ(error, "reference image missing or corners not placed");
    ASSERT_TRUE(builder.loadImage(chart.reference, tiff16("ref.tif", bp::kChartWidth, bp::kChartHeight, px), true));
    chart.referenceCorners = insets;
    chart.referenceCornersPlaced = true;
    ASSERT_TRUE(builder.samplePatches(error)) << error;
    ASSERT_EQ(builder.patchPairs.size(), 6u);
    EXPECT_NEAR(builder.patchPairs[1].reference[0], 0.7354f, 0.002f) << "encoded 0.5";
    EXPECT_NEAR(builder.patchPairs[1].film[0], builder.patchPairs[1].reference[0], 0.002f);

    // A negative: inverted against the brightest patch colour per channel and
    // scaled so the brightest inverted patch has luminance 0.9.
    chart.builtinReference = true;
    chart.negative = true;
    chart.rows = 4;
    chart.cols = 6;
    std::vector<std::array<float, 3>> negative(24);
    // As 7 and 24 share no factor, each channel takes 24 different values from 0.02 to 0.71, and
    // the shift by c keeps the channels apart.
    for (int i = 0; i < 24; ++i)
        for (int c = 0; c < 3; ++c) negative[i][c] = 0.02f + 0.03f * ((i * 7 + c * 5) % 24);
    negative[5] = {0.00001f, 0.5f, 0.5f};  // darker than 0.0001 in red
    ASSERT_TRUE(builder.loadImage(chart.film, tiff16("neg.tif", bp::kChartWidth, bp::kChartHeight,
                                                     bp::chartPicture(negative, 4, 6)), true));
    chart.filmCorners = insets;
    chart.filmCornersPlaced = true;
    chart.base[0] = 0.9f;
    chart.base[1] = 0.7f;
    chart.base[2] = 0.5f;
    chart.basePicked = true;
    ASSERT_TRUE(builder.samplePatches(error)) << error;
    std::vector<std::array<float, 3>> inverted(24);
    float brightest = 0;
    for (int i = 0; i < 24; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Sends the colour through the 16-bit encoding and back, so that the expected value
            // carries the same rounding as the measured one.
            const float stored = decodeSrgb(bp::encoded16(negative[i][c]) / 65535.0f);
            // The base is divided by the sample, so dense areas turn bright. The floor limits the
            // red of patch 5 to 0.9 / 0.0001 = 9000.
            inverted[i][c] = chart.base[c] / std::max(stored, 0.0001f);
        }
        brightest = std::max(brightest, 0.2126f * inverted[i][0] + 0.7152f * inverted[i][1] + 0.0722f * inverted[i][2]);
    }
    for (int i = 0; i < 24; ++i)
        for (int c = 0; c < 3; ++c) {
            // Patch 5 is the brightest, with a luminance of about 1914. Its red then scales to
            // about 4.2 and is cut to 1, which is why the clamp is needed.
            const float v = std::clamp(inverted[i][c] * 0.9f / brightest, 0.0f, 1.0f);
            const float enc = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
            EXPECT_NEAR(builder.patchPairs[i].film[c], enc, 0.004f) << i << "/" << c;
        }

    // A black picked base inverts to black patches: refused, not fitted as NaN.
    chart.base[0] = chart.base[1] = chart.base[2] = 0;
    EXPECT_FALSE(builder.samplePatches(error));
    EXPECT_EQ(error, "the film patches are black");
    // Earlier pairs are dropped on failure, so a later fit cannot run on measurements of the
    // previous base.
    EXPECT_TRUE(builder.patchPairs.empty());
    builder.fitChart();
    EXPECT_FALSE(builder.fitValid);
    // The fit passes on the reason from the patch measurement as its own status.
    EXPECT_EQ(builder.status, "the film patches are black");
}
