// Plain text helpers shared by the readers of small text formats.
#pragma once

#include <string>
#include <string_view>

// A copy without leading and trailing ASCII whitespace (space, tab, line feed,
// vertical tab, form feed, carriage return); bytes of 128 and above are kept.
std::string trimWhitespace(std::string_view text);
// The same trim done on the string itself.
void trimWhitespaceInPlace(std::string& text);
// At most maxBytes bytes of UTF-8 text, cut before a character that would not
// fit whole, so no character is ever split.
std::string utf8Prefix(std::string_view text, size_t maxBytes);
