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

#include "grade/records/float_field.h"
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

// The stored fields of a mask's adjustments, in the order of the panel's rows.
// Every one is animatable as "mask." + index + "." + key; each row's reset is
// the field's default.
inline constexpr auto localAdjustFields = [](auto& a, auto&& f) {
    using V = ValueText;
    f(FloatField{"exposure", -4, 4, 0, kKeyed, "EXPOSURE", "##aex", V::kSignedEv}, a.exposure);
    f(FloatField{"contrast", -100, 100, 0, kKeyed, "CONTRAST", "##aco", V::kSigned0}, a.contrast);
    f(FloatField{"highlights", -100, 100, 0, kKeyed, "HIGHLIGHTS", "##ahi", V::kSigned0}, a.highlights);
    f(FloatField{"shadows", -100, 100, 0, kKeyed, "SHADOWS", "##ash", V::kSigned0}, a.shadows);
    f(FloatField{"whites", -100, 100, 0, kKeyed, "WHITES", "##awh", V::kSigned0}, a.whites);
    f(FloatField{"blacks", -100, 100, 0, kKeyed, "BLACKS", "##abl", V::kSigned0}, a.blacks);
    f(FloatField{"temp", -100, 100, 0, kKeyed, "TEMPERATURE", "##ate", V::kSigned0}, a.temp);
    f(FloatField{"tint", -100, 100, 0, kKeyed, "TINT", "##ati", V::kSigned0}, a.tint);
    f(FloatField{"hue", -180, 180, 0, kKeyed, "HUE SHIFT", "##ahu", V::kSigned0}, a.hue);
    f(FloatField{"saturation", -100, 100, 0, kKeyed, "SATURATION", "##asa", V::kSigned0}, a.saturation);
    f(FloatField{"vibrance", -100, 100, 0, kKeyed, "VIBRANCE", "##avi", V::kSigned0}, a.vibrance);
    f(FloatField{"texture", -100, 100, 0, kKeyed, "TEXTURE", "##atx", V::kSigned0}, a.texture);
    f(FloatField{"clarity", -100, 100, 0, kKeyed, "CLARITY", "##acl", V::kSigned0}, a.clarity);
    f(FloatField{"dehaze", -100, 100, 0, kKeyed, "DEHAZE", "##adh", V::kSigned0}, a.dehaze);
    f(FloatField{"sharpness", -100, 100, 0, kKeyed, "SHARPNESS", "##asp", V::kSigned0}, a.sharpness);
    f(FloatField{"noise", 0, 100, 0, kKeyed, "NOISE REDUCTION", "##ano", V::kInt}, a.noise);
    f(FloatField{"colorHue", 0, 360, 30, kKeyed, "COLOUR WASH HUE", "##awh2", V::kFixed1}, a.colorHue);
    f(FloatField{"colorSat", 0, 100, 0, kKeyed, "COLOUR WASH", "##aws", V::kInt}, a.colorSat);
};

// Zero when every value but colorHue lies within 1e-4 of 0: colorHue alone
// changes nothing, so such a mask needs no pass.
inline bool localAdjustIsZero(const LocalAdjust& a) {
    bool zero = true;
    localAdjustFields(a, [&](const FloatField&, const float& value) {
        if (&value != &a.colorHue && std::fabs(value) > 1e-4f) zero = false;
    });
    return zero;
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

// The stored fields of a leak generator, in the order of the panel's controls.
// A row's reset is the panel's own starting value, not the record's default
// (the four generators' defaults differ). "detail" and "mid" are not animatable.
inline constexpr auto leakGeneratorFields = [](auto& g, auto&& f) {
    using V = ValueText;
    f("on", g.on);
    f("shape", g.shape);
    f(FloatField{"x", -0.5f, 1.5f, 0, kKeyed, "POSITION X", "##gx", V::kFixed2}, g.x);
    f(FloatField{"y", -0.5f, 1.5f, 0.35f, kKeyed, "POSITION Y", "##gy", V::kFixed2}, g.y);
    f(FloatField{"angle", -180, 180, 0, kKeyed, "ROTATION", "##ga", V::kFixed1}, g.angle);
    f(FloatField{"size", 0.05f, 2.5f, 0.7f, kKeyed, "SIZE", "##gs", V::kFixed2}, g.size);
    f(FloatField{"stretch", 0.2f, 8, 1.4f, kKeyed, "STRETCH", "##gst", V::kFixed2}, g.stretch);
    f(FloatField{"softness", 0.01f, 1, 0.6f, kKeyed, "EDGE SOFTNESS", "##gso", V::kPercent}, g.softness);
    f(FloatField{"threshold", -0.4f, 1, 0.25f, kKeyed, "COVERAGE (LESS - MORE)", "##gth", V::kFixed2}, g.threshold);
    f(FloatField{"freq", 0.2f, 6, 1.4f, kKeyed, "PATTERN SCALE", "##gfr", V::kFixed2}, g.freq);
    f(FloatField{"detail", 0, 1, 0.5f, kNotKeyed, "PATTERN DETAIL", "##gde", V::kPercent}, g.detail);
    f(FloatField{"opacity", 0, 1.5f, 1, kKeyed, "OPACITY", "##gop", V::kPercent}, g.opacity);
    f("c0", g.c0);
    f("c1", g.c1);
    f("c2", g.c2);
    f(FloatField{"mid", 0.05f, 0.95f, 0.5f, kNotKeyed, "MID COLOUR POSITION", "##gmid", V::kPercent}, g.mid);
};

// The stored fields of the leak block but its generators ("gen"), in the order
// of the panel's controls. A row's reset is the panel's own starting value;
// "flickerSpeed" and "protectShadows" are not animatable.
inline constexpr auto leakFields = [](auto& l, auto&& f) {
    using V = ValueText;
    f("on", l.on);
    f(FloatField{"amount", 0, 1.5f, 0.8f, kKeyed, "AMOUNT", "##lamt", V::kPercent}, l.amount);
    f(FloatField{"exposure", -3, 3, 0, kKeyed, "BRIGHTNESS", "##lexp", V::kSignedEv}, l.exposure);
    f("blend", l.blend);
    f(FloatField{"evolve", 0, 20, 0, kKeyed, "EVOLUTION (PATTERN)", "##lev", V::kFixed2}, l.evolve);
    f(FloatField{"speed", 0, 2, 0.15f, kKeyed, "DRIFT SPEED (VIDEO)", "##lsp", V::kFixed2}, l.speed);
    f(FloatField{"flicker", 0, 1, 0, kKeyed, "FLICKER (VIDEO)", "##lfl", V::kPercent}, l.flicker);
    f(FloatField{"flickerSpeed", 0.5f, 24, 6, kNotKeyed, "FLICKER SPEED", "##lfs", V::kFixed1}, l.flickerSpeed);
    f(FloatField{"blur", 0, 1, 0.4f, kKeyed, "SOFTNESS", "##lbl", V::kPercent}, l.blur);
    f(FloatField{"protectShadows", 0, 1, 0, kNotKeyed, "KEEP SHADOWS DARK", "##lps", V::kPercent}, l.protectShadows);
    f("seed", l.seed);
    f("beforeFilm", l.beforeFilm);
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
