// The frame compositor of the video side: the GL objects it owns (five shader
// programs on one attribute-less vertex stage, the render targets of a frame
// and three per-clip caches), how they are built, aged out and released.
// The drawing passes that use them come on top of this record. Main thread
// only, with the OpenGL 3.3 core context current.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/frame_decoder.h"

struct Clip;
struct GradeState;
struct Timeline;
struct Track;
class Pipeline;

// Hands the compositor the decoded frame of a media clip at a source frame
// index, or null when none is ready; sets exact when it is the one asked for.
using FrameProvider = std::function<FramePtr(const Clip& clip, int64_t sourceFrame, bool& exact)>;
// Called before each grade is rendered, with the grading slot it renders in,
// so the owner can prepare what the grade needs (its film look).
using GradePreparer = std::function<void(const GradeState& grade, int slot)>;

// Counts of the expensive steps, for tests and benchmarks.
struct CompositorCounters {
    int64_t uploads = 0;          // decoded pictures sent to the GPU
    int64_t graphicsRasters = 0;  // text and shape layers rasterised
    int64_t maskRasters = 0;      // clip mask lists rasterised
    int64_t grades = 0;           // Pipeline renders of clip and adjustment grades
    int64_t neutralGrades = 0;    // clip and adjustment grades with nothing active, run through no Pipeline pass
    int64_t directDraws = 0;      // frames whose one opaque clip went straight into the accumulator
    int64_t texelCopies = 0;      // of those, drawn texel for pixel with the copy program
    int64_t baseDraws = 0;        // frames whose bottom opaque clip went straight into it under further layers
    int64_t layerPasses = 0;      // layer program draws
    int64_t boundedPasses = 0;    // of those, drawn over the part of the frame the layer covers
    int64_t layerPixels = 0;      // pixels the layer passes drew
};

// A part of a render target in pixels, rows counted from the bottom as GL
// counts them; x1 and y1 lie past its end.
struct TargetBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The projective 3 x 3 matrix (row-major, H[8] = 1) mapping each from point
// to its to point; false when the four pairs do not fix one.
bool solveHomography(const double from[4][2], const double to[4][2], double H[9]);

// The box, in the clip's own pixels, whose corners its corner pin moves at a
// frame counted from the clip's start: a text or shape layer's drawn bounds,
// any other clip's whole source picture. False when a text or shape layer
// draws nothing there (the box is then the source picture's).
bool cornerPinBox(const Timeline& timeline, const Clip& clip, int64_t localFrame, float& x0, float& y0, float& x1,
                  float& y1);

// Per-clip GPU pictures.
struct ClipGPU {
    unsigned rawTexture = 0;  // decoded frame or still (rows top first), graphics raster, or nested composition
    int width = 0, height = 0;
    const DecodedFrame* uploadedFrame = nullptr;  // identity of the frame last uploaded
    FramePtr heldFrame;                           // keeps that frame alive
    unsigned gradedFbo = 0, gradedTexture = 0;    // the picture graded through the Pipeline
    int gradedWidth = 0, gradedHeight = 0;
    unsigned adjustFbo = 0, adjustTexture = 0;    // graded once more by a linked adjustment clip
    int adjustWidth = 0, adjustHeight = 0;
    uint64_t lastUsed = 0;    // frameCounter when last prepared
    uint64_t contentKey = 0;  // key of the graphics raster in rawTexture
    unsigned blitFbo = 0;     // framebuffer around rawTexture for nested compositions
    uint64_t rawVersion = 0;  // changes with every write of rawTexture
    TargetBox drawnBox;        // where a graphics raster has a non-zero byte, rows top first as it is stored
    // The clip's grade this frame has nothing active: its graded picture is
    // the raw picture with the rows turned over, as a Pipeline pass would
    // leave it, made only where a layer is drawn from it.
    bool gradeNeutral = false;
    uint64_t neutralCopyOf = 0;  // rawVersion whose turned copy gradedTexture holds, 0 for none
};

// A rasterised clip mask (one channel, R8).
struct MaskTexture {
    unsigned texture = 0;
    uint64_t key = 0;
    uint64_t lastUsed = 0;
};

// A caption bitmap (RGBA8) with the text box inside it.
struct CaptionTexture {
    unsigned texture = 0;
    int width = 0, height = 0;
    uint64_t key = 0;
    float boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    uint64_t lastUsed = 0;
    // A caption larger than the frame holds only the part the frame showed
    // (partial): where that part lies in its whole bitmap, and where the whole
    // bitmap's corner was on the frame; a move of the corner renders it anew.
    int partX = 0, partY = 0;
    bool partial = false;
    float madeLeft = 0, madeTop = 0;
};

// The fragment sources of the five programs, in build order. The compositor
// starts with the built-in ones; a test may hand in a broken one.
struct CompositorSources {
    const char* layer = nullptr;
    const char* transition = nullptr;
    const char* blend = nullptr;
    const char* caption = nullptr;
    const char* matte = nullptr;
    const char* copy = nullptr;  // built on first use; without it the layer program draws
};
CompositorSources builtInCompositorSources();

// Features of the layer program; a layer is drawn with a build that holds
// only the ones it uses.
enum LayerFeature : uint32_t {
    kLayerPin = 1,
    kLayerKeyer = 2,
    kLayerQuickMask = 4,
    kLayerMaskRaster = 8,
    kLayerPremultiplied = 16,  // text, shape and composition layers
    kLayerAllFeatures = 31,
};
// The layer source with the defines of the features after its version line.
std::string layerSourceWith(const char* source, uint32_t features);
// The shared vertex stage: uv = (i AND 1, i >> 1), a strip of 4 vertices
// covering the viewport, vUV from (0,0) bottom left to (1,1) top right.
const char* compositorVertexSource();

class VideoCompositor {
public:
    VideoCompositor();
    ~VideoCompositor();
    VideoCompositor(const VideoCompositor&) = delete;
    VideoCompositor& operator=(const VideoCompositor&) = delete;

    // Builds "layer", "transition", "blend", "caption" and "matte" and the
    // vertex array; true at once when ready. A failed build is tried again on
    // the next call.
    bool ensurePrograms();
    // Compiles one shader; a failed compile is logged to standard error and
    // the shader name is still returned.
    static unsigned compileShader(const char* programName, unsigned kind, const char* source);
    // Links the shared vertex stage with a fragment source; 0 (logged) on failure.
    static unsigned linkProgram(const char* fragmentSource, const char* programName);
    // (Re)specifies an RGBA8 w x h target, creating the names that are 0;
    // leaves framebuffer 0 bound.
    static void allocRenderTarget(unsigned& framebuffer, unsigned& texture, int width, int height);
    // The accumulators, work targets and adjustment target, all together,
    // reallocated only when the size changes or they do not exist yet.
    void ensureTargets(int width, int height);
    // Frees cache entries not used for more than maxAge rendered frames, in
    // every child first; children themselves stay.
    void evict(int maxAge);
    // Deletes every GL object and clears every cache; the resolver, depth,
    // grade id base and frame counter stay.
    void release();

    // Draws one frame of a timeline or composition at width x height into an
    // accumulator and returns its framebuffer (premultiplied, bottom row
    // first), or 0 when nothing was drawn. complete (may be null) turns false
    // when any clip was drawn from another frame than the one asked for.
    unsigned renderFrame(const Timeline& timeline, int64_t frame, int width, int height,
                         const FrameProvider& provider, Pipeline& pipeline, const GradePreparer& preparer,
                         bool* complete);
    // The first clip, in stored order, of a visible video track that covers
    // the frame and is not an adjustment clip.
    const Clip* trackClipAtFrame(int trackIndex) const;
    // One layer over the canvas into the other accumulator.
    void blendLayer(unsigned layerTexture, int blendMode, float opacity, int& accumulator);
    // Grades the whole canvas with an unlinked adjustment clip, keeping its alpha.
    void applyAdjustmentLayer(const Timeline& timeline, const Track& track, const Clip& clip, int64_t frame,
                              int& accumulator, Pipeline& pipeline, const GradePreparer& preparer);
    // Applies a linked adjustment clip, then draws the layer into target.
    // region (null: the whole target) is the part of target drawn; the rest keeps its pixels.
    void drawClip(const Timeline& timeline, const Track& track, const Clip& clip, int64_t frame, ClipGPU* entry,
                  Pipeline& pipeline, const GradePreparer& preparer, unsigned target,
                  const TargetBox* region = nullptr);
    // One pass of the layer program into target (over region only, when given).
    void drawLayer(const Timeline& timeline, const Clip& clip, int64_t frame, unsigned picture, bool flip,
                   unsigned raw, int pictureWidth, int pictureHeight, bool canvasLayer, unsigned target,
                   const TargetBox* region = nullptr);
    // The part of the target outside which a prepared clip's layer is fully
    // transparent (its transformed bounds, or a graphics raster's drawn part,
    // with a margin); the whole target when boundedLayers is off or the layer
    // is corner-pinned.
    TargetBox layerBox(const Timeline& timeline, const Clip& clip, int64_t frame, const ClipGPU& entry) const;
    // The cached raw picture of a clip as RGBA8 rows (as stored), shrunk by
    // whole factors to at most maxWidth wide; false for nested compositions
    // and clips without a picture.
    bool readClipPixels(int clipId, std::vector<uint8_t>& out, int& width, int& height, int maxWidth) const;
    // The graded picture of a clip drawn in the last two frames.
    bool gradedClipTexture(int clipId, unsigned& texture, int& width, int& height) const;

    // ---- members, in this order ----
    std::function<const Timeline*(int compId, int64_t frame)> compositionSource;
    std::map<int, std::unique_ptr<VideoCompositor>> nested;
    int depth = 0;
    int gradeIdBase = 0;
    const Timeline* currentTimeline = nullptr;
    int64_t currentFrame = 0;  // the frame renderFrame draws (valid during the call)
    std::map<int, MaskTexture> maskTextures;
    unsigned matteProgram = 0;
    int refWidth = 1920;
    unsigned keyTexture = 0;
    int maskViewClipId = 0;
    int maskViewIndex = -1;
    int cropEditClipId = 0;
    std::map<int, CaptionTexture> captionTextures;
    unsigned layerProgram = 0, transitionProgram = 0, blendProgram = 0, captionProgram = 0;
    unsigned vao = 0;
    unsigned accFbo[2] = {0, 0}, accTex[2] = {0, 0};
    unsigned workFbo[3] = {0, 0, 0}, workTex[3] = {0, 0, 0};
    unsigned adjFbo = 0, adjTex = 0;
    int targetWidth = 0, targetHeight = 0;
    int accIndex = 0;
    std::map<int, ClipGPU> clipCache;
    uint64_t frameCounter = 0;
    bool ready = false;
    // A frame made of one opaque clip covering the canvas is drawn straight
    // into the accumulator (the same bytes as the general path, which tests
    // compare by turning this off).
    bool directDraw = true;
    // Each layer, its matte, transition and blend are drawn over the part of
    // the frame the layer covers; the rest is the canvas below, unchanged
    // (the same bytes as the whole-frame path, which tests compare by turning
    // this off). Children get it too.
    bool boundedLayers = true;
    // Whether a clip grade changes no pixel. When set, such a grade (of a
    // clip, a linked or an unlinked adjustment clip) runs no Pipeline pass:
    // its picture is taken as it stands, with the rows turned over where a
    // layer is drawn from it, and a clip copied texel for pixel is copied
    // from its raw picture (the same bytes either way). Children get it too.
    std::function<bool(const GradeState&)> gradeIsNeutral;
    // The clip whose graded picture the editor reads (scopes, the crop view):
    // kept current even where the frame itself does not need it.
    int gradedPictureClipId = 0;
    uint64_t rawWrites = 0;  // source of ClipGPU::rawVersion
    unsigned copyProgram = 0;
    bool copyProgramTried = false;
    // A picture the size of the target into target, texel for pixel, opaque;
    // false when the copy program does not build.
    bool copyPicture(unsigned picture, bool rowsBottomFirst, unsigned target);
    // The copy program, built on first use; false when it does not build.
    bool copyProgramReady();

    CompositorSources sources = builtInCompositorSources();
    CompositorCounters counters;
    std::map<uint32_t, unsigned> layerVariants;  // layer builds by feature set
    // The layer build for a feature set (the full program for all of them).
    unsigned layerProgramFor(uint32_t features);
    // Compositions drawn further up the render chain: a composition clip
    // showing one of them (or the one this compositor draws) is left out, so
    // a composition that shows itself cannot multiply its frames.
    std::vector<int32_t> outerCompositions;

private:
    bool prepareClip(const Clip& clip, int64_t frame, double fps, const FrameProvider& provider, Pipeline& pipeline,
                     const GradePreparer& preparer, bool& complete, ClipGPU*& out);
    bool prepareComposition(const Clip& clip, ClipGPU& entry, int64_t d, double fps, const FrameProvider& provider,
                            Pipeline& pipeline, const GradePreparer& preparer, bool& complete);
    void prepareGraphics(const Clip& clip, ClipGPU& entry, int64_t d);
    // The clip's grade at frame through the Pipeline into its graded picture.
    void gradeClipPicture(const Clip& clip, const GradeState& grade, ClipGPU& entry, int64_t frame, double fps,
                          Pipeline& pipeline, const GradePreparer& preparer);
    bool prepareMedia(const Clip& clip, ClipGPU& entry, int64_t frame, double fps, const FrameProvider& provider,
                      bool& complete);
    // One Pipeline pass of grade from input into target (framebuffer bound,
    // viewport at the size); maskShown is the mask index to show, or -1.
    void gradeInto(Pipeline& pipeline, const GradeState& grade, unsigned input, int width, int height,
                   unsigned target, int64_t frame, double fps, int slot, int maskShown, const GradePreparer& preparer);
    // Whether a grade runs no Pipeline pass (nothing active, no mask shown).
    bool gradeLeftOut(const GradeState& grade, int maskShown);
    // A width x height picture into target with its rows turned over: what a
    // Pipeline pass of a grade with nothing active leaves.
    void turnRows(unsigned input, int width, int height, unsigned target);
    // The clip's graded picture, its turned copy made first for a neutral grade.
    unsigned gradedPicture(ClipGPU& entry);
    void drawFullScreen(unsigned program, unsigned target);
    // Over region only when given (the canvas is then kept in the same accumulator).
    void blendInto(unsigned layerTexture, int blendMode, float opacity, bool keepAlpha, int& accumulator,
                   const TargetBox* region = nullptr);
    // Whether region is a part of the target rather than all of it.
    bool partOfTarget(const TargetBox* region) const;
    void scissorTo(const TargetBox* region);

    static void deleteClipObjects(ClipGPU& entry);
};
