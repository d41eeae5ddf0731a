// CPU versions of the compositor's per-pixel programs, in float like the GPU,
// with nearest-texel sampling (the test textures are nearest-filtered). Each
// pixel also says whether it sits on a discontinuity (a texel edge or a clip
// edge within a hair of the pixel centre), where one rounding step on either
// side may pick another value; comparisons skip those pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace compositor_ref {

struct V2 { float x = 0, y = 0; };
struct V3 { float x = 0, y = 0, z = 0; };
struct V4 { float x = 0, y = 0, z = 0, w = 0; };

// A texture as GL stores it: row 0 is texture coordinate t = 0.
struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

struct Pixel {
    V4 colour;
    bool ambiguous = false;
    bool keep = false;  // the program discards: the target keeps its pixel
};

// A row-major 3 x 3 matrix.
struct Mat3 { float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; };

struct LayerUniforms {
    int flip = 0;
    V2 canvas{32, 24}, size{20, 14}, pos{0, 0};
    float scale = 1, rot = 0, alpha = 1;
    int useInv = 0;
    Mat3 inv;
    int maskShape = 0, maskMode = 0, maskInv = 0;
    V4 mask{0.5f, 0.5f, 0.5f, 0.5f};
    V3 maskP{0, 0.1f, 1};
    int useMaskTex = 0, premul = 0, cropOn = 0;
    V4 crop{0, 0, 1, 1};
    int pin = 0;
    Mat3 pinInv;
    int keyOn = 0, keyType = 0, keyMode = 0, keyInv = 0;
    V3 keyCol{0, 1, 0}, keyH{120, 60, 20}, keyS{0.2f, 1, 0.1f}, keyQ{0, 1, 0.1f};
    V4 keyA{0.1f, 0.1f, 0, 0}, keyL{0, 0.3f, 0.1f, 0};
    V2 keyPx{1.0f / 16, 1.0f / 12};
};

struct LayerInputs {
    const Texture* tex = nullptr;
    const Texture* raw = nullptr;
    const Texture* mask = nullptr;
    const Texture* key = nullptr;
};

struct TransitionUniforms {
    int type = 0, rev = 0;
    float p = 0, angle = 0, soft = 0.1f;
    V3 colour{0, 0, 0};
    V2 centre{0.5f, 0.5f}, canvas{32, 24};
};

// vUV is the pixel centre of the target in GL order (0,0 bottom left).
Pixel layerPixel(const LayerUniforms& u, const LayerInputs& in, V2 vUV);
Pixel transitionPixel(const TransitionUniforms& u, const Texture& a, const Texture& b, V2 vUV);
Pixel blendPixel(int mode, float opacity, int keepAlpha, const Texture& acc, const Texture& lay, V2 vUV);
Pixel mattePixel(int mode, const Texture& lay, const Texture& matte, V2 vUV);
Pixel captionPixel(V4 rect, V2 canvas, float alpha, const Texture& tex, V2 vUV);

}  // namespace compositor_ref
