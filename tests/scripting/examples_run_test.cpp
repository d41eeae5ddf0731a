// Every built-in example run by its real engine on a composition that has the
// layers it names: no message, and the layers it drives change.
#include "scripting/script_examples.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "scripting/js_engine.h"
#include "scripting/python_runner.h"
#include "scripting/script_runner.h"
#include "tests/scripting/python_fixtures.h"
#include "tests/scripting/script_fixtures.h"
#include "timeline/clip_properties.h"

namespace {

using namespace script_test;

// One layer for every name, id and class the examples use.
Timeline exampleComp() {
    Clip counter = textLayer("Counter");
    Clip title = textLayer("Title");
    title.start = 0;
    Clip logo = shapeLayer("Logo", 1);
    Clip hot = textLayer("Hot text");
    hot.classes = "hot wave";
    Clip slow = shapeLayer("Slow bar", 1);
    slow.classes = "slow shake jitter";
    Clip bar = shapeLayer("Bar", 1);
    Clip ball = shapeLayer("Ball", 1);
    Timeline t = timelineWith({counter, title, logo, hot, slow, bar, ball});
    t.length = 100;
    return t;
}

// The names of the clips whose base values or text differ between a and b at frame.
std::vector<std::string> changedLayers(const Timeline& a, const Timeline& b, int64_t frame) {
    std::vector<std::string> names;
    for (size_t ti = 0; ti < a.tracks.size(); ++ti) {
        for (size_t ci = 0; ci < a.tracks[ti].clips.size(); ++ci) {
            const Clip& x = a.tracks[ti].clips[ci];
            const Clip& y = b.tracks[ti].clips[ci];
            bool changed = x.gfx->text.text != y.gfx->text.text;
            for (const std::string& name : clipPropertyNames(x)) {
                bool found = false;
                const float vy = clipPropertyValue(b, y, name, static_cast<double>(frame - y.start), &found);
                changed = changed || (found && vy != clipPropertyValue(a, x, name, static_cast<double>(frame - x.start)));
            }
            for (const std::string& name : baseClipPropertyNames()) {
                bool found = false;
                const float vy = clipPropertyValue(b, y, name, static_cast<double>(frame - y.start), &found);
                changed = changed || (found && vy != clipPropertyValue(a, x, name, static_cast<double>(frame - x.start)));
            }
            if (changed) names.push_back(x.name);
        }
    }
    return names;
}

// The example composition carrying the named example as its script.
Timeline compWithExample(const std::string& name) {
    Timeline t = exampleComp();
    for (const ScriptExample& e : scriptExamples()) {
        if (e.name != name) continue;
        if (e.language == "css") t.css = e.source;
        if (e.language == "js") t.js = e.source;
        if (e.language == "py") t.py = e.source;
        return t;
    }
    ADD_FAILURE() << "no example " << name;
    return t;
}

struct DrivenCase {
    const char* name;
    std::vector<std::string> driven;  // layers changed at frame 10
};

// At frame 10 the log is empty and exactly the expected layers changed.
void expectDriven(ScriptRunner& r, const Timeline& t, const DrivenCase& c) {
    Timeline out;
    ASSERT_TRUE(r.evaluate(t, 10, out));
    EXPECT_EQ(r.logText(), "") << c.name;
    std::vector<std::string> expected = c.driven;
    std::vector<std::string> got = changedLayers(t, out, 10);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << c.name;
}

TEST(ScriptExamplesRun, CssAndJavaScriptExamplesDriveTheirLayersWithoutMessages) {
    const DrivenCase cases[] = {
        {"Fade and rise every text layer", {"Counter", "Title", "Hot text"}},
        {"Pulse a layer by name", {"Logo"}},
        {"Colour cycle (class)", {"Hot text"}},
        {"Spin shapes, staggered", {"Logo", "Slow bar", "Bar", "Ball"}},
        {"Typewriter text", {"Title"}},
        {"Orbit around the centre", {"Logo", "Slow bar", "Bar", "Ball"}},
        {"Wiggle like an expression", {"Slow bar"}},
        {"Counter text", {"Counter"}},
        {"Follow a null (bounce)", {"Ball"}},
    };
    for (const DrivenCase& c : cases) {
        ScriptRunner r;
        const Timeline t = compWithExample(c.name);
        Timeline out;
        for (int64_t frame = 0; frame < 60; frame += 7) ASSERT_TRUE(r.evaluate(t, frame, out)) << c.name;
        expectDriven(r, t, c);
    }
}

TEST(ScriptExamplesRun, CounterExampleWithoutItsLayerDoesNothing) {
    ScriptRunner r;
    Timeline t = timelineWith({textLayer("Title"), shapeLayer("Box", 1)});
    t.js = scriptExamplesOf("js")[2]->source;
    Timeline out;
    ASSERT_TRUE(r.evaluate(t, 30, out));
    EXPECT_TRUE(changedLayers(t, out, 30).empty());
    EXPECT_EQ(r.logText(), "");
}

TEST(ScriptExamplesRun, CounterExampleCountsWithEaseOut) {
    ScriptRunner r;
    const Timeline t = compWithExample("Counter text");
    Timeline out;
    r.evaluate(t, 25, out);  // t = 1 s
    const double u = 1.0 / 3.0;
    EXPECT_EQ(clipNamed(out, "Counter")->gfx->text.text, std::to_string(static_cast<int>(
                                                            std::lround(1000 * (1 - (1 - u) * (1 - u) * (1 - u))))));
    r.evaluate(t, 99, out);
    EXPECT_EQ(clipNamed(out, "Counter")->gfx->text.text, "1000");
}

TEST(ScriptExamplesRun, PythonExamplesRunToDoneWithTheirOverrides) {
    const DrivenCase cases[] = {
        {"Sine wave of layers", {"Hot text"}},
        {"Data driven bars", {"Logo", "Slow bar", "Bar", "Ball"}},
        {"Random positions per frame", {"Slow bar"}},
    };
    for (const DrivenCase& c : cases) {
        ScriptRunner r;
        const Timeline t = compWithExample(c.name);
        Timeline out;
        r.evaluate(t, 0, out);
        r.pySeenTime -= 1.0;  // no quiet wait in the test
        r.evaluate(t, 0, out);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (r.pyState == kPythonRunning && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(r.pyState, kPythonDone) << c.name << "\n" << r.logText();
        expectDriven(r, t, c);
    }
}

}  // namespace
