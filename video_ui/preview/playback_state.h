// The transport and the preview's own state, kept for the run and never
// written to a file: the playhead last drawn and last drawn settled, the
// pictures drawn, whether and how playback runs (speed, loop, In/Out range)
// with the clock's leftover part of a frame, and the preview's redraw flag,
// its wait for frames still decoding, its size divisor and missing media.
#pragma once

#include <cstdint>

struct PlaybackState {
    int64_t lastRenderedPlayhead = -1;  // -1 forces a render
    int64_t lastSettledPlayhead = -1;   // the last drawn with every frame final (asked for, or none to come)
    int64_t previewPictures = 0;        // preview pictures drawn, for tests and benchmarks
    bool playing = false;
    int playSpeed = 1;  // signed: 2 twice as fast, negative backwards
    bool loopPlayback = false;
    bool playInOut = false;
    double playFraction = 0;     // part of a frame accumulated by the clock
    int64_t lastUpdateTime = 0;  // steady clock, nanoseconds
    bool previewDirty = true;
    bool awaitingFrames = false;
    int previewDiv = 2;
    bool previewMissing = false;
};
