// The post chain: targets, built-in programs, the pass list and the ping-pong
// loop, and the ageing of every cache.
#include "pipeline/post_fx.h"

#include <algorithm>
#include <cstdio>

#include <glad/gl.h>

#include "grade/records/grade_state.h"
#include "oxtaline_pipeline_shaders.h"
#include "pipeline/gl_texture.h"
#include "pipeline/mask_raster.h"
#include "pipeline/shader_compile.h"

namespace {

// These limits count steps of frameCounter, not seconds. fboSet steps it, and a render with post
// passes calls fboSet twice, once in Pipeline::render and once in renderPostChain, so 600 steps
// are about 300 such frames. Pipeline::render leaves the counter alone when the chain is not
// needed.
constexpr int32_t kFboSetIdle = 600;
constexpr int32_t kEffectBuffersIdle = 600;
constexpr int32_t kBrushLayersIdle = 2000;
constexpr int32_t kProgramIdle = 2000;
constexpr size_t kProgramSweepAbove = 64;

// These three tests use the same thresholds as needsPostFx. If they drift apart, the chain is
// skipped for an effect that is on, or started with nothing to draw.
bool leakIsOn(const LightLeak& l) { return l.on && l.amount > 1e-4f; }
bool flareIsOn(const LensFlare& f) { return f.on && (f.source || f.fromImage); }
bool shaderIsOn(const ShaderEffect& s) { return s.on && s.mix > 1e-4f && !s.code.empty(); }

// Frees the targets but leaves latest and historyValid as they are, so each caller drops the entry
// or clears the map straight after.
void releaseTargets(EffectBuffers& b) {
    for (auto& pair : b.targets)
        for (PostTarget& t : pair) t.release();
}

} // namespace

const char* postVertexSource() { return pipeline_shaders::post_vert_glsl; }

void PostTarget::create(int w, int h) {
    release();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    setTextureSampling(GL_TEXTURE_2D, {.minFilter = GL_LINEAR_MIPMAP_LINEAR});
    // The texture holds no picture yet; this call is for the storage of the smaller levels, which
    // buildMipmaps then attaches one by one.
    glGenerateMipmap(GL_TEXTURE_2D);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    width = w;
    height = h;
}

// Resetting the fields to their defaults makes a second call harmless and lets fboSet and
// copyChannel see a missing target by its zero framebuffer.
void PostTarget::release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (texture) glDeleteTextures(1, &texture);
    *this = PostTarget{};
}

unsigned compilePostShader(unsigned type, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(type);
    std::string log;
    if (compileShaderSource(shader, source, log)) return shader;
    if (error) *error = log;
    else std::fprintf(stderr, "[postfx] shader: %s\n", log.c_str());
    glDeleteShader(shader);
    return 0;
}

unsigned linkPostProgram(const char* vertex, const char* fragment, std::string* error) {
    const unsigned vs = compilePostShader(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    const unsigned fs = compilePostShader(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[4096] = {0};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    if (error) *error = log;
    else std::fprintf(stderr, "[postfx] link: %s\n", log);
    glDeleteProgram(program);
    return 0;
}

unsigned compilePostProgram(PostFx&, const std::string& effectSource, const char* name) {
    // GLSL wants #version before any other code, so effectSource must not bring its own. The
    // prelude comes next so that its declarations are known to the effect.
    const std::string fragment = std::string("#version 330 core\n") + pipeline_shaders::post_prelude_glsl + effectSource;
    std::string error;
    const unsigned program = linkPostProgram(postVertexSource(), fragment.c_str(), &error);
    if (!program) std::fprintf(stderr, "[postfx] %s: %s\n", name, error.c_str());
    return program;
}

// Carries on after a failed build and reports it at the end, so a false return still leaves
// objects for destroy to free.
bool PostFx::init() {
    glGenVertexArrays(1, &vao);
    localProgram = compilePostProgram(*this, pipeline_shaders::post_local_glsl, "local");
    leakProgram = compilePostProgram(*this, pipeline_shaders::post_leaks_glsl, "leaks");
    flareProgram = compilePostProgram(*this, pipeline_shaders::post_flare_glsl, "flare");
    copyProgram = compilePostProgram(*this, pipeline_shaders::post_copy_glsl, "copy");
    downsampleProgram = compilePostProgram(*this, pipeline_shaders::post_downsample_glsl, "downsample");
    glGenFramebuffers(1, &mipFramebuffer);
    glGenSamplers(1, &levelZeroSampler);
    glSamplerParameteri(levelZeroSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(levelZeroSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(levelZeroSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(levelZeroSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const uint8_t white = 255, empty = 0;
    uploadTexture(whiteTexture, GL_R8, GL_RED, 1, 1, &white, {.wrap = GL_REPEAT});
    glGenTextures(1, &emptyLayerTexture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, emptyLayerTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, 1, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &empty);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The default minifying filter wants mipmaps; with the single level here the array would count
    // as incomplete and not give its texel.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return localProgram && leakProgram && flareProgram && copyProgram && downsampleProgram;
}

// Needs the GL context current. Handles go to 0 and the maps are emptied, so a second call finds
// nothing to delete.
void PostFx::destroy() {
    for (auto& [size, set] : fboSets) {
        set.pingPong[0].release();
        set.pingPong[1].release();
        set.channelCopy.release();
    }
    fboSets.clear();
    for (auto& [key, entry] : programCache)
        if (entry.program) glDeleteProgram(entry.program);
    programCache.clear();
    for (auto& [key, buffers] : effectBuffers) releaseTargets(buffers);
    effectBuffers.clear();
    for (auto& [mask, layers] : brushLayerCache)
        if (layers.texture) glDeleteTextures(1, &layers.texture);
    brushLayerCache.clear();
    for (auto* programs : {&leakPrograms, &flarePrograms}) {
        for (auto& [key, program] : *programs)
            if (program) glDeleteProgram(program);
        programs->clear();
    }
    for (auto& [key, program] : localPrograms)
        if (program) glDeleteProgram(program);
    localPrograms.clear();
    for (unsigned* p : {&localProgram, &leakProgram, &flareProgram, &copyProgram, &downsampleProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    for (unsigned* t : {&whiteTexture, &emptyLayerTexture}) {
        if (*t) glDeleteTextures(1, t);
        *t = 0;
    }
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = 0;
    if (mipFramebuffer) glDeleteFramebuffers(1, &mipFramebuffer);
    mipFramebuffer = 0;
    if (levelZeroSampler) glDeleteSamplers(1, &levelZeroSampler);
    levelZeroSampler = 0;
}

// Drawn level by level on the GPU: the driver's own mipmap builder runs far
// slower than a draw on some drivers for half-float targets. Each level
// samples only the level below it, so no level is read while it is written.
void PostFx::buildMipmaps(unsigned texture, int w, int h) {
    if (!texture) return;
    GLint unit = 0, bound = 0, framebuffer = 0, program = 0, viewport[4];
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (!downsampleProgram || !mipFramebuffer) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        glActiveTexture(static_cast<GLenum>(unit));
        return;
    }
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, mipFramebuffer);
    glUseProgram(downsampleProgram);
    glUniform1i(glGetUniformLocation(downsampleProgram, "uIn"), 0);
    glBindVertexArray(vao);
    bool drawn = true;
    // Sizes halve, rounding down, and stop at 1 x 1: a 5 x 3 target gives level 1 at 2 x 1 and
    // level 2 at 1 x 1. A 1 x 1 target skips the loop.
    for (int level = 1; drawn && (w > 1 || h > 1); ++level) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        // Pinning base and maximum to one level makes it the whole texture to the sampler, so the
        // shader needs no level number and the level attached below is out of its reach. For level
        // 3 both are 2.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
        drawn = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!drawn) break;
        glViewport(0, 0, w, h);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // mipFramebuffer is shared by the textures built here; an attachment left behind could keep a
    // released texture's storage alive.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Back to the GL defaults before the fallback: glGenerateMipmap starts from the base level,
    // and later passes need the whole chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    if (!drawn) glGenerateMipmap(GL_TEXTURE_2D); // levels without storage: the driver allocates them
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glUseProgram(static_cast<GLuint>(program));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(unit));
}

// Finds or makes the targets of one size and steps the counter the caches age by. Other sizes go
// once idle for more than 600 steps: last used at 100, a set is dropped at 701. The map keeps
// entries in place, so the reference holds until its own entry is erased.
FboSet& PostFx::fboSet(int w, int h) {
    frameCounter += 1;
    const std::pair<int, int> size{w, h};
    for (auto it = fboSets.begin(); it != fboSets.end();) {
        if (it->first != size && frameCounter - it->second.lastUsed > kFboSetIdle) {
            it->second.pingPong[0].release();
            it->second.pingPong[1].release();
            it->second.channelCopy.release();
            it = fboSets.erase(it);
        } else {
            ++it;
        }
    }
    FboSet& set = fboSets[size];
    set.lastUsed = frameCounter;
    // channelCopy is not made here but in copyChannel, when a shader asks for it. create leaves
    // its framebuffer bound, so callers bind their own target afterwards.
    if (!set.pingPong[0].framebuffer) {
        set.pingPong[0].create(w, h);
        set.pingPong[1].create(w, h);
    }
    return set;
}

void PostFx::releaseEffectBuffers(uint64_t uid) {
    for (auto it = effectBuffers.begin(); it != effectBuffers.end();) {
        if (std::get<0>(it->first) == uid) {
            releaseTargets(it->second);
            it = effectBuffers.erase(it);
        } else {
            ++it;
        }
    }
}

// The order shapes the picture: masks, then leak and flare around the film, then custom shaders in
// list order. The film pass depends on context.filmStep, not on the grade, because
// Pipeline::render has already decided which draw does the film. With an early leak and a late
// flare the middle part is leak, film, flare.
std::vector<PostPass> buildPostPassList(PostFx& postFx, const GradeState& grade, const PostChainContext& context) {
    const EffectBlocks& fx = grade.effects;
    const int maskCount = static_cast<int>(fx.local.masks.size());
    const int solo = context.soloMask >= 0 && context.soloMask < maskCount ? context.soloMask : -1;
    std::vector<PostPass> passes;
    for (int i = 0; i < maskCount; ++i) {
        // A soloed mask is added even when inactive, and ends the list. With solo 1 of three
        // masks, mask 0 runs if active, mask 1 runs, mask 2 does not.
        if (i == solo) {
            passes.push_back({kPassLocal, i});
            break;
        }
        if (maskIsActive(fx.local.masks[i])) passes.push_back({kPassLocal, i});
    }
    // Leak, flare and shaders stay out of a solo. So does the film pass, which loses nothing:
    // needsDeferredFilm answers false for a solo and keeps the film in the main draw.
    if (solo != -1) return passes;
    const bool leak = leakIsOn(fx.leak), flare = flareIsOn(fx.flare);
    if (context.filmStep) {
        if (leak && fx.leak.beforeFilm) passes.push_back({kPassLeak, 0});
        if (flare && fx.flare.beforeFilm) passes.push_back({kPassFlare, 0});
        passes.push_back({kPassFilm, 0});
        if (leak && !fx.leak.beforeFilm) passes.push_back({kPassLeak, 0});
        if (flare && !fx.flare.beforeFilm) passes.push_back({kPassFlare, 0});
    } else {
        if (leak) passes.push_back({kPassLeak, 0});
        if (flare) passes.push_back({kPassFlare, 0});
    }
    for (size_t i = 0; i < fx.shaders.size(); ++i) {
        const ShaderEffect& s = fx.shaders[i];
        // A shader whose build failed has program 0 and is dropped, so the list can come out empty
        // although needsPostFx said yes.
        if (shaderIsOn(s) && customShaderProgram(postFx, s.code, -1).program)
            passes.push_back({kPassShader, static_cast<int32_t>(i)});
    }
    return passes;
}

namespace {

// The ungraded picture scaled to the output size, the right way up like the
// chain's own pictures (the source holds its top row first, the targets at the top).
unsigned copyChannel(FboSet& set, const PostChainContext& context, int w, int h) {
    if (!set.channelCopy.framebuffer) set.channelCopy.create(w, h);
    GLuint temp = 0;
    glGenFramebuffers(1, &temp);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, temp);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, context.sourceTexture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, set.channelCopy.framebuffer);
    // The target's y range runs from h to 0, which turns the picture over: at h = 1080, row 0 of a
    // source of that height lands in row 1079.
    glBlitFramebuffer(0, 0, context.sourceWidth, context.sourceHeight, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &temp);
    return set.channelCopy.texture;
}

// GL objects are deleted before the entry that holds their names is erased; the other way round
// the handles would be lost. Target sets are aged in fboSet instead.
void ageCaches(PostFx& fx) {
    for (auto it = fx.brushLayerCache.begin(); it != fx.brushLayerCache.end();) {
        if (fx.frameCounter - it->second.lastUsed > kBrushLayersIdle) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = fx.brushLayerCache.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = fx.effectBuffers.begin(); it != fx.effectBuffers.end();) {
        if (fx.frameCounter - it->second.lastUsed > kEffectBuffersIdle) {
            releaseTargets(it->second);
            it = fx.effectBuffers.erase(it);
        } else {
            ++it;
        }
    }
    if (fx.programCache.size() > kProgramSweepAbove) {
        for (auto it = fx.programCache.begin(); it != fx.programCache.end();) {
            if (fx.frameCounter - it->second.lastUsed > kProgramIdle) {
                if (it->second.program) glDeleteProgram(it->second.program);
                it = fx.programCache.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace

void renderPostChain(PostFx& postFx, const GradeState& grade, unsigned input, int w, int h, unsigned finalFb,
                     const PostChainContext& context) {
    FboSet& set = postFx.fboSet(w, h);
    const std::vector<PostPass> passes = buildPostPassList(postFx, grade, context);

    // Blending or a scissor box set by the caller would spoil the full-screen passes. Both are put
    // back at the end, while the viewport stays at w x h.
    const GLboolean blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);

    unsigned channel = 0;
    for (const PostPass& p : passes) {
        if (p.kind != kPassShader) continue;
        if (grade.effects.shaders[p.index].joinedSource().find("iChannel1") != std::string::npos &&
            context.sourceTexture)
            channel = copyChannel(set, context, w, h);
        break;
    }

    glBindVertexArray(postFx.vao);
    // The main pass drew into a ping-pong target, so even an empty list needs one draw to bring
    // the picture to the caller.
    if (passes.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, finalFb);
        glUseProgram(postFx.copyProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input);
        glUniform1i(glGetUniformLocation(postFx.copyProgram, "uIn"), 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // The target that does not hold the input is written first, since reading and writing one
    // texture in the same draw is undefined. With the input in pingPong[0] and three passes, the
    // first writes pingPong[1], the second reads that and writes pingPong[0], and the third reads
    // pingPong[0] and writes finalFb.
    int index = input == set.pingPong[0].texture ? 1 : 0;
    unsigned current = input;
    for (size_t n = 0; n < passes.size(); ++n) {
        const bool last = n + 1 == passes.size();
        const unsigned target = last ? finalFb : set.pingPong[index].framebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
        const PostPass& p = passes[n];
        switch (p.kind) {
        case kPassLocal: {
            const Mask& m = grade.effects.local.masks[p.index];
            postFx.drawLocal(m, p.index, m.adj, current, w, h, context, p.index == context.soloMask);
            break;
        }
        case kPassLeak: postFx.drawLeak(grade.effects.leak, current, w, h, context); break;
        case kPassFlare: postFx.drawFlare(grade.effects.flare, current, w, h, context); break;
        case kPassFilm: context.filmStep(current); break;
        case kPassShader: {
            const ShaderEffect& s = grade.effects.shaders[p.index];
            unsigned buffers[4] = {0, 0, 0, 0};
            runCustomShaderBuffers(postFx, s, current, w, h, context, channel, buffers);
            // The buffer passes draw into targets of their own, so the framebuffer and viewport
            // set above are bound again before the image pass.
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, w, h);
            runCustomShaderPass(postFx, s, customShaderProgram(postFx, s.code, -1).program, current, w, h, context,
                                channel, buffers);
            break;
        }
        default: break;
        }
        glBindVertexArray(postFx.vao); // the film step draws with the grade's own vertex array
        if (!last) {
            current = set.pingPong[index].texture;
            index ^= 1;
        }
    }

    ageCaches(postFx);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    // The film step, buffer passes and copies move the bindings about, so the caller's framebuffer
    // is bound once more at the end.
    glBindFramebuffer(GL_FRAMEBUFFER, finalFb);
    if (blend) glEnable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}
