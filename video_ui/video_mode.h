// The video editor's state object: the open timeline and its undo history, the
// stored compositions, the transport, the selection, the decoder and media
// caches, the sound engine, the two frame compositors and the settings. The
// App holds exactly one for the whole run, installs its hooks at start-up and
// calls update once per main-loop iteration. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "grade/records/grade_state.h"
#include "media/audio_engine.h"
#include "media/frame_decoder.h"
#include "media/media_probe.h"
#include "render/video_compositor.h"
#include "timeline/timeline.h"
#include "timeline/timeline_history.h"
#include "video_ui/guide_settings.h"
#include "video_ui/import_job.h"

// A cached frame decoder with the update count of its last use. Keys end in
// "P" for preview decoders and "E" for export decoders.
struct DecoderEntry {
    std::unique_ptr<FrameDecoder> decoder;
    int64_t lastUse = 0;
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
    void newDefaultTimeline();
    void closeTimeline();
    void shutdown();

    // Once per App iteration, before the export slice and the preview render.
    void update();
    void stopPlayback();

    // Timeline undo: every edit pushes the timeline before changing it.
    void pushUndo();
    bool undo();
    bool redo();

    // "video_settings.json" in the preference folder.
    void loadSettings();
    void saveSettings();

    // The composition store (the open timeline is `timeline`, id `currentComp`).
    Timeline* findComposition(int id);
    std::function<const Timeline*(int compId, int64_t frame)> compFn();
    const Timeline* resolveComposition(int compId, int64_t frame);
    const Timeline* evaluatedComposition(int compId, int64_t frame);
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

    // ---- members, in declaration order ----
    // The import queue: the workers share the jobs and `probeRunning` with the
    // main thread, always under `importMutex`.
    std::mutex importMutex;
    std::vector<ImportJob> importJobs;
    size_t importNext = 0;  // first job not yet handed to the timeline
    std::vector<std::thread> probeWorkers;
    int probeRunning = 0;  // live workers, at most 3
    std::atomic<bool> importCancel{false};
    int importBatchCounter = 0;
    int placeBatch = -1;  // batch of the last clip placed at a requested frame
    int undoBatch = -1;   // batch for which an undo step was taken
    int importedCount = 0;
    int userImports = 0;
    int64_t placeNextFrame = -1;
    std::string importErrors;  // one line per failed file
    std::string importingName;
    bool firstFramesPending = false;
    double importFinishedAt = 0;  // interface clock, seconds
    bool previewMissing = false;
    std::vector<PendingAudio> pendingAudio;

    bool gradeDragUndo = false;  // an undo snapshot was taken for the current grade drag
    GuideSettings guides;

    std::map<int, Timeline> compositions;         // stored compositions; the main timeline under 0 while another is open
    std::map<int, TimelineHistory> compHistories;  // parked undo and redo of the timelines not open
    std::map<int, int64_t> compPlayheads;          // parked playheads
    int currentComp = 0;                           // id of the timeline held in `timeline`
    int nextCompId = 1;
    int openCompRequest = -1;                      // id to open at the next draw of the composition bar
    std::map<int, Timeline> evaluatedComps;        // script-evaluated copies

    bool active = false;
    Timeline timeline;
    TimelineHistory history;
    int64_t playhead = 0;
    int64_t lastRenderedPlayhead = -1;  // -1 forces a render
    bool playing = false;
    int playSpeed = 1;  // signed: 2 twice as fast, negative backwards
    bool loopPlayback = false;
    bool playInOut = false;
    double playFraction = 0;     // part of a frame accumulated by the clock
    int64_t lastUpdateTime = 0;  // steady clock, nanoseconds
    bool previewDirty = true;
    bool awaitingFrames = false;
    int previewDiv = 2;
    bool magnet = true;
    int gridFrames = 0;  // snapping grid in frames, used from 2 up
    float snapReachPx = 10;
    float zoomPxPerFrame = 4;
    std::vector<int> selection;  // ids of the selected clips
    int selectedTransition = 0;
    int inspectorTabRequest = -1;
    int gradeClipId = 0;  // 0: the whole-timeline master grade
    bool gradeMaster = false;
    int64_t defaultTransitionFrames = 0;  // 0 or less: one second
    int selectedTrackId = 0;
    AudioEngine audio;
    bool audioPreview = true;
    bool burnCaptions = false;
    bool writeSrtBeside = false;
    bool copySourceMetadata = false;
    bool showFfmpegDialog = false;
    char ffmpegDirText[1024] = {};
    std::string statusText;
    std::map<std::string, MediaInfo> mediaInfo;
    std::map<std::string, DecoderEntry> decoders;
    uint64_t updateCount = 0;
    VideoCompositor previewCompositor;
    VideoCompositor exportCompositor;
    GradeRenderer gradeRenderer;
    GradePreparer gradePreparer;
    DialogRunner dialogRunner;

private:
    // Native dialogs open between frames through the dialog runner, or at once without one.
    void runBetweenFrames(std::function<void()> body);
    void probeWorker();
    void enterMode();
    void resetTimelineState();
};

// The name of a caption clip: its first line without markup tags, at most 60
// bytes (never a split character) plus "...", or "(empty caption)".
std::string captionDisplayName(const std::string& text);

// The two preference files of the video editor.
std::string videoSettingsPath();
std::string exportPresetsPath();
