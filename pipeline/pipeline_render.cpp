// The main grade pass, the colour-match table cache and the read-backs.
#include <algorithm>
#include <cstring>

#include <glad/gl.h>

#include "pipeline/gl_texture.h"
#include "pipeline/pipeline.h"
#if __has_include("pipeline/colour_match.h")
#include "pipeline/colour_match.h"
// The table builder is optional: without its header this name stays undefined, and matchLutTexture
// uploads an identity table instead.
#define OXTALINE_HAVE_MATCH_TABLE 1
#endif

namespace {

bool maskIsActive(const Mask& m) {
    return m.on && !m.comps.empty() && !localAdjustIsZero(m.adj) && m.amount > 1e-4f;
}

bool anyMaskActive(const GradeState& g) {
    for (const Mask& m : g.effects.local.masks)
        if (maskIsActive(m)) return true;
    return false;
}

bool soloIsValid(const GradeState& g, int soloMask) {
    return soloMask >= 0 && soloMask < static_cast<int>(g.effects.local.masks.size());
}

bool flareIsOn(const GradeState& g) { return g.effects.flare.on && (g.effects.flare.source || g.effects.flare.fromImage); }

constexpr uint64_t kFnvPrime = 0x100000001b3ull;

void hashFloats(uint64_t& key, const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t bytes[4];
        std::memcpy(bytes, &values[i], 4); // little-endian on every platform we build for
        for (uint8_t b : bytes) key = (key ^ b) * kFnvPrime;
    }
}

} // namespace

// Decides whether the main pass draws into a ping-pong target instead of the caller's framebuffer.
// A valid solo counts even when its mask is inactive, because buildPostPassList adds the soloed
// mask regardless.
bool needsPostFx(const GradeState& g, int soloMask) {
    if (soloIsValid(g, soloMask) || anyMaskActive(g)) return true;
    if (g.effects.leak.on && g.effects.leak.amount > 1e-4f) return true;
    if (flareIsOn(g)) return true;
    for (const ShaderEffect& s : g.effects.shaders)
        if (s.on && s.mix > 1e-4f && !s.code.empty()) return true;
    return false;
}

// The film stays in the main draw unless something must go between grade and film: an active mask,
// or a leak or flare set to beforeFilm. Custom shaders are not asked about, since
// buildPostPassList puts them after the film either way.
bool needsDeferredFilm(const GradeState& g, int soloMask) {
    // A solo pass list holds no film pass, so a deferred film would be lost here.
    if (soloIsValid(g, soloMask)) return false;
    if (anyMaskActive(g)) return true;
    if (g.effects.leak.on && g.effects.leak.amount > 1e-4f && g.effects.leak.beforeFilm) return true;
    if (flareIsOn(g)) return g.effects.flare.beforeFilm;
    return false;
}

void Pipeline::render(const GradeState& grade, int w, int h, float time) {
    ensureSource();
    const bool post = postFxReady && needsPostFx(grade, soloMask);
    GLint finalTarget = 0;
    unsigned inputTexture = 0;
    bool deferFilm = false;
    if (post) {
        // Read before fboSet, which may create targets and leave one of their framebuffers bound;
        // asked later, the chain would end in the wrong place.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &finalTarget);
        FboSet& set = postFx.fboSet(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, set.pingPong[0].framebuffer);
        inputTexture = set.pingPong[0].texture;
        deferFilm = grade.film.enabled && needsDeferredFilm(grade, soloMask);
    }
    glViewport(0, 0, w, h);
    // Variant 1 leaves the film to a later pass, variant 2 is that pass in drawFilmStep, and 0
    // does the grade in one draw. U_Phase carries the same number.
    useProgramFor(grade, deferFilm ? 1 : 0);
    setUniforms(grade, time);
    glUniform1i(activeLocations[U_Phase], deferFilm ? 1 : 0);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    // Uniform values stay with the program, so the phase goes back to 0 while this program is
    // still bound.
    glUniform1i(activeLocations[U_Phase], 0);
    if (sourceMipmapped) {
        glBindTexture(GL_TEXTURE_2D, sourceTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        sourceMipmapped = false;
    }
    if (post) {
        PostChainContext context;
        context.sourceTexture = sourceTexture;
        context.sourceWidth = sourceWidth;
        context.sourceHeight = sourceHeight;
        context.depthTexture = depthTexture;
        context.timeSeconds = timeSeconds;
        context.frameIndex = static_cast<int>(time);
        context.framesPerSecond = framesPerSecond;
        if (grade.crop.active) {
            context.crop[0] = grade.crop.x;
            context.crop[1] = grade.crop.y;
            context.crop[2] = std::max(grade.crop.w, 0.01f);
            context.crop[3] = std::max(grade.crop.h, 0.01f);
        }
        context.soloMask = soloMask;
        // Setting filmStep is what makes buildPostPassList add the film pass. The lambda holds
        // grade by reference, so the context must not outlive this call.
        if (deferFilm)
            context.filmStep = [this, &grade, time](unsigned input) { drawFilmStep(grade, time, input); };
        context.overlayMode = overlayMode;
        std::copy(overlayColour, overlayColour + 3, context.overlayColour);
        context.overlayOpacity = overlayOpacity;
        renderPostChain(postFx, grade, inputTexture, w, h, static_cast<unsigned>(finalTarget), context);
    }
    glUseProgram(0);
    activeLocations = uniformLocations;
}

// Runs as one pass inside renderPostChain, which has already bound the target framebuffer and set
// the viewport. It leaves vertex array 0 bound; the chain then binds its own again.
void Pipeline::drawFilmStep(const GradeState& grade, float time, unsigned inputTexture) {
    useProgramFor(grade, 2);
    setUniforms(grade, time);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glUniform1i(activeLocations[U_Phase], 2);
    glBindVertexArray(quadVao);
    glBindSampler(0, postFx.levelZeroSampler); // the film reads the picture at its own size
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // A sampler object overrides the filter of whatever texture is on its unit, so left here it
    // would hide the mipmap levels from later passes.
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(activeLocations[U_Phase], 0);
    if (sourceMipmapped) {
        glBindTexture(GL_TEXTURE_2D, sourceTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        sourceMipmapped = false;
    }
}

// Returns a texture owned by matchLuts, or 0 when the match is off or either profile is invalid.
// Tables are found by hash alone, so a new field that shapes the table must be hashed too, or a
// stale texture comes back.
unsigned Pipeline::matchLutTexture(const GradeState& grade) {
    const ColourMatch& m = grade.match;
    if (!m.on || !m.ref.valid || !m.src.valid) return 0;
    uint64_t key = 0x14650fb0739d0383ull;
    hashFloats(key, &m.tone, 1);
    hashFloats(key, &m.colour, 1);
    hashFloats(key, &m.contrast, 1);
    for (const ToneProfile* p : {&m.ref, &m.src}) {
        hashFloats(key, p->cdf.data(), p->cdf.size());
        hashFloats(key, p->meanL.data(), 3);
        hashFloats(key, p->meanA.data(), 3);
        hashFloats(key, p->meanB.data(), 3);
        hashFloats(key, p->sdA.data(), 3);
        hashFloats(key, p->sdB.data(), 3);
    }
    ++matchUseCounter;
    for (MatchLutEntry& e : matchLuts) {
        if (e.key == key && e.texture) {
            e.stamp = matchUseCounter;
            return e.texture;
        }
    }
    size_t slot;
    // At eight tables the one with the lowest stamp, the least recently used, is overwritten and
    // its texture name reused.
    if (matchLuts.size() >= 8) {
        slot = 0;
        for (size_t i = 1; i < matchLuts.size(); ++i)
            if (matchLuts[i].stamp < matchLuts[slot].stamp) slot = i;
    } else {
        matchLuts.push_back({});
        slot = matchLuts.size() - 1;
    }
    constexpr int n = 33;
    std::vector<float> table;
#ifdef OXTALINE_HAVE_MATCH_TABLE
    buildMatchTable(m, n, table);
#endif
    // Also taken when the builder gives too few values: the upload reads 33 x 33 x 33 x 3 = 107811
    // floats and would run past a shorter table.
    if (table.size() < static_cast<size_t>(n) * n * n * 3) {
        // No table builder in this build: the identity.
        table.resize(static_cast<size_t>(n) * n * n * 3);
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r) {
                    // Red runs fastest, then green, then blue, matching width, height and depth in
                    // glTexImage3D. r = 32, g = 0, b = 0 is entry 32 and holds 1, 0, 0.
                    float* e = &table[(static_cast<size_t>(b) * n * n + g * n + r) * 3];
                    e[0] = r / float(n - 1);
                    e[1] = g / float(n - 1);
                    e[2] = b / float(n - 1);
                }
    }
    MatchLutEntry& entry = matchLuts[slot];
    if (!entry.texture) glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_3D, entry.texture);
    setTextureSampling(GL_TEXTURE_3D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB16F, n, n, n, 0, GL_RGB, GL_FLOAT, table.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    entry.key = key;
    entry.stamp = matchUseCounter;
    return entry.texture;
}

// ---- read-back ----

void Pipeline::blitToReadTarget(unsigned sourceFramebuffer, int sw, int sh, int dw, int dh) {
    if (!readFbo || readWidth != dw || readHeight != dh) {
        allocRgbaTarget(readFbo, readTexture, dw, dh, {.wrap = GL_REPEAT});
        readWidth = dw;
        readHeight = dh;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Both bindings end on readFbo, so the caller's glReadPixels takes the scaled copy.
    glBindFramebuffer(GL_FRAMEBUFFER, readFbo);
}

void Pipeline::startReadback(unsigned sourceFramebuffer, int sw, int sh, int dw, int dh) {
    // At its own size the picture is read straight from its framebuffer: a copy
    // into the read target first would give the very same bytes.
    if (sw == dw && sh == dh) glBindFramebuffer(GL_FRAMEBUFFER, sourceFramebuffer);
    else blitToReadTarget(sourceFramebuffer, sw, sh, dw, dh);
    if (readFence) glDeleteSync(static_cast<GLsync>(readFence)); // the older read is given up
    readFence = nullptr;
    // Two buffers take turns, so a new read does not write into the one the previous read used.
    // There is one fence, so just the newest read can be collected.
    const int b = nextPackBuffer;
    nextPackBuffer = 1 - nextPackBuffer;
    if (!packBuffers[b]) glGenBuffers(1, &packBuffers[b]);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffers[b]);
    const uint64_t bytes = static_cast<uint64_t>(dw) * dh * 4;
    if (bytes != packBufferSizes[b]) {
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        packBufferSizes[b] = bytes;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound, the null pointer means offset 0 in it, and the call need not wait
    // for the pixels.
    glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    readFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The non-blocking poll in finishReadback does not flush, so a fence not sent here might never
    // signal.
    glFlush();
    pendingPackBuffer = b;
    pendingWidth = dw;
    pendingHeight = dh;
}

// False means no read pending, not finished yet (the fence stays, so ask again), or a failed map,
// which gives the read up. In each case out, w and h are untouched. A blocking call waits at most
// 2 seconds.
bool Pipeline::finishReadback(std::vector<uint8_t>& out, int& w, int& h, bool block) {
    if (!readFence) return false;
    const GLsync fence = static_cast<GLsync>(readFence);
    const GLenum state = block ? glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 2000000000ull)
                               : glClientWaitSync(fence, 0, 0);
    if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) return false;
    glDeleteSync(fence);
    readFence = nullptr;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffers[pendingPackBuffer]);
    const size_t bytes = static_cast<size_t>(pendingWidth) * pendingHeight * 4;
    const void* data = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (!data) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return false;
    }
    out.resize(bytes);
    std::memcpy(out.data(), data, bytes);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    w = pendingWidth;
    h = pendingHeight;
    // While a pack buffer is bound, glReadPixels in readSourcePixels would take out.data() as an
    // offset into it.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return true;
}

// Waits for the pixels, unlike startReadback. An empty source clears out, whatever size was asked
// for.
void Pipeline::readSourcePixels(std::vector<uint8_t>& out, int w, int h) {
    ensureSource();
    if (sourceWidth < 1) {
        out.clear();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sourceFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sourceTexture, 0);
    // At its own size the source is read where it is: a copy into the read
    // target (a picture's worth of memory) would give the very same bytes.
    if (w != sourceWidth || h != sourceHeight) blitToReadTarget(sourceFbo, sourceWidth, sourceHeight, w, h);
    out.resize(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
