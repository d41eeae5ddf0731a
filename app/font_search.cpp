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
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() != name) continue;
            const std::string path = it->path().string();
            if (fontFileLoads(path)) return path;
        }
    }
    return {};
}
