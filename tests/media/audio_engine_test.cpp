/*
 * Tests decoding, mixing and device playback against sample values worked out here. Mixing tests
 * build finished sources in memory and set the engine's schedule, position and playing flag by
 * hand, so neither a decoder nor a device is involved. Decode tests write media files, load them
 * and wait for the ready flag before they look at samples, since decoding runs on another thread.
 * Device tests make SDL write its output to a file and search it for the scheduled mix. Mixing and
 * device tests share one reference mix, so a change to the mixing rules has to be made there as
 * well.
 */
#include "media/audio_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <SDL.h>

#include "media/tool_discovery.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Waits for a source to finish decoding.
bool waitReady(const AudioSource& source, double seconds = 20) {
    // On a timeout the flag's last value is returned, so callers assert on the result instead of
    // hanging. The steady clock keeps the limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!source.ready && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return source.ready;
}

// A source filled by the test: left = f(k), right = g(k).
template <class Left, class Right>
std::shared_ptr<AudioSource> madeSource(int64_t frames, Left left, Right right) {
    // Puts the source by hand into the state that a finished decode leaves for the mixer. Samples
    // are interleaved, with frame k at indexes 2k and 2k + 1. The peaks are not filled in here.
    auto s = std::make_shared<AudioSource>();
    s->capacityFrames = frames;
    s->inMemory = true;
    s->samples.resize(static_cast<size_t>(frames) * 2);
    for (int64_t k = 0; k < frames; ++k) {
        s->samples[k * 2] = static_cast<int16_t>(left(k));
        s->samples[k * 2 + 1] = static_cast<int16_t>(right(k));
    }
    s->decodedFrames = frames;
    s->ready = true;
    return s;
}

std::shared_ptr<AudioSource> constantSource(int64_t frames, int value) {
    // Opposite signs on the two sides make swapped or duplicated channels show up in a comparison.
    return madeSource(frames, [=](int64_t) { return value; }, [=](int64_t) { return -value; });
}

// Fields not set here keep the entry's defaults; the tests below count on those being a gain of 1
// and no fades.
AudioScheduleEntry clip(int id, std::shared_ptr<AudioSource> source, double start, double end) {
    AudioScheduleEntry e;
    e.clipId = id;
    e.source = std::move(source);
    e.start = start;
    e.end = end;
    return e;
}

// The mix worked out here from the rules, in double precision: the sum of
// every clip's interpolated, faded and declicked samples, soft-clipped.
std::vector<int16_t> referenceMix(const std::vector<AudioScheduleEntry>& schedule, double position, int frames,
                                  const std::vector<float>& startGains = {}) {
    std::vector<double> sum(static_cast<size_t>(frames) * 2, 0.0);
    for (size_t c = 0; c < schedule.size(); ++c) {
        const auto& e = schedule[c];
        // The gain a clip had at the end of the previous buffer, where the test gives one.
        // Otherwise the start equals the target and the gain stays flat.
        const double g0 = c < startGains.size() ? startGains[c] : e.gain;
        const int64_t d = e.source->decodedFrames;
        for (int i = 0; i < frames; ++i) {
            const double t = position + i / 48000.0;
            // The end is exclusive, so clips that meet at one time never both sound on the same
            // frame.
            if (t < e.start || t >= e.end) continue;
            // The ramp spans the whole call. From 1.0 to 0.5 over 1024 frames, frame 512 has 0.75.
            // A call that stands for several engine buffers therefore only matches when start and
            // target gain are equal.
            const double g = g0 + (e.gain - g0) * i / frames;
            // h is the time since the clip began and s the source position in frames. With speed
            // 2, offset 10 and h = 1, s is 12 * 48000 = 576000.
            const double h = t - e.start, s = (e.speed * h + e.offset) * 48000.0;
            const double k = std::floor(s), f = s - k;
            // Interpolation reads frames k and k + 1, so the last decoded frame can't be a
            // starting point and the clip is silent from there on.
            if (k < 0 || k + 1 >= d) continue;
            double u = g;
            if (e.fadeIn > 0 && h < e.fadeIn) u = g * h / e.fadeIn;
            const double r = e.end - t;
            // Inside a fade-out the fade alone shapes the end. A clip without one gets a 4 ms
            // ramp, 192 frames, against a click.
            if (e.fadeOut > 0 && r < e.fadeOut) u *= r / e.fadeOut;
            else if (r < 0.004) u *= r / 0.004;
            // Multiplied onto the end ramp, so in a clip shorter than 8 ms both ramps act on the
            // same frames.
            if (h < 0.004 && e.fadeIn <= 0) u *= h / 0.004;
            const int16_t* p = &e.source->samples[static_cast<size_t>(k) * 2];
            sum[i * 2] += (p[0] + (p[2] - p[0]) * f) * u;
            sum[i * 2 + 1] += (p[1] + (p[3] - p[1]) * f) * u;
        }
    }
    std::vector<int16_t> out(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) {
        double x = sum[i] / 32768.0;
        // Up to 0.7 the level passes unchanged; above it the curve bends towards 1 and never
        // passes it. A sum of 1.0 becomes 0.7 + 0.3 * tanh(1), about 0.9285. The clip acts on the
        // sum of all clips, so it has to follow the loop above.
        if (std::fabs(x) > 0.7) x = (x < 0 ? -1 : 1) * (0.7 + 0.3 * std::tanh((std::fabs(x) - 0.7) / 0.3));
        out[i] = static_cast<int16_t>(std::lround(x * 32767.0));
    }
    return out;
}

void expectNear(const std::vector<int16_t>& actual, const std::vector<int16_t>& expected, int tolerance,
                size_t offset = 0) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_LE(offset + expected.size(), actual.size());
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int diff = std::abs(actual[offset + i] - expected[i]);
        // Only the largest difference is kept, so a bad mix gives one message with its position
        // instead of thousands.
        if (diff > worst) worst = diff, at = i;
    }
    EXPECT_LE(worst, tolerance) << "sample " << at << ": " << actual[offset + at] << " against " << expected[at];
}

std::vector<int16_t> mixOnce(AudioEngine& engine, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    // While the engine plays, this also moves its position on by the given frames, so repeated
    // calls yield consecutive buffers.
    engine.mix(out.data(), frames);
    return out;
}

}  // namespace

TEST(AudioMemory, CapacityAndBudget) {
    // The values fit a reserve of the duration plus two seconds, held between one second and
    // twelve hours: 0 gives 2 s or 96000 frames, -100 is raised to 1 s, and 72000 s is cut to
    // 43200 s.
    EXPECT_EQ(audioCapacityFrames(0), 96000);
    EXPECT_EQ(audioCapacityFrames(-100), 48000);
    EXPECT_EQ(audioCapacityFrames(72000), 43200LL * 48000);

    test_support::ScopedDataHome data;
    AudioEngine engine;
    // Paths that do not exist: decoding fails at once, the memory rule still holds.
    EXPECT_TRUE(engine.loadSource("/nonexistent/a.wav", 1798)->inMemory);
    // With the two-second margin, 1798 s is exactly 30 minutes and stays in memory, while 1799 s
    // is over the limit for a single source.
    EXPECT_FALSE(engine.loadSource("/nonexistent/b.wav", 1799)->inMemory);
    EXPECT_EQ(engine.loadSource("/nonexistent/b.wav", 5), engine.findSource("/nonexistent/b.wav"));
    engine.close();

    // Four bytes per frame, two 16-bit samples. 1502 s come to 288384000 bytes, about 275 MiB, so
    // two sources fit into 700 MiB and a third does not.
    const uint64_t each = static_cast<uint64_t>(audioCapacityFrames(1500)) * 4;
    EXPECT_TRUE(engine.loadSource("/nonexistent/1.wav", 1500)->inMemory);
    EXPECT_TRUE(engine.loadSource("/nonexistent/2.wav", 1500)->inMemory);
    const auto third = engine.loadSource("/nonexistent/3.wav", 1500);
    EXPECT_FALSE(third->inMemory);  // past 700 MiB: waveform only
    EXPECT_TRUE(third->samples.empty());
    // One peak per 480 frames, or 10 ms, plus one for a remainder: 72096000 / 480 + 1 = 150201.
    // The peaks are reserved even though the samples are not.
    EXPECT_EQ(third->peaks.size(), static_cast<size_t>(audioCapacityFrames(1500) / 480 + 1));
    EXPECT_EQ(engine.bytesInMemory, 2 * each);
    // Releasing gives the bytes back at once, which is what lets the fourth source in below.
    engine.releaseSource("/nonexistent/1.wav");
    EXPECT_EQ(engine.bytesInMemory, each);
    EXPECT_EQ(engine.findSource("/nonexistent/1.wav"), nullptr);
    EXPECT_TRUE(engine.loadSource("/nonexistent/4.wav", 1500)->inMemory);
    // A failed decode sets ready too, so the wait ends and failed can be read afterwards.
    ASSERT_TRUE(waitReady(*third));
    EXPECT_TRUE(third->failed);
    engine.close();
    EXPECT_EQ(engine.bytesInMemory, 0u);
    EXPECT_TRUE(engine.sources.empty());
}

class AudioDecode : public ::testing::Test {
protected:
    test_support::ScopedDataHome data;
    test_support::TempFolder folder;
    // Declared last and so destroyed first, before the folder whose files its decode threads may
    // be reading.
    AudioEngine engine;
};

TEST_F(AudioDecode, ExactLengthSamplesAndPeaks) {
    // Half a second of silence, then a second of a square wave.
    std::vector<int16_t> pcm;
    for (int k = 0; k < 72000; ++k) {
        // The sign flips every 100 frames, so a bucket of 480 frames holds both polarities. The
        // right side has half the level, which leaves the left to set the peak.
        const int v = k < 24000 ? 0 : ((k / 100) % 2 ? 16000 : -16000);
        pcm.push_back(static_cast<int16_t>(v));
        pcm.push_back(static_cast<int16_t>(-v / 2));
    }
    const std::string wav = folder.file("square.wav").string();
    media_test::writeWav(wav, 48000, 2, pcm);
    const auto source = engine.loadSource(wav, 1.5);
    ASSERT_TRUE(waitReady(*source));
    EXPECT_FALSE(source->failed);
    EXPECT_EQ(source->decodedFrames, 72000);
    EXPECT_EQ(source->capacityFrames, 168000);
    // Exact equality is possible because the file is already 48 kHz, stereo and 16-bit, so nothing
    // is resampled or mixed.
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), source->samples.begin()));
    const float high = 16000.0f / 32768.0f;
    // Bucket 49 ends at frame 23999, the last silent one, and bucket 149 at frame 71999, the last
    // of the file. Bucket 150 lies past the decoded part and stays at 0.
    EXPECT_FLOAT_EQ(source->peaks[0], 0.0f);
    EXPECT_FLOAT_EQ(source->peaks[49], 0.0f);
    EXPECT_FLOAT_EQ(source->peaks[50], high);
    EXPECT_FLOAT_EQ(source->peaks[149], high);
    EXPECT_FLOAT_EQ(source->peaks[150], 0.0f);
    EXPECT_FLOAT_EQ(source->peakBetween(0.0, 0.5), 0.0f);
    EXPECT_FLOAT_EQ(source->peakBetween(0.4, 0.6), high);
    EXPECT_FLOAT_EQ(source->peakBetween(0.0, 1.5), high);
    EXPECT_FLOAT_EQ(source->peakBetween(30.0, 31.0), high);  // beyond the decoded part: the last bucket
}

TEST_F(AudioDecode, ResampledMonoAndLimits) {
    const std::string mono = folder.file("mono.wav").string(), tiny = folder.file("tiny.wav").string(),
                      longer = folder.file("three.wav").string(), text = folder.file("notes.txt").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=44100:duration=1.5", mono});
    // 400 frames are fewer than the 480 of one bucket, so the level of 9000 must not appear in the
    // peaks.
    media_test::writeWav(tiny, 48000, 1, std::vector<int16_t>(400, 9000));
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=3", "-ac", "2", longer});
    test_support::writeTextFile(text, "no sound in here");

    const auto m = engine.loadSource(mono, 1.5);
    const auto t = engine.loadSource(tiny, 0.01);
    const auto l = engine.loadSource(longer, -1.5);  // a wrong duration: one second reserved
    const auto x = engine.loadSource(text, 0);
    for (const auto& s : {m, t, l, x}) ASSERT_TRUE(waitReady(*s));

    // The tolerance of 48 frames is 1 ms, leaving room for the edges of the resampler.
    EXPECT_NEAR(static_cast<double>(m->decodedFrames), 72000.0, 48.0);  // 1.5 s at 48 kHz
    EXPECT_EQ(m->samples[2000 * 2], m->samples[2000 * 2 + 1]);           // mono on both sides
    EXPECT_NEAR(m->peakBetween(0.1, 1.4), 0.125 * std::sqrt(0.5), 0.01);  // 1/8 amplitude, spread on two sides
    EXPECT_EQ(t->decodedFrames, 400);
    EXPECT_FLOAT_EQ(t->peakBetween(0.0, 1.0), 0.0f);  // not one complete bucket yet
    EXPECT_EQ(l->decodedFrames, 48000);               // stops at the capacity
    EXPECT_FALSE(l->failed);
    EXPECT_TRUE(x->failed);
    EXPECT_EQ(x->decodedFrames, 0);
}

TEST_F(AudioDecode, ReleasingAStuckDecodeEndsItsChild) {
    // A stand-in ffmpeg that never writes a byte: the decode thread blocks in
    // its read until the engine ends the child.
    test_support::TempFolder tools;
    // With exec the shell becomes the sleeping process, so ending the child leaves no second
    // process that holds the pipe open.
    media_test::writeScript(tools.file("ffmpeg"), "exec sleep 60");
    setFfmpegDir(tools.path().string());
    const std::string wav = folder.file("a.wav").string();
    media_test::writeWav(wav, 48000, 1, std::vector<int16_t>(4800, 1));
    engine.loadSource(wav, 0.1);
    const auto other = engine.loadSource(folder.file("b.wav").string() + "x", 0.1);
    // Gives the decode thread time to start its child and block in the read; otherwise the release
    // might meet a decode that has not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto t0 = std::chrono::steady_clock::now();
    engine.releaseSource(wav);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    const std::string second = folder.file("c.wav").string();
    media_test::writeWav(second, 48000, 1, std::vector<int16_t>(4800, 1));
    // A second stuck decode, this time ended by close instead of by a release.
    engine.loadSource(second, 0.1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto t1 = std::chrono::steady_clock::now();
    engine.close();
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(1));
    // An ended child stays a zombie until its parent waits for it, so this shows that both ways
    // out collect theirs.
    EXPECT_EQ(media_test::zombieChildren(), 0);
    // The folder is set outside the engine and would carry over into later tests.
    setFfmpegDir("");
}

TEST(AudioMix, SpeedOffsetAndInterpolation) {
    AudioEngine engine;
    // Left holds the source millisecond, right its negative.
    const auto ramp = madeSource(15 * 48000, [](int64_t k) { return k / 48; }, [](int64_t k) { return -(k / 48); });
    auto e = clip(1, ramp, 0.0, 5.0);
    e.speed = 2.0f;
    e.offset = 10.0;
    engine.schedule = {e};
    // Setting position and flag directly lets mix run without play, which would open a device.
    engine.playPosition = 1.0;
    engine.playing = true;
    const auto out = mixOnce(engine, 1024);
    EXPECT_NEAR(out[0], 12000, 1);  // source second 12, one second into the clip
    EXPECT_NEAR(out[1], -12000, 1);
    expectNear(out, referenceMix({e}, 1.0, 1024), 1);
    // The position counts timeline time, so a speed of 2 does not make it move faster.
    EXPECT_DOUBLE_EQ(engine.position(), 1.0 + 1024 / 48000.0);

    // A speed that lands between samples interpolates.
    e.speed = 0.37f;
    e.offset = 0.0;
    engine.schedule = {e};
    // Two seconds in, the source stands at 0.74 s, and each output frame moves it by 0.37 of a
    // frame.
    engine.playPosition = 2.0;
    expectNear(mixOnce(engine, 1024), referenceMix({e}, 2.0, 1024), 1);
}

TEST(AudioMix, DeclicksAndFades) {
    AudioEngine engine;
    const auto loud = constantSource(5 * 48000, 10000);
    engine.playing = true;

    // No fades: 4 ms ramps at both ends.
    auto plain = clip(1, loud, 0.0, 1024 / 48000.0);
    engine.schedule = {plain};
    engine.playPosition = 0.0;
    auto out = mixOnce(engine, 1024);
    EXPECT_EQ(out[0], 0);
    // Frame 96 is 2 ms in, half of the ramp. Index 192 * 2 + 2 is the left sample of frame 193,
    // just past it, and frame 1023 has one frame left, 1/192 of the level.
    EXPECT_NEAR(out[96 * 2], 5000, 2);
    EXPECT_NEAR(out[192 * 2 + 2], 10000, 2);
    EXPECT_NEAR(out[1023 * 2], 10000 / 192, 2);
    expectNear(out, referenceMix({plain}, 0.0, 1024), 1);

    // Fades in and out, and a second clip with its own gain, over several buffers.
    auto faded = clip(2, loud, 0.01, 0.09);
    faded.fadeIn = 0.02;
    faded.fadeOut = 0.03;
    faded.gain = 0.8f;
    auto quiet = clip(3, loud, 0.0, 0.1);
    quiet.gain = 0.25f;
    quiet.offset = 1.0;
    engine.schedule = {faded, quiet};
    engine.playPosition = 0.0;
    std::vector<int16_t> all;
    // Five buffers are 5120 frames and the later clip ends at frame 4800, so both fades and both
    // clip ends fall inside, across buffer boundaries.
    for (int b = 0; b < 5; ++b) {
        const auto part = mixOnce(engine, 1024);
        all.insert(all.end(), part.begin(), part.end());
    }
    expectNear(all, referenceMix({faded, quiet}, 0.0, 5 * 1024), 1);
}

TEST(AudioMix, GainChangesRampAcrossOneBuffer) {
    AudioEngine engine;
    const auto loud = constantSource(5 * 48000, 10000);
    engine.playing = true;
    engine.playPosition = 0.5;
    // Goes through setSchedule rather than the field, because that call carries the current gain
    // over to the entry with the same clip id.
    engine.setSchedule({clip(7, loud, 0.0, 5.0)});
    mixOnce(engine, 1024);
    auto softer = clip(7, loud, 0.0, 5.0);
    softer.gain = 0.5f;
    engine.setSchedule({softer});
    EXPECT_FLOAT_EQ(engine.schedule[0].currentGain, 1.0f);  // taken over from the old entry
    // Taken before mixing, which moves the position on.
    const double at = engine.position();
    const auto out = mixOnce(engine, 1024);
    EXPECT_NEAR(out[0], 10000, 2);
    EXPECT_NEAR(out[512 * 2], 7500, 2);
    expectNear(out, referenceMix({softer}, at, 1024, {1.0f}), 1);
    // The ramp ended with the previous buffer, so this one starts at the target.
    EXPECT_NEAR(mixOnce(engine, 1024)[0], 5000, 1);

    // A clip outside the buffer forgets its gain and starts at its target.
    engine.playPosition = 10.0;
    mixOnce(engine, 1024);
    EXPECT_FLOAT_EQ(engine.schedule[0].currentGain, -1.0f);
}

TEST(AudioMix, SoftClipMetersAndPause) {
    EXPECT_FLOAT_EQ(softClip(0.5f), 0.5f);
    EXPECT_NEAR(softClip(1.0f), 0.9285, 1e-3);
    EXPECT_LE(softClip(100.0f), 1.0f);
    EXPECT_FLOAT_EQ(softClip(-1.0f), -softClip(1.0f));

    AudioEngine engine;
    // Half of 32768, so two clips add up to exactly 1.0. At second 1 no end ramp is active.
    const auto half = constantSource(5 * 48000, 16384);
    engine.playing = true;
    engine.playPosition = 1.0;
    engine.schedule = {clip(1, half, 0.0, 5.0), clip(2, half, 0.0, 5.0)};
    auto out = mixOnce(engine, 1024);
    EXPECT_EQ(out[0], std::lround(softClip(1.0f) * 32767.0f));  // a sum of full scale comes out near 0.93
    EXPECT_NEAR(engine.meterLeft.load(), softClip(1.0f), 1e-6);
    engine.schedule.push_back(clip(3, half, 0.0, 5.0));
    engine.schedule.push_back(clip(4, half, 0.0, 5.0));
    out = mixOnce(engine, 1024);
    EXPECT_LE(out[0], 32767);
    // Four clips sum to 2.0, which the soft clip turns into about 0.9999, or 32764.
    EXPECT_GT(out[0], 32000);

    engine.pause();
    // The meters must fall to zero in pause itself, since no mix has run since.
    EXPECT_EQ(engine.meterLeft.load(), 0.0f);
    EXPECT_EQ(engine.meterRight.load(), 0.0f);
    const double at = engine.position();
    out = mixOnce(engine, 1024);  // paused: silence, and the position stays
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
    EXPECT_DOUBLE_EQ(engine.position(), at);
}

class AudioDevice : public ::testing::Test {
protected:
    test_support::ScopedDataHome data;
    test_support::TempFolder folder;
    // Initialised from the folder, so it has to stay declared after it.
    std::string output = folder.file("out.raw").string();
    void SetUp() override {
        // SDL reads these when it opens audio, so they must be set before a test calls play.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1);  // milliseconds per buffer: faster than real time
    }
    // Shuts the audio subsystem down so that the next test's driver setting is read afresh.
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
};

TEST_F(AudioDevice, PlaybackWritesTheScheduledMix) {
    const std::string a = folder.file("a.wav").string(), b = folder.file("b.wav").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000:duration=2", "-ac", "2", a});
    media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=1100:sample_rate=44100:duration=2", b});
    AudioEngine engine;
    const auto sa = engine.loadSource(a, 2.0), sb = engine.loadSource(b, 2.0);
    ASSERT_TRUE(waitReady(*sa));
    ASSERT_TRUE(waitReady(*sb));

    auto first = clip(1, sa, 0.0, 0.8);
    first.fadeIn = 0.1;
    first.gain = 5.0f;  // loud enough to reach the soft clip
    auto second = clip(2, sb, 0.3, 1.0);
    second.speed = 1.5f;
    second.offset = 0.2;
    second.fadeOut = 0.25;
    second.gain = 2.0f;
    engine.setSchedule({first, second});
    engine.play(0.0);
    ASSERT_TRUE(engine.playing) << engine.error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    float loudest = 0.0f;
    // Runs until shortly after the last clip ends at 1.0 s, so the whole mix has been handed to
    // the device before the pause.
    while (engine.position() < 1.1 && std::chrono::steady_clock::now() < deadline) {
        loudest = std::max(loudest, engine.meterLeft.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(loudest, 0.4f);
    engine.pause();
    // The device has to be closed before its file is read, or the last buffers may still be
    // missing.
    engine.close();

    // The device writes silence while paused, so the mix starts at some
    // buffer boundary of the file; find it, then compare the first second.
    const auto bytes = test_support::readFile(output);
    std::vector<int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), written.size() * 2);
    const int frames = 48000;
    const auto expected = referenceMix({first, second}, 0.0, frames);
    size_t start = 0;
    // Skips whole buffers of 1024 stereo frames. The mix itself begins with zero samples because
    // of the fade-in, so looking for the first non-zero sample would start the comparison too
    // late.
    while (start + 2048 <= written.size() &&
           std::all_of(written.begin() + start, written.begin() + start + 2048, [](int16_t s) { return s == 0; }))
        start += 2048;
    ASSERT_LT(start + expected.size(), written.size() + 1) << "the mix was not written";
    expectNear(written, expected, 1, start);
}

TEST_F(AudioDevice, AFailedOpenIsNotRetriedUntilClose) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioEngine engine;
    engine.play(0.0);
    EXPECT_FALSE(engine.playing);
    EXPECT_EQ(engine.error.rfind("No audio output: ", 0), 0u) << engine.error;
    // The driver would work now, so the next failure can only come from the remembered first
    // attempt.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    engine.play(0.0);
    EXPECT_FALSE(engine.playing);  // one attempt until the next close
    engine.close();
    engine.play(0.0);
    EXPECT_TRUE(engine.playing) << engine.error;
    engine.pause();
    EXPECT_FALSE(engine.playing);
    EXPECT_EQ(engine.meterLeft.load(), 0.0f);
}
