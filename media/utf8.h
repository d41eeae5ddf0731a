// UTF-8 text built from code points: the subtitle reader and the font name
// reader both decode other encodings into it.
#pragma once

#include <cstdint>
#include <string>

// Appends the UTF-8 form of one code point (1 to 4 bytes). Surrogate code
// points are encoded as they are; the caller decides what they mean.
void appendUtf8(uint32_t codePoint, std::string& text);
