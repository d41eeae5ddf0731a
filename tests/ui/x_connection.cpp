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

void XConnection::sendButton(bool press, int x, int y, unsigned state) const {
    Display* d = static_cast<Display*>(display);
    XEvent e{};
    e.xbutton.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.display = d;
    e.xbutton.window = xwindow;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.state = state | (press ? 0 : Button1Mask);
    e.xbutton.same_screen = True;
    e.xbutton.time = CurrentTime;
    XSendEvent(d, xwindow, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
    // Once the server has answered, the event has reached the program's connection.
    XSync(d, False);
}

void XConnection::sendKey(bool press, unsigned long keysym, unsigned state) const {
    Display* d = static_cast<Display*>(display);
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = d;
    e.xkey.window = xwindow;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.subwindow = None;
    keyTime += 20;
    e.xkey.time = keyTime;
    e.xkey.x = e.xkey.y = 1;
    e.xkey.x_root = e.xkey.y_root = 1;
    e.xkey.state = state;
    e.xkey.keycode = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    e.xkey.same_screen = True;
    XSendEvent(d, xwindow, True, press ? KeyPressMask : KeyReleaseMask, &e);
    XSync(d, False);
}

void XConnection::typeText(const char* text) const {
    for (const char* c = text; *c; ++c) {
        // The Latin-1 key symbols of ASCII are the characters themselves.
        const unsigned long keysym = static_cast<unsigned char>(*c);
        sendKey(true, keysym);
        sendKey(false, keysym);
    }
}

}  // namespace ui_test
