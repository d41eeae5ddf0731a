// The example table and the reference texts: rows per language in order,
// inserting an example, and the reference of each key.
#include "scripting/script_examples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names come back in the order scriptExamplesOf gives its pointers, so comparing the whole vector
// checks both which rows a language has and their order. A language with no rows gives an empty
// vector.
std::vector<std::string> namesOf(const std::string& language) {
    std::vector<std::string> names;
    for (const ScriptExample* e : scriptExamplesOf(language)) names.push_back(e->name);
    return names;
}

// The five css, four js and three py names add up to the twelve rows, so a new row changes both
// the count and one of these lists.
TEST(ScriptExamples, RowsPerLanguageInTableOrder) {
    ASSERT_EQ(scriptExamples().size(), 12u);
    EXPECT_EQ(namesOf("css"), (std::vector<std::string>{"Fade and rise every text layer", "Pulse a layer by name",
                                                        "Colour cycle (class)", "Spin shapes, staggered",
                                                        "Typewriter text"}));
    EXPECT_EQ(namesOf("js"), (std::vector<std::string>{"Orbit around the centre", "Wiggle like an expression",
                                                       "Counter text", "Follow a null (bounce)"}));
    EXPECT_EQ(namesOf("py"), (std::vector<std::string>{"Sine wave of layers", "Data driven bars",
                                                       "Random positions per frame"}));
    EXPECT_TRUE(scriptExamplesOf("lua").empty());
}

// The openings follow the table: entries 0 to 4 are css, 5 to 8 js and 9 to 11 py. The loop is
// bounded by the table's size and not by the array's, so the array needs one entry for each row,
// in the same order.
TEST(ScriptExamples, SourcesOpenWithTheirCommentAndEndWithANewline) {
    const char* openings[] = {
        "/* every text layer fades in and rises when it starts */\n",
        "/* a layer called \"Logo\" breathes forever */\n",
        "/* layers with the class \"hot\" (Layer > Classes) change colour */\n",
        "shape { animation: spin 4s linear infinite; }\n",
        "#title {\n",
        "// every shape layer circles the middle of the composition\n",
        "// animate(layer, t) runs for every layer\n",
        "// a text layer called \"Counter\" counts from 0 to 1000\n",
        "// the layer \"Ball\" bounces; layers parented to it follow\n",
        "# every layer with the class 'wave' moves on a sine wave\n",
        "# shape layers grow to values (e.g. from a CSV you read here)\n",
        "# animate(layer, t) runs for every layer; random is seeded by the frame\n",
    };
    for (size_t i = 0; i < scriptExamples().size(); ++i) {
        const std::string& source = scriptExamples()[i].source;
        // With a start position of 0, rfind can match only at the very beginning, so a result of 0
        // means that the source starts with this text. Anything else gives npos, without a search
        // through the rest.
        EXPECT_EQ(source.rfind(openings[i], 0), 0u) << scriptExamples()[i].name;
        EXPECT_EQ(source.back(), '\n') << scriptExamples()[i].name;
    }
    // Row 3 is compared in full, which pins its later lines as well as its opening.
    EXPECT_EQ(scriptExamples()[3].source,
              "shape { animation: spin 4s linear infinite; }\n"
              "shape.slow { animation-duration: 8s; }\n"
              "@keyframes spin { to { transform: rotate(360deg); } }\n");
}

// Three states of the script matter: empty gets no leading newline, an unfinished last line gets
// one before the example, and a finished line gets no second one.
TEST(ScriptExamples, InsertingAddsANewlineOnlyWhenNeeded) {
    const ScriptExample& example = scriptExamples()[5];
    struct Case {
        std::string before;
        std::string after;
    } cases[] = {
        {"", example.source},
        {"var a = 1;", "var a = 1;\n" + example.source},
        {"var a = 1;\n", "var a = 1;\n" + example.source},
    };
    for (const Case& c : cases) {
        // appendScriptExample changes the string it is given, so each case works on its own copy
        // and c.before stays usable in the failure message.
        std::string script = c.before;
        appendScriptExample(script, example);
        EXPECT_EQ(script, c.after) << c.before;
    }
}

TEST(ScriptExamples, ReferenceTextsByKey) {
    const std::string css = scriptHelpText("css");
    const std::string js = scriptHelpText("js");
    const std::string py = scriptHelpText("py");
    EXPECT_EQ(css.rfind("Selectors: text, shape, null, video, image, comp, adjustment, caption, layer / *,\n", 0), 0u);
    // The newlines at both ends of the searched text make it match a whole line, not a part of a
    // longer one.
    EXPECT_NE(css.find("\n  --text.fill.r: 0.5;  --shape0.trimEnd: 40;  --mask0.feather: 20;\n"), std::string::npos);
    EXPECT_EQ(js.rfind("Define update(t) (runs every frame) and / or animate(layer, t) (runs for every layer).\n", 0),
              0u);
    EXPECT_EQ(py.rfind("Define update(t) and / or animate(layer, t), as in JavaScript (module: math, random).\n", 0),
              0u);
    // Line counts, and no newline after the last line.
    auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n') + 1; };
    // The last line has no newline of its own, so lines adds one: 12 lines here means 11 newlines
    // in the text.
    EXPECT_EQ(lines(css), 12);
    EXPECT_EQ(lines(js), 9);
    EXPECT_EQ(lines(py), 8);
    EXPECT_NE(css.back(), '\n');
    // Cuts out what follows the last newline, which is the whole last line.
    EXPECT_EQ(std::string(scriptHelpText("py")).substr(py.rfind('\n') + 1),
              "the preview uses the result when it is ready. Needs Python 3 installed.");
    // Any other key gives the Python reference.
    EXPECT_EQ(std::string(scriptHelpText("lua")), py);
    EXPECT_EQ(std::string(scriptHelpText("")), py);
    // A null key must reach the same fallback as an unknown one, so the lookup has to cope with
    // null before it compares any text.
    EXPECT_EQ(std::string(scriptHelpText(nullptr)), py);
}

}  // namespace
