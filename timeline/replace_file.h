// Writing a file so that a crash or a full disk never leaves it cut short.
#pragma once

#include <string>

// Writes text to a temporary file in the same folder and renames it over path;
// on failure the old file is kept, the temporary file removed, false returned.
bool writeFileReplacing(const std::string& path, const std::string& text);
