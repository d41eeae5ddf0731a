// The datasheet profile writer: its errors, the written keys, and round trips
// through the profile reader, the film library and a bake.
#include "film/builder/datasheet_profile.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "film/builder/profile_checks.h"
#include "film/builder/profile_writers.h"
#include "film/film_library.h"
#include "film/film_look.h"
#include "film/film_profile.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

// Makes n evenly spaced points on a straight line, both ends included. n must be at least 2, since
// the step divides by n - 1. y1 may be below y0 for a falling curve.
Trace line(float x0, float x1, float y0, float y1, int n = 21) {
    Trace t;
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        t.xs.push_back(x0 + f * (x1 - x0));
        t.ys.push_back(y0 + f * (y1 - y0));
    }
    return t;
}

// A colour negative with traced curves and generic spectra.
DatasheetDraft colourDraft() {
    DatasheetDraft d;
    d.name = "Test 100";
    d.manufacturer = "Acme";
    // The three curves are shifted against each other but share log E -2.9 to -0.1, well above the
    // overlap that the writer requires.
    d.traces[CurveR] = line(-3.0f, 0.0f, 0.2f, 2.4f);
    d.traces[CurveG] = line(-2.9f, 0.1f, 0.6f, 2.9f);
    d.traces[CurveB] = line(-3.1f, -0.1f, 0.8f, 3.1f);
    // Fills the sensitivity and dye slots, whose names are then listed as generic data in the
    // written source.
    d.fillGenericData();
    return d;
}

// A black-and-white draft uses the CurveR slot for its one curve, which the writer stores under
// the key k. The curve falls for reversal and rises for the other types.
DatasheetDraft bwDraft(const char* type) {
    DatasheetDraft d;
    d.name = "Mono";
    d.blackAndWhite = true;
    d.type = type;
    d.traces[CurveR] = type == std::string("reversal") ? line(-3, 0, 3, 0.1f) : line(-3, 0, 0.1f, 2.0f);
    d.fillGenericData();
    return d;
}

} // namespace

TEST(WriteDatasheetProfile, NameIsRequiredAndLeavesTheOutput) {
    DatasheetDraft d = colourDraft();
    d.name.clear();
    // A document with unrelated content shows that a failed write leaves the caller's output as it
    // was.
    json out = {{"kept", 1}};
    std::string error;
    EXPECT_FALSE(writeDatasheetProfile(d, out, error));
    EXPECT_EQ(error, "name is required");
    EXPECT_EQ(out, (json{{"kept", 1}}));
}

TEST(WriteDatasheetProfile, MissingSlotsInSlotOrder) {
    struct Case {
        std::vector<int> cleared;
        const char* error;
    } cases[] = {
        {{SensitivityG, CurveR}, "missing Sensitivity G"},
        {{CurveB, CurveG}, "missing Curve G"},
        {{DyeYellow, DyeMagenta}, "missing Dye magenta"},
    };
    for (const Case& c : cases) {
        DatasheetDraft d = colourDraft();
        for (int s : c.cleared) d.traces[s] = Trace{{1}, {1}}; // one point is not present
        json out;
        std::string error;
        EXPECT_FALSE(writeDatasheetProfile(d, out, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(WriteDatasheetProfile, TypeAndDensitometry) {
    struct Case {
        bool bw;
        const char* type;
        const char* written;
        const char* densitometry;
    } cases[] = {
        {false, "negative", "negative", "status_m"}, {false, "reversal", "reversal", "status_a"},
        {false, "print", "print", "status_a"},       {true, "negative", "bw_negative", "status_m"},
        {true, "reversal", "bw_negative", "status_m"}, {true, "print", "print", "status_a"},
    };
    for (const Case& c : cases) {
        DatasheetDraft d = c.bw ? bwDraft(c.type) : colourDraft();
        // Needed for the colour draft, which is built without a type; bwDraft has already set its
        // own.
        d.type = c.type;
        json out;
        std::string error;
        ASSERT_TRUE(writeDatasheetProfile(d, out, error)) << error;
        EXPECT_EQ(out["type"], c.written) << c.type;
        EXPECT_EQ(out["densitometry"], c.densitometry) << c.type;
    }
}

TEST(WriteDatasheetProfile, CommonKeys) {
    DatasheetDraft d = colourDraft();
    d.category = "colour negative";
    d.document = "E-123";
    d.viewingIlluminant = "D65";
    // An empty reference illuminant is written as D55, whereas an empty viewing illuminant leaves
    // its key out, as checked further down.
    d.referenceIlluminant.clear();
    d.mask = 0.5f;
    d.hasMidgray = true;
    d.midgrayLogE = -1.25f;
    json out;
    std::string error;
    ASSERT_TRUE(writeDatasheetProfile(d, out, error)) << error;
    EXPECT_EQ(out["format"], "oxtaline-filmstock");
    // The type is tested separately because a JSON 1 and 1.0 compare as equal.
    EXPECT_TRUE(out["version"].is_number_integer());
    EXPECT_EQ(out["version"], 1);
    EXPECT_EQ(out["source"]["method"], "Oxtaline Film Profile Builder");
    EXPECT_EQ(out["source"]["document"], "E-123");
    EXPECT_EQ(out["source"]["year"], "");
    // Lists the slots that fillGenericData filled, in slot order. The curves were traced and so
    // are not among them.
    EXPECT_EQ(out["source"]["generic_data"],
              (json{"Sensitivity R", "Sensitivity G", "Sensitivity B", "Dye cyan", "Dye magenta", "Dye yellow"}));
    EXPECT_EQ(out["reference_illuminant"], "D55");
    EXPECT_EQ(out["viewing_illuminant"], "D65");
    // 81 samples from 380 in steps of 5 reach 380 + 80 * 5 = 780 nm. Index i in a written spectrum
    // therefore stands for 380 + 5 * i nm.
    EXPECT_EQ(out["wavelengths"], (json{{"start", 380.0}, {"step", 5.0}, {"count", 81}}));
    EXPECT_TRUE(out["wavelengths"]["start"].is_number_float());
    EXPECT_EQ(out["model"], (json{{"interlayer", 0.25}, {"mask", 0.5}}));
    EXPECT_EQ(out["exposure"]["midgray_logE"], -1.25);
    EXPECT_EQ(out["dyes"]["normalized"], true);
    EXPECT_FALSE(out["dyes"].contains("min"));

    d.hasMidgray = false;
    d.viewingIlluminant.clear();
    d.method = "by hand";
    d.genericData = {};
    // Writes into the document from the first call. The missing keys show that a successful write
    // replaces old content and does not merge with it.
    ASSERT_TRUE(writeDatasheetProfile(d, out, error));
    EXPECT_FALSE(out.contains("exposure"));
    EXPECT_FALSE(out.contains("viewing_illuminant"));
    EXPECT_FALSE(out["source"].contains("generic_data"));
    EXPECT_EQ(out["source"]["method"], "by hand");
}

TEST(WriteDatasheetProfile, SensitivityConversionSlopesAndFloor) {
    DatasheetDraft d = colourDraft();
    d.sensitivityIsLog = false;
    // Linear values: 0 becomes -8; the curve rises towards its red end.
    d.traces[SensitivityR] = Trace{{500, 520, 540, 560, 580, 600}, {0, 0.01f, 0.1f, 0.5f, 1, 1}};
    // A flat trace has no slope of its own to continue, so its ends use the smallest fall of 0.04
    // per nm. From 450 down to 380 nm that makes 70 * 0.04 = 2.8.
    d.traces[SensitivityG] = Trace{{450, 650}, {0.5f, 0.5f}};
    d.traces[SensitivityB] = Trace{{400, 500}, {1, 1}};
    json out;
    std::string error;
    ASSERT_TRUE(writeDatasheetProfile(d, out, error)) << error;
    const std::vector<double> r = out["sensitivity"]["r"];
    EXPECT_EQ(r[24], -8.0); // 500 nm
    EXPECT_NEAR(r[44], 0.0, 1e-5); // 600 nm
    // The start slope |(-0 - -8) / 80| = 0.1 per nm; beyond 600 nm the flat end falls at 0.04.
    EXPECT_NEAR(r[23], -8.5, 1e-5);
    EXPECT_NEAR(r[45], -0.2, 1e-5);
    // The fall of 0.1 per nm reaches -10 at 480 nm, which is index 20, so the samples below it are
    // held at the floor.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r[i], -10.0) << i; // floored
    // At 0.04 per nm the fall to 780 nm is 180 * 0.04 = 7.2. That stays above the floor, so each
    // sample must be lower than the one before.
    for (int i = 45; i < 81; ++i) EXPECT_LT(r[i], r[i - 1]) << i;
    const std::vector<double> g = out["sensitivity"]["g"];
    EXPECT_NEAR(g[34], std::log10(0.5), 1e-5);
    EXPECT_NEAR(g[0], std::log10(0.5) - 70 * 0.04, 1e-5);
}

TEST(WriteDatasheetProfile, CurveOverlapAndTheLogEAxis) {
    DatasheetDraft d = colourDraft();
    d.traces[CurveR] = line(0.0f, 2.0f, 0.1f, 2.0f);
    d.traces[CurveG] = line(0.2f, 2.2f, 0.1f, 2.0f);
    // The shared range runs from the latest start, 1.9, to the earliest end, 2.0, which is only
    // 0.1.
    d.traces[CurveB] = line(1.9f, 3.0f, 0.1f, 2.0f);
    json out;
    std::string error;
    EXPECT_FALSE(writeDatasheetProfile(d, out, error));
    EXPECT_EQ(error, "characteristic curves overlap less than 0.5 log E");

    // The overlap is now 2.0 - 1.5 = 0.5, so the limit itself is accepted.
    d.traces[CurveB] = line(1.5f, 3.0f, 0.1f, 2.0f);
    ASSERT_TRUE(writeDatasheetProfile(d, out, error)) << error;
    const std::vector<double> logE = out["curves"]["logE"];
    // The axis covers all three curves and not just their overlap: 0 to 3.0 in steps of 0.05 gives
    // 61 points.
    ASSERT_EQ(logE.size(), 61u);
    for (size_t i = 0; i < logE.size(); ++i) EXPECT_EQ(logE[i], std::round(i * 0.05 * 10000) / 10000) << i;
    const std::vector<double> r = out["curves"]["r"], b = out["curves"]["b"];
    ASSERT_EQ(r.size(), 61u);
    EXPECT_EQ(r.back(), 2.0); // held flat beyond its traced range
    EXPECT_EQ(b.front(), 0.1);
    // Index 20 is log E 1.0, halfway along the red trace: 0.1 + 0.5 * 1.9 = 1.05.
    EXPECT_NEAR(r[20], 0.1 + 0.5 * 1.9, 1e-5);

    d.traces[CurveR] = line(-1.33f, 2.1f, 0.1f, 2.0f);
    ASSERT_TRUE(writeDatasheetProfile(d, out, error));
    // The start is moved outwards to a multiple of 0.05, from -1.33 to -1.35, so the traced
    // beginning stays inside the axis.
    EXPECT_EQ(out["curves"]["logE"][0], -1.35);
}

TEST(WriteDatasheetProfile, DegenerateTracesAreRefused) {
    DatasheetDraft d = colourDraft();
    d.traces[CurveG].ys[3] = std::numeric_limits<float>::quiet_NaN();
    json out;
    std::string error;
    EXPECT_FALSE(writeDatasheetProfile(d, out, error));
    EXPECT_EQ(error, "Curve G holds values that are not finite");

    d = colourDraft();
    d.traces[SensitivityB].xs[0] = -std::numeric_limits<float>::infinity();
    EXPECT_FALSE(writeDatasheetProfile(d, out, error));
    EXPECT_EQ(error, "Sensitivity B holds values that are not finite");

    d = colourDraft();
    // Equal curves pass the overlap check, which leaves their span of 210 as the reason for the
    // refusal.
    for (int s : {CurveR, CurveG, CurveB}) d.traces[s] = line(-150.0f, 60.0f, 0.1f, 2.0f);
    EXPECT_FALSE(writeDatasheetProfile(d, out, error));
    EXPECT_EQ(error, "characteristic curves span too wide a log E range");
    for (int s : {CurveR, CurveG, CurveB}) d.traces[s] = line(-150.0f, 40.0f, 0.1f, 2.0f);
    EXPECT_TRUE(writeDatasheetProfile(d, out, error)) << error;
    // A span of 190 is accepted and gives 190 / 0.05 + 1 = 3801 points.
    EXPECT_EQ(out["curves"]["logE"].size(), 3801u);
}

TEST(WriteDatasheetProfile, DyesTaperAndBlackAndWhiteKeys) {
    DatasheetDraft d = colourDraft();
    // Beyond the trace the dye falls in a straight line to 0 within 25 nm. At 400 nm, index 4,
    // this gives 1 - 20 / 25 = 0.2, and at 395 nm, index 3, it gives 0.
    d.traces[DyeCyan] = line(420, 680, 1, 1);
    d.traces[DyeMinimum] = line(400, 700, 0.1f, 0.1f);
    json out;
    std::string error;
    ASSERT_TRUE(writeDatasheetProfile(d, out, error));
    const std::vector<double> c = out["dyes"]["c"];
    for (int i : {0, 1, 2, 3, 65, 70, 80}) EXPECT_EQ(c[i], 0.0) << i;
    EXPECT_EQ(c[4], 0.2);
    EXPECT_EQ(out["dyes"]["min"].size(), 81u);

    DatasheetDraft bw = bwDraft("negative");
    ASSERT_TRUE(writeDatasheetProfile(bw, out, error));
    EXPECT_TRUE(out["sensitivity"].contains("k"));
    EXPECT_EQ(out["sensitivity"].size(), 1u);
    EXPECT_EQ(out["curves"].size(), 2u); // logE and k
    EXPECT_TRUE(out["curves"].contains("k"));
    EXPECT_FALSE(out.contains("dyes"));
    EXPECT_EQ(out["source"]["generic_data"], json{"Sensitivity R"});

    // The silver tone is an optional trace. Once present, it alone makes the writer add a dyes
    // object to a black-and-white profile.
    bw.traces[SilverTone] = line(400, 700, 1, 1);
    ASSERT_TRUE(writeDatasheetProfile(bw, out, error));
    EXPECT_EQ(out["dyes"].size(), 1u);
    EXPECT_EQ(out["dyes"]["k"].size(), 81u);
}

TEST(JsonRoundedArray, FiveDecimalsAsFloats) {
    const json a = jsonRoundedArray({0.123456f, 1.0f, -2.000004f, 0});
    EXPECT_EQ(a, (json{0.12346, 1.0, -2.0, 0.0}));
    // Equality would accept an integer 1 for 1.0, so each element's type is checked as well.
    for (const json& v : a) EXPECT_TRUE(v.is_number_float());
}

TEST(WriteDatasheetProfile, WrittenDocumentsReadLoadAndBake) {
    test_support::ScopedDataHome home;
    // A library without folders makes its user folder in the working folder.
    test_support::TempFolder work;
    // Declared after work and so destroyed before it: the use of the folder as working folder ends
    // before the TempFolder object goes.
    test_support::ScopedWorkingFolder inWork(work.path());
    const DatasheetDraft drafts[] = {colourDraft(), bwDraft("negative"), bwDraft("print")};
    FilmLibrary library;
    const std::string folder = library.userFolder();
    ASSERT_FALSE(folder.empty());
    std::vector<std::string> names;
    int index = 0;
    for (DatasheetDraft d : drafts) {
        // The number keeps the names apart. Both black-and-white drafts are called Mono, so
        // without it they would share a slug and the second file would replace the first.
        d.name += " " + std::to_string(index++);
        json doc;
        std::string error;
        ASSERT_TRUE(writeDatasheetProfile(d, doc, error)) << error;
        FilmStock stock;
        ASSERT_TRUE(readFilmStock(doc, "s", "s.json", stock, error)) << d.name << ": " << error;
        EXPECT_EQ(stock.name, d.name);
        EXPECT_EQ(validateProfile(doc), std::vector<std::string>{}) << d.name;
        const std::string slug = stockFileSlug(d.manufacturer, d.name);
        ASSERT_TRUE(writeJsonFile(folder + "/" + slug + ".json", doc, error)) << error;
        names.push_back(slug);

        std::vector<float> table;
        FilmBakeParams params;
        params.tableSize = 9;
        ASSERT_TRUE(bakeFilmLook(stock, nullptr, params, table, nullptr, 1));
        ASSERT_EQ(table.size(), 9u * 9 * 9 * 3);
        for (float v : table) ASSERT_TRUE(std::isfinite(v)) << d.name;
    }
    reloadFilmLibrary(library, {folder}, "none.enc");
    for (const std::string& id : names) EXPECT_GE(library.indexOf(id), 0) << id;
    // Other load errors are tolerated here; the test fails only for those that mention a .json
    // file, as the profiles written above are.
    for (const std::string& e : library.loadErrors) EXPECT_EQ(e.find(".json"), std::string::npos) << e;
}
