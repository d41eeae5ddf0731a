// Sound of the video editor: media files decoded through ffmpeg into 16-bit
// stereo at 48 kHz with a peak envelope (AudioSource), and playback of the
// clips around the playhead through the SDL audio device (AudioEngine).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/process.h"

constexpr int kAudioRate = 48000;
constexpr int kPeakBucketFrames = 480;  // one envelope value per 10 ms

// The decoded sound of one media file, shared by pointer.
struct AudioSource {
    std::string path;
    std::vector<int16_t> samples;  // interleaved left, right; capacityFrames * 2 values when in memory
    std::vector<float> peaks;      // largest |sample| / 32768 of each 480-frame bucket
    std::atomic<int64_t> decodedFrames{0};  // readers use only frames below this
    std::atomic<bool> ready{false};         // decoding has ended for any reason
    std::atomic<bool> failed{false};        // nothing could be decoded
    bool inMemory = false;                  // only sources in memory are played
    int64_t capacityFrames = 0;

    // The waveform height of the source span [t0, t1) seconds; visits at most 127 values.
    float peakBetween(double t0, double t1) const;
};

// What the engine and a decode thread share: the cancel flag and the ffmpeg
// child, which the engine may end from its own thread to stop a stuck read.
struct AudioDecodeControl {
    std::atomic<bool> cancel{false};
    Process proc;  // its pipes belong to the decode thread
};

struct AudioSourceEntry {
    std::shared_ptr<AudioSource> source;
    std::thread thread;
    std::shared_ptr<AudioDecodeControl> control;
};

// One audible clip: its span on the timeline and how its source plays there.
struct AudioScheduleEntry {
    int32_t clipId = 0;
    std::shared_ptr<AudioSource> source;
    double start = 0.0, end = 0.0;  // timeline seconds
    double offset = 0.0;            // source seconds that play at `start`
    float speed = 1.0f;             // source seconds per timeline second
    float gain = 1.0f;              // linear
    double fadeIn = 0.0, fadeOut = 0.0;  // seconds, 0 = none
    float currentGain = -1.0f;      // gain at the end of the last buffer; -1: take `gain` at once
};

// Decodes one source to its end, its capacity or cancellation (decode thread body).
void decodeAudioSource(std::shared_ptr<AudioSource> source, std::shared_ptr<AudioDecodeControl> control);

class AudioEngine {
public:
    AudioEngine() = default;
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // All of these are called from the main thread.
    std::shared_ptr<AudioSource> loadSource(const std::string& path, double durationSeconds);
    std::shared_ptr<AudioSource> findSource(const std::string& path) const;
    void releaseSource(const std::string& path);
    void setSchedule(std::vector<AudioScheduleEntry> entries);
    void play(double seconds);
    void pause();
    double position();
    void setPosition(double seconds);
    void close();

    // Mixes the schedule into `frames` stereo frames of 16-bit output and
    // advances the position while playing (the audio callback's work).
    void mix(int16_t* out, int frames);

    // ---- state, in order ----
    std::map<std::string, AudioSourceEntry> sources;
    uint64_t bytesInMemory = 0;
    std::mutex mutex;  // guards schedule and position; held by the callback while mixing
    std::vector<AudioScheduleEntry> schedule;
    double playPosition = 0.0;
    std::atomic<bool> playing{false};
    std::atomic<float> meterLeft{0.0f}, meterRight{0.0f};
    uint32_t device = 0;
    bool deviceTried = false;
    std::string error;

private:
    bool openDevice();
    void stopDecode(AudioSourceEntry& entry);
    std::vector<float> scratch;  // the callback thread's mix buffer; only grows
};

// Memory rule of loadSource: frames reserved for a file of that duration.
int64_t audioCapacityFrames(double durationSeconds);
// The soft clip of the output: linear up to 0.7 of full scale, then a tanh knee.
float softClip(float x);
