// Where clips land on the canvas: the picture-to-canvas matrix for each fit
// mode, the de-squeeze clamp, parents and graphics layers; the playhead's
// clip-local frame; and the canvas boxes of layers, text measured by its
// reference edges.
#include <cmath>

#include <gtest/gtest.h>

#include "gfx_ui/layout/clip_placement.h"
#include "render/text_layer/text_reference.h"
#include "tests/gfx_ui/layout_fixture.h"
#include "timeline/clip_transform.h"

using namespace layout_test;

namespace {

// Checks where clips end up on a 1920 x 1080 canvas, by building them with the fixture helpers and
// mapping known points through the result. The first test walks a table of picture points and the
// canvas points they should reach; later ones add animation, parents and graphics layers.
// clipCanvasTransform takes a clip-local frame while layerBounds takes a timeline frame, so clips
// with a late start tell the two apart. Layer boxes are compared with rectangles worked out by
// hand, or for text with the bounds that textReferenceBounds measures.
struct PointCase {
    const char* what;
    int32_t srcW, srcH, fit;
    bool graded;
    float squeeze;
    int32_t comp;
    float inX, inY, outX, outY;
};

TEST(ClipCanvasTransform, MapsPicturePointsForEveryFitModeAndSqueeze) {
    const Timeline tl = canvas();
    // The picture stays centred, so its offset is half of the canvas size less the scaled size. A
    // 1000 square fitted scales by 1.08 to 1080 and starts at (1920 - 1080) / 2 = 420; filled, it
    // scales by 1.92 and its top is (1080 - 1920) / 2 = -420. De-squeezing widens x alone: 1000
    // becomes 2000, from -40 to 1960. Squeeze 10 is held at 4, so 100 becomes 400 and starts at
    // 760; 0.1 is held at 0.25, so 25 starts at 947.5.
    const PointCase cases[] = {
        {"same size, origin", 1920, 1080, kFitFit, false, 1, 0, 0, 0, 0, 0},
        {"same size, far corner", 1920, 1080, kFitFit, false, 1, 0, 1920, 1080, 1920, 1080},
        {"square fitted", 1000, 1000, kFitFit, false, 1, 0, 0, 0, 420, 0},
        {"square fitted, far corner", 1000, 1000, kFitFit, false, 1, 0, 1000, 1000, 1500, 1080},
        {"square filled", 1000, 1000, kFitFill, false, 1, 0, 0, 0, 0, -420},
        {"square stretched", 1000, 1000, kFitStretch, false, 1, 0, 1000, 1000, 1920, 1080},
        {"original size", 1000, 500, kFitOriginal, false, 1, 0, 0, 0, 460, 290},
        {"original size de-squeezed 2", 1000, 500, kFitOriginal, true, 2, 0, 0, 0, -40, 290},
        {"de-squeezed 2, far corner", 1000, 500, kFitOriginal, true, 2, 0, 1000, 500, 1960, 790},
        {"squeeze 10 is used as 4", 100, 100, kFitOriginal, true, 10, 0, 0, 0, 760, 490},
        {"squeeze 0.1 is used as 0.25", 100, 100, kFitOriginal, true, 0.1f, 0, 0, 0, 947.5f, 490},
        {"ungraded ignores the squeeze", 100, 100, kFitOriginal, false, 2, 0, 0, 0, 910, 490},
        {"a composition ignores the squeeze", 100, 100, kFitOriginal, true, 2, 5, 0, 0, 910, 490},
        {"no source size stands for the canvas", 0, 0, kFitFit, false, 1, 0, 1920, 1080, 1920, 1080},
    };
    for (const PointCase& c : cases) {
        Clip clip = mediaLayer(c.srcW, c.srcH);
        clip.fit = c.fit;
        clip.graded = c.graded;
        // Written even for ungraded rows, so that the expected 910 = (1920 - 100) / 2 shows the
        // squeeze being ignored, not absent.
        clip.grade.write().dist.anamorphic = c.squeeze;
        // The row with 5 is graded and has squeeze 2, which would otherwise give a width of 200
        // and a left edge of 860; only this field brings it back to 910.
        clip.comp = c.comp;
        const Mat2D m = clipCanvasTransform(tl, clip, 0);
        EXPECT_NEAR(m.mapX(c.inX, c.inY), c.outX, 0.01) << c.what;
        EXPECT_NEAR(m.mapY(c.inX, c.inY), c.outY, 0.01) << c.what;
    }
}

TEST(ClipCanvasTransform, PositionScaleAndRotationAtTheNearestWholeFrame) {
    const Timeline tl = canvas();
    Clip clip = mediaLayer(1920, 1080);
    // Position is a fraction of the canvas, so 0.25 is 480 px. Scaling works about the centre:
    // half size alone puts the corner at (480, 270), and the move then takes x to 960.
    clip.params[kParamPosX].v = 0.25f;
    clip.params[kParamScale].v = 0.5f;
    Mat2D m = clipCanvasTransform(tl, clip, 0);
    EXPECT_NEAR(m.mapX(0, 0), 480 + 480, 0.01) << "a quarter of the width right, half size";
    EXPECT_NEAR(m.mapY(0, 0), 270, 0.01);

    clip = mediaLayer(1920, 1080);
    // With y pointing down, a clockwise quarter turn takes an offset (x, y) to (-y, x). The corner
    // is (-960, -540) from the centre, becomes (540, -960), and lands on (1500, -420).
    clip.params[kParamRotation].v = 90;
    m = clipCanvasTransform(tl, clip, 0);
    EXPECT_NEAR(m.mapX(0, 0), 1500, 0.01) << "turned clockwise about the centre";
    EXPECT_NEAR(m.mapY(0, 0), -420, 0.01);

    clip = mediaLayer(1920, 1080);
    // Linear keys that move the clip one canvas height in ten frames, 108 px a frame, so the
    // mapped y tells which frame was sampled.
    clip.params[kParamPosY].setKey(0, 0.0f, kEaseLinear);
    clip.params[kParamPosY].setKey(10, 1.0f, kEaseLinear);
    // The frame is rounded before the keys are read: 4.4 gives frame 4 and 432, not 475.2, and 4.5
    // goes up to frame 5 and 540. At -0.5 the first key's value holds.
    struct {
        double frame;
        float y;
    } frames[] = {{4.4, 432}, {4.5, 540}, {-0.5, 0}, {9.6, 1080}};
    for (const auto& f : frames)
        EXPECT_NEAR(clipCanvasTransform(tl, clip, f.frame).mapY(0, 0), f.y, 0.01) << "frame " << f.frame;
}

TEST(ClipCanvasTransform, GraphicsParentsAndClipsWithoutAPicture) {
    Timeline tl = canvas();
    // The box's centre is (200, 100), and that is where local (0, 0) goes: a graphics layer's
    // origin is its middle here, not a top left corner as for a picture.
    Clip shape = boxLayer(100, 50, 300, 150);
    const Mat2D g = clipCanvasTransform(tl, shape, 0);
    EXPECT_NEAR(g.mapX(0, 0), 200, 1e-3) << "a graphics layer's transform";
    EXPECT_NEAR(g.mapY(0, 0), 100, 1e-3);

    for (int kind = 0; kind < 3; ++kind) {
        Clip c = mediaLayer(640, 480);
        // Would shift a normal clip by 0.3 x 1920 = 576 px, so an identity result can't come from
        // a clip that simply had nothing to move it.
        c.params[kParamPosX].v = 0.3f;
        (kind == 0 ? c.adjustment : kind == 1 ? c.audio : c.caption) = true;
        const Mat2D m = clipCanvasTransform(tl, c, 0);
        EXPECT_EQ(m.mapX(10, 20), 10) << "identity for kind " << kind;
        EXPECT_EQ(m.mapY(10, 20), 20) << "identity for kind " << kind;
    }

    // The parent has to be in the timeline, since the child refers to it by id. The child itself
    // is only passed in and never added.
    const int32_t parentId = tl.addClip(0, nullLayer(500, 300), 0);
    Clip child = mediaLayer(1920, 1080);
    child.start = 20;
    child.parent = parentId;
    // Local frame 5 of a clip starting at 20 is timeline frame 25, the frame clipWorldMatrix
    // wants. A full-canvas child has its corner at (0, 0), so the result is the parent's own (500,
    // 300).
    const Mat2D world = clipCanvasTransform(tl, child, 5);
    const Mat2D expected = clipWorldMatrix(tl, child, 25);
    EXPECT_NEAR(world.mapX(0, 0), expected.mapX(0, 0), 1e-3) << "the world matrix at the timeline frame";
    EXPECT_NEAR(world.mapX(0, 0), 500, 1e-3) << "the parent's position moves the child";
    EXPECT_NEAR(world.mapY(0, 0), 300, 1e-3);
}

// The frame is playhead - start held between 0 and length - 1: playhead 120 gives 20, and 150, one
// past the end, gives 49. With length 0 the upper limit would be -1, and the result is still 0.
TEST(ClipFrameAtPlayhead, HeldInsideTheClip) {
    struct Case {
        int64_t start, length, playhead, frame;
    } cases[] = {
        {100, 50, 90, 0},  {100, 50, 100, 0}, {100, 50, 120, 20}, {100, 50, 149, 49},
        {100, 50, 150, 49}, {100, 50, 5000, 49}, {100, 1, 400, 0}, {100, 0, 400, 0}, {100, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Clip clip = mediaLayer(10, 10);
        clip.start = c.start;
        clip.length = c.length;
        EXPECT_EQ(clipFrameAtPlayhead(clip, c.playhead), c.frame)
            << "start " << c.start << " length " << c.length << " playhead " << c.playhead;
    }
}

TEST(LayerBounds, BoxesOfMediaShapesAndLayersWithoutOne) {
    Timeline tl = canvas();
    const GuideSettings guides;
    // The rotated corners (0, 0) and (1920, 1080) land on (1500, -420) and (420, 1500), which are
    // opposite corners of the expected box.
    Clip turned = mediaLayer(1920, 1080);
    turned.params[kParamRotation].v = 90;
    EXPECT_RECT_NEAR(layerBounds(tl, turned, 0, guides), 420, -420, 1500, 1500, 0.01, "a quarter turn");

    Clip tilted = mediaLayer(1000, 1000);
    tilted.fit = kFitOriginal;
    tilted.params[kParamRotation].v = 45;
    // Half the diagonal of a 1000 square, about 707.1. At 45 degrees the corners point straight
    // along the axes, so the box reaches that far each way from the centre (960, 540). Original
    // size keeps the fit from scaling the square by 1.08.
    const float half = 500 * std::sqrt(2.0f);
    EXPECT_RECT_NEAR(layerBounds(tl, tilted, 0, guides), 960 - half, 540 - half, 960 + half, 540 + half, 0.05,
                     "the box around the rotated corners");

    EXPECT_RECT_NEAR(layerBounds(tl, mediaLayer(0, 0), 0, guides), 0, 0, 1920, 1080, 0.01, "no size: the canvas");
    EXPECT_RECT_NEAR(layerBounds(tl, boxLayer(760, 420, 1160, 660), 0, guides), 760, 420, 1160, 660, 0.01,
                     "a shape layer");

    // Keys count from the clip's start while layerBounds gets the timeline frame. Frame 0 is
    // before the clip and is held at local 0, an offset of -0.5 x 1920 = -960; frame 55 is local
    // 5, halfway between the keys, with no offset.
    Clip late = mediaLayer(1920, 1080);
    late.start = 50;
    late.params[kParamPosX].setKey(0, -0.5f, kEaseLinear);
    late.params[kParamPosX].setKey(10, 0.5f, kEaseLinear);
    EXPECT_RECT_NEAR(layerBounds(tl, late, 0, guides), -960, 0, 960, 1080, 0.01, "before the clip: its first frame");
    EXPECT_RECT_NEAR(layerBounds(tl, late, 55, guides), 0, 0, 1920, 1080, 0.01, "at the playhead frame");

    // The first three have a picture size, so an empty box must come from the flag set below and
    // not from a missing size.
    Clip none[4] = {mediaLayer(640, 480), mediaLayer(640, 480), mediaLayer(640, 480), nullLayer(10, 10)};
    none[0].audio = true;
    none[1].caption = true;
    none[2].adjustment = true;
    for (const Clip& c : none) {
        const CanvasRect r = layerBounds(tl, c, 0, guides);
        EXPECT_TRUE(r.empty()) << c.name;
        EXPECT_EQ(r.x0, 0);
        EXPECT_EQ(r.x1, 0);
    }
}

}  // namespace

namespace {

// The rotation goes into the graphics transform, not into params[kParamRotation] as for the media
// clips above.
Clip textClip(const std::string& text, float x, float y, float rotation = 0) {
    Clip c = textLayerAt(text, kBoxPoint, x, y, 60);
    c.gfx.write().xf.rotation.v = rotation;
    return c;
}

// "Hxg" has a capital, a letter of x-height and one with a descender, so the reference edges fall
// at different heights.
TEST(LayerBounds, TextLayersMeasuredWithEachReferenceKind) {
    const Timeline tl = canvas();
    const Clip text = textClip("Hxg", 900, 500);
    // The same three numbers go to the guide settings and to the direct measurement, which must
    // agree. The 9s lie outside the values used elsewhere and must still give bounds.
    struct Case {
        int h, top, bottom;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {2, 3, 3}, {0, 4, 4}, {1, 5, 0}, {2, 5, 4}, {9, 9, 9}};
    // Boxes kept by reference value for the comparisons after the loop; the size checks keep the
    // 9s out of these arrays. A later row with the same value replaces an earlier one, as {2, 5,
    // 4} does for bottom 4.
    CanvasRect byTop[6], byBottom[5];
    for (const Case& c : cases) {
        GuideSettings g;
        g.textH = c.h, g.textTop = c.top, g.textBottom = c.bottom;
        float l = 0, t = 0, r = 0, b = 0;
        ASSERT_TRUE(textReferenceBounds(*text.gfx, 0, TextReferences{c.h, c.top, c.bottom}, l, t, r, b));
        const CanvasRect box = layerBounds(tl, text, 0, g);
        // The direct measurement is relative to the layer's position, so (900, 500) is added to
        // get canvas coordinates.
        EXPECT_RECT_NEAR(box, l + 900, t + 500, r + 900, b + 500, 0.01,
                         "references " << c.h << ", " << c.top << ", " << c.bottom);
        if (c.top < 6) byTop[c.top] = box;
        if (c.bottom < 5) byBottom[c.bottom] = box;
    }
    // Canvas y grows downwards, so a smaller y0 is a higher top edge.
    EXPECT_LT(byTop[2].y0, byTop[3].y0) << "the ascender is above the cap height";
    EXPECT_LT(byTop[3].y0, byTop[4].y0) << "the cap height is above the x-height";
    EXPECT_LT(byBottom[3].y1, byBottom[2].y1) << "the baseline is above the descender";

    // Turned a quarter: the box is the text's own box on its side.
    GuideSettings g;
    // Both boxes use the same settings, so a quarter turn must swap width and height. Only the
    // sizes are compared, not where the turned box lies.
    const CanvasRect flat = layerBounds(tl, text, 0, g);
    const CanvasRect turned = layerBounds(tl, textClip("Hxg", 900, 500, 90), 0, g);
    EXPECT_NEAR(turned.x1 - turned.x0, flat.y1 - flat.y0, 0.05);
    EXPECT_NEAR(turned.y1 - turned.y0, flat.x1 - flat.x0, 0.05);
}

}  // namespace
