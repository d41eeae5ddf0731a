// Path helpers shared by the file readers, the loader and the interface, and
// the extension tables that decide which files are camera RAW and which are
// pictures. Paths are UTF-8 text; only "/" and "\" separate folders.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Characters after the last "." anywhere in the path, lower-cased byte by byte;
// empty when the path has no ".".
std::string fileExtensionLower(const std::string& path);

// The file name after the last "/" or "\", cut before its last "." (a leading
// dot leaves an empty stem; a name without a dot stays whole).
std::string fileStem(const std::string& path);

// Camera RAW extensions read through LibRaw, lower case, without the dot.
inline constexpr std::array<std::string_view, 22> kRawExtensions = {
    "cr2", "cr3", "nef", "nrw", "arw", "srf", "sr2", "dng", "orf", "rw2", "raf",
    "pef", "srw", "x3f", "mrw", "3fr", "fff", "mef", "mos", "dcr", "kdc", "erf"};

// Other picture extensions (TIFF through the own reader, the rest through stb).
inline constexpr std::array<std::string_view, 14> kImageExtensions = {
    "jpg", "jpeg", "png", "tif", "tiff", "bmp", "tga", "hdr", "psd", "gif", "pic", "pnm", "ppm", "pgm"};

// The extension of the path equals an entry of the table exactly.
bool isRawFile(const std::string& path);
bool isImageFile(const std::string& path);

// The tables joined with "," for the file dialogs' filters; the joined list
// holds the pictures first, then the RAW extensions.
std::string rawExtensionList();
std::string imageExtensionList();
std::string allImageExtensionList();
