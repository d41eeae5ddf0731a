/*
 * Builds the list of folders to search, then tries a font name in them in order and settles on the
 * first file that really loads. Both searches share fontFileLoads as their test, so a damaged file
 * is passed over and the search goes on. Folder and name are joined without a separator, so list
 * entries have to carry their trailing "/".
 */
#include "app/font_search.h"

#include <filesystem>
#include <system_error>

#include "render/text/font_guard.h"
#include "render/text/system_fonts.h"

std::vector<std::string> fontSearchFolders(const std::string& exeFolder, const std::string& workingFolder) {
    std::vector<std::string> folders;
    const auto addTriple = [&](const std::string& base) {
        folders.push_back(base);
        folders.push_back(base + "fonts/");
        folders.push_back(base + "assets/fonts/");
    };
    if (!exeFolder.empty()) addTriple(exeFolder.back() == '/' ? exeFolder : exeFolder + "/");
    // An empty base gives "", "fonts/" and "assets/fonts/", which resolve against the working
    // folder.
    if (workingFolder.empty()) addTriple("");
    else addTriple(workingFolder.back() == '/' ? workingFolder : workingFolder + "/");
    return folders;
}

bool fontFileLoads(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!tyv::readFontFileBytes(path, bytes)) return false;
    stbtt_fontinfo info;
    return tyv::initGlyphLibrary(info, bytes.data(), bytes.size());
}

std::string findFontFile(const std::vector<std::string>& folders, const std::string& name) {
    for (const auto& folder : folders) {
        const std::string path = folder + name;
        if (fontFileLoads(path)) return path;
    }
    return {};
}

std::string findSystemFontFile(const std::string& name) {
    namespace fs = std::filesystem;
    for (const std::string& folder : tyv::fontScanFolders()) {
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        // A folder that cannot be opened, or a failed step, sets ec and ends this folder's walk;
        // the next folder is still searched.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() != name) continue;
            const std::string path = it->path().string();
            if (fontFileLoads(path)) return path;
        }
    }
    return {};
}

const ImWchar* interfaceGlyphRanges() {
    // Static because the atlas keeps the pointer and reads the ranges when it is built, after this
    // call has returned.
    static const ImWchar ranges[] = {
        0x0020, 0x024F,  // Basic Latin, Latin-1, Latin Extended-A and -B
        0x0250, 0x02FF,  // IPA extensions, spacing modifier letters
        0x0300, 0x036F,  // combining diacritical marks
        0x0370, 0x03FF,  // Greek and Coptic
        0x0400, 0x052F,  // Cyrillic and its supplement
        0x1E00, 0x1FFF,  // Latin Extended Additional, Greek Extended
        0x2000, 0x206F,  // general punctuation
        0x20A0, 0x20CF,  // currency symbols
        0x2100, 0x214F,  // letterlike symbols
        0,
    };
    return ranges;
}
