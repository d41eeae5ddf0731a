// The built-in passes of the chain: one mask's local adjustment, the light leak
// and the lens flare. Each draws the four-vertex strip into the framebuffer the
// chain bound. Uniform locations are looked up by name at every draw; names a
// program does not use are ignored by GL.
#include <algorithm>
#include <cmath>
#include <string>

#include <glad/gl.h>

#include "grade/records/effect_blocks.h"
#include "oxtaline_pipeline_shaders.h"
#include "pipeline/gl_texture.h"
#include "pipeline/mask_raster.h"
#include "pipeline/post_fx.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

GLint loc(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

bool hasBitmap(const MaskPart& p) { return p.brush && p.brush->w > 0 && p.brush->h > 0 && !p.brush->pixels.empty(); }
bool isBrushLike(const MaskPart& p) { return p.type == kMaskBrush || p.type == kMaskSky; }

void bindTexture(int unit, GLenum target, unsigned texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, texture);
}

void setCommon(unsigned program, unsigned input, int w, int h, const PostChainContext& context) {
    bindTexture(0, GL_TEXTURE_2D, input);
    glUniform1i(loc(program, "uIn"), 0);
    glUniform2f(loc(program, "uSize"), float(w), float(h));
    glUniform4fv(loc(program, "uCrop"), 1, context.crop);
}

} // namespace

unsigned PostFx::brushLayers(int maskIndex, const Mask& mask, int layerOfPart[8]) {
    std::vector<const BrushData*> bitmaps;
    std::vector<std::pair<uint64_t, int64_t>> sources;
    int W = 0, H = 0;
    for (int i = 0; i < 8; ++i) {
        layerOfPart[i] = 0;
        if (i >= static_cast<int>(mask.comps.size())) continue;
        const MaskPart& p = mask.comps[i];
        if (!isBrushLike(p) || !p.on || !hasBitmap(p)) continue;
        if (p.brush->pixels.size() < static_cast<size_t>(p.brush->w) * p.brush->h) continue;
        layerOfPart[i] = static_cast<int>(bitmaps.size());
        bitmaps.push_back(p.brush.get());
        sources.emplace_back(p.brush->id.value, p.brush->serial);
        W = std::max(W, p.brush->w);
        H = std::max(H, p.brush->h);
    }
    if (bitmaps.empty()) return emptyLayerTexture;
    BrushLayers& entry = brushLayerCache[maskIndex];
    entry.lastUsed = frameCounter;
    if (entry.texture && entry.sources == sources) return entry.texture;

    if (!entry.texture) glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int layers = static_cast<int>(bitmaps.size());
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, W, H, layers, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    std::vector<uint8_t> scaled;
    for (int l = 0; l < layers; ++l) {
        const BrushData& b = *bitmaps[l];
        const uint8_t* data = b.pixels.data();
        if (b.w != W || b.h != H) {
            scaled.resize(static_cast<size_t>(W) * H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    scaled[static_cast<size_t>(y) * W + x] = b.pixels[static_cast<size_t>(y * b.h / H) * b.w + x * b.w / W];
            data = scaled.data();
        }
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, l, W, H, 1, GL_RED, GL_UNSIGNED_BYTE, data);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    setTextureSampling(GL_TEXTURE_2D_ARRAY);
    entry.sources = std::move(sources);
    entry.width = W;
    entry.height = H;
    entry.layers = layers;
    return entry.texture;
}

unsigned PostFx::localProgramFor(int partCount, const int kinds[8]) {
    // Kinds 0 to 6 are drawn; the shader gives any other kind no coverage, as 7 does.
    const auto compiledKind = [&](int s) { return s < partCount && kinds[s] >= 0 && kinds[s] <= 6 ? kinds[s] : 7; };
    uint32_t key = static_cast<uint32_t>(partCount);
    for (int s = 0; s < partCount; ++s) key |= static_cast<uint32_t>(compiledKind(s)) << (4 + 3 * s);
    const auto found = localPrograms.find(key);
    if (found != localPrograms.end()) return found->second ? found->second : localProgram;
    std::string source = "#define MASK_N " + std::to_string(partCount) + "\n";
    for (int s = 0; s < 8; ++s)
        source += "#define MASK_K" + std::to_string(s) + " " + std::to_string(compiledKind(s)) + "\n";
    source += pipeline_shaders::post_local_glsl;
    const unsigned program = compilePostProgram(*this, source, "local");
    localPrograms[key] = program; // a failed build is remembered too: the general program serves it
    return program ? program : localProgram;
}

void PostFx::drawLocal(const Mask& mask, int maskIndex, const LocalAdjust& adj, unsigned input, int w, int h,
                       const PostChainContext& context, bool overlay) {
    int layerOfPart[8];
    const unsigned layerTexture = brushLayers(maskIndex, mask, layerOfPart);
    int type[8] = {}, op[8] = {}, inv[8] = {}, src[8] = {};
    float amt[8] = {};
    float A[8][4] = {}, B[8][4] = {}, R0[8][4] = {}, R1[8][4] = {}, R2[8][4] = {};
    float BW[8][9];
    for (auto& m : BW) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, m);
    }
    int n = 0;
    for (size_t i = 0; i < mask.comps.size() && n < 8; ++i) {
        const MaskPart& p = mask.comps[i];
        if (!p.on) continue;
        if (isBrushLike(p) && !hasBitmap(p) && p.op == kMaskAdd) continue;
        const int s = n++;
        type[s] = p.type == kMaskSky ? kMaskBrush : p.type;
        op[s] = p.op;
        inv[s] = p.invert;
        amt[s] = p.amount;
        src[s] = p.rangeSource;
        switch (p.type) {
        case kMaskLinear: A[s][0] = p.x1; A[s][1] = p.y1; A[s][2] = p.x2; A[s][3] = p.y2; break;
        case kMaskRadial:
            A[s][0] = p.cx; A[s][1] = p.cy; A[s][2] = std::max(p.rx, 1e-4f); A[s][3] = std::max(p.ry, 1e-4f);
            B[s][0] = static_cast<float>(p.angle * kPi / 180.0); B[s][1] = p.feather; B[s][2] = p.inside ? 1.0f : 0.0f;
            break;
        case kMaskBrush:
        case kMaskSky: {
            // Parts beyond the first eight have no layer in the array; they read layer 0.
            B[s][3] = i < 8 ? float(layerOfPart[i]) : 0.0f;
            double inverse[9];
            if (invertMaskWarp(p, inverse)) {
                // GL reads the nine values column by column: store the transpose
                // of the row-major inverse so the shader's matrix equals it.
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) BW[s][c * 3 + r] = static_cast<float>(inverse[r * 3 + c]);
            }
            break;
        }
        case kMaskLuminance: R0[s][0] = p.lumLo; R0[s][1] = p.lumHi; R0[s][2] = p.lumSoftLo; R0[s][3] = p.lumSoftHi; break;
        case kMaskColour:
            R0[s][0] = p.hue; R0[s][1] = p.hueWidth; R0[s][2] = p.hueSoft;
            R1[s][0] = p.satLo; R1[s][1] = p.satHi; R1[s][2] = p.satSoft;
            R2[s][0] = p.clLumLo; R2[s][1] = p.clLumHi; R2[s][2] = p.clLumSoft;
            break;
        case kMaskDepth: R0[s][0] = p.depLo; R0[s][1] = p.depHi; R0[s][2] = p.depSoft; break;
        default: break;
        }
    }
    const unsigned prog = localProgramFor(n, type);
    glUseProgram(prog);
    glActiveTexture(GL_TEXTURE0);
    buildMipmaps(input, w, h);
    setCommon(prog, input, w, h, context);
    bindTexture(1, GL_TEXTURE_2D, context.sourceTexture ? context.sourceTexture : whiteTexture);
    glUniform1i(loc(prog, "uOrig"), 1);
    bindTexture(2, GL_TEXTURE_2D, context.depthTexture ? context.depthTexture : whiteTexture);
    glUniform1i(loc(prog, "uDepth"), 2);
    bindTexture(3, GL_TEXTURE_2D_ARRAY, layerTexture);
    glUniform1i(loc(prog, "uBrush"), 3);
    glUniform1i(loc(prog, "uHasDepth"), context.depthTexture != 0);
    glUniform1i(loc(prog, "uOverlay"), overlay);
    glUniform1i(loc(prog, "uOvMode"), context.overlayMode);
    glUniform3fv(loc(prog, "uOvCol"), 1, context.overlayColour);
    glUniform1f(loc(prog, "uOvAmt"), context.overlayOpacity);

    glUniform1i(loc(prog, "uN"), n);
    glUniform1i(loc(prog, "uMInv"), mask.invert);
    glUniform1iv(loc(prog, "uType"), 8, type);
    glUniform1iv(loc(prog, "uOp"), 8, op);
    glUniform1iv(loc(prog, "uInv"), 8, inv);
    glUniform1iv(loc(prog, "uSrc"), 8, src);
    glUniform1fv(loc(prog, "uAmt"), 8, amt);
    glUniform4fv(loc(prog, "uA"), 8, &A[0][0]);
    glUniform4fv(loc(prog, "uB"), 8, &B[0][0]);
    glUniform4fv(loc(prog, "uR0"), 8, &R0[0][0]);
    glUniform4fv(loc(prog, "uR1"), 8, &R1[0][0]);
    glUniform4fv(loc(prog, "uR2"), 8, &R2[0][0]);
    glUniformMatrix3fv(loc(prog, "uBW"), 8, GL_FALSE, &BW[0][0]);

    const float a = mask.amount;
    glUniform1f(loc(prog, "uExp"), a * adj.exposure);
    glUniform1f(loc(prog, "uCon"), adj.contrast / 100 * a);
    glUniform1f(loc(prog, "uHi"), adj.highlights / 100 * a);
    glUniform1f(loc(prog, "uSh"), adj.shadows / 100 * a);
    glUniform1f(loc(prog, "uWh"), adj.whites / 100 * a);
    glUniform1f(loc(prog, "uBl"), adj.blacks / 100 * a);
    glUniform1f(loc(prog, "uTemp"), adj.temp / 100 * a);
    glUniform1f(loc(prog, "uTint"), adj.tint / 100 * a);
    glUniform1f(loc(prog, "uHue"), a * adj.hue);
    glUniform1f(loc(prog, "uSat"), adj.saturation / 100 * a);
    glUniform1f(loc(prog, "uVib"), adj.vibrance / 100 * a);
    glUniform1f(loc(prog, "uCla"), adj.clarity / 100 * a);
    glUniform1f(loc(prog, "uTxt"), adj.texture / 100 * a);
    glUniform1f(loc(prog, "uDeh"), std::clamp(adj.dehaze / 100 * a, -1.0f, 1.0f));
    glUniform1f(loc(prog, "uShp"), std::clamp(adj.sharpness / 100 * a, -1.0f, 2.0f));
    glUniform1f(loc(prog, "uNoi"), std::clamp(adj.noise / 100 * a, 0.0f, 1.0f));
    const float hueSixths = (adj.colorHue / 360.0f - std::floor(adj.colorHue / 360.0f)) * 6.0f;
    const float wash[3] = {std::clamp(std::fabs(hueSixths - 3) - 1, 0.0f, 1.0f),
                           std::clamp(2 - std::fabs(hueSixths - 2), 0.0f, 1.0f),
                           std::clamp(2 - std::fabs(hueSixths - 4), 0.0f, 1.0f)};
    glUniform3fv(loc(prog, "uWash"), 1, wash);
    glUniform1f(loc(prog, "uWashAmt"), std::clamp(adj.colorSat / 100 * a, 0.0f, 1.0f));

    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glActiveTexture(GL_TEXTURE0);
}

unsigned PostFx::leakProgramFor(const LightLeak& leak) {
    int key = 0;
    for (int k = 0; k < kLeakGenerators; ++k) {
        const LeakGenerator& g = leak.gen[k];
        const int shape = g.shape == 1 || g.shape == 2 ? g.shape : 0; // the shader draws any other as 0
        key |= (g.on ? 1 + shape : 0) << (2 * k);
    }
    const auto found = leakPrograms.find(key);
    if (found != leakPrograms.end()) return found->second ? found->second : leakProgram;
    std::string source;
    for (int k = 0; k < kLeakGenerators; ++k)
        source += "#define LEAK_G" + std::to_string(k) + " " + std::to_string((key >> (2 * k)) & 3) + "\n";
    source += pipeline_shaders::post_leaks_glsl;
    const unsigned program = compilePostProgram(*this, source, "leaks");
    leakPrograms[key] = program; // a failed build is remembered too: the general program serves it
    return program ? program : leakProgram;
}

void PostFx::drawLeak(const LightLeak& leak, unsigned input, int w, int h, const PostChainContext& context) {
    const unsigned prog = leakProgramFor(leak);
    const double t = context.timeSeconds;
    glUseProgram(prog);
    setCommon(prog, input, w, h, context);
    int on[4], shape[4];
    float geo[4][4], P[4][4], Q[4][4], c0[4][3], c1[4][3], c2[4][3];
    for (int k = 0; k < kLeakGenerators; ++k) {
        const LeakGenerator& g = leak.gen[k];
        on[k] = g.on;
        shape[k] = g.shape;
        const float gv[4] = {g.x, g.y, static_cast<float>(g.angle * kPi / 180.0), g.size};
        const float pv[4] = {g.stretch, g.softness, g.threshold, g.freq};
        const float qv[4] = {g.detail, g.opacity, g.mid, (7.0f * leak.seed + 31.0f * k) * 0.173f};
        std::copy(gv, gv + 4, geo[k]);
        std::copy(pv, pv + 4, P[k]);
        std::copy(qv, qv + 4, Q[k]);
        std::copy(g.c0.begin(), g.c0.end(), c0[k]);
        std::copy(g.c1.begin(), g.c1.end(), c1[k]);
        std::copy(g.c2.begin(), g.c2.end(), c2[k]);
    }
    glUniform1iv(loc(prog, "uOn"), 4, on);
    glUniform1iv(loc(prog, "uShape"), 4, shape);
    glUniform4fv(loc(prog, "uGeo"), 4, &geo[0][0]);
    glUniform4fv(loc(prog, "uP"), 4, &P[0][0]);
    glUniform4fv(loc(prog, "uQ"), 4, &Q[0][0]);
    glUniform3fv(loc(prog, "uC0"), 4, &c0[0][0]);
    glUniform3fv(loc(prog, "uC1"), 4, &c1[0][0]);
    glUniform3fv(loc(prog, "uC2"), 4, &c2[0][0]);
    glUniform1f(loc(prog, "uAmount"), leak.amount);
    glUniform1f(loc(prog, "uGain"), std::pow(2.0f, leak.exposure));
    glUniform1f(loc(prog, "uEvolve"), static_cast<float>(leak.evolve + leak.speed * t));
    glUniform1f(loc(prog, "uBlur"), leak.blur);
    glUniform1f(loc(prog, "uProtect"), leak.protectShadows);
    glUniform1i(loc(prog, "uBlend"), leak.blend);
    glUniform1f(loc(prog, "uFlick"), leakFlicker(leak, t));
    glBindVertexArray(vao);
    glBindSampler(0, levelZeroSampler); // the leak reads its input at its own size only
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindSampler(0, 0);
}

float leakFlicker(const LightLeak& leak, double t) {
    const double u = leak.flickerSpeed * t, n = std::floor(u), f = u - n, s = f * f * (3 - 2 * f);
    auto r = [&](double m) {
        const double x = std::sin((leak.seed + m) * 127.1 + 311.7) * 43758.5453;
        return x - std::floor(x);
    };
    const double v = (r(n) * (1 - s) + r(n + 1) * s - 0.5) * leak.flicker;
    return static_cast<float>(std::max(2 * v + 1, 0.0));
}

int collectFlareLights(const LensFlare& flare, FlareLightUniforms& out) {
    out.count = 0;
    if (!flare.source) return 0;
    auto add = [&](float x, float y, float intensity, const std::array<float, 3>& col, float size, float star,
                   float ghosts, float streak) {
        if (out.count >= 8) return;
        const int i = out.count++;
        out.pos[i][0] = x; out.pos[i][1] = y;
        out.intensity[i] = intensity;
        std::copy(col.begin(), col.end(), out.colour[i]);
        out.amounts[i][0] = size; out.amounts[i][1] = star; out.amounts[i][2] = ghosts; out.amounts[i][3] = streak;
    };
    add(flare.x, flare.y, flare.intensity, flare.color, flare.mainSize, flare.mainStar, flare.mainGhosts, flare.mainStreak);
    for (const FlareLight& l : flare.lights)
        if (l.on) add(l.x, l.y, l.intensity, l.color, l.size, l.star, l.ghosts, l.streak);
    return out.count;
}

unsigned PostFx::flareProgramFor(const LensFlare& flare) {
    const bool lights = flare.source, fromImage = flare.fromImage, star = fromImage && flare.imgStarburst > 0;
    const int key = (lights ? 1 : 0) | (fromImage ? 2 : 0) | (star ? 4 : 0);
    const auto found = flarePrograms.find(key);
    if (found != flarePrograms.end()) return found->second ? found->second : flareProgram;
    const std::string source = std::string("#define FLARE_LIGHTS ") + (lights ? "1" : "0") + "\n#define FLARE_FROM_IMAGE " +
                               (fromImage ? "1" : "0") + "\n#define FLARE_STAR " + (star ? "1" : "0") + "\n" +
                               pipeline_shaders::post_flare_glsl;
    const unsigned program = compilePostProgram(*this, source, "flare");
    flarePrograms[key] = program; // a failed build is remembered too: the general program serves it
    return program ? program : flareProgram;
}

void PostFx::drawFlare(const LensFlare& flare, unsigned input, int w, int h, const PostChainContext& context) {
    const unsigned prog = flareProgramFor(flare);
    glUseProgram(prog);
    glActiveTexture(GL_TEXTURE0);
    if (flare.fromImage) buildMipmaps(input, w, h);
    setCommon(prog, input, w, h, context);
    glUniform1i(loc(prog, "uSource"), flare.source);
    glUniform1i(loc(prog, "uFromImg"), flare.fromImage);
    glUniform1i(loc(prog, "uBlend"), flare.blend);
    glUniform1i(loc(prog, "uBlades"), std::clamp(flare.blades, 3, 16));
    glUniform1i(loc(prog, "uGhostN"), std::clamp(flare.ghostCount, 0, 12));
    FlareLightUniforms lights;
    const int n = collectFlareLights(flare, lights);
    glUniform1i(loc(prog, "uLN"), n);
    if (n > 0) {
        glUniform2fv(loc(prog, "uLPos"), n, &lights.pos[0][0]);
        glUniform1fv(loc(prog, "uLI"), n, lights.intensity);
        glUniform3fv(loc(prog, "uLCol"), n, &lights.colour[0][0]);
        glUniform4fv(loc(prog, "uLAmt"), n, &lights.amounts[0][0]);
    }
    const std::pair<const char*, float> scalars[] = {
        {"uGlow", flare.glowSize},      {"uRays", flare.rays},           {"uRayLen", flare.rayLength},
        {"uRayRot", flare.rayRot},      {"uHalo", flare.halo},           {"uHaloR", flare.haloRadius},
        {"uHaloW", flare.haloWidth},    {"uGhosts", flare.ghosts},       {"uGSpread", flare.ghostSpread},
        {"uGSize", flare.ghostSize},    {"uGChroma", flare.ghostChroma}, {"uAperture", flare.aperture},
        {"uDim", flare.dimOutside},     {"uStreak", flare.streak},       {"uStreakLen", flare.streakLength},
        {"uStreakThick", flare.streakThickness}, {"uIThr", flare.imgThreshold}, {"uIGhosts", flare.imgGhosts},
        {"uIHalo", flare.imgHalo},      {"uIStreak", flare.imgStreak},   {"uIStar", flare.imgStarburst},
    };
    for (const auto& [name, value] : scalars) glUniform1f(loc(prog, name), value);
    glUniform3fv(loc(prog, "uStreakCol"), 1, flare.streakColor.data());
    glBindVertexArray(vao);
    if (!flare.fromImage) glBindSampler(0, levelZeroSampler); // only the image's flare reads blurred levels
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindSampler(0, 0);
}
