/*
 * Keeps the drawn interface in an off-screen canvas, repaints the parts that differ from the frame
 * before and copies the canvas to the window. present() snapshots the draw data, has
 * changedBoxes() compare it with the last snapshot, and lets cutToBoxes() trim the commands to the
 * changed boxes before the ImGui renderer gets them. The last snapshot must describe what the
 * canvas holds, so it is replaced at the end of a present and made invalid when the canvas is
 * released. Boxes are framebuffer pixels, y down from the top, with exclusive right and bottom
 * edges.
 */
#include "app/interface_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glad/gl.h>

#include "app/render_target.h"
#include "imgui_impl_opengl3.h"

namespace {

// Boxes that do not overlap give a result whose end lies at or before its start, so callers test
// empty() before they use it.
PixelBox intersect(PixelBox a, const PixelBox& b) {
    a.x0 = std::max(a.x0, b.x0);
    a.y0 = std::max(a.y0, b.y0);
    a.x1 = std::min(a.x1, b.x1);
    a.y1 = std::min(a.y1, b.y1);
    return a;
}

// Equal commands can still draw different pixels: the vertices and the texture's contents are not
// looked at here, which is why markCommand goes on to check them.
bool sameCommand(const ImDrawCmd& a, const ImDrawCmd& b) {
    return a.ClipRect.x == b.ClipRect.x && a.ClipRect.y == b.ClipRect.y && a.ClipRect.z == b.ClipRect.z &&
           a.ClipRect.w == b.ClipRect.w && a.TextureId == b.TextureId && a.VtxOffset == b.VtxOffset &&
           a.IdxOffset == b.IdxOffset && a.ElemCount == b.ElemCount && a.UserCallback == b.UserCallback &&
           a.UserCallbackData == b.UserCallbackData;
}

// A bytewise comparison can at worst call equal values different (0 and -0), which costs a
// needless repaint but never misses a change.
bool sameVertex(const ImDrawVert& a, const ImDrawVert& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The tiles a frame's changes touch, on a grid over the framebuffer.
struct TileMarks {
    int tile, columns, rows, width, height;
    // One byte per tile, row by row. Declared after columns and rows because its size is computed
    // from them during construction.
    std::vector<uint8_t> marks;

    // Counts are rounded up so that a partial tile at the edge is covered: a width of 100 with
    // tiles of 32 gives (100 + 31) / 32 = 4 columns, the last one 4 pixels wide.
    TileMarks(int tileSize, int w, int h)
        : tile(tileSize), columns((w + tileSize - 1) / tileSize), rows((h + tileSize - 1) / tileSize), width(w),
          height(h), marks(static_cast<size_t>(std::max(0, columns * rows)), 0) {}

    void mark(PixelBox box) {
        // Clipping first keeps the tile indices inside the grid. The end is exclusive, so with
        // tiles of 32 a box ending at x = 64 stops at column 63 / 32 = 1.
        box = intersect(box, {0, 0, width, height});
        if (box.empty()) return;
        for (int r = box.y0 / tile; r <= (box.y1 - 1) / tile; ++r)
            for (int c = box.x0 / tile; c <= (box.x1 - 1) / tile; ++c) marks[static_cast<size_t>(r) * columns + c] = 1;
    }
};

// The pixels whose centres the given corners' triangles can cover, with a
// pixel to spare on every side.
struct Bounds {
    // Starts inside out, so the first vertex sets all four sides and a box that got no vertex is
    // recognised by x1 < x0.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void add(const ImDrawVert& v) {
        x0 = std::min(x0, v.pos.x);
        y0 = std::min(y0, v.pos.y);
        x1 = std::max(x1, v.pos.x);
        y1 = std::max(y1, v.pos.y);
    }
    PixelBox pixels(const DrawSnapshot& frame) const {
        if (x1 < x0) return {};
        const ImVec2 o = frame.displayPos, s = frame.framebufferScale;
        // Far outside the window (or not a number) counts as the window's edge.
        const auto clampPixel = [](float p) { return std::isfinite(p) ? std::clamp(p, -1e8f, 1e8f) : 0.0f; };
        // Rounded outwards plus one pixel: at scale 1 and offset 0, x from 10.2 to 20.5 becomes 9
        // to 22. The clamp to 1e8 keeps the conversion to int in range.
        return {static_cast<int>(std::floor(clampPixel((x0 - o.x) * s.x))) - 1,
                static_cast<int>(std::floor(clampPixel((y0 - o.y) * s.y))) - 1,
                static_cast<int>(std::ceil(clampPixel((x1 - o.x) * s.x))) + 1,
                static_cast<int>(std::ceil(clampPixel((y1 - o.y) * s.y))) + 1};
    }
};

// The vertex a command's index names, or null for an index past the list.
const ImDrawVert* vertexAt(const DrawSnapshot::List& list, const ImDrawCmd& cmd, unsigned element) {
    const size_t at = static_cast<size_t>(cmd.IdxOffset) + element;
    if (at >= list.indices.size()) return nullptr;
    // Indices count from the command's VtxOffset, not from the start of the list's vertices.
    const size_t vertex = static_cast<size_t>(cmd.VtxOffset) + list.indices[at];
    return vertex < list.vertices.size() ? &list.vertices[vertex] : nullptr;
}

// One box around everything the command draws, cut to its clip rectangle. It may cover untouched
// pixels between distant triangles, which only means more repainting.
PixelBox commandPixels(const DrawSnapshot& frame, const DrawSnapshot::List& list, const ImDrawCmd& cmd) {
    Bounds bounds;
    for (unsigned e = 0; e < cmd.ElemCount; ++e)
        if (const ImDrawVert* v = vertexAt(list, cmd, e)) bounds.add(*v);
    return intersect(bounds.pixels(frame), scissorBoxOf(cmd, frame));
}

// ImDrawCallback_ResetRenderState is a marker the renderer recognises, not a function that draws,
// so it does not count as a callback here.
bool drawsWithCallback(const ImDrawCmd& cmd) {
    return cmd.UserCallback != nullptr && cmd.UserCallback != ImDrawCallback_ResetRenderState;
}

// Marks what one command position changed; false when the change cannot be
// bounded (a callback of the application's own draws what it likes).
bool markCommand(TileMarks& marks, const DrawSnapshot& before, const DrawSnapshot::List* oldList,
                 const ImDrawCmd* oldCmd, const DrawSnapshot& after, const DrawSnapshot::List* newList,
                 const ImDrawCmd* newCmd) {
    if ((oldCmd && drawsWithCallback(*oldCmd)) || (newCmd && drawsWithCallback(*newCmd))) return false;
    if (oldCmd && newCmd && sameCommand(*oldCmd, *newCmd)) {
        if (newCmd->UserCallback) return true;  // the renderer's own state reset draws nothing
        // A texture other than the font atlas can get new contents under the same id, which the
        // draw data does not show. Its area is therefore repainted even when command and vertices
        // are equal.
        if (newCmd->TextureId != after.fontTexture) {
            marks.mark(commandPixels(before, *oldList, *oldCmd));
            marks.mark(commandPixels(after, *newList, *newCmd));
            return true;
        }
        // One scissor serves both frames: the clip rectangles are equal here, and changedBoxes has
        // already ruled out a different display position, size or scale.
        const PixelBox scissor = scissorBoxOf(*newCmd, after);
        for (unsigned e = 0; e + 2 < newCmd->ElemCount; e += 3) {
            const ImDrawVert* a[3] = {vertexAt(*oldList, *oldCmd, e), vertexAt(*oldList, *oldCmd, e + 1),
                                      vertexAt(*oldList, *oldCmd, e + 2)};
            const ImDrawVert* b[3] = {vertexAt(*newList, *newCmd, e), vertexAt(*newList, *newCmd, e + 1),
                                      vertexAt(*newList, *newCmd, e + 2)};
            bool same = true;
            // Vertices are compared through the indices, so different indices that lead to equal
            // vertices count as unchanged. A missing vertex counts as a change.
            for (int k = 0; k < 3 && same; ++k) same = a[k] && b[k] && sameVertex(*a[k], *b[k]);
            if (same) continue;
            Bounds was, is;
            for (int k = 0; k < 3; ++k) {
                if (a[k]) was.add(*a[k]);
                if (b[k]) is.add(*b[k]);
            }
            // The old place has to be repainted as well as the new one, or a triangle that moved
            // would leave its former picture on the canvas.
            marks.mark(intersect(was.pixels(before), scissor));
            marks.mark(intersect(is.pixels(after), scissor));
        }
        return true;
    }
    // The commands differ, or one side has none at this position, so the full area of whichever
    // exist is marked: the old one to erase it, the new one to draw it.
    if (oldCmd && !oldCmd->UserCallback) marks.mark(commandPixels(before, *oldList, *oldCmd));
    if (newCmd && !newCmd->UserCallback) marks.mark(commandPixels(after, *newList, *newCmd));
    return true;
}

// A list's commands cut to the boxes: each command once for every box it
// reaches, its clip rectangle the part of the box it may draw, with only the
// triangles that reach that part.
void cutToBoxes(const DrawSnapshot::List& list, const DrawSnapshot& frame, const std::vector<PixelBox>& boxes,
                ImVector<ImDrawCmd>& commands, ImVector<ImDrawIdx>& indices, std::vector<PixelBox>& triangles) {
    // resize(0) keeps the allocated memory of an ImVector, so these buffers are reused from frame
    // to frame.
    commands.resize(0);
    indices.resize(0);
    for (const ImDrawCmd& cmd : list.commands) {
        // Only state resets arrive here, since a callback of the application's own makes
        // changedBoxes ask for a whole draw. They are kept in their place among the commands.
        if (cmd.UserCallback) {
            commands.push_back(cmd);
            continue;
        }
        const PixelBox scissor = scissorBoxOf(cmd, frame);
        triangles.clear();  // each triangle's pixels, measured once for all boxes
        for (const PixelBox& box : boxes) {
            const PixelBox part = intersect(scissor, box);
            if (part.empty()) continue;
            // Measured at the first box the command's clip rectangle reaches, so a command outside
            // all boxes costs no triangle work.
            if (triangles.empty())
                for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3) {
                    Bounds bounds;
                    for (unsigned k = 0; k < 3; ++k)
                        if (const ImDrawVert* v = vertexAt(list, cmd, e + k)) bounds.add(*v);
                    triangles.push_back(bounds.pixels(frame));
                }
            const int first = indices.Size;
            for (size_t t = 0; t < triangles.size(); ++t) {
                if (intersect(triangles[t], part).empty()) continue;
                // Index values are copied unchanged and the vertex buffer is left alone, so the
                // command's VtxOffset still fits. Triangles keep their order, which blending
                // depends on.
                for (unsigned k = 0; k < 3; ++k) indices.push_back(list.indices[cmd.IdxOffset + 3 * t + k]);
            }
            if (indices.Size == first) continue;
            ImDrawCmd cut = cmd;
            cut.IdxOffset = static_cast<unsigned>(first);
            cut.ElemCount = static_cast<unsigned>(indices.Size - first);
            // Framebuffer pixels can serve as a clip rectangle only at scale 1 and offset 0, which
            // present() checks before it asks for boxes.
            cut.ClipRect = ImVec4(static_cast<float>(part.x0), static_cast<float>(part.y0),
                                  static_cast<float>(part.x1), static_cast<float>(part.y1));
            commands.push_back(cut);
        }
    }
}

}  // namespace

// Copies the buffers in full, because ImGui reuses its draw lists for the next frame while this
// snapshot must last until then for the comparison.
DrawSnapshot snapshotOf(const ImDrawData& data, ImTextureID fontTexture) {
    DrawSnapshot frame;
    frame.displayPos = data.DisplayPos;
    frame.displaySize = data.DisplaySize;
    frame.framebufferScale = data.FramebufferScale;
    frame.fontTexture = fontTexture;
    frame.valid = true;
    frame.lists.reserve(static_cast<size_t>(data.CmdListsCount));
    for (const ImDrawList* list : data.CmdLists) {
        DrawSnapshot::List& copy = frame.lists.emplace_back();
        copy.vertices.assign(list->VtxBuffer.begin(), list->VtxBuffer.end());
        copy.indices.assign(list->IdxBuffer.begin(), list->IdxBuffer.end());
        copy.commands.assign(list->CmdBuffer.begin(), list->CmdBuffer.end());
    }
    return frame;
}

PixelBox scissorBoxOf(const ImDrawCmd& command, const DrawSnapshot& frame) {
    // The renderer's own arithmetic, in the same float steps and truncations.
    const ImVec2 o = frame.displayPos, s = frame.framebufferScale;
    const ImVec2 clipMin((command.ClipRect.x - o.x) * s.x, (command.ClipRect.y - o.y) * s.y);
    const ImVec2 clipMax((command.ClipRect.z - o.x) * s.x, (command.ClipRect.w - o.y) * s.y);
    if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) return {};
    const int fbHeight = frame.framebufferHeight();
    const int x = static_cast<int>(clipMin.x);
    // Position and size are truncated separately, from the bottom edge up. With a height of 100
    // and a clip from y = 10.5 to 20.25, glY is 79 and h is 9, so the box covers rows 12 to 21,
    // not 10 to 20.
    const int glY = static_cast<int>(static_cast<float>(fbHeight) - clipMax.y);
    const int w = static_cast<int>(clipMax.x - clipMin.x);
    const int h = static_cast<int>(clipMax.y - clipMin.y);
    return {x, fbHeight - (glY + h), x + w, fbHeight - glY};
}

// An empty result means that nothing has to be repainted; a single box of the full size asks for a
// whole draw.
std::vector<PixelBox> changedBoxes(const DrawSnapshot& before, const DrawSnapshot& after, int tile) {
    const int width = after.framebufferWidth(), height = after.framebufferHeight();
    if (width <= 0 || height <= 0) return {};
    const PixelBox whole{0, 0, width, height};
    if (!before.valid || before.displaySize.x != after.displaySize.x || before.displaySize.y != after.displaySize.y ||
        before.framebufferScale.x != after.framebufferScale.x || before.framebufferScale.y != after.framebufferScale.y ||
        before.displayPos.x != after.displayPos.x || before.displayPos.y != after.displayPos.y ||
        before.fontTexture != after.fontTexture)
        return {whole};

    TileMarks marks(std::max(1, tile), width, height);
    const size_t listCount = std::max(before.lists.size(), after.lists.size());
    // Lists and commands are paired by position alone. When windows change their order the pairs
    // no longer match, and the areas of both sides are marked.
    for (size_t l = 0; l < listCount; ++l) {
        const DrawSnapshot::List* oldList = l < before.lists.size() ? &before.lists[l] : nullptr;
        const DrawSnapshot::List* newList = l < after.lists.size() ? &after.lists[l] : nullptr;
        const size_t cmdCount =
            std::max(oldList ? oldList->commands.size() : 0, newList ? newList->commands.size() : 0);
        for (size_t c = 0; c < cmdCount; ++c) {
            const ImDrawCmd* oldCmd = oldList && c < oldList->commands.size() ? &oldList->commands[c] : nullptr;
            const ImDrawCmd* newCmd = newList && c < newList->commands.size() ? &newList->commands[c] : nullptr;
            if (!markCommand(marks, before, oldList, oldCmd, after, newList, newCmd)) return {whole};
        }
    }

    // Runs of marked tiles along each row, a run joined to the box above it
    // when it spans the same columns.
    std::vector<PixelBox> boxes;
    // Holds indices rather than pointers, since boxes may move in memory as it grows.
    std::vector<size_t> openAbove;  // boxes ending at the previous row
    for (int r = 0; r < marks.rows; ++r) {
        std::vector<size_t> openHere;
        const int y0 = r * marks.tile, y1 = std::min(height, y0 + marks.tile);
        for (int c = 0; c < marks.columns;) {
            if (!marks.marks[static_cast<size_t>(r) * marks.columns + c]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < marks.columns && marks.marks[static_cast<size_t>(r) * marks.columns + c]) ++c;
            const int x0 = start * marks.tile, x1 = std::min(width, c * marks.tile);
            // With tiles of 32, columns 2 and 3 marked in rows 1 and 2 first give the box 64, 32
            // to 128, 64; the second row then extends its bottom to 96.
            const auto above = std::find_if(openAbove.begin(), openAbove.end(),
                                            [&](size_t i) { return boxes[i].x0 == x0 && boxes[i].x1 == x1; });
            if (above != openAbove.end()) {
                boxes[*above].y1 = y1;
                openHere.push_back(*above);
            } else {
                boxes.push_back({x0, y0, x1, y1});
                openHere.push_back(boxes.size() - 1);
            }
        }
        // A box that was not extended in this row drops out and cannot grow again, so it stays a
        // solid rectangle of marked tiles.
        openAbove.swap(openHere);
    }
    // Mostly changed: one draw of the whole window costs less than its pieces.
    int64_t area = 0;
    for (const PixelBox& box : boxes) area += static_cast<int64_t>(box.x1 - box.x0) * (box.y1 - box.y0);
    // The limit is seven tenths of the window: at 1000 by 1000 pixels, 700,000 changed pixels are
    // still drawn in pieces, and anything above is drawn whole.
    if (area * 10 > static_cast<int64_t>(width) * height * 7) return {whole};
    return boxes;
}

void InterfaceCanvas::resize(int w, int h) {
    if (w == width && h == height && canvasFbo) return;
    // Releasing also invalidates the last snapshot, so the new canvas, which holds no picture yet,
    // is painted whole the first time.
    release();
    createTarget(canvasFbo, canvasTexture, w, h);
    width = w;
    height = h;
}

void InterfaceCanvas::release() {
    deleteTarget(canvasFbo, canvasTexture);
    width = height = 0;
    last.valid = false;
}

void InterfaceCanvas::present(ImDrawData* data) {
    drawnPixels = 0;
    if (!data) return;
    const ImTextureID fonts = ImGui::GetIO().Fonts->TexID;
    // Taken before the lists are cut below, so the next comparison sees the complete commands of
    // this frame.
    DrawSnapshot now = snapshotOf(*data, fonts);
    const int w = now.framebufferWidth(), h = now.framebufferHeight();
    if (w <= 0 || h <= 0) return;
    // Has to come before last.valid is read, because a change of size clears it.
    resize(w, h);

    // Only where the renderer's scissor arithmetic is exact for whole pixels
    // (no scale, no offset) can a command be cut to a box without moving its
    // edge by a pixel.
    const bool exact = data->FramebufferScale.x == 1 && data->FramebufferScale.y == 1 && data->DisplayPos.x == 0 &&
                       data->DisplayPos.y == 0;
    const PixelBox whole{0, 0, w, h};
    std::vector<PixelBox> boxes =
        exact && partialDraws && last.valid ? changedBoxes(last, now) : std::vector<PixelBox>{whole};

    glBindFramebuffer(GL_FRAMEBUFFER, canvasFbo);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);  // also the preview window's background, which it does not paint itself
    const bool everything = boxes.size() == 1 && boxes[0] == whole;
    if (everything) {
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(data);
        drawnPixels = static_cast<int64_t>(w) * h;
    } else if (!boxes.empty()) {
        glEnable(GL_SCISSOR_TEST);
        // glClear obeys the scissor, so pixels outside the boxes keep what earlier frames drew.
        // Clearing is needed because the interface is blended, and drawing over the old picture
        // would show it through.
        for (const PixelBox& box : boxes) {
            // OpenGL counts y from the bottom: in a window 720 high, a box from y = 64 to 96
            // starts at 720 - 96 = 624.
            glScissor(box.x0, h - box.y1, box.x1 - box.x0, box.y1 - box.y0);
            glClear(GL_COLOR_BUFFER_BIT);
            drawnPixels += static_cast<int64_t>(box.x1 - box.x0) * (box.y1 - box.y0);
        }
        glDisable(GL_SCISSOR_TEST);
        // The boxes do not overlap, so every pixel sees the triangles that
        // cover it in their order, as in a whole draw; a triangle far from
        // every change is not processed at all.
        clippedCommands.resize(static_cast<size_t>(data->CmdListsCount));
        clippedIndices.resize(static_cast<size_t>(data->CmdListsCount));
        for (int l = 0; l < data->CmdListsCount; ++l) {
            cutToBoxes(now.lists[static_cast<size_t>(l)], now, boxes, clippedCommands[static_cast<size_t>(l)],
                       clippedIndices[static_cast<size_t>(l)], triangleBoxes);
            // The cut buffers are lent to ImGui's own lists for one render call, while the
            // originals wait in the clipped buffers.
            data->CmdLists[l]->CmdBuffer.swap(clippedCommands[static_cast<size_t>(l)]);
            data->CmdLists[l]->IdxBuffer.swap(clippedIndices[static_cast<size_t>(l)]);
        }
        ImGui_ImplOpenGL3_RenderDrawData(data);
        for (int l = 0; l < data->CmdListsCount; ++l) {
            // The second swap gives ImGui its original buffers back and returns the cut ones, with
            // their memory, for the next frame.
            data->CmdLists[l]->CmdBuffer.swap(clippedCommands[static_cast<size_t>(l)]);
            data->CmdLists[l]->IdxBuffer.swap(clippedIndices[static_cast<size_t>(l)]);
        }
    }
    drawnPixelsTotal += drawnPixels;
    windowPixelsTotal += static_cast<int64_t>(w) * h;
    // Copied even when nothing was repainted, since the back buffer's contents are not guaranteed
    // to survive a buffer swap.
    copyTarget(canvasFbo, 0, w, h);  // into the window's back buffer
    last = std::move(now);
}
