// Where the interface fonts are looked for: beside the executable, in its
// "fonts/" and "assets/fonts/" subfolders, then the same under the working
// folder. Folder names end with "/".
#pragma once

#include <string>
#include <vector>

#include "imgui.h"

inline constexpr const char* kUiFontFile = "IBMPlexSans-Regular.ttf";
inline constexpr const char* kMonoFontFile = "IBMPlexMono-Regular.ttf";
// The font the interface font borrows its missing symbols from (the "▸" of
// the profile builder's messages), looked for in the system font folders.
inline constexpr const char* kSymbolFontFile = "DejaVuSans.ttf";
inline constexpr const char* kUiFontMissingMessage =
    "IBM Plex Sans not found (looked next to the exe, in fonts/ and assets/fonts/) - using built-in font\n";

// The code point ranges the interface font is rasterised with: Latin with its
// extensions, Greek, Cyrillic and the general punctuation, so names in other
// European letters show as they are (zero-terminated pairs for the atlas).
const ImWchar* interfaceGlyphRanges();

// exeFolder is empty when the system does not report it; workingFolder may be
// empty to mean the working folder itself (relative names).
std::vector<std::string> fontSearchFolders(const std::string& exeFolder, const std::string& workingFolder);

// True when the file is a regular font file that passes the font check and
// the rasteriser accepts; anything else (missing, damaged) is not a usable font.
bool fontFileLoads(const std::string& path);

// The first folder + name that loads; empty when none does.
std::string findFontFile(const std::vector<std::string>& folders, const std::string& name);

// The first file of this name under the system's font folders (searched
// recursively, in the order of tyv::fontScanFolders) that loads; empty when none.
std::string findSystemFontFile(const std::string& name);
