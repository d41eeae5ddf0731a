// Overrides applied to timeline copies, the value a script sees, and the
// result form that JavaScript and Python share.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "graphics/text_length.h"
#include "scripting/css_sheet.h"
#include "scripting/js_engine.h"
#include "scripting/layer_overrides.h"
#include "scripting/python_runner.h"
#include "script_fixtures.h"
#include "tests/support/temp_folder.h"
#include "timeline/clip_properties.h"

namespace {

using namespace script_test;
using json = nlohmann::json;

// The value under an override is sampled at the clip's own frame, held inside the clip. The clip
// covers frames 10 to 29 and its rotation climbs 10 per frame, so frame 15 gives 50 + 5 = 55.
// Frame 5 lies before the clip and uses local 0, giving 5; frame 40 lies past it and uses local
// 19, giving 195.
TEST(LayerOverrides, ModesCombineWithTheKeyframedValueAtTheClipFrame) {
    Clip text = textLayer("T");
    text.start = 10;
    text.length = 20;
    text.gfx.write().xf.rotation.setKey(0, 0, 0);
    text.gfx.write().xf.rotation.setKey(19, 190, 0);
    Timeline t = timelineWith({text});
    const int id = clipNamed(t, "T")->id;
    LayerOverridesMap m;
    // Two entries for one path run in list order: x is set to 12, then 3 is added to make 15.
    // Reversed, the set would discard the add and leave 12.
    m[id].props = {{"rotation", kOverrideAdd, 5}, {"opacity", kOverrideMultiply, 0.5f}, {"x", kOverrideSet, 12},
                   {"x", kOverrideAdd, 3}};
    m[id + 100].props = {{"opacity", kOverrideSet, 0}};  // no such clip: skipped without a message
    std::string log;
    for (const auto& [frame, local] : std::vector<std::pair<int64_t, double>>{{15, 5}, {5, 0}, {40, 19}}) {
        // Each frame starts from a fresh copy because applying replaces the keyframes with one
        // constant. A reused copy would have no curve left to sample at the next frame.
        Timeline copy = t;
        applyLayerOverrides(copy, frame, m, &log);
        const Clip& c = *clipNamed(copy, "T");
        // The keys must be gone, or the curve would still decide the rotation instead of the value
        // written to v.
        EXPECT_TRUE(c.gfx->xf.rotation.keys.empty());
        EXPECT_FLOAT_EQ(c.gfx->xf.rotation.v, 5 + 10 * static_cast<float>(local)) << frame;
        EXPECT_FLOAT_EQ(c.gfx->xf.opacity.v, 0.5f);
        EXPECT_FLOAT_EQ(c.gfx->xf.posX.v, 15);
    }
    EXPECT_EQ(log, "");
}

// The runner applies the CSS map and then the JavaScript map to one copy.
TEST(LayerOverrides, ALaterMapActsOnWhatTheEarlierOneWrote) {
    // The second call finds the first one's results as its base: x is 100 + 5 = 105 and rotation
    // is (0 + 10) x 2 = 20. Combined with the original rotation of 0 instead, the multiply would
    // give 0. A later set ignores what it finds, so x becomes 7.
    Timeline t = timelineWith({textLayer("T")});
    const int id = clipNamed(t, "T")->id;
    LayerOverridesMap css, jsAdd, jsSet;
    css[id].props = {{"x", kOverrideSet, 100}, {"rotation", kOverrideAdd, 10}};
    jsAdd[id].props = {{"x", kOverrideAdd, 5}, {"rotation", kOverrideMultiply, 2}};
    jsSet[id].props = {{"x", kOverrideSet, 7}};
    Timeline added = t;
    applyLayerOverrides(added, 0, css, nullptr);
    applyLayerOverrides(added, 0, jsAdd, nullptr);
    EXPECT_FLOAT_EQ(clipNamed(added, "T")->gfx->xf.posX.v, 105);
    EXPECT_FLOAT_EQ(clipNamed(added, "T")->gfx->xf.rotation.v, 20);
    Timeline set = t;
    applyLayerOverrides(set, 0, css, nullptr);
    applyLayerOverrides(set, 0, jsSet, nullptr);
    EXPECT_FLOAT_EQ(clipNamed(set, "T")->gfx->xf.posX.v, 7);
}

// A media clip keeps its scale in one parameter, while a graphics layer has separate scaleX and
// scaleY. A script that multiplies both axes must therefore not scale a media clip twice.
TEST(LayerOverrides, MediaLayersTakeOneScaleFactor) {
    Clip video = videoLayer("V");
    video.params[kParamScale].v = 1.5f;
    Clip text = textLayer("T");
    Timeline t = timelineWith({video, text});
    LayerOverridesMap m;
    for (const char* name : {"V", "T"})
        m[clipNamed(t, name)->id].props = {{"scaleX", kOverrideMultiply, 2}, {"scaleY", kOverrideMultiply, 3}};
    Timeline copy = t;
    applyLayerOverrides(copy, 0, m, nullptr);
    EXPECT_FLOAT_EQ(clipNamed(copy, "V")->params[kParamScale].v, 3);  // 1.5 x 2, not x 2 x 3
    EXPECT_FLOAT_EQ(clipNamed(copy, "T")->gfx->xf.scaleX.v, 2);
    EXPECT_FLOAT_EQ(clipNamed(copy, "T")->gfx->xf.scaleY.v, 3);
    // A scaleY alone, or one that sets, still applies.
    m[clipNamed(t, "V")->id].props = {{"scaleY", kOverrideMultiply, 3}, {"scaleX", kOverrideAdd, 1},
                                      {"scaleY", kOverrideSet, 0.5f}};
    // The copy is taken again from t so that the 3 written by the first pass does not become the
    // new base. Whatever the first two entries make of 1.5, the final set leaves 0.5.
    copy = t;
    applyLayerOverrides(copy, 0, m, nullptr);
    EXPECT_FLOAT_EQ(clipNamed(copy, "V")->params[kParamScale].v, 0.5f);
}

// Unknown names and non-finite values share one message and change nothing. The log is bounded as
// well, because a script can name any number of missing properties on each frame.
TEST(LayerOverrides, NoPropertyLinesAreBoundedPerEvaluation) {
    Timeline t = timelineWith({videoLayer("Clip")});
    const int id = t.tracks[0].clips[0].id;
    LayerOverridesMap m;
    m[id].props = {{"foo", kOverrideSet, 1}, {"opacity", kOverrideSet, NAN},
                   {"opacity", kOverrideMultiply, std::numeric_limits<float>::infinity()}};
    std::string log;
    applyLayerOverrides(t, 0, m, &log);
    EXPECT_EQ(log, "Clip: no property 'foo'\nClip: no property 'opacity'\nClip: no property 'opacity'\n");
    // The NaN set and the infinite multiply were both dropped, so the opacity is still 1.
    EXPECT_FLOAT_EQ(t.tracks[0].clips[0].params[kParamOpacity].v, 1);

    // These join the three bad entries above, whose lines take 80 characters. The lines for
    // missing0 to missing9 add 29 each, making 370, and the 30 of missing10 reach 400. Unbounded,
    // the 200 lines would run to thousands of characters.
    for (int i = 0; i < 200; ++i) m[id].props.push_back({"missing" + std::to_string(i), kOverrideSet, 1});
    log.clear();
    applyLayerOverrides(t, 0, m, &log);
    EXPECT_GE(log.size(), 400u);
    // The line that crosses the mark is kept whole, so the log may overshoot by less than one
    // line; the longest line here is 31 characters.
    EXPECT_LT(log.size(), 400u + 40u);  // stops once 400 characters are there
    applyLayerOverrides(t, 0, m, nullptr);  // no log: nothing to bound
}

// The two kinds that accept a text store it in different places: a text layer in its graphics, a
// caption in the clip itself. A shape also has a graphics text field, which must stay as it was.
TEST(LayerOverrides, TextReplacementOnTextAndCaptionClipsOnly) {
    Clip caption;
    caption.caption = true;
    caption.name = "cap";
    caption.length = 10;
    caption.text = "old";
    Clip shape = shapeLayer("S", 1);
    Clip video = videoLayer("V");
    Timeline t = timelineWith({textLayer("T"), caption, shape, video});
    LayerOverridesMap m;
    for (const char* name : {"T", "cap", "S", "V"}) {
        LayerOverrides& o = m[clipNamed(t, name)->id];
        o.hasText = true;
        o.text = "new";
    }
    // Saved before the call, since the overrides are applied to t itself here and not to a copy.
    const Graphics shapeBefore = *clipNamed(t, "S")->gfx;
    applyLayerOverrides(t, 0, m, nullptr);
    EXPECT_EQ(clipNamed(t, "T")->gfx->text.text, "new");
    EXPECT_EQ(clipNamed(t, "cap")->text, "new");
    EXPECT_EQ(clipNamed(t, "S")->gfx->text.text, shapeBefore.text.text);
    EXPECT_TRUE(clipNamed(t, "V")->text.empty());
}

// A text longer than a layer holds, from each road a script's text takes:
// JavaScript's result, Python's output and CSS content, and an entry made
// by hand. Each is cut to the bound on the text layer and on the caption,
// with one line for the frame; a text within the bound says nothing.
TEST(LayerOverrides, TextsLongerThanALayerHoldsAreCutWithTheFramesMessage) {
    const std::string held(kTextLayerMostChars, 'a');
    // The first character past the bound takes two bytes in UTF-8. A cut one byte too late would
    // leave half of it at the end, and the comparisons with held would fail.
    const std::string longer = held + "\xC3\xA9 and more";
    Clip caption;
    caption.caption = true;
    caption.name = "Cap";
    caption.length = 10;
    Timeline t = timelineWith({textLayer("Title"), caption});
    const int title = clipNamed(t, "Title")->id, cap = clipNamed(t, "Cap")->id;
    // One entry carries an empty "set" and the other has none, and both must still deliver their
    // text.
    const std::string results = "[" + json{{"id", title}, {"set", json::object()}, {"text", longer}}.dump() + "," +
                                json{{"id", cap}, {"text", longer}}.dump() + "]";
    std::vector<std::pair<const char*, LayerOverridesMap>> maps;
    LayerOverridesMap js;
    readScriptResults(json::parse(results), js);
    maps.push_back({"JavaScript result", js});
    // Python output has one more array level than a JavaScript result: the outer array lists
    // frames, so wrapping the same results makes a run of one frame.
    const std::vector<LayerOverridesMap> python = readPythonOutput("[" + results + "]");
    ASSERT_EQ(python.size(), 1u);
    maps.push_back({"Python output", python[0]});
    CssSheet sheet;
    sheet.parse("text { content: \"" + longer + "\" } caption { content: \"" + longer + "\" }");
    maps.push_back({"CSS content", sheet.evaluate(t, 0, nullptr)});
    LayerOverridesMap byHand;
    // Filling the fields directly bypasses setOverrideText, so the map still holds the full text
    // when it is applied. This checks that applyLayerOverrides enforces the bound itself and does
    // not rely on the readers having cut the text.
    byHand[title].hasText = byHand[cap].hasText = true;
    byHand[title].text = byHand[cap].text = longer;
    maps.push_back({"an entry made by hand", byHand});
    for (const auto& [road, m] : maps) {
        SCOPED_TRACE(road);
        ASSERT_EQ(m.count(title), 1u);
        if (std::string(road) != "an entry made by hand") {
            // The map itself holds no more than a layer does.
            EXPECT_TRUE(m.at(title).textCut);
            EXPECT_EQ(m.at(title).text.size(), held.size());
        }
        Timeline out = t;
        std::string log;
        applyLayerOverrides(out, 0, m, &log);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of this length,
        // as EXPECT_EQ would.
        EXPECT_TRUE(clipNamed(out, "Title")->gfx->text.text == held);
        EXPECT_TRUE(clipNamed(out, "Cap")->text == held);
        EXPECT_EQ(log,
                  "Title: text cut to its first 100,000 characters, the most a layer holds\n"
                  "Cap: text cut to its first 100,000 characters, the most a layer holds\n");
    }
    LayerOverridesMap fits;
    // The bound is inclusive: a text of exactly kTextLayerMostChars is kept whole, is not marked
    // as cut and logs nothing.
    setOverrideText(fits[title], held);
    EXPECT_FALSE(fits[title].textCut);
    std::string log;
    applyLayerOverrides(t, 0, fits, &log);
    EXPECT_TRUE(clipNamed(t, "Title")->gfx->text.text == held);
    EXPECT_EQ(log, "");
}

// The value a script reads is the clip's own value, then the CSS map, then the JavaScript map. For
// scaleX that is 2 x 10 + 1 = 21; the other order would give (2 + 1) x 10 = 30. A CSS "scale"
// reaches both axes, so scaleY is 3 x 10 = 30.
TEST(LayerOverrides, ScriptPropertyValueWithScaleAliases) {
    Clip text = textLayer("T");
    text.gfx.write().xf.scaleX.v = 2;
    text.gfx.write().xf.scaleY.v = 3;
    Timeline t = timelineWith({text});
    const Clip& c = *clipNamed(t, "T");
    LayerOverridesMap css, js;
    css[c.id].props = {{"scale", kOverrideMultiply, 10}, {"opacity", kOverrideSet, 0.5f}};
    js[c.id].props = {{"scaleX", kOverrideAdd, 1}, {"opacity", kOverrideAdd, 0.25f}};
    bool found = false;
    EXPECT_FLOAT_EQ(scriptPropertyValue(t, c, "scaleX", 0, &css, &js, &found), 21);
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(scriptPropertyValue(t, c, "scaleY", 0, &css, &js, &found), 30);  // "scaleX" is not "scaleY"
    EXPECT_FLOAT_EQ(scriptPropertyValue(t, c, "scale", 0, &css, &js, &found), 21);    // "scaleX" also counts for "scale"
    // The CSS set gives 0.5 and the JavaScript add makes it 0.75. The next two lines drop one map
    // and then both, so a null map counts as no overrides.
    EXPECT_FLOAT_EQ(scriptPropertyValue(t, c, "opacity", 0, &css, &js, &found), 0.75f);
    EXPECT_FLOAT_EQ(scriptPropertyValue(t, c, "opacity", 0, &css, nullptr, &found), 0.5f);
    EXPECT_FLOAT_EQ(scriptPropertyValue(t, c, "opacity", 0, nullptr, nullptr, &found), 1);
    // The return value means nothing for an unknown name; found is what tells the caller.
    scriptPropertyValue(t, c, "nothing", 0, &css, &js, &found);
    EXPECT_FALSE(found);
}

// Ids are converted to integers, so 4.9 joins entry 4 and true becomes 1. Ids beyond the int
// range, objects without an id and elements that are not objects leave no entry, which is why two
// remain.
TEST(LayerOverrides, ReadScriptResults) {
    LayerOverridesMap out;
    readScriptResults(json::parse(R"([
        {"id": 4, "set": {"x": 1, "y": 2.5, "big": 18446744073709551615, "s": "no", "n": null, "b": true},
               "add": {"rotation": -3}, "text": "Hi"},
        {"id": 4.9, "add": {"opacity": 0.5}, "text": 5},
        {"id": true, "set": {"x": 7}},
        {"id": 1e300, "set": {"x": 1}},
        {"id": -1e300, "set": {"x": 1}},
        {"id": 3000000000, "set": {"x": 1}},
        {"id": -3000000000, "set": {"x": 1}},
        {"set": {"x": 1}},
        "stray", 12
    ])"), out);
    ASSERT_EQ(out.size(), 2u);
    const LayerOverrides& four = out[4];
    // Entry 4 gets big, x and y from "set", then rotation from "add", then opacity from the object
    // with id 4.9. The string and the null are skipped like the boolean.
    ASSERT_EQ(four.props.size(), 5u);
    EXPECT_EQ(four.props[0].path, "big");  // keys in byte order; the boolean is skipped
    EXPECT_FLOAT_EQ(four.props[0].value, 1.8446744e19f);
    EXPECT_EQ(four.props[1].path, "x");
    EXPECT_EQ(four.props[2].path, "y");
    EXPECT_FLOAT_EQ(four.props[2].value, 2.5f);
    EXPECT_EQ(four.props[3].path, "rotation");
    EXPECT_EQ(four.props[3].mode, kOverrideAdd);
    EXPECT_EQ(four.props[4].path, "opacity");
    EXPECT_TRUE(four.hasText);
    // The second object for this id has the number 5 as its text, which is ignored and does not
    // erase the earlier string.
    EXPECT_EQ(four.text, "Hi");
    ASSERT_EQ(out[1].props.size(), 1u);
    EXPECT_FLOAT_EQ(out[1].props[0].value, 7);

    LayerOverridesMap none;
    // A top-level value that is not an array reads as no results instead of raising an error.
    readScriptResults(json::object({{"id", 1}}), none);
    EXPECT_TRUE(none.empty());
    // Unlike an id out of range, an id of the wrong type is an error, reported with the JSON
    // library's own message.
    for (const char* bad : {R"([{"id": "4"}])", R"([{"id": null}])", R"([{"id": [1]}])"}) {
        try {
            readScriptResults(json::parse(bad), none);
            ADD_FAILURE() << bad;
        } catch (const json::type_error& e) {
            EXPECT_NE(std::string(e.what()).find("type must be number, but is "), std::string::npos) << e.what();
        }
    }
}

}  // namespace

TEST(LayerOverrides, ScriptResultsAreReadWithinTheirBounds) {
    const auto zeros = [](int count) {
        std::string text = "[0";
        for (int i = 1; i < count; ++i) text += ",0";
        return text + "]";
    };
    // The result form reads as plain JSON.
    const nlohmann::json plain = parseScriptResult(R"([{"id": 1, "set": {"x": 2}, "add": {}}])", 10, 0);
    EXPECT_EQ(plain[0]["set"]["x"], 2);
    // A deadline is a point on the steadySeconds clock, and 0 means there is none. This one lies a
    // minute ahead, so the array is read to its end.
    EXPECT_EQ(parseScriptResult(zeros(10000), kScriptResultValues, steadySeconds() + 60).size(), 10000u);
    struct Case {
        std::string text;
        size_t values;
        double deadline;
        const char* message;
    };
    // Each case breaks one bound. The five million brackets must be stopped by the depth check
    // while parsing, since building or freeing such a tree recursively could exhaust the stack.
    const Case cases[] = {
        {std::string(5000000, '[') + std::string(5000000, ']'), kScriptResultValues, 0,
         "the result is nested deeper than 64 levels"},
        {zeros(20), 10, 0, "the result holds more than 10 values"},
        {zeros(10000), kScriptResultValues, steadySeconds() - 1,
         "reading the result took longer than the frame's time limit"},
    };
    for (const Case& c : cases) {
        try {
            parseScriptResult(c.text, c.values, c.deadline);
            ADD_FAILURE() << "read: " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(LayerOverrides, OneLongTokenStopsAtTheDeadlineAndIsQuotedOnlyByItsStart) {
    // Each a single value: the count of values never reaches a clock check.
    const std::string number = "[" + std::string(4 << 20, '7') + "]";
    // A number, an object key and a run of blanks, each about four million characters long. The
    // clock must therefore also be checked while characters are consumed, not just between values.
    const std::vector<std::string> tokens = {
        number,
        "[{\"" + std::string(4 << 20, 'k') + "\":1}]",
        std::string(4 << 20, ' ') + "[]",
    };
    for (const std::string& text : tokens) {
        try {
            parseScriptResult(text, kScriptResultValues, steadySeconds() - 1);
            ADD_FAILURE() << "read a token of " << text.size() << " bytes after the deadline";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), kScriptResultTooLate);
        }
    }
    // Read whole, the number overflows; the message quotes only its start.
    try {
        // With no deadline the number is read to its end and is too large for a double. Quoting
        // the token in full would put four megabytes into the message, so its length is limited.
        parseScriptResult(number, kScriptResultValues, 0);
        ADD_FAILURE() << "an overflowing number was read";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_LE(what.size(), 210u);
        EXPECT_NE(what.find("number overflow parsing '7777777777"), std::string::npos) << what.substr(0, 300);
    }
    // Short messages stay the library's own.
    EXPECT_THROW(parseScriptResult("[1,", kScriptResultValues, 0), nlohmann::json::parse_error);
}

// An output file past kPythonResultBytes (long texts on every frame) is
// refused unread, with a message; a small one is read.
TEST(LayerOverrides, PythonOutputFilePastItsBoundIsRefusedUnread) {
    test_support::TempFolder folder;
    const std::string path = folder.file("out.json").string();
    {
        // The inner block closes the stream, which flushes the text to disk before the file is
        // read below.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << R"([[{"id": 3, "set": {"x": 4}}]])";
    }
    const std::vector<LayerOverridesMap> frames = readPythonOutputFile(path);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].count(3), 1u);
    // The same frames followed by a hole in the file up to one byte past the
    // bound: no disk needed to make it.
    std::filesystem::resize_file(path, kPythonResultBytes + 1);
    try {
        // The refusal has to come from the file's size. Parsing would meet the zero bytes after
        // the array and throw the library's parse_error, which is not a std::runtime_error and
        // would escape the catch below.
        readPythonOutputFile(path);
        ADD_FAILURE() << "an output past the bound was read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the result is larger than 256 MiB");
    }
}

// The text holds kPythonMaxFrames + 10 frames, and the surplus is dropped without an error. The
// first frame is an object instead of an array, yet it still counts as a frame.
TEST(LayerOverrides, PythonOutputKeepsTheFramesARunCanHave) {
    std::string text = "[{}";
    for (int64_t i = 1; i < kPythonMaxFrames + 10; ++i) text += ",[]";
    text += "]";
    EXPECT_EQ(readPythonOutput(text).size(), size_t(kPythonMaxFrames));
    EXPECT_EQ(readPythonOutput("null").size(), 0u);
    const auto frames = readPythonOutput(R"([[], [{"id": 3, "set": {"x": 4}}]])");
    ASSERT_EQ(frames.size(), 2u);
    // A frame's place in the outer array is its index, so an empty frame must be kept; dropping it
    // would move the override for clip 3 from frame 1 to frame 0.
    EXPECT_TRUE(frames[0].empty());
    ASSERT_EQ(frames[1].at(3).props.size(), 1u);
    EXPECT_FLOAT_EQ(frames[1].at(3).props[0].value, 4.0f);
    // Nesting that is too deep is reported as a std::runtime_error, while broken JSON on the next
    // line keeps the library's parse_error.
    EXPECT_THROW(readPythonOutput(std::string(100000, '[') + std::string(100000, ']')), std::runtime_error);
    EXPECT_THROW(readPythonOutput("[{"), nlohmann::json::parse_error);
}
