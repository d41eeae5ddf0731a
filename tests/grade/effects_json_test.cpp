/*
 * Checks how the leak, flare and shader blocks are written to JSON and merged back from it. The
 * helper busyBlocks supplies blocks set away from their defaults, read merges JSON into a copy of
 * the blocks it is given, and text turns blocks into a string for comparison. The tests pin the
 * merge rules: an absent block keeps what was there, a present leak or flare starts again from
 * defaults, and a value of the wrong type is ignored or throws json::type_error, depending on the
 * field.
 */
#include "grade/effects_json.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Takes fx by value, so the caller's blocks stay unchanged and one busy set can serve several
// cases.
EffectBlocks read(const json& grade, EffectBlocks fx = {}) {
    readEffectBlocks(grade, fx);
    return fx;
}

EffectBlocks busyBlocks() {
    EffectBlocks fx;
    fx.leak.on = true;
    fx.leak.amount = 1.2f;
    fx.leak.seed = 42;
    fx.leak.gen[3].on = true;
    fx.leak.gen[2].c1 = {0.1f, 0.2f, 0.3f};
    fx.flare.on = true;
    fx.flare.blades = 9;
    fx.flare.streakColor = {1, 0, 0};
    fx.flare.selectedLight = 2;
    fx.flare.lights.resize(2);
    fx.flare.lights[1].color = {0, 1, 0};
    ShaderEffect& s = fx.shaders.emplace_back();
    s.name = "Glow";
    s.code = "uniform float gain; // default=0.5\n";
    s.buffers = {"uniform vec2 centre;"};
    s.mouse = {0.1f, 0.2f, 0.3f, 0.4f};
    // Above 2^63 and odd, so neither a signed 64-bit integer nor a double, exact only up to 2^53,
    // could carry it through JSON unchanged.
    s.uid = 0xfedcba9876543211ull;
    // gain is declared in the code and centre in the buffer; reading drops params that have no
    // declaration.
    s.params = {{"gain", {0.75f, 0, 0, 0}}, {"centre", {0.2f, 0.3f, 0, 0}}};
    return fx;
}

std::string text(const EffectBlocks& fx) {
    json g = json::object();
    writeEffectBlocks(fx, g);
    return g.dump();
}

}  // namespace

TEST(EffectsJson, BlocksRoundTripAndEmptyExtrasAreNotWritten) {
    const EffectBlocks fx = busyBlocks();
    json g = json::object();
    writeEffectBlocks(fx, g);
    const EffectBlocks back = read(g);
    EXPECT_EQ(text(back), g.dump());
    // It was 2 before writing. The equal texts above mean it is not stored, so it comes back as
    // the default.
    EXPECT_EQ(back.flare.selectedLight, 0);
    EXPECT_EQ(back.shaders[0].uid, fx.shaders[0].uid);
    EXPECT_FALSE(back.shaders[0].mouseDown);

    json d = json::object();
    writeEffectBlocks(EffectBlocks{}, d);
    EXPECT_FALSE(d["flare"].contains("lights"));
    EXPECT_EQ(d["shaders"], json::array());
    EXPECT_EQ(d["leak"]["gen"].size(), 4u);
    EXPECT_EQ(d["leak"]["gen"][0].size(), 16u);
    EXPECT_EQ(d["flare"]["color"].size(), 3u);
    // A flare block without lights means no lights: the two in the busy set are cleared, not kept.
    EXPECT_EQ(read(d, busyBlocks()).flare.lights.size(), 0u);
}

TEST(EffectsJson, LeakAndFlareMergeCases) {
    const EffectBlocks busy = busyBlocks();
    // An empty block still counts as present, so the seed goes from 42 back to 7 and gen[3] is
    // switched off.
    EffectBlocks fx = read(json::parse(R"({"leak": {}})"), busy);
    EXPECT_EQ(text(read(json::parse("{}"), busy)), text(busy));
    EXPECT_FALSE(fx.leak.on);
    EXPECT_EQ(fx.leak.seed, 7);
    EXPECT_FALSE(fx.leak.gen[3].on);

    // A short list leaves the remaining entries at their defaults, and 1.9 is cut to 1, not
    // rounded to 2.
    fx = read(json::parse(R"({"leak": {"gen": [{"on": false}, {"shape": 1.9}]}})"));
    EXPECT_FALSE(fx.leak.gen[0].on);
    EXPECT_EQ(fx.leak.gen[0].size, 0.7f);
    EXPECT_EQ(fx.leak.gen[1].shape, 1);
    EXPECT_EQ(fx.leak.gen[2].shape, 1);
    // Six entries for four places: the last two, which are on, must be dropped and not land in
    // gen[3].
    fx = read(json{{"leak", {{"gen", json::array({json::object(), json::object(), json::object(), json::object(),
                                                   json{{"on", true}}, json{{"on", true}}})}}}});
    EXPECT_FALSE(fx.leak.gen[3].on);
    EXPECT_THROW(read(json::parse(R"({"leak": {"gen": 4}})")), json::type_error);
    EXPECT_NO_THROW(read(json::parse(R"({"leak": {"gen": {}}})")));

    struct Colour {
        const char* in;
        std::array<float, 3> expected;
    };
    // Fewer than three numbers give the whole default colour, not a mix; a fourth is ignored, and
    // true counts as 1.
    const Colour colours[] = {{"[1, 0.5]", {1, 0.85f, 0.65f}},
                              {"[1, 0.5, 0.25, 9]", {1, 0.5f, 0.25f}},
                              {"7", {1, 0.85f, 0.65f}},
                              {"[true, 0, 1]", {1, 0, 1}}};
    for (const Colour& c : colours) {
        fx = read(json{{"flare", {{"color", json::parse(c.in)}}}});
        EXPECT_EQ(fx.flare.color, c.expected) << c.in;
    }

    json lights = json::array();
    for (int i = 0; i < 9; ++i) lights.push_back({{"x", i}});
    fx = read(json{{"flare", {{"lights", lights}}}});
    // Of nine lights the first seven are kept, so the last has x = 6.
    ASSERT_EQ(fx.flare.lights.size(), 7u);
    EXPECT_EQ(fx.flare.lights[6].x, 6);
    EXPECT_EQ(fx.flare.lights[6].intensity, 0.7f);
    EXPECT_THROW(read(json::parse(R"({"flare": {"lights": [1]}})")), json::type_error);
    EXPECT_THROW(read(json::parse(R"({"flare": {"fromImage": "yes"}})")), json::type_error);
}

TEST(EffectsJson, ShaderListCases) {
    const EffectBlocks busy = busyBlocks();
    EXPECT_TRUE(read(json::parse(R"({"shaders": []})"), busy).shaders.empty());
    // Unlike an empty array, which clears the list, an object is ignored and the busy shader
    // stays.
    EXPECT_EQ(read(json::parse(R"({"shaders": {}})"), busy).shaders.size(), 1u);

    EffectBlocks fx = read(json::parse(R"({"shaders": [{"buffers": ["a", 3, "b"], "mouse": [1, 2, 3]}]})"));
    ASSERT_EQ(fx.shaders.size(), 1u);
    EXPECT_EQ(fx.shaders[0].buffers, (std::vector<std::string>{"a", "b"}));
    // Three of four mouse values are not used in part; all four fall back to 0.5.
    EXPECT_EQ(fx.shaders[0].mouse, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(fx.shaders[0].name, "Shader");

    // Stored values follow the code: undeclared names go, declared ones keep
    // what was read, missing ones take the declared default.
    fx = read(json::parse(R"({"shaders": [{"code": "uniform float gain;\nuniform vec3 tint; // default=0.2",
                                           "params": {"gain": [0.5], "old": [1, 2, 3, 4]}}]})"));
    ASSERT_EQ(fx.shaders[0].params.size(), 2u);
    EXPECT_EQ(fx.shaders[0].params[0].name, "gain");
    EXPECT_EQ(fx.shaders[0].params[0].v, (std::array<float, 4>{0.5f, 0, 0, 0}));
    // The declared default fills the three components of a vec3, and the unused fourth is 1.
    EXPECT_EQ(fx.shaders[0].params[1].v, (std::array<float, 4>{0.2f, 0.2f, 0.2f, 1}));
    fx = read(json::parse(R"({"shaders": [{"code": "uniform float gain;", "params": {"gain": 0.5}}]})"));
    // A bare number is not accepted as a stored value, and with no declared default gain becomes
    // 0.
    EXPECT_EQ(fx.shaders[0].params[0].v, (std::array<float, 4>{0, 0, 0, 0}));

    EXPECT_THROW(read(json::parse(R"({"shaders": [3]})")), json::type_error);
    EXPECT_THROW(read(json::parse(R"({"shaders": [{"code": 3}]})")), json::type_error);
}

TEST(EffectsJson, ShaderUidIsKeptOnlyFromAnIntegralNumberInRange) {
    struct Case {
        const char* uid;
        uint64_t expected;  // 0: a new one is assigned
    };
    // A float is accepted when it is whole and in range, as 4096.0 is. Unusable values, even of
    // the wrong type, lead to a new uid instead of an exception.
    const Case cases[] = {
        {"42", 42},
        {"18446744073709551615", 18446744073709551615ull},
        {"4096.0", 4096},
        {"0", 0},
        {"-5", 0},
        {"42.5", 0},
        {"1e30", 0},
        {"-1.0", 0},
        {"\"77\"", 0},
        {"true", 0},
        {"null", 0},
    };
    for (const Case& c : cases) {
        const json grade = json::parse(std::string(R"({"shaders": [{"uid": )") + c.uid + "}]}");
        EffectBlocks fx;
        ASSERT_NO_THROW(readEffectBlocks(grade, fx)) << c.uid;
        const uint64_t uid = fx.shaders.at(0).uid;
        EXPECT_NE(uid, 0u) << c.uid;
        if (c.expected) {
            EXPECT_EQ(uid, c.expected) << c.uid;
        } else {
            EXPECT_EQ(uid & 1u, 1u) << c.uid;  // newly assigned uids are odd
        }
    }
    EffectBlocks fx = read(json::parse(R"({"shaders": [{}]})"));
    EXPECT_NE(fx.shaders[0].uid, 0u);
}
