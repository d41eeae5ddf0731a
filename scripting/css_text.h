// Byte tests the CSS readers share.
#pragma once

#include <cctype>
#include <string>

// The C library's white space: space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isCssSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

inline bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
