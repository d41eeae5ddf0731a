// Transitions dropped from the inspector's library onto the lanes: the drop
// target with its fallbacks to the nearer end of a lone clip, and the
// preview of where a carried transition would go.
#include <cstring>
#include <string>

#include <imgui.h>

#include "video_ui/video_mode.h"

namespace {

// One colour at three opacities. ImGui's default packing keeps alpha in the top byte: 0x78, 0xC8
// and 0xFF.
constexpr ImU32 kDropFill = 0x783CD2FF;
constexpr ImU32 kDropBar = 0xC83CD2FF;
constexpr ImU32 kDropLink = 0xFF3CD2FF;

bool carryingTransition() {
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    return payload && payload->IsDataType("OX_TRANS") && payload->DataSize == sizeof(int32_t);
}

}  // namespace

void VideoMode::transitionDropTarget(const TrackGeometry& g) {
    if (!ImGui::BeginDragDropTarget()) return;
    // Returns the payload only in the frame the mouse is released, so the block below runs once
    // per drop. The flag turns off ImGui's own highlight, as drawTransitionDropPreview marks the
    // place instead.
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("OX_TRANS", ImGuiDragDropFlags_AcceptNoDrawDefaultRect);
    if (payload && payload->DataSize == sizeof(int32_t)) {
        int32_t type = 0;
        std::memcpy(&type, payload->Data, sizeof type);
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const int mt = g.trackAt(mouse.y);
        const int64_t mf = g.frameAt(mouse.x);
        std::string message;
        if (!addTransitionAt(mt, mf, type, &message)) {
            // No seam: the nearer end of the picture clip under the mouse
            // (the last one covering the frame) takes it.
            const Clip* lone = nullptr;
            if (mt >= 0 && mt < static_cast<int>(timeline.tracks.size()))
                for (const Clip& c : timeline.tracks[static_cast<size_t>(mt)].clips)
                    if (c.start <= mf && mf < c.start + c.length && !c.adjustment && !c.audio && !c.caption)
                        lone = &c;
            // For a clip at 100 with length 50, frame 120 is 20 from the start and 30 from the
            // end, so the start is taken. At 125 the distances are equal and the end gets it.
            if (lone)
                addTransitionAtClipEdge(lone->id, mf - lone->start < lone->start + lone->length - mf, type);
            else
                statusText = message;
        }
    }
    ImGui::EndDragDropTarget();
}

// Asks findSeam with the row and frame under the mouse, as the drop does, so the mark shows the
// seam that addTransitionAt would pick. Nothing in the timeline changes.
void VideoMode::drawTransitionDropPreview(const TrackGeometry& g) {
    if (!carryingTransition()) return;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (mouse.x < g.headerRight || mouse.x >= g.lanesRight || mouse.y < g.top || mouse.y >= g.bottom) return;
    const int mt = g.trackAt(mouse.y);
    if (mt < 0 || mt >= static_cast<int>(timeline.tracks.size())) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    int a = 0, b = 0;
    int64_t from = 0, to = 0;
    // Without a seam just the row is outlined; the fallback to a clip's end is not previewed.
    if (!findSeam(mt, g.frameAt(mouse.x), a, b, from, to)) {
        dl->AddRect(ImVec2(g.headerRight, g.rowTop(mt)), ImVec2(g.lanesRight, g.rowTop(mt) + g.rowH), kDropFill, 0.0f,
                    0, 1.0f);
        return;
    }
    int32_t ta = -1, tb = -1;
    timeline.findClip(a, &ta);
    timeline.findClip(b, &tb);
    const auto mark = [&](int track) {
        const float ry = g.rowTop(track);
        // findSeam reports a cut as from == to, which has no width to fill, so a bar 10 pixels
        // wide centred on the cut stands for it.
        if (from < to)
            dl->AddRectFilled(ImVec2(g.x(from), ry), ImVec2(g.x(to), ry + g.rowH), kDropFill, 2.0f);
        else
            dl->AddRectFilled(ImVec2(g.x(from) - 5, ry), ImVec2(g.x(from) + 5, ry + g.rowH), kDropBar, 2.0f);
    };
    mark(ta);
    // With both clips on one layer a second mark would paint the translucent fill twice and make
    // it denser.
    if (tb != ta) {
        mark(tb);
        const float xm = g.x((from + to) / 2);
        dl->AddLine(ImVec2(xm, g.rowTop(ta) + g.rowH * 0.5f), ImVec2(xm, g.rowTop(tb) + g.rowH * 0.5f), kDropLink,
                    2.0f);
    }
}
