// The effect blocks of a grade, applied after the main grade pass: masks with
// their local adjustments, light leaks, the lens flare and custom GLSL effects.
// Plain records with their neutral values at the declaration. Painted bitmaps
// are shared between copies (see BrushData).
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grade/records/shader_param.h"

// The 18 adjustment values of one mask, in this exact order.
struct LocalAdjust {
    float exposure = 0.0f; // EV
    float contrast = 0.0f;
    float highlights = 0.0f;
    float shadows = 0.0f;
    float whites = 0.0f;
    float blacks = 0.0f;
    float temp = 0.0f;
    float tint = 0.0f;
    float hue = 0.0f; // hue shift, degrees
    float saturation = 0.0f;
    float vibrance = 0.0f;
    float clarity = 0.0f;
    float texture = 0.0f;
    float dehaze = 0.0f;
    float sharpness = 0.0f;
    float noise = 0.0f;     // noise reduction
    float colorHue = 30.0f; // colour wash hue, degrees
    float colorSat = 0.0f;  // colour wash strength
};

// Zero when every value but colorHue lies within 1e-4 of 0: colorHue alone
// changes nothing, so such a mask needs no pass.
inline bool localAdjustIsZero(const LocalAdjust& a) {
    const float values[] = {a.exposure, a.contrast,   a.highlights, a.shadows,  a.whites,   a.blacks,
                            a.temp,     a.tint,       a.hue,        a.saturation, a.vibrance, a.clarity,
                            a.texture,  a.dehaze,     a.sharpness,  a.noise,    a.colorSat};
    for (float v : values)
        if (std::fabs(v) > 1e-4f) return false;
    return true;
}

// Process-unique identity of one bitmap object: every construction, copy and
// assignment takes a new number, so a cache keyed by it never mistakes a new
// bitmap for a freed one that happened to live at the same address.
struct BrushDataId {
    uint64_t value = next();
    BrushDataId() = default;
    BrushDataId(const BrushDataId&) : value(next()) {}
    BrushDataId& operator=(const BrushDataId&) {
        value = next();
        return *this;
    }
    static uint64_t next() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }
};

// The 8-bit painted bitmap of a Brush or Sky part, rows top first, one byte a
// pixel. Held through a shared pointer: copies of a grade share it, and whoever
// paints into a shared bitmap first replaces it by cloneBrushData.
struct BrushData {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;  // w x h bytes
    int64_t serial = 0;           // change counter; painting increments it
    std::string encoded;          // cached zlib + Base64 text of the pixels
    int64_t encodedSerial = -1;   // serial that `encoded` was made from; -1 = none
    BrushDataId id;               // (not stored) identity for GPU caches
};

using BrushDataPtr = std::shared_ptr<BrushData>;

inline BrushDataPtr makeBrushData() { return std::make_shared<BrushData>(); }
inline BrushDataPtr cloneBrushData(const BrushData& b) { return std::make_shared<BrushData>(b); }

enum MaskPartKind : int {
    kMaskLinear = 0,
    kMaskRadial = 1,
    kMaskBrush = 2,
    kMaskLuminance = 3,
    kMaskColour = 4,
    kMaskDepth = 5,
    kMaskWhole = 6,
    kMaskSky = 7,
};

enum MaskPartOp : int { kMaskAdd = 0, kMaskSubtract = 1, kMaskIntersect = 2 };

// One part of a mask. Every kind carries every field and uses those of its kind.
struct MaskPart {
    int type = kMaskRadial;
    int op = kMaskAdd;
    bool on = true;
    bool invert = false;
    float amount = 1.0f;
    float x1 = 0.5f, y1 = 0.25f; // linear gradient start
    float x2 = 0.5f, y2 = 0.6f;  // linear gradient end
    float cx = 0.5f, cy = 0.5f;  // radial centre
    float rx = 0.25f, ry = 0.25f;
    float angle = 0.0f; // degrees
    float feather = 0.5f;
    bool inside = true; // a radial part affects the inside of its ellipse
    float lumLo = 0.6f, lumHi = 1.0f;
    float lumSoftLo = 0.1f, lumSoftHi = 0.1f;
    float hue = 30.0f;
    float hueWidth = 40.0f;
    float hueSoft = 20.0f;
    float satLo = 0.15f, satHi = 1.0f;
    float satSoft = 0.1f;
    float clLumLo = 0.0f, clLumHi = 1.0f;
    float clLumSoft = 0.1f;
    float depLo = 0.0f, depHi = 0.4f;
    float depSoft = 0.1f;
    int rangeSource = 0; // 1 = range parts measure the ungraded picture
    BrushDataPtr brush;  // painted bitmap of a Brush or Sky part; shared by copies
    // First eight entries of the 3 x 3 homography (the ninth is 1) that maps the
    // bitmap onto the picture.
    std::array<float, 8> warp{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    float skySens = 0.5f;
    float skySoft = 0.5f;
};

inline bool maskWarpIsIdentity(const MaskPart& p) {
    static constexpr float kIdentity[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        if (std::fabs(p.warp[i] - kIdentity[i]) > 1e-6f) return false;
    return true;
}

struct Mask {
    std::string name = "Mask";
    bool on = true;
    float amount = 1.0f;
    bool invert = false;
    std::vector<MaskPart> comps; // combined in list order
    LocalAdjust adj;
};

struct LocalAdjustments {
    std::vector<Mask> masks;
    int selectedMask = -1; // (not stored) -1 = none
    int selectedPart = 0;  // (not stored)
    std::string depthFile; // empty = the depth map stored in the photo
    bool depthInvert = false;
};

struct LeakGenerator {
    bool on = false;
    int shape = 0; // 0 glow from an edge point, 1 ellipse, 2 band / streak
    float x = 0.0f, y = 0.0f;
    float angle = 0.0f;
    float size = 0.5f;
    float stretch = 1.4f;
    float softness = 0.6f;
    float threshold = 0.25f;
    float freq = 1.4f;
    float detail = 0.5f;
    float opacity = 1.0f;
    std::array<float, 3> c0{}, c1{}, c2{}; // dark end, middle, hot end (RGB)
    float mid = 0.5f;
};

constexpr int kLeakGenerators = 4;

// The defaults of the four generators, which differ from one another.
inline std::array<LeakGenerator, kLeakGenerators> defaultLeakGenerators() {
    std::array<LeakGenerator, kLeakGenerators> g{};
    g[0].on = true;  g[0].shape = 0; g[0].x = 0.0f;  g[0].y = 0.35f; g[0].angle = 0.0f;   g[0].size = 0.7f;  g[0].stretch = 1.4f;
    g[1].on = false; g[1].shape = 2; g[1].x = 0.85f; g[1].y = 0.1f;  g[1].angle = -35.0f; g[1].size = 0.5f;  g[1].stretch = 3.0f;
    g[2].on = false; g[2].shape = 1; g[2].x = 0.8f;  g[2].y = 0.85f; g[2].angle = 0.0f;   g[2].size = 0.45f; g[2].stretch = 1.2f;
    g[3].on = false; g[3].shape = 0; g[3].x = 1.0f;  g[3].y = 0.6f;  g[3].angle = 0.0f;   g[3].size = 0.5f;  g[3].stretch = 1.4f;
    g[0].c0 = {0.6f, 0.03f, 0.0f};  g[0].c1 = {1.0f, 0.32f, 0.03f};  g[0].c2 = {1.0f, 0.8f, 0.4f};
    g[1].c0 = {0.35f, 0.0f, 0.12f}; g[1].c1 = {0.95f, 0.12f, 0.25f}; g[1].c2 = {1.0f, 0.6f, 0.5f};
    g[2].c0 = {0.4f, 0.15f, 0.0f};  g[2].c1 = {1.0f, 0.6f, 0.1f};    g[2].c2 = {1.0f, 0.95f, 0.7f};
    g[3].c0 = {0.0f, 0.1f, 0.25f};  g[3].c1 = {0.1f, 0.55f, 0.9f};   g[3].c2 = {0.75f, 0.95f, 1.0f};
    return g;
}

struct LightLeak {
    bool on = false;
    float amount = 0.8f;
    float exposure = 0.0f; // EV
    int blend = 0;         // 0 screen, 1 add, 2 lighten, 3 soft light, 4 overlay
    float evolve = 0.0f;
    float speed = 0.15f;
    float flicker = 0.0f;
    float flickerSpeed = 6.0f;
    float blur = 0.15f;
    float protectShadows = 0.0f;
    int seed = 7;
    bool beforeFilm = true; // the leak goes through the film emulation
    std::array<LeakGenerator, kLeakGenerators> gen = defaultLeakGenerators();
};

struct FlareLight {
    bool on = true;
    float x = 0.3f, y = 0.3f;
    float intensity = 0.7f;
    std::array<float, 3> color{1.0f, 0.85f, 0.65f};
    float size = 1.0f; // glow size factor
    float star = 1.0f;
    float ghosts = 1.0f;
    float streak = 1.0f;
};

struct LensFlare {
    bool on = false;
    bool source = true; // flares from placed lights
    float x = 0.72f, y = 0.28f;
    float intensity = 1.0f;
    std::array<float, 3> color{1.0f, 0.85f, 0.65f};
    float glowSize = 0.08f;
    float rays = 0.5f;
    int blades = 6;
    float rayLength = 0.45f;
    float rayRot = 15.0f;
    float halo = 0.35f;
    float haloRadius = 0.32f;
    float haloWidth = 0.05f;
    float ghosts = 0.6f;
    int ghostCount = 6;
    float ghostSpread = 1.0f;
    float ghostSize = 0.07f;
    float ghostChroma = 0.5f;
    float aperture = 1.0f;
    float dimOutside = 1.0f;
    float streak = 0.4f;
    float streakLength = 0.9f;
    float streakThickness = 0.006f;
    std::array<float, 3> streakColor{0.35f, 0.6f, 1.0f};
    bool fromImage = false;
    float imgThreshold = 0.8f;
    float imgGhosts = 0.4f;
    float imgHalo = 0.25f;
    float imgStreak = 0.3f;
    float imgStarburst = 0.0f;
    int blend = 0; // 0 screen, 1 add
    bool beforeFilm = true;
    float mainStar = 1.0f;
    float mainGhosts = 1.0f;
    float mainStreak = 1.0f;
    float mainSize = 1.0f;
    std::vector<FlareLight> lights; // extra lights
    int selectedLight = 0;          // (not stored) 0 the main light, i the i-th extra
};

struct ShaderEffect {
    std::string name = "Shader";
    std::string code;                 // GLSL of the image pass
    std::vector<std::string> buffers; // GLSL of Buffer A, Buffer B ...
    bool on = true;
    float mix = 1.0f;
    std::array<float, 4> mouse{0.5f, 0.5f, 0.5f, 0.5f};
    bool mouseDown = false; // (not stored)
    uint64_t uid = 0;       // 0 until the parameter sync assigns one; copies keep it
    std::vector<ShaderParamValue> params;

    // The image pass followed by each buffer source, each after a line break.
    std::string joinedSource() const {
        std::string s = code;
        for (const std::string& b : buffers) {
            s += '\n';
            s += b;
        }
        return s;
    }
};

struct EffectBlocks {
    LocalAdjustments local;
    LightLeak leak;
    LensFlare flare;
    std::vector<ShaderEffect> shaders; // applied in list order
};
