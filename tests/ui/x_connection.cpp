/*
 * Drives and observes an SDL window at the X11 level, using the display and window handles SDL
 * itself holds. Button and key events are either written straight to the window with XSendEvent
 * or, for deviceButton, injected through the server's XTEST extension as if a device had produced
 * them. Calls that send input, move the pointer or set the focus end in XSync, so the server has
 * processed the request before the caller goes on. The pixels come back from the server as RGBA.
 */
#include "tests/ui/x_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace ui_test {

XConnection::XConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to decide which layout to fill, so it must be set
    // before the query.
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
    // X reports the buttons held just before the event: with state 0 a press carries 0 and its
    // release carries Button1Mask.
    e.xbutton.state = state | (press ? 0 : Button1Mask);
    e.xbutton.same_screen = True;
    e.xbutton.time = CurrentTime;
    XSendEvent(d, xwindow, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
    // Once the server has answered, the event has reached the program's connection.
    XSync(d, False);
}

// Takes no coordinates: the click lands wherever the pointer is, so call movePointer first.
// Returns false when the library, its symbol or the server's extension is absent.
bool XConnection::deviceButton(bool press) const {
    using FakeButton = int (*)(Display*, unsigned, Bool, unsigned long);
    // Looked up once per process; the library handle is never closed, so the function pointer
    // stays valid.
    static const FakeButton fake = [] {
        void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<FakeButton>(dlsym(library, "XTestFakeButtonEvent")) : nullptr;
    }();
    Display* d = static_cast<Display*>(display);
    int opcode = 0, event = 0, error = 0;
    if (!fake || !XQueryExtension(d, "XTEST", &opcode, &event, &error)) return false;
    fake(d, Button1, press ? True : False, CurrentTime);
    XSync(d, False);
    return true;
}

void XConnection::movePointer(int x, int y) const {
    Display* d = static_cast<Display*>(display);
    // With None as the source window the move is unconditional, and x and y count from the
    // window's own top left corner.
    XWarpPointer(d, None, xwindow, 0, 0, 0, 0, x, y);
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
    // Gives every key event its own later time: typing "ab" sends four events and advances the
    // clock by 80.
    keyTime += 20;
    e.xkey.time = keyTime;
    e.xkey.x = e.xkey.y = 1;
    e.xkey.x_root = e.xkey.y_root = 1;
    e.xkey.state = state;
    // A keycode names a key, not a character, so a modifier such as Shift has to come in through
    // state.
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

void XConnection::focus() const {
    Display* d = static_cast<Display*>(display);
    XSetInputFocus(d, xwindow, RevertToParent, CurrentTime);
    XSync(d, False);
}

// Rows run from the top down, four bytes a pixel. When no image can be read the result is empty,
// though width and height are already set.
std::vector<uint8_t> XConnection::pixels(int& width, int& height) const {
    Display* d = static_cast<Display*>(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, xwindow, &attributes);
    width = attributes.width;
    height = attributes.height;
    std::vector<uint8_t> rgba;
    XImage* image = XGetImage(d, xwindow, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
    if (!image) return rgba;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            uint8_t* o = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Shifting by the mask's trailing zeros moves the channel to the low byte: with mask
            // 0xff0000, pixel 0x336699 gives 0x330000, then 0x33.
            o[0] = static_cast<uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            o[1] = static_cast<uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            o[2] = static_cast<uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            o[3] = 255;
        }
    XDestroyImage(image);
    return rgba;
}

}  // namespace ui_test
