// The CSS value readers: the two splitters, numbers with units, times, timing
// functions and the animation shorthand with its longhands. They run for
// every active layer on every evaluated frame and keep nothing between calls.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "media/components.h"
#include "platform/text_trim.h"
#include "scripting/css_sheet.h"
#include "scripting/css_text.h"

namespace {

// Walks text keeping quotes and parentheses together; a byte for which
// isSeparator holds at depth 0 outside quotes ends a piece.
template <typename IsSeparator, typename Store>
void splitCss(const std::string& text, IsSeparator isSeparator, Store store) {
    std::string piece;
    char quote = 0;
    int depth = 0;
    for (const char c : text) {
        // Inside quotes nothing but the same quote character has a meaning, so "a, b" in double
        // quotes stays one piece and an apostrophe within it does not end it.
        if (quote) {
            piece.push_back(c);
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
            piece.push_back(c);
        } else if (c == '(') {
            ++depth;
            piece.push_back(c);
        } else if (c == ')') {
            // Held at 0 so that a stray ")" cannot make depth negative, which would keep the depth
            // == 0 test below from holding for the separators after it. "a), b" split at commas
            // still gives "a)" and " b".
            depth = std::max(0, depth - 1);
            piece.push_back(c);
        } else if (depth == 0 && isSeparator(c)) {
            store(std::move(piece));
            // A moved-from string has an unspecified value; clearing it gives the next piece a
            // known empty start.
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    // The last piece has no separator after it and is stored even when empty, so an empty text
    // gives one empty piece. parseTimingFunction relies on this when it reads pieces[0].
    store(std::move(piece));
}

// The text between the first "(" and the first ")" after it (to the end
// when there is none).
std::string innerText(const std::string& text) {
    // Both callers have matched a prefix ending in "(", so open is found. For "steps(4, end)" open
    // is 5 and close 12, which takes 6 characters from index 6: "4, end".
    const size_t open = text.find('(');
    const size_t close = text.find(')', open + 1);
    return text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// atoi with saturation: a count beyond the int range becomes its limit.
int saturatedInt(const std::string& text) {
    // strtoll saturates at its own range first, then the clamp narrows to int: "99999999999" gives
    // 2147483647. Text without leading digits gives 0.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Expects trimmed, lower-case text. "end", "jump-end" and unknown words share the JumpEnd
// fallback.
StepPosition stepPositionOf(const std::string& text) {
    if (text == "start" || text == "jump-start") return StepPosition::JumpStart;
    if (text == "jump-none") return StepPosition::JumpNone;
    if (text == "jump-both") return StepPosition::JumpBoth;
    return StepPosition::JumpEnd;
}

void setIterations(CssAnimation& a, const std::string& item) {
    // 1e9 stands for endless, the same number readShorthandToken stores for "infinite", so
    // iterations needs no separate flag.
    a.iterations = item == "infinite" ? 1e9f : static_cast<float>(std::atof(item.c_str()));
}

AnimationDirection directionOf(const std::string& item) {
    if (item == "reverse") return AnimationDirection::Reverse;
    if (item == "alternate") return AnimationDirection::Alternate;
    if (item == "alternate-reverse") return AnimationDirection::AlternateReverse;
    return AnimationDirection::Normal;
}

FillMode fillOf(const std::string& item) {
    if (item == "forwards") return FillMode::Forwards;
    if (item == "backwards") return FillMode::Backwards;
    if (item == "both") return FillMode::Both;
    return FillMode::None;
}

// Entry i takes item (i modulo the item count), lower-cased.
template <typename Apply>
void applyLonghand(const CssDeclarationMap& declarations, const char* property, std::vector<CssAnimation>& animations,
                   Apply apply) {
    const std::vector<std::string> items = cssPropertyList(declarations, property);
    // A property that is not declared leaves what the shorthand set, and the modulo below never
    // divides by zero.
    if (items.empty()) return;
    // Items repeat when there are fewer of them than animations: "1s, 2s" over three entries gives
    // 1s, 2s, 1s. Surplus items are ignored.
    for (size_t i = 0; i < animations.size(); ++i) apply(animations[i], toLower(items[i % items.size()]));
}

// One token of an animation shorthand piece; the first matching test decides.
void readShorthandToken(const std::string& token, const CssSheet& sheet, bool& haveDuration, CssAnimation& a) {
    // Keywords and units are compared in lower case, but the keyframes lookup and the stored name
    // use the token as written, because names keep their case.
    const std::string lower = toLower(token);
    float number = 0;
    std::string unit;
    const bool isNumber = parseNumberUnit(lower, number, unit);
    // The first time is the duration and a later one the delay: "fade 2s 500ms" gives 2 and 0.5. A
    // number without a unit is not a time and can become the iteration count further down.
    if (isNumber && (unit == "s" || unit == "ms")) {
        (haveDuration ? a.delay : a.duration) = parseCssTime(lower);
        haveDuration = true;
    } else if (parseTimingFunction(lower, a.timing)) {
    } else if (lower == "infinite") {
        a.iterations = 1e9f;
    } else if (lower == "normal" || lower == "reverse" || lower == "alternate" || lower == "alternate-reverse") {
        a.direction = directionOf(lower);
    } else if (lower == "none" && !a.name.empty()) {
        // "none" is a fill mode once a name has been read. Before that it falls through to become
        // the name, and parseAnimationShorthand then removes the entry.
        a.fill = FillMode::None;
    } else if (lower == "forwards" || lower == "backwards" || lower == "both") {
        a.fill = fillOf(lower);
    } else if (lower == "running" || lower == "paused") {
    } else if (isNumber && unit.empty() && sheet.keyframes.find(token) == sheet.keyframes.end()) {
        // A number that is also the name of a keyframes rule in the sheet is taken as the name
        // instead.
        a.iterations = number;
    } else {
        // Whatever no test claimed is the name, and a later such token replaces an earlier one.
        // "running" and "paused" have an empty branch above so that they do not end up here.
        a.name = token;
    }
}

}  // namespace

std::vector<std::string> splitCssList(const std::string& text, char sep) {
    std::vector<std::string> pieces;
    // Pieces are neither trimmed nor dropped when empty, so positions in the list stay meaningful:
    // "a,,b" gives three.
    splitCss(text, [sep](char c) { return c == sep; }, [&](std::string&& p) { pieces.push_back(std::move(p)); });
    return pieces;
}

std::vector<std::string> splitCssTokens(const std::string& text) {
    std::vector<std::string> tokens;
    splitCss(text, isCssSpace, [&](std::string&& p) {
        // Two spaces in a row, or one at either end, produce empty pieces, which are not tokens.
        if (!p.empty()) tokens.push_back(std::move(p));
    });
    return tokens;
}

bool parseNumberUnit(const std::string& text, float& number, std::string& unit) {
    const std::string t = trimWhitespace(text);
    if (t.empty()) return false;
    char* end = nullptr;
    // strtof takes the longest numeric prefix and leaves end at the unit: "1.5 S" gives 1.5 and
    // "s", and "1em" gives 1 and "em", since an "e" without digits is no exponent.
    number = std::strtof(t.c_str(), &end);
    if (end == t.c_str()) return false;
    unit = toLower(trimWhitespace(std::string_view(end)));
    return true;
}

float parseCssTime(const std::string& text) {
    float number = 0;
    std::string unit;
    if (!parseNumberUnit(text, number, unit)) return 0.0f;
    // Result in seconds. Any unit but "ms" counts as seconds, a missing one too: "250ms" gives
    // 0.25 and "2" gives 2.
    return unit == "ms" ? number / 1000.0f : number;
}

bool parseTimingFunction(const std::string& text, TimingFunction& out) {
    // out is written only once a form has matched. readShorthandToken can therefore use this
    // function as a test, and an unknown word keeps the timing already there.
    const std::string t = toLower(trimWhitespace(text));
    auto bezier = [&](float x1, float y1, float x2, float y2) {
        out.kind = TimingKind::CubicBezier;
        out.x1 = x1, out.y1 = y1, out.x2 = x2, out.y2 = y2;
        return true;
    };
    auto steps = [&](int count, StepPosition position) {
        out.kind = TimingKind::Steps;
        out.steps = count;
        out.position = position;
        return true;
    };
    if (t == "linear") return bezier(0, 0, 1, 1);
    if (t == "ease") return bezier(0.25f, 0.1f, 0.25f, 1);
    if (t == "ease-in") return bezier(0.42f, 0, 1, 1);
    if (t == "ease-out") return bezier(0, 0, 0.58f, 1);
    if (t == "ease-in-out") return bezier(0.42f, 0, 0.58f, 1);
    if (t == "step-start") return steps(1, StepPosition::JumpStart);
    if (t == "step-end") return steps(1, StepPosition::JumpEnd);
    if (t.size() > 12 && startsWith(t, "cubic-bezier(")) {
        const std::vector<std::string> pieces = splitCssList(innerText(t), ',');
        // Points that are not given keep the values of linear: "cubic-bezier(0.3)" becomes 0.3, 0,
        // 1, 1.
        float v[4] = {0, 0, 1, 1};
        for (size_t i = 0; i < 4 && i < pieces.size(); ++i) v[i] = static_cast<float>(std::atof(pieces[i].c_str()));
        return bezier(v[0], v[1], v[2], v[3]);
    }
    if (startsWith(t, "steps(")) {
        const std::vector<std::string> pieces = splitCssList(innerText(t), ',');
        const int count = saturatedInt(pieces[0]);
        const StepPosition position =
            pieces.size() > 1 ? stepPositionOf(trimWhitespace(pieces[1])) : StepPosition::JumpEnd;
        // At least one step, so "steps(0)" and a count that is not a number both give 1.
        return steps(count < 2 ? 1 : count, position);
    }
    return false;
}

std::vector<std::string> cssPropertyList(const CssDeclarationMap& declarations, const std::string& name) {
    const auto it = declarations.find(name);
    // An undeclared property gives an empty list, while one declared with an empty value gives a
    // single empty item. applyLonghand skips the first and applies the second.
    if (it == declarations.end()) return {};
    std::vector<std::string> items = splitCssList(it->second, ',');
    for (std::string& item : items) trimWhitespaceInPlace(item);
    return items;
}

void applyAnimationDuration(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations) {
    applyLonghand(declarations, "animation-duration", animations,
                  [](CssAnimation& a, const std::string& item) { a.duration = parseCssTime(item); });
}

void applyAnimationDelay(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations) {
    applyLonghand(declarations, "animation-delay", animations,
                  [](CssAnimation& a, const std::string& item) { a.delay = parseCssTime(item); });
}

void applyAnimationTimingFunction(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations) {
    // Unlike the direction and fill mode longhands, which fall back to a default, an unknown item
    // here leaves the entry's timing as it was.
    applyLonghand(declarations, "animation-timing-function", animations,
                  [](CssAnimation& a, const std::string& item) { parseTimingFunction(item, a.timing); });
}

void applyAnimationIterationCount(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations) {
    applyLonghand(declarations, "animation-iteration-count", animations, setIterations);
}

void applyAnimationDirection(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations) {
    applyLonghand(declarations, "animation-direction", animations,
                  [](CssAnimation& a, const std::string& item) { a.direction = directionOf(item); });
}

void applyAnimationFillMode(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations) {
    applyLonghand(declarations, "animation-fill-mode", animations,
                  [](CssAnimation& a, const std::string& item) { a.fill = fillOf(item); });
}

std::vector<CssAnimation> parseAnimationShorthand(const CssDeclarationMap& declarations, const CssSheet& sheet) {
    std::vector<CssAnimation> animations;
    if (const auto it = declarations.find("animation");
        it != declarations.end() && toLower(trimWhitespace(it->second)) != "none") {
        for (const std::string& piece : splitCssList(it->second, ',')) {
            CssAnimation a;
            bool haveDuration = false;
            for (const std::string& token : splitCssTokens(piece)) readShorthandToken(token, sheet, haveDuration, a);
            // Entries without a name are kept for now, so that indexes still match the positions
            // in the longhand lists.
            animations.push_back(a);
        }
    }
    if (const std::vector<std::string> names = cssPropertyList(declarations, "animation-name"); !names.empty()) {
        // The name list decides the count: surplus shorthand entries are cut and missing ones
        // start from CssAnimation's defaults.
        animations.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i) animations[i].name = names[i];
    }
    // The longhands run after the resize because they fill just the entries that exist, and they
    // overwrite the shorthand's values.
    applyAnimationDuration(declarations, animations);
    applyAnimationDelay(declarations, animations);
    applyAnimationTimingFunction(declarations, animations);
    applyAnimationIterationCount(declarations, animations);
    applyAnimationDirection(declarations, animations);
    applyAnimationFillMode(declarations, animations);
    // Removal comes last because longhands pair by index. With names "none, fade" and durations
    // "1s, 2s", fade gets 2s; removing "none" earlier would give it 1s.
    std::erase_if(animations, [](const CssAnimation& a) { return a.name.empty() || a.name == "none"; });
    return animations;
}
