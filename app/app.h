// The application object: one instance lives on the stack of main() for the
// whole run and owns every long-lived part of the program by value.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/image_loader.h"
#include "app/interface_canvas.h"
#include "grade/depth_map.h"
#include "app/film_looks.h"
#include "film/builder/window/profile_builder.h"
#include "film/film_look_baker.h"
#include "grade/records/grade_state.h"
#include "grade/records/image_metadata.h"
#include "app/multi_exposure.h"
#include "app/scope_panel.h"
#include "photo_ui/panels/grade_panel_state.h"
#include "photo_ui/preview/preview_state.h"
#include "photo_ui/scopes/scope_worker.h"
#include "pipeline/pipeline.h"
#include "timeline/fx_stash_json.h"
#include "video_ui/video_mode.h"

struct SDL_Window;
struct SDL_Cursor;
struct ImFont;
struct ImDrawData;
struct ImVec2;
struct LayoutRect;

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
    // A file dropped on the window: opened by openFile, except while a video
    // export runs: then a project asks first whether to stop the export, and
    // any other file is not opened (the status line says so).
    void openDroppedFile(const std::string& path);
    // RAW files go to openRaw, other pictures straight to the loader; false
    // (reason in the status line) when the path is missing or not a file.
    bool loadImage(const std::string& path);
    // Applies the remembered RAW choice (work on a copy or on the original), or
    // asks for it through the RAW import dialog; a missing path or one that is
    // not a file is refused first, with the reason in the status line.
    void openRaw(const std::string& path);
    // Starts the loader (through the working copy when it is not empty) and
    // says so in the status line.
    void startLoading(const std::string& path, const std::string& workingCopy);
    // Loads a .cube file into the current grade's LUT block; false (grade
    // untouched, reason in the status line) when the file is refused.
    bool importLut(const std::string& path);
    // Once per frame: shows a RAW file's early preview and takes over a
    // finished load. True when anything arrived.
    bool pollImageLoader();

    // Film looks: the look the next render of this grade in this slot applies
    // (slot -1: the photo, exports and the video grade renderer); asks the
    // baker when the look is not baked yet, and meanwhile keeps the slot's
    // previous look. The caller hands the choice to the Pipeline.
    FilmLookChoice requestFilmLook(const GradeState& grade, int slot);
    // Once per frame: finished bakes become textures; at most 16 are kept;
    // the film panel's status follows the grade being edited. True (and a
    // redraw requested) when a look arrived.
    bool applyBakedLooks();
    // Shutdown: deletes the textures of every baked look.
    void releaseFilmLookTextures();
    // Start-up and "Rescan Film Profiles": the profile folders and the
    // built-in pack, loaded together into the film library.
    void loadFilmProfiles();
    void rescanFilmProfiles();
    // The film panel's preset files: the film block of the grade being edited
    // saved under its camera stock's name, or replaced by a file's.
    void saveFilmPresetDialog();
    void openFilmPresetDialog();

    // Recreates both preview targets when the size changes.
    void resizePreviewTargets(int width, int height);
    // The before view's texture, made from the Pipeline's source first when
    // it is due (`beforeViewDue`); the name is the same whenever it is asked.
    unsigned beforeView();
    // The before view's target at the preview targets' size, holding nothing
    // defined yet.
    void sizeBeforeView();

    // Brings the Pipeline's curve tables, user LUT and painted grade-wide mask
    // in line with `grade` after the grade was replaced (undo, redo, project, preset).
    void syncPipeline();
    // The grade renderer of the video side: grades the frame in frameFbo with the
    // photo's grade into targetFbo (toTarget) or into the graded preview target,
    // which then also feeds the scopes. Returns the framebuffer rendered into.
    unsigned renderGradeForVideo(unsigned frameFbo, int width, int height, int64_t frame, bool toTarget,
                                 unsigned targetFbo);
    // The video side grades its frames on a source texture of its own, and the
    // picture's waits aside (lend) until the photo side uploads, renders or
    // exports again (take back); release frees the frames' texture at shutdown.
    void lendPipelineSourceToVideo();
    void takeBackPipelineSource();
    void releasePhotoSource();
    bool photoPictureAside() const { return photoSource.parked && photoSource.width > 0; }
    // Noise of the captured source pixels, once per picture (until asked again).
    void estimateNoise();
    // Keeps the depth texture in step with the grade's depth file choice.
    void syncDepthMap();
    // The masks panel's "LOAD DEPTH MAP FILE...": the open dialog, between frames.
    void openDepthMapDialog();
    // Writes the graded picture at full size, cropped, in the chosen format;
    // reports through the status line.
    void exportImage(const std::string& path);
    // Index of the mask shown alone with its overlay, -1 for none.
    int soloMaskIndex() const;
    // Off-screen render of any grade at any size, RGBA8 rows top first; false
    // (out untouched) without a picture or with a size below 1.
    bool renderGradeToPixels(const GradeState& grade, std::vector<uint8_t>& out, int width, int height);
    // The picture being graded for the colour match: without masks, leaks,
    // flares and custom shaders; with baseOnly also without the look blocks.
    bool renderMatchPicture(std::vector<uint8_t>& rgba, int w, int h, bool baseOnly);

    // Grade undo: whole copies of the grade, at most kUndoLimit, one per finished edit.
    static constexpr size_t kUndoLimit = 50;
    void pushUndo();
    void clearUndo(const GradeState& current);
    // The timeline's history while its window is hovered in the video editor, else the grade's.
    void undo();
    void redo();
    bool timelineHasUndoFocus() const;
    void gradeUndo();
    void gradeRedo();

    // Projects and the recent-files list ("recent.txt" in the preference folder).
    void loadProject(const std::string& path);
    void openProjectDialog();
    // Opens the project at path between frames; with unsaved work (a grade,
    // picture or timeline change since the last save) it asks first.
    void openProjectAfterAsking(const std::string& path);
    void saveProject(const std::string& path);
    void saveProjectAs();
    // The "timeline" part a save writes: the editor's, or none.
    std::string projectTimeline() const;
    void newProject();
    // The Pipeline, the camera data and the panels' per-picture state let go
    // of the opened picture (a load still running is asked to stop);
    // imagePath is the caller's.
    void forgetPicture();
    // Starts the load of the picture a project names; the status text when
    // it cannot be opened at all, else empty.
    std::string openProjectPicture(const std::string& path);
    void openImageDialog();
    void importRawDialog();
    void importLutDialog();
    void loadRecentFiles();
    void addRecentFile(const std::string& path);
    void saveRecentFiles();
    // Folder of recent.txt with a trailing "/"; empty when the system gives none.
    static std::string preferenceFolder();

    // Program-wide keys, once per frame before the interface is built.
    void shortcuts();
    // The modal dialogs of the photo side, opened by their request flags.
    void drawModals();
    // Unsaved work: a grade or project change since the last save or open, or
    // a timeline that differs from the one last saved.
    bool hasUnsavedChanges() const;
    // File > Exit and the window's close request: while a video export runs,
    // first asks whether to stop it and quit or go back to it; then quits at
    // once when nothing is unsaved, else asks through the "Quit" dialog
    // whether to save first.
    void requestQuit();
    // The video side's content signature, empty while it holds no clip and no composition.
    std::string videoContentSignature() const;
    // The multi-exposure stack: layers decoded in parallel, removed one by one,
    // and the composite that the master grade is rendered on.
    void addImagesToStack(const std::vector<std::string>& paths);
    void addStackImages(const std::vector<std::string>& paths);  // the panel's add hook
    void addStackImagesDialog();
    void removeStackImage(int index);
    void clearStack();
    // True when it rendered.
    bool renderStackComposite();
    // A picture is on the Pipeline (not only a RAW file's early preview).
    bool pictureLoaded() const { return pipeline.sourceWidth > 0; }

    // The photo grading interface: the grade the panels edit, the Controls
    // sidebar, the preview with the white-balance pick step after it, the
    // colour sample behind the picker, the effects window and the loading overlay.
    GradeState* gradeTarget();
    void buildControlsWindow();
    void drawPreview();
    void whiteBalancePickStep();
    // Mean colour (0..1) of a small square around a normalised picture point
    // of the ungraded preview; false without a picture.
    bool pickColour(float u, float v, bool clipCoordinates, float rgb[3]);
    void drawEffectsWindow();
    void drawLoadingOverlay();

    // Scope panels: one panel in a screen rectangle with its header, image,
    // labels and zoom; the floating windows; a new floating panel; back to
    // the docked panel alone; finished images into the panels' textures.
    void drawScopePanel(ScopePanel& panel, ImVec2 position, ImVec2 size);
    void drawFloatingScopes();
    // The docked "Scopes" strip at its rectangle, then the floating windows.
    void drawScopeWindows(const LayoutRect& strip);
    void addFloatingScope(int kind);
    void resetScopeLayout();
    // True when an image arrived.
    bool collectScopeResults();
    // Marks every panel as needing a new image (a new scope picture arrived).
    void markScopesDirty();
    // A panel has posted a job whose image has not arrived yet.
    bool scopesAwaitingImages() const;
    // A scope panel shows an image: the docked one not collapsed, or a floating one.
    bool scopesShown() const;
    // The scopes' read-back of a video preview picture, left out while no
    // scope is shown (the picture is rendered again once one is).
    void readBackPreviewForScopes(unsigned framebuffer, int width, int height);

    // ---- members, in construction order ----
    SDL_Window* window = nullptr;
    void* glContext = nullptr;
    float dpiScale = 1.0f;  // drawable pixels per logical pixel
    Pipeline pipeline;      // the GPU grading renderer

    // The ungraded and the graded preview target: a framebuffer each with one RGBA8 texture.
    unsigned ungradedFbo = 0, ungradedTex = 0, gradedFbo = 0, gradedTex = 0;
    int targetWidth = 0, targetHeight = 0;
    // The ungraded target (the before view) holds a picture only once something
    // shows or reads it: until then its storage is 1 x 1 and `beforeViewDue`
    // says it is to be copied from the Pipeline's source when it is asked for.
    int beforeViewWidth = 0, beforeViewHeight = 0;
    bool beforeViewDue = false;
    GradeState grade;             // the grade of the opened photo
    // The picture's source texture while the video side has the Pipeline's.
    struct PhotoSourceSlot {
        bool parked = false;
        unsigned texture = 0, shown = 0;  // the picture's own texture; the source it showed
        int32_t ownWidth = 0, ownHeight = 0, width = 0, height = 0;
        unsigned frameTexture = 0;  // the video frames' texture, kept between turns
        int32_t frameWidth = 0, frameHeight = 0;
    } photoSource;
    bool sourceCaptured = false;  // the source picture has been read back since the targets changed
    std::vector<uint8_t> globalMaskKey;  // inputs of the last computed grade-wide mask

    // Latest graded read-back (RGBA8, rows bottom first), the input of every scope.
    std::shared_ptr<const std::vector<uint8_t>> scopePicture;
    int scopePictureWidth = 0, scopePictureHeight = 0;
    bool scopePictureBehind = false;  // the preview's last picture was not read back for the scopes
    // Largest size of a read-back and of the captured source pixels.
    int readbackMaxWidth = 2048, readbackMaxHeight = 1152;
    // RGBA8 copy of the ungraded picture (rows top first), at most readbackMax.
    std::vector<uint8_t> sourcePixels;
    int sourcePixelsWidth = 0, sourcePixelsHeight = 0;
    unsigned maskOverlayTex = 0;   // red overlay of the grade-wide mask
    bool maskOverlayDirty = true;
    int lastSoloMask = -1;         // mask shown alone by the last photo render
    unsigned depthTex = 0;         // depth map of the photo for depth-range masks; 0 when none
    float photoTime = 0;           // time value (grain frame) of the photo render

    // Reduced-size render target used while dragging.
    unsigned proxyFbo = 0, proxyTex = 0;
    int proxyWidth = 0, proxyHeight = 0;
    bool proxyUsed = false;  // the last photo render went to the proxy target
    // How the preview shows the picture: zoom (1 = fit) and shown width in points.
    float previewZoom = 1.0f, previewShownWidth = 0.0f;

    // Picture export settings.
    int exportFormat = 0, jpegQuality = 92, exportWidth = 0, exportHeight = 0;

    // Frame rate of the video timeline for the grade renderer; 25 when unset.
    std::function<double()> videoFrameRate;

    GradePanelState gradePanels;  // the grading panels' state between frames
    PreviewState previewState;    // the preview's view, picker and hooks
    bool showEffectsPanel = true;
    ProfileBuilder profileBuilder;    // the Film Profile Builder window
    bool showProfileBuilder = false;  // the Film Profile Builder window is open
    FxStash fxStash;  // settings of the photo grade's switched-off effect groups; emptied by newProject
    float lastMaskOverlay[5] = {-1, 0, 0, 0, 0};  // mask overlay mode, colour and opacity last seen

    ScopeWorker scopeWorker;  // its thread starts with the App and is joined by its destructor
    std::vector<ScopePanel> scopePanels;  // the docked panel first (id 0), then the floating ones
    int nextScopePanelId = 1;
    bool showDockedScopes = true, dockedScopesCollapsed = false;
    bool viewportsEnabled = false;  // platform windows available (never with this interface build)

    AsyncImageLoader loader;  // picture loading, one load at a time
    std::vector<std::function<void()>> mainThreadTasks;
    VideoMode videoMode;  // the video editor

    DepthMap photoDepth;   // the depth map found in the opened photo
    DepthMap activeDepth;  // the depth map in use: the photo's or the grade's depth file
    std::string depthKey;  // key of the depth map in use; "?" asks for a rebuild
    FilmLookBaker filmLookBaker;  // its thread starts with the App
    FilmLookCache filmLooks;      // baked looks, requested and shown keys per slot
    std::string filmLookStatus;   // rebuilt every frame

    bool undoPending = false;  // an edit ended and its undo snapshot is still to be taken
    std::deque<GradeState> undoHistory;  // recorded grades, oldest first
    int undoIndex = -1;                  // the state matching `grade`; -1 before the first clearUndo

    SDL_Cursor* crosshairCursor = nullptr;
    SDL_Cursor* eyedropperCursor = nullptr;

    bool running = true;
    bool needsRedraw = true;  // the preview must be rendered again

    // The opened picture: the path really decoded and its camera data.
    std::string imagePath;
    std::string cameraMake, cameraModel, lensModel;
    float focalLength = 0, focalLength35 = 0, aperture = 0, subjectDistance = 0;
    // The picture on screen is only a RAW file's embedded preview (its load was
    // cancelled or is still developing): there is nothing to export until a
    // load succeeds.
    bool sourceIsPreview = false;

    std::string statusText;   // the status line at the right end of the menu bar
    float menuBarHeight = 0;  // height of the menu bar window, logical pixels

    int64_t presentedFrames = 0;  // frames drawn and swapped to the window
    InterfaceCanvas interfaceCanvas;  // the window's picture, drawn again where it changed
    uint64_t presentedAtMs = 0;      // when the window was last presented
    bool scopeImageWaiting = false;  // a scope image that waits for the next picture's present

    ImFont* uiFont = nullptr;
    ImFont* monoFont = nullptr;

    // Display shaders of the multi-exposure composite: one quad, two programs.
    unsigned blendProgram = 0, displayQuadVao = 0, displayQuadVbo = 0, transformProgram = 0;
    int blendAccumLoc = -1, blendNewLoc = -1, blendModeLoc = -1, blendAlphaLoc = -1;
    int xfTexLoc = -1, xfInvRSLoc = -1, xfShiftLoc = -1, xfFlipLoc = -1;

    std::string projectPath;  // empty until the project was saved or opened
    ImageMetadata metadata;   // saved with the project and in XMP sidecars
    bool modified = false;               // unsaved changes
    std::vector<std::string> recentFiles;  // newest first, at most ten after an addition
    bool loadingProjectPicture = false;  // the picture being loaded is a project's

    // The RAW import choice, shared with the RAW import dialog; kept for the session only.
    bool rawDialogRequested = false;
    std::string pendingRawPath;
    bool rememberRawChoice = false;
    bool rawChoiceCopy = true;  // work on a copy

    // Modal dialog requests, raised by menus and shortcuts, cleared when the
    // dialog opens. Every dialog opens through openRequestedQuestion, so a
    // request raised while another question is on screen waits for its answer.
    bool newProjectRequested = false;
    bool newProjectDirty = false;  // unsaved changes, decided when "New Project" opens
    bool quitRequested = false;    // open the "Quit" dialog
    bool exportQuitRequested = false;  // open the "Quit" question about the running export
    // A project dropped during an export, waiting for the answer whether to stop the export.
    struct ExportOpen {
        bool requested = false;     // open the question at the next frame
        bool askingUnsaved = false; // stopping was chosen; the unsaved-changes question is up
        std::string path;
    } exportOpen;
    // A replacement of the project or the timeline waiting for the answer about unsaved work.
    struct TimelineReplace {
        bool requested = false;  // open the dialog at the next frame
        std::string title, question;
        std::function<void()> replace;
    } timelineReplace;
    bool aboutRequested = false;
    bool exportDialogRequested = false;
    char exportPath[2048] = {};  // output path field of the export dialog
    bool projectSettingsRequested = false;
    bool metadataRequested = false;
    int overrideWidth = 0, overrideHeight = 0;  // "Export output size override"
    // Video content signature at the last project save, open or reset.
    std::string savedContentSignature;

    MultiExposure stack;
    unsigned compositeFbos[2] = {0, 0}, compositeTextures[2] = {0, 0};  // ping-pong pair of the composite
    int compositeWidth = 0, compositeHeight = 0;

    // Window layout, logical pixels, recomputed every frame.
    float workLeft = 0, controlsWidth = 300, previewHeight = 252, scopeStripHeight = 648, timelineHeight = 0,
          workTop = 0, workWidth = 1600, workHeight = 900;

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
    void installPanelHooks();
    // The video editor's hooks (grade renderer, grade preparer, dialog runner) and its menu.
    void installVideoHooks();
    void buildVideoMenu();
    // Video > "New video timeline", run between frames once nothing unsaved is in the way.
    void startNewVideoTimeline();
    // Video > "Close timeline" and the Timeline tab's button, run the same way:
    // the project's video side closes, the photo side shows the project's picture or none.
    void closeVideoTimeline();
    // Both roads ask first about unsaved work ("Close Timeline"), then close.
    void closeVideoTimelineAfterAsking();
    // What both do around change, which replaces or empties the timeline:
    // the project's file is let go of when it held what gives way.
    void replaceProjectTimeline(const std::function<void()>& change);
    // The grading column's video branches, after the photo hooks.
    void installVideoPanelHooks();
    // The selected clip's picture at w x h, nearest neighbour.
    bool grabClipPicture(std::vector<uint8_t>& rgba, int w, int h);
    // Publishes the crop clip; true with the clip's texture when the preview
    // shows the selected clip's own picture (its crop being edited).
    bool videoClipView(unsigned& texture, int& width, int& height);
    void installCanvasHooks();
    bool collectReadback();
    // The film look of `grade` for the consumer `slot` (-1: the photo), set on
    // the Pipeline just before that grade renders.
    void useFilmLookForRender(const GradeState& grade, int slot = -1);
    bool renderPhoto();
    // The photo grade into `target`, with the mask overlay the masks panel
    // shows, and the scopes' read-back of `readFramebuffer` started; when
    // that is `target`, they read it as rendered without the overlay.
    void renderPhotoGrade(unsigned target, int width, int height, unsigned readFramebuffer);
    void buildMaskOverlay();
    static uint64_t drawDataHash(const ImDrawData* data);
    void buildUI();
    void buildMenuBar();
    void buildRecentMenu();
    void buildViewMenu();
    void drawNewProjectModal();
    void drawRawImportModal();
    void drawExportModal();
    void drawAboutModal();
    void drawProjectSettingsModal();
    void drawMetadataModal();
    void drawQuitModal();
    void drawExportQuitModal();
    void drawExportOpenModal();
    // Posts the stop of the running export and the load of the dropped project.
    void openProjectStoppingExport();
    // Quits at once when nothing is unsaved, else asks whether to save first.
    void quitUnlessUnsaved();
    // Ends the main loop; a running export stops now, as its Cancel stops it.
    void quit();
    // Shows the export's dialog again after a quit question took its place.
    void backFromQuitting();
    bool saveBeforeLeaving();
    // Posts replace at once when `unsaved` is false; otherwise asks first,
    // with the answers of "New Project", in a dialog titled title.
    void replaceAfterAsking(bool unsaved, std::string title, std::string question, std::function<void()> replace);
    // replaceAfterAsking for what replaces or empties the timeline: asks when
    // the project holds unsaved work of any kind.
    void replaceTimelineAfterAsking(std::string title, std::string question, std::function<void()> replace);
    void drawTimelineReplaceModal();
    void handleEvent(const union SDL_Event& event);
    bool somethingPending() const;
    void loadFonts();
    void buildDisplayShaders();
    void releaseWindowAndContext();

    int quietIterations = 0;  // consecutive iterations without events
    // Milliseconds from the last frame until the interface library may show
    // feedback of its own accord for the item under a resting pointer; -1
    // when none is due.
    int hoverFeedbackDueMs = -1;
    uint64_t pacedAtMs = 0;   // when the last iteration was presented or paced
    uint64_t presentedFrameHash = 0;
    uint64_t builtFrameHash = 0;    // the interface frame of the last iteration
    bool interfaceSettled = false;  // the last frame repeated the one before, no input waiting
    bool inputLastIteration = false;  // the interface library had input to handle in the last iteration
    bool interfaceReady = false;
    bool shutDown = false;
};
