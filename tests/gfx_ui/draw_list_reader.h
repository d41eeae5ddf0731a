// Reads back what was added to an interface draw list, for tests of drawing
// code: solid lines and filled rectangles by their corners and colour, and
// texts by comparing glyph quads with the same text laid out apart. Lines are
// read without anti-aliasing (the context's style turns it off), so each
// segment is one quad of four vertices.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"

namespace draw_test {

// One primitive: the vertices its triangles use, in order.
struct Primitive {
    std::vector<ImDrawVert> v;
    ImVec2 min() const {
        ImVec2 m(1e30f, 1e30f);
        for (const ImDrawVert& x : v) m = ImVec2(std::fmin(m.x, x.pos.x), std::fmin(m.y, x.pos.y));
        return m;
    }
    ImVec2 max() const {
        ImVec2 m(-1e30f, -1e30f);
        for (const ImDrawVert& x : v) m = ImVec2(std::fmax(m.x, x.pos.x), std::fmax(m.y, x.pos.y));
        return m;
    }
};

// Splits the vertex buffer where a triangle starts beyond every vertex seen.
inline std::vector<Primitive> primitivesOf(const ImDrawList& dl) {
    std::vector<Primitive> out;
    int seen = -1;
    size_t start = 0;
    for (int i = 0; i + 2 < dl.IdxBuffer.Size; i += 3) {
        const int a = dl.IdxBuffer[i], b = dl.IdxBuffer[i + 1], c = dl.IdxBuffer[i + 2];
        const int lo = std::min(a, std::min(b, c)), hi = std::max(a, std::max(b, c));
        if (lo > seen) {
            if (seen >= 0) {
                Primitive p;
                for (int k = static_cast<int>(start); k <= seen; ++k) p.v.push_back(dl.VtxBuffer[k]);
                out.push_back(p);
            }
            start = static_cast<size_t>(lo);
        }
        seen = std::max(seen, hi);
    }
    if (seen >= 0) {
        Primitive p;
        for (int k = static_cast<int>(start); k <= seen; ++k) p.v.push_back(dl.VtxBuffer[k]);
        out.push_back(p);
    }
    return out;
}

inline bool near(ImVec2 a, ImVec2 b, float tol) { return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol; }

inline bool untextured(const Primitive& p) {
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (const ImDrawVert& v : p.v)
        if (!near(v.uv, white, 1e-6f)) return false;
    return true;
}

struct Line {
    ImVec2 a, b;
    float thickness;
    ImU32 colour;
};

// Every four-vertex solid primitive read as a line segment (AddLine draws
// half a pixel down and right of its points, which is taken off again).
inline std::vector<Line> linesOf(const ImDrawList& dl) {
    std::vector<Line> out;
    for (const Primitive& p : primitivesOf(dl)) {
        if (p.v.size() != 4 || !untextured(p)) continue;
        const ImVec2 a((p.v[0].pos.x + p.v[3].pos.x) / 2 - 0.5f, (p.v[0].pos.y + p.v[3].pos.y) / 2 - 0.5f);
        const ImVec2 b((p.v[1].pos.x + p.v[2].pos.x) / 2 - 0.5f, (p.v[1].pos.y + p.v[2].pos.y) / 2 - 0.5f);
        const float t = std::hypot(p.v[0].pos.x - p.v[3].pos.x, p.v[0].pos.y - p.v[3].pos.y);
        out.push_back(Line{a, b, t, p.v[0].col});
    }
    return out;
}

// Lines of a colour from a to b (either direction).
inline int countLines(const ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 colour, float tol = 0.05f) {
    int n = 0;
    for (const Line& l : linesOf(dl))
        if (l.colour == colour && ((near(l.a, a, tol) && near(l.b, b, tol)) || (near(l.a, b, tol) && near(l.b, a, tol))))
            ++n;
    return n;
}

inline int countColour(const ImDrawList& dl, ImU32 colour) {
    int n = 0;
    for (const Primitive& p : primitivesOf(dl))
        if (!p.v.empty() && p.v[0].col == colour && untextured(p)) ++n;
    return n;
}

// A filled solid primitive of a colour whose bounds are a to b.
inline bool hasFill(const ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 colour, float tol = 0.05f) {
    for (const Primitive& p : primitivesOf(dl))
        if (!p.v.empty() && p.v[0].col == colour && untextured(p) && near(p.min(), a, tol) && near(p.max(), b, tol))
            return true;
    return false;
}

// Whether the text was drawn at p in the colour: its glyph quads, laid out
// apart on a scratch list, appear in the list in the same order.
inline bool hasText(const ImDrawList& dl, ImVec2 p, ImU32 colour, const std::string& text) {
    ImDrawList scratch(ImGui::GetDrawListSharedData());
    scratch._ResetForNewFrame();
    scratch.PushClipRectFullScreen();
    scratch.PushTextureID(ImGui::GetIO().Fonts->TexID);
    scratch.AddText(p, colour, text.c_str());
    const int n = scratch.VtxBuffer.Size;
    if (n == 0) return false;
    for (int start = 0; start + n <= dl.VtxBuffer.Size; ++start) {
        bool same = true;
        for (int k = 0; k < n && same; ++k) {
            const ImDrawVert& x = dl.VtxBuffer[start + k];
            const ImDrawVert& y = scratch.VtxBuffer[k];
            same = x.col == y.col && near(x.pos, y.pos, 0.01f) && near(x.uv, y.uv, 1e-6f);
        }
        if (same) return true;
    }
    return false;
}

// An interface context for drawing without a window system: the default
// font, no anti-aliasing, one frame begun.
struct DrawContext {
    DrawContext() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no window layout file in the test's folder
        io.DisplaySize = ImVec2(1600, 900);
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID((ImTextureID)(intptr_t)1);
        ImGui::GetStyle().AntiAliasedLines = false;
        ImGui::GetStyle().AntiAliasedLinesUseTex = false;
        ImGui::GetStyle().AntiAliasedFill = false;
        ImGui::NewFrame();
    }
    ~DrawContext() {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    // A fresh list each time.
    ImDrawList* list() {
        lists.emplace_back(new ImDrawList(ImGui::GetDrawListSharedData()));
        ImDrawList* dl = lists.back().get();
        dl->_ResetForNewFrame();
        dl->PushClipRectFullScreen();
        dl->PushTextureID(ImGui::GetIO().Fonts->TexID);
        dl->Flags = ImDrawListFlags_None;
        return dl;
    }
    std::vector<std::unique_ptr<ImDrawList>> lists;
};

}  // namespace draw_test
