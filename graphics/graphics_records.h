// The content of text, shape and null layers (Graphics with its transform,
// shape items, paints, strokes and layer effects) and one mask of a clip.
// Plain values with public fields; copies are deep (tracks, paths, lists).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/mat2d.h"
#include "graphics/text_records.h"
#include "timeline/keys/key_track.h"
#include "timeline/keys/path_track.h"

enum GraphicsKind : int32_t { kGraphicsNone = 0, kGraphicsText = 1, kGraphicsShape = 2, kGraphicsNull = 3 };
enum ShapeType : int32_t { kShapeRectangle = 0, kShapeEllipse = 1, kShapePolygon = 2, kShapeStar = 3, kShapePath = 4 };

struct GfxTransform {
    KeyTrack anchorX{0.0f}, anchorY{0.0f};
    KeyTrack posX{0.0f}, posY{0.0f};
    KeyTrack scaleX{1.0f}, scaleY{1.0f};
    KeyTrack rotation{0.0f};
    KeyTrack skew{0.0f}, skewAxis{0.0f};
    KeyTrack opacity{1.0f};

    // T(pos) * Rot * Skew * S(scale) * T(-anchor) at a clip-local frame.
    Mat2D matrixAt(double frame) const;
};

struct GfxEffects {
    bool shadow = false;
    RgbaTracks shadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    KeyTrack shadowOpacity{0.6f};
    KeyTrack shadowAngle{135.0f};
    KeyTrack shadowDistance{8.0f};
    KeyTrack shadowSoftness{12.0f};
    bool glow = false;
    RgbaTracks glowColor{1.0f, 0.9f, 0.4f, 1.0f};
    KeyTrack glowRadius{20.0f};
    KeyTrack glowIntensity{1.0f};
    bool wiggle = false;
    KeyTrack wigFreq{2.0f};
    KeyTrack wigPos{20.0f};
    KeyTrack wigRot{0.0f};
    KeyTrack wigScale{0.0f};
    int32_t wigSeed = 7;
    bool motionBlur = false;
    float shutterAngle = 180.0f;
    float shutterPhase = -90.0f;
    int32_t samples = 8;
};

struct GfxPaint {
    bool on = true;
    int32_t type = 0;  // PaintKind: Solid colour, Linear gradient, Radial gradient
    RgbaTracks c0{1.0f, 1.0f, 1.0f, 1.0f};
    RgbaTracks c1{0.0f, 0.0f, 0.0f, 1.0f};
    KeyTrack opacity{1.0f};
    KeyTrack gx0{-100.0f}, gy0{0.0f};
    KeyTrack gx1{100.0f}, gy1{0.0f};
    KeyTrack midpoint{0.5f};
};

struct GfxStroke {
    bool on = false;
    GfxPaint paint;
    KeyTrack width{4.0f};
    int32_t cap = 1;   // Butt, Round, Projecting
    int32_t join = 1;  // Miter, Round, Bevel
    float miter = 4.0f;
    bool dashed = false;
    KeyTrack dash{20.0f};
    KeyTrack gap{10.0f};
    KeyTrack dashOffset{0.0f};
};

struct GfxShape {
    std::string name = "Shape";
    int32_t type = kShapeRectangle;
    bool visible = true;
    KeyTrack posX{0.0f}, posY{0.0f};
    KeyTrack width{400.0f}, height{240.0f};
    KeyTrack roundness{0.0f};
    KeyTrack points{5.0f};
    KeyTrack outerRadius{150.0f}, innerRadius{70.0f};
    KeyTrack outerRound{0.0f}, innerRound{0.0f};
    KeyTrack starRotation{0.0f};
    PathTrack path;
    bool evenOdd = false;
    GfxPaint fill;
    GfxStroke stroke;
    bool trim = false;
    KeyTrack trimStart{0.0f}, trimEnd{100.0f}, trimOffset{0.0f};
    bool roundCorners = false;
    KeyTrack cornerRadius{20.0f};
    bool wiggle = false;
    KeyTrack wigSize{10.0f}, wigDetail{6.0f}, wigSpeed{2.0f};
    int32_t wigSeed = 1;
    bool zigzag = false;
    KeyTrack zigSize{10.0f}, zigRidges{8.0f};
    bool zigSmooth = false;
    bool repeat = false;
    KeyTrack copies{3.0f};
    KeyTrack repOffset{0.0f};
    KeyTrack repPosX{120.0f}, repPosY{0.0f};
    KeyTrack repScale{1.0f};
    KeyTrack repRot{0.0f};
    KeyTrack repStartOp{1.0f}, repEndOp{1.0f};
    bool repAbove = true;
    GfxTransform xf;
};

struct Graphics {
    int32_t kind = kGraphicsNone;
    GfxTransform xf;
    GfxText text;
    std::vector<GfxShape> shapes;  // the first item is drawn in front
    GfxEffects fx;

    // Whether the layer can look different from one frame to the next: a key
    // anywhere it draws, a wiggle, or a live Wiggly text selector.
    bool isAnimated() const;
};

struct ClipMask {
    std::string name = "Mask";
    int32_t type = 1;  // MaskType: Rectangle, Ellipse, Polygon, Star, Pen path, Linear/Radial gradient
    int32_t mode = 0;  // MaskMode: Add, Subtract, Intersect, Lighten, Darken, Difference, None
    bool inverted = false;
    bool enabled = true;
    KeyTrack posX{0.0f}, posY{0.0f};
    KeyTrack width{400.0f}, height{300.0f};
    KeyTrack roundness{0.0f};
    KeyTrack rotation{0.0f};
    KeyTrack points{5.0f};
    KeyTrack outerRadius{200.0f}, innerRadius{100.0f};
    PathTrack path;
    KeyTrack feather{0.0f};
    KeyTrack opacity{1.0f};
    KeyTrack expansion{0.0f};
    KeyTrack gx0{0.0f}, gy0{0.0f};
    KeyTrack gx1{300.0f}, gy1{0.0f};
    KeyTrack startOpacity{1.0f}, endOpacity{0.0f};
    KeyTrack midpoint{0.5f};
};

// Matrix of a whole graphics layer at a clip-local frame: its transform plus
// the transform wiggle of its effects; fps is the timeline rate.
Mat2D graphicsTransformAt(const Graphics& g, double frame, double fps);
// Smooth value noise in about [-1, 1], passing through the lattice values.
float valueNoise1D(uint32_t seed, float x);
