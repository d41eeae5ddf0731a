// The window's picture kept from one present to the next, so that a present
// draws again only the parts of the interface that changed since the last
// one: during playback a new picture and a moving playhead, during an export
// its progress, not the whole window each time.
#pragma once

#include <cstdint>
#include <vector>

#include "imgui.h"

// A box of framebuffer pixels, rows counted from the top: [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelBox&) const = default;
};

// One frame's draw lists as the renderer draws them.
struct DrawSnapshot {
    struct List {
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;
        std::vector<ImDrawCmd> commands;
    };
    std::vector<List> lists;
    ImVec2 displayPos{0, 0}, displaySize{0, 0}, framebufferScale{1, 1};
    ImTextureID fontTexture = nullptr;
    bool valid = false;

    int framebufferWidth() const { return static_cast<int>(displaySize.x * framebufferScale.x); }
    int framebufferHeight() const { return static_cast<int>(displaySize.y * framebufferScale.y); }
};

DrawSnapshot snapshotOf(const ImDrawData& data, ImTextureID fontTexture);

// The pixels the renderer's scissor lets a command draw, exactly as the
// renderer turns its clip rectangle into a scissor box; empty when it draws
// nothing.
PixelBox scissorBoxOf(const ImDrawCmd& command, const DrawSnapshot& frame);

// Boxes on a grid of `tile` pixels, none overlapping another, that together
// cover every pixel whose colour may differ between a window showing `before`
// and one showing `after`. A command drawn with another texture than the font
// atlas (a picture, a scope, a thumbnail) counts as changed in every frame, its
// pixels being able to change under the same vertices. The whole window when
// `before` is not a frame of the same size, scale and font atlas.
std::vector<PixelBox> changedBoxes(const DrawSnapshot& before, const DrawSnapshot& after, int tile = 64);

// Holds the window's picture in a texture of its own: `present` draws the
// changed parts of a frame into it and copies it whole into the window's back
// buffer, ready for the swap.
class InterfaceCanvas {
public:
    void present(ImDrawData* data);
    // Draw the whole window at the next present (after anything that changes
    // pixels under unchanged vertices, such as the font atlas).
    void invalidate() { last.valid = false; }
    void release();

    int64_t drawnPixels = 0;       // pixels drawn again at the last present
    int64_t drawnPixelsTotal = 0;  // over every present
    int64_t windowPixelsTotal = 0; // what drawing the whole window every time would have drawn
    // Off: every present draws the whole window (for comparison).
    bool partialDraws = true;
    unsigned framebuffer() const { return canvasFbo; }

private:
    void resize(int width, int height);

    unsigned canvasFbo = 0;
    unsigned canvasTexture = 0;
    int width = 0, height = 0;
    DrawSnapshot last;
    std::vector<ImVector<ImDrawCmd>> clippedCommands;
    std::vector<ImVector<ImDrawIdx>> clippedIndices;
    std::vector<PixelBox> triangleBoxes;
};
