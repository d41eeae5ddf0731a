// The frame decoder: raw RGBA frames of one video (or still picture) at one
// output size, streamed from an ffmpeg child on a thread of its own into a
// bounded cache, with read-ahead in playback, pre-roll for backward steps and
// restarts at seeks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/media_probe.h"
#include "media/process.h"

// One decoded picture; made once by the decode thread and never changed.
struct DecodedFrame {
    int64_t frame = 0;  // index in the source's constant-rate frame numbering (0 for a still)
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, R G B A, top row first
};

using FramePtr = std::shared_ptr<const DecodedFrame>;

// Pixel buffers of frames gone from a decoder's cache, kept for new frames so
// steady decoding neither maps nor faults in fresh memory for every picture. A
// frame gives its buffer back when its last holder lets it go, in the cache or
// outside it; buffers given back after the decoder has gone are freed.
struct FrameBufferPool {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> spare;
    size_t limit = 6;    // the decoder's cache bound
    uint64_t fresh = 0;  // buffers made because none was spare

    std::vector<uint8_t> take(size_t bytes);
    void give(std::vector<uint8_t>&& buffer);
};

class FrameDecoder {
public:
    // Width and height are rounded down to even numbers (at least 2); the cache
    // holds memoryBudgetBytes of frames, 6 to 240 of them. Preview decoders
    // scale with the cheaper filter.
    FrameDecoder(const MediaInfo& info, int width, int height, uint64_t memoryBudgetBytes, bool preview);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // The cached frame or null; never waits. Steers the decode thread to it.
    FramePtr peekFrame(int64_t frame);
    // Waits up to timeoutMs (0 or less: checks once) for the frame. Past a
    // known end of the stream it gives the last frame.
    FramePtr getFrame(int64_t frame, int timeoutMs);
    // The cached frame closest at or below `frame` (else the lowest); never waits.
    FramePtr nearestFrame(int64_t frame);
    // Playing state and direction (negative: backwards) for read-ahead.
    void setPlayback(bool playing, int direction);
    // Frames per second of the source (25 when its rate has no denominator).
    double fps() const;
    // The error text under the lock; not empty once the decoder has given up.
    std::string errorText();
    // Drops cache ends, farthest from `centre` first (frames behind the play
    // direction count four times as far), until the cache fits. Call with `mutex` held.
    void evictLocked(int64_t centre);
    // How far apart two callers' frames may lie while both advance together
    // and are still served from this one stream without a restart.
    int64_t sharedReach() const;
    // How far ahead of the running stream a wanted frame is read on to
    // instead of sought: two seconds of frames, at least 48.
    int64_t keepWindow() const;

    // ---- state, in order; `mutex` guards everything from `frames` to `error` ----
    const MediaInfo info;
    int32_t outWidth = 2, outHeight = 2;
    uint64_t capacity = 6;
    std::mutex mutex;
    std::condition_variable wake;        // the decode thread waits here for work
    std::condition_variable frameReady;  // getFrame() waits here
    std::map<int64_t, std::shared_ptr<DecodedFrame>> frames;  // handed out as FramePtr only
    int64_t wanted = -1;
    int64_t streamPos = 0;  // next frame the running ffmpeg delivers
    int64_t endFrame = -1;  // real frame count once a read came up short
    int64_t lastRequest = -1;
    bool playing = false;
    int direction = 1;
    bool stopping = false;
    const bool preview;
    bool hwDecode = false;
    int64_t runStart = 0;
    std::string error;
    uint64_t seekRestarts = 0;  // runs of ffmpeg started after the first, each at a seek
    std::string errPath;  // ffmpeg's standard error, reused by every run
    Process proc;         // owned by the decode thread
    std::thread thread;

private:
    void run();
    bool startFfmpeg(int64_t seekFrame);
    bool hasWorkLocked() const;
    bool keepsLocked(int64_t frame) const;
    int64_t clampLocked(int64_t frame) const;
    std::shared_ptr<DecodedFrame> makeFrame(int64_t frame, size_t bytes);
    bool streamOpen = false;  // decode thread only
    bool hasRun = false;      // decode thread only: an ffmpeg run has started before

public:
    const std::shared_ptr<FrameBufferPool> pool = std::make_shared<FrameBufferPool>();
};

// ":in_color_matrix=bt709" for untagged HD-sized sources, else empty.
std::string colorMatrixSuffix(const MediaInfo& info);
// The ffmpeg argument list of one decoding run from seekFrame.
std::vector<std::string> frameDecoderArguments(const std::string& ffmpeg, const std::string& mediaPath,
                                               const MediaInfo& info, int outWidth, int outHeight, bool preview,
                                               bool hwDecode, int64_t seekFrame);
