// JavaScript of a composition through the script runner and runJsFrame, with
// the real engine: entry functions, loading and frame errors, limits, the
// console, unreadable results, the layer JSON and the layer API.
#include "scripting/js_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/text_length.h"
#include "render/text_layer/text_layer.h"
#include "scripting/script_runner.h"
#include "tests/scripting/script_fixtures.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/child_process.h"
#include "timeline/clip_properties.h"

namespace {

using nlohmann::json;
using namespace script_test;

std::vector<std::string> logLines(ScriptRunner& r) {
    std::vector<std::string> lines;
    std::istringstream in(r.logText());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int linesStartingWith(ScriptRunner& r, const std::string& prefix) {
    const auto lines = logLines(r);
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// A text layer "Title" on the first track and a shape "Box" on the second.
Timeline titleAndBox(const std::string& js) {
    Clip box = shapeLayer("Box", 1);
    box.classes = "shake big";
    Timeline t = timelineWith({textLayer("Title"), box});
    t.js = js;
    return t;
}

float valueOf(const Timeline& t, const std::string& clip, const std::string& name, double frame = 0) {
    Timeline copy = t;
    bool found = false;
    const float v = clipPropertyValue(copy, *clipNamed(copy, clip), name, frame, &found);
    EXPECT_TRUE(found) << clip << " " << name;
    return v;
}

// Runs one frame on a freshly loaded engine and returns the JavaScript map.
struct OneFrame {
    JsState* js = nullptr;
    LayerOverridesMap out;
    std::string error, console;
    bool ok = false;
    OneFrame(const Timeline& t, const std::string& script, int64_t frame = 0, const LayerOverridesMap* css = nullptr) {
        bool loadError = false;
        std::string messages;
        js = loadJsState(script, loadError, messages);
        EXPECT_FALSE(loadError) << messages;
        ok = runJsFrame(js, t, frame, css, &out, error, console);
    }
    ~OneFrame() { resetJsState(&js, nullptr); }
    // The value of a set entry of a clip; NaN when there is none.
    float set(int id, const std::string& path) const {
        const auto it = out.find(id);
        if (it == out.end()) return NAN;
        float v = NAN;
        for (const PropertyOverride& o : it->second.props)
            if (o.path == path && o.mode == kOverrideSet) v = o.value;
        return v;
    }
};

TEST(JsRunner, EntryFunctionsInEveryCombination) {
    struct Case {
        const char* name;
        const char* script;
        float titleX, boxX;  // NaN: unchanged
        float boxShift;      // added to the box's own x
    } cases[] = {
        {"neither", "var unused = 1;", NAN, NAN, 0},
        {"update", "function update(t) { layer('Title').x = 100; }", 100, NAN, 0},
        {"animate", "function animate(l, t, i) { l.x = 10 * (i + 1); }", 20, 10, 0},  // the last track comes first
        {"both", "function update(t) { layer('Title').x = 5; } function animate(l) { l.x += 1; }", 6, NAN, 1},
    };
    for (const Case& c : cases) {
        ScriptRunner r;
        Timeline t = titleAndBox(c.script);
        const float boxBefore = valueOf(t, "Box", "x");
        const float titleBefore = valueOf(t, "Title", "x");
        Timeline out;
        ASSERT_TRUE(r.evaluate(t, 0, out)) << c.name;
        EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), std::isnan(c.titleX) ? titleBefore : c.titleX) << c.name;
        EXPECT_FLOAT_EQ(valueOf(out, "Box", "x"), (std::isnan(c.boxX) ? boxBefore : c.boxX) + c.boxShift) << c.name;
        EXPECT_EQ(r.logText(), "") << c.name;
    }
}

TEST(JsRunner, TopLevelCodeRunsOncePerLoadAndGlobalsLive) {
    ScriptRunner r;
    Timeline t = titleAndBox("var n = 0; console.log('loaded'); function update(t) { n++; layer('Title').x = n; }");
    Timeline out;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(r.evaluate(t, frame, out));
        EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), frame + 1.0f);
    }
    EXPECT_EQ(r.logText(), "console: loaded\n");
    // A changed text loads a fresh engine; white space counts as a change.
    t.js += " ";
    ASSERT_TRUE(r.evaluate(t, 0, out));
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 1.0f);
    // Switched off and on again with the same text, the engine and its globals stay.
    t.jsOn = false;
    r.evaluate(t, 0, out);
    t.jsOn = true;
    r.evaluate(t, 0, out);
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 2.0f);
}

TEST(JsRunner, LoadErrorsStopJavaScriptButNotCssUntilTheTextChanges) {
    const char* broken[] = {"function update( {", "throw new Error('at load')", "for (;;) {}"};
    for (const char* script : broken) {
        ScriptRunner r;
        Timeline t = titleAndBox(std::string(script) + "\nfunction update(t) { layer('Title').x = 1; }");
        t.css = "text { opacity: 0.5 }";
        Timeline out;
        ASSERT_TRUE(r.evaluate(t, 0, out));
        ASSERT_TRUE(r.evaluate(t, 1, out));  // not loaded again
        EXPECT_TRUE(r.jsLoadError);
        EXPECT_EQ(linesStartingWith(r, "JavaScript: "), 1) << script << "\n" << r.logText();
        EXPECT_EQ(linesStartingWith(r, "JavaScript ("), 0) << script;
        EXPECT_FLOAT_EQ(valueOf(out, "Title", "opacity"), 0.5f) << script;
        EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), valueOf(t, "Title", "x")) << script;
        // The edited text is loaded and runs.
        t.js = "function update(t) { layer('Title').x = 1; }";
        ASSERT_TRUE(r.evaluate(t, 0, out));
        EXPECT_FALSE(r.jsLoadError);
        EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 1.0f) << script;
    }
}

TEST(JsRunner, FrameErrorsAndTimeOutsGiveOneLinePerFrame) {
    ScriptRunner r;
    Timeline t = titleAndBox(
        "function update(t) {\n"
        "  if (frame == 1) throw new Error('only frame one');\n"
        "  if (frame >= 3) for (;;) {}\n"
        "  layer('Title').x = 7;\n"
        "}");
    t.css = "shape { opacity: 0.25 }";
    Timeline out;
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(r.evaluate(t, frame, out));
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 7.0f);  // frame 2 ran after frame 1 failed
    r.evaluate(t, 1, out);                              // the same frame again: the same line
    EXPECT_EQ(linesStartingWith(r, "JavaScript (frame 1): Error: only frame one"), 1) << r.logText();

    for (int frame = 3; frame < 5; ++frame) {
        const double start = steadySeconds();
        ASSERT_TRUE(r.evaluate(t, frame, out));
        const double took = steadySeconds() - start;
        EXPECT_GE(took, kJsFrameSeconds - 0.05);
        EXPECT_LT(took, kJsFrameSeconds + 10.0);  // without the limit it never ends
        EXPECT_FLOAT_EQ(valueOf(out, "Box", "opacity"), 0.25f);  // CSS still applied
    }
    EXPECT_EQ(linesStartingWith(r, "JavaScript (frame 3): InternalError: interrupted"), 1) << r.logText();
    EXPECT_EQ(linesStartingWith(r, "JavaScript (frame 4): InternalError: interrupted"), 1) << r.logText();
}

TEST(JsRunner, LogKeepsTheNewestEightyFrameErrors) {
    ScriptRunner r;
    Timeline t = titleAndBox("function update(t) { throw new RangeError('frame ' + frame); }");
    Timeline out;
    for (int frame = 0; frame < 100; ++frame) r.evaluate(t, frame, out);
    const auto lines = logLines(r);
    EXPECT_EQ(lines.size(), kScriptLogLines);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("JavaScript (frame 99): RangeError") == 0; }),
              1);
    EXPECT_EQ(r.logText().find("(frame 0)"), std::string::npos);
}

TEST(JsRunner, RunawayMemoryAndStackEndTheFrameWithAMessage) {
    ScriptRunner r;
    Timeline t = titleAndBox(
        "var keep = [];\n"
        "function deep(n) { return deep(n + 1) + 1; }\n"
        "function update(t) {\n"
        "  if (frame == 0) for (;;) keep.push(new Array(100000).fill(2.5));\n"
        "  if (frame == 1) { keep = []; deep(0); }\n"
        "  layer('Title').x = 3;\n"
        "}");
    Timeline out;
    ASSERT_TRUE(r.evaluate(t, 0, out));
    ASSERT_TRUE(r.evaluate(t, 1, out));
    ASSERT_TRUE(r.evaluate(t, 2, out));
    EXPECT_EQ(linesStartingWith(r, "JavaScript (frame 0): InternalError: out of memory"), 1) << r.logText();
    EXPECT_EQ(linesStartingWith(r, "JavaScript (frame 1): "), 1) << r.logText();
    EXPECT_NE(r.logText().find("stack overflow"), std::string::npos);
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 3.0f);
}

TEST(JsRunner, ConsoleOutputReachesTheLogAndIsBounded) {
    ScriptRunner r;
    Timeline t = titleAndBox("function update(t) { console.log('at', frame, true); }");
    Timeline out;
    r.evaluate(t, 4, out);
    EXPECT_EQ(r.logText(), "console: at 4 true\n");

    OneFrame many(titleAndBox(""), "function update(t) { for (var i = 0; i < 5000; i++) console.warn(i); }");
    EXPECT_TRUE(many.ok);
    EXPECT_GE(many.console.size(), kJsConsoleLimit);
    EXPECT_LT(many.console.size(), kJsConsoleLimit + 20);
}

TEST(JsRunner, UnreadableResultsGiveAResultMessage) {
    struct Case {
        const char* run;
        const char* expected;
    } cases[] = {
        {"__run = function () { return 'not json'; };", "JavaScript result: [json.exception.parse_error.101]"},
        {"__run = function () { return '[{\"id\": \"seven\"}]'; };",
         "JavaScript result: [json.exception.type_error.302] type must be number, but is string"},
        {"__run = function () {};", "JavaScript result: [json.exception.parse_error.101]"},
        {"__run = 5;", "JavaScript (frame 0): TypeError: not a function"},
    };
    for (const Case& c : cases) {
        OneFrame f(titleAndBox(""), c.run);
        EXPECT_FALSE(f.ok) << c.run;
        EXPECT_EQ(f.error.rfind(c.expected, 0), 0u) << c.run << ": " << f.error;
    }
    // Entries read before the fault stay.
    OneFrame partial(titleAndBox(""), "__run = function () { return '[{\"id\": 1, \"set\": {\"x\": 4}}, {\"id\": []}]'; };");
    EXPECT_FALSE(partial.ok);
    EXPECT_FLOAT_EQ(partial.set(1, "x"), 4.0f);
    // Without an engine: false and no message.
    LayerOverridesMap out;
    std::string error, console;
    EXPECT_FALSE(runJsFrame(nullptr, titleAndBox(""), 0, nullptr, &out, error, console));
    EXPECT_EQ(error, "");
}

TEST(JsRunner, AResultTooDeepOrTooLargeIsRefusedWithinTheFrame) {
    struct Case {
        const char* run;
        const char* line;
    } cases[] = {
        {"__run = function () { return '['.repeat(5000000) + ']'.repeat(5000000); };",
         "JavaScript result: the result is nested deeper than 64 levels"},
        {"__run = function () { return '[' + '0,'.repeat(2000000) + '0]'; };",
         "JavaScript result: the result holds more than 1000000 values"},
    };
    for (const Case& c : cases) {
        ScriptRunner r;
        Timeline t = titleAndBox(c.run);
        t.css = "shape { opacity: 0.25 }";
        const float x = valueOf(t, "Title", "x");
        Timeline out;
        ASSERT_TRUE(r.evaluate(t, 0, out));
        // A loaded machine may reach the frame's time limit while building or
        // reading the text: refused as well, only for that reason instead.
        const int refusals = linesStartingWith(r, c.line) +
                             linesStartingWith(r, "JavaScript result: reading the result took longer") +
                             linesStartingWith(r, "JavaScript (frame 0): InternalError: interrupted");
        EXPECT_EQ(refusals, 1) << r.logText();
        EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), x);            // the layer keeps its own value
        EXPECT_FLOAT_EQ(valueOf(out, "Box", "opacity"), 0.25f);    // CSS still applied
        // The next script, a sound one, works.
        t.js = "function update(t) { layer('Title').x = 9; }";
        ASSERT_TRUE(r.evaluate(t, 1, out));
        EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 9.0f) << r.logText();
    }
}

TEST(JsRunner, AResultStillToBeReadAtTheFrameLimitIsRefused) {
    // 100 MB of text handed over just before the frame's half second is up:
    // taking it out of the engine alone outlasts the limit.
    ScriptRunner r;
    Timeline t = titleAndBox(
        "__run = function () {\n"
        "  var start = Date.now();\n"
        "  var text = '['.repeat(50000000) + ']'.repeat(50000000);\n"
        "  while (Date.now() - start < 480) {}\n"
        "  return text;\n"
        "};");
    t.css = "shape { opacity: 0.25 }";
    const float x = valueOf(t, "Title", "x");
    Timeline out;
    ASSERT_TRUE(r.evaluate(t, 0, out));
    // A loaded machine may reach the limit inside the script already.
    const int refusals = linesStartingWith(r, "JavaScript result: reading the result took longer") +
                         linesStartingWith(r, "JavaScript (frame 0): InternalError: interrupted");
    EXPECT_EQ(refusals, 1) << r.logText();
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), x);          // the layer keeps its own value
    EXPECT_FLOAT_EQ(valueOf(out, "Box", "opacity"), 0.25f);  // CSS still applied
}

TEST(JsRunner, AResultOfOneLongTokenIsRefusedEveryFrameWithAShortLine) {
    const std::filesystem::path folder = std::filesystem::path(OXTALINE_HOSTILE_INPUTS_4) / "script_results";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no reproducers at " << folder;
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".js") continue;
        ++scripts;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ScriptRunner r;
        Timeline t = titleAndBox(script);
        t.css = "shape { opacity: 0.25 }";
        Timeline out;
        for (int64_t frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(r.evaluate(t, frame, out)) << entry.path();
            EXPECT_FLOAT_EQ(valueOf(out, "Box", "opacity"), 0.25f);  // CSS still applied
        }
        // One line for all three frames (repeated lines are kept once); a
        // loaded machine may reach the limit inside the script already.
        const int refusals = linesStartingWith(r, "JavaScript result: reading the result took longer") +
                             linesStartingWith(r, "JavaScript (frame ");
        EXPECT_GE(refusals, 1) << entry.path() << "\n" << r.logText().substr(0, 400);
        EXPECT_EQ(linesStartingWith(r, "JavaScript: "), 0) << "the script loads: " << r.logText().substr(0, 400);
        EXPECT_LT(r.logText().size(), 4096u) << entry.path();
    }
    EXPECT_EQ(scripts, 4);
}

// The size refusal on its own: with a frame's time limit that no reading
// reaches, a result of 16 MiB is read and one byte more is refused unread.
TEST(JsRunner, AResultPastSixteenMiBIsRefusedUnreadWhateverTheTime) {
    const Timeline t = titleAndBox("");
    for (const size_t length : {kScriptResultBytes, kScriptResultBytes + 1}) {
        SCOPED_TRACE(length);
        bool loadError = false;
        std::string messages;
        // White space and an empty list: valid, and quick to make and to read.
        JsState* js = loadJsState(
            "__run = function () { return ' '.repeat(" + std::to_string(length - 2) + ") + '[]'; };", loadError,
            messages);
        ASSERT_FALSE(loadError) << messages;
        js->frameSeconds = 3600;
        LayerOverridesMap out;
        std::string error, console;
        const bool read = runJsFrame(js, t, 0, nullptr, &out, error, console);
        EXPECT_FALSE(js->interrupted);
        if (length <= kScriptResultBytes) {
            EXPECT_TRUE(read) << error;
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, std::string("JavaScript result: ") + kScriptResultTooLate);
        }
        resetJsState(&js, nullptr);
    }
}

// A script that sets a text layer's text to 10 MiB: in a child process under
// an address-space limit, the frame is evaluated and drawn, the process
// lives, the text is what a layer holds and the log says it was cut.
TEST(JsRunner, ATenMegabyteTextIsCutToWhatALayerHoldsAndDrawn) {
#ifdef OXTALINE_UNDER_SANITIZER
    GTEST_SKIP() << "an address-space limit under a sanitizer";
#else
    constexpr const char* kChild = "OXTALINE_JS_LONG_TEXT_CHILD";
    if (std::getenv(kChild)) {
        Timeline t = titleAndBox(
            "function animate(l, t) { if (l.type == \"text\") { l.text = \"ab\".repeat(5242880); } }");
        clipNamed(t, "Title")->gfx.write().text.style.font = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
        ScriptRunner r;
        Timeline out;
        RgbaImage frame;
        {
            test_support::AddressSpaceLimit limit(size_t(2) << 30);
            ASSERT_TRUE(limit.ok());
            // The first frame loads the engine; the one drawn has time enough
            // to make and return its text on a loaded machine.
            ASSERT_TRUE(r.evaluate(t, 0, out));
            ASSERT_NE(r.jsState, nullptr);
            r.jsState->frameSeconds = 120;
            ASSERT_TRUE(r.evaluate(t, 1, out));
            renderGraphics(*clipNamed(out, "Title")->gfx, {}, 0, 25, 1920, 1080, 1.0f, frame, {}, textLayerHooks());
        }
        int covered = 0;
        for (size_t i = 3; i < frame.pixels.size(); i += 4) covered += frame.pixels[i] > 0;
        std::printf("length=%zu covered=%d\n%s", clipNamed(out, "Title")->gfx->text.text.size(), covered,
                    r.logText().c_str());
        return;
    }
    test_support::ChildOptions options;
    options.setEnv = {{kChild, "1"}};
    options.timeoutSeconds = 240;  // generous: a loaded machine is slow, never wrong
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const test_support::ChildResult child =
        test_support::runChild({self, "--gtest_filter=JsRunner.ATenMegabyteTextIsCutToWhatALayerHoldsAndDrawn"}, options);
    ASSERT_EQ(child.exitCode, 0) << child.out << child.err;
    size_t length = 0;
    int covered = 0;
    const size_t at = child.out.find("length=");
    ASSERT_NE(at, std::string::npos) << child.out;
    ASSERT_EQ(std::sscanf(child.out.c_str() + at, "length=%zu covered=%d", &length, &covered), 2);
    EXPECT_EQ(length, kTextLayerMostChars);
    EXPECT_GT(covered, 1000) << "the text shows";
    EXPECT_NE(child.out.find("Title: text cut to its first 100,000 characters, the most a layer holds\n"),
              std::string::npos)
        << child.out.substr(0, 2000);
#endif
}

TEST(JsRunner, AnEngineOutOfMemoryIsNamedEvenWithoutAnError) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        // The load takes the memory to within 64 KiB of the limit; the frame
        // then runs out so fully that the engine cannot make its error.
        {"var keep = [];\n"
         "for (var size = 1 << 24; size >= 1 << 16; size >>= 4)\n"
         "  try { for (;;) keep.push(new ArrayBuffer(size)); } catch (e) {}\n"
         "function update(t) { var head = null; for (;;) head = {next: head}; }",
         "JavaScript (frame 1): out of memory"},
        // A script's own null stays what it is.
        {"function update(t) { throw null; }", "JavaScript (frame 1): null"},
    };
    for (const Case& c : cases) {
        OneFrame f(titleAndBox(""), c.script, 1);
        EXPECT_FALSE(f.ok) << c.script;
        EXPECT_EQ(f.error, c.error) << c.script;
    }
}

TEST(JsLayerJson, ActiveLayersLastTrackFirstWithValuesAfterCss) {
    Clip title = textLayer("My Title");
    title.start = 10;
    title.length = 40;
    title.classes = "title  big";
    Clip box = shapeLayer("Box", 1);
    box.start = 0;
    Clip late = shapeLayer("Late", 1);
    late.start = 30;
    Clip sound = videoLayer("Sound");
    sound.audio = true;
    Clip caption;
    caption.name = "Line";
    caption.caption = true;
    caption.text = "spoken words";
    caption.length = 100;
    Timeline t = timelineWith({title, box, late, sound, caption});
    t.frameRate = {50, 2};  // 25 fps
    const int titleId = clipNamed(t, "My Title")->id;
    const int boxId = clipNamed(t, "Box")->id;

    LayerOverridesMap css;
    css[titleId].props.push_back({"x", kOverrideSet, 300.0f});
    css[titleId].props.push_back({"scale", kOverrideMultiply, 2.0f});
    css[boxId].hasText = true;  // a shape has no text: ignored
    css[boxId].text = "no";
    LayerOverridesMap js;
    js[titleId].hasText = true;
    js[titleId].text = "from js";

    const json layers = scriptLayersJson(t, 20, &css, &js);
    std::vector<std::string> names;
    for (const json& l : layers) names.push_back(l["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Line", "Box", "My Title"}));  // Late not yet, Sound is audio

    const json& l = layers[2];
    const Clip& stored = *clipNamed(t, "My Title");
    EXPECT_EQ(l["id"], titleId);
    EXPECT_EQ(l["type"], "text");
    EXPECT_EQ(l["classes"], "title  big");
    EXPECT_EQ(l["cssId"], "my-title");
    int32_t track = -1;
    t.findClip(titleId, &track);
    EXPECT_EQ(l["index"], track + 1);
    EXPECT_DOUBLE_EQ(l["start"].get<double>(), 10 / 25.0);
    EXPECT_DOUBLE_EQ(l["end"].get<double>(), 50 / 25.0);
    EXPECT_DOUBLE_EQ(l["local"].get<double>(), 10 / 25.0);
    EXPECT_EQ(l["v"]["x"], 300.0f);
    EXPECT_EQ(l["v"]["scaleX"], 2 * clipPropertyValue(t, stored, "scaleX", 10));
    EXPECT_EQ(l["v"]["text"], "from js");
    std::vector<std::string> keys;
    for (const auto& [k, v] : l["v"].items()) keys.push_back(k);
    for (const std::string& name : baseClipPropertyNames()) {
        bool found = false;
        clipPropertyValue(t, stored, name, 10, &found);
        EXPECT_EQ(l["v"].contains(name), found) << name;
    }
    EXPECT_FALSE(layers[1]["v"].contains("text"));
    EXPECT_EQ(layers[0]["v"]["text"], "spoken words");
    EXPECT_EQ(layers[0]["type"], "caption");

    const json input = jsFrameInput(t, 20, &css);
    EXPECT_DOUBLE_EQ(input["time"].get<double>(), 0.8);
    EXPECT_EQ(input["frame"], 20);
    EXPECT_EQ(input["fps"], 25.0);
    EXPECT_EQ(input["width"], 1920);
    EXPECT_EQ(input["height"], 1080);
    EXPECT_DOUBLE_EQ(input["duration"].get<double>(), t.duration() / 25.0);
    EXPECT_EQ(input["comp"], t.name);
    EXPECT_EQ(input["layers"][2]["v"]["text"], stored.gfx->text.text);  // no JavaScript map in the frame input
}

TEST(JsLayerJson, SampleFrameIsClampedIntoTheClip) {
    Clip title = textLayer("Title");
    title.length = 10;
    KeyTrack& x = title.gfx.write().xf.posX;
    x.keys = {{0, 0.0f, kEaseLinear}, {9, 90.0f, kEaseLinear}};
    Timeline t = timelineWith({title});
    const Clip& c = *clipNamed(t, "Title");
    EXPECT_NEAR(clipToScriptJson(t, c, 0, 5, nullptr, nullptr)["v"]["x"].get<double>(), 50.0, 1e-4);
    EXPECT_EQ(clipToScriptJson(t, c, 0, 30, nullptr, nullptr)["v"]["x"], 90.0f);
    EXPECT_EQ(clipToScriptJson(t, c, 0, -4, nullptr, nullptr)["v"]["x"], 0.0f);
    EXPECT_DOUBLE_EQ(clipToScriptJson(t, c, 0, 30, nullptr, nullptr)["local"].get<double>(), 30 / 25.0);
}

TEST(JsLayerApi, LayerAndLayersByIndexNameSelectorAndId) {
    Clip a = textLayer("My Title");
    a.classes = "Title hero";
    Clip b = shapeLayer("Box", 1);
    b.classes = "shake";
    Timeline t = timelineWith({a, b, nullLayer("Anchor")});
    const int anchor = clipNamed(t, "Anchor")->id;
    OneFrame f(t,
               "function id(l) { return l ? l.id : -1; }\n"
               "function update() {\n"
               "  var a = layer('Anchor');\n"
               "  a.set('byIndex2', id(layer(2))).set('byIndex9', id(layer(9)));\n"
               "  a.set('byName', id(layer('My Title'))).set('byCssId', id(layer('#my-title')));\n"
               "  a.set('byLowerId', id(layer('MY-TITLE'))).set('byClass', id(layer('.shake')));\n"
               "  a.set('byTypeClass', id(layer('text.hero'))).set('wrongCase', id(layer('.title')));\n"
               "  a.set('none', id(layer('#nobody')));\n"
               "  a.set('all', layers().length).set('empty', layers('').length).set('star', layers(' * ').length);\n"
               "  a.set('anyType', layers('layer.shake').length).set('shapes', layers('shape').length);\n"
               "  a.set('text', layers('TEXT').length).set('twoClasses', layers('.Title.hero').length);\n"
               "  a.set('copy', layers() !== __layers ? 1 : 0);\n"
               "}");
    ASSERT_TRUE(f.ok) << f.error;
    const int title = clipNamed(t, "My Title")->id, box = clipNamed(t, "Box")->id;
    struct Expect {
        const char* key;
        float value;
    } expected[] = {{"byIndex2", float(box)},    {"byIndex9", -1},          {"byName", float(title)},
                    {"byCssId", float(title)},   {"byLowerId", float(title)}, {"byClass", float(box)},
                    {"byTypeClass", float(title)}, {"wrongCase", -1},        {"none", -1},
                    {"all", 3},                  {"empty", 3},              {"star", 3},
                    {"anyType", 1},              {"shapes", 1},             {"text", 0},
                    {"twoClasses", 1},           {"copy", 1}};
    for (const Expect& e : expected) EXPECT_FLOAT_EQ(f.set(anchor, e.key), e.value) << e.key;
}

TEST(JsLayerApi, AssignmentsAgainstSetAndAdd) {
    Clip caption;
    caption.name = "Line";
    caption.caption = true;
    caption.text = "old words";
    caption.length = 100;
    Timeline t = timelineWith({textLayer("Title"), shapeLayer("Box", 1), caption});
    const int title = clipNamed(t, "Title")->id, box = clipNamed(t, "Box")->id, line = clipNamed(t, "Line")->id;
    const float baseY = valueOf(t, "Title", "y");
    OneFrame f(t,
               "function update() {\n"
               "  var l = layer('Title');\n"
               "  l.x = 100; l.y += 5; l.add('x', 2).add('x', 3);\n"
               "  l.opacity = NaN; l.rotation = Infinity; l.set('skew', NaN);\n"
               "  l.text = 'new'; l.set('text.fill.r', 0.5);\n"
               "  var b = layer('Box'); b.text = 'ignored'; b.set('x', 40); b.x = 10;\n"
               "  layer('Line').text = 'new words';\n"
               "}");
    ASSERT_TRUE(f.ok) << f.error;
    const LayerOverrides& o = f.out.at(title);
    EXPECT_TRUE(o.hasText);
    EXPECT_EQ(o.text, "new");
    EXPECT_FLOAT_EQ(f.set(title, "x"), 100.0f);
    EXPECT_FLOAT_EQ(f.set(title, "y"), baseY + 5);
    EXPECT_FLOAT_EQ(f.set(title, "text.fill.r"), 0.5f);
    EXPECT_TRUE(std::isnan(f.set(title, "opacity")));  // not finite: not reported
    EXPECT_TRUE(std::isnan(f.set(title, "rotation")));
    EXPECT_TRUE(std::isnan(f.set(title, "skew")));  // set with NaN sends null, which is skipped
    int adds = 0;
    for (const PropertyOverride& p : o.props)
        if (p.mode == kOverrideAdd) {
            ++adds;
            EXPECT_EQ(p.path, "x");
            EXPECT_FLOAT_EQ(p.value, 5.0f);
        }
    EXPECT_EQ(adds, 1);
    EXPECT_FALSE(f.out.at(box).hasText);
    EXPECT_FLOAT_EQ(f.set(box, "x"), 40.0f);  // set wins over the assignment
    EXPECT_TRUE(f.out.at(line).hasText);
    EXPECT_EQ(f.out.at(line).text, "new words");

    // Through the runner the text lands on the copy, and an unknown property
    // gives one line however many frames are drawn.
    ScriptRunner r;
    t.js = "function update() { layer('Title').text = 'shown'; layer('Box').set('foo', 1); }";
    Timeline out;
    for (int frame = 0; frame < 5; ++frame) r.evaluate(t, frame, out);
    EXPECT_EQ(clipNamed(out, "Title")->gfx->text.text, "shown");
    EXPECT_EQ(r.logText(), "Box: no property 'foo'\n");
}

TEST(JsLayerApi, RandomIsTheSameWithinAFrameAndChangesWithTheFrame) {
    Timeline t = titleAndBox("");
    const int title = clipNamed(t, "Title")->id;
    const char* script = "function update() { layer('Title').set('a', random()).set('b', random(0, 10) / 10); }";
    OneFrame first(t, script, 7), again(t, script, 7), next(t, script, 8);
    EXPECT_FLOAT_EQ(first.set(title, "a"), first.set(title, "b"));
    EXPECT_FLOAT_EQ(first.set(title, "a"), again.set(title, "a"));
    EXPECT_NE(first.set(title, "a"), next.set(title, "a"));
}

}  // namespace
