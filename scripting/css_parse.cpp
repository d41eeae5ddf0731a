// Reading a CSS text into a CssSheet: comments, the top-level scan of rules,
// keyframe lists and ignored at-rules, selectors and declarations. What
// cannot be read is skipped, some of it with a message.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "media/components.h"
#include "platform/text_trim.h"
#include "scripting/css_sheet.h"
#include "scripting/css_text.h"

namespace {

// Turns style sheet text into rules and keyframe lists in one forward pass. CssSheet::parse strips
// the comments, then repeatedly takes the text before a "{" as the prelude and the text up to its
// matching "}" as the body; the prelude decides which reader gets the pair. Both readers append to
// the sheet they are handed and share parseCssDeclarations for the innermost blocks. Comments have
// to go first, because the brace search would count a brace inside one. An unclosed block or
// trailing text ends the scan, and what was read before it stays in the sheet.
bool isTypeChar(char c) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '*';
}

// Every "/*" up to the next "*/" removed; an unclosed comment removes the rest.
std::string withoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t p = 0;
    while (p < text.size()) {
        const size_t open = text.find("/*", p);
        if (open == std::string::npos) {
            out.append(text, p, std::string::npos);
            break;
        }
        out.append(text, p, open - p);
        const size_t close = text.find("*/", open + 2);
        if (close == std::string::npos) break;
        p = close + 2;
    }
    return out;
}

// The "}" closing the block opened at `open`, or npos.
size_t matchingBrace(const std::string& text, size_t open) {
    // The scan starts on the opening brace itself, so depth is 1 right after the first step. In
    // "{a{b}c}" the first "}" is met at depth 2 and only the last one at depth 1.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            if (depth == 1) return i;
            --depth;
        }
    }
    return std::string::npos;
}

void readKeyframes(CssSheet& sheet, const std::string& prelude, const std::string& body) {
    const size_t space = prelude.find(' ');
    std::string name = space == std::string::npos ? std::string() : trimWhitespace(prelude.substr(space));
    // Quotes around the name are dropped so that the quoted and the bare form give the same key. A
    // lone quote becomes an empty name, and the size test keeps size() - 2 from wrapping.
    if (!name.empty() && (name.front() == '"' || name.front() == '\''))
        name = name.size() < 2 ? std::string() : name.substr(1, name.size() - 2);

    CssKeyframes list;
    size_t q = 0;
    while (true) {
        const size_t open = body.find('{', q);
        if (open == std::string::npos) break;
        // The first "}" is enough here, since a keyframe block holds declarations and no nested
        // blocks.
        const size_t close = body.find('}', open + 1);
        if (close == std::string::npos) break;
        const std::string selector = toLower(trimWhitespace(std::string_view(body).substr(q, open - q)));
        const std::vector<CssDeclaration> declarations = parseCssDeclarations(body.substr(open + 1, close - open - 1));
        q = close + 1;
        // One block may serve several offsets: "0%, 50% { ... }" stores the same declarations at 0
        // and at 0.5. A bad piece is reported and skipped without losing the others.
        for (const std::string& rawPiece : splitCssList(selector, ',')) {
            const std::string piece = trimWhitespace(rawPiece);
            float w = 0;
            if (piece == "from") {
                w = 0;
            } else if (piece == "to") {
                w = 1;
            } else {
                float number = 0;
                std::string unit;
                if (!parseNumberUnit(piece, number, unit)) {
                    sheet.messages += "CSS: bad keyframe selector '" + piece + "' in @keyframes " + name + "\n";
                    continue;
                }
                w = number / 100.0f;
            }
            // A repeated offset is merged instead of stored twice, with the later declarations
            // placed after the earlier ones. The tolerance absorbs float rounding in the division
            // by 100.
            const auto same = std::find_if(list.begin(), list.end(), [w](const CssKeyframe& k) {
                return std::fabs(k.offset - w) < 1e-6f;
            });
            if (same != list.end()) {
                same->declarations.insert(same->declarations.end(), declarations.begin(), declarations.end());
            } else {
                list.push_back({std::clamp(w, 0.0f, 1.0f), declarations});
            }
        }
    }
    // Keyframes may be written in any order, but CssKeyframes promises ascending offsets. Clamping
    // can make offsets equal, as with 100% and 120%, and the stable sort then keeps their source
    // order.
    std::stable_sort(list.begin(), list.end(),
                     [](const CssKeyframe& a, const CssKeyframe& b) { return a.offset < b.offset; });
    // Assignment replaces an earlier list of the same name, so the last @keyframes block wins as a
    // whole.
    sheet.keyframes[name] = std::move(list);
}

void readStyleRule(CssSheet& sheet, const std::string& prelude, const std::string& body) {
    CssRule rule;
    // Taken before the push, so it equals the rule's index in sheet.rules; keyframes and ignored
    // at-rules leave no gaps.
    rule.order = static_cast<int>(sheet.rules.size());
    for (const std::string& piece : splitCssList(prelude, ',')) {
        const std::string trimmed = trimWhitespace(piece);
        if (trimmed.find(' ') != std::string::npos || trimmed.find('>') != std::string::npos)
            sheet.messages += "CSS: '" + trimmed +
                              "': layers have no parents in CSS, only type / #name / .class work\n";
        rule.selectors.push_back(parseCssSelector(trimmed));
    }
    rule.declarations = parseCssDeclarations(body);
    sheet.rules.push_back(std::move(rule));
}

}  // namespace

void CssSheet::parse(const std::string& source) {
    rules.clear();
    keyframes.clear();
    messages.clear();
    const std::string text = withoutComments(source);
    size_t p = 0;
    while (true) {
        while (p < text.size() && isCssSpace(text[p])) ++p;
        if (p >= text.size()) return;
        const size_t open = text.find('{', p);
        if (open == std::string::npos) {
            if (!trimWhitespace(std::string_view(text).substr(p)).empty())
                messages += "CSS: text after the last rule is ignored\n";
            return;
        }
        const std::string prelude = trimWhitespace(std::string_view(text).substr(p, open - p));
        // Nested blocks are counted, so an ignored at-rule such as "@media" is skipped together
        // with the rules inside it.
        const size_t close = matchingBrace(text, open);
        if (close == std::string::npos) {
            messages += "CSS: missing '}' after \"" + prelude + "\"\n";
            return;
        }
        const std::string body = text.substr(open + 1, close - open - 1);
        if (startsWith(prelude, "@keyframes") || startsWith(prelude, "@-webkit-keyframes")) {
            readKeyframes(*this, prelude, body);
        } else if (startsWith(prelude, "@")) {
            messages += "CSS: " + prelude.substr(0, prelude.find(' ')) + " is not supported (ignored)\n";
        } else {
            readStyleRule(*this, prelude, body);
        }
        p = close + 1;
    }
}

CssSelector parseCssSelector(const std::string& source) {
    const std::string text = trimWhitespace(source);
    CssSelector s;
    size_t i = 0;
    while (i < text.size() && isTypeChar(text[i])) ++i;
    // The type is the leading run of type characters and is empty when the text starts with "#" or
    // ".". For "text#title.big" the specificity adds up to 1 + 100 + 10 = 111.
    s.type = toLower(text.substr(0, i));
    if (s.type == "*") s.type.clear();
    if (!s.type.empty()) s.specificity += 1;
    while (i < text.size()) {
        const char c = text[i];
        // Starting one past i makes each round consume at least one character, so the loop ends on
        // any input. A token that starts with neither "#" nor "." is dropped.
        size_t end = i + 1;
        while (end < text.size() && text[end] != '#' && text[end] != '.' && !isCssSpace(text[end])) ++end;
        std::string token = toLower(text.substr(i + 1, end - i - 1));
        if (c == '#') {
            s.id = std::move(token);
            s.specificity += 100;
        } else if (c == '.') {
            s.classes.push_back(std::move(token));
            s.specificity += 10;
        }
        i = end;
    }
    return s;
}

std::vector<CssDeclaration> parseCssDeclarations(const std::string& body) {
    std::vector<CssDeclaration> out;
    for (const std::string& piece : splitCssList(body, ';')) {
        // Only the first colon separates name and value, so later colons stay in the value. A
        // piece without a colon is skipped silently.
        const size_t colon = piece.find(':');
        if (piece.empty() || colon == std::string::npos) continue;
        CssDeclaration d;
        d.name = toLower(trimWhitespace(std::string_view(piece).substr(0, colon)));
        d.value = trimWhitespace(std::string_view(piece).substr(colon + 1));
        // "!important" has 10 characters, so a shorter value cannot contain it. The mark is found
        // in a lower-cased copy but cut from the original, which keeps the value's case.
        if (d.value.size() >= 10) {
            const size_t mark = toLower(d.value).find("!important");
            if (mark != std::string::npos) d.value = trimWhitespace(std::string_view(d.value).substr(0, mark));
        }
        // Checked after the cut, so a value that was nothing but "!important" is dropped too.
        if (!d.name.empty() && !d.value.empty()) out.push_back(std::move(d));
    }
    return out;
}
