/*
 * Follows up to four points from frame to frame by template matching. placePoints sets the
 * positions and templates, then each trackFrame call searches near the predicted positions and
 * either moves the state on or reports a loss, and sampleFromState turns positions into fractions.
 * All of it works on one TrackerState in working pixels, so every call of a run needs the same
 * frame size.
 */
#include "gfx_ui/tracking/tracker_state.h"

#include "gfx_ui/tracking/patch_match.h"

void TrackerState::resetRun() {
    // The status is moved out first because the assignment below replaces every member.
    std::string keep = std::move(status);
    *this = TrackerState{};
    status = std::move(keep);
}

namespace tracking {

// Any mode other than 1 or 2 counts as a single point.
int32_t trackerPointCount(int32_t mode) { return mode == 2 ? 4 : mode == 1 ? 2 : 1; }

void placePoints(TrackerState& state, const std::vector<float>& planes, int w, int h,
                 const std::array<float, 4>& x, const std::array<float, 4>& y, float side) {
    for (int i = 0; i < 4; ++i) {
        state.posX[static_cast<size_t>(i)] = static_cast<float>(w) * x[static_cast<size_t>(i)];
        state.posY[static_cast<size_t>(i)] = static_cast<float>(h) * y[static_cast<size_t>(i)];
        // Positions are set for all four points, but templates only for those being tracked.
        if (i >= state.pointCount) continue;
        samplePatch(planes, w, h, state.posX[static_cast<size_t>(i)], state.posY[static_cast<size_t>(i)], side,
                    state.refTemplates[static_cast<size_t>(i)]);
        state.curTemplates[static_cast<size_t>(i)] = state.refTemplates[static_cast<size_t>(i)];
    }
}

FrameTrack trackFrame(TrackerState& state, const std::vector<float>& planes, int w, int h, float side,
                      float radius) {
    FrameTrack out;
    out.x = state.posX;
    out.y = state.posY;
    const int count = state.pointCount < 1 ? 1 : state.pointCount > 4 ? 4 : state.pointCount;
    for (int k = 0; k < count; ++k) {
        const size_t i = static_cast<size_t>(k);
        // The fixed reference template and the latest one are blended, so the search uses both the
        // starting look and recent changes.
        const std::vector<float> templ = blendTemplates(state.refTemplates[i], state.curTemplates[i]);
        const PointMatch m = searchPoint(planes, w, h, templ, state.posX[i] + state.velX[i],
                                         state.posY[i] + state.velY[i], side, radius);
        out.x[i] = m.x;
        out.y[i] = m.y;
        out.scores[i] = m.score;
        // The first point always replaces the default score of 1; the strict comparison then keeps
        // the earliest point on a tie.
        if (k == 0 || m.score < out.score) {
            out.score = m.score;
            out.worst = k;
        }
    }
    // This return must come before the update loop, which is what keeps positions, velocities and
    // templates intact on a loss.
    if (out.score < kLostScore) {
        out.lost = true;
        return out;
    }
    for (int k = 0; k < count; ++k) {
        const size_t i = static_cast<size_t>(k);
        // Velocity needs the old position, so it is taken before posX is overwritten. A move from
        // 100 to 110 gives 6, and the next search centres on 116.
        state.velX[i] = 0.6f * (out.x[i] - state.posX[i]);
        state.velY[i] = 0.6f * (out.y[i] - state.posY[i]);
        state.posX[i] = out.x[i];
        state.posY[i] = out.y[i];
        samplePatch(planes, w, h, out.x[i], out.y[i], side, state.curTemplates[i]);
    }
    return out;
}

TrackSample sampleFromState(const TrackerState& state, int64_t frame, int w, int h, float score) {
    TrackSample s;
    s.frame = frame;
    for (size_t i = 0; i < 4; ++i) {
        s.x[i] = state.posX[i] / static_cast<float>(w);
        s.y[i] = state.posY[i] / static_cast<float>(h);
    }
    s.score = score;
    return s;
}

}  // namespace tracking
