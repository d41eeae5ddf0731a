// The program window's X connection for tests that need the window system
// itself: pointer moves, button and key events sent through the X server to
// the window, so they reach the program as a user's input does, with the
// server's own timing, and the window's pixels as the server shows them.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace ui_test {

class XConnection {
public:
    // The X modifier mask of the Control keys (ControlMask).
    static constexpr unsigned kControlMask = 1u << 2;

    explicit XConnection(SDL_Window* window);

    bool onX11() const { return display != nullptr; }
    // Sends a press or release of the left button at a point of the window and
    // returns once it has come back to the program's connection. `state`
    // holds the X modifier mask held with it (ControlMask, ...).
    void sendButton(bool press, int x, int y, unsigned state = 0) const;
    // Sends a press or release of the key of an X key symbol (XK_a,
    // XK_Control_L, ...) with the modifier mask held before it. Each key
    // event carries a later server time than the one before, so a release
    // and a press of one key are never taken for a key repeat.
    void sendKey(bool press, unsigned long keysym, unsigned state = 0) const;
    // A press and release of each character of plain ASCII text.
    void typeText(const char* text) const;
    // Presses or releases the left button where the pointer is, as the
    // pointing device itself does (the server's input extension for tests,
    // when the machine has its library): unlike a sent event, it also counts
    // as device input for the windowing library. False when there is no such
    // extension; nothing is sent then.
    bool deviceButton(bool press) const;
    // Moves the pointer to a point of the window, as a user's hand does: the
    // server sends the window its motion events.
    void movePointer(int x, int y) const;
    // Gives the window the keyboard focus, as a window manager does when it
    // shows a new window.
    void focus() const;
    // The window's pixels as the server holds them: RGBA, rows top first.
    std::vector<uint8_t> pixels(int& width, int& height) const;

private:
    void* display = nullptr;
    unsigned long xwindow = 0;
    mutable unsigned long keyTime = 1000;
};

}  // namespace ui_test
