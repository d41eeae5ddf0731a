// The video editor's preview and export through VideoMode on a real GL
// context: 250 frames of a 1080p25 clip exported with libx264 medium through
// exportStep against ffmpeg encoding raw frames from a file with the same
// arguments (with the stages measured alone for their shares); 10 s of 1080p25
// H.264 playback at divisor 2 (frames shown at their time, frames dropped,
// processor time against the frame decoder decoding the same frames unpaced);
// and renderPreview of an unchanged frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

#include <glad/gl.h>

#include "media/export_command.h"
#include "media/process.h"
#include "pipeline/pipeline.h"
#include "tests/support/gl_context.h"
#include "video_ui/video_mode.h"

namespace {

constexpr int kW = 1920, kH = 1080, kFrames = 250;

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// 10 s of 1080p25 H.264, made once per run.
const std::string& sourceClip() {
    static const std::string path = [] {
        const std::string clip = tempFilePath("bench_playback_source.mp4");
        std::string out, err;
        if (runCapture({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25", "-frames:v",
                        std::to_string(kFrames), "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", clip},
                       out, &err) != 0)
            return std::string();
        return clip;
    }();
    return path;
}

// An active editor with the clip on V1 and a grade hook that copies the
// picture into the export target.
struct Editor {
    test_support::GlContext gl;
    Pipeline pipeline;
    VideoMode vm;
    bool ok = false;
    Editor() {
        if (!gl.ok() || !pipeline.init() || sourceClip().empty()) return;
        vm.active = true;
        vm.timeline.addTrack("V1", kTrackVideo);
        const MediaInfo* info = vm.probeNow(sourceClip());
        if (!info) return;
        Clip clip;
        clip.path = sourceClip();
        clip.length = kFrames;
        clip.srcW = info->width;
        clip.srcH = info->height;
        clip.srcFps = FrameRate{25, 1};
        clip.srcDuration = info->duration;
        vm.timeline.addClip(0, clip, 0);
        vm.gradeRenderer = [](unsigned source, int w, int h, int64_t, bool toTarget, unsigned target) {
            if (!toTarget) return source;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return target;
        };
        ok = true;
    }
    ~Editor() {
        vm.shutdown();
        pipeline.destroy();
    }
};

void VideoExportStep1080p250Frames(benchmark::State& state) {
    Editor editor;
    if (!editor.ok) return state.SkipWithError("no GL context or no clip");
    VideoMode& vm = editor.vm;
    // Argument 1: a neutral master grade, left out as the App leaves it out.
    vm.masterGradeNeutral = [&state] { return state.range(0) == 1; };
    double runSeconds = 0, fileSeconds = 0, decodeSeconds = 0, composeSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        vm.exportDialog.exportPath = tempFilePath("bench_video_export.mp4");
        const auto t0 = std::chrono::steady_clock::now();
        vm.beginExport();
        if (!vm.exportRun.exporting) return state.SkipWithError(vm.exportRun.exportResult.c_str());
        while (vm.exportRun.exporting) vm.exportStep(editor.pipeline);
        runSeconds += secondsSince(t0);
        if (vm.exportRun.exportFailed) return state.SkipWithError(vm.exportRun.exportResult.c_str());

        // The stages alone. Decoding: the same frames at the same size.
        std::vector<FramePtr> frames;
        {
            FrameDecoder decoder(*vm.probeNow(sourceClip()), kW, kH, 64ull << 20, false);
            decoder.setPlayback(true, 1);
            const auto t1 = std::chrono::steady_clock::now();
            for (int i = 0; i < kFrames; ++i) {
                FramePtr f = decoder.getFrame(i, 20000);
                if (i < 25) frames.push_back(f);
            }
            decodeSeconds += secondsSince(t1);
        }
        // Compositing and read-back of held frames.
        VideoCompositor compositor;
        const FrameProvider held = [&frames](const Clip&, int64_t f, bool& exact) {
            exact = true;
            return frames[static_cast<size_t>(f % 25)];
        };
        std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * 4);
        for (int i = 0; i < kFrames; ++i) {
            const auto t2 = std::chrono::steady_clock::now();
            const unsigned fb = compositor.renderFrame(vm.timeline, i, kW, kH, held, editor.pipeline, {}, nullptr);
            glFinish();
            composeSeconds += secondsSince(t2);
            const auto t3 = std::chrono::steady_clock::now();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
            glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            readSeconds += secondsSince(t3);
        }
        compositor.release();

        // ffmpeg alone with the same arguments, reading 25 decoded frames ten times from a file.
        const std::string raw = tempFilePath("bench_video_export.rgba");
        {
            std::ofstream file(raw, std::ios::binary);
            for (const FramePtr& f : frames)
                file.write(reinterpret_cast<const char*>(f->pixels.data()), static_cast<long>(f->pixels.size()));
        }
        std::vector<std::string> args;
        buildFfmpegArgs(args, vm.timeline, vm.exportDialog.exportSettings, "ffmpeg");
        auto input = std::find(args.begin(), args.end(), "pipe:0");
        *input = raw;
        args.insert(input - 1, {"-stream_loop", "9"});
        std::string out, err;
        const auto t4 = std::chrono::steady_clock::now();
        if (runCapture(args, out, &err) != 0) return state.SkipWithError(err.c_str());
        fileSeconds += secondsSince(t4);
        std::remove(raw.c_str());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["run_s"] = runSeconds / n;
    state.counters["ffmpeg_file_s"] = fileSeconds / n;
    state.counters["ratio"] = runSeconds / fileSeconds;
    state.counters["decode_s"] = decodeSeconds / n;
    state.counters["compose_s"] = composeSeconds / n;
    state.counters["readback_s"] = readSeconds / n;
}
BENCHMARK(VideoExportStep1080p250Frames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void VideoPlayback1080pDivisor2(benchmark::State& state) {
    Editor editor;
    if (!editor.ok) return state.SkipWithError("no GL context or no clip");
    VideoMode& vm = editor.vm;
    vm.playback.previewDiv = 2;
    for (auto _ : state) {
        vm.seek(0, false);
        // The first frame ready before the clock starts, as after a pause.
        while (!(vm.renderPreview(editor.pipeline, true) && !vm.playback.awaitingFrames))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int64_t shown = 0, late = 0, lastShown = 0, dropped = 0;
        const double cpu0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        vm.setPlaySpeed(1);
        while (vm.playback.playing) {
            vm.update();
            if (vm.renderPreview(editor.pipeline, false)) {
                if (!vm.playback.awaitingFrames) {
                    dropped += std::max<int64_t>(0, vm.playback.lastRenderedPlayhead - lastShown - 1);
                    lastShown = vm.playback.lastRenderedPlayhead;
                    ++shown;
                } else {
                    ++late;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double wall = secondsSince(t0);
        const double cpu = cpuSeconds() - cpu0;
        // The frame decoder alone, unpaced, over the same frames at the same size.
        FrameDecoder decoder(*vm.probeNow(sourceClip()), vm.previewWidth(), vm.previewHeight(), 192ull << 20, true);
        decoder.setPlayback(true, 1);
        const double dcpu0 = cpuSeconds();
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) decoder.getFrame(i, 20000);
        state.counters["decoder_s"] = secondsSince(t1);
        state.counters["decoder_cpu_s"] = cpuSeconds() - dcpu0;
        state.counters["wall_s"] = wall;
        state.counters["cpu_s"] = cpu;
        state.counters["shown"] = static_cast<double>(shown);
        state.counters["late_renders"] = static_cast<double>(late);
        state.counters["dropped"] = static_cast<double>(dropped);
    }
}
BENCHMARK(VideoPlayback1080pDivisor2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void RenderPreviewUnchanged(benchmark::State& state) {
    Editor editor;
    if (!editor.ok) return state.SkipWithError("no GL context or no clip");
    VideoMode& vm = editor.vm;
    while (!(vm.renderPreview(editor.pipeline, true) && !vm.playback.awaitingFrames))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int64_t rendered = 0;
    for (auto _ : state) rendered += vm.renderPreview(editor.pipeline, false) ? 1 : 0;
    state.counters["rendered"] = static_cast<double>(rendered);
}
BENCHMARK(RenderPreviewUnchanged);

}  // namespace
