/*
 * Checks the lookup of a clip's animatable numbers by name. findClipProperty gives the track
 * behind a name, clipPropertyValue reads it at a frame, and setClipPropertyValue replaces the
 * whole track with one constant. What a name leads to depends on the layer: media clips use their
 * params, while text, shape and null layers use the transform in their graphics. The last test
 * covers the type names, ids and classes by which clips are told apart.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/clip_masks.h"
#include "graphics/factories.h"
#include "timeline/clip_properties.h"

namespace {

Clip graphicsClip(int32_t kind) {
    Clip c;
    c.length = 50;
    // Any kind but text starts from the shape graphics and is relabelled on the next line, so a
    // null layer made here holds whatever the shape factory put in.
    c.gfx = kind == kGraphicsText ? makeTextGraphics(1920, 1080, "Hi", false) : makeShapeGraphics(1920, 1080, 0);
    c.gfx.write().kind = kind;
    return c;
}

TEST(ClipProperties, MediaPositionsInCanvasPixels) {
    Timeline t;
    Clip video;
    video.length = 10;
    // Media tracks hold an offset from the canvas centre as a fraction of the canvas: 0 reads as
    // 960 pixels, and setting y to 0 pixels stores -0.5.
    EXPECT_FLOAT_EQ(clipPropertyValue(t, video, "x", 0), 960);
    video.params[kParamPosX].setKey(3, 0.25f, 0);
    // Setting a value drops the keys as well; otherwise the key at frame 3 would still decide what
    // is shown.
    ASSERT_TRUE(setClipPropertyValue(t, video, "x", 960));
    EXPECT_TRUE(video.params[kParamPosX].keys.empty());
    EXPECT_FLOAT_EQ(video.params[kParamPosX].v, 0);
    ASSERT_TRUE(setClipPropertyValue(t, video, "y", 0));
    EXPECT_FLOAT_EQ(video.params[kParamPosY].v, -0.5f);
    ASSERT_TRUE(setClipPropertyValue(t, video, "y", 123.5f));
    EXPECT_FLOAT_EQ(clipPropertyValue(t, video, "y", 0), 123.5f);
    // "x" can be read and set on media but has no track to hand out, since the raw track holds
    // fractions and not pixels.
    EXPECT_EQ(findClipProperty(video, "x"), nullptr);

    for (int which = 0; which < 3; ++which) {
        Clip c;
        (which == 0 ? c.audio : which == 1 ? c.caption : c.adjustment) = true;
        // Starts as true, so the call has to clear it; the returned 0 alone could not be told from
        // a real value of 0.
        bool found = true;
        EXPECT_EQ(clipPropertyValue(t, c, "x", 0, &found), 0);
        EXPECT_FALSE(found);
        EXPECT_FALSE(setClipPropertyValue(t, c, "y", 5));
    }
}

TEST(ClipProperties, DirectNamesByLayerKind) {
    Timeline t;
    Clip video;
    // Media has a single scale track, so "scaleY" leads to it and setting "scaleY" changes the
    // whole scale.
    EXPECT_EQ(findClipProperty(video, "scaleY"), &video.params[kParamScale]);
    EXPECT_EQ(findClipProperty(video, "opacity"), &video.params[kParamOpacity]);
    EXPECT_EQ(findClipProperty(video, "rotation"), &video.params[kParamRotation]);
    EXPECT_EQ(findClipProperty(video, "anchorX"), nullptr);
    EXPECT_EQ(findClipProperty(video, "skew"), nullptr);

    Clip text = graphicsClip(kGraphicsText);
    EXPECT_EQ(findClipProperty(text, "opacity"), &text.gfx->xf.opacity);
    // Volume stays in the clip's params even on a graphics layer, unlike opacity, which moves to
    // the transform.
    EXPECT_EQ(findClipProperty(text, "volume"), &text.params[kParamVolume]);
    EXPECT_EQ(findClipProperty(text, "x"), &text.gfx->xf.posX);
    EXPECT_EQ(findClipProperty(text, "skewAxis"), &text.gfx->xf.skewAxis);

    Clip shape = graphicsClip(kGraphicsShape);
    shape.gfx.write().xf.scaleY.setKey(2, 3, 0);
    // "scale" writes both axes and clears the key on scaleY; "scaleX" below changes one axis, so
    // scaleY stays at 2.
    ASSERT_TRUE(setClipPropertyValue(t, shape, "scale", 2));
    EXPECT_FLOAT_EQ(shape.gfx->xf.scaleX.v, 2);
    EXPECT_FLOAT_EQ(shape.gfx->xf.scaleY.v, 2);
    EXPECT_TRUE(shape.gfx->xf.scaleY.keys.empty());
    ASSERT_TRUE(setClipPropertyValue(t, shape, "scaleX", 5));
    EXPECT_FLOAT_EQ(shape.gfx->xf.scaleY.v, 2);
    ASSERT_TRUE(setClipPropertyValue(t, video, "scaleY", 1.5f));
    EXPECT_FLOAT_EQ(video.params[kParamScale].v, 1.5f);

    shape.gfx.write().xf.rotation.setKey(1, 10, 0);
    // NaN and infinity are refused before anything is touched, so the key set above survives both
    // calls.
    EXPECT_FALSE(setClipPropertyValue(t, shape, "rotation", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(setClipPropertyValue(t, shape, "rotation", INFINITY));
    EXPECT_EQ(shape.gfx->xf.rotation.keys.size(), 1u);
    EXPECT_FALSE(setClipPropertyValue(t, shape, "nothing", 1));
}

TEST(ClipProperties, PrefixedNamesAndMasks) {
    Clip text = graphicsClip(kGraphicsText);
    TextAnimator a;
    a.selectors.resize(2);
    Graphics& gfx = text.gfx.write();
    gfx.text.animators = {a};
    gfx.text.highlights.resize(1);
    gfx.shapes.resize(3);
    text.masks = {makeClipMask(0, 0, 0, 10, 10), makeClipMask(1, 0, 0, 10, 10)};
    // Mask numbers are read loosely: none means mask 0, and "01" means mask 1. Shape numbers are
    // strict: a missing number, a leading zero or a sign finds nothing. Prefixes are
    // case-sensitive, and an index past the end gives null.
    struct Case {
        const char* name;
        const KeyTrack* track;
    } cases[] = {
        {"text.anim0.sel1.amount", &text.gfx.write().text.animators[0].selectors[1].amount},
        {"text.anim0.fill.r", &text.gfx.write().text.animators[0].fill.r},
        {"text.hl0.progress", &text.gfx.write().text.highlights[0].progress},
        {"shape2.stroke.paint.c0.a", &text.gfx.write().shapes[2].stroke.paint.c0.a},
        {"shape0.xf.rotation", &text.gfx.write().shapes[0].xf.rotation},
        {"shape1.stroke.dash", &text.gfx.write().shapes[1].stroke.dash},
        {"fx.glowRadius", &text.gfx.write().fx.glowRadius},
        {"xf.posX", &text.gfx.write().xf.posX},
        {"text.boxW", &text.gfx.write().text.boxW},
        {"mask.feather", &text.masks[0].feather},
        {"mask01.feather", &text.masks[1].feather},
        {"mask1.midpoint", &text.masks[1].midpoint},
        {"mask2.feather", nullptr},
        {"mask-1.feather", nullptr},
        {"mask0", nullptr},
        {"Mask0.feather", nullptr},
        {"shape01.posX", nullptr},
        {"text.anim1.posX", nullptr},
        {"Xf.posX", nullptr},
        {"shape3.width", nullptr},
        {"shape.width", nullptr},
        {"shape-1.width", nullptr},
        {"shape+1.width", nullptr},
        {"shapes0.width", nullptr},
        {"shape0", nullptr},
        {"text.", nullptr},
        {"fx.", nullptr},
        {"xf.", nullptr},
        {"xf.nothing", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(findClipProperty(text, c.name), c.track) << c.name;

    Clip shape = graphicsClip(kGraphicsShape);
    // The animator is there, but text names resolve only on a text layer, so leftover text in a
    // shape stays out of reach.
    shape.gfx.write().text.animators = {a};
    EXPECT_EQ(findClipProperty(shape, "text.anim0.sel1.amount"), nullptr);
    Clip nullLayer = graphicsClip(kGraphicsNull);
    EXPECT_EQ(findClipProperty(nullLayer, "text.boxW"), nullptr);
}

TEST(ClipProperties, NamesOfAClipAreAllFound) {
    Clip video;
    video.masks.resize(2);
    std::vector<std::string> names = clipPropertyNames(video);
    // Two masks of 19 tracks each; the direct names of a media clip, such as "opacity", are not in
    // this list.
    ASSERT_EQ(names.size(), 38u);
    EXPECT_EQ(names.front(), "mask0.posX");
    EXPECT_EQ(names.back(), "mask1.midpoint");

    Clip text = graphicsClip(kGraphicsText);
    TextAnimator a;
    a.selectors.resize(1);
    text.gfx.write().text.animators = {a};
    text.gfx.write().text.highlights.resize(1);
    text.masks.resize(1);
    names = clipPropertyNames(text);
    // Per shape: geometry, fill paint, stroke paint, stroke settings, trim and repeat, and
    // transform, 70 tracks in all.
    const size_t shapeKeys = 11 + 14 + 14 + 4 + 17 + 10;
    EXPECT_EQ(names.size(), 10 + 16 + 31 + 13 + 13 + text.gfx->shapes.size() * shapeKeys + 18 + 19);
    EXPECT_EQ(names[0], "xf.anchorX");
    // Names follow the walk order, so positions are running sums: 10 transform names, then 16 for
    // the text make 26, then 31 for the animator make 57, where its selector begins.
    EXPECT_EQ(names[10], "text.boxW");
    EXPECT_EQ(names[26], "text.anim0.anchorX");
    EXPECT_EQ(names[57], "text.anim0.sel0.start");
    for (const std::string& n : names) {
        KeyTrack* t = findClipProperty(text, n);
        ASSERT_NE(t, nullptr) << n;
        // Each name addresses its own track.
        t->v = 12345.0f;
        EXPECT_FLOAT_EQ(clipPropertyValue(Timeline(), text, n, 0), 12345.0f) << n;
    }
    std::vector<std::string> base = baseClipPropertyNames();
    EXPECT_EQ(base, (std::vector<std::string>{"x", "y", "anchorX", "anchorY", "scale", "scaleX", "scaleY",
                                              "rotation", "opacity", "skew", "skewAxis", "volume"}));
}

TEST(ClipProperties, ValuesAtFractionalFrames) {
    Clip shape = graphicsClip(kGraphicsShape);
    shape.gfx.write().xf.rotation.setKey(0, 0, 0);
    shape.gfx.write().xf.rotation.setKey(10, 100, 0);
    // A quarter of the way from 0 at frame 0 to 100 at frame 10; the frame is not rounded first.
    EXPECT_FLOAT_EQ(clipPropertyValue(Timeline(), shape, "rotation", 2.5), 25);
    bool found = true;
    EXPECT_EQ(clipPropertyValue(Timeline(), shape, "nope", 0, &found), 0);
    EXPECT_FALSE(found);
}

TEST(ClipProperties, TypeNamesIdsAndClasses) {
    // Flags are added and never cleared, so each line shows that the newest one outranks all those
    // before it: still is the weakest, then audio, caption, adjustment and comp, with the graphics
    // kind on top.
    Clip c;
    EXPECT_STREQ(clipTypeName(c), "video");
    c.still = true;
    EXPECT_STREQ(clipTypeName(c), "image");
    c.audio = true;
    EXPECT_STREQ(clipTypeName(c), "audio");
    c.caption = true;
    EXPECT_STREQ(clipTypeName(c), "caption");
    c.adjustment = true;
    EXPECT_STREQ(clipTypeName(c), "adjustment");
    c.comp = 4;
    EXPECT_STREQ(clipTypeName(c), "comp");
    c.gfx.write().kind = kGraphicsNull;
    EXPECT_STREQ(clipTypeName(c), "null");
    c.gfx.write().kind = kGraphicsShape;
    EXPECT_STREQ(clipTypeName(c), "shape");
    c.gfx.write().kind = kGraphicsText;
    EXPECT_STREQ(clipTypeName(c), "text");

    // Spaces inside a name and dots become hyphens, ASCII letters go to lower case, and
    // underscores and UTF-8 bytes are kept. "A - B" gives two hyphens, not three, and a name made
    // only of stars gives an empty id.
    struct IdCase {
        const char* name;
        const char* id;
    } ids[] = {{"Lower Third.v2", "lower-third-v2"}, {"  Title  ", "title"}, {"Caf\xc3\xa9 Logo", "caf\xc3\xa9-logo"},
               {"A - B", "a--b"}, {"***", ""}, {"x_Y-", "x_y"}};
    for (const IdCase& k : ids) {
        c.name = k.name;
        EXPECT_EQ(cssIdOf(c), k.id) << k.name;
    }

    // Classes are whole words compared without regard to case, so "bi" does not match "big".
    c.classes = "Hero  big";
    EXPECT_TRUE(clipHasClass(c, "BIG"));
    EXPECT_TRUE(clipHasClass(c, "hero"));
    EXPECT_FALSE(clipHasClass(c, "bi"));
    EXPECT_FALSE(clipHasClass(c, ""));
    // Tabs and newlines separate classes too, and a name that itself contains a space can never
    // equal a single word.
    c.classes = "\tlead\n  x-1 ";
    EXPECT_TRUE(clipHasClass(c, "lead"));
    EXPECT_TRUE(clipHasClass(c, "X-1"));
    EXPECT_FALSE(clipHasClass(c, "x-1 "));
    EXPECT_FALSE(clipHasClass(c, "lead x-1"));
    c.classes = "";
    EXPECT_FALSE(clipHasClass(c, "lead"));
}

}  // namespace
