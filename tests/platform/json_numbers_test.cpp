/*
 * Checks reading and writing JSON numbers that a float cannot hold or that JSON text cannot
 * express. The reading tests pass parsed or in-memory values to the jsonFloat and jsonDouble
 * families, covering overflow, null and wrong types. The writing test turns a value with
 * infinities and NaN into text and parses it again to see what was stored.
 */
#include "platform/json_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using nlohmann::json;

namespace {

constexpr float kMax = std::numeric_limits<float>::max();

// Gives the message of the raised error, or an empty text if none was raised, in which case the
// searches for a message below fail.
std::string typeError(const json& v) {
    try {
        (void)jsonFloat(v);
    } catch (const json::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace

// As a double, 3.4028235e38 lies just above the largest float and is brought down to it. The
// 64-bit maximum is no exact float, so both sides round to 2^64, and 1e-50 is too small and
// becomes 0.
TEST(JsonNumbers, FloatsSaturateAtTheLargestFiniteFloat) {
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"1e39", kMax},         {"-1e39", -kMax},   {"1e300", kMax},        {"3.4028235e38", kMax},
        {"0.25", 0.25f},        {"-7", -7.0f},      {"18446744073709551615", 18446744073709551615.0f},
        {"true", 1.0f},         {"false", 0.0f},    {"1e-50", 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonFloat(json::parse(c.text)), c.expected) << c.text;
    // JSON text has no infinity or NaN, so these values are built in memory.
    EXPECT_EQ(jsonFloat(json(std::numeric_limits<double>::infinity())), kMax);
    EXPECT_EQ(jsonFloat(json(-std::numeric_limits<double>::infinity())), -kMax);
    EXPECT_TRUE(std::isnan(jsonFloat(json(std::nan("")))));  // in-memory NaN is kept for rules that compare it
    EXPECT_EQ(jsonDouble(json(-std::numeric_limits<double>::infinity())), -std::numeric_limits<double>::max());
    EXPECT_EQ(jsonDouble(json::parse("1e39")), 1e39);
}

TEST(JsonNumbers, NullReadsAsAnAbsentKeyAndOtherTypesStillRaise) {
    float f = 3.0f;
    readJsonFloat(json(nullptr), f);
    EXPECT_EQ(f, 3.0f);
    double d = 4.0;
    readJsonDouble(json(nullptr), d);
    EXPECT_EQ(d, 4.0);
    const json object = json::parse(R"({"a": null, "b": 1e40, "c": 2})");
    EXPECT_EQ(jsonFloatOr(object, "a", 5.0f), 5.0f);
    EXPECT_EQ(jsonFloatOr(object, "b", 5.0f), kMax);
    EXPECT_EQ(jsonFloatOr(object, "missing", 5.0f), 5.0f);
    EXPECT_EQ(jsonDoubleOr(object, "c", 5.0), 2.0);

    EXPECT_NE(typeError(json("1")).find("type must be number, but is string"), std::string::npos);
    EXPECT_NE(typeError(json::array()).find("type must be number, but is array"), std::string::npos);
    EXPECT_NE(typeError(json(nullptr)).find("type must be number, but is null"), std::string::npos);
    // The default covers a missing key or a null, not a value that is no object.
    EXPECT_THROW((void)jsonFloatOr(json::array(), "a", 1.0f), json::exception);
    // A null inside a list has no default to fall back on, so it raises.
    EXPECT_THROW((void)jsonFloatVector(json::parse("[1, null]")), json::exception);
    EXPECT_EQ(jsonFloatVector(json::parse("[1, -1e39]")), (std::vector<float>{1.0f, -kMax}));
}

TEST(JsonNumbers, FileTextHoldsOnlyFiniteNumbersAndLeavesTheValueAlone) {
    const double inf = std::numeric_limits<double>::infinity();
    const json value = {{"a", inf}, {"b", json::array({-inf, std::nan(""), 1.5})}, {"c", {{"d", inf}}}, {"e", nullptr}};
    const std::string text = jsonFileText(value);
    const json back = json::parse(text);
    // Infinities are written as the largest float, not the largest double, so reading them as
    // float or double gives the same number. NaN becomes 0.
    EXPECT_EQ(back["a"].get<double>(), static_cast<double>(kMax));
    EXPECT_EQ(back["b"][0].get<double>(), -static_cast<double>(kMax));
    EXPECT_EQ(back["b"][1].get<double>(), 0.0);
    EXPECT_EQ(back["b"][2].get<double>(), 1.5);
    EXPECT_EQ(back["c"]["d"].get<double>(), static_cast<double>(kMax));
    EXPECT_TRUE(back["e"].is_null());  // a null of the document's own stays
    EXPECT_EQ(jsonFloat(back["a"]), kMax);
    // The clamping works on a copy, so the caller's value still holds its infinity.
    EXPECT_TRUE(std::isinf(value["a"].get<double>()));
    // The second argument is the indent, here one blank per level.
    EXPECT_EQ(jsonFileText(json::parse(R"({"x":[1,2]})"), 1), "{\n \"x\": [\n  1,\n  2\n ]\n}");
}
