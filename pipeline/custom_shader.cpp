// Custom GLSL effects as post passes: the source wrapper of the mainImage
// convention, the program cache keyed by source and pass, the buffer passes
// with their feedback history, and the inputs of each pass.
#include <algorithm>
#include <cmath>

#include <glad/gl.h>

#include "grade/records/effect_blocks.h"
#include "pipeline/post_fx.h"
#include "pipeline/shader_param_parser.h"

namespace {

// The offset basis and prime of the 64-bit FNV-1a hash.
constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

uint64_t programKey(const std::string& source, int pass) {
    uint64_t key = kFnvBasis;
    for (unsigned char c : source) key = (key ^ c) * kFnvPrime;
    // The pass is mixed in because the same code is wrapped differently for a buffer and for the
    // final image. Adding 2 maps the passes -1 to 3 onto 1 to 5, so the factor is never zero.
    return key ^ (static_cast<uint64_t>(pass + 2) * 0x9e3779b97f4a7c15ull);
}

// The closing line directive restarts the line count, so that compile errors refer to lines of the
// effect's own code.
const char* const kPrelude =
    "#version 330 core\n"
    "uniform sampler2D iChannel0;\nuniform sampler2D iChannel1;\nuniform sampler2D iChannel2;\nuniform sampler2D iChannel3;\n"
    "uniform sampler2D iBufferA;\nuniform sampler2D iBufferB;\nuniform sampler2D iBufferC;\nuniform sampler2D iBufferD;\n"
    "uniform vec3 iResolution;\nuniform float iTime;\nuniform float iTimeDelta;\nuniform float iFrameRate;\n"
    "uniform int iFrame;\nuniform vec4 iMouse;\nuniform vec4 iDate;\nuniform vec3 iChannelResolution[4];\n"
    "uniform float iMix;\n"
    "in vec2 vUV;\nout vec4 korvaneOut;\n"
    "#line 1\n";

// Leaves the target's framebuffer bound, so callers bind their own afterwards.
void clearTarget(const PostTarget& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The program must already be in use, because glUniform calls act on the current program.
void setParameters(unsigned program, const ShaderEffect& effect) {
    for (const ShaderParamDecl& d : parseShaderParams(effect.joinedSource())) {
        const float* v = findShaderParam(effect, d.name);
        if (!v) continue;
        const GLint l = glGetUniformLocation(program, d.name.c_str());
        // A parameter that is declared but has no effect on the output is usually dropped by the
        // GLSL compiler and then has no location.
        if (l < 0) continue;
        switch (d.kind) {
        case kShaderParamFloat: glUniform1f(l, v[0]); break;
        case kShaderParamVec2: glUniform2fv(l, 1, v); break;
        case kShaderParamVec3: glUniform3fv(l, 1, v); break;
        case kShaderParamVec4: glUniform4fv(l, 1, v); break;
        // The remaining kinds are sent as integers. Rounding instead of cutting keeps a stored
        // 0.9999 at 1.
        default: glUniform1i(l, static_cast<int>(std::lround(v[0]))); break;
        }
    }
}

} // namespace

// A negative pass is the final image: it is blended with the input by iMix, clamped, and keeps the
// input's alpha. Buffer passes write their raw result, so they can hold values that are not
// colours, as far as the target's format allows.
std::string wrapCustomShaderSource(const std::string& code, int pass) {
    std::string s = kPrelude;
    s += code;
    if (pass < 0)
        s += "\nvoid main(){ vec4 c = vec4(0.0); mainImage(c, gl_FragCoord.xy); vec4 b = texture(iChannel0, vUV); "
             "korvaneOut = vec4(clamp(mix(b.rgb, c.rgb, iMix), 0.0, 1.0), b.a); }\n";
    else
        s += "\nvoid main(){ vec4 c = vec4(0.0); mainImage(c, gl_FragCoord.xy); korvaneOut = c; }\n";
    return s;
}

// Compiles on first use and returns the cached entry after that. A failed build is cached as well,
// through its error text, so broken code is not compiled again on every frame.
ProgramCacheEntry& customShaderProgram(PostFx& postFx, const std::string& source, int pass) {
    ProgramCacheEntry& e = postFx.programCache[programKey(source, pass)];
    e.lastUsed = postFx.frameCounter;
    if (!e.program && e.error.empty()) {
        const std::string fragment = wrapCustomShaderSource(source, pass);
        e.program = linkPostProgram(postVertexSource(), fragment.c_str(), &e.error);
        // An entry with neither program nor error counts as not yet tried. Without this text a
        // silent failure would be rebuilt on each call.
        if (!e.program && e.error.empty()) e.error = "the shader could not be built";
    }
    return e;
}

// Builds whatever is not cached yet, so it needs a current GL context. The main image's error
// comes first and without a label, followed by one entry per failing buffer.
std::string PostFx::shaderErrors(const ShaderEffect& effect) {
    std::string text = customShaderProgram(*this, effect.code, -1).error;
    static const char* const kNames[] = {"Buffer A", "Buffer B", "Buffer C", "Buffer D"};
    for (size_t i = 0; i < effect.buffers.size() && i < 4; ++i) {
        const std::string& e = customShaderProgram(*this, effect.buffers[i], static_cast<int>(i)).error;
        if (e.empty()) continue;
        if (!text.empty()) text += "\n";
        text += std::string(kNames[i]) + ": " + e;
    }
    return text;
}

// A successful build stays in the cache, so drawing with the same source and pass does not compile
// again.
bool PostFx::tryCompile(const std::string& source, std::string& error, int pass) {
    error = customShaderProgram(*this, source, pass).error;
    return error.empty();
}

// A pure lookup: it neither compiles nor refreshes lastUsed.
const ProgramCacheEntry* PostFx::findProgram(const std::string& source, int pass) const {
    const auto it = programCache.find(programKey(source, pass));
    return it == programCache.end() ? nullptr : &it->second;
}

void PostFx::releaseProgram(const std::string& source, int pass) {
    const auto it = programCache.find(programKey(source, pass));
    if (it == programCache.end()) return;
    // The GL program has to be deleted before the entry goes, as erasing the entry does not free
    // it. The next request for this source builds it anew.
    if (it->second.program) glDeleteProgram(it->second.program);
    programCache.erase(it);
}

// Each buffer owns two targets and writes them in turn, so that a pass can read its previous
// output while drawing the next. latest tells which of the two was written last. On return out
// holds the current textures, or 0 for buffers the effect does not have.
void runCustomShaderBuffers(PostFx& postFx, const ShaderEffect& effect, unsigned input, int w, int h,
                            const PostChainContext& context, unsigned channel, unsigned out[4]) {
    std::fill(out, out + 4, 0u);
    const int n = static_cast<int>(std::min<size_t>(effect.buffers.size(), 4));
    if (n == 0) return;
    // The size is part of the key, so a change of resolution starts with a separate, empty
    // history.
    EffectBuffers& b = postFx.effectBuffers[{effect.uid, w, h}];
    b.lastUsed = postFx.frameCounter;

    const int f = context.frameIndex, last = b.lastFrame;
    bool valid;
    if (last < 0) {
        valid = false;
    } else if (last == f) { // the same frame again: start from the state before it
        // Without this step back, redrawing a paused frame would advance the feedback each time
        // and the picture would drift.
        std::copy(b.savedLatest, b.savedLatest + 4, b.latest);
        valid = b.historyValid;
    } else {
        // Small forward jumps keep the history: after frame 10, frames 11 to 13 continue it, while
        // frame 9 or 14 starts afresh.
        valid = last < f && f <= last + 3;
    }
    // Taken before any pass flips latest, so that a repeat of this frame can return to exactly
    // this state.
    std::copy(b.latest, b.latest + 4, b.savedLatest);
    b.historyValid = valid;

    for (int i = 0; i < n; ++i)
        for (PostTarget& t : b.targets[i]) {
            if (!t.framebuffer) {
                t.create(w, h);
                // The contents of a new texture are undefined, and the first pass may already read
                // it as its history.
                clearTarget(t);
            } else if (!valid) {
                clearTarget(t);
            }
        }
    unsigned prev[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) prev[i] = b.targets[i][b.latest[i]].texture;
    b.lastFrame = f;

    for (int j = 0; j < n; ++j) {
        const unsigned program = customShaderProgram(postFx, effect.buffers[j], j).program;
        if (!program) {
            // A buffer that does not compile hands on its last picture, and latest is not flipped,
            // so the other passes can still run.
            out[j] = prev[j];
            continue;
        }
        // The target not written last. Drawing into a texture while sampling it is undefined in
        // OpenGL.
        const int a = b.latest[j] ^ 1;
        unsigned textures[4];
        // Earlier buffers are seen as drawn in this frame, the buffer itself and later ones as of
        // the previous frame. For the third buffer, A and B are new while C and D are old.
        for (int k = 0; k < 4; ++k) textures[k] = k < j ? out[k] : prev[k];
        for (unsigned t : textures) postFx.buildMipmaps(t, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, b.targets[j][a].framebuffer);
        glViewport(0, 0, w, h);
        runCustomShaderPass(postFx, effect, program, input, w, h, context, channel, textures);
        b.latest[j] = a;
        out[j] = b.targets[j][a].texture;
    }
    // Rendering fills only the base level of a texture, so the smaller levels are rebuilt before
    // the next pass samples the results.
    for (int k = 0; k < 4; ++k) postFx.buildMipmaps(out[k], w, h);
}

// Draws into whatever framebuffer and viewport are bound, so the caller sets both beforehand. A
// null buffers pointer is allowed.
void runCustomShaderPass(PostFx& postFx, const ShaderEffect& effect, unsigned program, unsigned input, int w, int h,
                         const PostChainContext& context, unsigned channel, const unsigned* buffers) {
    glUseProgram(program);
    auto loc = [program](const char* name) { return glGetUniformLocation(program, name); };
    glActiveTexture(GL_TEXTURE0);
    postFx.buildMipmaps(input, w, h);
    glUniform1i(loc("iChannel0"), 0);
    glActiveTexture(GL_TEXTURE1);
    postFx.buildMipmaps(channel, w, h);
    // Without a second picture the input takes its place, so the sampler has a texture to read.
    glBindTexture(GL_TEXTURE_2D, channel ? channel : input);
    glUniform1i(loc("iChannel1"), 1);
    static const char* const kBufferNames[] = {"iBufferA", "iBufferB", "iBufferC", "iBufferD"};
    for (int k = 0; k < 4; ++k) {
        glActiveTexture(GL_TEXTURE2 + k);
        const unsigned t = buffers && buffers[k] ? buffers[k] : input;
        glBindTexture(GL_TEXTURE_2D, t);
        glUniform1i(loc(kBufferNames[k]), 2 + k);
    }
    glActiveTexture(GL_TEXTURE0);
    // Unit 0 is bound last, after the mipmap calls and the other units, and stays the active one.
    glBindTexture(GL_TEXTURE_2D, input);
    // These two share units 2 and 3 with iBufferA and iBufferB, so code written for either name
    // reads the same texture.
    glUniform1i(loc("iChannel2"), 2);
    glUniform1i(loc("iChannel3"), 3);

    const double fps = context.framesPerSecond;
    glUniform3f(loc("iResolution"), float(w), float(h), 1.0f);
    glUniform1f(loc("iTime"), static_cast<float>(context.timeSeconds));
    // At 25 frames per second this is 0.04. The floor of 1 avoids a division by zero and limits
    // the step to one second.
    glUniform1f(loc("iTimeDelta"), static_cast<float>(1.0 / std::max(1.0, fps)));
    glUniform1f(loc("iFrameRate"), static_cast<float>(fps));
    glUniform1i(loc("iFrame"), context.frameIndex);
    // The last two mouse components are positive while the button is held and negative after
    // release. Positions are stored as fractions of the picture: 0.5 at a width of 1920 becomes
    // 960.
    const float sign = effect.mouseDown ? 1.0f : -1.0f;
    glUniform4f(loc("iMouse"), effect.mouse[0] * w, effect.mouse[1] * h, sign * effect.mouse[2] * w,
                sign * effect.mouse[3] * h);
    // The calendar part is fixed and the seconds follow the timeline, so a frame renders the same
    // whenever it is drawn.
    glUniform4f(loc("iDate"), 2026.0f, 1.0f, 1.0f, static_cast<float>(context.timeSeconds));
    // Every channel is reported at the size of the pass, whatever texture is bound to it.
    const float res[12] = {float(w), float(h), 1, float(w), float(h), 1, float(w), float(h), 1, float(w), float(h), 1};
    glUniform3fv(loc("iChannelResolution"), 4, res);
    glUniform1f(loc("iMix"), std::clamp(effect.mix, 0.0f, 1.0f));
    setParameters(program, effect);
    glBindVertexArray(postFx.vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
