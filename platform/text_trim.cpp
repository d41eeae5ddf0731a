/*
 * Trims through one shared view-based helper, which copies nothing, and shortens UTF-8 text at
 * character borders.
 */
#include "platform/text_trim.h"

namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isAsciiSpace(text[begin])) ++begin;
    while (end > begin && isAsciiSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::string trimWhitespace(std::string_view text) { return std::string(trimmed(text)); }

void trimWhitespaceInPlace(std::string& text) {
    const std::string_view kept = trimmed(text);
    // Measured before the resize, because kept points into text itself.
    const size_t begin = static_cast<size_t>(kept.data() - text.data());
    const size_t length = kept.size();
    text.resize(begin + length);
    text.erase(0, begin);
}

std::string utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[n] is the first byte left out; while it continues a character, the cut moves back to
    // that character's start.
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}
