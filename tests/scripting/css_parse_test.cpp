// The style sheet parser read through whole sheets: rules, keyframe lists,
// at-rules, selectors, declarations and the messages of what it skips.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/css_sheet.h"

namespace {

// Returns a fresh sheet by value, so nothing carries over between cases. A test about parsing
// twice into the same sheet has to call parse itself.
CssSheet parsed(const std::string& text) {
    CssSheet sheet;
    sheet.parse(text);
    return sheet;
}

// The messages text is compared whole, including the newline that ends each message, so an empty
// string asserts that nothing was reported. The css text doubles as the label of a failing row.
struct SheetCase {
    const char* css;
    size_t rules;
    size_t keyframeLists;
    const char* messages;
};

// The rows fix how far a skip reaches. An unclosed comment swallows the rest silently, while an
// unclosed block drops its own rule, reports it and keeps the rules before it. @font-face ends at
// its own closing brace, so the text rule after it counts, but @import has no block and takes the
// following rule with it. The keyword is matched by case: @KEYFRAMES is reported in its own
// spelling instead of being read as a keyframe list.
TEST(CssParse, SheetsGiveTheirRulesListsAndMessages) {
    const SheetCase cases[] = {
        {"text { opacity: .5 }", 1, 0, ""},
        {"/* a { b: c } */ text { opacity: .5 }", 1, 0, ""},
        {"text { opacity: /* half */ .5 }", 1, 0, ""},
        {"text { opacity: .5 } /* never closed { x: 1 }", 1, 0, ""},
        {"/* everything is a comment", 0, 0, ""},
        {"text { opacity: .5 } stray", 1, 0, "CSS: text after the last rule is ignored\n"},
        {"text { opacity: .5", 0, 0, "CSS: missing '}' after \"text\"\n"},
        {"a { x: 1 } b { opacity: 0", 1, 0, "CSS: missing '}' after \"b\"\n"},
        {"@media screen { text { opacity: 0 } }", 0, 0, "CSS: @media is not supported (ignored)\n"},
        {"@import url(a.css); text { opacity: 0 }", 0, 0, "CSS: @import is not supported (ignored)\n"},
        {"@font-face{src:x} text { opacity: 0 }", 1, 0, "CSS: @font-face is not supported (ignored)\n"},
        {"@KEYFRAMES fade { to { opacity: 0 } }", 0, 0, "CSS: @KEYFRAMES is not supported (ignored)\n"},
        {"@keyframes fade { to { opacity: 0 } } text { animation: fade 1s }", 1, 1, ""},
        {"@-webkit-keyframes fade { to { opacity: 0 } }", 0, 1, ""},
        {"   \n\t ", 0, 0, ""},
        {"{ opacity: 0 }", 1, 0, ""},
    };
    for (const SheetCase& c : cases) {
        const CssSheet sheet = parsed(c.css);
        EXPECT_EQ(sheet.rules.size(), c.rules) << c.css;
        EXPECT_EQ(sheet.keyframes.size(), c.keyframeLists) << c.css;
        EXPECT_EQ(sheet.messages, c.messages) << c.css;
    }
}

TEST(CssParse, ParseStartsFromEmptyAndCountsStyleRulesOnly) {
    CssSheet sheet;
    // This first parse leaves one rule and one message behind. The expectations below hold only if
    // the second parse clears both.
    sheet.parse("a { x: 1 } stray");
    sheet.parse("@keyframes k { to { x: 1 } } @media x { } a { x: 1 } b { y: 2 }");
    ASSERT_EQ(sheet.rules.size(), 2u);
    // The order number advances for style rules and not for at-rules: with a keyframe list and a
    // skipped @media in front, a still gets 0 and b gets 1.
    EXPECT_EQ(sheet.rules[0].order, 0);
    EXPECT_EQ(sheet.rules[1].order, 1);
    EXPECT_EQ(sheet.messages, "CSS: @media is not supported (ignored)\n");
}

TEST(CssParse, KeyframeSelectorsMergeClampAndReport) {
    // The selector "0%, 100%" puts one block at two offsets, so two blocks become three keyframes,
    // sorted as 0, 0.5 and 1. The quotes around the name are not part of the key.
    CssSheet sheet = parsed("@keyframes 'fade' { 0%, 100% { opacity: 0 } 50% { opacity: 1 } }");
    // The count is asserted before the lookup because operator[] would add an empty list under a
    // missing name and hide the failure.
    ASSERT_EQ(sheet.keyframes.count("fade"), 1u);
    // This reference points into sheet, so it must not be read once sheet is assigned again below.
    const CssKeyframes& fade = sheet.keyframes["fade"];
    ASSERT_EQ(fade.size(), 3u);
    EXPECT_FLOAT_EQ(fade[0].offset, 0.0f);
    EXPECT_FLOAT_EQ(fade[1].offset, 0.5f);
    EXPECT_FLOAT_EQ(fade[2].offset, 1.0f);
    EXPECT_EQ(fade[0].declarations.size(), 1u);
    EXPECT_EQ(fade[2].declarations[0].value, "0");

    // Two blocks at the same offset become one keyframe whose declarations keep source order:
    // opacity first, then scale.
    sheet = parsed("@keyframes x { 50% { opacity: 0 } 50% { scale: 2 } }");
    ASSERT_EQ(sheet.keyframes["x"].size(), 1u);
    ASSERT_EQ(sheet.keyframes["x"][0].declarations.size(), 2u);
    EXPECT_EQ(sheet.keyframes["x"][0].declarations[1].name, "scale");

    // An offset below the range is clamped to 0, not rejected.
    sheet = parsed("@keyframes x { -20% { opacity: 0 } }");
    ASSERT_EQ(sheet.keyframes["x"].size(), 1u);
    EXPECT_FLOAT_EQ(sheet.keyframes["x"][0].offset, 0.0f);

    // A selector that cannot be read adds no keyframe, yet the list itself is still stored under
    // its name, empty.
    sheet = parsed("@keyframes x { half { opacity: 0 } }");
    EXPECT_EQ(sheet.messages, "CSS: bad keyframe selector 'half' in @keyframes x\n");
    ASSERT_EQ(sheet.keyframes.count("x"), 1u);
    EXPECT_TRUE(sheet.keyframes["x"].empty());

    // "50", "50px" and "50%" all read as half way; the unit is not examined.
    sheet = parsed("@keyframes u { 50px { a: 1 } TO { b: 2 } From { c: 3 } }");
    // The source order is 50px, TO, From. Sorting by offset moves From, with its declaration c, to
    // the front, and both keywords are accepted in mixed case.
    ASSERT_EQ(sheet.keyframes["u"].size(), 3u);
    EXPECT_EQ(sheet.keyframes["u"][0].declarations[0].name, "c");
    EXPECT_FLOAT_EQ(sheet.keyframes["u"][1].offset, 0.5f);

    // Names keep their case, a later list replaces an earlier one, a list
    // without a name is stored under the empty name.
    sheet = parsed("@keyframes Spin { to { a: 1 } } @keyframes Spin { from { b: 1 } to { c: 1 } } @keyframes { to { d: 1 } }");
    EXPECT_EQ(sheet.keyframes.count("spin"), 0u);
    EXPECT_EQ(sheet.keyframes["Spin"].size(), 2u);
    EXPECT_EQ(sheet.keyframes.count(""), 1u);
    // A name whose opening quote is never closed also ends up under the empty name.
    sheet = parsed("@keyframes \"x { to { a: 1 } }");
    EXPECT_EQ(sheet.keyframes.count(""), 1u);
}

TEST(CssParse, SelectorListsReadEachPieceAndNameParents) {
    // The first two pieces each draw a message but stay in the rule. The message quotes the source
    // spelling, while the stored type, class and id are lower case.
    const CssSheet sheet = parsed("Text .Title, shape > x, #Logo { opacity: 1 }");
    EXPECT_EQ(sheet.messages,
              "CSS: 'Text .Title': layers have no parents in CSS, only type / #name / .class work\n"
              "CSS: 'shape > x': layers have no parents in CSS, only type / #name / .class work\n");
    ASSERT_EQ(sheet.rules.size(), 1u);
    ASSERT_EQ(sheet.rules[0].selectors.size(), 3u);
    const CssSelector& first = sheet.rules[0].selectors[0];
    EXPECT_EQ(first.type, "text");
    EXPECT_EQ(first.classes, std::vector<std::string>{"title"});
    // 1 for the type text plus 10 for the class title: both parts of the reported piece still
    // count.
    EXPECT_EQ(first.specificity, 11);
    EXPECT_EQ(sheet.rules[0].selectors[1].type, "shape");
    EXPECT_EQ(sheet.rules[0].selectors[2].id, "logo");

    // A block with nothing before its brace still gets one selector, with no parts and specificity
    // 0, so code reading selectors[0] finds an entry.
    const CssSheet empty = parsed("{ opacity: 0 }");
    ASSERT_EQ(empty.rules[0].selectors.size(), 1u);
    EXPECT_EQ(empty.rules[0].selectors[0].specificity, 0);
}

// Expected parts are written in lower case, as the parser stores them, and an empty string or list
// means that the part is absent.
struct SelectorCase {
    const char* text;
    const char* type;
    const char* id;
    std::vector<std::string> classes;
    int specificity;
};

// A type weighs 1, a class 10 and an id 100, so "Text.Title#Logo" gives 1 + 10 + 100 = 111. With
// two ids the last one is kept but both are weighed: "layer#a#B" keeps b and scores 201. The star,
// ":hover" and "[x]" add nothing, and reading goes on after the bracket, so "video[x].y" scores
// 11.
TEST(CssParse, SelectorParts) {
    const SelectorCase cases[] = {
        {"Text.Title#Logo", "text", "logo", {"title"}, 111},
        {"#intro", "", "intro", {}, 100},
        {".a.b", "", "", {"a", "b"}, 20},
        {"*", "", "", {}, 0},
        {"", "", "", {}, 0},
        {"text:hover", "text", "", {}, 1},
        {"layer#a#B", "layer", "b", {}, 201},
        {"  shape_2-x.big  ", "shape_2-x", "", {"big"}, 11},
        {"*.x", "", "", {"x"}, 10},
        {"video[x].y", "video", "", {"y"}, 11},
    };
    for (const SelectorCase& c : cases) {
        const CssSelector s = parseCssSelector(c.text);
        EXPECT_EQ(s.type, c.type) << c.text;
        EXPECT_EQ(s.id, c.id) << c.text;
        EXPECT_EQ(s.classes, c.classes) << c.text;
        EXPECT_EQ(s.specificity, c.specificity) << c.text;
    }
}

TEST(CssParse, Declarations) {
    // Only the first colon separates name from value, so "a: b: c" keeps "b: c". Pieces with no
    // colon, no name or no value are dropped, and "color: !important" is one of them, since its
    // value is empty once the marker is removed. Semicolons inside quotes or parentheses do not
    // split. Both color entries survive in source order, so a later stage can let the last one
    // win.
    const std::vector<CssDeclaration> d =
        parseCssDeclarations(" Color: red !IMPORTANT ; color:blue;; a: b: c ; novalue ; x: ; : y ; "
                             "color: !important; content: 'a;b'; t: f(1;2); long: abc!important");
    // Flattening to pairs lets one comparison check names, values, order and count together.
    std::vector<std::pair<std::string, std::string>> got;
    for (const CssDeclaration& x : d) got.emplace_back(x.name, x.value);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"color", "red"},       {"color", "blue"},    {"a", "b: c"},
        {"content", "'a;b'"}, {"t", "f(1;2)"},
        {"long", "abc"},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
