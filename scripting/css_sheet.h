// The CSS style sheet of a composition: the parsed records (style rules,
// keyframe lists, parse messages), the value readers the evaluation uses on
// every frame (animations, timing functions, numbers, times and the two
// splitters), and the evaluation that turns the sheet into layer overrides at
// one frame. Parsing never fails: what it cannot read is skipped and, where it
// matters, reported in `messages`. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scripting/layer_overrides.h"
#include "timeline/timeline.h"

// One compound selector: type, #id and .classes, all lower-cased.
struct CssSelector {
    std::string type;  // empty for none and for "*"
    std::string id;
    std::vector<std::string> classes;
    int specificity = 0;  // 1 for a type, 100 per "#", 10 per "."

    bool matches(const Clip& clip) const;
};

struct CssDeclaration {
    std::string name;   // lower-cased
    std::string value;  // trimmed, case kept, "!important" cut off
};

struct CssRule {
    std::vector<CssSelector> selectors;
    std::vector<CssDeclaration> declarations;
    int order = 0;  // counts style rules only
};

struct CssKeyframe {
    float offset = 0.0f;  // 0 to 1
    std::vector<CssDeclaration> declarations;
};

using CssKeyframes = std::vector<CssKeyframe>;  // sorted by ascending offset

enum class TimingKind : int32_t { CubicBezier = 0, Steps = 1 };
enum class StepPosition : int32_t { JumpStart = 0, JumpEnd = 1, JumpNone = 2, JumpBoth = 3 };

struct TimingFunction {
    TimingKind kind = TimingKind::CubicBezier;
    float x1 = 0.25f, y1 = 0.1f, x2 = 0.25f, y2 = 1.0f;
    int steps = 1;  // at least 1
    StepPosition position = StepPosition::JumpEnd;
};

enum class AnimationDirection : int32_t { Normal = 0, Reverse = 1, Alternate = 2, AlternateReverse = 3 };
// Bit 0 means forwards, bit 1 backwards.
enum class FillMode : int32_t { None = 0, Forwards = 1, Backwards = 2, Both = 3 };

// One animation of one layer, built anew for every layer and frame.
struct CssAnimation {
    std::string name;     // keyframes name as written
    float duration = 0;   // seconds of one iteration
    float delay = 0;      // seconds from the layer's start; may be negative
    TimingFunction timing;
    float iterations = 1; // "infinite" is 1e9
    AnimationDirection direction = AnimationDirection::Normal;
    FillMode fill = FillMode::None;
};

// The cascaded declarations of one layer: lower-cased name to value.
using CssDeclarationMap = std::map<std::string, std::string>;

struct CssSheet {
    std::vector<CssRule> rules;                   // source order
    std::map<std::string, CssKeyframes> keyframes; // by name, case counts
    std::string messages;                         // one line each, ending in a line feed

    // Starts from empty and reads the text.
    void parse(const std::string& text);
    // The overrides of every active, non-audio layer of tl at frame, by clip
    // id; messages go to log when given.
    LayerOverridesMap evaluate(const Timeline& tl, int64_t frame, std::string* log) const;
};

LayerOverrides evaluateCssForClip(const CssSheet& sheet, const Clip& clip, int64_t frame, const Timeline& tl,
                                  std::string* log);

CssSelector parseCssSelector(const std::string& text);
std::vector<CssDeclaration> parseCssDeclarations(const std::string& body);
// Splits at sep outside quotes and parentheses; keeps empty pieces.
std::vector<std::string> splitCssList(const std::string& text, char sep);
// Splits at white space outside quotes and parentheses; drops empty pieces.
std::vector<std::string> splitCssTokens(const std::string& text);
// A leading number (strtof) and the rest as a trimmed, lower-cased unit.
bool parseNumberUnit(const std::string& text, float& number, std::string& unit);
// Seconds: "ms" divides by 1000, every other unit is seconds; 0 when unreadable.
float parseCssTime(const std::string& text);
// Writes out only when the text is a timing function.
bool parseTimingFunction(const std::string& text, TimingFunction& out);
std::vector<CssAnimation> parseAnimationShorthand(const CssDeclarationMap& declarations, const CssSheet& sheet);
std::vector<std::string> cssPropertyList(const CssDeclarationMap& declarations, const std::string& name);
void applyAnimationDuration(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations);
void applyAnimationDelay(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations);
void applyAnimationTimingFunction(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations);
void applyAnimationIterationCount(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations);
void applyAnimationDirection(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations);
void applyAnimationFillMode(const CssDeclarationMap& declarations, std::vector<CssAnimation>& animations);
