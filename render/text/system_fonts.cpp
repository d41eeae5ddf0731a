/*
 * Walks the font folders and builds the sorted list that scanSystemFonts keeps in one static
 * object and hands out by reference. For each file with a font extension it opens the file, reads
 * the table directory and then the name table, and falls back to the file name when no name comes
 * out. Later calls return the kept list until a rescan is asked for or forgetSystemFonts clears
 * the flag.
 */
#include "render/text/system_fonts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "render/text/font_cache.h"
#include "render/text/font_file.h"

namespace fs = std::filesystem;

namespace tyv {

namespace {

constexpr size_t kMaxListedFonts = 4000;
constexpr uint32_t kMaxNameTableBytes = 1048576;

struct InstalledFonts {
    bool built = false;
    std::vector<SystemFont> list;
};
InstalledFonts installed;  // main thread only

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isFontFileName(const std::string& name) {
    // Without this guard, size() - 4 would wrap for a shorter name and substr would throw.
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

// Reads exactly count bytes or fails: short reads are continued, EINTR is retried, and the end of
// the file counts as failure. pread takes its own offset, so calls can jump around the file in any
// order.
bool readAt(int fd, uint64_t offset, void* into, size_t count) {
    auto* out = static_cast<char*>(into);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Looks up the name table through the table directory. For a collection (ttcf) the directory of
// the first face is used, so one .ttc file gives one name.
std::string fullNameFromOpenFile(int fd) {
    uint8_t header[16];
    if (!readAt(fd, 0, header, 12)) return {};
    uint64_t face = 0;
    if (std::memcmp(header, "ttcf", 4) == 0) {
        if (!readAt(fd, 0, header, 16)) return {};
        face = readU32(header + 12);
        if (!readAt(fd, face, header, 12)) return {};
    }
    const uint32_t count = readU16(header + 4);
    if (count < 1 || count > 400) return {};
    std::vector<uint8_t> records(16 * size_t(count));
    if (!readAt(fd, face + 12, records.data(), records.size())) return {};
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = records.data() + 16 * i;
        if (std::memcmp(r, "name", 4) != 0) continue;
        const uint32_t offset = readU32(r + 8), length = readU32(r + 12);
        // The length comes from the file, so it is bounded before it sizes an allocation; a
        // damaged entry could otherwise ask for almost 4 GB.
        if (length > kMaxNameTableBytes) return {};
        std::vector<uint8_t> table(length);
        // Table offsets count from the start of the file, even inside a collection, so face is not
        // added here.
        if (!readAt(fd, offset, table.data(), table.size())) return {};
        std::string name = nameTableString(table.data(), table.size(), 4);
        return name.empty() ? nameTableString(table.data(), table.size(), 1) : name;
    }
    return {};
}

// Adds the font files under one folder; false once the list is full.
bool scanFolder(const std::string& folder, std::unordered_set<std::string>& seen, std::vector<SystemFont>& list) {
    std::error_code ec;
    fs::recursive_directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    if (ec) return true;  // missing or unreadable: left out
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;  // an error while walking ends this folder
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || !isFontFileName(it->path().filename().string())) continue;
        std::string path = it->path().string();
        // Registered folders may overlap the system ones; a path met a second time is skipped
        // before its file is opened.
        if (!seen.insert(path).second) continue;
        std::string name = readFontFullName(path);
        if (name.empty()) name = pathStem(path);
        list.push_back({std::move(name), std::move(path)});
        if (list.size() > kMaxListedFonts) return false;
    }
    return true;
}

// Folds ASCII letters only and compares as unsigned bytes, so UTF-8 names that start with a
// non-ASCII letter sort after the ASCII ones.
bool lessCaseFolded(const std::string& a, const std::string& b) {
    const auto fold = [](char c) {
        return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

}  // namespace

std::vector<std::string> fontScanFolders() {
    // Order matters: when the list fills up, the folders at the end are the ones left out.
    std::vector<std::string> folders = registeredFontFolders();
    folders.push_back("/usr/share/fonts");
    folders.push_back("/usr/local/share/fonts");
    const std::string home = environment("HOME"), dataHome = environment("XDG_DATA_HOME");
    if (!dataHome.empty()) folders.push_back(dataHome + "/fonts");
    else if (!home.empty()) folders.push_back(home + "/.local/share/fonts");
    if (!home.empty()) folders.push_back(home + "/.fonts");
    return folders;
}

const std::vector<SystemFont>& scanSystemFonts(bool rescan) {
    if (installed.built && !rescan) return installed.list;
    // Set even if the scan finds nothing, so an empty result is also kept and not searched for
    // again on each call.
    installed.built = true;
    installed.list.clear();
    std::unordered_set<std::string> seen;
    for (const std::string& folder : fontScanFolders())
        if (!scanFolder(folder, seen, installed.list)) break;
    std::sort(installed.list.begin(), installed.list.end(),
              [](const SystemFont& a, const SystemFont& b) { return lessCaseFolded(a.name, b.name); });
    return installed.list;
}

void forgetSystemFonts() { installed.built = false; }

std::string readFontFullName(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has a font extension; fstat then
    // checks the opened descriptor, so the file tested is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st{};
    std::string name;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) name = fullNameFromOpenFile(fd);
    ::close(fd);
    return name;
}

}  // namespace tyv
