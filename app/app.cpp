// Start-up and shutdown of the application object.
#include "app/app.h"
#include "media/component_check.h"

#include <cstdio>

#include <SDL.h>
#include <glad/gl.h>

#include "app/cursors.h"
#include "app/display_shaders.h"
#include "app/font_search.h"
#include "app/render_target.h"
#include "app/theme.h"
#include "app/window_rules.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl2.h"
#include "pipeline/gl_texture.h"
#include "platform/large_buffers.h"
#include "photo_ui/panels/hue_wheel.h"
#include "photo_ui/panels/mask_thumbs.h"

// The default wait passes a null event, so SDL only reports that something arrived and leaves it
// in the queue for the main loop to poll. It returns early on input, otherwise after timeoutMs. A
// driver that assigns idleWait later replaces this.
App::App() {
    idleWait = [](int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); };
}

App::~App() {
    // After a failed start-up shutdown() never runs; release what init() made.
    if (!shutDown) releaseWindowAndContext();
}

namespace {

// Fills a 2D RGBA8 texture with linear filtering (made when `texture` is 0) for
// the grading panels, which make no GL calls themselves.
unsigned uploadPanelTexture(unsigned texture, const std::vector<uint8_t>& rgba, int w, int h) {
    // The parameter is a by-value copy, so a newly made name reaches the caller only through the
    // return value, which the caller must store. The pixels need 4 bytes each: a 64 x 64 image
    // takes 16384 bytes.
    uploadTexture(texture, GL_RGBA8, GL_RGBA, w, h, rgba.data());
    return texture;
}

// GL takes a pointer to names, hence the local copy. A name of 0 is silently ignored by
// glDeleteTextures.
void deletePanelTexture(unsigned texture) {
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

}  // namespace

// Each step builds on the one before: SDL, window, context, GL entry points, interface, fonts,
// Pipeline. A failing step returns at once and undoes nothing itself; the destructor then releases
// what was made.
bool App::init() {
    returnLargeBuffersToSystem();
    // Hints are set ahead of SDL_Init because the video subsystem reads the DPI ones as it starts.
    // With scaling on, window sizes are logical units while the drawable is measured in pixels,
    // and dpiScale is derived from that difference.
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint("SDL_WINDOWS_DPI_SCALING", "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }

    // Attributes affect only windows and contexts created afterwards. Core 3.3 matches the
    // "#version 330 core" string handed to the interface's GL back end below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    // No window exists yet, so the first display stands in for the one it will open on; the fit is
    // checked again further down against the real display.
    SDL_Rect usable{0, 0, 1920, 1080};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1920, 1080};
    const WindowSize first = initialWindowSize(usable.w, usable.h);
    window = SDL_CreateWindow("Korvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, first.width, first.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "Window: %s\n", SDL_GetError());
        return false;
    }

    glContext = SDL_GL_CreateContext(window);
    if (glContext) SDL_GL_MakeCurrent(window, glContext);
    SDL_GL_SetSwapInterval(1);
    // The loader needs a current context to resolve entry points, so no gl call may come before
    // this line.
    if (!glContext || !gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress))) {
        std::fprintf(stderr, "GLAD failed\n");
        return false;
    }
    std::printf("OpenGL %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    io.IniFilename = nullptr;  // no window layout is kept between runs

    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
    SDL_GetWindowSize(window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    dpiScale = dpiScaleFor(windowW, drawableW);
    std::printf("DPI scale: %.2f (%dx%d logical, %dx%d pixels)\n", dpiScale, windowW, windowH, drawableW, drawableH);

    int display = SDL_GetWindowDisplayIndex(window);
    // SDL reports an unknown display as a negative index; the first display is used then.
    if (display < 0) display = 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        if (const auto fitted = fitWindowToDisplay({windowW, windowH}, usable.w, usable.h)) {
            SDL_SetWindowSize(window, fitted->width, fitted->height);
            SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            std::printf("Window resized to fit display: %dx%d logical\n", fitted->width, fitted->height);
        }
    }
    std::fflush(stdout);

    // Needs the ImGui context and dpiScale, both set above, because glyphs are rasterised for that
    // scale.
    loadFonts();
    applyTheme(ImGui::GetStyle());

    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Tells releaseWindowAndContext that both back ends are up. After an earlier failure it stays
    // false and their shutdown calls are skipped.
    interfaceReady = true;
    // This interface build has no platform windows: everything stays inside the program window.
    viewportsEnabled = false;

    loadFilmProfiles();

    loadRecentFiles();
    buildDisplayShaders();
    clearUndo(grade);

    if (!pipeline.init()) {
        std::fprintf(stderr, "Pipeline failed\n");
        return false;
    }

    // At 1 x 1 both targets have valid names before any picture is opened, and the recorded sizes
    // match that storage.
    createTarget(ungradedFbo, ungradedTex, 1, 1);
    createTarget(gradedFbo, gradedTex, 1, 1);
    targetWidth = targetHeight = 1;
    beforeViewWidth = beforeViewHeight = 1;

    // The colour wheels' hue discs and the masks panel's thumbnails: made
    // here, deleted in shutdown() while the context still exists.
    hueWheelTextureHooks().upload = [](const std::vector<uint8_t>& rgba, int n) {
        // Passing 0 makes a new texture for each upload. The mask thumbnail hook below gets the
        // existing name instead, so a thumbnail can be refilled in place.
        return uploadPanelTexture(0, rgba, n, n);
    };
    installVideoHooks();
    // Posting delays the dialog to the start of the next main-loop iteration, so it does not block
    // in the middle of an interface frame. Capturing this is sound because App cannot be copied or
    // moved.
    profileBuilder.dialogRunner = [this](std::function<void()> task) { post(std::move(task)); };
    profileBuilder.onLibraryChanged = [this] { needsRedraw = true; };
    gradePanels.openProfileBuilder = [this] { showProfileBuilder = true; };

    hueWheelTextureHooks().release = deletePanelTexture;
    gradePanels.uploadMaskThumb = uploadPanelTexture;
    gradePanels.deleteMaskThumb = deletePanelTexture;

    // Takes id 0, which is why nextScopePanelId starts at 1.
    scopePanels.emplace_back();  // the docked panel: id 0, Luma Waveform

    crosshairCursor = createColourCursor(crosshairCursorImage());
    eyedropperCursor = createColourCursor(eyedropperCursorImage());
    startFirstRunCheck();
    return true;
}

void App::loadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    const FontRaster raster = fontRasterFor(dpiScale);
    ImFontConfig config;
    config.PixelSnapH = true;
    config.OversampleH = raster.oversampleH;
    config.OversampleV = raster.oversampleV;

    std::string exeFolder;
    // SDL allocates the returned string, so it is copied and then freed with SDL_free. On null,
    // exeFolder stays empty.
    if (char* base = SDL_GetBasePath()) {
        exeFolder = base;
        SDL_free(base);
    }
    const auto folders = fontSearchFolders(exeFolder, "");

    if (const std::string path = findFontFile(folders, kUiFontFile); !path.empty())
        uiFont = io.Fonts->AddFontFromFileTTF(path.c_str(), static_cast<float>(raster.uiPixels), &config,
                                              interfaceGlyphRanges());
    // Reached with null both when no file was found and when the file gave no font. The built-in
    // font then keeps the same pixel size.
    if (!uiFont) {
        std::fputs(kUiFontMissingMessage, stderr);
        ImFontConfig builtIn;
        builtIn.SizePixels = static_cast<float>(raster.uiPixels);
        uiFont = io.Fonts->AddFontDefault(&builtIn);
    }
    // The one symbol of the interface's messages that the interface font lacks.
    static const ImWchar kSymbols[] = {0x25B8, 0x25B8, 0};
    // MergeMode adds glyphs to the font added last, so this must stay between the interface font
    // and the mono font. The range is a first-last pair ended by 0, here a single character, and
    // is static because the atlas keeps the pointer until it is built.
    if (const std::string path = findSystemFontFile(kSymbolFontFile); !path.empty()) {
        ImFontConfig merge = config;
        merge.MergeMode = true;
        io.Fonts->AddFontFromFileTTF(path.c_str(), static_cast<float>(raster.uiPixels), &merge, kSymbols);
    }
    if (const std::string path = findFontFile(folders, kMonoFontFile); !path.empty())
        monoFont = io.Fonts->AddFontFromFileTTF(path.c_str(), static_cast<float>(raster.monoPixels), &config,
                                                interfaceGlyphRanges());
    // From here on monoFont is usable even without a mono file.
    if (!monoFont) monoFont = uiFont;

    // Fonts are rasterised at full pixel size; the interface is laid out in logical pixels.
    io.FontGlobalScale = 1.0f / dpiScale;
    // At a dpiScale of 1.5 the global font scale is about 0.667: a glyph rasterised at 24 pixels
    // is laid out 16 units high, and this factor maps it back to 24 pixels on the drawable.
    io.DisplayFramebufferScale = {dpiScale, dpiScale};
}

void App::buildDisplayShaders() {
    createDisplayQuad(displayQuadVao, displayQuadVbo);
    blendProgram = buildDisplayProgram(stackBlendFragmentSource());
    // Locations are looked up once and stay valid while the program is not relinked. A name the
    // shader does not use yields -1, which glUniform calls ignore.
    blendAccumLoc = glGetUniformLocation(blendProgram, "uAccum");
    blendNewLoc = glGetUniformLocation(blendProgram, "uNew");
    blendModeLoc = glGetUniformLocation(blendProgram, "uMode");
    blendAlphaLoc = glGetUniformLocation(blendProgram, "uAlpha");
    transformProgram = buildDisplayProgram(stackTransformFragmentSource());
    xfTexLoc = glGetUniformLocation(transformProgram, "uXfTex");
    xfInvRSLoc = glGetUniformLocation(transformProgram, "uXfInvRS");
    xfShiftLoc = glGetUniformLocation(transformProgram, "uXfShift");
    xfFlipLoc = glGetUniformLocation(transformProgram, "uXfFlip");
}

void App::shutdown() {
    // Makes a second call harmless; the same flag, set at the very end, stops the destructor from
    // releasing everything again.
    if (shutDown) return;
    stopComponentThreads();
    videoMode.shutdown();  // its GL objects go while the context exists
    releaseFilmLookTextures();
    interfaceCanvas.release();
    profileBuilder.releaseAllImages();  // its textures go while the context exists
    for (ScopePanel& panel : scopePanels)
        if (panel.texture) {
            glDeleteTextures(1, &panel.texture);
            panel.texture = 0;
        }
    // Counting down keeps the remaining indices valid as the list shrinks: three images go as 2,
    // 1, 0.
    for (int i = static_cast<int>(stack.images.size()) - 1; i >= 0; --i) removeStackImage(i);
    for (int i = 0; i < 2; ++i) deleteTarget(compositeFbos[i], compositeTextures[i]);
    // Textures are released while their hooks are still installed, and the hooks are cleared only
    // afterwards. The same order holds for the mask thumbnails.
    releaseHueWheelTextures();
    hueWheelTextureHooks() = {};
    releaseMaskThumbs(gradePanels);
    gradePanels.uploadMaskThumb = nullptr;
    gradePanels.deleteMaskThumb = nullptr;
    if (crosshairCursor) SDL_FreeCursor(crosshairCursor);
    if (eyedropperCursor) SDL_FreeCursor(eyedropperCursor);
    crosshairCursor = eyedropperCursor = nullptr;
    deleteTarget(ungradedFbo, ungradedTex);
    deleteTarget(gradedFbo, gradedTex);
    deleteTarget(proxyFbo, proxyTex);
    if (maskOverlayTex) glDeleteTextures(1, &maskOverlayTex);
    if (depthTex) glDeleteTextures(1, &depthTex);
    maskOverlayTex = depthTex = 0;
    releasePhotoSource();
    pipeline.destroy();
    // Comes last because the deletions above need the GL context, and freeing the cursors needs
    // SDL.
    releaseWindowAndContext();
    shutDown = true;
}

// Shared by shutdown() and the destructor, so it must cope with a start-up that stopped at any
// point: each handle is tested before it is released.
void App::releaseWindowAndContext() {
    if (glContext) {
        // The zero tests also matter when the GL loader failed: the context exists then, but the
        // names are still 0, so no unloaded entry point is called.
        if (blendProgram) glDeleteProgram(blendProgram);
        if (transformProgram) glDeleteProgram(transformProgram);
        if (displayQuadVao) glDeleteVertexArrays(1, &displayQuadVao);
        if (displayQuadVbo) glDeleteBuffers(1, &displayQuadVbo);
        blendProgram = transformProgram = displayQuadVao = displayQuadVbo = 0;
    }
    // The back ends keep their state in the ImGui context and the OpenGL one deletes GL objects,
    // so they shut down before either context is destroyed.
    if (interfaceReady) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        interfaceReady = false;
    }
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    if (glContext) SDL_GL_DeleteContext(glContext);
    if (window) SDL_DestroyWindow(window);
    glContext = nullptr;
    window = nullptr;
    // May be called even if SDL_Init failed or never ran.
    SDL_Quit();
}
