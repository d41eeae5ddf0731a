// Media import: the queue of files, the probe workers that run ffprobe on them,
// and the main-thread pump that turns their results into clips in queue order.
#include <algorithm>
#include <chrono>
#include <cmath>

#include <SDL.h>

#include "media/components.h"
#include "media/media_kinds.h"
#include "media/tool_discovery.h"
#include "platform/file_dialog.h"
#include "platform/thread_start.h"
#include "video_ui/video_mode.h"

namespace {

// Turns chosen files into timeline clips without holding up the interface. enqueueImport adds jobs
// and starts workers, probeWorker stores each probe's result, and consumeImports hands finished
// jobs in queue order to addImportedMedia on the main thread. mediaInfoFor sends probe-only jobs
// down the same path. Once the queue has drained, the workers are joined and a first-frames phase
// begins, after which the sound of video files is loaded one source at a time. Jobs and counters
// shared with the workers are guarded by importMutex, which is not recursive and so must be
// released before calling methods that lock it.
constexpr int kMaxProbeWorkers = 3;
// Upper limit of the first-frames phase, should the preview never report its frames complete.
constexpr double kFirstFramesWaitSeconds = 20.0;
constexpr uint32_t kAudioClipColor = 0xff4a7a3a;
constexpr uint32_t kClipPalette[6] = {0xff8a5a2a, 0xff2a7a8a, 0xff5a8a2a, 0xff8a2a6a, 0xff2a4a8a, 0xff7a6a2a};
constexpr const char* kPictureExtensions = "png,jpg,jpeg,tif,tiff,bmp,tga,webp";

// Must stay the same steady clock that importProgressView reads, as that subtracts
// importFinishedAt from its own time.
double interfaceClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t trackEnd(const Track& track) {
    int64_t end = 0;
    for (const Clip& clip : track.clips) end = std::max(end, clip.start + clip.length);
    return end;
}

// Tells whether the timeline already has a picture source; until then, the first imported one sets
// its format.
bool timelineHasVideoMedia(const Timeline& timeline) {
    for (const Track& track : timeline.tracks) {
        if (track.kind != kTrackVideo) continue;
        for (const Clip& clip : track.clips)
            if (!clip.path.empty() && !clip.adjustment) return true;
    }
    return false;
}

// Even and at least 16 pixels, as the compositor's targets want.
int32_t timelineDimension(int32_t pixels) { return std::max(16, pixels - pixels % 2); }

// An empty event in the window's queue: an interface asleep in its idle wait
// takes the probe's answer at once rather than when the wait runs out.
void wakeInterface() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    // SDL allows pushing events from any thread, so the probe workers may call this.
    SDL_PushEvent(&event);
}

}  // namespace

void VideoMode::importFiles(const std::vector<std::string>& paths, int track, int64_t frame) {
    std::vector<std::string> media, subtitles;
    for (const std::string& path : paths) (isSubtitleFile(path) ? subtitles : media).push_back(path);
    // Both tools are looked for at once; a search the program began at start-up is waited for.
    const auto tools = media.empty() ? std::vector<std::string>() : findTools({"ffmpeg", "ffprobe"});
    // The tools list is empty when only subtitles were given, so media has to be tested before
    // indexing it. With a tool missing, nothing is imported, subtitles included.
    if (!media.empty() && (tools[0].empty() || tools[1].empty())) {
        exportDialog.showFfmpegDialog = true;
        statusText = "FFmpeg not found";
        return;
    }
    enterMode();
    if (!media.empty()) {
        // One number per request: its clips share an undo step and, with a requested frame, follow
        // one another. Counting starts at 1, as 0 marks probe-only jobs.
        const int batch = ++importQueue.importBatchCounter;
        for (const std::string& path : media) enqueueImport(path, false, track, frame, batch);
    }
    for (const std::string& path : subtitles) importSubtitleFile(path, -1);
}

void VideoMode::runImportDialog() {
    const std::string video = videoExtensionList();
    const std::string audio = audioExtensionList();
    const std::string all = video + "," + kPictureExtensions + "," + audio + ",srt,vtt";
    const auto result = file_dialog::openFiles({{"Video, images, audio, subtitles", all},
                                                {"Video", video},
                                                {"Images", kPictureExtensions},
                                                {"Audio", audio},
                                                {"Subtitles", "srt,vtt"}});
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
        statusText = result.error;
        return;
    }
    if (result.chosen()) importFiles(result.paths, -1, -1);
}

void VideoMode::openImportDialog() {
    VideoMode* self = this;
    runBetweenFrames([self] { self->runImportDialog(); });
}

void VideoMode::enqueueImport(const std::string& path, bool probeOnly, int track, int64_t frame, int batch) {
    std::lock_guard<std::mutex> lock(importQueue.importMutex);
    // An empty queue starts a new run with fresh counters and no cancel flag. Files added during a
    // run join it and keep its counts.
    if (importQueue.importJobs.empty()) {
        importQueue.importCancel = false;
        importQueue.importedCount = 0;
        importQueue.userImports = 0;
        importQueue.importErrors.clear();
    }
    ImportJob job;
    job.path = path;
    job.probeOnly = probeOnly;
    job.track = track;
    job.frame = frame;
    job.batch = batch;
    importQueue.importJobs.push_back(std::move(job));
    if (!probeOnly) ++importQueue.userImports;
    importQueue.firstFramesPending = false;

    const auto waiting = static_cast<int>(
        std::count_if(importQueue.importJobs.begin(), importQueue.importJobs.end(), [](const ImportJob& j) { return !j.started; }));
    // Workers are added until there are as many as waiting jobs, at most three: 2 waiting files
    // start 2 workers, 5 start 3. If one worker is busy and one job waits, none is added, as the
    // busy one takes it next.
    while (importQueue.probeRunning < kMaxProbeWorkers && importQueue.probeRunning < waiting) {
        std::thread worker;
        std::string error;
        if (!startThread(worker, [this] { probeWorker(); }, error)) {
            // No worker could be made. When none runs at all, the waiting jobs
            // fail with the reason instead of waiting for ever.
            if (importQueue.probeRunning == 0) {
                for (ImportJob& j : importQueue.importJobs) {
                    if (j.started) continue;
                    // Marked done as well as started, so that consumeImports takes these jobs and
                    // reports the error.
                    j.started = j.done = true;
                    j.info = MediaInfo();
                    j.info.path = j.path;
                    j.info.error = "could not start a probe: " + error;
                }
            }
            break;
        }
        // Counting after the start is in time: the new worker needs importMutex, held here, before
        // it can count itself out.
        ++importQueue.probeRunning;
        importQueue.probeWorkers.push_back(std::move(worker));
    }
}

// Takes waiting jobs until none is left. The lock is held for picking a job and storing its
// result, not for the probe itself, which may take long.
void VideoMode::probeWorker() {
    for (;;) {
        size_t index = 0;
        std::string path;
        {
            std::lock_guard<std::mutex> lock(importQueue.importMutex);
            const auto next = std::find_if(importQueue.importJobs.begin(), importQueue.importJobs.end(), [](const ImportJob& j) { return !j.started; });
            if (next == importQueue.importJobs.end()) {
                // Done under the same lock as the search, so enqueueImport never counts on a
                // worker that has already found no work.
                --importQueue.probeRunning;
                return;
            }
            next->started = true;
            // An index rather than a pointer, because a job added during the probe may move the
            // vector's contents. It stays valid since the list is cleared only once no worker
            // runs.
            index = static_cast<size_t>(next - importQueue.importJobs.begin());
            path = next->path;
        }
        MediaInfo info;
        // After a cancel the remaining jobs are still marked done, only without a probe, so the
        // queue can drain.
        if (importQueue.importCancel) {
            info.path = path;
            info.error = "cancelled";
        } else {
            info = probeMedia(path);
        }
        {
            std::lock_guard<std::mutex> lock(importQueue.importMutex);
            importQueue.importJobs[index].info = std::move(info);
            importQueue.importJobs[index].done = true;
        }
        wakeInterface();
    }
}

void VideoMode::consumeImports() {
    std::unique_lock<std::mutex> lock(importQueue.importMutex);
    // Stops at the first unfinished job even if later ones are ready, which keeps clips in the
    // order the files were given.
    while (importQueue.importNext < importQueue.importJobs.size() && importQueue.importJobs[importQueue.importNext].done) {
        // Copied, because the lock is released while the clip is placed and the list may grow
        // meanwhile.
        const ImportJob job = importQueue.importJobs[importQueue.importNext++];
        if (importQueue.importCancel) continue;
        // addImportedMedia locks importMutex itself, so holding it here would deadlock.
        lock.unlock();
        addImportedMedia(job);
        lock.lock();
    }
    // A worker that has stored its last result may not have counted itself out yet; the run then
    // ends on a later call.
    const bool finished = !importQueue.importJobs.empty() && importQueue.importNext == importQueue.importJobs.size() && importQueue.probeRunning == 0;
    importQueue.importingName.clear();
    for (size_t i = importQueue.importNext; i < importQueue.importJobs.size(); ++i) {
        if (importQueue.importJobs[i].probeOnly) continue;
        importQueue.importingName = fileNameOf(importQueue.importJobs[i].path);
        break;
    }
    if (finished) {
        std::vector<std::thread> workers = std::move(importQueue.probeWorkers);
        importQueue.probeWorkers.clear();
        lock.unlock();
        for (std::thread& worker : workers) worker.join();
        lock.lock();
        const bool cancelled = importQueue.importCancel;
        const int users = importQueue.userImports;
        importQueue.importJobs.clear();
        importQueue.importNext = 0;
        const int imported = importQueue.importedCount;
        const std::string errors = importQueue.importErrors;
        lock.unlock();
        if (users > 0) {
            if (cancelled) {
                statusText = "Import cancelled";
            } else {
                statusText = imported > 0 ? "Imported " + std::to_string(imported) + " clip(s)" : "Nothing imported";
            }
            // Only the first failed file is named, as in "Imported 2 clip(s) - a.mov: no audio
            // could be read".
            if (!errors.empty()) statusText += " - " + errors.substr(0, errors.find('\n'));
        }
        // A run of project probes alone, with no user import, also waits for its first frames.
        if (!cancelled && (imported > 0 || users == 0)) {
            importQueue.firstFramesPending = true;
            importQueue.importFinishedAt = interfaceClockSeconds();
            playback.awaitingFrames = true;
        }
        lock.lock();
    }
    const bool queueEmpty = importQueue.importJobs.empty();
    lock.unlock();

    if (importQueue.firstFramesPending && ((!playback.previewMissing && !playback.awaitingFrames) ||
                               interfaceClockSeconds() - importQueue.importFinishedAt > kFirstFramesWaitSeconds))
        importQueue.firstFramesPending = false;

    // One source per call, and only when neither jobs nor first frames are pending, so loading
    // sound does not compete with the pictures.
    if (queueEmpty && !importQueue.firstFramesPending && !playback.awaitingFrames &&
        !importQueue.pendingAudio.empty()) {
        const PendingAudio next = importQueue.pendingAudio.front();
        importQueue.pendingAudio.erase(importQueue.pendingAudio.begin());
        if (!audio.findSource(next.path)) audio.loadSource(next.path, next.duration);
    }
}

void VideoMode::addImportedMedia(const ImportJob& job) {
    const MediaInfo& info = job.info;
    const std::string name = fileNameOf(job.path);
    MediaInfo& known = mediaInfo[job.path];
    // A good earlier result is kept. A failed one is stored too, which stops mediaInfoFor from
    // queueing the same file again.
    if (!known.ok) known = info;
    if (job.probeOnly) {
        playback.previewDirty = true;
        return;
    }
    // The counters below are shared with enqueueImport's run reset.
    const auto addError = [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(importQueue.importMutex);
        importQueue.importErrors += line + "\n";
    };
    if (!info.ok) {
        addError(name + ": " + info.error);
        return;
    }
    if (!info.hasVideo && info.duration <= 0) {
        addError(name + ": no audio could be read");
        return;
    }
    // Taken only after the checks above, so a request whose files all fail leaves no undo step.
    if (job.batch != importQueue.undoBatch) {
        pushUndo();
        importQueue.undoBatch = job.batch;
    }
    // Has to come before the clip's length is worked out, which uses the timeline's rate. A 1921 x
    // 1081 video gives 1920 x 1080; a still sets the size but leaves the rate alone.
    if (info.hasVideo && !timelineHasVideoMedia(timeline)) {
        timeline.width = timelineDimension(info.width);
        timeline.height = timelineDimension(info.height);
        if (!info.isStill) timeline.frameRate = FrameRate{info.fpsNum, info.fpsDen};
    }

    Clip clip;
    clip.path = job.path;
    clip.name = name;
    clip.still = info.isStill;
    clip.hasAudio = info.hasAudio;
    clip.srcFps = FrameRate{info.fpsNum, info.fpsDen};
    clip.srcDuration = info.duration;
    clip.srcW = info.width;
    clip.srcH = info.height;
    const double rate = timeline.fps();
    // Stills last five seconds, 125 frames at 25 fps. For the rest, the small addition keeps a
    // product such as 99.9999999 from being cut to 99, and very short media still gets one frame.
    clip.length = info.isStill ? std::llround(rate * 5.0)
                               : std::max<int64_t>(1, static_cast<int64_t>(std::floor(rate * info.duration + 0.000001)));
    clip.color = kClipPalette[static_cast<uint32_t>(timeline.nextId) % 6];
    if (!info.hasVideo) {
        clip.audio = true;
        clip.color = kAudioClipColor;
    }

    const int32_t kind = clip.trackKind();
    const auto tracks = static_cast<int>(timeline.tracks.size());
    // The requested track counts only if it exists and holds this kind of clip; otherwise one of
    // the right kind is looked up, or made if there is none.
    int trackIndex = job.track >= 0 && job.track < tracks && timeline.tracks[static_cast<size_t>(job.track)].kind == kind
                         ? job.track
                         : timeline.trackOfKind(kind);
    if (trackIndex < 0) trackIndex = timeline.addTrack("", kind);
    int64_t start = 0;
    // Without a requested frame the clip goes to the track's end. Otherwise the first clip of a
    // request takes that frame and the next ones follow: at frame 100, clips of 50 and 30 frames
    // start at 100 and 150.
    if (job.frame < 0) {
        start = trackEnd(timeline.tracks[static_cast<size_t>(trackIndex)]);
    } else if (job.batch == importQueue.placeBatch) {
        start = importQueue.placeNextFrame >= 0 ? importQueue.placeNextFrame : trackEnd(timeline.tracks[static_cast<size_t>(trackIndex)]);
    } else {
        start = job.frame;
    }

    std::string error;
    int32_t clipId = timeline.addClip(trackIndex, clip, start, &error);
    // addClip gives 0 when it cannot place the clip. Then the other unlocked tracks of this kind
    // are tried at the same start, and after them a new track.
    for (size_t i = 0; clipId == 0 && i < timeline.tracks.size(); ++i) {
        const Track& other = timeline.tracks[i];
        if (static_cast<int>(i) == trackIndex || other.kind != kind || other.locked) continue;
        clipId = timeline.addClip(static_cast<int32_t>(i), clip, start, &error);
    }
    if (clipId == 0) clipId = timeline.addClip(timeline.addTrack("", kind), clip, start, &error);
    if (clipId == 0) {
        addError(name + ": " + error);
        return;
    }
    // Reached only by a placed clip, so a failed file leaves no gap in the row.
    if (job.frame >= 0) {
        importQueue.placeBatch = job.batch;
        importQueue.placeNextFrame = start + clip.length;
    }
    if (info.hasAudio) {
        if (info.hasVideo) importQueue.pendingAudio.push_back({job.path, info.duration});
        else audio.loadSource(job.path, info.duration);
    }
    {
        std::lock_guard<std::mutex> lock(importQueue.importMutex);
        ++importQueue.importedCount;
    }
    // Each clip replaces the selection, so the last one imported ends up selected.
    selection = {clipId};
    selectedTrackId = 0;
    playback.previewDirty = true;
}

// The flag comes first so that workers skip the remaining probes. They are joined without the
// lock, which they need to finish, and the queue is cleared only after that. A probe already
// running is waited for.
void VideoMode::cancelImports() {
    importQueue.importCancel = true;
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(importQueue.importMutex);
        workers = std::move(importQueue.probeWorkers);
        importQueue.probeWorkers.clear();
    }
    for (std::thread& worker : workers) worker.join();
    std::lock_guard<std::mutex> lock(importQueue.importMutex);
    importQueue.importJobs.clear();
    importQueue.importNext = 0;
    importQueue.probeRunning = 0;
    importQueue.firstFramesPending = false;
}

// Never waits for a probe: gives null while the file is queued or if its probe failed, and queues
// an unknown file once. The lock ends before enqueueImport, which takes it itself.
MediaInfo* VideoMode::mediaInfoFor(const std::string& path) {
    const auto found = mediaInfo.find(path);
    if (found != mediaInfo.end()) return found->second.ok ? &found->second : nullptr;
    {
        std::lock_guard<std::mutex> lock(importQueue.importMutex);
        for (size_t i = importQueue.importNext; i < importQueue.importJobs.size(); ++i)
            if (importQueue.importJobs[i].path == path) return nullptr;
    }
    enqueueImport(path, true, -1, -1, 0);
    return nullptr;
}

// Unlike mediaInfoFor, this probes on the calling thread and returns only when done. The result is
// kept even if it failed, so later calls do not probe again.
MediaInfo* VideoMode::probeNow(const std::string& path) {
    auto found = mediaInfo.find(path);
    if (found == mediaInfo.end()) found = mediaInfo.emplace(path, probeMedia(path)).first;
    return found->second.ok ? &found->second : nullptr;
}
