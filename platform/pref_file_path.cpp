/*
 * Joins SDL's per-user folder and a file name, freeing SDL's string once it is copied.
 */
#include "platform/pref_file_path.h"

#include <SDL.h>

std::string prefFilePath(const std::string& fileName) {
    char* folder = SDL_GetPrefPath("Oxtaline", "Oxtaline");
    if (!folder) return fileName;
    std::string path = std::string(folder) + fileName;  // SDL ends the folder with "/"
    SDL_free(folder);
    return path;
}
