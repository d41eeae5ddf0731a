#pragma once
// The run of the point tracker in progress and its per-frame arithmetic: the
// starting templates, the adapting template, the velocity prediction and the
// loss threshold. Fetching frames and writing samples into the clip is the
// editor's part.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline/clip_key.h"

namespace tracking {

// A frame whose worst point scores below this loses the track.
inline constexpr float kLostScore = 0.35f;

// Points A to D used by each tracker mode (0 one, 1 two, 2 four corners).
int32_t trackerPointCount(int32_t mode);

}  // namespace tracking

struct TrackerState {
    bool running = false;
    int32_t clipId = 0;
    int32_t direction = 1;   // +1 forward, -1 backward
    int32_t pointCount = 1;  // 1, 2 or 4
    int64_t frame = 0;       // last frame tracked, clip-local
    int64_t endFrame = 0;    // 0 backward, clip length - 1 forward
    int32_t workW = 0, workH = 0;
    std::array<std::vector<float>, 4> refTemplates;
    std::array<std::vector<float>, 4> curTemplates;
    std::array<float, 4> posX{}, posY{};  // working pixels
    std::array<float, 4> velX{}, velY{};  // predicted motion per frame
    int32_t trackedFrames = 0;
    std::string status;

    // Back to the defaults from `running` to `trackedFrames`; the status stays.
    void resetRun();
};

namespace tracking {

// Places the points at fractions (x, y) of a w x h frame and takes the
// reference and current templates of the first pointCount of them.
void placePoints(TrackerState& state, const std::vector<float>& planes, int w, int h,
                 const std::array<float, 4>& x, const std::array<float, 4>& y, float side);

struct FrameTrack {
    bool lost = false;
    float score = 1;  // the lowest point score
    int worst = 0;    // the first point with that score
    std::array<float, 4> x{}, y{}, scores{};  // new positions in working pixels
};

// Matches every point on a new frame. Unless the frame is lost the points
// move there, their velocities and current templates follow; a lost frame
// leaves the state as it was.
FrameTrack trackFrame(TrackerState& state, const std::vector<float>& planes, int w, int h, float side,
                      float radius);

// The sample of the state's positions on a w x h frame.
TrackSample sampleFromState(const TrackerState& state, int64_t frame, int w, int h, float score);

}  // namespace tracking
