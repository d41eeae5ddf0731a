// Audio sources and playback.
#include "media/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <SDL.h>

#include "media/media_path.h"
#include "media/tool_discovery.h"

namespace {

constexpr double kMaxSeconds = 43200.0;          // 12 hours
constexpr double kMaxInMemorySeconds = 1800.0;   // longer files give waveforms only
constexpr uint64_t kMemoryBudget = 734003200u;   // 700 MiB of preview sound
// 200 ms, or 20 whole peak buckets, so each chunk in decodeAudioSource starts on a bucket
// boundary.
constexpr int kChunkFrames = 9600;
constexpr double kDeclick = 0.004;               // seconds of ramp at clip edges

// Runs on SDL's audio thread. `len` counts bytes and a stereo 16-bit frame takes 4, so 4096 bytes
// are 1024 frames.
void audioCallback(void* user, Uint8* stream, int len) {
    static_cast<AudioEngine*>(user)->mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace

// The two added seconds leave room for sound that runs past the stated duration. 10 s gives 12 s,
// or 576000 frames; 0 gives 2 s and -5 the minimum of 1 s.
int64_t audioCapacityFrames(double durationSeconds) {
    const double a = std::clamp(durationSeconds + 2.0, 1.0, kMaxSeconds);
    return static_cast<int64_t>(std::ceil(a * kAudioRate));
}

// The tanh part starts with slope 1, so the curve has no kink at 0.7. Results stay within -1..1,
// which mix needs for its 16-bit output; 1.0 becomes about 0.93.
float softClip(float x) {
    const float m = std::fabs(x);
    if (m <= 0.7f) return x;
    const float y = 0.7f + 0.3f * std::tanh((m - 0.7f) / 0.3f);
    return x < 0 ? -y : y;
}

// Uses only whole decoded buckets, which the decode thread no longer writes. The clamps keep at
// least one bucket in the span. A 60 s span covers 6000 buckets and visits every 93rd, so a short
// peak between two visited ones can be missed.
float AudioSource::peakBetween(double t0, double t1) const {
    const int64_t n = decodedFrames.load() / kPeakBucketFrames;
    if (n <= 0) return 0.0f;
    const int64_t b0 = std::clamp<int64_t>(static_cast<int64_t>(std::floor(t0 * kAudioRate / kPeakBucketFrames)), 0, n - 1);
    const int64_t b1 = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(t1 * kAudioRate / kPeakBucketFrames)), b0 + 1, n);
    const int64_t step = std::max<int64_t>(1, (b1 - b0) / 64);
    float peak = 0.0f;
    for (int64_t b = b0; b < b1 && b < static_cast<int64_t>(peaks.size()); b += step) peak = std::max(peak, peaks[b]);
    return peak;
}

// The shared pointers keep source and control alive until the thread returns. Each return goes
// through `finish`, which sets `failed` before `ready`, so whoever sees `ready` can rely on
// `failed`.
void decodeAudioSource(std::shared_ptr<AudioSource> source, std::shared_ptr<AudioDecodeControl> control) {
    auto finish = [&](int64_t decoded) {
        if (decoded == 0) source->failed = true;
        source->ready = true;
    };
    const std::string ffmpeg = findTool("ffmpeg");
    std::string file, failure;
    if (ffmpeg.empty() || !checkMediaPath(source->path, file, failure)) return finish(0);
    Process& proc = control->proc;
    // Rate, channel count and sample format must agree with kAudioRate and the 4-byte frames
    // assumed below.
    if (!proc.start({ffmpeg, "-v", "error", "-nostdin", "-i", file, "-vn", "-sn", "-ac", "2", "-ar", "48000", "-f",
                     "s16le", "pipe:1"},
                    false, true, "", failure))
        return finish(0);
    // A cancel that came while the child was starting found nothing to end.
    if (control->cancel) proc.terminate();

    std::vector<int16_t> chunk(kChunkFrames * 2);
    int64_t m = 0;
    while (!control->cancel) {
        if (m >= source->capacityFrames) break;
        // Asking past the capacity would overrun `samples`. A read shorter than asked is taken as
        // the end of the sound.
        const int64_t ask = std::min<int64_t>(source->capacityFrames - m, kChunkFrames);
        const size_t bytes = proc.read(chunk.data(), static_cast<size_t>(ask) * 4);
        if (bytes < 4) break;
        const int64_t got = static_cast<int64_t>(bytes / 4);
        if (source->inMemory) std::copy(chunk.begin(), chunk.begin() + got * 2, source->samples.begin() + m * 2);
        for (int64_t run = 0; run < got; run += kPeakBucketFrames) {
            const int64_t runEnd = std::min<int64_t>(got, run + kPeakBucketFrames);
            // An int, because the magnitude of -32768 does not fit 16 bits; the division turns it
            // into exactly 1.0.
            int peak = 0;
            for (int64_t i = run * 2; i < runEnd * 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(chunk[i])));
            const int64_t index = (run + m) / kPeakBucketFrames;
            if (index < static_cast<int64_t>(source->peaks.size()))
                source->peaks[index] = std::max(source->peaks[index], static_cast<float>(peak) / 32768.0f);
        }
        m += got;
        // Published after the samples and peaks are written: mix and peakBetween load this count
        // first and read nothing beyond it.
        source->decodedFrames = m;
        if (got < ask) break;
    }
    proc.kill();
    finish(m);
}

AudioEngine::~AudioEngine() {
    close();
}

// Returns while a thread still decodes. A known path gives the existing source, whatever its
// state, and the duration is then ignored. `capacityFrames` and `inMemory` are not atomic, so they
// are settled before the thread starts and must not change afterwards.
std::shared_ptr<AudioSource> AudioEngine::loadSource(const std::string& path, double durationSeconds) {
    if (auto found = findSource(path)) return found;
    auto source = std::make_shared<AudioSource>();
    source->path = path;
    source->capacityFrames = audioCapacityFrames(durationSeconds);
    const double a = std::clamp(durationSeconds + 2.0, 1.0, kMaxSeconds);
    const uint64_t bytes = static_cast<uint64_t>(source->capacityFrames) * 4u;
    // A source at the 1800 s limit takes 345.6 MB, so two fit the budget and a third gives a
    // waveform only.
    source->inMemory = a <= kMaxInMemorySeconds && bytesInMemory + bytes <= kMemoryBudget;
    try {
        if (source->inMemory) source->samples.assign(static_cast<size_t>(source->capacityFrames) * 2, 0);
        source->peaks.assign(static_cast<size_t>(source->capacityFrames / kPeakBucketFrames + 1), 0.0f);
    } catch (const std::bad_alloc&) {
        // Swapping gives the storage back, which clear() would keep. If the peaks cannot be
        // allocated even now, the exception reaches the caller.
        std::vector<int16_t>().swap(source->samples);
        source->inMemory = false;
        source->peaks.assign(static_cast<size_t>(source->capacityFrames / kPeakBucketFrames + 1), 0.0f);
    }
    if (source->inMemory) bytesInMemory += bytes;

    AudioSourceEntry entry;
    entry.source = source;
    entry.control = std::make_shared<AudioDecodeControl>();
    entry.thread = std::thread(decodeAudioSource, source, entry.control);
    sources.emplace(path, std::move(entry));
    return source;
}

std::shared_ptr<AudioSource> AudioEngine::findSource(const std::string& path) const {
    const auto found = sources.find(path);
    return found == sources.end() ? nullptr : found->second.source;
}

void AudioEngine::stopDecode(AudioSourceEntry& entry) {
    // Ending the child first means a read that never returns cannot hold up
    // the join (and with it the interface).
    entry.control->cancel = true;
    entry.control->proc.terminate();
    if (entry.thread.joinable()) entry.thread.join();
}

// The order matters. Schedule entries go first, under the lock, so the callback stops using the
// source. The lock is released before the join, so other clips keep sounding meanwhile. The map
// entry goes last, because its thread must be joined and its size is still needed.
void AudioEngine::releaseSource(const std::string& path) {
    const auto found = sources.find(path);
    if (found == sources.end()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::erase_if(schedule, [&](const AudioScheduleEntry& e) { return e.source == found->second.source; });
    }
    stopDecode(found->second);
    if (found->second.source->inMemory) {
        const uint64_t bytes = static_cast<uint64_t>(found->second.source->capacityFrames) * 4u;
        bytesInMemory = bytes > bytesInMemory ? 0 : bytesInMemory - bytes;
    }
    sources.erase(found);
}

// Carries over the gain each clip has reached, matched by clip id, so mix ramps from there to the
// new gain instead of jumping.
void AudioEngine::setSchedule(std::vector<AudioScheduleEntry> entries) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& entry : entries) {
        for (const auto& old : schedule) {
            if (old.clipId == entry.clipId) {
                entry.currentGain = old.currentGain;
                break;
            }
        }
    }
    schedule = std::move(entries);
}

bool AudioEngine::openDevice() {
    if (device != 0) return true;
    // After a failure, later calls give up here until close() resets the flag.
    if (deviceTried) return false;
    deviceTried = true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("No audio output: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // With 0 allowed changes SDL converts to the device's own format, so mix can rely on 16-bit
    // stereo at 48 kHz. The device starts paused.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = std::string("No audio output: ") + SDL_GetError();
        return false;
    }
    return true;
}

void AudioEngine::play(double seconds) {
    if (!openDevice()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        playPosition = seconds;
        // Each clip then starts at its own gain instead of ramping from where earlier playback
        // stopped.
        for (auto& entry : schedule) entry.currentGain = -1.0f;
    }
    playing = true;
    SDL_PauseAudioDevice(device, 0);
}

void AudioEngine::pause() {
    playing = false;
    // Pausing waits for a running callback, so the meters stay at 0 afterwards.
    if (device != 0) SDL_PauseAudioDevice(device, 1);
    meterLeft = 0.0f;
    meterRight = 0.0f;
}

double AudioEngine::position() {
    std::lock_guard<std::mutex> lock(mutex);
    return playPosition;
}

void AudioEngine::setPosition(double seconds) {
    std::lock_guard<std::mutex> lock(mutex);
    playPosition = seconds;
}

// The device goes first, since closing it ends the callback that uses the sources and the
// schedule. Every decoder is told to stop before the first join, so the waits overlap. A second
// call, such as the destructor's, finds nothing left to close.
void AudioEngine::close() {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
    playing = false;
    for (auto& [path, entry] : sources) {
        entry.control->cancel = true;
        entry.control->proc.terminate();
    }
    for (auto& [path, entry] : sources)
        if (entry.thread.joinable()) entry.thread.join();
    sources.clear();
    bytesInMemory = 0;
    deviceTried = false;
    std::lock_guard<std::mutex> lock(mutex);
    schedule.clear();
}

void AudioEngine::mix(int16_t* out, int frames) {
    const int n = std::max(frames, 0);
    if (scratch.size() < static_cast<size_t>(n) * 2) scratch.resize(static_cast<size_t>(n) * 2);
    std::fill(scratch.begin(), scratch.begin() + n * 2, 0.0f);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (playing) {
            const double p = playPosition;
            for (auto& e : schedule) {
                if (!e.source || !e.source->inMemory) continue;
                if (e.start >= p + static_cast<double>(n) / kAudioRate || p >= e.end) {
                    e.currentGain = -1.0f;
                    continue;
                }
                const int64_t d = e.source->decodedFrames.load();
                const int16_t* s = e.source->samples.data();
                float g = e.currentGain < 0.0f ? e.gain : e.currentGain;
                // Spreads a gain change over the buffer: 0.5 to 1.0 in 1024 frames is about 0.0005
                // per frame. The loop header adds the step, so skipped frames advance the gain
                // too.
                const float step = (e.gain - g) / static_cast<float>(n);
                for (int i = 0; i < n; ++i, g += step) {
                    const double t = p + static_cast<double>(i) / kAudioRate;
                    if (t < e.start || t >= e.end) continue;
                    const double h = t - e.start;
                    // With speed 2 and offset 5, a point 1.5 s into the clip plays source second
                    // 8, which is frame 384000.
                    const double pos = (e.speed * h + e.offset) * kAudioRate;
                    const double kf = std::floor(pos);
                    // Interpolation also reads frame k + 1, so that one must be decoded as well.
                    // The test uses doubles because converting a value that does not fit int64_t
                    // is undefined.
                    if (kf < 0.0 || kf + 1.0 >= static_cast<double>(d)) continue;
                    const int64_t k = static_cast<int64_t>(kf);
                    const double f = pos - kf;
                    double u = (e.fadeIn > 0.0 && h < e.fadeIn) ? g * h / e.fadeIn : g;
                    const double r = e.end - t;
                    if (e.fadeOut > 0.0 && r < e.fadeOut)
                        u *= r / e.fadeOut;
                    else if (r < kDeclick)
                        u *= r / kDeclick;
                    // 4 ms are 192 frames. A clip with a fade-in already begins at 0 and needs no
                    // ramp here.
                    if (h < kDeclick && e.fadeIn <= 0.0) u *= h / kDeclick;
                    const double l0 = s[k * 2], l1 = s[k * 2 + 2], r0 = s[k * 2 + 1], r1 = s[k * 2 + 3];
                    scratch[i * 2] += static_cast<float>((l0 + (l1 - l0) * f) * u);
                    scratch[i * 2 + 1] += static_cast<float>((r0 + (r1 - r0) * f) * u);
                }
                e.currentGain = e.gain;
            }
            playPosition += static_cast<double>(n) / kAudioRate;
        }
    }
    float peakLeft = 0.0f, peakRight = 0.0f;
    // Runs when not playing too, and then writes silence, since SDL expects the callback to fill
    // its whole buffer.
    for (int i = 0; i < n * 2; ++i) {
        const float x = softClip(scratch[i] / 32768.0f);
        out[i] = static_cast<int16_t>(std::lround(x * 32767.0f));
        float& peak = (i % 2 == 0) ? peakLeft : peakRight;
        peak = std::max(peak, std::fabs(x));
    }
    // The meters rise at once and fall by 15 percent per buffer: 1.0, 0.85, 0.72 in silence.
    meterLeft = std::max(meterLeft.load() * 0.85f, peakLeft);
    meterRight = std::max(meterRight.load() * 0.85f, peakRight);
}
