// The picture's descriptive texts: fixed NUL-terminated UTF-8 buffers, stored in
// the project file and written to XMP sidecars.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

struct ImageMetadata {
    char title[256] = {};
    char author[256] = {};
    char copyright[256] = {};
    char description[512] = {};
    char keywords[512] = {}; // comma-separated by convention; stored as typed
};

// Copies `text` into a metadata buffer, cut to fit (size - 1 bytes at most) at
// a UTF-8 code-point boundary so a cut never leaves half a character, and
// NUL-terminated.
inline void setMetadataText(char* buffer, size_t size, std::string_view text) {
    if (size == 0) return;
    size_t n = text.size();
    if (n > size - 1) {
        n = size - 1;
        // Back up while the first byte left out continues a character.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, size - n);
}

template <size_t N>
void setMetadataText(char (&buffer)[N], std::string_view text) {
    setMetadataText(buffer, N, text);
}

// The text of a buffer up to its NUL (or its full size when there is none).
template <size_t N>
std::string metadataText(const char (&buffer)[N]) {
    return std::string(buffer, strnlen(buffer, N));
}
