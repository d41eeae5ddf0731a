// The video editor's state object: the open timeline and its undo history, the
// stored compositions, the transport, the selection, the decoder and media
// caches, the sound engine, the two frame compositors and the settings, and
// by value what each window or run keeps between frames (a plain struct of
// that window's folder). The App holds exactly one for the whole run,
// installs its hooks at start-up and calls update once per main-loop
// iteration. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grade/records/grade_state.h"
#include "media/audio_engine.h"
#include "media/frame_decoder.h"
#include "media/media_probe.h"
#include "render/video_compositor.h"
#include "scripting/script_runner.h"
#include "timeline/param_path.h"
#include "timeline/timeline.h"
#include "timeline/timeline_history.h"
#include "graphics/anim_presets.h"
#include "timeline/keys/ease_presets.h"
#include "gfx_ui/layout/guide_settings.h"
#include "gfx_ui/layout/snapping.h"
#include "gfx_ui/overlays/guide_overlay.h"
#include "graphics/mat2d.h"
#include "video_ui/canvas/canvas_edit.h"
#include "video_ui/captions/caption_windows.h"
#include "video_ui/compositions/composition_windows_state.h"
#include "video_ui/export/export_dialog_state.h"
#include "video_ui/export/export_run_state.h"
#include "video_ui/grade_edit_state.h"
#include "video_ui/import/import_queue.h"
#include "video_ui/inspector/inspector_state.h"
#include "video_ui/motion/motion_window_state.h"
#include "video_ui/key_track/tracker_ui.h"
#include "video_ui/preview/playback_state.h"
#include "video_ui/preview/preview_sound.h"
#include "video_ui/speech/speech_window_state.h"
#include "video_ui/timeline/clip_drag.h"
#include "video_ui/timeline/timeline_window_state.h"
#include "video_ui/timeline/track_geometry.h"

class Pipeline;

// A cached frame decoder with the update count of its last use. Keys end in
// "P" for preview decoders and "E" for export decoders: the media path, then
// "|%dx%d|P" or "|%dx%d|E" for the first decoder of a file at a size and
// purpose, and for a further one drawn in the same frame from far away the
// same key with "|2P" (or "|2E"), "|3P" and so on after it.
struct DecoderEntry {
    std::unique_ptr<FrameDecoder> decoder;
    int64_t lastUse = 0;
    int64_t pass = -1;       // the render pass that last drew from it
    int64_t passFrame = -1;  // the source frame its first clip in that pass asked for
};

class VideoMode {
public:
    // Applies the App's grade to a frame: (source framebuffer, width, height,
    // frame, toTarget, target framebuffer) -> the framebuffer rendered into.
    using GradeRenderer = std::function<unsigned(unsigned, int, int, int64_t, bool, unsigned)>;
    // Asks for the film look of a clip grade for a slot; returns at once.
    using GradePreparer = std::function<void(const GradeState&, int)>;
    // Runs a callback between frames (native file dialogs, destructive actions).
    using DialogRunner = std::function<void(std::function<void()>)>;

    VideoMode();
    ~VideoMode();
    VideoMode(const VideoMode&) = delete;
    VideoMode& operator=(const VideoMode&) = delete;

    void setHooks(GradeRenderer renderer, GradePreparer preparer, DialogRunner runner);

    // Entering reads the settings and makes the default tracks of an empty
    // timeline; leaving pauses the sound device and stops nothing else.
    void setActive(bool on);
    // The resets: File > New, the default "V1", "V2", "A1" timeline, closing
    // the timeline, program end (before the GL objects go).
    void newProject();
    // Once per run: the program's own font folders join the font list, and its
    // sans-serif face becomes the default font when none is configured.
    void registerFontFolders();
    void newDefaultTimeline();
    void closeTimeline();
    void shutdown();

    // Once per App iteration, before the export slice and the preview render.
    void update();

    // The transport (transport.cpp). The play range is [playStart, playEnd).
    void stopPlayback();
    void setPlaySpeed(int speed);  // 0 stops, else plays at that signed speed
    void seek(int64_t frame, bool snap);
    int64_t snapTimelineFrame(int64_t frame, int excludeClipId, bool* snapped);
    int64_t playStart() const;
    int64_t playEnd() const;

    // The preview (preview_render.cpp): one picture per App frame when
    // something changed, from cached decoders that never make it wait.
    bool renderPreview(Pipeline& pipeline, bool force);
    // The playhead stands on a frame whose final picture the preview has not
    // drawn yet (nothing drawn, or drawn from a stand-in frame while the
    // decoder brings the one asked for).
    bool previewBehindPlayhead() const {
        return active && !exportRun.exporting && playhead != playback.lastSettledPlayhead;
    }
    // The file's first decoder at a size and purpose, under the plain key.
    FrameDecoder* decoderFor(const Clip& clip, int width, int height, bool forExport);
    // The decoder that serves a clip's source frame in the current render
    // pass (`decoderPass`): clips of one file asking for frames near each
    // other share one decoder, a clip whose frame lies beyond the reach of
    // those already drawn in this pass gets one of its own, so that no clip
    // makes another's decoder restart. At most one decoder per clip drawn in
    // a pass; between passes each decoder goes to the clip whose frame
    // continues its stream best.
    FrameDecoder* decoderForFrame(const Clip& clip, int width, int height, bool forExport, int64_t sourceFrame);
    // The cache entry under `key`, made with a new decoder of the file when
    // it is missing and the file's media information is known (the export
    // probes at once for it, the preview does not wait); null without it.
    DecoderEntry* cachedDecoder(const std::string& key, const std::string& path, int width, int height, bool forExport);
    int previewWidth() const;
    int previewHeight() const;
    void prerollDecoders();

    // The export run (export_run.cpp): started from the form, rendered in
    // slices of about 50 ms per App frame, ended with a result text.
    void exportGeometry(int& outWidth, int& outHeight, int& renderWidth, int& renderHeight) const;
    // The same for another timeline with the current settings.
    void exportGeometryFor(const Timeline& source, int& outWidth, int& outHeight, int& renderWidth,
                           int& renderHeight) const;
    void beginExport();
    void exportStep(Pipeline& pipeline);
    void finishExport(bool cancel);

    // Timeline undo: every edit pushes the timeline before changing it.
    void pushUndo();
    bool undo();
    bool redo();
    // A number entry given up with Escape leaves the undo history as it was
    // before its press: the snapshot the press took goes again once the
    // timeline is back to it (run by update, after the field wrote its value
    // back).
    void takeBackGivenUpNumberEntry();

    // "video_settings.json" in the preference folder.
    void loadSettings();
    void saveSettings();
    // "export_presets.json": the user's own export presets, read once when the
    // export dialog first needs them and written after each change.
    void loadExportPresets();
    void saveExportPresets();
    // Writes one of the editor's own files; a failed write keeps the old file
    // and puts "Cannot write <path>: <reason>" on the status line.
    bool saveEditorFile(const std::string& path, const std::string& text);

    // The composition store (the open timeline is `timeline`, id `currentComp`).
    Timeline* findComposition(int id);
    // Whether composition id shows target, at any depth (callers pass 0).
    bool compositionContains(int id, int target, int depth);
    std::function<const Timeline*(int compId, int64_t frame)> compFn();
    const Timeline* resolveComposition(int compId, int64_t frame);
    const Timeline* evaluatedComposition(int compId, int64_t frame);
    // The composition's script runner, made on first use; never null.
    ScriptRunner* scriptRunnerFor(int compId);
    // Python scripts of an opened project wait until the user allows them;
    // allowing starts their runs as after an edit.
    bool pythonAwaitingPermission() const;
    void allowProjectPython();
    void openComposition(int id);
    void syncCompositionLayers(int id);
    void resetCompositions();

    // Media import (media_import.cpp): files become queued jobs, up to three
    // worker threads probe them, and the main thread turns the results into
    // clips strictly in queue order.
    void importFiles(const std::vector<std::string>& paths, int track, int64_t frame);
    void openImportDialog();
    void runImportDialog();
    void enqueueImport(const std::string& path, bool probeOnly, int track, int64_t frame, int batch);
    void consumeImports();
    void addImportedMedia(const ImportJob& job);
    void cancelImports();
    // The progress window (import_progress.cpp), drawn every frame with the
    // modals, and what it shows.
    void drawImportProgress();
    ImportProgressView importProgressView();
    // The probe result of a known file, or null (queuing a probe when unknown).
    MediaInfo* mediaInfoFor(const std::string& path);
    // The same, probing on the calling thread when the file is unknown.
    MediaInfo* probeNow(const std::string& path);

    // The video part of the project file (project_part.cpp).
    std::string projectJson() const;
    bool loadProject(const std::string& json, std::string& error);
    // The part without its playhead, for change detection.
    std::string contentSignature() const;

    // Captions and subtitle files (captions.cpp). Returns the new clip id, 0
    // when the caption did not fit.
    int addCaptionAt(int64_t frame, int trackIndex, const std::string& text);
    void exportSubtitles(int trackIndex);
    void saveSubtitlesDialog(int trackIndex);
    void openSubtitleDialog(int trackIndex);
    void pickSubtitleFile(int trackIndex);
    void importSubtitleFile(const std::string& path, int trackIndex);
    void selectLayer(int trackId);
    // The grade bridge. The clip grade the photo panels edit (the selected
    // clip's, brought to the playhead), or null for the App's own grade, the
    // whole-timeline master; called every frame while the panels are built.
    GradeState* gradeTarget();
    // "Clip: " or "Adjustment: " and the clip's name, or "Whole timeline (master)".
    std::string gradeTargetLabel() const;
    // The graded clip's source picture from the preview, at most 2048 wide.
    bool selectedClipPicture(std::vector<uint8_t>& rgba, int& width, int& height) const;
    // The size of the picture the panels grade.
    void gradeSourceSize(int& width, int& height) const;
    // The graded clip's texture when it was drawn within the last two frames.
    bool selectedClipTexture(unsigned& texture, int& width, int& height) const;
    // Copies the graded clip's lens correction to every other clip of its
    // file, in the timeline and the stored compositions; returns the count.
    int applyLensToSameFile();
    // One timeline undo step per finished edit of the graded clip's grade in
    // the panels. Before the panels draw, `interacting` says an edit may start
    // this frame (the mouse is down or an item is active): the clip's grade
    // is then kept as it was, once per interaction. After a change the first
    // call pushes the timeline with that grade in place of the edited one.
    void watchClipGradeEdit(bool interacting);
    void clipGradeEdited();

    // Timeline commands, each one undo step (the rate change excepted: its
    // caller takes the snapshot).
    void addAdjustmentLayer();
    // A transition of the kind where the clip's start or end meets another
    // clip; a fade of that side instead when none does.
    bool addTransitionAtClipEdge(int clipId, bool atStart, int type);
    // A transition at the seam nearest frame on a track; false with a text in
    // error when there is none.
    bool addTransitionAt(int track, int64_t frame, int type, std::string* error);
    // The best cut or overlap of two clips near frame with one of them on
    // the track (within 14 screen pixels, or two seconds); from and to are
    // the cut frame, or the overlap's span.
    bool findSeam(int track, int64_t frame, int& clipA, int& clipB, int64_t& from, int64_t& to) const;
    // Re-times every frame value of the timeline for the rate num / den;
    // false, changing nothing, for a rate that is not above zero.
    bool rescaleFps(int num, int den);
    // defaultTransitionFrames, or one second.
    int64_t defaultTransitionLength() const;

    // ---- compositions and scripts (compositions/) ----
    // A stored composition with tracks "V1" and "V2"; nothing opened, no undo step.
    int newComposition(const std::string& name, int width, int height, int fpsNum, int fpsDen, int64_t length);
    void duplicateComposition(int id);
    // Removes the composition with every layer showing it (one undo step of
    // the open timeline).
    void deleteComposition(int id);
    // A layer of the composition at frame on the selected video layer, else on a new one.
    void addCompositionToCurrent(int id, int64_t frame);
    // The selected picture clips move into a new composition that takes their place.
    void precompose();

    // The composition bar at the top of the timeline window; it carries out
    // a pending open request first.
    void drawCompositionBar();
    // "+ New comp" and "+ New composition": a ten-second composition like the
    // open timeline, its settings window shown; returns its id.
    int newCompositionAction();
    // The Compositions and Composition settings windows, while they are open.
    void drawCompositionWindows();
    void drawCompositionsList();
    void drawCompositionSettings();
    // "Delete" of the list asks first, naming the composition and counting
    // the layers that show it in the open timeline and every stored one.
    void drawDeleteCompositionModal();
    int compositionLayerCount(int id) const;
    // "Apply" of the settings window on the edited timeline.
    void applyCompositionSettings(Timeline& t);

    // A null layer at the playhead that the selected picture layers follow.
    void addNullParent();
    // The entries of "+ Graphics" that reach compositions, parents and scripts.
    void drawCompositionMenuEntries();
    // The Motion graphics window's section "Layer: parent and script names".
    void drawParentPicker(Clip& clip);
    // The Scripts window of the open timeline, while showScripts is set: its
    // CSS, JavaScript and Python tabs (the Python one with the interpreter
    // field and the state of the run), the Layers tab and the messages.
    void drawScriptsWindow();
    void drawPythonBlock(ScriptRunner& runner);
    void drawScriptLayersTab();
    // "Browse..." of the Python tab: the chosen file's path goes into the
    // field; "Check" makes it the configured interpreter.
    void browsePythonPath();
    // The windows' fields between frames (compositions/composition_windows_state.h).
    CompositionWindows compositionWindows;

    // ---- the timeline window (timeline/) ----
    // The whole window for one frame, filling the App's rectangle: tool bar,
    // track area and inspector, then the editor's floating windows.
    void drawTimelineWindow(ImVec2 pos, ImVec2 size);
    // The transport and tool bar at the window's cursor.
    void drawTransport();
    // The track area at a screen position with its size.
    void drawTracks(ImVec2 pos, ImVec2 size);
    // The inspector (inspector/), inside its child of the timeline window.
    void drawInspector();
    // The parts of one frame of the track area, in the order drawTracks runs
    // them (track_area.cpp, track_navigation.cpp).
    void drawRuler(const TrackGeometry& g);
    void drawRangeAndMarkers(const TrackGeometry& g);
    void drawRangeAndMarkerLines(const TrackGeometry& g);
    void placeLanesButton(const TrackGeometry& g);
    void drawRows(const TrackGeometry& g);
    void drawClipBlock(ImDrawList* dl, const TrackGeometry& g, const Track& track, const Clip& clip, float y);
    void drawTransitions(const TrackGeometry& g);
    void drawLinkHighlight(const TrackGeometry& g, int adjustmentTrackId);
    void drawPlayheadLines(const TrackGeometry& g);
    // Clip editing in the lanes (clip_drag.cpp): the left press and the
    // running drag on the frame's mouse record, and their interface
    // (clip_drag_ui.cpp) that fills the record and draws the reorder preview.
    void lanePress(const TrackGeometry& g, const LaneInput& in);
    void updateClipDrag(const TrackGeometry& g, const LaneInput& in);
    LaneInput laneInput() const;
    // The clip edit commands (timeline/clip_commands.cpp) on the selection
    // and the clip clipboard.
    void copyClips(bool cut);
    void pasteClips(int64_t frame, int trackIndex);
    void duplicateClips();
    void deleteSelection(bool ripple);
    void detachAudio(int clipId);
    // The copied effects into every selected picture clip, one undo step;
    // how many clips took them.
    int pasteEffectsIntoSelection();
    // The keyboard shortcuts of the timeline window (timeline_shortcuts.cpp).
    void timelineShortcuts();
    void runLanePress(const TrackGeometry& g);
    void runClipDrag(const TrackGeometry& g);
    void edgeScrollAndFollow(const TrackGeometry& g);
    void clipHover(const TrackGeometry& g);
    void applyWheel(const TrackGeometry& g);
    void drawScrollBars(const TrackGeometry& g);
    // The loaded sound of a clip's file (audio_sources.cpp), loading it when
    // ffmpeg can be found; null for a clip without a file or sound.
    AudioSource* audioSourceFor(const Clip& clip);
    // The adjustment layer the selection points at (the selected layer, or
    // the layer of the one selected adjustment clip), 0 none.
    int focusedAdjustmentLayer() const;
    // The right press of the lanes and the menu it opens (clip_menus.cpp),
    // and the transition drops with their preview (transition_drops.cpp).
    void clipAreaRightPress(const TrackGeometry& g);
    void clipAreaMenu();
    void clipMenuBody();
    void emptySpaceMenuBody();
    void speedSubmenu(int clipId);
    void transitionDropTarget(const TrackGeometry& g);
    void drawTransitionDropPreview(const TrackGeometry& g);
    // The window's state between frames: menus, scroll, drags, clipboard,
    // headers, link rope, last layout (timeline/timeline_window_state.h).
    TimelineWindow timelineWindow;
    // The track headers (track_headers.cpp): one header of the column, run
    // for every row in view, true when it was right-clicked; then the header
    // reorder drag, the track menu and "+ Track" with its menu.
    bool drawTrackHeader(int trackIndex, ImVec2 origin, float headerRight, float rowTop, float rowHeight);
    void trackHeaderDrag(const TrackGeometry& g);
    void trackContextMenu(bool open);
    void addTrackButton(const TrackGeometry& g);
    // The links of the header column for one frame (link_pins.cpp), and the
    // running link drag it calls.
    void drawLinkPins(ImVec2 origin, float headerRight, float lanesRight, float top, float rowHeight);
    void linkDrag(ImVec2 origin, float headerRight, float lanesRight, float top, float rowHeight, float dt);
    // The rope of the link drag (link_rope.cpp): advanced once a frame, and
    // drawn with an alpha that fades a released rope.
    void stepRope(ImVec2 anchor, ImVec2 end, bool freeEnd, float dt);
    void drawRope(ImDrawList* list, float alpha);
    // Windows and dialogs the tool bar opens.
    bool showGfxEditor = false;
    bool showCompositions = false;
    bool showScripts = false;
    bool showTranscribe = false;
    bool showExportDialog = false;

    // ---- speech to text (speech/) ----
    // The "Speech to text" window; before anything else it takes the words of
    // a finished run, also while the window is closed.
    void drawTranscribe();
    // "Recognise speech": the clips to listen to go to the speech job, and
    // the settings file is written when it starts.
    void startSpeechRecognition();
    // The finished run's words as timed captions on a new "Speech" layer.
    void takeSpeechResults();
    // The bodies of "Model file..." and "Choose folder...", run between frames.
    void pickSpeechModel();
    void pickWhisperFolder();
    // "speech_settings.json", read once per run when the window first shows
    // and written when a run starts; a failed write keeps the old file and
    // puts "Cannot write <path>: <reason>" on the status line.
    void loadSpeechSettings();
    void saveSpeechSettings();
    SpeechSettings speechSettings() const;
    // The program and models found, refreshed every 1.5 s (interface clock).
    void refreshSpeechTools();

    // ---- preview sound (preview_sound.cpp) ----
    // Once per update: the schedule of the clips around the playhead, nested
    // compositions included, handed to the sound engine, which is started,
    // re-synchronised or paused; every 900 updates unused sources go.
    void updatePreviewSound();
    // The sound inside the composition clips of a timeline, in its seconds.
    std::vector<NestedAudioItem> compositionAudio(const Timeline& of);
    // The nested sound of an exported timeline as the export's extra inputs
    // (for the export run and the command the export dialog shows).
    std::vector<AudioMixItem> exportAudioItems(const Timeline& exported);

    // ---- the inspector (inspector/) ----
    // The tabs drawn by the inspector's own files, each for the clip the
    // selection holds: Effects (one clip, or several with a null clip), the
    // graphics layer's tab, Composition, Clip / Layer, Speed, Mask, Info, and
    // the Timeline tab of the timeline being edited.
    void inspectorEffects(Clip* clip);
    void inspectorGraphics(Clip& clip);
    void inspectorComposition(Clip& clip);
    void inspectorClip(Clip& clip);
    void inspectorSpeed(Clip& clip);
    void inspectorMask(Clip& clip);
    void inspectorMediaInfo(Clip& clip);
    void inspectorTimeline();
    // The transition library, always offered, and the tab of the selected
    // transition.
    void transitionLibrary();
    void inspectorTransition(Transition& t);

    // The tabs' fields between frames (inspector/inspector_state.h).
    InspectorState inspectorState;

    // ---- tracking and keying (key_track/) ----
    // A tracking run from the playhead, +1 forward or -1 backward; reports
    // through the tracker's status.
    void startTracking(Clip& clip, int direction);
    // One slice of the run in progress, first in every update.
    void trackStep();
    // Writes the clip's track as Linear keys into the target (0 grade masks,
    // 1 quick shape mask, 2 the clip's masks, 3 lens flare source, 4 the
    // layer followerClipId); the number of keys counted, 0 when refused.
    int applyTrack(Clip& clip, int target, int followerClipId);
    // The inspector's Key & Track tab body for the clip.
    void drawKeyTrackTab(Clip& clip);
    // The corner pin, tracker boxes and key colour pick over the viewer; true
    // when it used the mouse.
    bool trackOverlay(ImDrawList* dl, Clip& clip, const Mat2D& pictureToCanvas, const CanvasToScreen& canvasToScreen,
                      float mouseX, float mouseY, bool hovered, bool clicked);
    // The tracker's run and the tab's and handles' state (key_track/tracker_ui.h).
    TrackerUi trackerUi;

    // ---- the export dialog (export/) ----
    // The video side's dialogs for one frame, drawn by the App every frame in
    // both modes: the import progress, "FFmpeg needed" and "Export video".
    void drawModals();
    // The body of "Export video": target, preset, format, output file, the
    // settings sections and the command preview.
    void exportDialogBody();
    // The timeline an export writes: the open one, except the stored main
    // timeline while a composition is open and the target is the main one.
    const Timeline& exportedTimeline();
    // The file actions of the dialog; they run a file dialog, so they are
    // handed to the dialog runner.
    void importExportPresets();
    void exportPresetToFile();
    // The current settings as a preset file at `path`; a failed write keeps
    // the old file and puts "Could not write <path>: <reason>" on the status line.
    void writeExportPresetFile(const std::string& path);
    void browseExportOutput();
    void pickFfmpegFolder();
    // The command preview's text for the current settings (what "Copy" copies).
    std::string exportCommandPreview();
    // Whether ffmpeg and ffprobe are found for the folder text, asked once per
    // text: a changed text is asked again at once.
    bool ffmpegFoundForFolder();

    // ---- the Motion graphics window (motion/) ----
    // The floating editor of the one selected picture clip (its header, key
    // navigation and tabs), or the add buttons without one; drawn by the
    // timeline window every frame, nothing unless showGfxEditor.
    void drawGfxEditor();
    // A text (0), paragraph (1), shape (2 rectangle to 6 pen path, more as a
    // path) or null (7) layer at the playhead, on the selected video layer
    // when it has room, else on a new layer; one undo step, the outcome in
    // the status line.
    void addGraphicsLayer(int kind);
    // "+ Graphics" of the tool bar with its menu "##gfxmenu".
    void drawGraphicsMenu();

    // The keyframe-aware controls of the window's tabs, at the playhead frame
    // clamped to the clip. Tracks live in the clip: its params or masks, or
    // its graphics taken through gfx.write() in this frame; each control's
    // snapshot keeps those graphics the clip's own, so the tracks handed in
    // stay the ones written. keyButton: the key button over up to four tracks
    // and a path; true when it changed the clip.
    bool keyButton(Clip& clip, KeyTrack* tracks[], int count, PathTrack* path);
    // The key button and a slider (a drag field when dragSpeed > 0) showing
    // the value times scale, bounded by min and max; true when edited.
    bool keyedSlider(Clip& clip, KeyTrack& track, const char* label, float min, float max, const char* format,
                     float scale, float dragSpeed);
    // The key button and a colour editor over r, g, b and, with alpha, a.
    bool keyedColor(Clip& clip, RgbaTracks& rgba, const char* label, bool withAlpha);
    // The key button over both tracks and one unbounded two-number drag field.
    bool keyedPair(Clip& clip, KeyTrack& a, KeyTrack& b, const char* label, float dragSpeed, const char* format,
                   float scale);

    // The Presets tab (motion/presets_tab.cpp): applying, listing, saving and
    // exchanging animation presets.
    void gfxPresetsTab(Clip& clip);
    // One list by category; with `user` (the list itself) each row also has
    // Export and Delete.
    void drawPresetList(Clip& clip, const std::vector<AnimPreset>& list, std::vector<AnimPreset>* user,
                        const std::string& filter);
    // One undo step; the playhead goes to where the animation starts.
    void applyPresetToClip(Clip& clip, const AnimPreset& preset);
    void exportAnimPresetDialog(const AnimPreset& preset);
    void importAnimPresetsDialog();
    void exportAllAnimPresetsDialog();
    // The Easing tab (motion/easing_tab.cpp): the shared curve, its presets
    // and the two writes onto the clip's keys.
    void gfxEasingTab(Clip& clip);
    void exportEasePresetDialog(const EasePreset& preset);
    void importEasePresetsDialog();
    void exportAllEasePresetsDialog();
    // The Shapes, Transform and Masks tabs (motion/shapes_tab.cpp,
    // paint_editor.cpp, transform_tab.cpp, masks_tab.cpp).
    void gfxShapesTab(Clip& clip);
    void shapeItemEditor(Clip& clip, GfxShape& shape);
    // The paint's type, colours, gradient points and opacity under idScope.
    void paintEditor(Clip& clip, GfxPaint& paint, const char* idScope);
    void gfxTransformTab(Clip& clip);
    void gfxMasksTab(Clip& clip);

    // The Text and Text box tabs of text layers (motion/text_tab.cpp,
    // motion/text_box_tab.cpp).
    void gfxTextTab(Clip& clip);
    void gfxTextBoxTab(Clip& clip);
    // The open dialog of "Font file..." for the clip gfxFontClip; the chosen
    // file is ignored when that clip has gone meanwhile.
    void chooseGfxFontFile();
    // A new layer origin cell with the position moved so the text stays put
    // on the canvas; one undo step.
    void moveLayerOrigin(Clip& clip, int32_t anchor);
    // An undo snapshot before a write into the clip's graphics taken through
    // gfx.write() in this frame: the snapshot gets its own copy.
    void pushUndoKeepingGraphics(const Clip& clip);
    // The Typeface combo over the fonts found, filtered by fontFilter, with
    // the default font first; true when an entry other than `font` was
    // chosen, its path (empty: the default) in `chosen`.
    bool typefaceCombo(const std::string& font, std::string& chosen);
    // The Animate tab (motion/animate_tab.cpp): the text animators with their
    // property groups and selectors.
    void gfxAnimateTab(Clip& clip);
    // The Highlights tab (motion/highlights_tab.cpp): the animated highlight
    // bands.
    void gfxHighlightsTab(Clip& clip);
    // The window's state between frames (motion/motion_window_state.h).
    MotionWindow motionWindow;

    // ---- caption windows ----
    // The "Caption style" window (caption_style_window.cpp), drawn every frame;
    // nothing unless it is open and the mode is active.
    void drawCaptionStyleWindow();
    // The style the window edits, with "Layer: ..." or "Caption: ..." in label;
    // null without a caption layer. A clip's own style is made its own first.
    CaptionStyle* editedCaptionStyle(std::string* label);
    // The user's looks in "caption_styles.json" (caption_looks.cpp).
    void loadSavedLooks();
    void saveSavedLooks();
    // The layer and caption tabs of the inspector (inspector_layer_tab.cpp,
    // inspector_caption_tab.cpp).
    void inspectorLayer(Track& track);
    void inspectorCaption(Clip& clip);
    // A keyframe button and a slider over one of the clip's params at the
    // playhead (shown times scale); true when the slider changed the value.
    bool clipParamSlider(Clip& clip, int param, const char* label, float min, float max, const char* format,
                         float scale);
    // Removes a layer with its clips (one undo step); unknown ids do nothing.
    void deleteLayer(int trackId);

    // The style window, its preview and the saved looks (captions/caption_windows.h).
    CaptionWindows captionWindows;

    // ---- members, in declaration order ----
    // The media import queue with its probe workers (import/import_queue.h).
    ImportQueue importQueue;

    // The grade bridge's hold on the current interaction with the grade
    // panels (grade_edit_state.h).
    GradeEditTracking gradeEdit;
    GuideSettings guides;

    std::map<int, Timeline> compositions;         // stored compositions; the main timeline under 0 while another is open
    std::map<int, TimelineHistory> compHistories;  // parked undo and redo of the timelines not open
    std::map<int, int64_t> compPlayheads;          // parked playheads
    int currentComp = 0;                           // id of the timeline held in `timeline`
    int nextCompId = 1;
    int openCompRequest = -1;                      // id to open at the next draw of the composition bar
    std::map<int, std::unique_ptr<ScriptRunner>> scriptRunners;  // one per composition id
    std::map<int, Timeline> evaluatedComps;        // script-evaluated copies

    bool active = false;
    Timeline timeline;
    TimelineHistory history;
    // The history's revision when a number field's edit began, and whether
    // its number entry was given up with Escape since (video_ui/number_fields.h).
    struct NumberEntryMark {
        uint64_t revision = 0;
        bool givenUp = false;
    } numberEntryMark;
    int64_t playhead = 0;
    // The transport and the preview's own state (preview/playback_state.h).
    PlaybackState playback;
    std::vector<int> selection;  // ids of the selected clips
    int selectedTransition = 0;
    int gradeClipId = 0;  // 0: the whole-timeline master grade
    bool gradeMaster = false;
    GradeKeyHooks gradeKeyHooks;  // keyframe the graded clip's grade; installed by the first gradeTarget
    int64_t defaultTransitionFrames = 0;  // 0 or less: one second
    int selectedTrackId = 0;
    AudioEngine audio;
    bool audioPreview = true;
    std::string statusText;
    std::map<std::string, MediaInfo> mediaInfo;
    std::map<std::string, DecoderEntry> decoders;
    int64_t decoderPass = 0;  // frames rendered for the preview or the export; each one a pass
    uint64_t updateCount = 0;
    VideoCompositor previewCompositor;
    VideoCompositor exportCompositor;
    GradeRenderer gradeRenderer;
    GradePreparer gradePreparer;
    DialogRunner dialogRunner;
    // Given the close, closes the timeline once unsaved work was saved or
    // given up (the App asks first, and closes its side of the project with
    // it); absent, the timeline tab hands the close to the dialog runner.
    DialogRunner closeTimelineGuard;
    // True while the master grade changes no pixel (nothing in it active): the
    // export then takes the composited frame as it is, without a grade pass.
    std::function<bool()> masterGradeNeutral;

    // The export form and dialogs (export/export_dialog_state.h).
    ExportDialogState exportDialog;
    // The run in progress, or the last one's result (export/export_run_state.h).
    ExportRun exportRun;

    // Speech to text of the timeline's media with its window's state
    // (speech/speech_window_state.h).
    SpeechWindow speech;

    // ---- the Layout tab ----
    // The inspector's Layout tab (inspector/layout_tab.cpp): the guide
    // settings, saved on every change, and the commands that move the
    // selected layers showing at the playhead (layout_commands.cpp).
    void drawGuidesPanel();
    // The picker of a safe area used as a reference; true when id changed.
    bool safeAreaCombo(const char* label, std::string& id);
    void drawEdgeDistances();  // the selection's distances from the reference, typed in
    std::vector<Clip*> layersAtPlayhead(bool onlySelected);
    CanvasRect alignReference(const std::vector<Clip*>& layers) const;
    void alignLayers(int mode);       // 0 left .. 5 bottom
    void distributeLayers(int mode);  // 0 H centres .. 5 space vertically
    // Pushes no undo snapshot: its callers do.
    void moveLayerBy(Clip& clip, float dx, float dy);

    // ---- The canvas over the preview (canvas_*.cpp): the guides, the gizmo
    // of the one selected layer, mask and path handles, the layout geometry at
    // the playhead and the two coordinate services of the photo tools. ----
    // True when the overlay used the mouse this frame (the preview then
    // neither pans nor picks).
    bool canvasOverlay(ImDrawList* dl, ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1);
    void canvasGuides(ImDrawList* dl, ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1);
    // A normalised canvas point to the graded clip's normalised source point;
    // true when that lies in 0..1 (u and v are written in any case).
    bool canvasPointToClip(float x, float y, float& u, float& v) const;
    // m = {a, c, tx, b, d, ty} from the graded clip's normalised source
    // coordinates to the screen, with its source size.
    bool clipToScreenTransform(ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1, float* m, int& w, int& h) const;
    void drawGuideOverlay(ImDrawList* dl, const CanvasToScreen& toScreen) const;
    void drawDistanceOverlay(ImDrawList* dl, const CanvasToScreen& toScreen, const Clip* layer, bool dragging) const;
    Mat2D clipCanvasTransform(const Clip& clip, double clipFrame) const;
    int64_t clipFrameAtPlayhead(const Clip& clip) const;
    CanvasRect layerBounds(const Clip& clip) const;
    CanvasRect referenceRect(int kind, const std::string& safeId) const;
    void computeSnapCandidates(const Clip& moving);
    // The drag, snap and handle state of the canvas (canvas/canvas_edit.h).
    CanvasEdit canvasEdit;

private:
    // Every control of one caption look (caption_style_controls.cpp).
    void styleControls(CaptionStyle& style);
    void drawCaptionPreview(const CaptionStyle& style, const std::string& text);
    void chooseFontFile();
    // The undo snapshot of a keyed control: when one of the tracks lies in the
    // clip's graphics, the snapshot takes a copy of them, so the live ones
    // stay unshared and writable in place.
    void pushUndoBeforeKeyWrite(const Clip& clip, const void* const* tracks, int count);
    // A check box on a plain switch of the graphics: one undo step per click.
    bool graphicsCheckbox(Clip& clip, const char* label, bool& value);
    void linkedScaleRow(Clip& clip, GfxTransform& xf);
    void maskRows(Clip& clip, ClipMask& mask);
    void convertShapeToPath(Clip& clip, GfxShape& shape);
    // The tab body of the Motion graphics window with that index.
    void drawGfxTab(int index, Clip& clip);
    // Native dialogs open between frames through the dialog runner, or at once without one.
    void runBetweenFrames(std::function<void()> body);
    void probeWorker();
    Clip* gradeClip();
    const Clip* gradeClip() const;
    void installGradeKeyHooks();
    bool addTransitionBetween(int a, int b, int type);
    void enterMode();
    void resetTimelineState();
    // Holds the Python of every timeline of the project just read.
    void holdProjectPython();
};

// The two preference files of the video editor.
std::string videoSettingsPath();
std::string exportPresetsPath();
