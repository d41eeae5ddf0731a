// Pipeline start-up, uploads, the grade uniforms and shutdown.
#include "pipeline/pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glad/gl.h>

#include "oxtaline_pipeline_shaders.h"
#include "pipeline/curve_table.h"
#include "pipeline/gl_texture.h"
#include "pipeline/lens_uniforms.h"
#include "pipeline/oklab.h"
#include "pipeline/shader_compile.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Serves the full program and the variants alike; a failure is reported on stderr and left to the
// caller to handle.
bool compileMainShader(unsigned shader, const char* source) {
    std::string log;
    if (compileShaderSource(shader, source, log)) return true;
    std::fprintf(stderr, "Shader:\n%s\n", log.c_str());
    return false;
}

// The eight corners of the colour cube as RGB triples, red changing fastest, which is the x axis
// of the 3D texture. Linear filtering between them returns the input colour.
const float kIdentityLut2[24] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};

// Clears the name after deletion, so that calling destroy again finds nothing to delete.
void deleteTexture(unsigned& t) {
    if (t) glDeleteTextures(1, &t);
    t = 0;
}

// Row-by-row 3 x 3 values, uploaded with transpose so that the shader's
// matrix times a column vector gives (e0 r + e1 g + e2 b, ...).
void setMatrix(int location, const float* rowMajor) { glUniformMatrix3fv(location, 1, GL_TRUE, rowMajor); }

} // namespace

// Builds the full grade program, the full-screen quad and textures with neutral content, so that
// every sampler has something valid to read before the first upload. On a false return the names
// created so far stay in the members, where destroy picks them up. A failing post chain does not
// fail init; it is only recorded in postFxReady.
bool Pipeline::init() {
    vertexShader = glCreateShader(GL_VERTEX_SHADER);
    fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    program = glCreateProgram();
    if (!compileMainShader(vertexShader, pipeline_shaders::grade_vert_glsl)) return false;
    if (!compileMainShader(fragmentShader, pipeline_shaders::grade_frag_glsl)) return false;
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {0};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "Link:\n%s\n", log);
        return false;
    }

    // Two triangles that together cover clip space from -1 to 1 on both axes.
    const float quad[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    const GLint aPos = glGetAttribLocation(program, "aPos");
    // The location is -1 when the linked program has no active aPos, and enabling that as an index
    // would be a GL error.
    if (aPos >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(aPos));
        // Two floats per vertex, hence a stride of 8 bytes; the null pointer is offset 0 into the
        // bound buffer.
        glVertexAttribPointer(static_cast<GLuint>(aPos), 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const uint8_t black[4] = {0, 0, 0, 255};
    uploadTexture(ownSourceTexture, GL_RGBA8, GL_RGBA, 1, 1, black);
    sourceTexture = ownSourceTexture;

    uint8_t identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
    // This also fixes the 256 x 1 storage that uploadCurveTexture later writes into without
    // allocating.
    for (unsigned& t : curveTextures) uploadTexture(t, GL_R8, GL_RED, 256, 1, identity);
    const uint8_t full = 255;
    // A single full-coverage texel, so the mask lets everything through until a raster is
    // uploaded.
    uploadTexture(maskTexture, GL_R8, GL_RED, 1, 1, &full);

    glGenFramebuffers(1, &sourceFbo);

    glGenTextures(1, &userLutTexture);
    glBindTexture(GL_TEXTURE_3D, userLutTexture);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB32F, 2, 2, 2, 0, GL_RGB, GL_FLOAT, kIdentityLut2);
    // A new texture's own minifying filter expects mipmaps, and without them the texture would be
    // incomplete; linear filtering makes the single level enough.
    setTextureSampling(GL_TEXTURE_3D);
    glBindTexture(GL_TEXTURE_3D, 0);

    // Locations exist only once the program is linked, so this cannot move above the link check.
    lookupUniforms();
    postFxReady = postFx.init();
    return true;
}

void Pipeline::lookupUniforms() {
    // kUniformNames must follow the order of UniformId, because setUniforms indexes the locations
    // by that id. A name that is not active in the program gets -1, which the glUniform calls
    // silently ignore.
    for (int i = 0; i < kUniformCount; ++i) uniformLocations[i] = glGetUniformLocation(program, kUniformNames[i]);
}

// Needs the GL context that created the objects to be current. Names and sizes are reset along
// with the objects, so no later size comparison takes a deleted texture for a fitting one.
void Pipeline::destroy() {
    postFx.destroy();
    postFxReady = false;
    if (quadVao) glDeleteVertexArrays(1, &quadVao);
    if (quadVbo) glDeleteBuffers(1, &quadVbo);
    quadVao = quadVbo = 0;
    for (ProgramVariant& v : variants)
        if (v.program) glDeleteProgram(v.program);
    variants.clear();
    if (program) glDeleteProgram(program);
    if (vertexShader) glDeleteShader(vertexShader);
    if (fragmentShader) glDeleteShader(fragmentShader);
    program = vertexShader = fragmentShader = 0;
    deleteTexture(ownSourceTexture);
    // Only cleared: after an upload it is a second name for ownSourceTexture, which is already
    // deleted. filmLookTexture is likewise dropped here without deletion.
    sourceTexture = 0;
    filmLookTexture = 0;
    filmLookSize = 0;
    if (readFence) glDeleteSync(static_cast<GLsync>(readFence));
    readFence = nullptr;
    for (unsigned& b : packBuffers) {
        if (b) glDeleteBuffers(1, &b);
        b = 0;
    }
    packBufferSizes[0] = packBufferSizes[1] = 0;
    if (readFbo) glDeleteFramebuffers(1, &readFbo);
    readFbo = 0;
    deleteTexture(readTexture);
    readWidth = readHeight = 0;
    if (sourceFbo) glDeleteFramebuffers(1, &sourceFbo);
    sourceFbo = 0;
    if (heldFrameFbo) glDeleteFramebuffers(1, &heldFrameFbo);
    heldFrameFbo = 0;
    deleteTexture(heldFrameTexture);
    heldFrameWidth = heldFrameHeight = 0;
    sourceDeferred = false;
    for (unsigned& t : curveTextures) deleteTexture(t);
    deleteTexture(maskTexture);
    deleteTexture(userLutTexture);
}

void Pipeline::uploadImage(const uint8_t* rgba, int w, int h) {
    // A held frame still waiting would otherwise be copied over this picture by the next
    // ensureSource.
    sourceDeferred = false;
    ownSourceWidth = w;
    ownSourceHeight = h;
    glBindTexture(GL_TEXTURE_2D, ownSourceTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // 0 means rows are exactly w pixels long, whatever row length was set for an earlier upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    sourceTexture = ownSourceTexture;
    sourceWidth = w;
    sourceHeight = h;
}

void Pipeline::setSourceFromFramebuffer(unsigned framebuffer, int w, int h) {
    sourceDeferred = false;
    // Storage is made anew only when the size changes; a stream of equal frames reuses the
    // texture.
    if (w != ownSourceWidth || h != ownSourceHeight) {
        glBindTexture(GL_TEXTURE_2D, ownSourceTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        ownSourceWidth = w;
        ownSourceHeight = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sourceFbo);
    // Attached on each call, because blitSource may have put another texture on the same
    // framebuffer.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ownSourceTexture, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sourceFbo);
    // Turned over: the framebuffer holds its bottom row first, the source the top row.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sourceTexture = ownSourceTexture;
    sourceWidth = ownSourceWidth;
    sourceHeight = ownSourceHeight;
}

// Takes a copy of the framebuffer as it is now, the same way up, and leaves the turned copy into
// the source texture to ensureSource. Until that runs, sourceTexture and the source size already
// describe the new frame while the texture still holds the old content, so ensureSource has to
// come before anything samples the source. A frame that is replaced before then never costs the
// second copy.
void Pipeline::deferSourceFromFramebuffer(unsigned framebuffer, int w, int h) {
    if (!heldFrameFbo || !heldFrameTexture || w != heldFrameWidth || h != heldFrameHeight) {
        allocRgbaTarget(heldFrameFbo, heldFrameTexture, w, h, kInitialSampling);
        heldFrameWidth = w;
        heldFrameHeight = h;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, heldFrameFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sourceTexture = ownSourceTexture;
    sourceWidth = w;
    sourceHeight = h;
    sourceDeferred = true;
}

void Pipeline::ensureSource() {
    // Besides the plain case of nothing waiting, this skips the copy when the source has since
    // been pointed at another texture or size, which the held frame must not overwrite.
    if (!sourceDeferred || sourceTexture != ownSourceTexture || sourceWidth != heldFrameWidth ||
        sourceHeight != heldFrameHeight)
        return;
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    // Clears sourceDeferred itself, so a second call does nothing. It also leaves framebuffer 0
    // bound, which is why both bindings are saved above and restored below.
    setSourceFromFramebuffer(heldFrameFbo, heldFrameWidth, heldFrameHeight);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

void Pipeline::blitSource(unsigned targetFramebuffer) {
    // Has to come first: the blit reads the source texture, which may still be waiting for its
    // held frame.
    ensureSource();
    if (sourceWidth < 1) return;
    glBindFramebuffer(GL_FRAMEBUFFER, sourceFbo);
    // sourceTexture need not be the Pipeline's own texture, so whichever is current is attached
    // for reading.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sourceTexture, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFramebuffer);
    // Turned over into the target's bottom-row-first order, the way up a graded render lands.
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, sourceHeight, sourceWidth, 0, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Pipeline::uploadLut(const std::vector<float>& table, int n) {
    // A table needs n x n x n RGB triples: n = 33 takes 107811 floats. A shorter one would make GL
    // read past the vector, and below 2 entries per axis there is nothing to interpolate. In both
    // cases the identity table replaces the previous one.
    if (n < 2 || table.size() < static_cast<size_t>(n) * n * n * 3) {
        resetLut();
        return;
    }
    glBindTexture(GL_TEXTURE_3D, userLutTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB32F, n, n, n, 0, GL_RGB, GL_FLOAT, table.data());
    glBindTexture(GL_TEXTURE_3D, 0);
}

void Pipeline::resetLut() {
    glBindTexture(GL_TEXTURE_3D, userLutTexture);
    // Only the storage is replaced and the texture name stays, which matters because setUniforms
    // also binds this texture to the film and match samplers when those have no table of their
    // own.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB32F, 2, 2, 2, 0, GL_RGB, GL_FLOAT, kIdentityLut2);
    glBindTexture(GL_TEXTURE_3D, 0);
}

// Returns 0 for a table that is too small for n, without creating anything. A non-zero name is not
// recorded here, so deleting it is up to the caller. The table is stored as half floats, unlike
// the full floats of uploadLut.
unsigned createLutTexture(const std::vector<float>& table, int n) {
    if (n < 2 || table.size() < static_cast<size_t>(n) * n * n * 3) return 0;
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_3D, t);
    setTextureSampling(GL_TEXTURE_3D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB16F, n, n, n, 0, GL_RGB, GL_FLOAT, table.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    return t;
}

// ---- curve tables and the mask ----

static void uploadCurveTexture(unsigned texture, const Curve& points) {
    uint8_t table[256];
    buildCurveTable(points, table);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Writes into the storage that init allocated, so init must have run; the size has to stay 256
    // x 1 on both sides.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RED, GL_UNSIGNED_BYTE, table);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Index 0 is the master curve and 1 to 3 are red, green and blue, the order in which setUniforms
// binds them.
void Pipeline::uploadCurves(const GradeState& grade) {
    uploadCurveMaster(grade.curve);
    uploadCurveR(grade.curveR);
    uploadCurveG(grade.curveG);
    uploadCurveB(grade.curveB);
}
void Pipeline::uploadCurveMaster(const Curve& points) { uploadCurveTexture(curveTextures[0], points); }
void Pipeline::uploadCurveR(const Curve& points) { uploadCurveTexture(curveTextures[1], points); }
void Pipeline::uploadCurveG(const Curve& points) { uploadCurveTexture(curveTextures[2], points); }
void Pipeline::uploadCurveB(const Curve& points) { uploadCurveTexture(curveTextures[3], points); }

void Pipeline::uploadMask(const uint8_t* raster, int w, int h) {
    glBindTexture(GL_TEXTURE_2D, maskTexture);
    // Rows are w single bytes without padding. At the default alignment of 4 a row of 5 bytes
    // would be read as 8, which skews the mask and runs past the raster.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, raster);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---- uniforms ----

void Pipeline::setUniforms(const GradeState& g, float time) {
    // These belong to the program that useProgramFor last put in use, and glUniform calls write to
    // the program in use, so that call has to precede this one.
    const int32_t* locations = activeLocations;
    const auto loc = [locations](UniformId id) { return locations[id]; };
    // Each sampler gets a unit of its own; GL refuses to draw when a 2D and a 3D sampler share
    // one.
    const auto bindUnit = [&](int unit, GLenum target, unsigned texture, UniformId sampler) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(target, texture);
        glUniform1i(loc(sampler), unit);
    };
    bindUnit(0, GL_TEXTURE_2D, sourceTexture, U_Tex);
    bindUnit(1, GL_TEXTURE_2D, curveTextures[0], U_Curve);
    bindUnit(5, GL_TEXTURE_2D, curveTextures[1], U_CurveR);
    bindUnit(6, GL_TEXTURE_2D, curveTextures[2], U_CurveG);
    bindUnit(7, GL_TEXTURE_2D, curveTextures[3], U_CurveB);
    bindUnit(2, GL_TEXTURE_2D, maskTexture, U_Mask);
    bindUnit(3, GL_TEXTURE_3D, userLutTexture, U_LUT3D);
    // Without a film look the user table is bound, so the 3D sampler still has a complete texture;
    // whether it is used is decided by the film switches further down.
    bindUnit(4, GL_TEXTURE_3D, filmLookTexture ? filmLookTexture : userLutTexture, U_FilmLUT);
    const unsigned match = matchLutTexture(g);
    bindUnit(8, GL_TEXTURE_3D, match ? match : userLutTexture, U_MatchLUT);
    glUniform1i(loc(U_MatchOn), match ? 1 : 0);
    // Back to unit 0, which holds the source, because the mipmap step below binds a 2D texture on
    // the active unit.
    glActiveTexture(GL_TEXTURE0);

    // Levels, colour balance and zones.
    glUniform1f(loc(U_Black), g.black);
    glUniform1f(loc(U_White), g.white);
    glUniform1f(loc(U_Gamma), g.gamma);
    glUniform1f(loc(U_Temp), g.temp);
    glUniform1f(loc(U_Tint), g.tint);
    glUniform2f(loc(U_LevR), g.levR[0], g.levR[1]);
    glUniform2f(loc(U_LevG), g.levG[0], g.levG[1]);
    glUniform2f(loc(U_LevB), g.levB[0], g.levB[1]);
    glUniform1f(loc(U_GammaR), g.gammaR);
    glUniform1f(loc(U_GammaG), g.gammaG);
    glUniform1f(loc(U_GammaB), g.gammaB);
    glUniform1f(loc(U_ShThresh), g.shadThresh);
    glUniform1f(loc(U_HiThresh), g.highThresh);
    glUniform1f(loc(U_Feather), g.feather);
    float zones[kZoneCount * 3];
    for (int i = 0; i < kZoneCount; ++i) {
        const ZoneAdjust& z = g.zones[i];
        // Each run of three zones shares one entry of pzones. Hues and saturations add, with
        // saturation capped at 1, and gains multiply: 0.7 and 0.5 give 1.0, gains 1.2 and 0.5 give
        // 0.6. stagesOf repeats the saturation and gain sums to decide on the zone stages, so the
        // two must change together.
        const ZoneAdjust& p = g.pzones[i / 3];
        zones[i * 3 + 0] = z.hue + p.hue;
        zones[i * 3 + 1] = std::min(z.sat + p.sat, 1.0f);
        zones[i * 3 + 2] = z.gain * p.gain;
    }
    glUniform3fv(loc(U_Z), kZoneCount, zones);
    // Hue directions are the same for every pixel: worked out here once.
    float zoneDirections[kZoneCount * 2];
    for (int i = 0; i < kZoneCount; ++i)
        oklabHueDirection(zones[i * 3], zoneDirections[i * 2], zoneDirections[i * 2 + 1]);
    glUniform2fv(loc(U_ZDir), kZoneCount, zoneDirections);
    float hsl[kHslBandCount * 3];
    for (int i = 0; i < kHslBandCount; ++i) {
        hsl[i * 3 + 0] = g.hsl[i].hue;
        hsl[i * 3 + 1] = g.hsl[i].sat;
        hsl[i * 3 + 2] = g.hsl[i].lum;
    }
    glUniform3fv(loc(U_HSL), kHslBandCount, hsl);
    // Maps a balance of -100..100 to 0..1, the weight of the highlight tone, with the rest going
    // to the shadows: 40 gives 0.7 and 0.3. The max calls keep a balance outside the range from
    // producing a negative weight.
    const float B = (g.splitTone.balance + 100.0f) / 200.0f;
    glUniform3f(loc(U_ShadowTone), g.splitTone.shadHue, g.splitTone.shadSat / 100.0f, std::max(1.0f - B, 0.0f));
    glUniform3f(loc(U_HighTone), g.splitTone.hiHue, g.splitTone.hiSat / 100.0f, std::max(B, 0.0f));
    float dirA = 0, dirB = 0;
    oklabHueDirection(g.splitTone.shadHue, dirA, dirB);
    glUniform2f(loc(U_ShadowDir), dirA, dirB);
    oklabHueDirection(g.splitTone.hiHue, dirA, dirB);
    glUniform2f(loc(U_HighDir), dirA, dirB);
    glUniform1f(loc(U_LUTStrength), g.lut.strength);
    glUniform1i(loc(U_LUTActive), g.lut.active ? 1 : 0);
    glUniform1i(loc(U_MaskActive), g.globalMask.active ? 1 : 0);
    glUniform1i(loc(U_MaskInvert), g.globalMask.invert ? 1 : 0);
    glUniform1f(loc(U_MaskOpacity), g.globalMask.opacity);
    // Width and height are held at 0.01 or more so the crop never collapses to nothing; an
    // inactive crop is the whole picture.
    if (g.crop.active)
        glUniform4f(loc(U_CropR), g.crop.x, g.crop.y, std::max(g.crop.w, 0.01f), std::max(g.crop.h, 0.01f));
    else
        glUniform4f(loc(U_CropR), 0, 0, 1, 1);
    glUniform2f(loc(U_TexelSize), sourceWidth >= 1 ? 1.0f / sourceWidth : 0.0f,
                sourceHeight >= 1 ? 1.0f / sourceHeight : 0.0f);
    glUniform1f(loc(U_HighClip), g.highClip ? 1.0f : 0.0f);
    glUniform1f(loc(U_ShadClip), g.shadClip ? 1.0f : 0.0f);

    // Vignettes: the main one, then the extra ones, each when on and not negligible.
    float vigA[32], vigB[32], vigC[16], vigTurn[16];
    int n = 0;
    const auto collect = [&](const Vignette& v) {
        // Negated so that a NaN strength is dropped as well. stagesOf counts by the same rule and
        // the same limit of eight, and a variant is compiled for that count, so a change here
        // needs the same change there.
        if (n >= 8 || !v.on || !(std::fabs(v.strength) > 0.001f)) return;
        const float a[4] = {v.strength, v.midpoint, v.feather, v.roundness};
        const float b[4] = {v.highlights, v.cx, v.cy, v.angle * kPi / 180.0f};
        std::copy(a, a + 4, vigA + n * 4);
        std::copy(b, b + 4, vigB + n * 4);
        vigC[n * 2] = v.ratioX;
        vigC[n * 2 + 1] = v.ratioY;
        // Cosine and sine are worked out once per vignette, not per pixel.
        vigTurn[n * 2] = std::cos(b[3]);
        vigTurn[n * 2 + 1] = std::sin(b[3]);
        ++n;
    };
    // The main vignette goes first, so when more than eight are on it is the later extra ones that
    // are left out.
    collect(g.vignette);
    for (const Vignette& v : g.vignettes) collect(v);
    glUniform1i(loc(U_VigN), n);
    if (n > 0) {
        glUniform4fv(loc(U_VigA), n, vigA);
        glUniform4fv(loc(U_VigB), n, vigB);
        glUniform2fv(loc(U_VigC), n, vigC);
        glUniform2fv(loc(U_VigTurn), n, vigTurn);
    }

    // Colour match, grain, noise, filters.
    glUniform1f(loc(U_MatchStr), std::clamp(g.match.amount, 0.0f, 1.0f));
    glUniform1f(loc(U_GrainAmount), g.grain.amount);
    glUniform1f(loc(U_GrainSizeUM), g.grain.grainSizeUM);
    glUniform1f(loc(U_GrainRough), g.grain.roughness);
    glUniform1f(loc(U_GrainScale), g.grain.grainScale);
    glUniform1f(loc(U_GrainShadow), g.grain.shadowStrength);
    glUniform1f(loc(U_GrainHigh), g.grain.highlightStrength);
    glUniform1f(loc(U_Scanlines), g.grain.scanlines);
    glUniform1f(loc(U_GrainFrame), time);
    glUniform1f(loc(U_NRLuma), g.nr.luma);
    glUniform1f(loc(U_NRChroma), g.nr.chroma);
    // The on switch is folded into the amount, so a filter that is off arrives as strength 0 and
    // needs no uniform of its own.
    glUniform1f(loc(U_Halation), g.filters.halationOn ? g.filters.halation : 0.0f);
    glUniform1f(loc(U_HalThresh), g.filters.halThresh);
    glUniform1f(loc(U_HalSpread), g.filters.halSpread);
    glUniform3f(loc(U_HalTint), g.filters.halTintR, g.filters.halTintG, g.filters.halTintB);
    glUniform1f(loc(U_ChrAber), g.filters.chrAberOn ? g.filters.chrAber : 0.0f);
    glUniform1f(loc(U_LSAmount), g.filters.lsOn ? g.filters.lsAmount : 0.0f);

    // Lens model.
    const double W = std::max(sourceWidth, 1), H = std::max(sourceHeight, 1);
    const LensUniforms lens = lensUniformsFor(g.dist, W, H);
    glUniform1i(loc(U_LensOn), lens.anyCorrection ? 1 : 0);
    glUniform2f(loc(U_ImgPx), static_cast<float>(W), static_cast<float>(H));
    glUniform1f(loc(U_LensR), static_cast<float>(lens.halfDiagonal));
    float h9[9];
    for (int i = 0; i < 9; ++i) h9[i] = static_cast<float>(lens.outputToUndistorted[i]);
    setMatrix(loc(U_Out2Und), h9);
    glUniform2f(loc(U_OC), static_cast<float>(lens.centreX), static_cast<float>(lens.centreY));
    glUniform4f(loc(U_Prof), static_cast<float>(lens.profile[0]), static_cast<float>(lens.profile[1]),
                static_cast<float>(lens.profile[2]), static_cast<float>(lens.profile[3]));
    glUniform3f(loc(U_K), static_cast<float>(lens.k1), static_cast<float>(lens.k2), static_cast<float>(lens.k3));
    glUniform2f(loc(U_P), static_cast<float>(lens.p1), static_cast<float>(lens.p2));
    // The cap brings a larger or infinite fold radius down to 1e6, the value LensUniforms starts
    // with.
    glUniform1f(loc(U_RLim), static_cast<float>(std::min(lens.foldRadius, 1e6)));
    glUniform1i(loc(U_Fish), lens.fisheye);
    glUniform1f(loc(U_FishF), static_cast<float>(lens.fisheyeFocal));
    glUniform1i(loc(U_TcaOn), lens.tca ? 1 : 0);
    glUniform3f(loc(U_TcaR), static_cast<float>(lens.tcaRed[0]), static_cast<float>(lens.tcaRed[1]),
                static_cast<float>(lens.tcaRed[2]));
    glUniform3f(loc(U_TcaB), static_cast<float>(lens.tcaBlue[0]), static_cast<float>(lens.tcaBlue[1]),
                static_cast<float>(lens.tcaBlue[2]));
    glUniform1i(loc(U_LVigOn), lens.vignetting ? 1 : 0);
    glUniform3f(loc(U_LVigP), static_cast<float>(lens.vignette[0]), static_cast<float>(lens.vignette[1]),
                static_cast<float>(lens.vignette[2]));
    glUniform2f(loc(U_LVigM), static_cast<float>(lens.vignetteAmount), static_cast<float>(lens.vignettePower));
    glUniform4f(loc(U_FringeP), g.dist.fringePurple / 100.0f, g.dist.purpleHueLo, g.dist.purpleHueHi, 0.0f);
    glUniform4f(loc(U_FringeG), g.dist.fringeGreen / 100.0f, g.dist.greenHueLo, g.dist.greenHueHi, 0.0f);
    glUniform1i(loc(U_EdgeBlack), g.dist.edgeFill == 1 ? 1 : 0);
    glUniform1i(loc(U_Bicubic), lens.geometry && g.dist.resample == 1 ? 1 : 0);

    // A geometric correction can shrink parts of the picture, where plain linear filtering would
    // alias. The mipmaps are rebuilt on each call from the texture's current content, so the
    // source must be in place before. The changed filter stays on the texture after the draw, and
    // sourceMipmapped records that.
    sourceMipmapped = lens.geometry;
    if (sourceMipmapped) {
        glBindTexture(GL_TEXTURE_2D, sourceTexture);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }

    // Clipping display and sharpening.
    glUniform1f(loc(U_SharpenAmt), g.sharpen.amount);
    glUniform1f(loc(U_SharpenRadius), g.sharpen.radius);
    glUniform1f(loc(U_SharpenThreshold), g.sharpen.threshold);

    // Film.
    const FilmSettings& f = g.film;
    // The master switch gates each film stage below, so a stage left enabled has no effect while
    // film is off.
    const bool E = f.enabled;
    glUniform1i(loc(U_FilmEnabled), E ? 1 : 0);
    glUniform1i(loc(U_FilmToneOn), E && f.tone.enabled ? 1 : 0);
    glUniform1i(loc(U_FilmMatrixOn), E && f.matrix.enabled ? 1 : 0);
    glUniform1i(loc(U_FilmHalOn), E && f.halation.enabled ? 1 : 0);
    glUniform1i(loc(U_FilmPrintOn), E && f.print.enabled ? 1 : 0);
    glUniform1f(loc(U_FilmExp), f.tone.exposure);
    glUniform1f(loc(U_FilmToe), f.tone.toe);
    glUniform1f(loc(U_FilmShoulder), f.tone.shoulder);
    setMatrix(loc(U_ColorMatrix), f.matrix.values.data());
    glUniform1f(loc(U_FilmHalIntensity), f.halation.intensity);
    // Scales the radius to a fraction of the picture width: 20 at a width of 4000 gives 0.005.
    // Without a source it is 0, not a division by zero.
    glUniform1f(loc(U_FilmHalRadius), sourceWidth >= 1 ? f.halation.radius / sourceWidth : 0.0f);
    glUniform3f(loc(U_FilmHalColor), f.halation.r, f.halation.g, f.halation.b);
    glUniform1f(loc(U_FilmPrintContrast), f.print.contrast);
    glUniform1f(loc(U_FilmPrintFade), f.print.fade);
    glUniform1f(loc(U_FilmPrintGamma), f.print.gamma);
    glUniform1f(loc(U_FilmPrintSat), f.print.saturation);
    setMatrix(loc(U_FilmPrintMatrix), f.print.matrix.data());
    glUniform3f(loc(U_FilmPrintFadeTint), f.print.fadeTint[0], f.print.fadeTint[1], f.print.fadeTint[2]);
    int lutOn = 0;
    // 0 is off, 1 means a film table is present, and 2 means the spectral look is wanted but its
    // table is not there yet.
    if (E && f.spectral.enabled) lutOn = filmLookSize >= 1 ? 1 : 2;
    glUniform1i(loc(U_FilmLutOn), lutOn);
    // Never below 2, the smallest table the upload functions accept.
    glUniform1f(loc(U_FilmLutN), static_cast<float>(std::max(filmLookSize, 2)));
}

// ---- program variants ----

namespace {

// Each value is one bit of the key that stagesOf builds and variantFor compiles from. Bit i is
// written out under kStageNames[i], so a new stage needs its name at the same position and a
// higher kStageCount. All 28 bits below the vignette count are taken, so another stage also means
// moving the two shifts.
enum Stage : uint32_t {
    kStageLens = 1u << 0,
    kStageFilters = 1u << 1,
    kStageLinear = 1u << 2,
    kStageLevels = 1u << 3,
    kStageTone = 1u << 4,
    kStageColour = 1u << 5,
    kStageCurves = 1u << 6,
    kStageTables = 1u << 7,
    kStageTexture = 1u << 8,
    kStageMask = 1u << 9,
    kStageFilm = 1u << 10,
    kStageZones = 1u << 11,
    kStageHsl = 1u << 12,
    kStageSplit = 1u << 13,
    kStageHalation = 1u << 14,
    kStageVignette = 1u << 15,
    kStageChrAber = 1u << 16,
    kStageSoftness = 1u << 17,
    kStageNoise = 1u << 18,
    kStageFringe = 1u << 19,
    kStageSharpen = 1u << 20,
    kStageGrain = 1u << 21,
    kStageScanlines = 1u << 22,
    kStageFilmTone = 1u << 23,
    kStageFilmHalation = 1u << 24,
    kStageFilmPrint = 1u << 25,
    kStageFilmMatrix = 1u << 26,
    kStageFilmLut = 1u << 27,
};
constexpr const char* kStageNames[] = {"F_LENS",  "F_FILTERS", "F_LINEAR", "F_LEVELS",   "F_TONE",    "F_COLOUR",
                                       "F_CURVES", "F_TABLES", "F_TEXTURE", "F_MASK",    "F_FILM",    "F_ZONES",
                                       "F_HSL",    "F_SPLIT",  "F_HALATION", "F_VIGNETTE", "F_CHRABER", "F_SOFTNESS",
                                       "F_NR",     "F_FRINGE", "F_SHARPEN", "F_GRAIN",   "F_SCANLINES", "F_FILMTONE",
                                       "F_FILMHAL", "F_FILMPRINT", "F_FILMMATRIX", "F_FILMLUT"};
constexpr int kStageCount = 28;
// Four bits up to the phase, enough for the limit of eight vignettes.
constexpr int kVignetteCountShift = 28; // the bits above the switches
constexpr int kPhaseShift = 32;         // the pass phase, above the vignette count
// The finer switches give more distinct sets; a switch compiles once and is
// then served from the list.
constexpr size_t kMaxVariants = 64;

// Compares the finished table, not the points, so a curve whose extra points all lie on the
// diagonal still counts as identity and costs no stage.
bool curveIsIdentity(const Curve& c) {
    uint8_t table[256];
    buildCurveTable(c, table);
    for (int i = 0; i < 256; ++i)
        if (table[i] != i) return false;
    return true;
}

} // namespace

// Works out which parts of the grade shader this grade needs, as bits, with the vignette count
// above them. Equal results share one compiled program, so every setting that makes a stage do
// something must set its bit here; otherwise the variant leaves the stage out and the setting has
// no effect. Broad stages such as kStageFilters are set together with the finer ones inside them.
uint64_t stagesOf(const GradeState& g, int w, int h) {
    uint64_t s = 0;
    // The size limits match setUniforms, so the stages chosen fit the lens values that are sent.
    const LensUniforms lens = lensUniformsFor(g.dist, std::max(w, 1), std::max(h, 1));
    // Bicubic resampling stands with the geometry, so it keeps the lens stage.
    if (lens.anyCorrection || (lens.geometry && g.dist.resample == 1)) s |= kStageLens;
    if (g.filters.chrAberOn && g.filters.chrAber > 0) s |= kStageFilters | kStageChrAber;
    if (g.filters.lsOn && g.filters.lsAmount > 0) s |= kStageFilters | kStageSoftness;
    if (g.nr.luma > 0 || g.nr.chroma > 0) s |= kStageFilters | kStageNoise;
    if (g.dist.fringePurple > 0 || g.dist.fringeGreen > 0) s |= kStageLinear | kStageFringe;
    // Lens vignetting is asked of the built model, not of the settings, and shares the linear
    // stage with temperature and tint.
    if (g.temp != 0 || g.tint != 0 || lens.vignetting) s |= kStageLinear;
    if (g.black != 0 || g.white != 255 || g.gamma != 1 || g.levR[0] != 0 || g.levR[1] != 255 || g.levG[0] != 0 ||
        g.levG[1] != 255 || g.levB[0] != 0 || g.levB[1] != 255 || g.gammaR != 1 || g.gammaG != 1 || g.gammaB != 1)
        s |= kStageLevels;
    if (g.splitTone.shadSat > 0 || g.splitTone.hiSat > 0) s |= kStageSplit | kStageColour;
    for (int i = 0; i < kZoneCount; ++i) {
        const ZoneAdjust& z = g.zones[i];
        const ZoneAdjust& p = g.pzones[i / 3];
        if (z.gain * p.gain != 1) s |= kStageZones;
        if (std::min(z.sat + p.sat, 1.0f) != 0) s |= kStageZones | kStageColour;
    }
    for (const HslBand& b : g.hsl)
        if (b.hue != 0 || b.sat != 0 || b.lum != 0) s |= kStageHsl | kStageColour;
    if (g.filters.halationOn && g.filters.halation > 0) s |= kStageHalation;
    const auto vignetteOn = [](const Vignette& v) { return v.on && std::fabs(v.strength) > 0.001f; };
    // The count of vignettes (the pass takes eight at most) is part of the set:
    // a loop of a fixed length is unrolled.
    uint64_t vignettes = vignetteOn(g.vignette) ? 1 : 0;
    for (const Vignette& v : g.vignettes) vignettes += vignetteOn(v) ? 1 : 0;
    // Capped as collect in setUniforms caps it; ten active vignettes still give the variant for
    // eight.
    vignettes = std::min<uint64_t>(vignettes, 8);
    if (vignettes > 0) s |= kStageVignette | (vignettes << kVignetteCountShift);
    // Must stay below the zone, colour, halation and vignette tests, since it reads the bits they
    // set. A saturated split tone, for example, sets kStageColour and through it kStageTone.
    if (s & (kStageZones | kStageColour | kStageHalation | kStageVignette)) s |= kStageTone;
    if (!curveIsIdentity(g.curve) || !curveIsIdentity(g.curveR) || !curveIsIdentity(g.curveG) ||
        !curveIsIdentity(g.curveB))
        s |= kStageCurves;
    if (g.lut.active || g.match.on) s |= kStageTables;
    if (g.sharpen.amount > 0) s |= kStageTexture | kStageSharpen;
    if (g.grain.amount > 0) s |= kStageTexture | kStageGrain;
    if (g.grain.scanlines > 0) s |= kStageTexture | kStageScanlines;
    if (g.globalMask.active) s |= kStageMask;
    if (g.film.enabled) {
        s |= kStageFilm;
        // The baked spectral look (or its wait for the bake) replaces every
        // parametric film stage.
        if (g.film.spectral.enabled) {
            s |= kStageFilmLut;
        } else {
            if (g.film.tone.enabled) s |= kStageFilmTone;
            if (g.film.halation.enabled && g.film.halation.intensity > 0) s |= kStageFilmHalation;
            if (g.film.print.enabled) s |= kStageFilmPrint;
            // An enabled matrix that is still the identity changes nothing, so it brings in no
            // stage.
            if (g.film.matrix.enabled && g.film.matrix.values != kIdentity3) s |= kStageFilmMatrix;
        }
    }
    return s;
}

// Finds or builds the program cut down to the stages this grade needs. Null means the full program
// has to serve: variants are switched off, the list is full, or this set failed to build. The
// source size goes into the key through the lens model, so it must be up to date before the call.
// The returned pointer refers to an entry of the list, not to a copy.
const ProgramVariant* Pipeline::variantFor(const GradeState& grade, int phase) {
    if (!useVariants) return nullptr;
    const uint64_t stages = stagesOf(grade, sourceWidth, sourceHeight) | (uint64_t(phase) << kPhaseShift);
    for (const ProgramVariant& v : variants)
        if (v.stages == stages) return v.program ? &v : nullptr;
    // Nothing is evicted: once the list is full, new sets run on the full program while the stored
    // ones stay in use.
    if (variants.size() >= kMaxVariants) return nullptr;
    ProgramVariant v;
    v.stages = stages;
    std::string defines;
    for (int i = 0; i < kStageCount; ++i)
        defines += std::string("#define ") + kStageNames[i] + ((stages >> i) & 1 ? " 1\n" : " 0\n");
    // The loop above defined F_VIGNETTE as 0 or 1, and redefining a macro with another value is an
    // error, hence the undef. Its final value is the count: three vignettes give 3.
    defines += "#undef F_VIGNETTE\n#define F_VIGNETTE " +
               std::to_string((stages >> kVignetteCountShift) & ((1u << (kPhaseShift - kVignetteCountShift)) - 1u)) + "\n";
    defines += "#define F_PHASE " + std::to_string(phase) + "\n";
    std::string source = pipeline_shaders::grade_frag_glsl;
    const size_t lineEnd = source.find('\n');
    // The switches go in after the first line, because GLSL requires a version directive to come
    // before other code.
    source.insert(lineEnd + 1, defines);
    const unsigned fragment = glCreateShader(GL_FRAGMENT_SHADER);
    if (compileMainShader(fragment, source.c_str())) {
        v.program = glCreateProgram();
        glAttachShader(v.program, vertexShader);
        glAttachShader(v.program, fragment);
        const GLint aPos = glGetAttribLocation(program, "aPos");
        // Bound before linking, since a location takes effect only at link time. quadVao was set
        // up with the full program's location, so the variant must use the same one to draw from
        // it.
        if (aPos >= 0) glBindAttribLocation(v.program, static_cast<GLuint>(aPos), "aPos");
        glLinkProgram(v.program);
        GLint linked = 0;
        glGetProgramiv(v.program, GL_LINK_STATUS, &linked);
        // Detached so that deleting the fragment shader below frees it at once; the vertex shader
        // is shared and stays alive for the next variant.
        glDetachShader(v.program, vertexShader);
        glDetachShader(v.program, fragment);
        if (!linked) {
            glDeleteProgram(v.program);
            v.program = 0;
        }
    }
    glDeleteShader(fragment);
    for (int i = 0; i < kUniformCount; ++i)
        v.locations[i] = v.program ? glGetUniformLocation(v.program, kUniformNames[i]) : -1;
    variants.push_back(v); // a failed build is remembered too: the full program serves it
    return variants.back().program ? &variants.back() : nullptr;
}

// Chooses the program for a pass and puts it in use. activeLocations is switched together with it,
// because a uniform's location can differ between programs; setUniforms then writes through that
// pair.
void Pipeline::useProgramFor(const GradeState& grade, int phase) {
    const ProgramVariant* v = variantFor(grade, phase);
    activeProgram = v ? v->program : program;
    // Points into the stored variant rather than copying, so it is good only as long as that entry
    // stays where it is.
    activeLocations = v ? v->locations : uniformLocations;
    glUseProgram(activeProgram);
}
