// Speech to text, subtitle reading and the ZIP reader, each with its anchor:
// the speech job on a 60 s clip against the same ffmpeg and whisper-cli
// commands run directly; a 10,000-cue SRT file read against splitting its text
// into lines; the members of a 100 MB archive unpacked against python3's
// zipfile extracting the same members.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <thread>

#include "media/process.h"
#include "media/speech_tools.h"
#include "media/subtitle_file.h"
#include "media/transcribe_job.h"
#include "media/zip_reader.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The return value is runCapture's own, which the fixtures compare with 0 for success. What the
// command printed goes into a local string and is dropped.
int run(const std::vector<std::string>& args) {
    std::string out;
    return runCapture(args, out);
}

// Members initialise in declaration order, so the folder exists before the paths built from it,
// and it is destroyed after them. Both speech benchmarks build their own fixture outside the timed
// loop and skip when ok is false.
struct SpeechFixture {
    test_support::TempFolder folder;
    std::string whisper = std::string(OXTALINE_PROGRAM_DIR_PATH) + "/whisper-cli";
    std::string model = folder.file("ggml-test.bin").string();
    std::string clip = folder.file("speech60.wav").string();
    bool ok = false;
    SpeechFixture() {
        const std::string spoken = folder.file("spoken.wav").string();
        // The order matters, since && stops at the first step that fails: espeak-ng must write
        // spoken.wav before ffmpeg reads it. One spoken sentence is far shorter than a minute, so
        // -stream_loop -1 repeats it without end and -t 60 cuts the result at 60 seconds.
        ok = fs::exists(whisper) &&
             run({"python3", std::string(OXTALINE_TEST_MEDIA_DIR) + "/make_test_whisper_model.py", model}) == 0 &&
             run({"espeak-ng", "-w", spoken, "hello world, this is a test of the speech job"}) == 0 &&
             run({"ffmpeg", "-v", "error", "-y", "-stream_loop", "-1", "-i", spoken, "-t", "60", clip}) == 0;
    }
};

void SpeechJobOn60sClip(benchmark::State& state) {
    SpeechFixture fixture;
    if (!fixture.ok) return state.SkipWithError("whisper-cli, espeak-ng or the model is missing");
    setWhisperDir(OXTALINE_PROGRAM_DIR_PATH);
    TranscribeOptions options;
    options.model = fixture.model;
    for (auto _ : state) {
        TranscribeJob job;
        std::string error;
        // SkipWithError does not leave the loop by itself, hence the return.
        if (!job.start({{1, fixture.clip, "clip", 0, 60}}, options, &error)) return state.SkipWithError(error.c_str());
        while (job.running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Results are taken only once running has gone false. The 1 ms polling sleep can add about
        // that much to an iteration, little beside a job on a minute of sound.
        benchmark::DoNotOptimize(job.takeResults());
    }
    setWhisperDir("");
}
// Real time is the figure to use here, because the main thread mostly sleeps and its own processor
// time would miss the work.
BENCHMARK(SpeechJobOn60sClip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void SpeechCommandsDirect60s(benchmark::State& state) {
    SpeechFixture fixture;
    if (!fixture.ok) return state.SkipWithError("whisper-cli, espeak-ng or the model is missing");
    const std::string base = fixture.folder.file("direct").string();
    for (auto _ : state) {
        // First the clip becomes mono 16 kHz 16-bit WAV, then whisper-cli reads that file. With -y
        // each iteration overwrites the WAV of the one before instead of failing on it.
        run({"ffmpeg", "-y", "-v", "error", "-nostdin", "-ss", "0.000", "-t", "60.000", "-i", fixture.clip, "-vn",
             "-sn", "-ac", "1", "-ar", "16000", "-c:a", "pcm_s16le", base + ".wav"});
        run({fixture.whisper, "-m", fixture.model, "-f", base + ".wav", "-ojf", "-of", base, "-pp", "-l", "auto"});
    }
}
BENCHMARK(SpeechCommandsDirect60s)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

std::string srtText(int cues) {
    std::string text;
    char line[160];
    for (int i = 0; i < cues; ++i) {
        // Cue i starts at 2i seconds and lasts 1.5, so neighbours never overlap. For i = 1800, ms
        // is 3,600,000 and the cue numbered 1801 runs from 01:00:00,000 to 01:00:01,500. An int
        // holds these times up to about a million cues.
        const int ms = i * 2000;
        std::snprintf(line, sizeof line, "%d\n%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d\nCue number %d\nsecond line\n\n",
                      i + 1, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000, (ms + 1500) / 3600000,
                      (ms + 1500) / 60000 % 60, (ms + 1500) / 1000 % 60, (ms + 1500) % 1000, i);
        text += line;
    }
    return text;
}

// Both subtitle figures keep the heap between iterations, so the reader and
// its anchor measure their own work, not the kernel handing freed pages back
// zeroed, whichever ran first. The guard gives the trim bound back afterwards.
struct WarmHeap {
    WarmHeap() { mallopt(M_TRIM_THRESHOLD, 256 << 20); }
    // Restoring the bound affects only later frees, so malloc_trim also hands back what the heap
    // holds now, before the next benchmark runs.
    ~WarmHeap() {
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        malloc_trim(0);
    }
};

void ReadSrt10000Cues(benchmark::State& state) {
    // Declared first so that it is destroyed last, after the other locals have freed their memory.
    const WarmHeap heap;
    test_support::TempFolder folder;
    const std::string path = folder.file("cues.srt").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // loop reads it.
    std::ofstream(path, std::ios::binary) << srtText(10000);
    for (auto _ : state) {
        std::vector<SubtitleCue> cues;
        readSubtitleFile(path, cues);
        benchmark::DoNotOptimize(cues.data());
    }
}
BENCHMARK(ReadSrt10000Cues)->Unit(benchmark::kMillisecond);

void SplitSrt10000CuesIntoLines(benchmark::State& state) {
    const WarmHeap heap;
    test_support::TempFolder folder;
    const std::string path = folder.file("cues.srt").string();
    std::ofstream(path, std::ios::binary) << srtText(10000);
    for (auto _ : state) {
        const std::string text = readTextFile(path);
        // The views point into text, which therefore has to outlive them.
        std::vector<std::string_view> lines;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            // Without a final newline the last line runs to the end of the text: "a\nb" gives "a",
            // then "b". A blank line gives an empty view, so each cue adds five entries, 50,000 in
            // all.
            lines.emplace_back(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
            at = end == std::string::npos ? text.size() : end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(SplitSrt10000CuesIntoLines)->Unit(benchmark::kMillisecond);

// An archive of about 100 MB: two programs and a library, partly compressible.
struct ArchiveFixture {
    test_support::TempFolder folder;
    std::string archive = folder.file("build.zip").string();
    bool ok = false;
    ArchiveFixture() {
        // Each large member is 3,125,000 picks from 4,096 random 16-byte words, exactly 50 MB. The
        // repeated words let deflate shrink it, though not to almost nothing, and the fixed seed
        // makes the content repeatable.
        const char* script =
            "import os, random, sys, zipfile\n"
            "random.seed(7)\n"
            "def blob(n):\n"
            "    words = [bytes(random.getrandbits(8) for _ in range(16)) for _ in range(4096)]\n"
            "    return b''.join(random.choice(words) for _ in range(n // 16))\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:\n"
            "    for name in ['build/bin/ffmpeg', 'build/bin/ffprobe', 'build/lib/libavcodec.so.61']:\n"
            "        z.writestr(name, blob(50 * 1000 * 1000))\n"
            "    z.writestr('build/doc/readme.txt', b'x' * 1000)\n";
        ok = run({"python3", "-c", script, archive}) == 0;
    }
};

void UnzipFfmpeg100MB(benchmark::State& state) {
    ArchiveFixture fixture;
    if (!fixture.ok) return state.SkipWithError("could not make the archive");
    fs::create_directories(fixture.folder.file("out"));
    const std::string out = fixture.folder.file("out").string() + "/";
    for (auto _ : state) {
        std::string error;
        if (!unzipFfmpeg(fixture.archive, out, error)) return state.SkipWithError(error.c_str());
    }
    // Size of the compressed file in millions of bytes; the three large members hold 150 MB
    // unpacked.
    state.counters["archive_MB"] = double(fs::file_size(fixture.archive)) / 1e6;
}
BENCHMARK(UnzipFfmpeg100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PythonZipfileSameMembers100MB(benchmark::State& state) {
    ArchiveFixture fixture;
    if (!fixture.ok) return state.SkipWithError("could not make the archive");
    const char* script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1]) as z:\n"
        "    for name in ['build/bin/ffmpeg', 'build/bin/ffprobe', 'build/lib/libavcodec.so.61']:\n"
        "        z.extract(name, sys.argv[2])\n";
    const std::string out = fixture.folder.file("py").string();
    for (auto _ : state) run({"python3", "-c", script, fixture.archive, out});
}
BENCHMARK(PythonZipfileSameMembers100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
