#include "app/font_search.h"

#include <fstream>
#include <iterator>

#include "stb_truetype.h"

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
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (data.empty()) return false;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0) return false;
    stbtt_fontinfo info;
    return stbtt_InitFont(&info, data.data(), offset) != 0;
}

std::string findFontFile(const std::vector<std::string>& folders, const std::string& name) {
    for (const auto& folder : folders) {
        const std::string path = folder + name;
        if (fontFileLoads(path)) return path;
    }
    return {};
}
