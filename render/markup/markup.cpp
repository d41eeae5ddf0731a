/*
 * Turns marked-up caption text into a flat list of code points, each with the style in force where
 * it stood. The text is decoded to code points first, then walked once by index; open tags are
 * kept as counters, and each shown character takes its flags from them when it is emitted. Word
 * indexes stay -1 until numberWords runs over the finished list, so it has to follow parseMarkup.
 */
#include "render/markup/markup.h"

#include <algorithm>

namespace {

// Does the literal follow at `at`, wholly inside the text?
bool literalAt(const std::vector<uint32_t>& s, size_t at, const char* literal, size_t& length) {
    // `length` is written on a full match only.
    size_t k = 0;
    for (; literal[k]; ++k)
        if (at + k >= s.size() || s[at + k] != static_cast<unsigned char>(literal[k])) return false;
    length = k;
    return true;
}

uint8_t flagsOf(int italic, int bold, int underline) {
    return static_cast<uint8_t>((italic > 0 ? kCharItalic : 0) | (bold > 0 ? kCharBold : 0) |
                                (underline > 0 ? kCharUnderline : 0));
}

} // namespace

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    // A code point takes at least one byte, so this reserve is enough for the whole text.
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t cp;
        if (b < 0x80) { extra = 0; cp = b; }
        else if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; }
        else { ++i; continue; }
        // i + extra is the last byte the sequence needs; without this test the loop below would
        // read past the end.
        if (i + extra >= n && extra > 0) break;
        // Each following byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        if (cp == 0xFEFF || cp == 13) continue;
        out.push_back(cp);
    }
    return out;
}

std::vector<StyledChar> parseMarkup(const std::string& text) {
    const std::vector<uint32_t> s = decodeUtf8(text);
    std::vector<StyledChar> out;
    out.reserve(s.size());
    // Counters rather than switches: in "<i><i>a</i>b" the b is still italic, as one of the two is
    // still open.
    int italic = 0, bold = 0, underline = 0;
    auto emit = [&](uint32_t cp) { out.push_back({cp, flagsOf(italic, bold, underline), -1}); };
    size_t i = 0;
    while (i < s.size()) {
        const uint32_t c = s[i];
        if (c == '<') {
            // A '>' up to 64 places after the '<' closes the tag.
            size_t close = 0;
            // `close` can use 0 for "none found", since a real match lies at i + 1 or later.
            for (size_t k = 1; k <= 64 && i + k < s.size(); ++k)
                if (s[i + k] == '>') { close = i + k; break; }
            if (close) {
                std::string tag;
                for (size_t k = i + 1; k < close; ++k)
                    if (s[k] < 0x80) tag += static_cast<char>(s[k] >= 'A' && s[k] <= 'Z' ? s[k] + 32 : s[k]);
                int delta = 1;
                if (!tag.empty() && tag[0] == '/') {
                    delta = -1;
                    tag.erase(0, 1);
                }
                // Attributes are cut off at the first space, so "font color=red" is looked up as
                // "font".
                const std::string name = tag.substr(0, tag.find(' '));
                bool consumed = true;
                if (name == "i" || name == "em") italic = std::max(italic + delta, 0);
                else if (name == "b" || name == "strong") bold = std::max(bold + delta, 0);
                else if (name == "u") underline = std::max(underline + delta, 0);
                else if (name == "br" || name == "br/") out.push_back({'\n', 0, -1});
                else if (name == "font" || name == "c" || name == "v" || name == "ruby" || name == "rt") {}
                else consumed = false;
                if (consumed) {
                    i = close + 1;
                    continue;
                }
            }
            // Only the '<' is emitted and the scan goes on right behind it, so in "<3 <b>hi</b>"
            // the unknown tag "3 <b" stays as text and the <b> inside it still works.
            emit(c);
            ++i;
            continue;
        }
        if (c == '{' && i + 1 < s.size() && s[i + 1] == '\\') {
            size_t close = 0;
            for (size_t k = 1; k <= 64 && i + k < s.size(); ++k)
                if (s[i + k] == '}') { close = i + k; break; }
            if (close) {
                i = close + 1;
                continue;
            }
        }
        if (c == '&') {
            static const struct { const char* text; uint32_t cp; } kEntities[] = {
                {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"nbsp;", 0xA0}, {"quot;", '"'}, {"apos;", '\''}};
            bool matched = false;
            for (const auto& e : kEntities) {
                size_t length = 0;
                if (literalAt(s, i + 1, e.text, length)) {
                    emit(e.cp);
                    // Steps over the '&' and the matched text, 4 places for "&lt;". The '<' it
                    // yields is already emitted, so it can't open a tag.
                    i += 1 + length;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        emit(c);
        ++i;
    }
    return out;
}

int32_t numberWords(std::vector<StyledChar>& chars) {
    int32_t next = 0;
    bool inWord = false;
    for (StyledChar& ch : chars) {
        if (isWordSeparator(ch.codePoint)) {
            ch.word = -1;
            inWord = false;
            continue;
        }
        if (!inWord) {
            inWord = true;
            ++next;
        }
        // `next` counts the words begun, so the current index is one less: "a b" gives 0, -1, 1
        // and returns 2.
        ch.word = std::min(next - 1, kLastWordIndex);
    }
    return std::min(next, kLastWordIndex + 1);
}
