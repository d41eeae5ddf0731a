// The compositor's GL objects on a real GL 3.3 core context: program builds
// and their failure, render targets, cache ageing and release.
#include <memory>
#include <string>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "render/video_compositor.h"
#include "tests/support/gl_context.h"

namespace {

using CompositorObjects = test_support::GlTest;

// glGenTextures only reserves a name, and glIsTexture answers true once that name has been bound.
// The null pixel pointer allocates 2 x 2 storage with undefined content, which is enough because
// the tests ask only whether the texture exists.
unsigned newTexture() {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// A cache entry holding a texture, two framebuffers and a frame.
ClipGPU newClip(uint64_t lastUsed, FramePtr frame = nullptr) {
    ClipGPU c;
    c.rawTexture = newTexture();
    VideoCompositor::allocRenderTarget(c.gradedFbo, c.gradedTexture, 4, 4);
    VideoCompositor::allocRenderTarget(c.adjustFbo, c.adjustTexture, 4, 4);
    glGenFramebuffers(1, &c.blitFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, c.blitFbo);  // a framebuffer name exists once bound
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Moving the pointer adds no reference, so an entry holds exactly one share of its frame and
    // the use_count checks can count entries.
    c.heldFrame = std::move(frame);
    c.lastUsed = lastUsed;
    return c;
}

// The GL names of an entry without its frame, to look at after the entry is gone.
ClipGPU namesOf(const ClipGPU& c) {
    // The copy takes a share of the frame as well. Dropping it at once keeps use_count equal to
    // the test's own pointer plus the cache entries.
    ClipGPU names = c;
    names.heldFrame.reset();
    return names;
}

bool clipObjectsExist(const ClipGPU& c) {
    return glIsTexture(c.rawTexture) && glIsTexture(c.gradedTexture) && glIsFramebuffer(c.gradedFbo) &&
           glIsTexture(c.adjustTexture) && glIsFramebuffer(c.adjustFbo) && glIsFramebuffer(c.blitFbo);
}

// Not the opposite of clipObjectsExist, which turns false as soon as one of the six is missing;
// here all six must be gone. GL answers false for name 0, so the names have to be copied with
// namesOf while the entry still holds them.
bool noClipObjectExists(const ClipGPU& c) {
    return !glIsTexture(c.rawTexture) && !glIsTexture(c.gradedTexture) && !glIsFramebuffer(c.gradedFbo) &&
           !glIsTexture(c.adjustTexture) && !glIsFramebuffer(c.adjustFbo) && !glIsFramebuffer(c.blitFbo);
}

TEST_F(CompositorObjects, ProgramsBuildAndABrokenSourceIsLoggedLeftUnreadyAndRetried) {
    VideoCompositor compositor;
    // Only the blend source is replaced, so the other programs still come from what the compositor
    // was constructed with.
    compositor.sources.blend = "#version 330 core\nvoid main() { this is not glsl }\n";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(compositor.ensurePrograms());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(compositor.ready);
    EXPECT_EQ(compositor.blendProgram, 0u);
    EXPECT_NE(log.find("[video] blend shader: "), std::string::npos) << log;
    EXPECT_NE(log.find("[video] blend link: "), std::string::npos) << log;
    // The layer program compiled, so it must not appear in the log, and its name below is not 0:
    // one broken program does not stop this one from being built.
    EXPECT_EQ(log.find("[video] layer"), std::string::npos) << log;
    EXPECT_NE(compositor.layerProgram, 0u);

    // The next frame tries again: still broken, still not ready.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(compositor.ensurePrograms());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("[video] blend link: "), std::string::npos);

    // Putting the sources back is all that is needed; the compositor that failed twice builds on
    // the next call without a release in between.
    compositor.sources = builtInCompositorSources();
    EXPECT_TRUE(compositor.ensurePrograms());
    EXPECT_TRUE(compositor.ready);
    for (unsigned p : {compositor.layerProgram, compositor.transitionProgram, compositor.blendProgram,
                       compositor.captionProgram, compositor.matteProgram})
        EXPECT_TRUE(glIsProgram(p));
    EXPECT_NE(compositor.vao, 0u);
    // Kept to show that the second call on a ready compositor leaves the program in place instead
    // of replacing it with a new name.
    const unsigned layer = compositor.layerProgram;
    EXPECT_TRUE(compositor.ensurePrograms());
    EXPECT_EQ(compositor.layerProgram, layer);  // ready: nothing is built again
}

TEST_F(CompositorObjects, LinkProgramGivesZeroForAFailedLink) {
    ::testing::internal::CaptureStderr();
    // The fragment source uses an identifier that is not declared, so compiling fails and the link
    // fails after it. Both messages carry the label given as the second argument.
    EXPECT_EQ(VideoCompositor::linkProgram("#version 330 core\nout vec4 c; void main() { c = undefined; }\n", "probe"), 0u);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // rfind limited to position 0 matches only at the start, so the shader message has to be the
    // first thing logged.
    EXPECT_EQ(log.rfind("[video] probe shader: ", 0), 0u) << log;
    EXPECT_NE(log.find("[video] probe link: "), std::string::npos) << log;
}

TEST_F(CompositorObjects, RenderTargetIsLinearClampedAndLeavesTheDefaultFramebufferBound) {
    unsigned fbo = 0, tex = 0;
    VideoCompositor::allocRenderTarget(fbo, tex, 40, 30);
    // Starts at -1 so that a query that writes nothing cannot pass for framebuffer 0.
    GLint bound = -1, value = 0, w = 0, h = 0, format = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(format, GL_RGBA8);
    for (auto [name, expected] : {std::pair{GL_TEXTURE_MIN_FILTER, GL_LINEAR}, {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                  {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}, {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}}) {
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        EXPECT_EQ(value, expected);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The same names are reused for a new size.
    const unsigned oldFbo = fbo, oldTex = tex;
    // The names are not 0 this time, so the call has to give the existing objects new storage.
    // Fresh names would leave the old pair without an owner.
    VideoCompositor::allocRenderTarget(fbo, tex, 8, 6);
    EXPECT_EQ(fbo, oldFbo);
    EXPECT_EQ(tex, oldTex);
    // The names were returned into local variables, so no compositor deletes them; the test has
    // to.
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
}

TEST_F(CompositorObjects, TargetsAreAllocatedTogetherAndAgainOnlyWhenTheSizeChanges) {
    VideoCompositor compositor;
    compositor.ensureTargets(64, 36);
    EXPECT_EQ(compositor.targetWidth, 64);
    EXPECT_EQ(compositor.targetHeight, 36);
    // Copies of the names, taken before the size changes, to compare with and to test for
    // existence.
    const unsigned textures[] = {compositor.accTex[0], compositor.accTex[1], compositor.workTex[0],
                                 compositor.workTex[1], compositor.workTex[2], compositor.adjTex};
    for (unsigned t : textures) EXPECT_TRUE(glIsTexture(t));

    // Mark the first accumulator; the same size keeps its storage (and so the mark).
    glBindFramebuffer(GL_FRAMEBUFFER, compositor.accFbo[0]);
    // Opaque red makes the first byte of the read-back 255. Storage allocated again would have
    // undefined content, so the mark surviving shows that the second call with 64 x 36 did nothing
    // to it.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    compositor.ensureTargets(64, 36);
    EXPECT_EQ(test_support::readFramebufferRGBA8(compositor.accFbo[0], 64, 36)[0], 255);

    compositor.ensureTargets(32, 18);
    EXPECT_EQ(compositor.targetWidth, 32);
    GLint w = 0;
    // The last work texture is measured to show that the new size reaches beyond the first target.
    glBindTexture(GL_TEXTURE_2D, compositor.workTex[2]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(compositor.accTex[0], textures[0]);  // re-specified under the same names
}

TEST_F(CompositorObjects, EvictAgesEntriesInUnsignedArithmeticAndRecursesIntoChildren) {
    VideoCompositor compositor;
    // Ages are this clock minus an entry's stamp, and an entry is freed when its age is greater
    // than the limit, not when it is equal.
    compositor.frameCounter = 1000;
    auto frame = std::make_shared<const DecodedFrame>();
    compositor.clipCache[1] = newClip(1000 - 120, frame);  // age 120: kept
    compositor.clipCache[2] = newClip(1000 - 121, frame);  // age 121: freed
    // In unsigned 64-bit arithmetic 1000 - 1005 is 2^64 - 5, far above the limit of 120.
    compositor.clipCache[3] = newClip(1005);               // stamped ahead: the difference wraps, freed
    // The last number of each entry is its stamp. Captions are 0 and 500 frames old and masks 1
    // and 1000, so one of each passes the limit of 120.
    compositor.captionTextures[1] = {newTexture(), 2, 2, 0, 0, 0, 0, 0, 1000};
    compositor.captionTextures[2] = {newTexture(), 2, 2, 0, 0, 0, 0, 0, 500};
    compositor.maskTextures[1] = {newTexture(), 0, 999};
    compositor.maskTextures[2] = {newTexture(), 0, 0};
    auto child = std::make_unique<VideoCompositor>();
    child->depth = 1;
    // The child's clock differs from the parent's on purpose. Measured against 1000, its stamps 10
    // and 0 would give ages 990 and 1000, and both entries would go at the first eviction.
    child->frameCounter = 10;
    child->clipCache[7] = newClip(10);
    child->clipCache[8] = newClip(0);  // age 10 > 5
    // Moving the unique_ptr into the map does not move the object, so this pointer stays valid for
    // as long as the map keeps the child.
    VideoCompositor* childPtr = child.get();
    compositor.nested[4] = std::move(child);
    // Copied before evict, because erased entries can no longer be asked for their names.
    const ClipGPU freed = namesOf(compositor.clipCache[2]), wrapped = namesOf(compositor.clipCache[3]);
    const ClipGPU childFreed = namesOf(childPtr->clipCache[8]);
    const unsigned captionGone = compositor.captionTextures[2].texture, maskGone = compositor.maskTextures[2].texture;
    // The test's own pointer and entries 1 and 2; entry 3 was made without a frame.
    EXPECT_EQ(frame.use_count(), 3);

    compositor.evict(120);
    EXPECT_EQ(compositor.clipCache.size(), 1u);
    EXPECT_TRUE(compositor.clipCache.count(1));
    EXPECT_TRUE(clipObjectsExist(compositor.clipCache[1]));
    EXPECT_TRUE(noClipObjectExists(freed));
    EXPECT_TRUE(noClipObjectExists(wrapped));
    EXPECT_EQ(frame.use_count(), 2);  // the evicted entry let its frame go
    EXPECT_EQ(compositor.captionTextures.size(), 1u);
    EXPECT_FALSE(glIsTexture(captionGone));
    EXPECT_EQ(compositor.maskTextures.size(), 1u);
    EXPECT_FALSE(glIsTexture(maskGone));
    // The child aged with the same limit against its own clock: nothing is past 120 there.
    ASSERT_EQ(compositor.nested.size(), 1u);
    EXPECT_EQ(childPtr->clipCache.size(), 2u);
    // With limit 5 the child's entry 7 has age 0 and stays, while entry 8 has age 10 and goes. The
    // parent's entry 1, at age 120, is past this limit too.
    compositor.evict(5);
    EXPECT_EQ(compositor.nested.size(), 1u);  // children themselves are never evicted
    EXPECT_EQ(childPtr->clipCache.size(), 1u);
    EXPECT_TRUE(noClipObjectExists(childFreed));
}

TEST_F(CompositorObjects, ReleaseFreesEveryNameAndKeepsResolverDepthIdBaseAndClock) {
    VideoCompositor compositor;
    ASSERT_TRUE(compositor.ensurePrograms());
    compositor.ensureTargets(16, 16);
    // The resolver is never called here; it only has to be set, so that the test can tell whether
    // release cleared it.
    compositor.compositionSource = [](int, int64_t) -> const Timeline* { return nullptr; };
    compositor.depth = 2;
    compositor.gradeIdBase = 77;
    compositor.frameCounter = 41;
    compositor.accIndex = 1;
    auto frame = std::make_shared<const DecodedFrame>();
    compositor.clipCache[1] = newClip(41, frame);
    compositor.captionTextures[1] = {newTexture(), 2, 2, 0, 0, 0, 0, 0, 41};
    compositor.maskTextures[1] = {newTexture(), 0, 41};
    auto child = std::make_unique<VideoCompositor>();
    ASSERT_TRUE(child->ensurePrograms());
    child->clipCache[5] = newClip(0);
    // The child's names are copied before it moves into the map, since release destroys the child
    // and its cache with it.
    const ClipGPU childClip = namesOf(child->clipCache[5]);
    const unsigned childProgram = child->layerProgram;
    compositor.nested[3] = std::move(child);

    const ClipGPU clip = namesOf(compositor.clipCache[1]);
    // All names are gathered before release, which sets the compositor's own fields to 0; checking
    // those fields afterwards would prove nothing about the GL objects.
    const unsigned names[] = {compositor.accTex[0], compositor.accTex[1], compositor.workTex[0], compositor.workTex[1],
                              compositor.workTex[2], compositor.adjTex, compositor.captionTextures[1].texture,
                              compositor.maskTextures[1].texture};
    const unsigned framebuffers[] = {compositor.accFbo[0], compositor.accFbo[1], compositor.workFbo[0],
                                     compositor.workFbo[1], compositor.workFbo[2], compositor.adjFbo};
    const unsigned programs[] = {compositor.layerProgram, compositor.transitionProgram, compositor.blendProgram,
                                 compositor.captionProgram, compositor.matteProgram};
    const unsigned vao = compositor.vao;

    compositor.release();
    for (unsigned t : names) EXPECT_FALSE(glIsTexture(t));
    for (unsigned f : framebuffers) EXPECT_FALSE(glIsFramebuffer(f));
    for (unsigned p : programs) EXPECT_FALSE(glIsProgram(p));
    EXPECT_NE(vao, 0u);
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_TRUE(noClipObjectExists(clip));
    EXPECT_TRUE(noClipObjectExists(childClip));
    EXPECT_FALSE(glIsProgram(childProgram));
    // Only the test's pointer is left, so the released entry gave up its share.
    EXPECT_EQ(frame.use_count(), 1);
    EXPECT_TRUE(compositor.clipCache.empty());
    EXPECT_TRUE(compositor.captionTextures.empty());
    EXPECT_TRUE(compositor.maskTextures.empty());
    EXPECT_TRUE(compositor.nested.empty());
    // The OR of several names is 0 only if each of them is 0, so one comparison covers six fields.
    EXPECT_EQ(compositor.accTex[0] | compositor.workFbo[2] | compositor.adjFbo | compositor.layerProgram |
                  compositor.matteProgram | compositor.vao,
              0u);
    EXPECT_EQ(compositor.targetWidth, 0);
    EXPECT_EQ(compositor.targetHeight, 0);
    EXPECT_FALSE(compositor.ready);
    EXPECT_TRUE(static_cast<bool>(compositor.compositionSource));
    EXPECT_EQ(compositor.depth, 2);
    EXPECT_EQ(compositor.gradeIdBase, 77);
    EXPECT_EQ(compositor.frameCounter, 41u);

    // Ready again on the next build, and a second release is harmless.
    EXPECT_TRUE(compositor.ensurePrograms());
    compositor.release();
    compositor.release();
}

TEST_F(CompositorObjects, DestructorReleases) {
    // Declared outside the block so that the names outlive the compositor. The fixture's context
    // is still there after the block, so GL can be asked about them.
    unsigned texture = 0, program = 0;
    {
        VideoCompositor compositor;
        ASSERT_TRUE(compositor.ensurePrograms());
        compositor.ensureTargets(8, 8);
        texture = compositor.accTex[1];
        program = compositor.captionProgram;
    }
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsProgram(program));
}

}  // namespace
