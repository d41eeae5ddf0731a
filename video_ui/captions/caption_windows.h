// What the caption windows hold between frames: whether "Caption style" is
// open and which style it edits, its preview (zoom, guides, background, text,
// the rendered picture with its texture and the key it was drawn for), the
// name field and list of the user's looks, the typeface filter, and whether
// the font folders were registered.
#pragma once

#include <cstdint>
#include <vector>

#include "render/text/caption_image.h"
#include "timeline/caption_style.h"

struct CaptionWindows {
    bool captionStyleOpen = false;
    int styleScope = 0;  // 0 the layer style, 1 the selected caption's own style
    float previewZoom = 1.0f;
    bool previewGuides = true;
    int previewBackground = 0;  // 0 Picture, 1 Black, 2 White, 3 Checker
    char previewText[512] = {};
    char lookName[64] = {};
    char fontFilter[64] = {};
    std::vector<CaptionStyle> savedLooks;
    bool savedLooksLoaded = false;
    uint64_t previewKey = 0;
    unsigned previewTexture = 0;
    int previewTextureSize[2] = {0, 0};
    tyv::CaptionImage previewImage;
    float previewPixelScale = 1.0f;
    int64_t previewRenders = 0;  // caption renderings of the preview, for tests and benchmarks
    bool styleEdited = false;    // a style control changed the style in this frame
    bool fontsRegistered = false;
};
