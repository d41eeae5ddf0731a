/*
 * Checks the JSON form of a tone profile: how it is written, that it reads back without loss, and
 * which texts are refused. Most tests build a sample profile, turn it into JSON, change one entry
 * and read it again. The output profile is filled beforehand, which shows whether a failed read
 * left it alone or cleared it.
 */
#include "pipeline/tones_file.h"

#include <gtest/gtest.h>

namespace {

ToneProfile sampleProfile() {
    ToneProfile p;
    p.valid = true;
    p.name = "Golden hour";
    // The curve rises in small steps and jumps at the end: entry 62 is 63 / 64 * 0.3, about 0.295,
    // and entry 63 is 0.3 + 0.7 = 1.
    for (int k = 0; k < 64; ++k) p.cdf[k] = static_cast<float>(k + 1) / 64.0f * 0.3f + 0.7f * (k == 63);
    p.meanL = {0.21f, 0.5f, 0.83f};
    p.meanA = {0.01f, -0.02f, 0.3f};
    p.meanB = {0.1f, 0.2f, -0.3f};
    p.sdA = {0.01f, 0.02f, 0.03f};
    p.sdB = {0.04f, 0.05f, 0.06f};
    p.weight = {0.3f, 0.3f, 0.4f};
    return p;
}

// All other keys stay valid, so the number of entries alone decides whether the text is accepted.
std::string withCdfOf(size_t count) {
    nlohmann::json j = toneProfileToJsonValue(sampleProfile());
    j["cdf"] = std::vector<float>(count, 0.5f);
    return j.dump();
}

}  // namespace

TEST(TonesFile, WritesSortedKeysWithOneBlankIndentAndReadsBackExactly) {
    const ToneProfile p = sampleProfile();
    const std::string text = toneProfileToJson(p);
    EXPECT_EQ(text.rfind("{\n \"cdf\": [\n  ", 0), 0u) << text.substr(0, 40);
    const size_t type = text.find("\"type\": \"KorvaneTones\"");
    const size_t version = text.find("\"version\": 1");
    ASSERT_NE(type, std::string::npos);
    ASSERT_NE(version, std::string::npos);
    EXPECT_LT(text.find("\"name\""), type);
    EXPECT_LT(type, version);
    EXPECT_LT(version, text.find("\"weight\""));
    // Single precision widened to double.
    EXPECT_NE(text.find("0.20999999344348907"), std::string::npos);

    // Widening a float to double loses nothing, so the values must come back equal and need no
    // tolerance.
    ToneProfile back;
    ASSERT_TRUE(toneProfileFromJson(text, back));
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.name, p.name);
    EXPECT_EQ(back.cdf, p.cdf);
    EXPECT_EQ(back.meanL, p.meanL);
    EXPECT_EQ(back.meanA, p.meanA);
    EXPECT_EQ(back.meanB, p.meanB);
    EXPECT_EQ(back.sdA, p.sdA);
    EXPECT_EQ(back.sdB, p.sdB);
    EXPECT_EQ(back.weight, p.weight);
}

// These texts fail before anything is stored, so the old name and the valid flag survive.
TEST(TonesFile, RejectsTextsWithoutSixtyFourCdfEntriesAndLeavesOutUntouched) {
    const std::string bad[] = {"not json", "[1, 2]", "{}", withCdfOf(63), withCdfOf(65), "{\"cdf\": 3}"};
    for (const std::string& text : bad) {
        ToneProfile out = sampleProfile();
        EXPECT_FALSE(toneProfileFromJson(text, out)) << text;
        EXPECT_EQ(out.name, "Golden hour");
        EXPECT_TRUE(out.valid);
    }
}

TEST(TonesFile, AcceptsMinimalAndOddlySizedTriples) {
    ToneProfile out = sampleProfile();
    ASSERT_TRUE(toneProfileFromJson(withCdfOf(64), out));
    EXPECT_TRUE(out.valid);

    nlohmann::json j;
    j["cdf"] = std::vector<int>(64, 0);
    // A triple of the wrong length is not an error but reads as zeros, like a missing one.
    // Booleans count as 1 and 0.
    j["meanL"] = {0.1, 0.2};
    j["sdA"] = {true, false, 1};
    ASSERT_TRUE(toneProfileFromJson(j.dump(), out));
    EXPECT_TRUE(out.valid);
    // The sample's name is gone: a successful read replaces the whole profile instead of merging
    // into it.
    EXPECT_TRUE(out.name.empty());
    EXPECT_EQ(out.cdf[10], 0.0f);
    EXPECT_EQ(out.meanL[0], 0.0f);
    EXPECT_EQ(out.meanA, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(out.sdA[0], 1.0f);
    EXPECT_EQ(out.sdA[1], 0.0f);
}

// Here the 64 entries are in order and the failure comes later, so unlike the refusals above the
// output has already been reset.
TEST(TonesFile, WrongTypedNameOrNumbersLeaveAnInvalidProfile) {
    nlohmann::json j = toneProfileToJsonValue(sampleProfile());
    j["name"] = 5;
    ToneProfile out = sampleProfile();
    EXPECT_FALSE(toneProfileFromJson(j.dump(), out));
    EXPECT_FALSE(out.valid);
    EXPECT_TRUE(out.name.empty());

    j = toneProfileToJsonValue(sampleProfile());
    j["weight"] = {0.1, "x", 0.3};
    out = sampleProfile();
    EXPECT_FALSE(toneProfileFromJson(j.dump(), out));
    EXPECT_FALSE(out.valid);
}

TEST(TonesFile, InvalidUtf8NameDoesNotThrow) {
    ToneProfile p = sampleProfile();
    // The byte 0xff never occurs in UTF-8, and the JSON library's dump throws on such text by
    // default.
    p.name = "bad \xff name";
    std::string text;
    EXPECT_NO_THROW(text = toneProfileToJson(p));
    ToneProfile back;
    EXPECT_TRUE(toneProfileFromJson(text, back));
}
