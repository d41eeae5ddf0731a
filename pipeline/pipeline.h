// The GPU renderer that turns a GradeState into a graded picture: the main grade
// program over a full-screen quad, its textures (source picture, curve tables,
// grade-wide mask, user LUT, film look, colour-match tables), the asynchronous
// read-back through two pixel-pack buffers and a fence, and the entry into the
// post-effect chain. One instance lives in the App; main thread only, with the
// GL context current. GL objects are released only by destroy().
#pragma once

#include <cstdint>
#include <vector>

#include "grade/records/grade_state.h"
#include "pipeline/post_fx.h"
#include "pipeline/uniform_names.h"

// The main program built without the stages a grade leaves unused, with the
// uniform locations of that build.
struct ProgramVariant {
    uint64_t stages = 0;
    unsigned program = 0;
    int32_t locations[kUniformCount];
};

struct MatchLutEntry {
    unsigned texture = 0; // 3D texture owned by the cache
    uint64_t key = 0;
    int32_t stamp = 0;    // matchUseCounter at its last use
};

class Pipeline {
public:
    bool init();
    void destroy();
    void lookupUniforms();
    // Binds the grade's textures and sets every grade uniform; `program` must be current.
    void setUniforms(const GradeState& grade, float time);

    // The source always holds the picture top row first at texture row 0, as an
    // uploaded picture lands; the grade pass turns it upright, so its renders hold
    // the bottom row first like every framebuffer. A framebuffer taken as the
    // source is turned over on the way in, and blitSource turns the source over
    // on the way out, so its copy and a graded render agree.
    void uploadImage(const uint8_t* rgba, int w, int h);
    void setSourceFromFramebuffer(unsigned framebuffer, int w, int h);
    // The same source, turned over only when something first reads it (a
    // render, blitSource, readSourcePixels or ensureSource): the framebuffer
    // is kept as it stands in a copy of its own, which costs a software
    // rasteriser a memory copy where the turn is a full shader pass. The
    // source's size is set at once.
    void deferSourceFromFramebuffer(unsigned framebuffer, int w, int h);
    // Turns a deferred source into the source texture. Nothing happens
    // without one, or while another texture stands in as the source; the
    // caller's framebuffer bindings are kept.
    void ensureSource();
    void blitSource(unsigned targetFramebuffer);
    void uploadLut(const std::vector<float>& table, int n);
    void resetLut();

    // Curve tables and the grade-wide mask.
    void uploadCurves(const GradeState& grade);
    void uploadCurveMaster(const Curve& points);
    void uploadCurveR(const Curve& points);
    void uploadCurveG(const Curve& points);
    void uploadCurveB(const Curve& points);
    void uploadMask(const uint8_t* raster, int w, int h);

    // Grades `sourceTexture` into the framebuffer bound by the caller, w x h.
    void render(const GradeState& grade, int w, int h, float time);
    unsigned matchLutTexture(const GradeState& grade);

    void blitToReadTarget(unsigned sourceFramebuffer, int sw, int sh, int dw, int dh);
    void startReadback(unsigned sourceFramebuffer, int sw, int sh, int dw, int dh);
    // Rows come in framebuffer order, bottom row first.
    bool finishReadback(std::vector<uint8_t>& out, int& w, int& h, bool block);
    void readSourcePixels(std::vector<uint8_t>& out, int w, int h);

    // Location of a uniform of the table (-1 when the program does not use it).
    int location(UniformId id) const { return uniformLocations[id]; }

    // ---- fields ----
    unsigned program = 0;
    unsigned vertexShader = 0, fragmentShader = 0;
    unsigned quadVao = 0, quadVbo = 0;
    unsigned ownSourceTexture = 0;
    unsigned sourceTexture = 0;
    int32_t ownSourceWidth = 0, ownSourceHeight = 0;
    unsigned filmLookTexture = 0; // set by the film look code; not owned
    int32_t filmLookSize = 0;
    std::vector<MatchLutEntry> matchLuts;
    int32_t matchUseCounter = 0;
    unsigned curveTextures[4] = {0, 0, 0, 0}; // master, red, green, blue
    unsigned maskTexture = 0;
    unsigned userLutTexture = 0;
    std::vector<uint8_t> maskRaster;
    int32_t maskRasterWidth = 0, maskRasterHeight = 0;
    int32_t sourceWidth = 0, sourceHeight = 0; // width < 1: no source
    unsigned sourceFbo = 0;
    // The framebuffer a deferred source comes from, as it stood, bottom row first.
    unsigned heldFrameFbo = 0, heldFrameTexture = 0;
    int32_t heldFrameWidth = 0, heldFrameHeight = 0;
    bool sourceDeferred = false;
    unsigned readFbo = 0, readTexture = 0;
    int32_t readWidth = 0, readHeight = 0;
    unsigned packBuffers[2] = {0, 0};
    uint64_t packBufferSizes[2] = {0, 0};
    int32_t nextPackBuffer = 0;
    int32_t pendingPackBuffer = -1;
    int32_t pendingWidth = 0, pendingHeight = 0;
    void* readFence = nullptr; // GLsync
    int32_t uniformLocations[kUniformCount];
    bool sourceMipmapped = false;
    PostFx postFx;
    bool postFxReady = false;
    double timeSeconds = 0.0;
    double framesPerSecond = 25.0;
    unsigned depthTexture = 0; // not owned
    int32_t soloMask = -1;
    int32_t overlayMode = 0;
    float overlayColour[3] = {1.0f, 0.18f, 0.12f};
    float overlayOpacity = 0.55f;

    // Variants of the main program for the stages grades use (see stagesOf);
    // render() draws with them, so unused stages cost nothing on any GPU.
    std::vector<ProgramVariant> variants;
    bool useVariants = true;

    Pipeline() {
        for (auto& l : uniformLocations) l = -1;
    }

private:
    void drawFilmStep(const GradeState& grade, float time, unsigned inputTexture);
    // The program and uniform locations for a grade in one phase (0 the whole
    // grade, 1 all but the film, 2 the film alone): a variant, or the full program.
    const ProgramVariant* variantFor(const GradeState& grade, int phase);
    void useProgramFor(const GradeState& grade, int phase);
    const int32_t* activeLocations = uniformLocations;
    unsigned activeProgram = 0;
};

// True when the grade needs the post-effect chain (local adjustments, leaks, a
// flare, custom shaders, or a mask shown solo).
bool needsPostFx(const GradeState& grade, int soloMask);
// True when the film stages must run after the post chain's passes.
bool needsDeferredFilm(const GradeState& grade, int soloMask);

// Bit set of the shader stages a grade needs, over a picture of w x h.
uint64_t stagesOf(const GradeState& grade, int w, int h);

// New RGB16F 3D texture of an n-edge table (red fastest); 0 when the table is too small.
unsigned createLutTexture(const std::vector<float>& table, int n);
