// The frame decoder and its cache.
#include "media/frame_decoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "media/media_path.h"
#include "media/tool_discovery.h"

namespace {

// Odd sizes lose one pixel, so 1081 becomes 1080; 1, zero and negative sizes all end up as 2.
int32_t evenSize(int v) {
    return std::max(2, v - (v % 2 != 0 ? 1 : 0));
}

// How many frames after the wanted one playback reads ahead.
constexpr int kReadAhead = 12;

}  // namespace

std::string colorMatrixSuffix(const MediaInfo& info) {
    const bool untagged = info.colorSpace.empty() || info.colorSpace == "unknown";
    // Either side is enough, so an untagged 1280x540 source counts as HD. The leading colon lets
    // the caller append the text straight after the scale filter's last option.
    if (untagged && (info.height >= 720 || info.width >= 1280)) return ":in_color_matrix=bt709";
    return {};
}

std::vector<std::string> frameDecoderArguments(const std::string& ffmpeg, const std::string& mediaPath,
                                               const MediaInfo& info, int outWidth, int outHeight, bool preview,
                                               bool hwDecode, int64_t seekFrame) {
    char filter[512];
    const std::string suffix = colorMatrixSuffix(info);
    if (info.isStill) {
        std::snprintf(filter, sizeof filter, "scale=%d:%d:flags=bicubic%s", outWidth, outHeight, suffix.c_str());
    } else {
        // Timestamps restart at zero after a seek and are then resampled to a constant rate. That
        // makes the first picture out the one sought and each later one the next number, which is
        // how run() numbers frames by counting alone.
        std::snprintf(filter, sizeof filter, "setpts=PTS-STARTPTS,fps=%d/%d,scale=%d:%d:flags=%s%s", info.fpsNum,
                      info.fpsDen, outWidth, outHeight, preview ? "bilinear" : "bicubic", suffix.c_str());
    }
    std::vector<std::string> args = {ffmpeg, "-nostdin", "-hide_banner", "-v", "error"};
    if (hwDecode && !info.isStill) {
        args.push_back("-hwaccel");
        args.push_back("auto");
    }
    // The seek stands before "-i", so ffmpeg applies it to the input and need not decode from the
    // start.
    if (!info.isStill && seekFrame > 0) {
        const double fps = info.fpsDen == 0 ? 25.0 : static_cast<double>(info.fpsNum) / info.fpsDen;
        char seconds[64];
        // Aiming half a frame early keeps rounding from skipping the wanted picture. Frame 100 at
        // 25 fps starts at 4.00 s and frame 99 at 3.96 s; the seek goes to 99.5 / 25 = 3.98 s,
        // between the two.
        std::snprintf(seconds, sizeof seconds, "%.6f", (static_cast<double>(seekFrame) - 0.5) / fps);
        args.push_back("-ss");
        args.push_back(seconds);
    }
    // These are input options as well and take effect only when placed before "-i".
    if (info.isStill)
        for (std::string& option : stillInputOptions(mediaPath)) args.push_back(std::move(option));
    args.push_back("-i");
    args.push_back(mediaPath);
    for (const char* a : {"-map", "0:v:0", "-vf"}) args.push_back(a);
    args.push_back(filter);
    for (const char* a : {"-pix_fmt", "rgba", "-an", "-sn", "-f", "rawvideo"}) args.push_back(a);
    if (info.isStill) {
        args.push_back("-frames:v");
        args.push_back("1");
    }
    // Raw video has no headers, so the reader finds frame borders purely by counting width *
    // height * 4 bytes.
    args.push_back("pipe:1");
    return args;
}

FrameDecoder::FrameDecoder(const MediaInfo& source, int width, int height, uint64_t memoryBudgetBytes,
                           bool previewDecoder)
    : info(source), outWidth(evenSize(width)), outHeight(evenSize(height)), preview(previewDecoder) {
    const uint64_t frameBytes = static_cast<uint64_t>(outWidth) * static_cast<uint64_t>(outHeight) * 4u;
    // At 1920x1080 a frame takes 8294400 bytes, so a budget of 268435456 bytes gives 32 frames.
    // The lower bound of 6 wins over a smaller budget, which is then exceeded.
    capacity = std::clamp<uint64_t>(memoryBudgetBytes / (frameBytes == 0 ? 1 : frameBytes), 6, 240);
    pool->limit = static_cast<size_t>(capacity);
    // Hardware decoding is tried for large pictures or the listed codecs: 3840x2160 passes on
    // size, 1920x1080 only by its codec. run() turns it off again if a hardware run delivers
    // nothing.
    hwDecode = !info.isStill && (static_cast<int64_t>(info.width) * info.height > 3686400 || info.videoCodec == "hevc" ||
                                 info.videoCodec == "av1" || info.videoCodec == "vp9" || info.videoCodec == "prores");
    errPath = tempFilePath("dec_err.txt");
    // The thread starts last, in the body rather than the initializer list, because run() uses the
    // fields set above and also members declared after `thread`, such as the pool.
    thread = std::thread([this] { run(); });
}

FrameDecoder::~FrameDecoder() {
    {
        // Setting the flag under the mutex means the decode thread either sees it before it waits
        // or is already waiting when the notification comes; otherwise the wake-up could be lost
        // and join() would hang.
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    frameReady.notify_all();
    // Ending the child ends a blocked read; its pipes are closed only after the
    // thread that reads them has been joined.
    proc.terminate();
    if (thread.joinable()) thread.join();
    proc.kill();
    if (!errPath.empty()) ::unlink(errPath.c_str());
}

double FrameDecoder::fps() const {
    return info.fpsDen == 0 ? 25.0 : static_cast<double>(info.fpsNum) / info.fpsDen;
}

std::string FrameDecoder::errorText() {
    std::lock_guard<std::mutex> lock(mutex);
    return error;
}

// Once a short read has set endFrame, it lowers the probed count: with 100 frames probed and
// endFrame 97, a request for 99 becomes 96. A still has only frame 0. Call with `mutex` held.
int64_t FrameDecoder::clampLocked(int64_t frame) const {
    if (info.isStill) return 0;
    int64_t last = info.frameCount > 0 ? info.frameCount - 1 : 0;
    if (endFrame > 0) last = std::min(last, endFrame - 1);
    return std::clamp<int64_t>(frame, 0, std::max<int64_t>(last, 0));
}

FramePtr FrameDecoder::peekFrame(int64_t frame) {
    std::lock_guard<std::mutex> lock(mutex);
    const int64_t f = clampLocked(frame);
    // The decode thread is woken only when the target changes, so polling for the same frame costs
    // no wake-ups. The caller shares ownership of the result, which therefore outlives its
    // eviction from the cache.
    if (f != wanted) {
        wanted = f;
        wake.notify_all();
    }
    const auto found = frames.find(f);
    return found == frames.end() ? nullptr : found->second;
}

FramePtr FrameDecoder::getFrame(int64_t frame, int timeoutMs) {
    // peekFrame() also sets `wanted`, without which the wait below could be for a frame nobody
    // decodes. It releases the mutex before returning, so the clamp and the lookup are done again
    // under the new lock.
    if (FramePtr cached = peekFrame(frame)) return cached;
    std::unique_lock<std::mutex> lock(mutex);
    const int64_t f = clampLocked(frame);
    const auto now = std::chrono::steady_clock::now();
    // With no positive timeout the deadline stays at the present moment, and wait_until() just
    // tests the condition and returns.
    auto deadline = now;
    if (timeoutMs > 0) {
        const auto limit = std::chrono::milliseconds(timeoutMs);
        deadline = (std::chrono::steady_clock::time_point::max() - now > limit) ? now + limit
                                                                                : std::chrono::steady_clock::time_point::max();
    }
    // Besides the frame itself, an error, shutdown or a newly found end of stream ends the wait,
    // since the frame will not come after any of them.
    frameReady.wait_until(lock, deadline, [&] {
        return frames.count(f) != 0 || !error.empty() || stopping || (endFrame > 0 && f >= endFrame);
    });
    const auto found = frames.find(f);
    if (found != frames.end()) return found->second;
    // `f` was clamped before the wait, so it can lie past an end discovered during it. The highest
    // cached frame then stands in for it.
    if (!frames.empty() && endFrame > 0 && f >= endFrame) return frames.rbegin()->second;
    return nullptr;
}

FramePtr FrameDecoder::nearestFrame(int64_t frame) {
    std::lock_guard<std::mutex> lock(mutex);
    if (frames.empty()) return nullptr;
    // upper_bound() finds the first frame above the request, so its predecessor is at or below it.
    // With 10, 12 and 15 cached, 14 gives 12 and 5 gives 10. `wanted` stays as it is, so this call
    // does not steer decoding.
    auto above = frames.upper_bound(frame);
    if (above == frames.begin()) return above->second;
    return std::prev(above)->second;
}

void FrameDecoder::setPlayback(bool isPlaying, int playDirection) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        playing = isPlaying;
        // A direction of 0 counts as forwards, leaving only 1 or -1 for the arithmetic in the
        // other methods.
        direction = playDirection < 0 ? -1 : 1;
    }
    wake.notify_all();
}

// Decides whether run() sleeps. The wanted frame comes first; only when it is cached and playback
// is on does the first gap within the read-ahead count. A recorded error ends all work, and
// `wanted` is -1 until the first request.
bool FrameDecoder::hasWorkLocked() const {
    if (wanted < 0 || !error.empty()) return false;
    if (frames.count(wanted) == 0) return endFrame <= 0 || wanted < endFrame;
    if (!playing || info.isStill) return false;
    for (int i = 1; i <= kReadAhead; ++i) {
        const int64_t f = wanted + direction * i;
        if (f < 0 || (endFrame > 0 && f >= endFrame) || f >= info.frameCount) return false;
        if (frames.count(f) == 0) return keepsLocked(f);
    }
    return false;
}

// Whether a frame read now would stay in the cache. Read-ahead stops at the
// first frame that eviction would drop again at once: reading it would waste
// a frame's decode, and the gap it leaves would force a restart of ffmpeg.
bool FrameDecoder::keepsLocked(int64_t frame) const {
    // This plays through one step of evictLocked() as if the frame were already in the cache, so
    // weights and tie-break must match there. Playing forwards at 100 with 97 to 109 filling the
    // cache, frame 110 is kept: 3 * 4 = 12 is not below 10. With 98 as the lowest, 8 is below 10
    // and 110 would be dropped.
    if (frames.size() < capacity || frames.count(frame) != 0) return true;
    const int64_t centre = wanted >= 0 ? wanted : frame;
    const int64_t low = std::min(frames.begin()->first, frame);
    const int64_t high = std::max(frames.rbegin()->first, frame);
    int64_t dLow = std::llabs(low - centre), dHigh = std::llabs(high - centre);
    if (direction == 1 && low < centre) dLow *= 4;
    if (direction == -1 && high > centre) dHigh *= 4;
    return (dLow < dHigh ? high : low) != frame;
}

void FrameDecoder::evictLocked(int64_t centre) {
    // The map is sorted, so its two ends are the only candidates for the farthest frame. On equal
    // distances the lower end goes.
    while (frames.size() > capacity) {
        const int64_t low = frames.begin()->first;
        const int64_t high = frames.rbegin()->first;
        int64_t dLow = std::llabs(low - centre);
        int64_t dHigh = std::llabs(high - centre);
        if (direction == 1 && low < centre) dLow *= 4;  // behind the play direction
        if (direction == -1 && high > centre) dHigh *= 4;
        // The frame's buffer goes back to the pool once its last holder lets go.
        frames.erase(dLow < dHigh ? std::prev(frames.end()) : frames.begin());
    }
}

int64_t FrameDecoder::sharedReach() const {
    // One stream hops between the two only while the leader's read-ahead
    // stays within the distance it reads on instead of seeking; and the
    // cache must hold the span with the leader's read-ahead (up to two of
    // them) and the frames behind the follower that eviction, weighing them
    // four times, leaves: (d + 2r) * 5 / 4 frames. A frame apart (the two
    // pieces of a cut meeting in a dissolve, rounded apart) always shares.
    const int64_t readOn = keepWindow() - kReadAhead;
    const int64_t held = static_cast<int64_t>(capacity) * 4 / 5 - 2 * kReadAhead;
    // At 25 fps the window is 50, so readOn is 38. A capacity of 80 gives held = 64 - 24 = 40 and
    // a reach of 38; a capacity of 32 gives 25 - 24 = 1.
    return std::max<int64_t>(1, std::min(readOn, held));
}

// The product is cut to a whole number: 24 fps gives 48, 30000/1001 gives 59 and 60 fps gives 120.
int64_t FrameDecoder::keepWindow() const { return static_cast<int64_t>(std::max(2.0 * fps(), 48.0)); }

std::vector<uint8_t> FrameBufferPool::take(size_t bytes) {
    std::vector<uint8_t> buffer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!spare.empty()) {
            buffer = std::move(spare.back());
            spare.pop_back();
        }
        if (buffer.size() != bytes) ++fresh;
    }
    // A new buffer is allocated and zeroed here, outside the lock, so threads giving buffers back
    // are not held up by it.
    buffer.resize(bytes);  // a reused buffer already has the size: nothing is written
    return buffer;
}

void FrameBufferPool::give(std::vector<uint8_t>&& buffer) {
    std::lock_guard<std::mutex> lock(mutex);
    // When the pool is full the buffer is not moved from; it stays in its frame and is freed with
    // it.
    if (spare.size() < limit && !buffer.empty()) spare.push_back(std::move(buffer));
}

std::shared_ptr<DecodedFrame> FrameDecoder::makeFrame(int64_t index, size_t bytes) {
    const std::weak_ptr<FrameBufferPool> home = pool;
    // The deleter runs on whichever thread drops the last reference, possibly inside evictLocked()
    // with the decoder's mutex held. The pool has a mutex of its own and never takes the
    // decoder's, so the locking order stays one way. The weak pointer lets a frame outlive the
    // decoder.
    std::shared_ptr<DecodedFrame> frame(new DecodedFrame, [home](DecodedFrame* f) {
        if (const auto p = home.lock()) p->give(std::move(f->pixels));
        delete f;
    });
    frame->frame = index;
    frame->width = outWidth;
    frame->height = outHeight;
    frame->pixels = pool->take(bytes);
    return frame;
}

// Call without `mutex`, which is taken inside for short stretches. Success sets streamPos to the
// sought frame, the number run() gives to the first picture read. Failure fills `error`, after
// which hasWorkLocked() reports no more work.
bool FrameDecoder::startFfmpeg(int64_t seekFrame) {
    proc.kill();
    streamOpen = false;
    const std::string ffmpeg = findTool("ffmpeg");
    std::string failure;
    std::string mediaPath;
    if (ffmpeg.empty()) {
        failure = "ffmpeg not found";
    } else if (checkMediaPath(info.path, mediaPath, failure)) {
        bool hw = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            hw = hwDecode;
        }
        const auto args =
            frameDecoderArguments(ffmpeg, mediaPath, info, outWidth, outHeight, preview, hw, seekFrame);
        if (proc.start(args, false, true, errPath, failure)) {
            std::lock_guard<std::mutex> lock(mutex);
            if (hasRun) ++seekRestarts;
            hasRun = true;
            streamPos = runStart = seekFrame;
            streamOpen = true;
            return true;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    error = failure;
    return false;
}

// Each round picks a target under the lock, releases it for the slow work with ffmpeg, and takes
// it again before the next round. Requests arriving meanwhile only change `wanted`, which the
// reading loop looks at after every frame.
void FrameDecoder::run() {
    const size_t frameBytes = static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * 4u;
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (!hasWorkLocked()) {
            // A spurious wake-up does no harm, as the loop tests for work again.
            wake.wait(lock);
            continue;
        }
        const int64_t W = wanted;
        const bool play = playing;
        const int D = direction;
        int64_t T = W;
        // When the wanted frame is already cached, the target is the first gap in the play
        // direction, the same one hasWorkLocked() found under this lock.
        if (!info.isStill && play && frames.count(W) != 0) {
            for (int i = 1; i <= kReadAhead; ++i) {
                const int64_t f = W + D * i;
                if (f < 0) break;
                if (frames.count(f) == 0) {
                    T = f;
                    break;
                }
            }
        }
        const int64_t S = streamPos;
        // Backward play and short steps back get a run-up: going from 100 to 99 does, while a jump
        // from 100 to 70 is a plain seek.
        const bool preRoll = D < 0 || (lastRequest >= 0 && W < lastRequest && lastRequest - W < 30);
        lastRequest = W;
        lock.unlock();

        if (info.isStill) {
            if (!startFfmpeg(0)) {
                frameReady.notify_all();
                lock.lock();
                continue;
            }
            auto image = std::make_shared<DecodedFrame>();
            image->frame = 0;
            image->width = outWidth;
            image->height = outHeight;
            image->pixels.resize(frameBytes);
            const size_t got = proc.read(image->pixels.data(), frameBytes);
            proc.wait();
            streamOpen = false;
            lock.lock();
            // Success caches frame 0 and failure sets `error`; either way hasWorkLocked() turns
            // false, so a still is decoded once.
            if (got == frameBytes)
                frames[0] = std::move(image);
            else if (!stopping)
                error = "could not decode image";
            frameReady.notify_all();
            continue;
        }

        // Starting early fills the cache with the frames that the next backward steps will ask
        // for. With T = 100 and a capacity of 32, reading starts at 84.
        const int64_t seekFrame = preRoll ? std::max<int64_t>(0, T - std::min<int64_t>(capacity / 2, 24)) : T;
        // The pipe only runs forwards, so a target behind S needs a new run. One slightly ahead is
        // cheaper to read up to: at 25 fps with S = 200, frame 250 is read on to and 251 is
        // sought.
        if (!(streamOpen && T >= S && T - S <= keepWindow())) {
            if (!startFfmpeg(seekFrame)) {
                frameReady.notify_all();
                lock.lock();
                continue;
            }
        }
        const int64_t goal = T + ((!preRoll && play) ? kReadAhead : 0);

        for (;;) {
            lock.lock();
            if (stopping) return;
            const int64_t pos = streamPos;
            // Frames up to the target must be read even if they are soon evicted, because the pipe
            // cannot skip them. Past the target, reading stops where eviction would throw the
            // frame away.
            const bool worthReading = pos <= T || keepsLocked(pos);
            lock.unlock();
            if (pos > goal || !worthReading) break;

            auto frame = makeFrame(pos, frameBytes);
            // This blocking read runs without the lock, so peekFrame() and nearestFrame() do not
            // wait for ffmpeg.
            const size_t got = proc.read(frame->pixels.data(), frameBytes);
            if (got == frameBytes) {
                lock.lock();
                frames[pos] = std::move(frame);
                streamPos = pos + 1;
                evictLocked(wanted >= 0 ? wanted : pos);
                frameReady.notify_all();
                // If the request has moved far from the stream, the run to `goal` is abandoned and
                // a new target chosen. At pos 300 with a capacity of 32 that means a wanted frame
                // below 268 or above 396.
                const bool movedAway = wanted >= 0 && (wanted < pos - static_cast<int64_t>(capacity) || wanted > pos + 96);
                lock.unlock();
                if (movedAway) break;
                continue;
            }
            // Short read: the stream has ended, failed, or we are being stopped.
            proc.kill();
            streamOpen = false;
            lock.lock();
            if (stopping) return;
            // Neither `error` nor endFrame is set here, so the frame still counts as missing and
            // the next round starts ffmpeg again without hardware decoding.
            if (hwDecode && pos == runStart) {
                hwDecode = false;  // the hardware run gave nothing: software from now on
            } else {
                if (pos == 0) {
                    const std::string log = readPrivateFile(errPath);
                    error = log.empty() ? "decoder produced no frames" : log.substr(0, 400);
                }
                // Frames count from 0, so the index that could not be read is the frame count: 0
                // to 96 read and 97 short gives 97. At least 1 is stored because values of 0 or
                // less mean that the end is unknown.
                endFrame = std::max<int64_t>(1, pos);
            }
            frameReady.notify_all();
            lock.unlock();
            break;
        }
        // Each break above leaves the mutex released, while the outer loop tests its condition
        // with it held.
        lock.lock();
    }
}
