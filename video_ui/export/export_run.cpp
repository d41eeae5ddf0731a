// The video export run: the encoded and rendered sizes, the start from the
// export form, the slices of about 50 ms that render frames and hand them to
// ffmpeg while the interface stays live, and the end with its result text and
// the SubRip file of the captions beside the output.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <set>

#include "media/subtitle_file.h"
#include "render/draw_captions.h"
#include "render/gl_objects.h"
#include "video_ui/export/export_rules.h"
#include "video_ui/preview/decode_size.h"
#include "video_ui/video_mode.h"

namespace {

// Runs one export in three stages that share exportRun and the dialog's settings. beginExport
// settles path, sizes, range and metadata, takes the buffers and starts ffmpeg; a refusal leaves
// its text in exportResult and starts no run. exportStep then does a slice of work per call: it
// renders frames in order and writes them to the job, or for a sound-only format watches the
// process. finishExport ends the run after success, failure or cancel and gives back the render
// target and the run's decoders. Later stages read the range and timeline again, so both must hold
// still while exporting is set.
int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The start must come from steadyNowNs; a steady clock does not jump when the system time is
// changed during a run.
double secondsSince(int64_t startNs) { return static_cast<double>(steadyNowNs() - startNs) * 1e-9; }

// 2 x half as a size, held to 0 .. 2^31 - 2 whatever the double holds.
int twice(double half) {
    // Integer division gives 1073741823, so doubling the largest half still fits an int.
    constexpr double kMostHalf = std::numeric_limits<int>::max() / 2;
    // The limit is applied before the cast because casting a double outside int's range is
    // undefined. A NaN fails the comparison and becomes 0.
    return 2 * static_cast<int>(half > 0 ? std::min(half, kMostHalf) : 0.0);
}

// 2 x round(value / 2): the nearest even size.
int evenRound(double value) { return twice(std::round(value / 2)); }

// The export's render target and its read-back buffer, taken before ffmpeg
// starts; false (nothing kept) when either cannot be had.
bool takeExportBuffers(ExportRun& run, VideoCompositor& compositor, int width, int height) {
    run.exportFbo = run.exportTexture = 0;
    // Dividing instead of multiplying keeps the test itself from overflowing; past it, width *
    // height * 4 fits in size_t. The height must not be 0, which exportGeometryFor ensures with
    // its minimum of 16.
    if (static_cast<size_t>(width) > std::numeric_limits<size_t>::max() / 4 / static_cast<size_t>(height)) return false;
    try {
        run.exportPixels = std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Errors left by earlier drawing are dropped first, so that gpuCallsFailed below answers for
    // these allocations alone.
    clearGpuErrors();
    VideoCompositor::allocRenderTarget(run.exportFbo, run.exportTexture, width, height);
    // The compositor's own targets at this size are taken by the first frame
    // anyway; asking now lets a size the memory cannot hold fail here.
    compositor.ensureTargets(width, height);
    if (!gpuCallsFailed()) return true;
    // A refusal undoes all three holdings, the target, the compositor's own targets and the
    // pixels; assigning a new vector frees the memory, which clear() would keep.
    deleteRenderTarget(run.exportFbo, run.exportTexture);
    compositor.release();
    run.exportPixels = std::vector<uint8_t>();
    return false;
}

// The path with the format's extension: a different extension in the file
// name is replaced, a name without one gets it appended.
std::string withExtension(const std::string& path, const std::string& ext) {
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: in "a.b/clip" the dot is at 1 and the
    // name starts at 4, so the name counts as having no extension and becomes "a.b/clip.mp4" for
    // "mp4".
    const bool hasDot = dot != std::string::npos && dot >= nameStart;
    std::string current = hasDot ? path.substr(dot + 1) : std::string();
    std::transform(current.begin(), current.end(), current.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The comparison ignores the case of the path's extension, so "Clip.MP4" is kept as typed.
    // `ext` has to be lower case and without its dot.
    if (hasDot && current == ext) return path;
    // The text after the last dot of the name is taken as the extension whatever it is: "shot.v2"
    // becomes "shot.mp4".
    return (hasDot ? path.substr(0, dot) : path) + "." + ext;
}

// The media files a render of the timeline reads, nested compositions included.
void collectMediaPaths(const Timeline& timeline, const std::function<Timeline*(int)>& find, std::set<int>& seen,
                       std::vector<std::string>& paths) {
    // Hidden tracks are walked too, since visibility is not tested here; a path used by several
    // clips is listed several times.
    for (const Track& track : timeline.tracks)
        for (const Clip& clip : track.clips) {
            if (!clip.path.empty()) paths.push_back(clip.path);
            // `seen` is filled before the descent, so a composition used twice is walked once and
            // compositions that contain each other cannot recurse for ever. An id of 0 means the
            // clip holds no composition.
            if (clip.comp != 0 && seen.insert(clip.comp).second)
                if (const Timeline* nested = find(clip.comp)) collectMediaPaths(*nested, find, seen, paths);
        }
}

// Compares the files themselves and not their spelling, so a relative path or a link to a source
// is still recognised. An output that does not exist yet, or an error while looking, gives false.
bool isSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), error) && !error;
}

// Tags of a source that are not carried over, mostly because they describe its container and not
// its content. Keys are compared exactly, upper and lower case included.
const char* const kSkippedSourceTags[] = {"major_brand", "minor_version", "compatible_brands", "encoder",
                                          "handler_name", "vendor_id", "creation_time"};

}  // namespace

// The open timeline's sizes; the dialog calls exportGeometryFor directly for the timeline it is
// about to export.
void VideoMode::exportGeometry(int& outWidth, int& outHeight, int& renderWidth, int& renderHeight) const {
    exportGeometryFor(timeline, outWidth, outHeight, renderWidth, renderHeight);
}

// Works out two sizes: the output size, and the size the compositor renders at, which differs when
// the shapes differ. Results are even and at least 16. The settings are read but not changed, so
// the dialog can call this on each draw.
void VideoMode::exportGeometryFor(const Timeline& source, int& outWidth, int& outHeight, int& renderWidth,
                                  int& renderHeight) const {
    // Sizes below 3 count as 2, which keeps the divisions by W and H below away from zero.
    const double W = source.width < 3 ? 2 : source.width;
    const double H = source.height < 3 ? 2 : source.height;
    const ExportSettings& s = exportDialog.exportSettings;
    switch (s.resMode) {
        case 1:
            // Halving may give an odd size, which goes to an even one: a width of 1366 gives 683,
            // then 341.5 rounds to 342 and the output is 684.
            outWidth = evenRound(W / 2);
            outHeight = evenRound(H / 2);
            break;
        case 2:
            // Clamped first, then made even: 1001 becomes 1002.
            outWidth = evenRound(clampExportSize(s.width));
            outHeight = evenRound(clampExportSize(s.height));
            break;
        case 3:
            outWidth = evenRound(clampExportSize(s.width));
            // The height follows from the clamped width: 1000 for a 1920 x 1080 timeline gives
            // 562.5, which becomes 562.
            outHeight = evenRound(clampExportSize(s.width) * H / W);
            break;
        default:
            outWidth = evenRound(W);
            outHeight = evenRound(H);
            break;
    }
    outWidth = std::max(16, outWidth);
    outHeight = std::max(16, outHeight);
    renderWidth = outWidth;
    renderHeight = outHeight;
    const double a = W / H;
    // The tolerance absorbs the shape change from rounding to even sizes. A 1921 x 1081 timeline
    // goes out at 1922 x 1082, a ratio difference of about 0.0007, and gets neither bars nor a
    // crop.
    if (std::fabs(a - static_cast<double>(outWidth) / outHeight) >= 0.001) {
        const bool wider = a > static_cast<double>(outWidth) / outHeight;
        // Fill renders larger than the output and rounds up, so the picture covers it with no gap.
        // A 1920 x 1080 timeline into 1000 x 1000 is wider, so its render width is 1000 * 1.778 =
        // 1777.8, raised to 1778, at height 1000.
        if (s.fit == 1) {
            if (wider)
                renderWidth = std::max(outWidth, twice(std::ceil(outHeight * a / 2)));
            else
                renderHeight = std::max(outHeight, twice(std::ceil(outWidth / a / 2)));
        } else if (s.fit == 2) {
            // Stretch keeps the output width and renders in the timeline's own shape: 1000 x 562
            // for a 1000 x 1000 output. The distortion is not part of the rendered picture.
            renderHeight = std::max(2, evenRound(outWidth / a));
        } else {
            // Fit renders inside the output and rounds down, so the picture never exceeds it: 1920
            // x 1080 into 1000 x 1000 gives 562.5, lowered to 562, and bars take the remaining 438
            // rows.
            if (wider)
                renderHeight = std::min(outHeight, twice(std::floor(outWidth / a / 2)));
            else
                renderWidth = std::min(outWidth, twice(std::floor(outHeight * a / 2)));
        }
    }
    renderWidth = std::max(16, renderWidth);
    renderHeight = std::max(16, renderHeight);
}

void VideoMode::beginExport() {
    ExportRun& run = exportRun;
    // Reports why no run starts. `exporting` is not touched, so exportStep goes on doing nothing.
    auto refuse = [&run](const std::string& text) {
        run.exportResult = text;
        run.exportFailed = true;
    };
    // Target 0 exports the main timeline, so it is opened before anything below reads `timeline`;
    // any other target exports the composition that is open.
    if (exportDialog.exportTarget == 0 && currentComp != 0) openComposition(0);

    if (exportDialog.exportPath.empty()) return refuse("Choose an output file first");
    exportDialog.exportSettings.path =
        withExtension(exportDialog.exportPath, formatExtension(exportDialog.exportSettings.format));

    int outW = 0, outH = 0, renderW = 0, renderH = 0;
    exportGeometry(outW, outH, renderW, renderH);
    // The settled sizes replace what the form held, because startExport takes its sizes from these
    // settings. Sizes that are already even and in range come out the same on the next start.
    exportDialog.exportSettings.width = outW;
    exportDialog.exportSettings.height = outH;
    exportDialog.exportSettings.renderWidth = renderW;
    exportDialog.exportSettings.renderHeight = renderH;

    // The marks count only when they enclose at least one frame; otherwise the whole timeline is
    // exported, even though the form asked for the range. The end is exclusive.
    if (exportDialog.exportRange == 1 && timeline.in >= 0 && timeline.in < timeline.out) {
        exportDialog.exportSettings.rangeStart = timeline.in;
        exportDialog.exportSettings.rangeEnd = timeline.out;
    } else {
        exportDialog.exportSettings.rangeStart = 0;
        exportDialog.exportSettings.rangeEnd = timeline.duration();
    }
    if (exportDialog.exportSettings.rangeStart >= exportDialog.exportSettings.rangeEnd)
        return refuse("Nothing to export (timeline is empty)");

    // ffmpeg overwrites its output ("-y"): never while it reads the same file.
    std::vector<std::string> sources;
    // Id 0 is not entered here because collectMediaPaths skips it by itself.
    std::set<int> seen;
    collectMediaPaths(timeline, [this](int id) { return findComposition(id); }, seen, sources);
    for (const std::string& source : sources)
        if (isSameFile(exportDialog.exportSettings.path, source))
            return refuse("The output file is one of the timeline's source files");

    std::map<std::string, std::string>& metadata = exportDialog.exportSettings.metadata;
    // Rebuilt on each start, so that fields removed since the last export do not linger. Later
    // writes win: source tags, then the form's fields, then custom fields, then the encoder name.
    metadata.clear();
    if (exportDialog.copySourceMetadata) {
        const Clip* first = nullptr;
        for (const Track& track : timeline.tracks) {
            for (const Clip& clip : track.clips)
                if (!clip.path.empty()) {
                    // The first clip with a file in track order, which need not be the earliest in
                    // time.
                    first = &clip;
                    break;
                }
            if (first) break;
        }
        if (first)
            if (const MediaInfo* info = probeNow(first->path))
                for (const auto& [key, value] : info->formatTags)
                    if (std::find(std::begin(kSkippedSourceTags), std::end(kSkippedSourceTags), key) ==
                        std::end(kSkippedSourceTags))
                        metadata[key] = value;
    }
    const std::vector<std::string>& keys = metadataKeys();
    // Fields and keys are matched by position; the two bounds cover lists of different lengths.
    for (size_t i = 0; i < exportDialog.exportMetadata.size() && i < keys.size(); ++i) {
        if (exportDialog.exportMetadata[i].empty()) continue;
        metadata[keys[i]] = exportDialog.exportMetadata[i];
        // The source's own creation_time was skipped above, so the form's date is used for both
        // keys.
        if (keys[i] == "date") metadata["creation_time"] = exportDialog.exportMetadata[i];
    }
    for (const auto& [key, value] : exportDialog.exportCustomMeta)
        if (!key.empty() && !value.empty()) metadata[key] = value;
    // Written last, so a custom field with this key cannot replace it.
    metadata["encoder"] = "Korvane";

    const bool audioOnly = formatIsAudioOnly(exportDialog.exportSettings.format);
    // Buffers are taken while playback still runs and before ffmpeg is started, so a size that
    // does not fit costs the user nothing. Sound-only formats need none.
    if (!audioOnly && !takeExportBuffers(run, exportCompositor, renderW, renderH))
        return refuse("Not enough memory to export at " + std::to_string(renderW) + " x " + std::to_string(renderH));

    stopPlayback();
    std::string error;
    // On failure the buffers taken above are given back here, since finishExport is not called for
    // a run that never began.
    if (!startExport(run.exportJob, timeline, exportDialog.exportSettings, error, exportAudioItems(timeline))) {
        deleteRenderTarget(run.exportFbo, run.exportTexture);
        run.exportPixels = std::vector<uint8_t>();
        return refuse(error);
    }

    run.exportDone = false;
    run.exportFailed = false;
    run.exportFramesWritten = 0;
    run.decoderRestarts = 0;
    run.exportResult.clear();
    // From here on exportStep does work; the counters, the first frame and the clock are set in
    // this same block before it can be called.
    run.exporting = true;
    run.exportFrame = exportDialog.exportSettings.rangeStart;
    run.exportStartTime = steadyNowNs();
    run.exportAudioOnly = audioOnly;
    run.exportRenderW = audioOnly ? 0 : renderW;
    run.exportRenderH = audioOnly ? 0 : renderH;
}

// One slice of the run per call. Returns at once when no run is active, so it can be called
// regardless of state.
void VideoMode::exportStep(Pipeline& pipeline) {
    ExportRun& run = exportRun;
    if (!run.exporting) return;
    const int64_t rangeStart = exportDialog.exportSettings.rangeStart;
    const int64_t rangeEnd = exportDialog.exportSettings.rangeEnd;
    if (run.exportAudioOnly) {
        int code = 0;
        // The exit has been observed here, so its code is stored in the job before finishExport
        // asks the job for the outcome. The frame is set to the end so that progress reads
        // complete.
        if (run.exportJob.process.poll(code)) {
            run.exportJob.exited = true;
            run.exportJob.exitCode = code;
            run.exportFrame = rangeEnd;
            finishExport(false);
            return;
        }
        // An estimate that approaches the end and reaches it only when ffmpeg exits.
        const double t = secondsSince(run.exportStartTime);
        const int64_t n = rangeEnd - rangeStart;
        // After 4 s the estimate is 1 - e^-1, about 63 %, so 632 of 1000 frames. The limit n - 1
        // keeps it short of the end however long ffmpeg takes.
        run.exportFrame = rangeStart + std::min(static_cast<int64_t>((1 - std::exp(-0.25 * t)) * n), n - 1);
        return;
    }

    const int64_t sliceStart = steadyNowNs();
    // Sources are decoded at the render's scale and not at full size: a 3840 wide timeline
    // rendered at 1920 gives 0.5.
    const double scale = static_cast<double>(run.exportRenderW) / std::max(1, timeline.width);
    const FrameProvider provider = [this, scale](const Clip& clip, int64_t sourceFrame, bool& exact) -> FramePtr {
        // A clip without a known source size is taken to be as large as the timeline.
        const int w = decodeDimension(clip.srcW > 0 ? clip.srcW : timeline.width, scale);
        const int h = decodeDimension(clip.srcH > 0 ? clip.srcH : timeline.height, scale);
        FrameDecoder* decoder = decoderForFrame(clip, w, h, true, sourceFrame);
        exact = true;
        if (!decoder) return nullptr;
        decoder->setPlayback(true, 1);
        return decoder->getFrame(sourceFrame, 20000);
    };
    // The master grade may be edited while the export runs: asked once a slice.
    const bool gradePass = gradeRenderer && !(masterGradeNeutral && masterGradeNeutral());
    // The frame after the one read back is drawn and flushed before the one
    // read back goes into ffmpeg's pipe, so the rasteriser draws it while the
    // encoder takes the bytes. `exportPixels` holds at most that one frame
    // (`exportFrame`, not yet written); every slice ends with it written, and
    // the frames go out in their order.
    bool held = false;
    // Counters move only after a successful write, so exportFrame names the first frame ffmpeg has
    // not received.
    const auto writeHeld = [&] {
        if (!run.exportJob.writeFrame(run.exportPixels.data(), run.exportPixels.size())) return false;
        held = false;
        ++run.exportFrame;
        ++run.exportFramesWritten;
        return true;
    };
    // With exportFrame at 100: 100 is rendered and read back; 101 is rendered, 100 written, 101
    // read back; when the time is up 101 is written and the loop ends with exportFrame at 102,
    // where the next call resumes.
    for (int64_t next = run.exportFrame;; ++next) {
        // The check comes before each frame, so every slice renders at least one.
        const bool renderNext = next < rangeEnd && (next == run.exportFrame || secondsSince(sliceStart) < 0.05);
        unsigned graded = 0;
        if (renderNext) {
            exportCompositor.compositionSource = compFn();
            // A null result means there is no evaluated copy for this frame, and the timeline
            // itself is drawn.
            const Timeline* scripted = evaluatedComposition(currentComp, next);
            const Timeline& shown = scripted ? *scripted : timeline;
            ++decoderPass;
            const unsigned source = exportCompositor.renderFrame(shown, next, run.exportRenderW, run.exportRenderH,
                                                                 provider, pipeline, gradePreparer, nullptr);
            if (source == 0) {
                // The result is ignored because the run is cancelled either way.
                if (held) writeHeld();
                finishExport(true);
                // Set after finishExport, which would overwrite it with "Export cancelled".
                run.exportResult = "render failed";
                return;
            }
            // The grade comes before the captions, so burnt-in text keeps its own colours.
            graded = gradePass ? gradeRenderer(source, run.exportRenderW, run.exportRenderH, next, true, run.exportFbo)
                               : source;
            // Captions go into the file only when they are burnt in; otherwise they
            // travel as the SubRip file beside it.
            if (exportDialog.burnCaptions)
                drawCaptions(exportCompositor, shown, next, run.exportRenderW, run.exportRenderH, graded);
            flushGl();
        }
        // Must come before the read-back below, which reuses the same pixel buffer. A failed write
        // ends through finish and not cancel, so that the job's own error text can become the
        // result.
        if (held && !writeHeld()) {
            finishExport(false);
            return;
        }
        if (!renderNext) break;
        // Rows come bottom row first; the encoder command turns the picture upright.
        readFramebufferRgba(graded, run.exportRenderW, run.exportRenderH, run.exportPixels.data());
        held = true;
    }
    // An unfinished range returns to the interface here and goes on in the next call.
    if (run.exportFrame >= rangeEnd) finishExport(false);
}

// The single way out of a run. Result texts differ by outcome, but the clean-up at the bottom is
// shared and must be reached by all of them.
void VideoMode::finishExport(bool cancel) {
    ExportRun& run = exportRun;
    const int64_t rangeStart = exportDialog.exportSettings.rangeStart;
    const int64_t rangeEnd = exportDialog.exportSettings.rangeEnd;
    const double rate = timeline.fps();
    if (cancel) {
        run.exportJob.cancel();
        run.exportResult = "Export cancelled";
        run.exportFailed = true;
    } else {
        std::string error;
        if (run.exportJob.finish(error)) {
            // Measured after finish has returned, so the time and the rate include ffmpeg's
            // closing work.
            const double elapsed = secondsSince(run.exportStartTime);
            char text[160];
            if (run.exportAudioOnly)
                std::snprintf(text, sizeof text, "Done: audio, %.1f s of sound in %.1f s",
                              static_cast<double>(rangeEnd - rangeStart) / rate, elapsed);
            else
                std::snprintf(text, sizeof text, "Done: %lld frames in %.1f s (%.1f fps)",
                              static_cast<long long>(run.exportFramesWritten), elapsed,
                              static_cast<double>(run.exportFramesWritten) / std::max(0.001, elapsed));
            run.exportResult = std::string(text) + "\n" + exportDialog.exportSettings.path;
            run.exportFailed = false;
            if (exportDialog.writeSrtBeside && !run.exportAudioOnly) {
                std::vector<SubtitleCue> cues;
                for (const Track& track : timeline.tracks) {
                    if (track.kind != kTrackCaptions || !track.visible) continue;
                    for (const Clip& clip : track.clips) {
                        // Touching is not overlapping: a clip that ends on rangeStart or starts on
                        // rangeEnd gives no cue, so no cue of zero length arises at the edges.
                        if (clip.end() <= rangeStart || clip.start >= rangeEnd) continue;
                        SubtitleCue cue;
                        // Times count from the start of the exported range. With range 100 .. 300
                        // at 25 fps, a caption at 80 .. 150 is cut to 100 .. 150 and becomes 0.0
                        // to 2.0 s.
                        cue.start = static_cast<double>(std::max(clip.start, rangeStart) - rangeStart) / rate;
                        cue.end = static_cast<double>(std::min(clip.end(), rangeEnd) - rangeStart) / rate;
                        cue.text = clip.text;
                        cue.position = clip.anchor;
                        cues.push_back(std::move(cue));
                    }
                }
                // Cues were gathered track by track and need time order; the stable sort leaves
                // cues with equal starts in track order.
                std::stable_sort(cues.begin(), cues.end(),
                                 [](const SubtitleCue& a, const SubtitleCue& b) { return a.start < b.start; });
                if (!cues.empty()) {
                    const std::string& out = exportDialog.exportSettings.path;
                    const size_t dot = out.rfind('.');
                    const std::string srtPath = (dot == std::string::npos ? out : out.substr(0, dot)) + ".srt";
                    std::string reason;
                    // A failed subtitle file is only noted below the result; the video is
                    // complete, so the run still counts as successful.
                    run.exportResult +=
                        writeSrtFile(srtPath, cues, &reason)
                            ? "\n" + srtPath
                            : "\n(could not write " + srtPath + (reason.empty() ? "" : ": " + reason) + ")";
                }
            }
        } else {
            run.exportResult = error;
            run.exportFailed = true;
        }
    }
    run.exporting = false;
    run.exportDone = true;
    deleteRenderTarget(run.exportFbo, run.exportTexture);
    for (auto it = decoders.begin(); it != decoders.end();) {
        // Decoders with a key ending in E belong to the export and are closed; the others stay
        // open.
        if (it->first.back() != 'E') {
            ++it;
            continue;
        }
        {
            // The count is read under the decoder's mutex, and the block ends before the erase
            // because the lock must be released while the mutex still exists.
            std::lock_guard<std::mutex> lock(it->second.decoder->mutex);
            run.decoderRestarts += it->second.decoder->seekRestarts;
        }
        it = decoders.erase(it);
    }
    exportCompositor.release();
    playback.previewDirty = true;
}
