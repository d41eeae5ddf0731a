/*
 * Checks the conversion between an FxStash, keyed by integers, and a JSON object keyed by their
 * decimal text, including which names are skipped and which entry wins when two names give the
 * same number.
 */
#include <gtest/gtest.h>

#include "timeline/fx_stash_json.h"

namespace {

using nlohmann::json;

TEST(FxStashJson, WritesDecimalNamesAndReadsBack) {
    FxStash stash = {{8, json::parse(R"({"grain": 1})")}, {-2, json(3)}, {17, json::parse(R"({"lut": {}})")}};
    json j = fxStashToJson(stash);
    // Object names sort as text, so "17" comes before "8".
    EXPECT_EQ(j.dump(), R"({"-2":3,"17":{"lut":{}},"8":{"grain":1}})");
    // Entry 99 must vanish: reading replaces the stash instead of merging into it.
    FxStash back = {{99, json()}};
    fxStashFromJson(j, back);
    EXPECT_EQ(back, stash);
    EXPECT_EQ(fxStashToJson({}), json::object());
}

TEST(FxStashJson, ReadsNamesLikeStrtol) {
    struct Case {
        const char* doc;
        FxStash expected;
    } cases[] = {
        {R"({"3": {"a": 1}, "x": {}})", {{3, json::parse(R"({"a": 1})")}}},
        {R"([{"a": 1}, {"b": 2}])", {{0, json::parse(R"({"a": 1})")}, {1, json::parse(R"({"b": 2})")}}},
        {"null", {}},
        {"5", {}},
        {R"({" 7abc": 1, "+4": 2, "-0": 3})", {{7, json(1)}, {4, json(2)}, {0, json(3)}}},
        {R"({"2147483648": 1, "-2147483649": 2, "2147483647": 3})", {{2147483647, json(3)}}},
        {R"({"05": 1, "5": 2})", {{5, json(2)}}},
    };
    for (const Case& c : cases) {
        // Entry 1 must go even for null or 5. In the last row "05" and "5" both give 5, and the
        // later name wins.
        FxStash s = {{1, json(1)}};
        fxStashFromJson(json::parse(c.doc), s);
        EXPECT_EQ(s, c.expected) << c.doc;
    }
}

}  // namespace
