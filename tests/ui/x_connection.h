// The program window's X connection for tests that need the window system
// itself: button events sent through the X server to the window, so they
// reach the program as a user's clicks do, with the server's own timing.
#pragma once

struct SDL_Window;

namespace ui_test {

class XConnection {
public:
    explicit XConnection(SDL_Window* window);

    bool onX11() const { return display != nullptr; }
    // Sends a press or release of the left button at a point of the window and
    // returns once it has come back to the program's connection.
    void sendButton(bool press, int x, int y) const;

private:
    void* display = nullptr;
    unsigned long xwindow = 0;
};

}  // namespace ui_test
