// The post-effect chain that runs after the main grade pass when a grade has
// local adjustments, light leaks, a lens flare or custom shaders. Only its entry
// exists yet: init() reports that the chain is not available, so the Pipeline
// renders every grade in one pass straight into the caller's target.
#pragma once

#include <functional>

struct GradeState;

// What the main pass hands to the chain.
struct PostChainContext {
    unsigned sourceTexture = 0;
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

// One set of ping-pong targets of one size.
struct PostFboSet {
    int width = 0, height = 0;
    unsigned framebuffers[2] = {0, 0};
    unsigned textures[2] = {0, 0};
};

struct PostFx {
    bool init();
    void destroy();
    PostFboSet& fboSet(int w, int h);

    PostFboSet fbos;
};

void renderPostChain(PostFx& postFx, const GradeState& grade, unsigned inputTexture, int w, int h,
                     unsigned finalTarget, const PostChainContext& context);
