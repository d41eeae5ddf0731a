// Path helpers shared by the file readers, the loader and the interface.
// Paths are UTF-8 text; only "/" and "\" separate folders.
#pragma once

#include <string>

// Characters after the last "." anywhere in the path, lower-cased byte by byte;
// empty when the path has no ".".
std::string fileExtensionLower(const std::string& path);

// The file name after the last "/" or "\", cut before its last "." (a leading
// dot leaves an empty stem; a name without a dot stays whole).
std::string fileStem(const std::string& path);
