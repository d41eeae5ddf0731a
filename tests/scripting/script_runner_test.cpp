// The script runner on timelines built in memory: which languages are
// active, when the sheet is parsed again, the order of the maps, the bounded
// "no property" lines and the log.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/script_runner.h"
#include "script_fixtures.h"

namespace {

using namespace script_test;

// Gives the sheet one text layer and one video layer to select, so rules for either kind have a
// target. Title starts with a static x position of 100 and no keyframes.
Timeline scripted(const std::string& css) {
    Clip text = textLayer("Title");
    text.gfx.write().xf.posX.v = 100;
    Timeline t = timelineWith({text, videoLayer("Back")});
    t.css = css;
    return t;
}

// The return value of evaluate says whether a language was active. When it is false the output
// must not be written at all, which the name set beforehand would reveal.
TEST(ScriptRunner, NothingActiveLeavesTheOutputAlone) {
    ScriptRunner runner;
    Timeline t = scripted("   \n\t ");
    t.js = " ";
    t.py = "\n";
    Timeline out;
    out.name = "untouched";
    EXPECT_FALSE(runner.evaluate(t, 0, out));
    EXPECT_EQ(out.name, "untouched");
    // White space alone counts as no CSS, so nothing was parsed and there is still no sheet.
    EXPECT_EQ(runner.sheet, nullptr);

    t.css = "text { opacity: 0 }";
    t.cssOn = false;
    EXPECT_FALSE(runner.evaluate(t, 0, out));
    EXPECT_EQ(out.name, "untouched");
    // Switched off, JavaScript and Python are not active whatever their texts say.
    t.js = "layer('Title').opacity = 0;";
    t.py = "print(1)";
    t.jsOn = false;
    t.pyOn = false;
    EXPECT_FALSE(runner.evaluate(t, 0, out));

    // Only CSS is switched back on. JavaScript and Python keep their texts but stay off, so the
    // opacity of 0 below can come only from the sheet.
    t.cssOn = true;
    ASSERT_TRUE(runner.evaluate(t, 0, out));
    EXPECT_EQ(out.name, t.name);
    EXPECT_FLOAT_EQ(clipNamed(out, "Title")->gfx->xf.opacity.v, 0);
    EXPECT_FLOAT_EQ(clipNamed(t, "Title")->gfx->xf.opacity.v, 1);  // the stored timeline stays as it was
}

// The word after the last rule makes each parse log a message, which lets the test see from
// outside whether the text was parsed again.
TEST(ScriptRunner, ParsesAgainOnAnyChangeOfTheText) {
    ScriptRunner runner;
    Timeline t = scripted("text { opacity: .5 } stray");
    Timeline out;
    ASSERT_TRUE(runner.evaluate(t, 0, out));
    const CssSheet* first = runner.sheet.get();
    EXPECT_EQ(runner.logText(), "CSS: text after the last rule is ignored\n");
    // The log drops lines it already holds, so it must be emptied before each step. Otherwise a
    // repeated message would look the same as none.
    runner.clearLog();
    ASSERT_TRUE(runner.evaluate(t, 1, out));
    EXPECT_EQ(runner.sheet.get(), first);  // same text: the sheet is kept and its messages not repeated
    EXPECT_EQ(runner.logText(), "");

    // Even a change that cannot alter the rules gives another hash, and with it a new parse and
    // its message.
    t.css += " ";  // only white space differs
    ASSERT_TRUE(runner.evaluate(t, 1, out));
    EXPECT_NE(runner.cssHash, 0u);
    EXPECT_EQ(runner.logText(), "CSS: text after the last rule is ignored\n");

    // Switched off and on again with the same text: the sheet is reused.
    const uint64_t hash = runner.cssHash;
    t.cssOn = false;
    // Switching CSS off must not discard the sheet or its hash, or the next evaluation would parse
    // the same text again.
    EXPECT_FALSE(runner.evaluate(t, 1, out));
    t.cssOn = true;
    runner.clearLog();
    ASSERT_TRUE(runner.evaluate(t, 1, out));
    EXPECT_EQ(runner.cssHash, hash);
    EXPECT_EQ(runner.logText(), "");
}

// CSS moves a keyframed layer relative to its value at that frame. The keys run from 0 at frame 0
// to 100 at frame 10, so frame 5 has 50, and translateX(10px) makes it 60. The static 100 from
// scripted plays no part once there are keys.
TEST(ScriptRunner, CssAddsOnKeyframedValues) {
    Timeline t = scripted("#title { transform: translateX(10px) rotate(90deg) } video { opacity: .25; transform: scale(2) }");
    Clip& title = *clipNamed(t, "Title");
    title.gfx.write().xf.posX.setKey(0, 0, 0);
    title.gfx.write().xf.posX.setKey(10, 100, 0);
    ScriptRunner runner;
    for (int64_t frame = 0; frame <= 10; ++frame) {
        // A new output for each frame keeps values of the frame before from hiding a missing
        // write.
        Timeline out;
        ASSERT_TRUE(runner.evaluate(t, frame, out));
        const Clip& c = *clipNamed(out, "Title");
        EXPECT_FLOAT_EQ(c.gfx->xf.posX.v, 10 * static_cast<float>(frame) + 10) << frame;
        // The output holds the value worked out for this one frame, so the keys must be gone from
        // it. The stored timeline keeps them for the next frame.
        EXPECT_TRUE(c.gfx->xf.posX.keys.empty());
        EXPECT_FLOAT_EQ(c.gfx->xf.rotation.v, 90);
        // A video layer has its opacity and scale in params, whereas the text layer above has its
        // values in gfx.
        EXPECT_FLOAT_EQ(clipNamed(out, "Back")->params[kParamOpacity].v, 0.25f);
        EXPECT_FLOAT_EQ(clipNamed(out, "Back")->params[kParamScale].v, 2);
    }
    EXPECT_EQ(runner.logText(), "");
}

// Thirty evaluations meet the same two unknown properties, yet each is reported once, with the
// layer's name and without the leading dashes.
TEST(ScriptRunner, NoPropertyLinesOncePerLine) {
    Timeline t = scripted("video { --foo: 1; --text.fill.r: 1 }");
    ScriptRunner runner;
    Timeline out;
    for (int64_t frame = 0; frame < 30; ++frame) ASSERT_TRUE(runner.evaluate(t, frame, out));
    EXPECT_EQ(runner.logText(), "Back: no property 'foo'\nBack: no property 'text.fill.r'\n");
}

TEST(ScriptRunner, LogSplitsLinesKeepsThemUniqueAndAtMostEighty) {
    ScriptRunner runner;
    EXPECT_EQ(runner.logText(), "");
    // The empty line and the second "one" are both dropped. The "two" that follows shows that a
    // missing final newline makes no difference to the comparison.
    runner.appendLog("one\ntwo\n\none\n");
    runner.appendLog("two");
    EXPECT_EQ(runner.logText(), "one\ntwo\n");
    for (int i = 0; i < 100; ++i) runner.appendLog("line " + std::to_string(i));
    ASSERT_EQ(runner.logLines.size(), kScriptLogLines);
    EXPECT_EQ(runner.logLines.front(), "line 20");
    EXPECT_EQ(runner.logLines.back(), "line 99");
    runner.clearLog();
    EXPECT_EQ(runner.logText(), "");

    // Appends from a second thread while the main thread reads.
    std::thread writer([&] {
        // The 120 different messages are more than the log can hold, so old lines are being
        // dropped while the main thread appends and reads.
        for (int i = 0; i < 2000; ++i) runner.appendLog("Python: message " + std::to_string(i % 120) + "\n");
    });
    for (int i = 0; i < 2000; ++i) {
        runner.appendLog("CSS: main " + std::to_string(i % 7));
        const std::string text = runner.logText();
        // A read may fall between two appends but must not see half a line.
        EXPECT_TRUE(text.empty() || text.back() == '\n');
    }
    // logLines is read directly from here on, so the writer has to be finished first.
    writer.join();
    EXPECT_LE(runner.logLines.size(), kScriptLogLines);
    std::vector<std::string> sorted = runner.logLines;
    // Sorting the copy brings equal lines together, so adjacent_find would find a duplicate
    // wherever it stood in the log.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

// Taking the flag also clears it, so one change is reported to one caller. The test sets the flag
// by hand instead of waiting for a result.
TEST(ScriptRunner, ResultsChangedIsTakenOnce) {
    ScriptRunner runner;
    EXPECT_FALSE(runner.takeResultsChanged());
    runner.resultsChanged = true;
    EXPECT_TRUE(runner.takeResultsChanged());
    EXPECT_FALSE(runner.takeResultsChanged());
}

TEST(ScriptRunner, TextHashIsTheProgramsOwnFnv) {
    // An empty text has no bytes to mix in, so the hash is the start value itself.
    EXPECT_EQ(scriptTextHash(""), 0x14650fb0739d0383ull);
    uint64_t h = 0x14650fb0739d0383ull;
    // Each byte is XORed in before the multiplication, the FNV-1a order, and the product wraps at
    // 64 bits. Reading the bytes as unsigned keeps values above 127 from being sign-extended.
    for (unsigned char b : std::string("a{}")) h = (h ^ b) * 0x100000001b3ull;
    EXPECT_EQ(scriptTextHash("a{}"), h);
}

}  // namespace
