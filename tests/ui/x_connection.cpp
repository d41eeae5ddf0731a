#include "tests/ui/x_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace ui_test {

XConnection::XConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
}

void XConnection::sendButton(bool press, int x, int y) const {
    Display* d = static_cast<Display*>(display);
    XEvent e{};
    e.xbutton.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.display = d;
    e.xbutton.window = xwindow;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    e.xbutton.time = CurrentTime;
    XSendEvent(d, xwindow, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
    // Once the server has answered, the event has reached the program's connection.
    XSync(d, False);
}

}  // namespace ui_test
