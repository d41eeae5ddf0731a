// The main loop: idle throttle, window events, main-thread tasks, the frame
// update, the interface frame and the buffer swap, or the pacing of an
// iteration that had nothing new to show.
#include <algorithm>
#include <cmath>
#include <string_view>

#include <SDL.h>

#include "app/app.h"
#include "app/render_target.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl2.h"

namespace {

constexpr uint64_t kPaceMs = 17; // one frame at 60 Hz, rounded up
// How long the window may wait for the preview's picture of a new playhead
// frame before the interface is shown without it.
constexpr uint64_t kPictureWaitMs = 200;
// While an export runs, only its progress changes by itself: the window is
// presented about four times a second then, each present of the whole window
// being time the renderer takes from the export.
constexpr uint64_t kExportPresentMs = 250;

// Input the interface library handled in this frame or still holds (events
// it hands over one a frame): a pointer that moved, a button, key, wheel,
// text or focus event. A pointer position that only repeats the current one
// is none.
bool interfaceInput() {
    const ImGuiContext& g = *GImGui;
    if (g.IO.MouseDelta.x != 0 || g.IO.MouseDelta.y != 0) return true;
    for (const ImVector<ImGuiInputEvent>* events : {&g.InputEventsTrail, &g.InputEventsQueue})
        for (const ImGuiInputEvent& event : *events)
            if (event.Type != ImGuiInputEventType_MousePos) return true;
    return false;
}

// The platform back end takes the pointer from the desktop-wide pointer
// state every frame while the window has the keyboard, after the window's
// own motion events. The windowing library refreshes that state only on raw
// device input, so a pointer moved without any (warped by the window system
// or by another program) leaves it behind: the interface would go on seeing
// the pointer where the last click was, lighting nothing under the real one
// and judging the keys by the window under the old place. While the pointer
// is over the window, its own motion events say where it is.
void takePointerFromWindowEvents(SDL_Window* window) {
    if (!window || SDL_GetMouseFocus() != window) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    ImGui::GetIO().AddMousePosEvent(static_cast<float>(x), static_cast<float>(y));
}

// Milliseconds until the interface library may show feedback by itself for
// the item under a resting pointer: a tooltip or hover state that waits for
// the pointer to rest, a submenu that opens on its hover timer, a drop target
// that opens when held over. The frame in which such a delay ends must be
// built, or the feedback waits for the next event. -1 when nothing is hovered
// or every delay has passed.
int hoverFeedbackDue() {
    const ImGuiContext& g = *GImGui;
    if (g.HoveredId == 0 && g.HoverItemDelayId == 0) return -1;
    const ImGuiStyle& style = g.Style;
    // The library's own delays: the style's, its submenu timer and its hold-to-open timer.
    const float delays[] = {style.HoverStationaryDelay, style.HoverDelayShort, style.HoverDelayNormal, 0.30f, 0.70f};
    // The clocks they run on: the pointer's rest, and the hover of the item
    // that asked for a delay or of the hovered item.
    const float timers[] = {g.MouseStationaryTimer, g.HoverItemDelayId != 0 ? g.HoverItemDelayTimer : -1.0f,
                            g.HoveredId != 0 ? g.HoveredIdTimer : -1.0f};
    float soonest = -1;
    for (const float timer : timers)
        for (const float delay : delays)
            if (timer >= 0 && delay > timer && (soonest < 0 || delay - timer < soonest)) soonest = delay - timer;
    return soonest < 0 ? -1 : static_cast<int>(std::ceil(soonest * 1000.0f));
}

// A window that opened in this frame is measured first and shown from the
// next (a popup, a tooltip, a new window sizing itself to its content): the
// frame is not the one that will stay.
bool windowMeasured() {
    for (const ImGuiWindow* window : GImGui->Windows)
        if (window->Active && window->Hidden && window->Appearing) return true;
    return false;
}

} // namespace

void App::run() {
    while (running) runIteration();
}

void App::post(std::function<void()> task) { mainThreadTasks.push_back(std::move(task)); }

bool App::somethingPending() const {
    return !mainThreadTasks.empty() || ImGui::IsAnyMouseDown() || undoPending || loader.busy ||
           filmLookBaker.isBusy() || (needsRedraw && pipeline.sourceWidth > 0) ||
           (videoMode.active && (videoMode.playback.playing || videoMode.playback.awaitingFrames)) ||
           videoMode.exportRun.exporting || scopesAwaitingImages() || scopeImageWaiting;
}

void App::runIteration() {
    // Sleep only when nothing is pending, the interface has settled and the
    // last iterations were quiet; the time-outs bound how late timers and
    // worker results are noticed.
    // While the pointer rests on an item, the wait ends when one of the
    // interface library's hover delays does.
    if (!somethingPending() && interfaceSettled && quietIterations > 6) {
        int timeout = quietIterations > 60 ? 250 : 50;
        if (hoverFeedbackDueMs >= 0) timeout = std::min(timeout, hoverFeedbackDueMs + 1);
        idleWait(timeout);
    }

    SDL_PumpEvents();
    const bool quiet = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0;
    quietIterations = quiet ? quietIterations + 1 : 0;

    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);

    // Tasks posted while these run go to the fresh list and run next iteration.
    std::vector<std::function<void()>> tasks;
    tasks.swap(mainThreadTasks);
    const bool ranTasks = !tasks.empty();
    for (auto& task : tasks) task();
    tasks.clear();

    const bool updated = updateFrame();

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    takePointerFromWindowEvents(window);
    if (beforeInterfaceFrame) beforeInterfaceFrame();
    ImGui::NewFrame();
    const bool input = !quiet || interfaceInput();
    const bool inputBefore = inputLastIteration;
    inputLastIteration = input;
    shortcuts();
    buildUI();
    ImGui::Render();

    // After input the interface takes frames to settle: a popup shows one
    // frame after it opens, hover states follow the pointer a frame late, and
    // input that came in together is handed to the widgets one step a frame.
    // It has settled once a quiet frame comes out the same as the one before
    // and no input is left waiting.
    const uint64_t frameHash = drawDataHash(ImGui::GetDrawData());
    interfaceSettled = quiet && frameHash == builtFrameHash && GImGui->InputEventsQueue.empty() && !windowMeasured();
    hoverFeedbackDueMs = hoverFeedbackDue();
    builtFrameHash = frameHash;

    // A quiet iteration that changed nothing would draw the very same picture
    // again; the window keeps showing the last one instead. No swap paces such
    // an iteration, so while the loop stays awake (a picture loading) it waits
    // out the rest of a 60 Hz frame, as a swap with vertical sync would.
    // While playing or stepping, the playhead moves before its picture is
    // drawn: the interface then waits for the picture (a while at most) and
    // both go out in one present, one per new picture. Not while a button is
    // held: a scrub or a drag shows the interface following the pointer at
    // once, whatever the picture's pace. The wait polls every millisecond
    // rather than spinning through whole interface frames.
    // While exporting (the export step runs every iteration whatever is
    // shown) the window is presented at the export's pace, but at once for
    // input, in the frame after it (hover states follow a frame late), while a
    // button is held, and when the export has just ended (exporting is then
    // already false).
    const bool awaitPicture = videoMode.previewBehindPlayhead() && presentedFrames > 0 &&
                              !ImGui::IsAnyMouseDown() && SDL_GetTicks64() - presentedAtMs < kPictureWaitMs;
    const bool exportPaced = videoMode.active && videoMode.exportRun.exporting && presentedFrames > 0 && !input &&
                             !inputBefore && !ImGui::IsAnyMouseDown() &&
                             SDL_GetTicks64() - presentedAtMs < kExportPresentMs;
    if (awaitPicture || exportPaced || (quiet && !ranTasks && !updated && presentedFrames > 0 && frameHash == presentedFrameHash)) {
        const uint64_t elapsed = SDL_GetTicks64() - pacedAtMs;
        if (awaitPicture) SDL_Delay(1);
        else if (elapsed < kPaceMs) SDL_Delay(static_cast<Uint32>(kPaceMs - elapsed));
        pacedAtMs = SDL_GetTicks64();
        return;
    }
    presentedFrameHash = frameHash;
    ++presentedFrames;
    scopeImageWaiting = false;

    interfaceCanvas.present(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
    pacedAtMs = SDL_GetTicks64();
    presentedAtMs = pacedAtMs;
}

void App::handleEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    switch (event.type) {
    case SDL_QUIT:
        requestQuit();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == SDL_GetWindowID(window))
            requestQuit();
        break;
    case SDL_DROPFILE:
        if (event.drop.file) {
            openDroppedFile(event.drop.file);
            SDL_free(event.drop.file);
        }
        break;
    default:
        break;
    }
}

// Per-frame update. Results of the workers arrive first (loaded pictures, baked
// film looks, read-backs, scope images); then either the video side runs or
// the photo preview is rendered. The parts join here as they are built; true
// when anything arrived or was rendered, so the frame must be shown.
bool App::updateFrame() {
    bool changed = pollImageLoader();
    changed |= applyBakedLooks();
    // A read-back only feeds the scopes: in the video editor it shows nothing
    // by itself (the scope images it leads to are counted when they arrive).
    const bool readBack = collectReadback();
    if (!videoMode.active) changed = changed || readBack;
    // The photo side shows, grades and reads its own picture, not the
    // editor's last frame (which stays while it has no picture of its own).
    if (!videoMode.active && photoPictureAside()) takeBackPipelineSource();
    estimateNoise();
    if (videoMode.active) {
        const int64_t shownFrame = videoMode.playhead;
        videoMode.update();
        const bool exported = videoMode.exportRun.exporting;
        videoMode.exportStep(pipeline);
        changed = videoMode.renderPreview(pipeline, needsRedraw) || changed;
        needsRedraw = false;
        changed = changed || exported || videoMode.playhead != shownFrame;
    } else if (stack.enabled && !stack.images.empty()) {
        if (soloMaskIndex() != lastSoloMask) needsRedraw = true;
        if (needsRedraw) changed = renderStackComposite() || changed;
        needsRedraw = false;
    } else {
        if (soloMaskIndex() != lastSoloMask) needsRedraw = true;
        changed = renderPhoto() || changed;
        buildMaskOverlay();
    }
    // Scope images finished by the worker are taken on every path: a job
    // posted for the video preview that is never collected would keep the
    // loop awake and the scopes blank.
    // During playback and stepping a new scope image is shown with the next
    // picture rather than in a present of its own.
    scopeImageWaiting = collectScopeResults() || scopeImageWaiting;
    const bool pictureComing = videoMode.active && (videoMode.playback.playing || videoMode.previewBehindPlayhead());
    return (scopeImageWaiting && !pictureComing) || changed;
}

uint64_t App::drawDataHash(const ImDrawData* data) {
    // Everything that decides the picture: sizes, vertices, indices, textures and clip rectangles.
    const auto mix = [](uint64_t h, std::string_view bytes) {
        return (h ^ std::hash<std::string_view>{}(bytes)) * 0x100000001b3ull;
    };
    const auto bytesOf = [](const auto* p, size_t count) {
        return std::string_view(reinterpret_cast<const char*>(p), count * sizeof(*p));
    };
    uint64_t h = 0xcbf29ce484222325ull;
    if (!data) return h;
    h = mix(h, bytesOf(&data->DisplaySize, 1));
    h = mix(h, bytesOf(&data->FramebufferScale, 1));
    for (const ImDrawList* list : data->CmdLists) {
        h = mix(h, bytesOf(list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size)));
        h = mix(h, bytesOf(list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size)));
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            h = mix(h, bytesOf(&cmd.ClipRect, 1));
            h = mix(h, bytesOf(&cmd.TextureId, 1));
            h = mix(h, bytesOf(&cmd.ElemCount, 1));
            h = mix(h, bytesOf(&cmd.IdxOffset, 1));
            h = mix(h, bytesOf(&cmd.VtxOffset, 1));
        }
    }
    return h;
}

void App::resizePreviewTargets(int width, int height) {
    if (width == targetWidth && height == targetHeight) return;
    deleteTarget(gradedFbo, gradedTex);
    createTarget(gradedFbo, gradedTex, width, height);
    targetWidth = width;
    targetHeight = height;
    // The before view's picture of the old size is of no use: its storage
    // goes until the view is asked for at the new size.
    if (beforeViewWidth != 1 || beforeViewHeight != 1) resizeTarget(ungradedTex, 1, 1);
    beforeViewWidth = beforeViewHeight = 1;
    beforeViewDue = false;
    sourceCaptured = false;
}

void App::sizeBeforeView() {
    if (beforeViewWidth == targetWidth && beforeViewHeight == targetHeight) return;
    resizeTarget(ungradedTex, targetWidth, targetHeight);
    beforeViewWidth = targetWidth;
    beforeViewHeight = targetHeight;
}

unsigned App::beforeView() {
    if (beforeViewDue) {
        sizeBeforeView();
        pipeline.blitSource(ungradedFbo);
        beforeViewDue = false;
    }
    return ungradedTex;
}
