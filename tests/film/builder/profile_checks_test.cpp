// The warnings on a written profile: their texts, order and thresholds.
#include "film/builder/profile_checks.h"

#include <cmath>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// A bump peaking at index `peak` of 81 wavelengths.
std::vector<double> bump(int peak, double height = 1.0) {
    // A bell curve with a width of 6 samples. Its value at the peak index is exactly height, which
    // the normalized check depends on.
    std::vector<double> v(81);
    for (int i = 0; i < 81; ++i) v[i] = height * std::exp(-0.5 * std::pow((i - peak) / 6.0, 2));
    return v;
}

// Rises by 0.05 per step from 0.1, up to 2.1 for the default 41 points, so it has no wrong-way
// step and no negative value.
std::vector<double> risingCurve(int n = 41) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = 0.1 + 0.05 * i;
    return v;
}

// A colour document with nothing to warn about.
json cleanColour() {
    // The peaks keep the expected orders, 14 < 34 < 56 for b, g, r and 12 < 34 < 58 for y, m, c.
    // Each test below starts from this document and breaks one property at a time.
    return json{{"type", "negative"},
                {"sensitivity", {{"r", bump(56)}, {"g", bump(34)}, {"b", bump(14)}}},
                {"curves", {{"r", risingCurve()}, {"g", risingCurve()}, {"b", risingCurve()}}},
                {"dyes", {{"c", bump(58)}, {"m", bump(34)}, {"y", bump(12)}, {"normalized", true}}}};
}


} // namespace

TEST(ValidateProfile, CleanDocumentsGiveNoWarnings) {
    EXPECT_TRUE(validateProfile(cleanColour()).empty());
    json bw = {{"type", "negative"}, {"sensitivity", {{"k", bump(40)}}}, {"curves", {{"k", risingCurve()}}}};
    EXPECT_TRUE(validateProfile(bw).empty());
}

TEST(ValidateProfile, LutDocumentsAreNotChecked) {
    // The curves value is not even an object, so reading it would add a malformed warning.
    EXPECT_TRUE(validateProfile(json{{"type", "lut"}, {"curves", "nonsense"}}).empty());
}

TEST(ValidateProfile, WrongWaySteps) {
    struct Case {
        const char* type;
        int count;
        double step; // the changed steps' difference next - previous
        bool warns;
    } cases[] = {
        {"negative", 2, -0.05, false}, {"negative", 3, -0.05, true},  {"negative", 3, -0.02, false},
        {"reversal", 3, 0.05, true},   {"reversal", 3, 0.02, false},
    };
    for (const Case& c : cases) {
        json doc = cleanColour();
        doc["type"] = c.type;
        std::vector<double> curve(41, 2.0);
        if (std::string(c.type) == "reversal") {
            for (int i = 0; i < 41; ++i) curve[i] = 3.0 - 0.05 * i;
        } else {
            curve = risingCurve();
        }
        // Turn `count` steps into `step`.
        for (int k = 0; k < c.count; ++k) {
            // The changed steps end at indexes 5, 11 and 17, far enough apart that they do not
            // affect each other.
            const size_t at = 5 + 6 * k;
            // Shifting the whole tail changes just this one step. For a rising curve and a step of
            // -0.05, delta is -0.05 - 0.05 = -0.10, and later steps keep their 0.05.
            const double delta = c.step - (curve[at] - curve[at - 1]);
            for (size_t i = at; i < curve.size(); ++i) curve[i] += delta;
        }
        // A constant offset changes no step, so the result still depends on the direction of the
        // steps alone.
        for (double& x : curve) x += 1.0;
        const std::vector<double> plain = doc["curves"]["r"];
        // The other two channels must run the right way for the type, or they would add warnings
        // of their own. Reversal therefore gets the rising curve back to front.
        doc["curves"]["r"] = doc["curves"]["b"] = c.type == std::string("reversal") ? std::vector<double>(plain.rbegin(), plain.rend()) : plain;
        doc["curves"]["g"] = curve;
        const auto warnings = validateProfile(doc);
        if (c.warns) {
            ASSERT_EQ(warnings.size(), 1u) << c.type << " " << c.step;
            EXPECT_EQ(warnings[0], "curves.g is not monotonic (3 steps go the wrong way) - tracing error?");
        } else {
            EXPECT_TRUE(warnings.empty()) << c.type << " " << c.step << " " << (warnings.empty() ? "" : warnings[0]);
        }
    }
}

TEST(ValidateProfile, NegativeValues) {
    json doc = cleanColour();
    auto curve = risingCurve();
    // A dip of this kind makes a single wrong-way step, too few for the monotonic warning. -0.04
    // passes as tracing noise would, and -0.06 is reported.
    curve[3] = -0.04;
    doc["curves"]["r"] = curve;
    EXPECT_TRUE(validateProfile(doc).empty());
    curve[3] = -0.06;
    doc["curves"]["r"] = curve;
    EXPECT_EQ(validateProfile(doc), std::vector<std::string>{"curves.r has negative densities"});

    doc = cleanColour();
    auto dye = bump(34);
    dye[0] = -0.03;
    doc["dyes"]["m"] = dye;
    EXPECT_EQ(validateProfile(doc), std::vector<std::string>{"dyes.m has negative values"});
}

TEST(ValidateProfile, DyePeaks) {
    json doc = cleanColour();
    // A cyan peak of 1.05 is still accepted as normalized, so the only warning is for yellow at
    // 0.5.
    doc["dyes"]["c"] = bump(58, 1.05);
    doc["dyes"]["y"] = bump(12, 0.5);
    EXPECT_EQ(validateProfile(doc), std::vector<std::string>{"dyes.y marked normalized but peak is 0.500"});
    // The message rounds the peak to three decimals, so 0.912345 is shown as 0.912.
    doc["dyes"]["y"] = bump(12, 0.912345);
    EXPECT_EQ(validateProfile(doc), std::vector<std::string>{"dyes.y marked normalized but peak is 0.912"});
    doc["dyes"]["normalized"] = false;
    EXPECT_TRUE(validateProfile(doc).empty());
    doc["dyes"].erase("normalized"); // absent counts as normalized
    EXPECT_EQ(validateProfile(doc).size(), 1u);

    doc = cleanColour();
    doc["dyes"]["m"] = bump(60);
    EXPECT_EQ(validateProfile(doc), std::vector<std::string>{"dye peaks out of order (expected y < m < c)"});
}

TEST(ValidateProfile, SensitivityPeaksAndEmptyChannels) {
    json doc = cleanColour();
    doc["sensitivity"]["g"] = bump(10); // G peaks below B
    EXPECT_EQ(validateProfile(doc), std::vector<std::string>{"sensitivity peaks out of order (expected b < g < r)"});
    doc["sensitivity"]["g"] = bump(14); // equal peaks
    EXPECT_EQ(validateProfile(doc), std::vector<std::string>{"sensitivity peaks out of order (expected b < g < r)"});

    doc = cleanColour();
    // A sensitivity of -10 throughout counts as empty. The channel still takes part in the order
    // check: blue at 14 and green at 60 are in order, so the second warning is due to red.
    doc["sensitivity"]["r"] = std::vector<double>(81, -10.0);
    doc["sensitivity"]["g"] = bump(60);
    const auto warnings = validateProfile(doc);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "sensitivity.r is empty");
    EXPECT_EQ(warnings[1], "sensitivity peaks out of order (expected b < g < r)");
}

TEST(ValidateProfile, BlackAndWhiteChecksChannelKOnly) {
    auto curve = risingCurve();
    curve[2] = -1.0;
    // Channel k marks the document as black and white. The strings under r and dyes would give a
    // malformed warning if they were read.
    json bw = {{"type", "negative"},
               {"sensitivity", {{"k", std::vector<double>(81, -9.0)}, {"r", "ignored"}}},
               {"curves", {{"k", curve}}},
               {"dyes", "ignored"}};
    // Sensitivity is checked before the curves, which fixes the order of the warnings.
    EXPECT_EQ(validateProfile(bw), (std::vector<std::string>{"sensitivity.k is empty", "curves.k has negative densities"}));
}

TEST(ValidateProfile, MalformedEndsTheChecksAfterEarlierWarnings) {
    json doc = cleanColour();
    // This fault is found before the broken curve is reached, so its warning must survive the
    // exception that ends the checks.
    doc["sensitivity"]["r"] = std::vector<double>(81, -10.0);
    doc["curves"]["g"] = "not an array";
    auto warnings = validateProfile(doc);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "sensitivity.r is empty");
    // rfind with position 0 tests for a prefix, which leaves the rest of the JSON library's
    // message open.
    EXPECT_EQ(warnings[1].rfind("malformed profile: [json.exception.type_error", 0), 0u) << warnings[1];

    for (const char* missing : {"sensitivity", "curves"}) {
        doc = cleanColour();
        doc.erase(missing);
        warnings = validateProfile(doc);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("malformed profile: [json.exception.out_of_range", 0), 0u) << warnings[0];
    }
    doc = cleanColour();
    // The remaining dyes do not make up for the lost channel: a colour document needs all three.
    doc["dyes"].erase("y");
    warnings = validateProfile(doc);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("malformed profile: ", 0), 0u);

    // A type that is not a string must end as a warning and not as an exception that leaves
    // validateProfile. The same holds for a document that is an array.
    warnings = validateProfile(json{{"type", 3}});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("malformed profile: ", 0), 0u);
    EXPECT_EQ(validateProfile(json::array()).size(), 1u);
}
