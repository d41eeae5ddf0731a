// The application object: one instance lives on the stack of main() for the
// whole run and owns every long-lived part of the program by value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
struct ImFont;
struct ImDrawData;

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Window, GL context, user interface, fonts, theme, display shaders and
    // preview targets. False on failure; the caller then reports "Init failed".
    bool init();
    // Runs the main loop until `running` is cleared.
    void run();
    // One iteration of the main loop: idle throttle, events, main-thread tasks,
    // frame update, interface, swap.
    void runIteration();
    // Releases GL objects, the interface, the context and the window, in order.
    void shutdown();

    // Queues a callback for the main thread; it runs at the start of the next
    // main-loop iteration. Main thread only.
    void post(std::function<void()> task);

    // Opens any file by its extension (dropped files, menus, recent files).
    void openFile(const std::string& path);

    // Recreates both preview targets when the size changes.
    void resizePreviewTargets(int width, int height);

    // ---- members, in construction order ----
    SDL_Window* window = nullptr;
    void* glContext = nullptr;
    float dpiScale = 1.0f;  // drawable pixels per logical pixel

    // The ungraded and the graded preview target: a framebuffer each with one RGBA8 texture.
    unsigned ungradedFbo = 0, ungradedTex = 0, gradedFbo = 0, gradedTex = 0;
    int targetWidth = 0, targetHeight = 0;
    bool sourceCaptured = false;  // the source picture has been read back since the targets changed

    bool viewportsEnabled = false;  // platform windows available (never with this interface build)

    std::vector<std::function<void()>> mainThreadTasks;

    bool undoPending = false;  // an edit ended and its undo snapshot is still to be taken

    SDL_Cursor* crosshairCursor = nullptr;
    SDL_Cursor* eyedropperCursor = nullptr;

    bool running = true;
    bool needsRedraw = true;  // the preview must be rendered again

    std::string statusText;   // the status line at the right end of the menu bar
    float menuBarHeight = 0;  // height of the menu bar window, logical pixels

    int64_t presentedFrames = 0;  // frames drawn and swapped to the window

    ImFont* uiFont = nullptr;
    ImFont* monoFont = nullptr;

    // Display shaders of the multi-exposure composite: one quad, two programs.
    unsigned blendProgram = 0, displayQuadVao = 0, displayQuadVbo = 0, transformProgram = 0;
    int blendAccumLoc = -1, blendNewLoc = -1, blendModeLoc = -1, blendAlphaLoc = -1;
    int xfTexLoc = -1, xfInvRSLoc = -1, xfShiftLoc = -1, xfFlipLoc = -1;

    // ---- seams for the interface test driver; empty in the program ----
    // Replaces the idle wait; receives the time-out in milliseconds the throttle chose.
    std::function<void(int timeoutMs)> idleWait;
    // Runs after the platform back end's new frame and before the interface frame
    // starts, so that injected input wins over the real pointer.
    std::function<void()> beforeInterfaceFrame;
    // Draws extra windows at the end of the interface.
    std::function<void()> extraInterface;

private:
    bool updateFrame();
    static uint64_t drawDataHash(const ImDrawData* data);
    void buildUI();
    void buildMenuBar();
    void handleEvent(const union SDL_Event& event);
    bool somethingPending() const;
    void loadFonts();
    void buildDisplayShaders();
    void releaseWindowAndContext();

    int quietIterations = 0;  // consecutive iterations without events
    uint64_t presentedFrameHash = 0;
    bool interfaceReady = false;
    bool shutDown = false;
};
