// A file dropped on the App's window, posted as the window system delivers it.
#pragma once

#include <filesystem>

#include <SDL.h>

#include "app/app.h"

namespace ui_test {

inline void dropOnWindow(App& app, const std::filesystem::path& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path.c_str());
    e.drop.windowID = SDL_GetWindowID(app.window);
    SDL_PushEvent(&e);
}

}  // namespace ui_test
