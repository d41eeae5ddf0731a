#include "timeline/keys/word_weights.h"

#include <cstdint>

namespace {

// UTF-8 to code points: stray bytes are skipped, a sequence cut off by the end
// of the text ends the decoding, byte-order marks and carriage returns go.
std::vector<uint32_t> decode(const std::string& text) {
    std::vector<uint32_t> out;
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
        if (i + extra >= n) break;
        for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        if (cp == 0xFEFF || cp == 13) continue;
        out.push_back(cp);
    }
    return out;
}

bool matchesAt(const std::vector<uint32_t>& s, size_t at, const char* word) {
    for (size_t k = 0; word[k]; ++k)
        if (at + k >= s.size() || s[at + k] != static_cast<unsigned char>(word[k])) return false;
    return true;
}

size_t literalLength(const char* word) {
    size_t k = 0;
    while (word[k]) ++k;
    return k;
}

// The shown characters of subtitle markup, in order.
std::vector<uint32_t> shownCharacters(const std::vector<uint32_t>& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const uint32_t c = s[i];
        if (c == '<') {
            size_t close = 0;
            for (size_t k = 1; k <= 64 && i + k < s.size(); ++k)
                if (s[i + k] == '>') { close = i + k; break; }
            if (close) {
                std::string tag;
                for (size_t k = i + 1; k < close; ++k)
                    if (s[k] < 0x80) tag += static_cast<char>(s[k] >= 'A' && s[k] <= 'Z' ? s[k] + 32 : s[k]);
                if (!tag.empty() && tag[0] == '/') tag.erase(0, 1);
                const std::string name = tag.substr(0, tag.find(' '));
                if (name == "br" || name == "br/") {
                    out.push_back('\n');
                    i = close + 1;
                    continue;
                }
                if (name == "i" || name == "em" || name == "b" || name == "strong" || name == "u" ||
                    name == "font" || name == "c" || name == "v" || name == "ruby" || name == "rt") {
                    i = close + 1;
                    continue;
                }
            }
            out.push_back(c);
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
                if (matchesAt(s, i + 1, e.text)) {
                    out.push_back(e.cp);
                    i += 1 + literalLength(e.text);
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

bool separatesWords(uint32_t c) { return c == '\t' || c == '\n' || c == ' ' || c == 0xA0; }

} // namespace

std::vector<float> wordWeights(const std::string& text) {
    // Word indexes saturate: the 65,536th word and all later ones count as 65534.
    constexpr size_t kLastWord = 65534;
    std::vector<float> weights;
    bool inWord = false;
    for (uint32_t c : shownCharacters(decode(text))) {
        if (separatesWords(c)) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            inWord = true;
            if (weights.size() <= kLastWord) weights.push_back(2.0f);
        }
        weights.back() += 1.0f;
    }
    return weights;
}
