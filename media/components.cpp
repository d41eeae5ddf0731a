// Components folders and path text.
#include "media/components.h"

#include <SDL.h>

// SDL hands over the string, so it is copied and then released with SDL_free(), which accepts
// null.
std::string componentsDir() {
    char* pref = SDL_GetPrefPath("Oxtaline", "Oxtaline");
    std::string folder = pref ? pref : "";
    SDL_free(pref);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "components/";
}

std::string ffmpegComponentsDir() {
    return componentsDir() + "ffmpeg/";
}

std::string whisperComponentsDir() {
    return componentsDir() + "whisper/";
}

// A path ending in a separator gives an empty name: "a/b/" has nothing after its last slash.
std::string fileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Does not depend on the locale, so addresses and digests compare alike on every system.
std::string toLower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    // Linux file names are byte strings; the UTF-8 text is the native form.
    return std::filesystem::path(text);
}
