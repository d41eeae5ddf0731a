// The program's own font folders: the folders beside the executable and under
// the working folder that hold the program's regular sans-serif face join the
// typesetting engine's font folders, and that face becomes the default font
// when none is configured.
#pragma once

#include <string>

// The marker file of a program font folder.
inline constexpr const char* kProgramFontMarker = "IBMPlexSans-Regular.ttf";

// Registers the candidate folders holding the marker, in order: beside the
// executable (`executableFolder`, ending in a separator; empty when unknown)
// "fonts/", "assets/fonts/" and the folder itself, then "fonts/" and
// "assets/fonts/" under the working folder. A configured default is kept.
void registerProgramFontFolders(const std::string& executableFolder);
