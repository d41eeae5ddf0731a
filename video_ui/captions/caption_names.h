// Caption texts as the editor names and measures them.
#pragma once

#include <string>

// The name of a caption clip: its first line without markup tags, at most 60
// bytes (never a split character) plus "...", or "(empty caption)".
std::string captionDisplayName(const std::string& text);
// A caption's text on one line: newlines as " / ", markup tags removed.
std::string captionName(const std::string& text);
// The characters of a caption that count for its reading speed: code points
// outside markup tags, without spaces and newlines.
int captionReadingCharacters(const std::string& text);
