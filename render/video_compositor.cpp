// The compositor's GL objects: program builds, render targets, cache ageing
// and release.
#include "render/video_compositor.h"

#include <cstdio>
#include <string>

#include <glad/gl.h>

#include "oxtaline_render_shaders.h"
#include "pipeline/gl_texture.h"
#include "pipeline/post_fx.h"
#include "pipeline/shader_compile.h"

// Manages the lifetime of the compositor's GL objects: programs built on demand, render targets
// made to fit the frame, cache entries freed by age, and a full teardown. A name of 0 stands for
// an object that does not exist; the delete helpers put names back to 0, so after release the same
// compositor can be set up again through ensurePrograms and ensureTargets. Layer builds with fewer
// features are made from the one layer source by layerSourceWith and kept in a map, with the full
// layer program as their fallback.
CompositorSources builtInCompositorSources() {
    return {render_shaders::layer_frag_glsl, render_shaders::transition_frag_glsl,
            render_shaders::blend_frag_glsl, render_shaders::caption_frag_glsl,
            render_shaders::matte_frag_glsl, render_shaders::copy_frag_glsl};
}

// The post passes of the Pipeline draw with the same attribute-less stage.
const char* compositorVertexSource() { return postVertexSource(); }

VideoCompositor::VideoCompositor() = default;

VideoCompositor::~VideoCompositor() {
    // Deletes GL names, so the context must still be current when a compositor is destroyed.
    release();
}

std::string layerSourceWith(const char* source, uint32_t features) {
    const std::string text = source ? source : "";
    // GLSL wants the version directive ahead of other code, so the defines go in behind the first
    // line. Features 5, for example, inserts LAYER_PIN and LAYER_QUICK_MASK there. A source
    // without a line break is returned unchanged and gets no defines.
    const size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos) return text;
    std::string defines;
    if (features & kLayerPin) defines += "#define LAYER_PIN\n";
    if (features & kLayerKeyer) defines += "#define LAYER_KEYER\n";
    if (features & kLayerQuickMask) defines += "#define LAYER_QUICK_MASK\n";
    if (features & kLayerMaskRaster) defines += "#define LAYER_MASK_RASTER\n";
    if (features & kLayerPremultiplied) defines += "#define LAYER_PREMUL\n";
    return text.substr(0, lineEnd + 1) + defines + text.substr(lineEnd + 1);
}

unsigned VideoCompositor::layerProgramFor(uint32_t features) {
    // The full set is not kept in the map; it is the program ensurePrograms builds, which
    // therefore has to run first.
    if (features == kLayerAllFeatures) return layerProgram;
    auto it = layerVariants.find(features);
    if (it == layerVariants.end()) {
        const std::string source = layerSourceWith(sources.layer, features);
        // A failed build is stored as 0 too, so it is not compiled again for every layer drawn;
        // only release forgets it.
        it = layerVariants.emplace(features, linkProgram(source.c_str(), "layer")).first;
    }
    // A variant that does not build falls back to the full program.
    return it->second != 0 ? it->second : layerProgram;
}

bool VideoCompositor::ensurePrograms() {
    if (ready) return true;
    // Programs that linked on an earlier try are kept; only the missing ones
    // are built again, so a retry every frame leaks nothing.
    struct Slot {
        // A reference, so that linking in the loop below writes the compositor's own member.
        unsigned& program;
        const char* source;
        const char* name;
    };
    // Has to outlive the loop, because the first slot keeps a pointer into this string.
    const std::string fullLayer = layerSourceWith(sources.layer, kLayerAllFeatures);
    Slot slots[] = {{layerProgram, fullLayer.c_str(), "layer"},
                    {transitionProgram, sources.transition, "transition"},
                    {blendProgram, sources.blend, "blend"},
                    {captionProgram, sources.caption, "caption"},
                    {matteProgram, sources.matte, "matte"}};
    for (Slot& slot : slots)
        if (slot.program == 0) slot.program = linkProgram(slot.source, slot.name);
    // The core profile refuses to draw without a bound vertex array, even when the vertex stage
    // reads no attributes.
    if (vao == 0) glGenVertexArrays(1, &vao);
    // The copy program is left out on purpose: it is optional, and its failure must not stop the
    // others from drawing.
    ready = layerProgram && transitionProgram && blendProgram && captionProgram && matteProgram;
    return ready;
}

unsigned VideoCompositor::compileShader(const char* programName, unsigned kind, const char* source) {
    const unsigned shader = glCreateShader(kind);
    std::string log;
    if (!compileShaderSource(shader, source, log))
        std::fprintf(stderr, "[video] %s shader: %s\n", programName, log.c_str());
    return shader;
}

unsigned VideoCompositor::linkProgram(const char* fragmentSource, const char* programName) {
    const unsigned vertex = compileShader(programName, GL_VERTEX_SHADER, compositorVertexSource());
    const unsigned fragment = compileShader(programName, GL_FRAGMENT_SHADER, fragmentSource ? fragmentSource : "");
    const unsigned program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "[video] %s link: %s\n", programName, log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void VideoCompositor::allocRenderTarget(unsigned& framebuffer, unsigned& texture, int width, int height) {
    allocRgbaTarget(framebuffer, texture, width, height);
}

void VideoCompositor::ensureTargets(int width, int height) {
    // The first accumulator texture answers for all targets, since they are allocated together.
    // After release it is 0, which forces a new allocation even at the same size.
    if (width == targetWidth && height == targetHeight && accTex[0] != 0) return;
    for (int i = 0; i < 2; ++i) allocRenderTarget(accFbo[i], accTex[i], width, height);
    for (int i = 0; i < 3; ++i) allocRenderTarget(workFbo[i], workTex[i], width, height);
    allocRenderTarget(adjFbo, adjTex, width, height);
    targetWidth = width;
    targetHeight = height;
}

namespace {

void deleteTexture(unsigned& name) {
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
}

void deleteFramebuffer(unsigned& name) {
    if (name != 0) glDeleteFramebuffers(1, &name);
    name = 0;
}

void deleteProgram(unsigned& name) {
    if (name != 0) glDeleteProgram(name);
    name = 0;
}

// The age test in unsigned arithmetic, as the frame clock counts: an entry
// stamped ahead of the clock (a wrapped difference) counts as very old.
bool tooOld(uint64_t frameCounter, uint64_t lastUsed, int maxAge) {
    // With maxAge 10 at frame 100, an entry last used at 90 stays and one from 89 goes. A negative
    // maxAge turns into a huge unsigned number, so -1 evicts nothing.
    return frameCounter - lastUsed > static_cast<uint64_t>(static_cast<int64_t>(maxAge));
}

// Caption and mask entries: one texture each.
template <class Entries>
void evictTextures(Entries& entries, uint64_t frameCounter, int maxAge) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (tooOld(frameCounter, it->second.lastUsed, maxAge)) {
            deleteTexture(it->second.texture);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
            // steps forward only in the other branch.
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// Sizes, keys and uploadedFrame keep their old values, so a caller must drop the entry afterwards,
// as evict and release do.
void VideoCompositor::deleteClipObjects(ClipGPU& entry) {
    deleteTexture(entry.rawTexture);
    deleteTexture(entry.gradedTexture);
    deleteFramebuffer(entry.gradedFbo);
    deleteTexture(entry.adjustTexture);
    deleteFramebuffer(entry.adjustFbo);
    deleteFramebuffer(entry.blitFbo);
    entry.heldFrame.reset();
}

void VideoCompositor::evict(int maxAge) {
    // Each child measures age against its own frame counter, not this one's.
    for (auto& [id, child] : nested) child->evict(maxAge);
    for (auto it = clipCache.begin(); it != clipCache.end();) {
        if (tooOld(frameCounter, it->second.lastUsed, maxAge)) {
            deleteClipObjects(it->second);
            it = clipCache.erase(it);
        } else {
            ++it;
        }
    }
    evictTextures(captionTextures, frameCounter, maxAge);
    evictTextures(maskTextures, frameCounter, maxAge);
}

void VideoCompositor::release() {
    for (auto& [id, entry] : clipCache) deleteClipObjects(entry);
    // Destroying a child runs its destructor, which releases its GL objects in turn.
    nested.clear();
    deleteTexture(adjTex);
    deleteFramebuffer(adjFbo);
    clipCache.clear();
    // The maps hold plain GL names, so the textures must be deleted before clearing loses them.
    for (auto& [id, caption] : captionTextures) deleteTexture(caption.texture);
    captionTextures.clear();
    for (auto& [id, mask] : maskTextures) deleteTexture(mask.texture);
    maskTextures.clear();
    for (int i = 0; i < 2; ++i) {
        deleteTexture(accTex[i]);
        deleteFramebuffer(accFbo[i]);
    }
    for (int i = 0; i < 3; ++i) {
        deleteTexture(workTex[i]);
        deleteFramebuffer(workFbo[i]);
    }
    deleteProgram(layerProgram);
    for (auto& [features, program] : layerVariants) deleteProgram(program);
    layerVariants.clear();
    deleteProgram(transitionProgram);
    deleteProgram(blendProgram);
    deleteProgram(captionProgram);
    deleteProgram(matteProgram);
    deleteProgram(copyProgram);
    // Lets the copy program be tried again after a release, even if it failed before.
    copyProgramTried = false;
    if (vao != 0) glDeleteVertexArrays(1, &vao);
    vao = 0;
    targetWidth = 0;
    targetHeight = 0;
    // Must fall with the programs; otherwise ensurePrograms would return true at once while their
    // names are 0.
    ready = false;
}
