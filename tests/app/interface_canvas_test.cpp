// Which parts of the window a present draws again: every pixel whose colour
// may differ between two frames lies in a changed box, and pixels far from
// every change do not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/interface_canvas.h"

namespace {

constexpr int kW = 640, kH = 360;
const ImTextureID kFonts = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(7));
const ImTextureID kPicture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(9));

// A frame of `lists` draw lists; `quad` appends a rectangle as its own command.
struct FrameBuilder {
    DrawSnapshot frame;
    explicit FrameBuilder(int lists = 2) {
        frame.displaySize = ImVec2(kW, kH);
        frame.fontTexture = kFonts;
        frame.valid = true;
        frame.lists.resize(static_cast<size_t>(lists));
    }
    FrameBuilder& quad(int list, float x0, float y0, float x1, float y1, ImU32 colour = 0xffffffff,
                       ImTextureID texture = kFonts, ImVec4 clip = ImVec4(0, 0, kW, kH)) {
        DrawSnapshot::List& l = frame.lists[static_cast<size_t>(list)];
        ImDrawCmd cmd;
        cmd.ClipRect = clip;
        cmd.TextureId = texture;
        cmd.VtxOffset = static_cast<unsigned>(l.vertices.size());
        cmd.IdxOffset = static_cast<unsigned>(l.indices.size());
        cmd.ElemCount = 6;
        for (const ImVec2 p : {ImVec2(x0, y0), ImVec2(x1, y0), ImVec2(x1, y1), ImVec2(x0, y1)})
            l.vertices.push_back(ImDrawVert{p, ImVec2(0, 0), colour});
        for (const ImDrawIdx i : {0, 1, 2, 0, 2, 3}) l.indices.push_back(i);
        l.commands.push_back(cmd);
        return *this;
    }
};

bool covered(const std::vector<PixelBox>& boxes, int x, int y) {
    for (const PixelBox& b : boxes)
        if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) return true;
    return false;
}

// Every pixel of [x0, x1) x [y0, y1) lies in a box.
bool coversArea(const std::vector<PixelBox>& boxes, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!covered(boxes, x, y)) return false;
    return true;
}

int64_t area(const std::vector<PixelBox>& boxes) {
    int64_t a = 0;
    for (const PixelBox& b : boxes) a += static_cast<int64_t>(b.x1 - b.x0) * (b.y1 - b.y0);
    return a;
}

// A frame with a few windows' worth of quads, the same every time.
FrameBuilder base() {
    FrameBuilder f;
    f.quad(0, 0, 0, kW, kH, 0xff202020);  // the background
    f.quad(0, 20, 20, 200, 60, 0xff808080);
    f.quad(1, 300, 200, 340, 240, 0xff00ff00);
    f.quad(1, 500, 300, 600, 340, 0xff0000ff);
    return f;
}

TEST(InterfaceCanvasChanges, BoxesCoverWhatChangedAndLeaveTheRest) {
    struct Case {
        std::string name;
        std::function<void(FrameBuilder&)> change;
        PixelBox mustCover[2];  // old and new places of what changed
    };
    const std::vector<Case> cases = {
        {"a quad moved", [](FrameBuilder& f) {
             f.frame.lists[1].vertices[0].pos.x += 60;
             f.frame.lists[1].vertices[1].pos.x += 60;
             f.frame.lists[1].vertices[2].pos.x += 60;
             f.frame.lists[1].vertices[3].pos.x += 60;
         }, {{300, 200, 340, 240}, {360, 200, 400, 240}}},
        {"a colour changed", [](FrameBuilder& f) {
             for (int i = 4; i < 8; ++i) f.frame.lists[1].vertices[static_cast<size_t>(i)].col = 0xffff0000;
         }, {{500, 300, 600, 340}, {}}},
        {"a clip rectangle changed", [](FrameBuilder& f) { f.frame.lists[0].commands[1].ClipRect = ImVec4(0, 0, 100, 360); },
         {{20, 20, 200, 60}, {}}},
        {"a command added", [](FrameBuilder& f) { f.quad(1, 100, 250, 140, 290); }, {{100, 250, 140, 290}, {}}},
        {"a command gone", [](FrameBuilder& f) {
             f.frame.lists[1].commands.pop_back();
         }, {{500, 300, 600, 340}, {}}},
        {"a draw list gone", [](FrameBuilder& f) { f.frame.lists.pop_back(); },
         {{300, 200, 340, 240}, {500, 300, 600, 340}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBuilder after = base();
        c.change(after);
        const std::vector<PixelBox> boxes = changedBoxes(base().frame, after.frame);
        for (const PixelBox& must : c.mustCover)
            if (!must.empty()) {
                EXPECT_TRUE(coversArea(boxes, must.x0, must.y0, must.x1, must.y1));
            }
        // Far from every change, nothing is drawn again.
        EXPECT_LT(area(boxes), static_cast<int64_t>(kW) * kH / 2);
        // The boxes lie on the tile grid, inside the window, and none overlaps another.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const PixelBox& b = boxes[i];
            EXPECT_EQ(b.x0 % 64, 0);
            EXPECT_EQ(b.y0 % 64, 0);
            EXPECT_TRUE(b.x1 % 64 == 0 || b.x1 == kW);
            EXPECT_TRUE(b.y1 % 64 == 0 || b.y1 == kH);
            EXPECT_FALSE(b.empty());
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const PixelBox& o = boxes[j];
                EXPECT_TRUE(b.x1 <= o.x0 || o.x1 <= b.x0 || b.y1 <= o.y0 || o.y1 <= b.y0) << i << " overlaps " << j;
            }
        }
    }
}

TEST(InterfaceCanvasChanges, AnUnchangedFrameDrawsNothingButPicturesEveryTime) {
    EXPECT_TRUE(changedBoxes(base().frame, base().frame).empty());
    // A picture's texture may hold new pixels under the very same vertices.
    FrameBuilder withPicture = base();
    withPicture.quad(1, 400, 40, 560, 130, 0xffffffff, kPicture);
    const std::vector<PixelBox> boxes = changedBoxes(withPicture.frame, withPicture.frame);
    EXPECT_TRUE(coversArea(boxes, 400, 40, 560, 130));
    EXPECT_FALSE(covered(boxes, 10, 350));
    // The renderer's own state reset draws nothing: no change by itself.
    FrameBuilder withReset = base();
    ImDrawCmd reset;
    reset.UserCallback = ImDrawCallback_ResetRenderState;
    withReset.frame.lists[0].commands.push_back(reset);
    EXPECT_TRUE(changedBoxes(withReset.frame, withReset.frame).empty());
}

TEST(InterfaceCanvasChanges, TheWholeWindowWhenTheChangeCannotBeBounded) {
    const PixelBox whole{0, 0, kW, kH};
    struct Case {
        std::string name;
        std::function<void(DrawSnapshot& before, DrawSnapshot& after)> change;
    };
    const std::vector<Case> cases = {
        {"no frame before", [](DrawSnapshot& before, DrawSnapshot&) { before.valid = false; }},
        {"another window size", [](DrawSnapshot& before, DrawSnapshot&) { before.displaySize.x = kW - 1; }},
        {"another scale", [](DrawSnapshot& before, DrawSnapshot&) { before.framebufferScale = ImVec2(2, 2); }},
        {"another font atlas", [](DrawSnapshot& before, DrawSnapshot&) { before.fontTexture = kPicture; }},
        {"a callback of its own", [](DrawSnapshot&, DrawSnapshot& after) {
             ImDrawCmd own;
             own.UserCallback = [](const ImDrawList*, const ImDrawCmd*) {};
             after.lists[1].commands.push_back(own);
         }},
        {"most of the window changed", [](DrawSnapshot&, DrawSnapshot& after) {
             after.lists[0].vertices[0].col = 0xff000000;  // the background
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawSnapshot before = base().frame, after = base().frame;
        c.change(before, after);
        EXPECT_EQ(changedBoxes(before, after), std::vector<PixelBox>{whole});
    }
}

// A quad clipped by a fractional clip rectangle changes only where the
// renderer's scissor lets it draw: the box follows the scissor's truncation.
TEST(InterfaceCanvasChanges, TheScissorBoxIsTheRenderersOwn) {
    FrameBuilder f(1);
    f.quad(0, 0, 0, kW, kH, 0xffffffff, kFonts, ImVec4(10.5f, 20.25f, 100.7f, 50.9f));
    const PixelBox box = scissorBoxOf(f.frame.lists[0].commands[0], f.frame);
    // x from 10 for (int)(90.2) = 90 pixels; y: the renderer counts rows from
    // the bottom, (int)(360 - 50.9) = 309 for (int)(30.65) = 30 rows.
    EXPECT_EQ(box, (PixelBox{10, 360 - 339, 100, 360 - 309}));
    ImDrawCmd empty = f.frame.lists[0].commands[0];
    empty.ClipRect = ImVec4(50, 50, 50, 80);
    EXPECT_TRUE(scissorBoxOf(empty, f.frame).empty());
}

}  // namespace
