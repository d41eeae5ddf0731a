/*
 * Pins the JSON form of a grade: which blocks are written, and how a full, partial, older or
 * wrongly typed text merges into a grade that already holds values. Tests push a grade through the
 * writer, parse the text and read it into a chosen starting grade. Two grades are compared by
 * their written text, so that comparison covers just what the writer stores; fields outside it are
 * checked one by one. A busy starting grade shows whether a value was kept, reset or replaced.
 */
#include "grade/grade_json.h"

#include <gtest/gtest.h>

#include "pipeline/tones_file.h"

using nlohmann::json;

namespace {

std::string text(const GradeState& g) { return gradeToJsonValue(g).dump(); }

// The starting grade is copied, so one `busy` grade can serve many cases; without an argument the
// text merges into defaults.
GradeState read(const json& j, GradeState g = GradeState{}) {
    gradeFromJson(j, g);
    return g;
}

ToneProfile someProfile(const std::string& name) {
    ToneProfile p;
    p.valid = true;
    p.name = name;
    for (int k = 0; k < 64; ++k) p.cdf[k] = (k + 1) / 64.0f;
    p.meanL = {0.1f, 0.5f, 0.9f};
    p.sdA = {0.01f, 0.02f, 0.03f};
    return p;
}

// A grade with a value off its default in every block the writer stores.
GradeState busyGrade() {
    GradeState g;
    g.black = 3.3f;
    g.white = 240;
    g.temp = -12.5f;
    g.highClip = true;
    g.levG = {4, 250};
    g.gammaB = 1.3f;
    g.feather = 22;
    g.zones[4] = {10, 0.3f, 1.1f};
    g.pzones[2] = {200, 0.1f, 0.9f};
    g.hsl[7] = {-30, 0.2f, -0.1f};
    g.curve = {{0, 10}, {128, 140}, {255, 250}};
    // Curves default to two points, so an empty one proves that the reader replaces the list and
    // does not leave the default.
    g.curveR.clear();
    g.splitTone.balance = 20;
    g.vignette.strength = -0.4f;
    g.vignettes.resize(2);
    g.vignettes[1].angle = 33;
    g.crop = {true, 0.1f, 0.2f, 0.5f, 0.6f, false, 3, 2};
    g.grain.roughness = 0.7f;
    g.nr.chroma = 0.4f;
    g.sharpen.radius = 2;
    g.filters.lsOn = true;
    g.filters.halTintG = 0.3f;
    g.dist.profOn = true;
    g.dist.profLens = "Lens 50mm f/1.8";
    g.dist.profDist = {0.1f, 0.2f, 0.3f, 0.4f};
    g.dist.profVig = {-0.5f, 0.1f, 0};
    g.dist.fisheye = 3;
    g.dist.upright = 5;
    g.dist.guideCount = 2;
    g.dist.guides[1] = {0.1f, 0.2f, 0.3f, 0.4f, false, true};
    g.lut = {true, 0.5f, "look.cube", "/luts/look.cube", {}, 0};
    g.film.enabled = true;
    g.film.spectral.negative = "neg-a";
    g.film.print.fadeTint = {0.9f, 1, 1.1f};
    g.match.on = true;
    g.match.tone = 0.2f;
    g.match.ref = someProfile("ref");
    return g;
}

}  // namespace

TEST(GradeJson, DefaultGradeRoundTripsToIdenticalText) {
    const GradeState g;
    const std::string first = text(g);
    EXPECT_EQ(text(read(json::parse(first))), first);
    const json j = json::parse(first);
    // A grade with no extra vignettes and no tone profile omits both keys. For match that means a
    // later read leaves the target's match alone, as MergeCases shows.
    EXPECT_FALSE(j.contains("vignettes"));
    EXPECT_FALSE(j.contains("match"));
    EXPECT_EQ(j["dist"]["ver"], 2);
    EXPECT_EQ(j["dist"]["guides"], json::array());
    // Floats are widened to double on the way out.
    EXPECT_NE(first.find("\"halThresh\":0.7200000286102295"), std::string::npos);
}

TEST(GradeJson, BusyGradeRoundTripsToIdenticalText) {
    const GradeState g = busyGrade();
    const std::string first = text(g);
    const GradeState back = read(json::parse(first));
    EXPECT_EQ(text(back), first);
    // Equal text would also result if the writer dropped a field both times, so these fields are
    // checked directly.
    EXPECT_EQ(back.curve.size(), 3u);
    EXPECT_TRUE(back.curveR.empty());
    EXPECT_EQ(back.vignettes.size(), 2u);
    EXPECT_EQ(back.dist.guideCount, 2);
    EXPECT_FALSE(back.dist.guides[1].horizontal);
    EXPECT_EQ(back.match.ref.name, "ref");
    EXPECT_EQ(back.lut.path, "/luts/look.cube");
}

TEST(GradeJson, ReadingNeverTouchesWorkingState) {
    GradeState g;
    g.curveChannel = 2;
    g.wbPicking = true;
    g.vignetteSel = 1;
    g.hslBand = 5;
    g.globalMask.active = true;
    g.globalMask.raster = {1, 2, 3};
    g.noiseLumaSigma = 0.4f;
    g.noiseMeasured = true;
    g.compareMode = 2;
    g.splitPosition = 0.3f;
    g.lut.table = {0.5f, 0.5f, 0.5f};
    g.lut.size = 1;
    gradeFromJson(gradeToJsonValue(busyGrade()), g);
    EXPECT_EQ(g.curveChannel, 2);
    EXPECT_TRUE(g.wbPicking);
    EXPECT_EQ(g.vignetteSel, 1);
    EXPECT_EQ(g.hslBand, 5);
    EXPECT_TRUE(g.globalMask.active);
    EXPECT_EQ(g.globalMask.raster.size(), 3u);
    EXPECT_EQ(g.noiseLumaSigma, 0.4f);
    EXPECT_TRUE(g.noiseMeasured);
    EXPECT_EQ(g.compareMode, 2);
    EXPECT_EQ(g.splitPosition, 0.3f);
    // The lut block is read in part: the name becomes "look.cube" while the size of the table
    // already loaded stays 1.
    EXPECT_EQ(g.lut.size, 1);
    EXPECT_EQ(g.lut.name, "look.cube");
}

TEST(GradeJson, MergeCases) {
    const GradeState busy = busyGrade();
    const std::string busyText = text(busy);

    // Absent keys leave everything; inputs that are not objects read nothing.
    for (const char* in : {"{}", R"({"exposure": 1})", "null", "[1, 2]", "5"})
        EXPECT_EQ(text(read(json::parse(in), busy)), busyText) << in;

    GradeState g = read(json::parse(R"({"black": 10})"), busy);
    EXPECT_EQ(g.black, 10);
    EXPECT_EQ(g.white, 240);

    // Numbers given as booleans; integers truncate toward zero.
    g = read(json::parse(R"({"black": true, "dist": {"ver": 2, "fisheye": 2.7, "upright": -3.9}})"));
    EXPECT_EQ(g.black, 1);
    EXPECT_EQ(g.dist.fisheye, 2);
    EXPECT_EQ(g.dist.upright, -3);

    // A present block resets first: the lens profile goes off again.
    g = read(json::parse(R"({"dist": {"ver": 2, "k1": 0.1}})"), busy);
    EXPECT_EQ(g.dist.k1, 0.1f);
    EXPECT_FALSE(g.dist.profOn);
    EXPECT_TRUE(g.dist.profLens.empty());
    // The busy grade had fisheye 3 and two guides; neither key is in the text, so both drop to 0.
    EXPECT_EQ(g.dist.fisheye, 0);
    EXPECT_EQ(g.dist.guideCount, 0);

    // Profile arrays fill their first elements; extra ones are ignored.
    g = read(json::parse(R"({"dist": {"ver": 2, "profTcaR": [2], "profDist": [1, 2, 3, 4, 5, 6]}})"));
    EXPECT_EQ(g.dist.profTcaR, (std::array<float, 3>{2, 0, 0}));
    EXPECT_EQ(g.dist.profDist, (std::array<float, 4>{1, 2, 3, 4}));

    // Fixed arrays: at most their length; short ones leave the rest.
    json zones = json::array();
    for (int i = 0; i < 12; ++i) zones.push_back({{"hue", i + 1}});
    g = read(json{{"zones", zones}});
    // Hues run from 1 to 12, so index 8 takes 9, and gain, absent from the text, gets its default
    // 1.
    EXPECT_EQ(g.zones[8].hue, 9);
    EXPECT_EQ(g.zones[8].gain, 1);
    GradeState start = busy;
    start.zones[3].hue = 77;
    g = read(json::parse(R"({"zones": [{"sat": 0.5}, 3]})"), start);
    EXPECT_EQ(g.zones[0].sat, 0.5f);
    EXPECT_EQ(g.zones[1].hue, 0);  // a non-object element resets its entry
    EXPECT_EQ(g.zones[3].hue, 77);
    EXPECT_EQ(g.zones[4].hue, 10);

    // Curves replace their list when given an array, and only then.
    g = read(json::parse(R"({"curve": [{"x": 5}], "curveG": 3})"), busy);
    ASSERT_EQ(g.curve.size(), 1u);
    EXPECT_EQ(g.curve[0].x, 5);
    EXPECT_EQ(g.curve[0].y, 0);
    EXPECT_EQ(g.curveG.size(), 2u);

    // Vignettes: "vignette" empties the extra list; "vignettes" keeps 7.
    json nine = json::array();
    for (int i = 0; i < 9; ++i) nine.push_back({{"angle", i}});
    g = read(json{{"vignette", {{"strength", 0.5}}}, {"vignettes", nine}}, busy);
    // The two busy entries go first, then angles 0 to 6 fill the list, and 7 and 8 are dropped.
    EXPECT_EQ(g.vignettes.size(), 7u);
    EXPECT_EQ(g.vignettes[6].angle, 6);
    EXPECT_TRUE(g.vignettes[6].on);
    // Even a value that is no object empties the extra list, yet the main vignette keeps its -0.4.
    g = read(json{{"vignette", 7}}, busy);
    EXPECT_TRUE(g.vignettes.empty());
    EXPECT_EQ(g.vignette.strength, -0.4f);
    g = read(json{{"vignettes", {5}}}, busy);  // appends without "vignette"
    EXPECT_EQ(g.vignettes.size(), 3u);

    // Older grain size unit.
    EXPECT_EQ(read(json::parse(R"({"grain": {"size": 2}})")).grain.grainSizeUM, 12);
    // A size of 2 alone gives 12; with both keys present the older one is ignored, so the result
    // is 5.
    EXPECT_EQ(read(json::parse(R"({"grain": {"size": 2, "grainSizeUM": 5}})")).grain.grainSizeUM, 5);

    // Levels: an array shorter than two keeps the channel.
    g = read(json::parse(R"({"levR": [9], "levB": [1, 2, 3]})"), busy);
    EXPECT_EQ(g.levR, (std::array<float, 2>{0, 255}));
    EXPECT_EQ(g.levB, (std::array<float, 2>{1, 2}));

    // Match: absent keeps; {} switches it off and clears both profiles.
    GradeState noMatch;
    // The writer leaves match out for a grade without profiles, so the busy grade's switch stays
    // on.
    EXPECT_TRUE(read(gradeToJsonValue(noMatch), busy).match.on);
    g = read(json::parse(R"({"match": {}})"), busy);
    EXPECT_FALSE(g.match.on);
    EXPECT_FALSE(g.match.ref.valid);
    EXPECT_EQ(g.match.tone, 0.7f);
}

TEST(GradeJson, WrongTypesRaiseTheLibraryError) {
    // Conversion works one way: true reads as 1 for a number, but 1 for a switch raises. A bare
    // number is also refused inside curve and guides, though zones and vignettes accept it as an
    // empty entry.
    const char* bad[] = {
        R"({"highClip": 1})",
        R"({"black": "10"})",
        R"({"levR": 3})",
        R"({"dist": 3})",
        R"({"dist": {"ver": 2, "profLens": 5}})",
        R"({"dist": {"ver": 2, "guides": [1]}})",
        R"({"curve": [3]})",
        R"({"crop": {"active": 0}})",
        R"({"film": []})",
    };
    for (const char* in : bad) {
        GradeState g;
        EXPECT_THROW(gradeFromJson(json::parse(in), g), json::type_error) << in;
    }
    // Fields read before the bad value keep their new values.
    GradeState g;
    // Reading does not roll back: black is stored before filters raises, so a caller that needs
    // all or nothing must read into a copy.
    EXPECT_THROW(gradeFromJson(json::parse(R"({"black": 7, "filters": {"halation": 0.5, "lsOn": 2}})"), g), json::type_error);
    EXPECT_EQ(g.black, 7);
}

TEST(GradeJson, GuidesStopAtEightAndCountComesFromWhatWasRead) {
    json guides = json::array();
    for (int i = 0; i < 10; ++i) guides.push_back({{"x1", i * 0.1}});
    const GradeState g = read(json{{"dist", {{"ver", 2}, {"guideCount", 1}, {"guides", guides}}}});
    // The stored count of 1 is ignored. Of ten guides with x1 from 0 to 0.9, the last one kept is
    // index 7 at 0.7.
    EXPECT_EQ(g.dist.guideCount, 8);
    EXPECT_FLOAT_EQ(g.dist.guides[7].x1, 0.7f);
    EXPECT_EQ(g.dist.guides[7].x2, 1);
    EXPECT_TRUE(g.dist.guides[7].horizontal);
}

TEST(GradeJson, ToneObjectsEqualTheTonesWritersTextParsedBack) {
    GradeState g;
    g.match.ref = someProfile("reference");
    const json j = gradeToJsonValue(g);
    // match.on is still false here: a valid reference alone is enough for the block to be written,
    // with the unmeasured source beside it.
    ASSERT_TRUE(j.contains("match"));
    EXPECT_EQ(j["match"]["ref"], json::parse(toneProfileToJson(g.match.ref)));
    EXPECT_EQ(j["match"]["src"], json::parse(toneProfileToJson(g.match.src)));
    EXPECT_EQ(j["match"]["src"]["type"], "KorvaneTones");

    // A name that is not valid UTF-8 cannot make the writer throw.
    g.match.ref.name = "bad \xc3";
    // 0xC3 opens a two-byte sequence that the string never finishes; nlohmann's dump raises on
    // such bytes by default.
    EXPECT_NO_THROW(gradeToJsonValue(g));
}

TEST(GradeJson, OlderLensBlockIsResetThenUpgraded) {
    GradeState start = busyGrade();
    GradeState g = read(json::parse(R"({"dist": {"k1": 0.1, "profOn": true, "fisheye": 2}})"), start);
    EXPECT_FALSE(g.dist.profOn);  // not a key of the older block
    EXPECT_EQ(g.dist.fisheye, 0);
    // Without `ver` the block counts as older and k1 is converted, not copied: 0.1 becomes 0.2.
    EXPECT_FLOAT_EQ(g.dist.k1, 0.2f);
    EXPECT_EQ(g.dist.upright, 0);

    // Guides with an older perspective switch the upright mode to guided.
    g = read(json::parse(R"({"dist": {"ver": 1, "perspRoll": 0.1, "showGrid": true,
                                      "guides": [{"x1": 0.5, "y1": 0.1, "x2": 0.5, "y2": 0.9}]}})"));
    EXPECT_EQ(g.dist.guideCount, 1);
    EXPECT_EQ(g.dist.upright, 5);
    EXPECT_TRUE(g.dist.showGrid);
    // Upgrading may move a guide's end points, so only the range from 0 to 1 is pinned, not an
    // exact position.
    EXPECT_GE(g.dist.guides[0].y2, 0.0f);
    EXPECT_LE(g.dist.guides[0].y2, 1.0f);
}

TEST(GradeJson, UnmeasuredToneProfileStaysUnmeasuredAfterSaveAndLoad) {
    GradeState g;
    g.match.on = true;
    g.match.ref = someProfile("reference");  // measured; the source never was
    ASSERT_FALSE(g.match.src.valid);
    const GradeState back = read(gradeToJsonValue(g));
    EXPECT_TRUE(back.match.ref.valid);
    EXPECT_EQ(back.match.ref.name, "reference");
    // Both profiles are written once one is valid, so the reader must tell the empty source from a
    // measured one.
    EXPECT_FALSE(back.match.src.valid) << "an all-zero profile must not start a colour match";
}
