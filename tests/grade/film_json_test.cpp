/*
 * Pins how film settings become JSON and how a partial or malformed block merges into settings
 * that already hold values. The merge cases start from a block set off its defaults, so a kept,
 * reset or overwritten field each leaves a different number. Whole blocks are compared by writing
 * both and comparing the JSON. The preset cases go through a real file, since that reader takes a
 * path and hands back the name and error text apart from the settings.
 */
#include "grade/film_json.h"
#include "grade/film_preset.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

using nlohmann::json;
using test_support::TempFolder;
using test_support::writeTextFile;

namespace {

FilmSettings busyFilm() {
    FilmSettings f;
    f.enabled = true;
    f.presetIdx = 3;
    f.printStockIdx = 2;
    f.tone = {false, 1.5f, 0.4f, 2.0f};
    f.matrix.enabled = false;
    f.matrix.values = {1.1f, 0.1f, 0, 0, 0.9f, 0, 0.05f, 0, 1};
    f.halation.radius = 12;
    f.halation.g = 0.8f;
    f.print.gamma = 0.8f;
    f.print.matrix[8] = 1.2f;
    f.print.fadeTint = {0.9f, 0.8f, 0.7f};
    f.spectral = {true, "negative-1", "print-2", -1, 0.5f, 1, -2, 3, 0.4f, 0.6f};
    return f;
}

FilmSettings read(const char* in, FilmSettings f = busyFilm()) {
    readFilmSettings(json::parse(in), f);
    return f;
}

}  // namespace

TEST(FilmJson, WrittenBlockReadsBackIntoAnyBlock) {
    const json written = writeFilmSettings(busyFilm());
    FilmSettings back;
    readFilmSettings(written, back);
    EXPECT_EQ(writeFilmSettings(back), written);
    EXPECT_EQ(written["matrix"]["values"].size(), 9u);
    EXPECT_EQ(written["print"]["fadeTint"].size(), 3u);
}

TEST(FilmJson, MergeCases) {
    FilmSettings f = read("{}");
    EXPECT_TRUE(f.enabled);
    // Both indices fall to -1 when their keys are absent (they were 3 and 2), while absent blocks
    // such as tone keep their values.
    EXPECT_EQ(f.presetIdx, -1);
    EXPECT_EQ(f.printStockIdx, -1);
    EXPECT_EQ(f.tone.exposure, 1.5f);

    f = read(R"({"tone": {}})");
    // An empty block still counts as present and resets its fields: enabled goes from false to
    // true, exposure from 1.5 to 1.
    EXPECT_TRUE(f.tone.enabled);
    EXPECT_EQ(f.tone.exposure, 1);
    EXPECT_EQ(f.tone.toe, 0.9f);
    EXPECT_EQ(f.tone.shoulder, 1.25f);

    f = read(R"({"matrix": {"values": [1, 0, 0]}})");
    // The flag resets but the nine values do not: three given numbers replace indices 0 to 2, and
    // 4 and 6 keep 0.9 and 0.05.
    EXPECT_TRUE(f.matrix.enabled);
    EXPECT_EQ(f.matrix.values[1], 0);
    EXPECT_EQ(f.matrix.values[4], 0.9f);
    EXPECT_EQ(f.matrix.values[6], 0.05f);

    f = read(R"({"print": {"fadeTint": [0.1]}})");
    EXPECT_EQ(f.print.fadeTint, (std::array<float, 3>{0.1f, 0.8f, 0.7f}));
    // Print scalars reset (gamma 0.8 to 1.1), although the two arrays in the same block keep what
    // the text does not replace.
    EXPECT_EQ(f.print.contrast, 1);
    EXPECT_EQ(f.print.fade, 0.02f);
    EXPECT_EQ(f.print.gamma, 1.1f);
    EXPECT_EQ(f.print.saturation, 1);
    EXPECT_EQ(f.print.matrix[8], 1.2f);

    f = read(R"({"spectral": {}})");
    EXPECT_FALSE(f.spectral.enabled);
    EXPECT_TRUE(f.spectral.negative.empty());
    EXPECT_TRUE(f.spectral.print.empty());
    EXPECT_EQ(f.spectral.interlayer, 0.25f);

    f = read(R"({"presetIdx": 2.9, "printStockIdx": true, "matrix": {"values": 5}})");
    // 2.9 truncates to 2, true counts as 1, and a number in place of the values array is ignored
    // instead of raising an error.
    EXPECT_EQ(f.presetIdx, 2);
    EXPECT_EQ(f.printStockIdx, 1);
    EXPECT_EQ(f.matrix.values[0], 1.1f);

    for (const char* bad : {"[]", R"({"tone": 1})", R"({"enabled": 1})", R"({"spectral": {"negative": 4}})"}) {
        FilmSettings g;
        EXPECT_THROW(readFilmSettings(json::parse(bad), g), json::type_error) << bad;
    }
}

TEST(FilmPreset, WritesVersionAndNameBesideTheFilmKeys) {
    const std::string text = writeFilmPreset(busyFilm(), "Custom");
    EXPECT_EQ(text.back(), '}');
    const json j = json::parse(text);
    EXPECT_EQ(j["version"], 2);
    EXPECT_EQ(j["name"], "Custom");
    EXPECT_TRUE(j.contains("spectral"));
    EXPECT_FALSE(j.contains("film"));
    EXPECT_EQ(text.rfind("{\n  \"enabled\": true,\n", 0), 0u);
}

TEST(FilmPreset, ReadingCases) {
    TempFolder dir;
    const auto path = dir.file("look.filmpreset").string();

    writeTextFile(path, writeFilmPreset(busyFilm(), "Warm"));
    FilmSettings film;
    std::string name;
    ASSERT_TRUE(readFilmPreset(path, film, name, nullptr));
    EXPECT_EQ(name, "Warm");
    // The preset index 3 does not come back from a preset, so the expected block has to be set to
    // -1 before comparing.
    EXPECT_EQ(film.presetIdx, -1);
    EXPECT_TRUE(film.enabled);
    FilmSettings expected = busyFilm();
    expected.presetIdx = -1;
    EXPECT_EQ(writeFilmSettings(film), writeFilmSettings(expected));

    // Only a name: defaults, switched on. No name: "Imported". Film keys nested
    // under "film" are not film keys.
    const FilmSettings neutralOn = [] {
        FilmSettings f;
        f.enabled = true;
        return f;
    }();
    struct Case {
        const char* text;
        const char* name;
    };
    for (const Case& c : {Case{R"({"name": "Only"})", "Only"}, Case{"{}", "Imported"},
                          Case{R"({"film": {"tone": {"exposure": 2}}})", "Imported"}}) {
        writeTextFile(path, c.text);
        // Busy values go in before each read to prove that reading starts from defaults, not from
        // the block passed.
        film = busyFilm();
        ASSERT_TRUE(readFilmPreset(path, film, name, nullptr)) << c.text;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(writeFilmSettings(film), writeFilmSettings(neutralOn)) << c.text;
    }

    // Failures leave the block unchanged.
    std::string error;
    for (const char* bad : {"not json", "{} trailing", R"({"tone": {"toe": "x"}})", "[1]"}) {
        writeTextFile(path, bad);
        film = busyFilm();
        EXPECT_FALSE(readFilmPreset(path, film, name, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(writeFilmSettings(film), writeFilmSettings(busyFilm()));
    }
    EXPECT_FALSE(readFilmPreset(dir.file("missing.filmpreset").string(), film, name, &error));
    EXPECT_EQ(error, "Cannot open: " + dir.file("missing.filmpreset").string());
}
