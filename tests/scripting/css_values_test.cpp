// The value readers of the sheet: splitters, numbers, times, timing functions
// and the animation shorthand with its longhands.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/css_sheet.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(CssValues, SplittersKeepQuotesAndParenthesesTogether) {
    // The list splitter returns one empty piece for empty text, while the token splitter below
    // returns none for blank text. Callers cannot treat the two alike.
    EXPECT_EQ(splitCssList("", ','), Pieces{""});
    // Empty pieces are kept, also after a trailing separator, so positions in comma lists stay
    // aligned. Surrounding spaces are kept as well, and trimming is left to the caller.
    EXPECT_EQ(splitCssList("a,,b", ','), (Pieces{"a", "", "b"}));
    EXPECT_EQ(splitCssList("a,", ','), (Pieces{"a", ""}));
    // The apostrophe inside the double quotes opens nothing: a quoted run ends only at the kind of
    // quote that began it. Otherwise z would be swallowed too.
    EXPECT_EQ(splitCssList("f(1,2), 'x,y', \"p,'q\" ,z", ','), (Pieces{"f(1,2)", " 'x,y'", " \"p,'q\" ", "z"}));
    EXPECT_EQ(splitCssList("a) , b", ','), (Pieces{"a) ", " b"}));  // depth never goes below 0
    EXPECT_EQ(splitCssList("f((a,b),c),d", ','), (Pieces{"f((a,b),c)", "d"}));
    EXPECT_EQ(splitCssList("'unclosed, still one", ','), Pieces{"'unclosed, still one"});

    // The spaces after the commas lie inside parentheses, so the whole curve remains one token.
    EXPECT_EQ(splitCssTokens("cubic-bezier(.2, 1, .3, 1) 2s"), (Pieces{"cubic-bezier(.2, 1, .3, 1)", "2s"}));
    EXPECT_EQ(splitCssTokens("  'a b'\t\"c d\"  e\n"), (Pieces{"'a b'", "\"c d\"", "e"}));
    EXPECT_TRUE(splitCssTokens(" \t ").empty());
}

TEST(CssValues, NumbersUnitsAndTimes) {
    struct Case {
        const char* text;
        bool reads;
        float number;
        const char* unit;
    };
    const Case cases[] = {
        {"1e3", true, 1000, ""}, {".5", true, 0.5f, ""},   {"-2", true, -2, ""},  {" 50 % ", true, 50, "%"},
        {"10PX", true, 10, "px"}, {"2.5 Em", true, 2.5f, "em"}, {"x", false, 0, ""}, {"px", false, 0, ""},
    };
    for (const Case& c : cases) {
        // The seeds 7 and "?" are values no row expects, so a reader that fails without writing
        // the number would show up as 7 instead of 0.
        float n = 7;
        std::string unit = "?";
        EXPECT_EQ(parseNumberUnit(c.text, n, unit), c.reads) << c.text;
        EXPECT_FLOAT_EQ(n, c.number) << c.text;  // 0 when nothing reads
        // The unit is compared only after a successful read, so its content after a failure is
        // left open.
        if (c.reads) {
            EXPECT_EQ(unit, c.unit) << c.text;
        }
    }
    float kept = 7;
    std::string unit;
    EXPECT_FALSE(parseNumberUnit("  ", kept, unit));
    EXPECT_FLOAT_EQ(kept, 7);  // an empty text leaves the number alone

    EXPECT_FLOAT_EQ(parseCssTime("250ms"), 0.25f);
    EXPECT_FLOAT_EQ(parseCssTime("250MS"), 0.25f);
    EXPECT_FLOAT_EQ(parseCssTime("2"), 2);
    EXPECT_FLOAT_EQ(parseCssTime("2s"), 2);
    // Only ms is scaled, by a thousandth. Any other unit leaves the number as seconds, so 3min
    // reads as 3.
    EXPECT_FLOAT_EQ(parseCssTime("3min"), 3);
    EXPECT_FLOAT_EQ(parseCssTime("x"), 0);
}

// Checks both which fields a timing function sets and which it leaves alone: the curve forms do
// not touch steps or position, and the step forms do not touch the four curve values.
TEST(CssValues, TimingFunctions) {
    struct Case {
        const char* text;
        TimingKind kind;
        float x1, y1, x2, y2;
        int steps;
        StepPosition position;
    };
    using K = TimingKind;
    using P = StepPosition;
    // Each starts from a record with steps 9, JumpBoth and curve 9, 9, 9, 9,
    // so what a function leaves unchanged shows.
    const Case cases[] = {
        {"linear", K::CubicBezier, 0, 0, 1, 1, 9, P::JumpBoth},
        {" EASE ", K::CubicBezier, 0.25f, 0.1f, 0.25f, 1, 9, P::JumpBoth},
        {"ease-in", K::CubicBezier, 0.42f, 0, 1, 1, 9, P::JumpBoth},
        {"ease-out", K::CubicBezier, 0, 0, 0.58f, 1, 9, P::JumpBoth},
        {"ease-in-out", K::CubicBezier, 0.42f, 0, 0.58f, 1, 9, P::JumpBoth},
        {"step-start", K::Steps, 9, 9, 9, 9, 1, P::JumpStart},
        {"step-end", K::Steps, 9, 9, 9, 9, 1, P::JumpEnd},
        {"cubic-bezier(.1, .2)", K::CubicBezier, 0.1f, 0.2f, 1, 1, 9, P::JumpBoth},
        {"cubic-bezier(2, -1, -3, 5)", K::CubicBezier, 2, -1, -3, 5, 9, P::JumpBoth},
        {"cubic-bezier(a, .5, .5, .5, 9", K::CubicBezier, 0, 0.5f, 0.5f, 0.5f, 9, P::JumpBoth},
        {"cubic-bezier(", K::CubicBezier, 0, 0, 1, 1, 9, P::JumpBoth},
        {"steps(0)", K::Steps, 9, 9, 9, 9, 1, P::JumpEnd},
        {"steps(1)", K::Steps, 9, 9, 9, 9, 1, P::JumpEnd},
        {"steps(4, START)", K::Steps, 9, 9, 9, 9, 4, P::JumpStart},
        {"steps(4, jump-start)", K::Steps, 9, 9, 9, 9, 4, P::JumpStart},
        {"steps(4,end)", K::Steps, 9, 9, 9, 9, 4, P::JumpEnd},
        {"steps(4, jump-none)", K::Steps, 9, 9, 9, 9, 4, P::JumpNone},
        {"steps(4, jump-both)", K::Steps, 9, 9, 9, 9, 4, P::JumpBoth},
        {"steps(3, sideways)", K::Steps, 9, 9, 9, 9, 3, P::JumpEnd},
        {"steps(-5)", K::Steps, 9, 9, 9, 9, 1, P::JumpEnd},
        // A huge count saturates instead of wrapping.
        {"steps(99999999999999999999)", K::Steps, 9, 9, 9, 9, INT_MAX, P::JumpEnd},
        {"steps(4.7)", K::Steps, 9, 9, 9, 9, 4, P::JumpEnd},
    };
    // Missing curve arguments come from 0, 0, 1, 1, so "cubic-bezier(.1, .2)" ends in 1, 1. An
    // unreadable argument is 0, a fifth is ignored, and the closing parenthesis may be absent.
    // Step counts are cut to whole numbers and raised to at least 1: 4.7 gives 4 and -5 gives 1. A
    // missing or unknown position is set to JumpEnd, replacing the JumpBoth seeded here.
    for (const Case& c : cases) {
        TimingFunction f;
        f.kind = K::Steps;
        f.x1 = f.y1 = f.x2 = f.y2 = 9;
        f.steps = 9;
        f.position = P::JumpBoth;
        ASSERT_TRUE(parseTimingFunction(c.text, f)) << c.text;
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_FLOAT_EQ(f.x1, c.x1) << c.text;
        EXPECT_FLOAT_EQ(f.y1, c.y1) << c.text;
        EXPECT_FLOAT_EQ(f.x2, c.x2) << c.text;
        EXPECT_FLOAT_EQ(f.y2, c.y2) << c.text;
        EXPECT_EQ(f.steps, c.steps) << c.text;
        EXPECT_EQ(f.position, c.position) << c.text;
    }
    // A refused text must leave the record as it was: steps keeps the 5 set here and x1 its
    // default of 0.25. The longhand reader relies on this when it skips an unreadable item. A
    // function name without its parenthesis is refused, and so is a keyword with one.
    for (const char* bad : {"", "bounce", "cubic-bezier", "step", "linear()"}) {
        TimingFunction f;
        f.steps = 5;
        EXPECT_FALSE(parseTimingFunction(bad, f)) << bad;
        EXPECT_EQ(f.steps, 5) << bad;
        EXPECT_FLOAT_EQ(f.x1, 0.25f) << bad;
    }
}

// The sheet is needed because its keyframe names influence how a shorthand token is read. By
// default it is empty, so no name is known.
std::vector<CssAnimation> animationsOf(const CssDeclarationMap& d, const std::string& sheetText = "") {
    CssSheet sheet;
    sheet.parse(sheetText);
    return parseAnimationShorthand(d, sheet);
}

TEST(CssValues, ShorthandTokensInTheirOrder) {
    // The first time is the duration and each later one overwrites the delay, so the delay ends as
    // 3 and not 1.
    std::vector<CssAnimation> a = animationsOf({{"animation", "spin 2s 1s 3s"}});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].name, "spin");
    EXPECT_FLOAT_EQ(a[0].duration, 2);
    EXPECT_FLOAT_EQ(a[0].delay, 3);

    // Keywords and units are read in any case, but the name keeps its capital, as keyframe names
    // are stored by case. Infinite repetition is stored as the large finite count 1e9.
    a = animationsOf({{"animation", "Fade 500MS -250ms EASE-IN infinite alternate-reverse both"}});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].name, "Fade");
    EXPECT_FLOAT_EQ(a[0].duration, 0.5f);
    EXPECT_FLOAT_EQ(a[0].delay, -0.25f);
    EXPECT_FLOAT_EQ(a[0].timing.x1, 0.42f);
    EXPECT_FLOAT_EQ(a[0].iterations, 1e9f);
    EXPECT_EQ(a[0].direction, AnimationDirection::AlternateReverse);
    EXPECT_EQ(a[0].fill, FillMode::Both);

    a = animationsOf({{"animation", "fade 1s, none 2s"}});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].name, "fade");

    // "none" after a name resets the fill; a first "none" becomes the name.
    a = animationsOf({{"animation", "x forwards none 1s"}});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].fill, FillMode::None);
    EXPECT_TRUE(animationsOf({{"animation", "none"}}).empty());
    EXPECT_TRUE(animationsOf({{"animation", " NONE "}, {"animation-duration", "2s"}}).empty());

    a = animationsOf({{"animation", "a 1s ease-in paused"}});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FLOAT_EQ(a[0].timing.x1, 0.42f);
    // x2 separates ease-in from ease-in-out, which has the same x1 of 0.42 but an x2 of 0.58.
    EXPECT_FLOAT_EQ(a[0].timing.x2, 1.0f);

    // A bare number is normally the iteration count, which leaves this entry without a name, and
    // it is dropped. If the sheet has a keyframe list called 2, as in the next call, the token
    // becomes the name and the count stays at 1.
    EXPECT_TRUE(animationsOf({{"animation", "2 1s"}}).empty());
    a = animationsOf({{"animation", "2 1s"}}, "@keyframes 2 { to { opacity: 0 } }");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].name, "2");
    EXPECT_FLOAT_EQ(a[0].iterations, 1);
    a = animationsOf({{"animation", "x 1s 2.5 steps(3, start) reverse"}});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FLOAT_EQ(a[0].iterations, 2.5f);
    EXPECT_EQ(a[0].timing.kind, TimingKind::Steps);
    EXPECT_EQ(a[0].timing.steps, 3);
    EXPECT_EQ(a[0].direction, AnimationDirection::Reverse);
    // Each word that is no known keyword replaces the name, so the last one wins.
    a = animationsOf({{"animation", "first second 1s"}});
    EXPECT_EQ(a[0].name, "second");
}

TEST(CssValues, LonghandsRefineTheShorthand) {
    // The name list sets how many animations there are. The first keeps the 1s from the shorthand,
    // while the added second one starts from defaults, with duration 0.
    std::vector<CssAnimation> a = animationsOf({{"animation", "a 1s"}, {"animation-name", "b, c"}});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].name, "b");
    EXPECT_FLOAT_EQ(a[0].duration, 1);
    EXPECT_EQ(a[1].name, "c");
    EXPECT_FLOAT_EQ(a[1].duration, 0);

    // A longhand list shorter than the animations is repeated, so the single 5s replaces both
    // durations.
    a = animationsOf({{"animation", "a 1s, b 2s"}, {"animation-duration", "5s"}});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_FLOAT_EQ(a[0].duration, 5);
    EXPECT_FLOAT_EQ(a[1].duration, 5);

    // Items are handed out by index modulo the list length, before the "none" entry is removed. So
    // s counts as index 3: its duration is item 3 % 2 = 1, or 200ms, its iteration count item 3 %
    // 3 = 0, or infinite, and its fill mode item 3, none. Removing "none" first would shift s to
    // index 2 and give it other values.
    a = animationsOf({{"animation-name", " 'Q' , r, none, s"},
                      {"animation-duration", "1s, 200ms"},
                      {"animation-delay", "-1s"},
                      {"animation-timing-function", "LINEAR, nonsense"},
                      {"animation-iteration-count", "infinite, 3, x"},
                      {"animation-direction", "alternate, sideways"},
                      {"animation-fill-mode", "BOTH, forwards, backwards, none"}});
    ASSERT_EQ(a.size(), 3u);  // "none" is dropped
    EXPECT_EQ(a[0].name, "'Q'");
    EXPECT_FLOAT_EQ(a[0].duration, 1);
    EXPECT_FLOAT_EQ(a[1].duration, 0.2f);
    EXPECT_FLOAT_EQ(a[2].duration, 0.2f);  // the fourth entry, s, took item 1
    EXPECT_FLOAT_EQ(a[2].delay, -1);
    EXPECT_FLOAT_EQ(a[0].timing.x1, 0);
    EXPECT_FLOAT_EQ(a[1].timing.x1, 0.25f);  // unreadable: unchanged
    EXPECT_FLOAT_EQ(a[0].iterations, 1e9f);
    EXPECT_FLOAT_EQ(a[1].iterations, 3);
    EXPECT_FLOAT_EQ(a[2].iterations, 1e9f);  // item 3 modulo 3
    EXPECT_EQ(a[0].direction, AnimationDirection::Alternate);
    // "sideways" is no direction, so the default stays, just as with the unreadable timing
    // function.
    EXPECT_EQ(a[1].direction, AnimationDirection::Normal);
    EXPECT_EQ(a[0].fill, FillMode::Both);
    EXPECT_EQ(a[1].fill, FillMode::Forwards);
    EXPECT_EQ(a[2].fill, FillMode::None);

    // Unlike the raw splitter, this trims each piece, but it still keeps the empty one after the
    // last comma. A property that is absent gives an empty list, which lets callers tell it from
    // one that is present but blank.
    EXPECT_EQ(cssPropertyList({{"x", " a , b(1,2) ,"}}, "x"), (Pieces{"a", "b(1,2)", ""}));
    EXPECT_TRUE(cssPropertyList({}, "x").empty());
}

}  // namespace
