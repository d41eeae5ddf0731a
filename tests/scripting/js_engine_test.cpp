// The JavaScript engine of a composition with the real QuickJS: loading the
// prelude and a script, the limits that end runaway scripts, the console and
// exception texts, and the prelude's helpers against their formulas.
#include "scripting/js_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// An engine loaded with a script, freed at the end of the test.
struct LoadedEngine {
    JsState* js = nullptr;
    bool loadError = false;
    std::string messages;
    explicit LoadedEngine(const std::string& script) { js = loadJsState(script, loadError, messages); }
    ~LoadedEngine() { resetJsState(&js, nullptr); }

    // Evaluates an expression within the frame limit; its text, or the
    // exception text after "throw: ".
    std::string eval(const std::string& expression) {
        js->deadline = steadySeconds() + kJsFrameSeconds;
        std::string console;
        js->consoleOut = &console;
        JS_UpdateStackTop(js->rt);
        JSValue v = JS_Eval(js->ctx, expression.c_str(), expression.size(), "test.js", JS_EVAL_TYPE_GLOBAL);
        js->consoleOut = nullptr;
        lastConsole = console;
        std::string text;
        if (JS_IsException(v)) {
            text = "throw: " + jsExceptionText(js->ctx);
        } else {
            const char* s = JS_ToCString(js->ctx, v);
            text = s ? s : "";
            JS_FreeCString(js->ctx, s);
        }
        JS_FreeValue(js->ctx, v);
        return text;
    }
    double number(const std::string& expression) { return std::stod(eval(expression)); }
    std::string lastConsole;
};

TEST(JsEngineLoad, PreludeGlobalsStartAtTheirInitialValues) {
    LoadedEngine e("");
    ASSERT_FALSE(e.loadError) << e.messages;
    EXPECT_EQ(e.messages, "");
    EXPECT_EQ(e.eval("[time, frame, fps, width, height, duration, JSON.stringify(comp), __layers.length].join(',')"),
              "0,0,25,1920,1080,0,\"\",0");
    EXPECT_EQ(e.eval("__run('{\"time\":0,\"frame\":0,\"fps\":25,\"width\":10,\"height\":10,"
                     "\"duration\":1,\"comp\":\"c\",\"layers\":[]}')"),
              "[]");
}

TEST(JsEngineLoad, TopLevelCodeRunsOnceAndGlobalsLive) {
    LoadedEngine e("var loads = (typeof loads === 'number' ? loads : 0) + 1; var calls = 0;"
                   "function update(t) { calls++; }");
    ASSERT_FALSE(e.loadError) << e.messages;
    const std::string frame =
        "__run('{\"time\":0,\"frame\":0,\"fps\":25,\"width\":10,\"height\":10,\"duration\":1,\"comp\":\"\","
        "\"layers\":[]}')";
    e.eval(frame);
    e.eval(frame);
    e.eval(frame);
    EXPECT_EQ(e.eval("loads + '/' + calls"), "1/3");
}

TEST(JsEngineLoad, LoadFailuresGiveOneJavaScriptMessage) {
    struct Case {
        const char* name;
        const char* script;
        const char* expected;  // text the message must hold
    } cases[] = {
        {"syntax error", "function update( {", "SyntaxError"},
        {"thrown error", "throw new Error('boom')", "Error: boom"},
        {"thrown value", "throw 42", "42"},
        {"reference error", "undefinedName.x = 1", "ReferenceError"},
    };
    for (const Case& c : cases) {
        LoadedEngine e(c.script);
        EXPECT_TRUE(e.loadError) << c.name;
        EXPECT_EQ(e.messages.rfind("JavaScript: ", 0), 0u) << c.name << ": " << e.messages;
        EXPECT_NE(e.messages.find(c.expected), std::string::npos) << c.name << ": " << e.messages;
        EXPECT_EQ(e.messages.find("JavaScript: ", 1), std::string::npos) << c.name << ": " << e.messages;
    }
}

TEST(JsEngineLoad, ErrorsCarryTheStackWithTheScriptName) {
    LoadedEngine e("function inner() { throw new TypeError('bad value'); }\ninner();");
    ASSERT_TRUE(e.loadError);
    EXPECT_NE(e.messages.find("JavaScript: TypeError: bad value\n"), std::string::npos) << e.messages;
    EXPECT_NE(e.messages.find("composition.js"), std::string::npos) << e.messages;
    EXPECT_NE(e.messages.find("inner"), std::string::npos) << e.messages;
}

TEST(JsEngineLoad, ConsoleLinesOfTheLoadFollowTheError) {
    LoadedEngine e("console.log('before'); throw new Error('late')");
    ASSERT_TRUE(e.loadError);
    const size_t error = e.messages.find("JavaScript: Error: late");
    const size_t console = e.messages.find("console: before\n");
    ASSERT_NE(error, std::string::npos) << e.messages;
    ASSERT_NE(console, std::string::npos) << e.messages;
    EXPECT_LT(error, console);
}

TEST(JsEngineLimits, EndlessTopLevelLoopEndsAfterTheLoadLimit) {
    const double start = steadySeconds();
    LoadedEngine e("for (;;) {}");
    const double took = steadySeconds() - start;
    EXPECT_TRUE(e.loadError);
    EXPECT_NE(e.messages.find("interrupted"), std::string::npos) << e.messages;
    EXPECT_GE(took, kJsLoadSeconds - 0.05);
    EXPECT_LT(took, kJsLoadSeconds + 10.0);  // without the limit it never ends
}

TEST(JsEngineLimits, TryCatchCannotSwallowTheInterruption) {
    LoadedEngine e("var caught = 0;");
    ASSERT_FALSE(e.loadError);
    const double start = steadySeconds();
    const std::string r = e.eval("for (;;) { try { for (;;) {} } catch (x) { caught++; } }");
    const double took = steadySeconds() - start;
    EXPECT_EQ(r.rfind("throw: InternalError: interrupted", 0), 0u) << r;
    EXPECT_GE(took, kJsFrameSeconds - 0.05);
    EXPECT_LT(took, kJsFrameSeconds + 10.0);  // without the limit it never ends
    // The engine goes on working afterwards.
    EXPECT_EQ(e.eval("caught + 1"), "1");
}

TEST(JsEngineLimits, RunawayMemoryAndRecursionEndWithAMessage) {
    LoadedEngine e("");
    ASSERT_FALSE(e.loadError);
    const std::string memory = e.eval("var hoard = []; for (;;) hoard.push(new Array(100000).fill(1.5));");
    EXPECT_NE(memory.find("out of memory"), std::string::npos) << memory;
    e.eval("hoard = null");
    const std::string stack = e.eval("function deep(n) { return deep(n + 1) + 1; } deep(0)");
    EXPECT_NE(stack.find("stack overflow"), std::string::npos) << stack.substr(0, 200);
    EXPECT_EQ(e.eval("1 + 1"), "2");
}

TEST(JsEngineConsole, ArgumentsJoinWithSingleSpacesAndOutputIsBounded) {
    LoadedEngine e("");
    e.eval("console.log('a', 2, {k: 1}); console.warn('w'); console.error(); print('p', null)");
    EXPECT_EQ(e.lastConsole, "console: a 2 [object Object]\nconsole: w\nconsole: \nconsole: p null\n");
    e.eval("var bad = { toString: function () { throw new Error('no'); } }; console.log('x', bad, 'y')");
    EXPECT_EQ(e.lastConsole, "console: x y\n");
    e.eval("for (var i = 0; i < 10000; i++) console.log('line ' + i)");
    EXPECT_GE(e.lastConsole.size(), kJsConsoleLimit);
    EXPECT_LT(e.lastConsole.size(), kJsConsoleLimit + 100);
    // Outside the engine's calls console output goes nowhere.
    EXPECT_EQ(e.js->consoleOut, nullptr);
}

TEST(JsEngineConsole, LoadConsoleOutputReachesTheMessages) {
    LoadedEngine e("console.log('loaded', 1)");
    EXPECT_FALSE(e.loadError);
    EXPECT_EQ(e.messages, "console: loaded 1\n");
}

TEST(JsEngineRuntime, NoFileProcessOrModuleAccess) {
    LoadedEngine e("");
    EXPECT_EQ(e.eval("typeof std + typeof os + typeof require + typeof process + typeof scriptArgs"),
              "undefinedundefinedundefinedundefinedundefined");
    const std::string imported = e.eval("var r = 'none'; import('os').then(function () { r = 'loaded'; }); r");
    EXPECT_EQ(imported, "none");
}

TEST(JsEngineRuntime, InterruptHandlerComparesTheDeadline) {
    JsState js;
    js.deadline = steadySeconds() + 10.0;
    EXPECT_EQ(jsInterruptHandler(nullptr, &js), 0);
    js.deadline = steadySeconds() - 0.001;
    EXPECT_EQ(jsInterruptHandler(nullptr, &js), 1);
}

TEST(JsEngineRuntime, ResetFreesTheOldStateAndKeepsTheNew) {
    bool error = false;
    std::string messages;
    JsState* slot = loadJsState("var a = 1;", error, messages);
    JsState* second = loadJsState("var a = 2;", error, messages);
    resetJsState(&slot, second);
    EXPECT_EQ(slot, second);
    resetJsState(&slot, nullptr);
    EXPECT_EQ(slot, nullptr);
    resetJsState(&slot, nullptr);  // an empty slot stays empty
}

// ---------------------------------------------------------------- prelude helpers

double hashReference(double n) {
    const double s = std::sin(127.1 * n + 311.7) * 43758.5453;
    return s - std::floor(s);
}
double noiseReference(double x) {
    const double i = std::floor(x), f = x - i, u = f * f * (3 - 2 * f);
    const double a = hashReference(i), b = hashReference(i + 1);
    return (a + (b - a) * u) * 2 - 1;
}

// Mulberry32 as the prelude defines it: the state starts at seed + step and
// each call adds the step before mixing.
struct Mulberry {
    uint32_t state;
    explicit Mulberry(int32_t seed) : state(static_cast<uint32_t>(seed) + 0x6D2B79F5u) {}
    double next() {
        state += 0x6D2B79F5u;
        uint32_t t = (state ^ (state >> 15)) * (state | 1u);
        t = (t + (t ^ (t >> 7)) * (t | 61u)) ^ t;
        return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
    }
};

TEST(JsPrelude, InterpolationHelpersFollowTheirFormulas) {
    LoadedEngine e("");
    struct Case {
        const char* expression;
        double expected;
    } cases[] = {
        {"clamp(5, 0, 3)", 3},
        {"clamp(-1, 0, 3)", 0},
        {"lerp(2, 6, 0.25)", 3},
        {"linear(0.5, 0, 2, 10, 20)", 12.5},
        {"linear(-1, 0, 2, 10, 20)", 10},
        {"linear(3, 0, 2, 10, 20)", 20},
        {"linear(1, 1, 1, 10, 20)", 20},
        {"linear(0.5, 1, 1, 10, 20)", 10},
        {"ease(0.5, 0, 2, 0, 1)", 0.25 * 0.25 * (3 - 0.5)},
        {"ease(1, 1, 1, 0, 8)", 8},
        {"easeIn(1, 0, 2, 0, 8)", 8 * 0.125},
        {"easeOut(1, 0, 2, 0, 8)", 8 * (1 - 0.125)},
        {"easeOut(5, 0, 2, 0, 8)", 8},
        {"easeIn(-5, 0, 2, 3, 8)", 3},
    };
    for (const Case& c : cases) EXPECT_NEAR(e.number(c.expression), c.expected, 1e-12) << c.expression;
}

TEST(JsPrelude, EasingFunctionsFollowTheirFormulas) {
    LoadedEngine e("");
    const double c1 = 1.70158, c3 = c1 + 1, n = 7.5625, d = 2.75;
    auto bounce = [&](double t) {
        if (t < 1 / d) return n * t * t;
        if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
        if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
        return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
    };
    for (double t : {0.0, 0.1, 0.3, 0.5, 0.62, 0.8, 0.95, 1.0}) {
        const std::string at = "(" + std::to_string(t) + ")";
        EXPECT_NEAR(e.number("Easing.linear" + at), t, 1e-12);
        EXPECT_NEAR(e.number("Easing.inQuad" + at), t * t, 1e-12);
        EXPECT_NEAR(e.number("Easing.outQuad" + at), 1 - (1 - t) * (1 - t), 1e-12);
        EXPECT_NEAR(e.number("Easing.inOutQuad" + at), t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2, 1e-12);
        EXPECT_NEAR(e.number("Easing.inCubic" + at), t * t * t, 1e-12);
        EXPECT_NEAR(e.number("Easing.outCubic" + at), 1 - std::pow(1 - t, 3), 1e-12);
        EXPECT_NEAR(e.number("Easing.inOutCubic" + at), t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2,
                    1e-12);
        EXPECT_NEAR(e.number("Easing.outBack" + at), 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2), 1e-12);
        const double elastic =
            t == 0 ? 0 : t == 1 ? 1 : std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * 2 * M_PI / 3) + 1;
        EXPECT_NEAR(e.number("Easing.outElastic" + at), elastic, 1e-12) << t;
        EXPECT_NEAR(e.number("Easing.outBounce" + at), bounce(t), 1e-12) << t;
    }
}

TEST(JsPrelude, NoiseAndWiggleFollowTheirFormulas) {
    LoadedEngine e("");
    for (double x : {-3.7, -1.0, 0.0, 0.25, 0.5, 1.0, 2.9, 123.456}) {
        const double v = e.number("noise(" + std::to_string(x) + ")");
        EXPECT_NEAR(v, noiseReference(x), 1e-9) << x;
        EXPECT_GE(v, -1.0);
        EXPECT_LE(v, 1.0);
    }
    EXPECT_NEAR(e.number("wiggle(3, 25, 7, 1.5)"), noiseReference(1.5 * 3 + 7 * 17.13) * 25, 1e-9);
    // Without t the global time counts, without seed 0.
    e.eval("time = 0.8");
    EXPECT_NEAR(e.number("wiggle(2, 10)"), noiseReference(0.8 * 2) * 10, 1e-9);
    EXPECT_NEAR(e.number("wiggle(2, 10, 3)"), noiseReference(0.8 * 2 + 3 * 17.13) * 10, 1e-9);
}

TEST(JsPrelude, SeededRandomIsMulberry32FromSeedPlusStep) {
    LoadedEngine e("");
    // The first values for seed 1, pinned.
    EXPECT_EQ(e.eval("var g = seededRandom(1); [g(), g(), g()].map(function (v) { return v.toFixed(12); }).join(',')"),
              "0.002735721180,0.527447039960,0.981050967472");
    for (int32_t seed : {0, 1, 42, -5, 7920, 2147483647}) {
        Mulberry reference(seed);
        e.eval("var g = seededRandom(" + std::to_string(seed) + ")");
        for (int i = 0; i < 4; ++i) {
            const double v = e.number("g()");
            EXPECT_DOUBLE_EQ(v, reference.next()) << seed << " call " << i;
            EXPECT_GE(v, 0.0);
            EXPECT_LT(v, 1.0);
        }
    }
}

TEST(JsPrelude, RandomIsOneValuePerFrame) {
    LoadedEngine e("");
    e.eval("frame = 3");
    const double r = Mulberry(3 * 7919 + 1).next();
    EXPECT_DOUBLE_EQ(e.number("random()"), r);
    EXPECT_DOUBLE_EQ(e.number("random()"), r);
    EXPECT_DOUBLE_EQ(e.number("random(10)"), r * 10);
    EXPECT_DOUBLE_EQ(e.number("random(-4, 4)"), -4 + r * 8);
    e.eval("frame = 4");
    EXPECT_NE(e.number("random()"), r);
    EXPECT_DOUBLE_EQ(e.number("random()"), Mulberry(4 * 7919 + 1).next());
}

}  // namespace
