// Reading "oxtaline-filmstock" documents: every refusal message, the layer
// rules, resampling of spectral arrays and the defaults of absent keys.
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "film/film_profile.h"

using nlohmann::json;

namespace {

// The parentheses matter: with braces, json would wrap the vector in another array.
json flat(double v, int n = 81) { return json(std::vector<double>(static_cast<size_t>(n), v)); }

// A valid three-layer negative: every required key, nothing optional.
json colourDocument() {
    // Sensitivities are stored as log10, so flat(0) stands for a sensitivity of 1. The dye arrays
    // hold plain values.
    return json{{"format", "oxtaline-filmstock"},
                {"sensitivity", {{"r", flat(0)}, {"g", flat(0)}, {"b", flat(0)}}},
                {"curves", {{"logE", {-2, 0, 2}}, {"r", {0.1, 1, 2}}, {"g", {0.2, 1, 2}}, {"b", {0.3, 1, 2}}}},
                {"dyes", {{"c", flat(1)}, {"m", flat(0.5)}, {"y", flat(0.25)}}}};
}

json oneLayerDocument() {
    // Neither type nor dyes is given: the key k by itself makes this a one-layer stock, and such a
    // stock may leave the dyes out.
    return json{{"format", "oxtaline-filmstock"},
                {"sensitivity", {{"k", flat(0)}}},
                {"curves", {{"logE", {-2, 2}}, {"k", {0.2, 2}}}}};
}

// size is a double and count is independent of it, so the tests can build fractional, huge and
// mismatched tables. A matching count is size * size * size * 3, which is 24 for size 2.
json lutDocument(double size, size_t count) {
    return json{{"format", "oxtaline-filmstock"},
                {"type", "lut"},
                {"lut", {{"size", size}, {"data", std::vector<double>(count, 0.5)}}}};
}

struct Read {
    bool ok;
    FilmStock stock;
    std::string error;
};

Read read(const json& doc, const std::string& id = "stock") {
    Read r;
    // The document is passed in already parsed and the path is just recorded, so no such file has
    // to exist.
    r.ok = readFilmStock(doc, id, "/x/" + id + ".json", r.stock, r.error);
    return r;
}

}  // namespace

TEST(FilmProfile, RefusalsCarryTheirMessages) {
    // Takes the document by value, so each case edits its own copy. Assigning through the pointer
    // creates a missing key, which is how optional blocks such as /exposure are added.
    const auto with = [](json doc, const json::json_pointer& at, const json& value) {
        doc[at] = value;
        return doc;
    };
    const auto without = [](json doc, const json::json_pointer& at) {
        // A JSON pointer cannot erase its own target, so the last key is removed through its
        // parent. For /format the parent is the document itself.
        doc[at.parent_pointer()].erase(at.back());
        return doc;
    };
    json bwColour = colourDocument();
    // The type alone asks for the k layer here, although the document has complete r, g and b
    // layers.
    bwColour["type"] = "bw_negative";
    const struct {
        const char* what;
        json doc;
        // The full text is compared. Messages that start with [json.exception come from the JSON
        // library and are passed on unchanged, so a library update that rewords them breaks these
        // cases and not the reader.
        std::string message;
    } cases[] = {
        {"no format", without(colourDocument(), "/format"_json_pointer), "not a oxtaline-filmstock file"},
        {"other format", with(colourDocument(), "/format"_json_pointer, "other"), "not a oxtaline-filmstock file"},
        {"format not text", with(colourDocument(), "/format"_json_pointer, 3),
         "[json.exception.type_error.302] type must be string, but is number"},
        {"array document", json::array({1, 2}), "[json.exception.type_error.306] cannot use value() with array"},
        {"number document", json(5), "[json.exception.type_error.306] cannot use value() with number"},
        {"lut size 1", lutDocument(1, 3), "bad lut size"},
        {"lut short data", lutDocument(2, 23), "bad lut size"},
        {"lut fractional below 2", lutDocument(1.9, 3), "bad lut size"},
        {"lut size huge", lutDocument(1e300, 24), "bad lut size"},
        {"lut size negative", lutDocument(-3, 24), "bad lut size"},
        {"no lut", without(lutDocument(2, 24), "/lut"_json_pointer), "[json.exception.out_of_range.403] key 'lut' not found"},
        {"sensitivity not array", with(colourDocument(), "/sensitivity/g"_json_pointer, 1.0), "sensitivity: not an array"},
        {"missing layer", without(colourDocument(), "/sensitivity/b"_json_pointer),
         "[json.exception.out_of_range.403] key 'b' not found"},
        {"no sensitivity", without(colourDocument(), "/sensitivity"_json_pointer),
         "[json.exception.out_of_range.403] key 'sensitivity' not found"},
        {"bw needs k", bwColour, "[json.exception.out_of_range.403] key 'k' not found"},
        {"sample not a number", with(colourDocument(), "/sensitivity/r/3"_json_pointer, "x"),
         "[json.exception.type_error.302] type must be number, but is string"},
        {"short density", with(colourDocument(), "/curves/g"_json_pointer, json::array({0.2, 1})), "curve length mismatch"},
        {"short logE", with(oneLayerDocument(), "/curves"_json_pointer, json{{"logE", {0}}, {"k", {1}}}), "curve too short"},
        {"mismatch before short", with(oneLayerDocument(), "/curves"_json_pointer, json{{"logE", {0}}, {"k", json::array()}}),
         "curve length mismatch"},
        {"no logE", without(colourDocument(), "/curves/logE"_json_pointer),
         "[json.exception.out_of_range.403] key 'logE' not found"},
        {"silver tone", with(oneLayerDocument(), "/dyes"_json_pointer, json{{"k", "grey"}}), "silver tone: not an array"},
        {"one-layer dmin", with(oneLayerDocument(), "/dyes"_json_pointer, json{{"min", 0.1}}), "dmin: not an array"},
        {"colour dmin", with(colourDocument(), "/dyes/min"_json_pointer, 0.1), "dmin: not an array"},
        {"no dyes", without(colourDocument(), "/dyes"_json_pointer), "colour stock without dyes"},
        {"dye not array", with(colourDocument(), "/dyes/m"_json_pointer, 0.5), "dye: not an array"},
        {"missing dye", without(colourDocument(), "/dyes/y"_json_pointer), "[json.exception.out_of_range.403] key 'y' not found"},
        {"midgray text", with(colourDocument(), "/exposure"_json_pointer, json{{"midgray_logE", "x"}}),
         "[json.exception.type_error.302] type must be number, but is string"},
        {"zero step", with(colourDocument(), "/wavelengths"_json_pointer, json{{"step", 0}}), "bad wavelengths step"},
        {"negative step", with(colourDocument(), "/wavelengths"_json_pointer, json{{"step", -5}}), "bad wavelengths step"},
        {"huge step", with(colourDocument(), "/wavelengths"_json_pointer, json{{"step", 1e300}}), "bad wavelengths step"},
        {"wavelengths not object", with(colourDocument(), "/wavelengths"_json_pointer, 5),
         "[json.exception.type_error.306] cannot use value() with number"},
        {"source not object", with(colourDocument(), "/source"_json_pointer, "book"),
         "[json.exception.type_error.306] cannot use value() with string"},
    };
    // The checks in this loop are EXPECTs, so one wrong message does not hide the cases after it,
    // and what names the case that failed.
    for (const auto& c : cases) {
        const Read r = read(c.doc);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.message) << c.what;
    }
}

TEST(FilmProfile, AbsentKeysTakeTheirDefaults) {
    const Read r = read(colourDocument(), "portra");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.stock.id, "portra");
    // With no name in the document, the id takes its place.
    EXPECT_EQ(r.stock.name, "portra");
    EXPECT_EQ(r.stock.sourcePath, "/x/portra.json");
    EXPECT_EQ(r.stock.type, FilmStockType::Negative);
    EXPECT_EQ(r.stock.layers, 3);
    EXPECT_EQ(r.stock.referenceIlluminant, "D55");
    EXPECT_EQ(r.stock.viewingIlluminant, "");
    EXPECT_FLOAT_EQ(r.stock.mask, 0.0f);
    // Unlike the mask, the interlayer effect does not default to zero.
    EXPECT_FLOAT_EQ(r.stock.interlayer, 0.25f);
    EXPECT_FALSE(r.stock.hasMidgray);
    EXPECT_FALSE(r.stock.hasDmin);
    EXPECT_TRUE(r.stock.hasDyes);
    EXPECT_FALSE(r.stock.synthetic);
    EXPECT_FLOAT_EQ(r.stock.sensitivity[1][40], 1.0f);  // log10 0 -> 1
    // Dye values are taken as they stand, without the power of ten that is applied to
    // sensitivities.
    EXPECT_FLOAT_EQ(r.stock.dyes[1][10], 0.5f);
    EXPECT_EQ(r.stock.density[2], (std::vector<float>{0.3f, 1, 2}));
}

TEST(FilmProfile, TypeNamesAreExact) {
    // An unknown type is not refused: Print with a capital and slide are both read as a negative.
    // bw_negative is left out because it would need a k layer.
    const struct { const char* name; FilmStockType type; } cases[] = {
        {"print", FilmStockType::Print}, {"Print", FilmStockType::Negative}, {"reversal", FilmStockType::Reversal},
        {"negative", FilmStockType::Negative}, {"slide", FilmStockType::Negative},
    };
    for (const auto& c : cases) {
        json doc = colourDocument();
        doc["type"] = c.name;
        const Read r = read(doc);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.stock.type, c.type) << c.name;
    }
}

TEST(FilmProfile, LayerCountFollowsTheSensitivityKeys) {
    const Read one = read(oneLayerDocument());
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_EQ(one.stock.layers, 1);
    EXPECT_EQ(one.stock.density[0], (std::vector<float>{0.2f, 2}));
    // Without a silver tone in the document, the tone is neutral, 1 at each wavelength.
    for (float v : one.stock.silverTone) EXPECT_EQ(v, 1.0f);

    // k beside r: three layers, which then need g and b as well.
    json both = oneLayerDocument();
    // The key r outranks k. Adding it turns a valid one-layer document into an incomplete
    // three-layer one, so the reader now fails on g.
    both["sensitivity"]["r"] = flat(0);
    both["curves"]["r"] = {0.2, 2};
    const Read three = read(both);
    EXPECT_FALSE(three.ok);
    EXPECT_EQ(three.error, "[json.exception.out_of_range.403] key 'g' not found");

    json bw = oneLayerDocument();
    bw["type"] = "bw_negative";
    const Read b = read(bw);
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.stock.layers, 1);
    EXPECT_EQ(b.stock.type, FilmStockType::BwNegative);
}

TEST(FilmProfile, SpectraAreResampledOntoTheGrid) {
    json doc = colourDocument();
    // 31 samples from 400 nm in steps of 10 nm end at 400 + 30 * 10 = 700 nm, which leaves grid
    // points uncovered at both ends.
    doc["wavelengths"] = {{"start", 400}, {"step", 10}};
    std::vector<double> logs(31);
    // The log values fall from 0 at 400 nm to -3 at 700 nm, so the sensitivity should fall from 1
    // to 0.001.
    for (size_t i = 0; i < logs.size(); ++i) logs[i] = -0.1 * static_cast<double>(i);
    doc["sensitivity"]["r"] = logs;
    doc["sensitivity"]["g"] = json::array();
    const Read r = read(doc);
    ASSERT_TRUE(r.ok) << r.error;
    // Outside the measured range the log sensitivity is -10 and the end sample is not carried on,
    // so the film is all but blind there.
    EXPECT_FLOAT_EQ(r.stock.sensitivity[0][0], 1e-10f);   // 380 nm
    EXPECT_FLOAT_EQ(r.stock.sensitivity[0][2], 1e-10f);   // 390 nm
    EXPECT_FLOAT_EQ(r.stock.sensitivity[0][4], 1.0f);     // 400 nm
    // Interpolating in log gives 10^-0.05 = 0.8913. Averaging the linear values 1 and 0.7943 would
    // give 0.8972, far outside the tolerance.
    EXPECT_NEAR(r.stock.sensitivity[0][5], std::pow(10.0f, -0.05f), 1e-6);  // 405 nm, halfway in log
    EXPECT_NEAR(r.stock.sensitivity[0][64], std::pow(10.0f, -3.0f), 1e-8);  // 700 nm, the last sample
    EXPECT_FLOAT_EQ(r.stock.sensitivity[0][65], 1e-10f);  // above 700 nm
    // An empty array is accepted and gives the same floor over the whole grid, where a missing one
    // is refused.
    for (float v : r.stock.sensitivity[1]) EXPECT_FLOAT_EQ(v, 1e-10f);  // an empty array

    float out[81];
    std::string error;
    // The last argument is the label that starts the error message, so the same function can
    // report a dye, a dmin or a sensitivity.
    EXPECT_FALSE(sampleSpectrum(json("x"), json::object(), out, error, "dye"));
    EXPECT_EQ(error, "dye: not an array");
    // A step so small that the samples coincide in single precision: no division by zero.
    ASSERT_TRUE(sampleSpectrum(json{1.0, 2.0, 3.0}, json{{"start", 560}, {"step", 1e-6}}, out, error, "dye"));
    // Near 560 neighbouring floats lie about 0.00006 apart, so 560 + 0.000001 rounds back to 560
    // and the distance between samples becomes 0.
    for (float v : out) EXPECT_TRUE(std::isfinite(v));
}

TEST(FilmProfile, OptionalBlocks) {
    json doc = oneLayerDocument();
    // In a one-layer stock, k under dyes is the tone of the silver and not a dye amount.
    doc["dyes"] = {{"k", flat(2)}, {"min", flat(0.3)}};
    doc["model"] = {{"mask", 0.5}};
    doc["exposure"] = json::object();
    doc["source"] = {{"document", "sheet 7"}, {"synthetic", true}};
    doc["name"] = "Seven";
    const Read r = read(doc);
    ASSERT_TRUE(r.ok) << r.error;
    for (float v : r.stock.silverTone) EXPECT_FLOAT_EQ(v, 1.0f);  // 2 everywhere, normalised to mean 1
    EXPECT_TRUE(r.stock.hasDmin);
    // Unlike the silver tone, the minimum density keeps its level and is not normalised.
    EXPECT_FLOAT_EQ(r.stock.dmin[20], 0.3f);
    EXPECT_FLOAT_EQ(r.stock.mask, 0.5f);
    // The model block is present but gives just the mask, so the interlayer keeps its default:
    // defaults apply per key, not per block.
    EXPECT_FLOAT_EQ(r.stock.interlayer, 0.25f);
    // An exposure block without midgray_logE does not count as a stored mid-grey.
    EXPECT_FALSE(r.stock.hasMidgray);
    EXPECT_EQ(r.stock.document, "sheet 7");
    EXPECT_TRUE(r.stock.synthetic);
    EXPECT_EQ(r.stock.name, "Seven");

    // A tone of zeros has mean 0, and normalising it would divide by zero, so the reader is
    // expected to fall back to a neutral tone of 1.
    doc["dyes"] = {{"k", flat(0)}};
    doc["exposure"] = {{"midgray_logE", -1.25}};
    const Read zero = read(doc);
    ASSERT_TRUE(zero.ok) << zero.error;
    for (float v : zero.stock.silverTone) EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_TRUE(zero.stock.hasMidgray);
    EXPECT_FLOAT_EQ(zero.stock.midgrayLogE, -1.25f);
}

TEST(FilmProfile, MeasuredLooksNeedOnlyTheirTable) {
    // Cut down to 2, the size needs 2 * 2 * 2 * 3 = 24 values, which matches. Rounding up to 3
    // would need 81 and the document would be refused.
    json doc = lutDocument(2.7, 24);  // a fractional size is truncated
    doc["fit_summary"] = "24 patches";
    const Read r = read(doc);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.stock.lutSize, 2);
    EXPECT_EQ(r.stock.lutData.size(), 24u);
    // The document has no sensitivities to count layers from, yet a measured look still reports
    // three.
    EXPECT_EQ(r.stock.layers, 3);
    EXPECT_EQ(r.stock.fitSummary, "24 patches");
    json bad = lutDocument(2, 24);
    // A size of the wrong JSON type fails in the library's conversion, before the range check that
    // would report a bad lut size.
    bad["lut"]["size"] = "two";
    EXPECT_EQ(read(bad).error, "[json.exception.type_error.302] type must be number, but is string");
}
