// The window manager's close request (its close box, Alt+F4) and SDL's quit
// event, posted to the App's window as the system would.
#pragma once

#include <SDL.h>

#include "app/app.h"

namespace ui_test {

inline void pushCloseRequest(App& app, bool quitEvent) {
    SDL_Event e{};
    if (quitEvent) {
        e.type = SDL_QUIT;
    } else {
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(app.window);
    }
    SDL_PushEvent(&e);
}

}  // namespace ui_test
