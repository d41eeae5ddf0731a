/*
 * Every lookup goes through one map under one lock: loadFont answers from it or parses the file
 * and stores the outcome. resolveFont tries the given path, the default path and then the
 * remembered installed font, each by way of loadFont. The label and metrics functions at the end
 * build on these two. The mutex is not recursive, so code that holds it must not call another
 * function here that locks it.
 */
#include "render/text/font_cache.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "render/text/font_guard.h"
#include "render/text/system_fonts.h"

namespace tyv {

namespace {

struct FontState {
    std::mutex mutex;  // the font mutex
    std::map<std::string, std::shared_ptr<Font>> cache;
    std::string defaultPath;
    std::vector<std::string> folders;
};

FontState& state() {
    static FontState* s = new FontState;  // lives until exit: fonts are never freed
    return *s;
}

// The remembered fallback; main thread only, so not under the mutex.
struct Fallback {
    bool searched = false;
    std::string path;
};
Fallback fallback;

// The Font is created on the heap and filled in place because info points into bytes, so bytes
// must not change once initGlyphLibrary has run. The metrics come after the face is read, since
// they take the units per em from it.
std::shared_ptr<Font> readFont(const std::string& path) {
    auto font = std::make_shared<Font>();
    font->path = path;
    if (!readFontFileBytes(path, font->bytes)) return nullptr;
    if (!readFontFaceInfo(font->bytes.data(), font->bytes.size(), font->face)) return nullptr;
    if (!initGlyphLibrary(font->info, font->bytes.data(), font->bytes.size())) return nullptr;
    font->loaded = true;
    resolveFontMetrics(*font);
    font->name = font->face.fullName.empty() ? pathStem(path) : font->face.fullName;
    return font;
}

}  // namespace

std::shared_ptr<Font> loadFont(const std::string& path) {
    if (path.empty()) return nullptr;
    FontState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.cache.find(path);
    if (found != s.cache.end()) return found->second;
    std::shared_ptr<Font> font = readFont(path);
    // A null result is stored too, and the lookup above tests for the entry, not the font, so a
    // failed path is not read again.
    s.cache.emplace(path, font);
    return font;
}

std::shared_ptr<Font> resolveFont(const std::string& path) {
    if (!path.empty())
        if (auto font = loadFont(path)) return font;
    // This copies the path and drops the lock before loadFont takes it again.
    const std::string configured = defaultFontPath();
    if (!configured.empty())
        if (auto font = loadFont(configured)) return font;
    if (!fallback.searched) {
        // Set before the scan, so a search that finds nothing is not repeated either.
        fallback.searched = true;
        for (const SystemFont& installed : scanSystemFonts(false)) {
            if (loadFont(installed.path)) {
                fallback.path = installed.path;
                break;
            }
        }
    }
    return fallback.path.empty() ? nullptr : loadFont(fallback.path);
}

std::string defaultFontPath() {
    FontState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.defaultPath;
}

void setDefaultFontPath(const std::string& path) {
    FontState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.defaultPath = path;
}

void addFontFolder(const std::string& folder) {
    FontState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The comparison is on exact text: "fonts" and "fonts/" count as two folders.
    if (std::find(s.folders.begin(), s.folders.end(), folder) == s.folders.end()) s.folders.push_back(folder);
}

std::vector<std::string> registeredFontFolders() {
    FontState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.folders;
}

void setFontFolders(std::vector<std::string> folders) {
    FontState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.folders = std::move(folders);
}

void resetFontState() {
    {
        FontState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.defaultPath.clear();
        s.folders.clear();
    }
    fallback = Fallback{};
    forgetSystemFonts();
}

std::string pathStem(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder part is already cut, so its dots do not matter: "a.b/Sans" gives "Sans", and
    // "x/Sans.v2.ttf" gives "Sans.v2".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::string fontDisplayName(const std::string& path) {
    if (!path.empty()) {
        // loadFont instead of resolveFont, so an unusable path is labelled missing and does not
        // show a fallback's name.
        const auto font = loadFont(path);
        return font ? font->name : pathStem(path) + " (missing)";
    }
    const auto font = resolveFont(path);
    return font ? "Default (" + font->name + ")" : "Default";
}

const FontFileMetrics* fontMetricsOf(const std::string& path) {
    const auto font = resolveFont(path);
    // The pointer outlives this local handle because the cache holds its own.
    return font ? &font->metrics : nullptr;
}

}  // namespace tyv
