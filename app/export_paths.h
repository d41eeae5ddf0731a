// Text rules of the export dialog's path field.
#pragma once

#include <string>

// Inserts `suffix` before the path's last "." (appends it when there is none).
std::string exportPathWithSuffix(const std::string& path, const std::string& suffix);
// Appends "." + extension unless the path already ends in it (any case).
std::string exportPathForFormat(const std::string& path, const std::string& extension);
