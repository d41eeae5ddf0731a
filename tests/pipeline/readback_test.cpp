// Read-back: the asynchronous and blocking paths give the same bytes, a newer
// read replaces an older one, and the source read gives the ungraded picture;
// a source taken from a framebuffer, at once or when first read.
#include "tests/pipeline/pipeline_fixture.h"

TEST_F(PipelineTest, AsynchronousAndBlockingReadsAgree) {
    const int w = 96, h = 54;
    const auto picture = syntheticPicture(w, h);
    pipeline.uploadImage(picture.data(), w, h);
    test_support::Target t = test_support::makeTarget(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    GradeState g;
    g.temp = 20;
    pipeline.uploadCurves(g);
    pipeline.render(g, w, h, 0);
    const auto direct = test_support::readFramebufferRGBA8(t.framebuffer, w, h);

    std::vector<uint8_t> none;
    int rw = 0, rh = 0;
    EXPECT_FALSE(pipeline.finishReadback(none, rw, rh, false)); // nothing pending

    pipeline.startReadback(t.framebuffer, w, h, w, h);
    std::vector<uint8_t> polled;
    bool ready = false;
    for (int i = 0; i < 2000 && !ready; ++i) ready = pipeline.finishReadback(polled, rw, rh, false);
    ASSERT_TRUE(ready);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(polled, direct);
    EXPECT_FALSE(pipeline.finishReadback(polled, rw, rh, false)); // collected once

    pipeline.startReadback(t.framebuffer, w, h, w, h);
    std::vector<uint8_t> blocked;
    ASSERT_TRUE(pipeline.finishReadback(blocked, rw, rh, true));
    EXPECT_EQ(blocked, polled);

    // A scaled read, then a second one started before the first is collected.
    pipeline.startReadback(t.framebuffer, w, h, 48, 27);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    GradeState dark;
    dark.white = 510;
    pipeline.render(dark, w, h, 0);
    pipeline.startReadback(t.framebuffer, w, h, 24, 12);
    std::vector<uint8_t> second;
    ASSERT_TRUE(pipeline.finishReadback(second, rw, rh, true));
    EXPECT_EQ(rw, 24);
    EXPECT_EQ(rh, 12);
    EXPECT_EQ(second.size(), 24u * 12 * 4);
    EXPECT_FALSE(pipeline.finishReadback(second, rw, rh, true));
    test_support::deleteTarget(t);
}

TEST_F(PipelineTest, SourcePixelsAreTheUngradedPicture) {
    std::vector<uint8_t> out{1, 2, 3};
    pipeline.readSourcePixels(out, 4, 4);
    EXPECT_TRUE(out.empty()); // no source yet
    const int w = 32, h = 16;
    const auto picture = syntheticPicture(w, h);
    pipeline.uploadImage(picture.data(), w, h);
    pipeline.readSourcePixels(out, w, h);
    EXPECT_EQ(out, picture); // rows in the order of the source texture
    pipeline.readSourcePixels(out, 16, 8);
    EXPECT_EQ(out.size(), 16u * 8 * 4);
}

// The source holds the picture top row first, as an uploaded picture lands;
// framebuffers hold it bottom row first. A framebuffer taken as the source and
// copied out again comes back as it was, and an uploaded picture copied out
// lands upright, like a graded render of it.
TEST_F(PipelineTest, SourceFromFramebufferAndBlitSource) {
    const int w = 20, h = 10;
    const auto picture = syntheticPicture(w, h);
    const unsigned tex = test_support::makeTextureRGBA8(w, h, picture);
    unsigned fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    pipeline.setSourceFromFramebuffer(fbo, w, h);
    EXPECT_EQ(pipeline.sourceWidth, w);
    EXPECT_EQ(pipeline.sourceTexture, pipeline.ownSourceTexture);
    std::vector<uint8_t> source;
    pipeline.readSourcePixels(source, w, h);
    EXPECT_EQ(source, flipRows(picture, w, h)); // the framebuffer's top row first
    test_support::Target t = test_support::makeTarget(w, h);
    pipeline.blitSource(t.framebuffer);
    EXPECT_EQ(test_support::readFramebufferRGBA8(t.framebuffer, w, h), picture);

    pipeline.uploadImage(picture.data(), w, h);
    pipeline.blitSource(t.framebuffer);
    const auto copied = test_support::readFramebufferRGBA8(t.framebuffer, w, h);
    EXPECT_EQ(copied, flipRows(picture, w, h));
    test_support::Target graded = test_support::makeTarget(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, graded.framebuffer);
    GradeState neutral;
    pipeline.uploadCurves(neutral);
    pipeline.render(neutral, w, h, 0);
    EXPECT_TRUE(test_support::imagesMatch(test_support::readFramebufferRGBA8(graded.framebuffer, w, h), copied, w, h,
                                          4, 1));
    test_support::deleteTarget(graded);
    test_support::deleteTarget(t);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
}

// A source taken from a framebuffer only when read gives every reader the
// bytes of the framebuffer as it stood then, even after the framebuffer was
// drawn over; a texture standing in as the source meanwhile is graded itself,
// and the render keeps the caller's target.
TEST_F(PipelineTest, DeferredSourceFromFramebufferReadsAsTheTakenOne) {
    const int w = 24, h = 14;
    const auto picture = syntheticPicture(w, h);
    const auto other = syntheticPicture(h, w);  // another picture of the same size in bytes
    test_support::Target frame = test_support::makeTarget(w, h);
    const auto fill = [&](const std::vector<uint8_t>& px) {
        glBindTexture(GL_TEXTURE_2D, frame.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    GradeState g;
    g.temp = 25;
    pipeline.uploadCurves(g);
    fill(picture);
    pipeline.setSourceFromFramebuffer(frame.framebuffer, w, h);
    const auto gradedNow = renderGrade(g, w, h);
    std::vector<uint8_t> sourceNow;
    pipeline.readSourcePixels(sourceNow, w, h);
    test_support::Target copy = test_support::makeTarget(w, h);
    pipeline.blitSource(copy.framebuffer);
    const auto copiedNow = test_support::readFramebufferRGBA8(copy.framebuffer, w, h);
    ASSERT_EQ(copiedNow, picture);

    const struct {
        const char* name;
        int reader;  // 0 render, 1 readSourcePixels, 2 blitSource
    } readers[] = {{"render", 0}, {"source pixels", 1}, {"copy out", 2}};
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        pipeline.uploadImage(other.data(), h, w);
        fill(picture);
        pipeline.deferSourceFromFramebuffer(frame.framebuffer, w, h);
        EXPECT_EQ(pipeline.sourceWidth, w);
        EXPECT_EQ(pipeline.sourceHeight, h);
        fill(other);  // the next frame lands where the taken one was
        // A stand-in texture is graded as itself, and leaves the deferred source waiting.
        const unsigned standIn = test_support::makeTextureRGBA8(w, h, other);
        pipeline.sourceTexture = standIn;
        const auto gradedStandIn = renderGrade(g, w, h);
        pipeline.sourceTexture = pipeline.ownSourceTexture;
        glDeleteTextures(1, &standIn);
        EXPECT_NE(gradedStandIn, gradedNow);
        switch (r.reader) {
        case 0: EXPECT_EQ(renderGrade(g, w, h), gradedNow); break;
        case 1: {
            std::vector<uint8_t> source;
            pipeline.readSourcePixels(source, w, h);
            EXPECT_EQ(source, sourceNow);
            break;
        }
        default:
            pipeline.blitSource(copy.framebuffer);
            EXPECT_EQ(test_support::readFramebufferRGBA8(copy.framebuffer, w, h), copiedNow);
        }
        // Taken now, it stays: every later read agrees.
        EXPECT_EQ(renderGrade(g, w, h), gradedNow);
    }
    // An uploaded picture replaces a deferred source not yet read.
    pipeline.deferSourceFromFramebuffer(frame.framebuffer, w, h);
    pipeline.uploadImage(picture.data(), w, h);
    std::vector<uint8_t> source;
    pipeline.readSourcePixels(source, w, h);
    EXPECT_EQ(source, picture);
    test_support::deleteTarget(copy);
    test_support::deleteTarget(frame);
}

TEST_F(PipelineTest, MatchTablesAreCachedByTheirSettings) {
    GradeState g;
    g.match.on = true;
    EXPECT_EQ(pipeline.matchLutTexture(g), 0u); // profiles not valid
    g.match.ref.valid = g.match.src.valid = true;
    const unsigned first = pipeline.matchLutTexture(g);
    ASSERT_NE(first, 0u);
    g.match.amount = 0.3f;
    EXPECT_EQ(pipeline.matchLutTexture(g), first);
    EXPECT_EQ(pipeline.matchLuts.size(), 1u);
    std::vector<unsigned> textures{first};
    for (int i = 1; i < 8; ++i) {
        g.match.tone = 2.0f + 0.1f * i;
        textures.push_back(pipeline.matchLutTexture(g));
    }
    EXPECT_EQ(pipeline.matchLuts.size(), 8u);
    g.match.tone = 5.0f; // a ninth setting recycles the least recently used: the first
    EXPECT_EQ(pipeline.matchLutTexture(g), first);
    EXPECT_EQ(pipeline.matchLuts.size(), 8u);
    for (auto& e : pipeline.matchLuts) glDeleteTextures(1, &e.texture);
}
