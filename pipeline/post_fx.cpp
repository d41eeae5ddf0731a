#include "pipeline/post_fx.h"

#include <glad/gl.h>

bool PostFx::init() { return false; }

void PostFx::destroy() {
    for (int i = 0; i < 2; ++i) {
        if (fbos.framebuffers[i]) glDeleteFramebuffers(1, &fbos.framebuffers[i]);
        if (fbos.textures[i]) glDeleteTextures(1, &fbos.textures[i]);
        fbos.framebuffers[i] = fbos.textures[i] = 0;
    }
    fbos.width = fbos.height = 0;
}

PostFboSet& PostFx::fboSet(int w, int h) {
    if (fbos.width == w && fbos.height == h && fbos.framebuffers[0]) return fbos;
    destroy();
    for (int i = 0; i < 2; ++i) {
        glGenTextures(1, &fbos.textures[i]);
        glBindTexture(GL_TEXTURE_2D, fbos.textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbos.framebuffers[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, fbos.framebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fbos.textures[i], 0);
    }
    fbos.width = w;
    fbos.height = h;
    return fbos;
}

// The chain's passes come with the local-adjustment, leak, flare and custom
// shader work; until then the input is copied to the final target, running the
// deferred film step on the way when there is one.
void renderPostChain(PostFx& postFx, const GradeState&, unsigned inputTexture, int w, int h, unsigned finalTarget,
                     const PostChainContext& context) {
    PostFboSet& set = postFx.fboSet(w, h);
    unsigned current = inputTexture;
    if (context.filmStep) {
        glBindFramebuffer(GL_FRAMEBUFFER, set.framebuffers[1]);
        glViewport(0, 0, w, h);
        context.filmStep(current);
        current = set.textures[1];
    }
    const unsigned readFb = current == set.textures[1] ? set.framebuffers[1] : set.framebuffers[0];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFb);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, finalTarget);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget);
}
