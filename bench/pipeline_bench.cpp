// The main grade pass with many controls on, against a plain copy pass of the
// same size in the same run (counter "ratio" = grade / copy), at 1600 x 900
// (also with the neutral grade) and at 24 MP, and each control alone at
// 1600 x 900 and 3200 x 1800.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <glad/gl.h>

#include "grade/image_write.h"
#include "pipeline/pipeline.h"

namespace {

// A hidden window with a current GL 3.3 core context for the run.
struct BenchContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool ok = false;
    // Each failed step returns early and leaves `ok` false, so a benchmark tests that one flag
    // instead of the SDL handles.
    BenchContext() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        // SDL reads these attributes when it creates the window and context, so they have to be
        // set before `SDL_CreateWindow`.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        // The GL loader needs a current context, and `SDL_GL_CreateContext` makes the new one
        // current. The `&&` skips loading when no context was made.
        ok = context && gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress));
    }
    // Frees in reverse order of creation: the context belongs to the window, and both need SDL's
    // video system still running.
    ~BenchContext() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The static is built on the first call and lives until the program exits, so benchmarks share one
// GL context. A failed start is kept as well: later calls return the same object with `ok` false
// and don't try again.
BenchContext& context() {
    static BenchContext c;
    return c;
}

// Fields not set here keep their `GradeState` defaults. The single-control entries in
// `measuredGrades` repeat these values, so change both places together if a control alone is to
// stay comparable with its part of the full grade.
GradeState fullGrade() {
    GradeState g;
    g.black = 6;
    g.white = 248;
    g.gamma = 1.1f;
    g.temp = 12;
    g.tint = -4;
    g.levR = {2, 250};
    g.gammaB = 0.95f;
    g.pzones[0] = {220, 0.2f, 0.95f};
    g.pzones[2] = {40, 0.15f, 1.05f};
    g.hsl[1] = {8, 0.1f, 0.05f};
    g.hsl[5] = {-10, -0.2f, 0};
    g.splitTone = {210, 20, 40, 15, 10};
    g.curve = {{0, 8}, {64, 56}, {192, 204}, {255, 250}};
    g.curveR = {{0, 0}, {128, 134}, {255, 255}};
    g.vignette.strength = -0.3f;
    g.grain.amount = 0.25f;
    g.nr = {0.2f, 0.3f};
    g.sharpen.amount = 40;
    g.filters.halationOn = true;
    g.filters.halation = 0.3f;
    g.film.enabled = true;
    return g;
}

// The grades measured: the neutral one, the full one, and each control alone.
struct MeasuredGrade {
    const char* name;
    std::function<void(GradeState&)> set;
    // Counted by hand, so it has to follow the shaders when their sampling changes. Zero means no
    // taps pass is built and the per-read counters are left out.
    int reads = 0; // texture reads per pixel beyond the copy pass's one, for the neighbourhood controls
};
const std::vector<MeasuredGrade>& measuredGrades() {
    // The benchmark's third argument is an index into this list, so order matters: 0 is neutral, 1
    // is full, and 2 to 14 are the single controls. A new entry needs the `CreateDenseRange`
    // bounds at the registrations extended, and one inserted in the middle shifts the later
    // indices.
    static const std::vector<MeasuredGrade> grades = {
        {"neutral", [](GradeState&) {}},
        // The full grade reads as its neighbourhood controls do together:
        // noise reduction, sharpen, halation and the film's halation.
        {"full", [](GradeState& g) { g = fullGrade(); }, 13 + 9 + 12 + 6},
        {"levels", [](GradeState& g) { g.black = 6, g.white = 248, g.gamma = 1.1f; }},
        {"curves", [](GradeState& g) { g.curve = {{0, 8}, {64, 56}, {192, 204}, {255, 250}}; }},
        {"temperature", [](GradeState& g) { g.temp = 12; }},
        {"film", [](GradeState& g) { g.film.enabled = true; }, 6},
        {"film without halation", [](GradeState& g) { g.film.enabled = true, g.film.halation.enabled = false; }},
        {"noise reduction", [](GradeState& g) { g.nr = {0.2f, 0.3f}; }, 13},
        {"halation", [](GradeState& g) { g.filters.halationOn = true, g.filters.halation = 0.3f; }, 12},
        {"vignette", [](GradeState& g) { g.vignette.strength = -0.3f; }},
        {"hsl", [](GradeState& g) { g.hsl[1] = {8, 0.1f, 0.05f}; }},
        {"split tone", [](GradeState& g) { g.splitTone = {210, 20, 40, 15, 10}; }},
        {"zones", [](GradeState& g) { g.pzones[0] = {220, 0.2f, 0.95f}, g.pzones[2] = {40, 0.15f, 1.05f}; }},
        {"sharpen", [](GradeState& g) { g.sharpen.amount = 40; }, 9},
        {"grain", [](GradeState& g) { g.grain.amount = 0.25f; }},
    };
    return grades;
}

// Positions run from -1 to 1 and are mapped to texture coordinates from 0 to 1, so a corner at -1
// reads at 0 and the centre at 0.5.
const char* kCopyVertex = "#version 330 core\nin vec2 aPos; out vec2 vUV;\n"
                          "void main(){ vUV = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0, 1); }\n";
// `uTex` is never set: a sampler uniform starts at 0 after linking, which matches the
// `GL_TEXTURE0` unit that `drawPass` binds.
const char* kCopyFragment = "#version 330 core\nin vec2 vUV; out vec4 o; uniform sampler2D uTex;\n"
                            "void main(){ o = texture(uTex, vUV); }\n";

// A pass that only reads: the copy pass's texel and `taps` neighbours around
// it, summed. It is the floor of a control that makes that many reads.
std::string tapsFragment(int taps) {
    std::string s = "#version 330 core\nin vec2 vUV; out vec4 o; uniform sampler2D uTex;\n"
                    "void main(){ vec2 px = 1.5 / vec2(textureSize(uTex, 0)); vec4 c = texture(uTex, vUV);\n";
    // Lays the reads out in rows of five, with columns from -2 to 2 and rows from -1 upwards. Read
    // 0 goes to (-2, -1) and read 12 to (0, 1); the full grade's 40 reads end at (2, 6). The ".0"
    // makes the GLSL literals floats.
    for (int i = 0; i < taps; ++i)
        s += "  c += texture(uTex, vUV + px * vec2(" + std::to_string((i % 5) - 2) + ".0, " + std::to_string(i / 5 - 1) +
             ".0));\n";
    // The sum feeds the output, so the shader compiler can't drop the reads as unused. Dividing by
    // taps + 1 counts the centre read too: 13 taps divide by 14.
    return s + "  o = c / " + std::to_string(taps + 1) + ".0; }\n";
}

unsigned buildCopyProgram(const char* fragment = kCopyFragment) {
    const auto stage = [](GLenum type, const char* src) {
        const unsigned s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    const unsigned p = glCreateProgram();
    glAttachShader(p, stage(GL_VERTEX_SHADER, kCopyVertex));
    glAttachShader(p, stage(GL_FRAGMENT_SHADER, fragment));
    // An attribute binding takes effect only at the next link, so it must come before
    // `glLinkProgram`. Slot 0 is where the vertex array used by `drawPass` has to supply the
    // positions.
    glBindAttribLocation(p, 0, "aPos");
    glLinkProgram(p);
    return p;
}

// GL calls may return before the GPU has done the work, so the clock stops only after `glFinish`.
// As each call ends that way, the next one starts with no draws of the previous one pending.
double secondsOf(const std::function<void()>& draw) {
    const auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void GradeAgainstCopy(benchmark::State& state) {
    if (!context().ok) {
        state.SkipWithError("no GL context");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 4);
    // Fills the picture with repeatable noise by taking bits 24 to 31 of a product: byte 1 becomes
    // 158 and byte 2 becomes 60. The same size gives the same picture in each run.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    Pipeline pipeline;
    if (!pipeline.init()) {
        state.SkipWithError("pipeline start-up failed");
        return;
    }
    pipeline.uploadImage(picture.data(), w, h);
    unsigned tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Null data only allocates storage. The texture is a render target that isn't sampled here, so
    // its filters don't matter.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    const unsigned copy = buildCopyProgram();
    const MeasuredGrade& measured = measuredGrades()[static_cast<size_t>(state.range(2))];
    GradeState grade;
    measured.set(grade);
    state.SetLabel(measured.name);
    pipeline.uploadCurves(grade);

    const auto drawGrade = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        pipeline.render(grade, w, h, 1.0f);
    };
    const std::string tapsSource = tapsFragment(measured.reads);
    // GL never gives a program the name 0, so 0 also serves below as the sign that there is no
    // taps pass.
    const unsigned taps = measured.reads > 0 ? buildCopyProgram(tapsSource.c_str()) : 0;
    // Draws any of the simple programs over the whole target, from the same source texture the
    // pipeline uploaded, so grade, copy and taps work on equal sizes and pixels.
    const auto drawPass = [&](unsigned program) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, pipeline.sourceTexture);
        glBindVertexArray(pipeline.quadVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
    };
    const auto drawCopy = [&] { drawPass(copy); };
    const auto drawTaps = [&] { drawPass(taps); };
    secondsOf(drawGrade); // warm-up: shader specialisation
    secondsOf(drawCopy);
    if (taps) secondsOf(drawTaps);
    double gradeTotal = 0, copyTotal = 0, tapsTotal = 0;
    int n = 0;
    // The passes take turns within each iteration, so a drift in GPU clock or load touches all the
    // totals alike instead of skewing the ratio.
    for (auto _ : state) {
        const double g = secondsOf(drawGrade);
        if (taps) tapsTotal += secondsOf(drawTaps);
        copyTotal += secondsOf(drawCopy);
        gradeTotal += g;
        ++n;
        // With `UseManualTime` this is the time the library reports. The copy and taps draws reach
        // only the counters.
        state.SetIterationTime(g);
    }
    state.counters["grade_ms"] = 1000 * gradeTotal / n;
    state.counters["copy_ms"] = 1000 * copyTotal / n;
    state.counters["ratio"] = gradeTotal / copyTotal;
    if (taps) {
        // Each extra read's cost in copy passes, for the control and for the
        // pass that only reads as much: near 1 when the reads bind.
        state.counters["reads"] = measured.reads;
        // With a grade of 5 ms, a copy of 1 ms and 13 reads this is (5 - 1) / 1 / 13, about 0.31
        // copy passes for each read.
        state.counters["copy_passes_per_read"] = (gradeTotal - copyTotal) / copyTotal / measured.reads;
        state.counters["taps_ms"] = 1000 * tapsTotal / n;
        state.counters["taps_copy_passes_per_read"] = (tapsTotal - copyTotal) / copyTotal / measured.reads;
        // Above 1, the control costs more than a pass making the same number of reads, so the rest
        // is arithmetic or other work.
        state.counters["over_taps"] = gradeTotal / tapsTotal;
        glDeleteProgram(taps);
    }
    glDeleteProgram(copy);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    pipeline.destroy();
}

} // namespace

// Arguments: width, height, 1 for the full grade or 0 for the neutral one.
BENCHMARK(GradeAgainstCopy)->Args({1600, 900, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(GradeAgainstCopy)->Args({1600, 900, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// The fixed iteration count keeps the library from calling the function repeatedly to find one,
// which would repeat the 96 MB upload each time.
BENCHMARK(GradeAgainstCopy)->Args({6000, 4000, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Each control alone (grades 2 and on) at two picture sizes.
BENCHMARK(GradeAgainstCopy)
    ->ArgsProduct({{1600}, {900}, benchmark::CreateDenseRange(2, 14, 1)})
    ->ArgsProduct({{3200}, {1800}, benchmark::CreateDenseRange(2, 14, 1)})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

// Export of a 24 MP picture: full-size render, synchronous read-back, rows
// turned top-down, and the writer (argument: 0 PNG, 1 JPEG quality 92).
static void ExportPicture24MP(benchmark::State& state) {
    if (!context().ok) {
        state.SkipWithError("no GL context");
        return;
    }
    const int w = 6000, h = 4000;
    std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 4);
    // A smooth picture with some texture, closer to a photograph than noise.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &picture[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            // XOR of tile numbers, kept to 0..63: at x = 70, y = 25 it is 10 ^ 5 = 15.
            p[2] = static_cast<uint8_t>(((x / 7) ^ (y / 5)) & 63);
            p[3] = 255;
        }
    Pipeline pipeline;
    if (!pipeline.init()) {
        state.SkipWithError("pipeline start-up failed");
        return;
    }
    pipeline.uploadImage(picture.data(), w, h);
    unsigned tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    GradeState grade;
    grade.temp = 10;
    grade.gamma = 1.1f;
    pipeline.uploadCurves(grade);
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/oxtaline_export_bench" + (state.range(0) ? ".jpg" : ".png");
    ImageWriteOptions options;
    options.format = static_cast<int>(state.range(0));
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    bool ok = true;
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        pipeline.render(grade, w, h, 0.0f);
        // Reads from the bound framebuffer, so `render` has to leave `fbo` bound. Reading into
        // client memory waits for the drawing to finish, so no `glFinish` is needed for the
        // timing. Rows of w * 4 bytes fit GL's default 4-byte packing without padding.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const size_t row = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> tmp(row);
        // GL returns the bottom row first. Swapping row i with row h - 1 - i turns the picture in
        // place, row 0 with row 3999 first; stopping at h / 2 avoids swapping the pairs back.
        for (int i = 0; i < h / 2; ++i) {
            std::copy_n(&pixels[i * row], row, tmp.data());
            std::copy_n(&pixels[(h - 1 - i) * row], row, &pixels[i * row]);
            std::copy_n(tmp.data(), row, &pixels[(h - 1 - i) * row]);
        }
        // The write stands before `&& ok` so that it still runs after an earlier failure; the
        // other order would skip it and time less work.
        ok = writeImageFile(path, pixels, w, h, options) && ok;
    }
    if (!ok) state.SkipWithError("writing failed");
    std::remove(path.c_str());
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    pipeline.destroy();
}
BENCHMARK(ExportPicture24MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
