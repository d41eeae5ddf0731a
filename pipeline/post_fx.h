// The post-effect chain that runs after the main grade pass when a grade has
// local adjustments, light leaks, a lens flare or custom shaders: an ordered
// list of full-screen passes, each reading the previous picture and writing the
// next, alternating between two targets, the last one writing the caller's
// framebuffer. PostFx owns the targets, the built-in post programs and four
// caches that age out by a frame counter. Main thread only, GL context current.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

struct GradeState;
struct Mask;
struct LocalAdjust;
struct LightLeak;
struct LensFlare;
struct ShaderEffect;
struct BrushData;

// What the main pass hands to the chain.
struct PostChainContext {
    unsigned sourceTexture = 0; // the ungraded picture
    int sourceWidth = 0, sourceHeight = 0;
    unsigned depthTexture = 0;
    double timeSeconds = 0.0;
    int frameIndex = 0;
    double framesPerSecond = 25.0;
    float crop[4] = {0, 0, 1, 1};
    int soloMask = -1;
    std::function<void(unsigned inputTexture)> filmStep; // set only when the film step is deferred
    int overlayMode = 0;
    float overlayColour[3] = {1, 1, 1};
    float overlayOpacity = 0;
};

// RGBA16F colour target with a mipmap chain (so passes can read blurred levels).
struct PostTarget {
    unsigned framebuffer = 0;
    unsigned texture = 0;
    int width = 0, height = 0;

    void create(int w, int h); // (re)allocates; leaves the framebuffer bound
    void release();
};

struct FboSet {
    PostTarget pingPong[2];
    PostTarget channelCopy; // the ungraded picture at the output size, for "iChannel1"
    int32_t lastUsed = 0;
};

struct ProgramCacheEntry {
    unsigned program = 0; // 0 when the build failed
    std::string error;
    int32_t lastUsed = 0;
};

// The brush and sky bitmaps of one mask as one texture array. Each bitmap is
// known by its process-unique id and change counter, never by its address, so
// a bitmap freed and another made at the same address is still seen as new.
struct BrushLayers {
    unsigned texture = 0;
    int width = 0, height = 0, layers = 0;
    std::vector<std::pair<uint64_t, int64_t>> sources; // (bitmap id, change counter)
    int32_t lastUsed = 0;
};

// Feedback targets of one custom effect's buffer passes at one size.
struct EffectBuffers {
    PostTarget targets[4][2];
    int32_t latest[4] = {0, 0, 0, 0};
    int32_t savedLatest[4] = {0, 0, 0, 0};
    bool historyValid = false;
    int32_t lastFrame = -1000;
    int32_t lastUsed = 0;
};

enum PostPassKind : int32_t { kPassLocal = 0, kPassLeak = 1, kPassFlare = 2, kPassShader = 3, kPassFilm = 4 };

struct PostPass {
    int32_t kind = kPassLocal;
    int32_t index = 0;
    bool operator==(const PostPass& o) const { return kind == o.kind && index == o.index; }
};

class PostFx {
public:
    bool init();
    void destroy();
    FboSet& fboSet(int w, int h);
    // Fills levels 1 and up of a w x h target's texture, each texel the mean of
    // the 2 x 2 texels below it (edge texels repeated on odd sizes).
    void buildMipmaps(unsigned texture, int w, int h);
    void releaseEffectBuffers(uint64_t uid);

    unsigned brushLayers(int maskIndex, const Mask& mask, int layerOfPart[8]);
    void drawLocal(const Mask& mask, int maskIndex, const LocalAdjust& adj, unsigned input, int w, int h,
                   const PostChainContext& context, bool overlay);
    void drawLeak(const LightLeak& leak, unsigned input, int w, int h, const PostChainContext& context);
    // The leak program built with only the generators a leak has on (their
    // shapes compiled in); the general leakProgram when that build fails.
    unsigned leakProgramFor(const LightLeak& leak);
    // The local program built for a mask's part count and the kind of each
    // part; the general localProgram when that build fails.
    unsigned localProgramFor(int partCount, const int kinds[8]);
    void drawFlare(const LensFlare& flare, unsigned input, int w, int h, const PostChainContext& context);
    // The flare program built with only the parts a flare uses (placed
    // lights, the picture's own flare, its starburst); the general
    // flareProgram when that build fails.
    unsigned flareProgramFor(const LensFlare& flare);

    // All error texts of a custom effect (image pass, then "Buffer A: ..."), building what is not built yet.
    std::string shaderErrors(const ShaderEffect& effect);
    // Builds (or fetches) a pass program; true when it has no error text.
    bool tryCompile(const std::string& source, std::string& error, int pass);
    // The cached pass program of a source, or null when none is cached.
    const ProgramCacheEntry* findProgram(const std::string& source, int pass) const;
    // Deletes a cached pass program (a compile check's that nothing else used).
    void releaseProgram(const std::string& source, int pass);

    std::map<std::pair<int, int>, FboSet> fboSets;
    int32_t frameCounter = 0;
    unsigned vao = 0;
    unsigned localProgram = 0, leakProgram = 0, flareProgram = 0, copyProgram = 0, downsampleProgram = 0;
    unsigned mipFramebuffer = 0;
    // Bilinear on level 0 only: bound over a target's own sampling state for
    // passes that read it at its own size, which the software rasteriser
    // samples about twice as fast as with the mipmap filter (same values).
    unsigned levelZeroSampler = 0;
    std::map<uint32_t, unsigned> localPrograms; // by part count and the kinds, three bits a part
    std::map<int, unsigned> leakPrograms; // by the generators' switches, two bits each (0 off, 1 + shape)
    std::map<int, unsigned> flarePrograms; // by lights, from image and its starburst, a bit each
    std::unordered_map<uint64_t, ProgramCacheEntry> programCache;
    std::map<int, BrushLayers> brushLayerCache;
    unsigned whiteTexture = 0;
    unsigned emptyLayerTexture = 0;
    std::map<std::tuple<uint64_t, int, int>, EffectBuffers> effectBuffers;
};

// Brightness factor of the leak's flicker at time t (exactly 1 without flicker).
float leakFlicker(const LightLeak& leak, double t);

// The flare's lights as the flare pass sends them: the main light first, then
// the enabled extra lights, at most eight; none when "source" is off.
struct FlareLightUniforms {
    int count = 0;
    float pos[8][2] = {};
    float intensity[8] = {};
    float colour[8][3] = {};
    float amounts[8][4] = {}; // size, star, ghosts, streak
};
int collectFlareLights(const LensFlare& flare, FlareLightUniforms& out);

// The passes the chain runs for a grade, in order.
std::vector<PostPass> buildPostPassList(PostFx& postFx, const GradeState& grade, const PostChainContext& context);

void renderPostChain(PostFx& postFx, const GradeState& grade, unsigned inputTexture, int w, int h,
                     unsigned finalFramebuffer, const PostChainContext& context);

// Built-in post program: the post vertex stage with the prelude and effectSource; 0 on failure (printed).
unsigned compilePostProgram(PostFx& postFx, const std::string& effectSource, const char* name);
// Compiles both stages and links; 0 on failure with the log in error (printed when error is null).
unsigned linkPostProgram(const char* vertex, const char* fragment, std::string* error);
unsigned compilePostShader(unsigned type, const char* source, std::string* error);

// Custom shader passes (pass -1 the image pass, 0..3 Buffer A..D).
ProgramCacheEntry& customShaderProgram(PostFx& postFx, const std::string& source, int pass);
std::string wrapCustomShaderSource(const std::string& code, int pass);
void runCustomShaderBuffers(PostFx& postFx, const ShaderEffect& effect, unsigned input, int w, int h,
                            const PostChainContext& context, unsigned channelTexture, unsigned outBuffers[4]);
void runCustomShaderPass(PostFx& postFx, const ShaderEffect& effect, unsigned program, unsigned input, int w, int h,
                         const PostChainContext& context, unsigned channelTexture, const unsigned* buffers);

// The post vertex stage, shared by the built-in and the custom programs.
const char* postVertexSource();
