/*
 * Classifies paths by comparing the lower-cased extension with the tables in the header, and joins
 * those same tables into the dialog filters, so both follow one list. It handles text only and
 * never opens a file.
 */
#include "grade/image_paths.h"

#include <cctype>

std::string fileExtensionLower(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    // The cast matters for UTF-8 names: bytes above 127 can be negative as char, which tolower
    // does not accept.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string fileStem(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    // Folders are removed before the dot is searched, so "a.b/photo" gives "photo" and not "a".
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

namespace {

template <size_t N>
bool inTable(const std::array<std::string_view, N>& table, const std::string& extension) {
    for (std::string_view entry : table)
        if (entry == extension) return true;
    return false;
}

template <size_t N>
std::string joined(const std::array<std::string_view, N>& table) {
    std::string out;
    for (std::string_view entry : table) {
        // The separator precedes each entry but the first, so no comma is left at the end.
        if (!out.empty()) out += ',';
        out += entry;
    }
    return out;
}

}  // namespace

bool isRawFile(const std::string& path) { return inTable(kRawExtensions, fileExtensionLower(path)); }
bool isImageFile(const std::string& path) { return inTable(kImageExtensions, fileExtensionLower(path)); }

std::string rawExtensionList() { return joined(kRawExtensions); }
std::string imageExtensionList() { return joined(kImageExtensions); }
std::string allImageExtensionList() { return imageExtensionList() + "," + rawExtensionList(); }
