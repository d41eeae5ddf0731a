// The subtitle markup of captions and text layers: <i>/<em>, <b>/<strong>,
// <u> (nesting counters), <br>, ignored <font>/<c>/<v>/<ruby>/<rt>, override
// blocks "{\...}" and six entities. Unknown or unclosed markup stays as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint8_t kCharItalic = 1;
inline constexpr uint8_t kCharBold = 2;
inline constexpr uint8_t kCharUnderline = 4;

struct StyledChar {
    uint32_t codePoint = 0;
    uint8_t flags = 0;   // kCharItalic | kCharBold | kCharUnderline
    int32_t word = -1;   // word index, -1 outside words (and until numbered)
};

// Stray bytes are skipped, a sequence cut off by the end ends the text, and
// U+FEFF and carriage returns are dropped.
std::vector<uint32_t> decodeUtf8(const std::string& text);

// The shown characters of the text with their style flags; words not numbered.
std::vector<StyledChar> parseMarkup(const std::string& text);

// Tab, line break, space and no-break space end words.
inline bool isWordSeparator(uint32_t c) { return c == '\t' || c == '\n' || c == ' ' || c == 0xA0; }

// The largest word index; the 65,536th word and all later ones share it.
inline constexpr int32_t kLastWordIndex = 65534;

// Numbers the words from 0 and returns how many there are.
int32_t numberWords(std::vector<StyledChar>& chars);
