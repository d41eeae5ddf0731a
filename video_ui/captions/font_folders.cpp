/*
 * Checks a fixed list of folders for the marker font and registers those that hold it with the
 * text engine; the first hit also becomes the default font if none is set. VideoMode runs this
 * once, passing SDL's base path, or an empty string when SDL has none.
 */
#include "video_ui/captions/font_folders.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <SDL.h>

#include "media/components.h"
#include "render/text/font_cache.h"
#include "video_ui/video_mode.h"

void registerProgramFontFolders(const std::string& executableFolder) {
    std::vector<std::string> candidates;
    if (!executableFolder.empty()) {
        candidates.push_back(executableFolder + "fonts/");
        candidates.push_back(executableFolder + "assets/fonts/");
        candidates.push_back(executableFolder);
    }
    candidates.push_back("fonts/");
    candidates.push_back("assets/fonts/");
    for (const std::string& folder : candidates) {
        const std::string marker = folder + kProgramFontMarker;
        std::error_code error;
        // With an error_code, a path that cannot be examined counts as absent instead of throwing.
        if (!std::filesystem::exists(pathFromUtf8(marker), error)) continue;
        if (tyv::defaultFontPath().empty()) tyv::setDefaultFontPath(marker);
        tyv::addFontFolder(folder);
    }
}

void VideoMode::registerFontFolders() {
    if (captionWindows.fontsRegistered) return;
    captionWindows.fontsRegistered = true;
    std::string executableFolder;
    if (char* base = SDL_GetBasePath()) {
        executableFolder = base;
        SDL_free(base);
    }
    registerProgramFontFolders(executableFolder);
}
