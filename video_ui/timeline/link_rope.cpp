// The rope's step: the slack follows the straight distance (quickly when it
// grows, slowly when it shrinks), then two half steps of integration under
// gravity, each with 16 passes that pull overlong segments back to the rest
// length of a segment. Segments may slacken but are never pushed apart.
#include "video_ui/timeline/link_rope.h"

#include <algorithm>
#include <cmath>

#include "video_ui/video_mode.h"

namespace {

constexpr int kSegments = kRopePoints - 1;
constexpr float kGravity = 2600.0f;  // px / s²
constexpr float kDamping = 0.991f;
constexpr int kPasses = 16;

float distance(ImVec2 p, ImVec2 q) { return std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y)); }

}  // namespace

void stepRopePoints(std::vector<ImVec2>& points, std::vector<ImVec2>& previous, float& length, ImVec2 a, ImVec2 b,
                    bool freeEnd, float dt) {
    const float straight = distance(a, b);
    if (points.size() != kRopePoints) {
        points.resize(kRopePoints);
        for (int i = 0; i < kRopePoints; ++i) {
            const float f = static_cast<float>(i) / kSegments;
            points[static_cast<size_t>(i)] = ImVec2(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
        }
        // Equal positions mean zero velocity, since motion is read as the difference between the
        // two arrays.
        previous = points;
        length = straight;
    }
    // The steps below index both arrays alike, so a history of another size is replaced by the
    // current points, which also stops the rope.
    if (previous.size() != kRopePoints) previous = points;
    if (!freeEnd) {
        // The wanted length is the distance plus 7 % and 26 px: for 100 px it is 133. With dt at
        // 1/60 and a rope of length 100 the rate is 0.5, so this call reaches 116.5. A free end
        // skips this and keeps the length it had.
        const float target = straight * 1.07f + 26.0f;
        const float rate = std::min((target <= length ? 8.0f : 30.0f) * dt, 1.0f);
        // The cap of 1 on the rate stops a long frame from overshooting the target. The length
        // also stays at least the straight distance, as a shorter rope could not reach both held
        // ends.
        length = std::max(straight, length + (target - length) * rate);
    }
    // A stalled frame simulates at most 1/30 s, which limits the jump, and a dt of zero still
    // advances 1/240 s.
    const float h = std::clamp(dt, 1.0f / 240.0f, 1.0f / 30.0f);
    const float g = (h / 2) * (h / 2) * kGravity;
    const float s = length / kSegments;
    const int lastFree = freeEnd ? kSegments : kSegments - 1;
    const auto pinEnds = [&] {
        points[0] = a;
        if (!freeEnd) points[kSegments] = b;
    };
    // A held end has weight 0, so its neighbour takes the whole correction; between two loose
    // points it is split evenly.
    const auto weight = [&](int i) { return i == 0 || (!freeEnd && i == kSegments) ? 0.0f : 1.0f; };

    for (int half = 0; half < 2; ++half) {
        for (int i = 1; i <= lastFree; ++i) {
            ImVec2& p = points[static_cast<size_t>(i)];
            ImVec2& q = previous[static_cast<size_t>(i)];
            // The damping applies in both half steps, so about 98 % of the speed is left after one
            // call.
            const ImVec2 velocity((p.x - q.x) * kDamping, (p.y - q.y) * kDamping);
            q = p;
            p = ImVec2(p.x + velocity.x, p.y + velocity.y + g);
        }
        for (int pass = 0; pass < kPasses; ++pass) {
            pinEnds();
            for (int j = 0; j < kSegments; ++j) {
                ImVec2& p = points[static_cast<size_t>(j)];
                ImVec2& q = points[static_cast<size_t>(j + 1)];
                const ImVec2 d(q.x - p.x, q.y - p.y);
                const float len = std::sqrt(d.x * d.x + d.y * d.y);
                if (len <= s || len < 0.0001f) continue;
                // The share of the segment that is too long: with s = 10 and len = 12.5, c is 0.2
                // and two loose points move 1.25 px each towards one another.
                const float c = 1 - s / len;
                const float wp = weight(j), wq = weight(j + 1);
                if (wp + wq <= 0) continue;
                p.x += d.x * c * wp / (wp + wq);
                p.y += d.y * c * wp / (wp + wq);
                q.x -= d.x * c * wq / (wp + wq);
                q.y -= d.y * c * wq / (wp + wq);
            }
        }
        pinEnds();
    }
}

void VideoMode::stepRope(ImVec2 anchor, ImVec2 end, bool freeEnd, float dt) {
    stepRopePoints(timelineWindow.ropePoints, timelineWindow.ropePrev, timelineWindow.ropeLength, anchor, end, freeEnd,
                   dt);
}

void VideoMode::drawRope(ImDrawList* list, float alpha) {
    if (timelineWindow.ropePoints.size() < 2) return;
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    const int count = static_cast<int>(timelineWindow.ropePoints.size());
    std::vector<ImVec2> shifted(timelineWindow.ropePoints);
    for (ImVec2& p : shifted) p = ImVec2(p.x + 2, p.y + 3);
    list->AddPolyline(shifted.data(), count, IM_COL32(0, 0, 0, static_cast<int>(alpha * 90)), ImDrawFlags_None, 5.0f);
    // The rope colour's own alpha is scaled rather than replaced, so 0xFF at half fade becomes
    // 127.
    const ImU32 body = (timelineWindow.ropeColour & 0x00FFFFFFu) |
                       (static_cast<ImU32>(static_cast<float>(timelineWindow.ropeColour >> 24) * a) << 24);
    list->AddPolyline(timelineWindow.ropePoints.data(), count, body, ImDrawFlags_None, 3.6f);
    // The shadow's vertices are already in the draw list, so its buffer can be refilled for the
    // highlight.
    for (size_t i = 0; i < shifted.size(); ++i)
        shifted[i] = ImVec2(timelineWindow.ropePoints[i].x - 0.6f, timelineWindow.ropePoints[i].y - 1);
    list->AddPolyline(shifted.data(), count, IM_COL32(255, 255, 255, static_cast<int>(alpha * 70)), ImDrawFlags_None,
                      1.0f);
    list->AddCircleFilled(timelineWindow.ropePoints.front(), 4.0f, body);
    const ImVec2 knob = timelineWindow.ropePoints.back();
    list->AddCircleFilled(knob, 6.5f, IM_COL32(20, 20, 20, static_cast<int>(alpha * 230)));
    list->AddCircleFilled(knob, 5.0f, body);
    list->AddCircle(knob, 6.5f, IM_COL32(255, 255, 255, static_cast<int>(alpha * 210)), 0, 1.3f);
}
