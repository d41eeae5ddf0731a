// The ffmpeg export command, compared element by element with lists written
// out from the command's rules. The encoder list here is the real ffmpeg's,
// which has libsvtav1 and libopus.
#include "media/export_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "timeline/timeline.h"

using Args = std::vector<std::string>;

namespace {

// Joins two argument lists so an expected command can be written as a sum of its parts. The left
// side is taken by value, so a constant such as kHead is copied and stays unchanged between tests.
Args operator+(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// These six elements fill indexes 0 to 5, and some tests below count positions from them.
// "-nostdin" keeps ffmpeg from reading standard input as key commands, which matters because the
// picture arrives there as "pipe:0".
const Args kHead = {"ffmpeg", "-y", "-hide_banner", "-v", "error", "-nostdin"};

// Raw frames have no header, so the pixel format, size and rate must stand before "-i". This is
// input 0 of a picture export, which makes the first sound input number 1. Following kHead, the
// size is at index 11 and the rate at index 13.
Args rawInput(const std::string& size = "1920x1080", const std::string& rate = "25/1") {
    return {"-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-framerate", rate, "-i", "pipe:0"};
}

// The scale step turns RGB into YUV with the BT.709 matrix in limited range. That has to agree
// with the tags in kColour709, or a player would decode the colours with the wrong matrix or
// range. "[v]" is the label that "-map" picks up.
const std::string kDefaultChain = "[0:v]vflip,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[v]";
const Args kX264Default = {"-c:v", "libx264", "-preset", "medium", "-crf", "18"};
const Args kColour709 = {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                         "-color_range", "tv"};
// What an export with untouched sound settings writes. Codec and bitrate come first, then rate and
// channels; the codec table further down relies on "-ar" directly following the codec's own
// options.
const Args kAac = {"-c:a", "aac", "-b:a", "320k", "-ar", "48000", "-ac", "2"};
const Args kFaststart = {"-movflags", "+faststart"};

// Builds a clip that is heard when its track is. Start and length count timeline frames, so length
// 100 at the default 25 frames a second is 4 seconds. Tests change one field at a time from here.
Clip soundClip(int64_t start, int64_t length, const std::string& path = "/media/a.wav") {
    Clip c;
    c.path = path;
    c.hasAudio = true;
    c.audio = true;
    c.start = start;
    c.length = length;
    return c;
}

// Leaves gain, mute and visibility at their defaults; a test that needs others sets them on the
// returned track.
Track trackOf(int32_t kind, std::vector<Clip> clips) {
    Track t;
    t.kind = kind;
    t.clips = std::move(clips);
    return t;
}

// The default rate of 25/1 makes the sums in the tables easy: a frame number divided by 25 gives
// seconds. A test of another rate passes it as a fraction, such as 30000/1001.
Timeline timelineWith(std::vector<Track> tracks, int num = 25, int den = 1) {
    Timeline tl;
    tl.frameRate = {num, den};
    tl.tracks = std::move(tracks);
    return tl;
}

// The end is exclusive: 0 to 100 is 100 frames, or 4 seconds at 25 a second. All other settings
// keep their defaults, which give H.264 with AAC sound.
ExportSettings rangeOf(int64_t start, int64_t end, const std::string& path = "/out/film.mp4") {
    ExportSettings s;
    s.rangeStart = start;
    s.rangeEnd = end;
    s.path = path;
    return s;
}

// Gives the builder a fresh list and the program name that kHead expects. `items` are sounds that
// do not come from the timeline's clips.
Args build(const Timeline& tl, const ExportSettings& s, const std::vector<AudioMixItem>& items = {}) {
    Args args;
    buildFfmpegArgs(args, tl, s, "ffmpeg", items);
    return args;
}

// The input of one sound clip and the whole list of a default H.264 export with it.
Args defaultWithOneSound(const Args& input, const std::string& chain, const std::string& duration,
                         const std::string& frames) {
    // The order is part of the expectation, since ffmpeg applies options to the next file named:
    // inputs, graph, maps, encoders, container options, length, path. In the mix, normalize=0
    // keeps amix from lowering the clips' volume. apad adds silence without end, so the atrim
    // after it is needed to stop the sound exactly at the range's length.
    return kHead + rawInput() + input +
           Args{"-filter_complex", chain + ";" + kDefaultChain + ";[a1]amix=inputs=1:normalize=0:duration=longest,"
                                                                  "apad,atrim=0:" + duration + "[aout]",
                "-map", "[v]", "-map", "[aout]"} +
           kX264Default + kColour709 + kAac + kFaststart + Args{"-frames:v", frames, "/out/film.mp4"};
}

// The start of the chain for the first sound input, which is number 1 because the raw picture is
// 0. The caller adds the effects and the closing "[a1]" label that the mix reads.
std::string head1(const std::string& rest) { return "[1:a]aresample=48000,aformat=channel_layouts=stereo" + rest; }

// The filter graph of a list.
std::string graphOf(const Args& args) {
    // Comparing i + 1 with the size keeps args[i + 1] inside the list and also holds for an empty
    // one, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-filter_complex") return args[i + 1];
    // An empty string means the command has no filter graph, so a search in it fails the test
    // rather than reading past the list.
    return {};
}

}  // namespace

// Each row puts one clip on one track and compares the complete command, so an effect that should
// be absent is checked as strictly as one that should be there. Input times are seconds of source,
// while the mix length is seconds of the timeline; the two differ as soon as the speed is not 1.
TEST(ExportCommand, SoundClipsFollowTheRangeSpeedVolumeAndFades) {
    struct Case {
        const char* what;
        Clip clip;
        int32_t trackKind;
        float trackGain;
        int64_t rangeStart, rangeEnd;
        // "-ss" and "-t" stand before "-i", so they seek and limit the source file, not the
        // output.
        Args input;
        std::string chain;
        // The same range twice: in seconds for the end of the sound mix, and in frames for the end
        // of the picture.
        std::string duration, frames;
    };
    // Takes the clip by value and returns the changed copy, so a row can state its one difference
    // in place.
    auto with = [](Clip c, auto change) {
        change(c);
        return c;
    };
    // The uncut clip: 100 frames at 25 a second, read from the start of its file at speed 1.
    const Args plain = {"-ss", "0.000000", "-t", "4.000000", "-i", "/media/a.wav"};
    // The clip at frame 50 meets the range for 50 frames, so 2 s are read and delayed by 2000 ms.
    // The fast clip enters at 1 s of the timeline: seek 1.5 + 1 x 2 = 3.5, length 3 x 2 = 6.
    // atempo takes no factor below 0.5, so slower speeds are split: 0.25 is 0.5 x 0.5, and 0.01 is
    // six halvings (0.015625) times 0.64. At 1.00005 the filter is left out, yet the source length
    // still follows the speed: 4.0002 s.
    const std::vector<Case> cases = {
        {"one clip at frame 0", soundClip(0, 100), kTrackAudio, 1.0f, 0, 100, plain, head1("[a1]"), "4.000000",
         "100"},
        {"a clip at frame 50 is delayed", soundClip(50, 100), kTrackAudio, 1.0f, 0, 100,
         {"-ss", "0.000000", "-t", "2.000000", "-i", "/media/a.wav"}, head1(",adelay=2000:all=1[a1]"), "4.000000",
         "100"},
        {"the range cuts a fast clip: seek times speed, no delay",
         with(soundClip(0, 100), [](Clip& c) { c.speed = 2.0f, c.srcIn = 1.5; }), kTrackAudio, 1.0f, 25, 100,
         {"-ss", "3.500000", "-t", "6.000000", "-i", "/media/a.wav"}, head1(",atempo=2.000000[a1]"), "3.000000",
         "75"},
        {"speed 0.25 takes two stages", with(soundClip(0, 100), [](Clip& c) { c.speed = 0.25f; }), kTrackAudio, 1.0f,
         0, 100, {"-ss", "0.000000", "-t", "1.000000", "-i", "/media/a.wav"},
         head1(",atempo=0.5,atempo=0.500000[a1]"), "4.000000", "100"},
        {"speed 1.00005 gives no tempo", with(soundClip(0, 100), [](Clip& c) { c.speed = 1.00005f; }), kTrackAudio,
         1.0f, 0, 100, {"-ss", "0.000000", "-t", "4.000200", "-i", "/media/a.wav"}, head1("[a1]"), "4.000000",
         "100"},
        {"speed 0 counts as 0.01 and the tempo chain ends", with(soundClip(0, 100), [](Clip& c) { c.speed = 0.0f; }),
         kTrackAudio, 1.0f, 0, 100, {"-ss", "0.000000", "-t", "0.040000", "-i", "/media/a.wav"},
         head1(",atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.640000[a1]"),
         "4.000000", "100"},
        {"a speed that is not a number counts as 0.01",
         with(soundClip(0, 100), [](Clip& c) { c.speed = std::numeric_limits<float>::quiet_NaN(); }), kTrackAudio,
         1.0f, 0, 100, {"-ss", "0.000000", "-t", "0.040000", "-i", "/media/a.wav"},
         head1(",atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.640000[a1]"),
         "4.000000", "100"},
        {"track gain 0.5 on an audio track", soundClip(0, 100), kTrackAudio, 0.5f, 0, 100, plain,
         head1(",volume=0.5000[a1]"), "4.000000", "100"},
        {"track gain is not read on a video track", with(soundClip(0, 100), [](Clip& c) { c.audio = false; }),
         kTrackVideo, 0.5f, 0, 100, plain, head1("[a1]"), "4.000000", "100"},
        {"the volume key at the segment's first clip frame, times the gain",
         with(soundClip(0, 100),
              [](Clip& c) {
                  // The keys fall from 1 at frame 0 to 0 at frame 50. The range enters the clip at
                  // frame 25, where the line stands at 0.5, and the track gain of 0.5 makes that
                  // 0.25. The command holds this one value for the whole segment.
                  c.params[kParamVolume].setKey(0, 1.0f, kEaseLinear);
                  c.params[kParamVolume].setKey(50, 0.0f, kEaseLinear);
              }),
         kTrackAudio, 0.5f, 25, 100, {"-ss", "1.000000", "-t", "3.000000", "-i", "/media/a.wav"},
         head1(",volume=0.2500[a1]"), "3.000000", "75"},
        {"a fade-in cut by the range start keeps its rest",
         with(soundClip(0, 100), [](Clip& c) { c.fadeIn = 50; }), kTrackAudio, 1.0f, 25, 100,
         {"-ss", "1.000000", "-t", "3.000000", "-i", "/media/a.wav"}, head1(",afade=t=in:st=0:d=1.0000[a1]"),
         "3.000000", "75"},
        {"a fade-in longer than the segment", with(soundClip(0, 100), [](Clip& c) { c.fadeIn = 80; }), kTrackAudio,
         1.0f, 0, 25, {"-ss", "0.000000", "-t", "1.000000", "-i", "/media/a.wav"},
         head1(",afade=t=in:st=0:d=1.0000[a1]"), "1.000000", "25"},
        {"a range ending in the fade-out", with(soundClip(0, 100), [](Clip& c) { c.fadeOut = 50; }), kTrackAudio,
         1.0f, 0, 80, {"-ss", "0.000000", "-t", "3.200000", "-i", "/media/a.wav"},
         head1(",afade=t=out:st=2.0000:d=2.0000[a1]"), "3.200000", "80"},
        {"a range ending before the fade-out writes none", with(soundClip(0, 100), [](Clip& c) { c.fadeOut = 10; }),
         kTrackAudio, 1.0f, 0, 80, {"-ss", "0.000000", "-t", "3.200000", "-i", "/media/a.wav"}, head1("[a1]"),
         "3.200000", "80"},
        {"fade-out starting before the segment starts at 0",
         with(soundClip(0, 100), [](Clip& c) { c.fadeOut = 90; }), kTrackAudio, 1.0f, 50, 100,
         {"-ss", "2.000000", "-t", "2.000000", "-i", "/media/a.wav"}, head1(",afade=t=out:st=0.0000:d=3.6000[a1]"),
         "2.000000", "50"},
    };
    // The fade rows in numbers: a fade-in of 50 frames entered at frame 25 has 25 left, or 1 s,
    // and one of 80 frames is cut to the 25-frame segment. A fade-out of 50 starts at frame 50, or
    // 2 s, and keeps its full 2 s although the range stops at 3.2 s. A fade-out of 90 would start
    // at frame 10, before the segment, so it is written from 0 with its whole 3.6 s.
    for (const Case& c : cases) {
        Track track = trackOf(c.trackKind, {c.clip});
        // Set on both kinds of track, as the rows show that an audio track applies it and a video
        // track does not.
        track.gain = c.trackGain;
        const Args got = build(timelineWith({track}), rangeOf(c.rangeStart, c.rangeEnd));
        EXPECT_EQ(got, defaultWithOneSound(c.input, c.chain, c.duration, c.frames)) << c.what;
    }
}

// Silence has to remove the input, the mix, its map and the sound encoder together. Leaving any
// one of them would name a label or stream that does not exist, so the full command is compared
// with one that has no sound part at all.
TEST(ExportCommand, SilentClipsAndTracksAddNoInput) {
    // Starts from a clip that would be heard, so the one changed field is the sole reason for the
    // silence.
    auto with = [](auto change) {
        Clip c = soundClip(0, 100);
        change(c);
        return c;
    };
    // "Outside the range" starts at frame 100, exactly the range's end, which shows that the end
    // is exclusive. The last three rows silence the clip through its track, while the clip itself
    // is audible.
    const std::vector<std::pair<const char*, Track>> silent = {
        {"reversed", trackOf(kTrackAudio, {with([](Clip& c) { c.reverse = true; })})},
        {"ramped", trackOf(kTrackAudio, {with([](Clip& c) { c.ramp = true; })})},
        {"muted", trackOf(kTrackAudio, {with([](Clip& c) { c.muted = true; })})},
        {"still", trackOf(kTrackAudio, {with([](Clip& c) { c.still = true; })})},
        {"caption", trackOf(kTrackAudio, {with([](Clip& c) { c.caption = true; })})},
        {"adjustment", trackOf(kTrackAudio, {with([](Clip& c) { c.adjustment = true; })})},
        {"without sound", trackOf(kTrackAudio, {with([](Clip& c) { c.hasAudio = false; })})},
        {"outside the range", trackOf(kTrackAudio, {with([](Clip& c) { c.start = 100; })})},
        {"on a muted track", [&] {
             Track t = trackOf(kTrackAudio, {soundClip(0, 100)});
             t.mute = true;
             return t;
         }()},
        {"on a hidden video track", [&] {
             Track t = trackOf(kTrackVideo, {soundClip(0, 100)});
             t.visible = false;
             return t;
         }()},
        {"on a captions track", trackOf(kTrackCaptions, {soundClip(0, 100)})},
    };
    // The range still gives 100 frames. The graph ends at "[v]", and neither "[aout]" nor "-c:a"
    // appears.
    const Args pictureOnly = kHead + rawInput() + Args{"-filter_complex", kDefaultChain, "-map", "[v]"} +
                             kX264Default + kColour709 + kFaststart + Args{"-frames:v", "100", "/out/film.mp4"};
    for (const auto& [what, track] : silent) {
        EXPECT_EQ(build(timelineWith({track}), rangeOf(0, 100)), pictureOnly) << what;
    }
    // A hidden audio track is heard.
    Track hidden = trackOf(kTrackAudio, {soundClip(0, 100)});
    // Visibility silences a video track, as in the table above, but not an audio track; there it
    // is mute that does.
    hidden.visible = false;
    EXPECT_EQ(build(timelineWith({hidden}), rangeOf(0, 100)),
              defaultWithOneSound({"-ss", "0.000000", "-t", "4.000000", "-i", "/media/a.wav"}, head1("[a1]"),
                                  "4.000000", "100"));
    // Sound switched off: no sound at all.
    ExportSettings off = rangeOf(0, 100);
    off.audio = false;
    // The timeline holds an audible clip, so the switch alone must account for the missing sound.
    EXPECT_EQ(build(timelineWith({trackOf(kTrackAudio, {soundClip(0, 100)})}), off), pictureOnly);
}

// Items carry their times in seconds, whereas clips count frames. They are cut to the range and
// turned into inputs in the same way, and their numbers continue after the clips' inputs.
TEST(ExportCommand, ExtraItemsFollowTheClipsWithTheirOwnTimes) {
    // Frames 0 to 50 against a range from frame 25 leave 1 s of this clip, read from 1 s into its
    // file.
    Timeline tl = timelineWith({trackOf(kTrackAudio, {soundClip(0, 50)})});
    AudioMixItem nested;
    nested.path = "/media/nested.wav";
    nested.start = 1.0;
    // Ends after the range, which stops at 4 s, so the input is cut there. The fade-out is still
    // counted from this end: it starts at 3.5 s, which is 2.5 s into the segment.
    nested.end = 4.5;
    // An offset in the source file, added after the timeline distance has been multiplied by the
    // speed.
    nested.sourceOffset = 0.5;
    nested.speed = 2.0f;
    nested.gain = 0.8f;
    nested.fadeIn = 1.5;
    nested.fadeOut = 1.0;
    AudioMixItem before;  // ends before the range starts
    before.path = "/media/early.wav";
    before.start = 0.0;
    before.end = 0.5;
    ExportSettings s = rangeOf(25, 100);  // 1 s .. 4 s
    // The early item is passed first, yet it uses up neither an input number nor a label. The
    // nested item must therefore become input 2 and "[a2]", right after the clip.
    const Args got = build(tl, s, {before, nested});
    const Args inputs = {"-ss", "1.000000", "-t", "1.000000", "-i", "/media/a.wav",
                         // a = 1, b = 4: seek (1 - 1) x 2 + 0.5, length 2 x 3
                         "-ss", "0.500000", "-t", "6.000000", "-i", "/media/nested.wav"};
    // The tempo comes before the fades, so fade times count played seconds and not source seconds.
    const std::string chains =
        head1("[a1];") + "[2:a]aresample=48000,aformat=channel_layouts=stereo,atempo=2.000000,volume=0.8000,"
                         "afade=t=in:st=0:d=1.5000,afade=t=out:st=2.5000:d=1.0000[a2];";
    const Args expected =
        kHead + rawInput() + inputs +
        Args{"-filter_complex",
             chains + kDefaultChain + ";[a1][a2]amix=inputs=2:normalize=0:duration=longest,apad,atrim=0:3.000000[aout]",
             "-map", "[v]", "-map", "[aout]"} +
        kX264Default + kColour709 + kAac + kFaststart + Args{"-frames:v", "75", "/out/film.mp4"};
    EXPECT_EQ(got, expected);

    // An item starting inside the range is delayed; a speed of 0 counts as 0.01.
    AudioMixItem late;
    late.path = "/media/late.wav";
    // 1.5 s after the range start at 1 s, which gives the delay of 1500 ms. The delay follows the
    // tempo stages; ahead of them it would be stretched by the slow speed as well.
    late.start = 2.5;
    late.end = 3.0;
    late.speed = 0.0f;
    const std::string graph = graphOf(build(timelineWith({}), rangeOf(25, 100), {late}));
    // Chains are separated by ";", so this cuts out the first one, the item's own.
    EXPECT_EQ(graph.substr(0, graph.find(';')),
              "[1:a]aresample=48000,aformat=channel_layouts=stereo,atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.5,"
              "atempo=0.5,atempo=0.5,atempo=0.640000,adelay=1500:all=1[a1]");
    // Index 19 is the value of the first sound input's "-t": 6 elements of kHead, 10 of the raw
    // input, then "-ss", its value and "-t".
    EXPECT_EQ(build(timelineWith({}), rangeOf(25, 100), {late})[19], "0.005000");  // -t: 0.01 x 0.5 s
}

// Without a picture there is no raw input, so sound inputs count from 0 while the chain labels
// still start at "[a1]". The length is set by an output "-t", since there are no frames to count.
TEST(ExportCommand, AudioOnlyExportsNumberFromZeroOrUseTheSilentSource) {
    ExportSettings wav = rangeOf(0, 100, "/out/mix.wav");
    wav.format = 23;
    wav.audioCodec = 2;
    const Timeline tl = timelineWith({trackOf(kTrackAudio, {soundClip(0, 100)})});
    // The first "-t" limits the source file and the last one the output. Here both are 4 s, but
    // they would differ for a clip at another speed.
    EXPECT_EQ(build(tl, wav),
              (kHead + Args{"-ss", "0.000000", "-t", "4.000000", "-i", "/media/a.wav", "-filter_complex",
                           "[0:a]aresample=48000,aformat=channel_layouts=stereo[a1];[a1]amix=inputs=1:normalize=0:"
                           "duration=longest,apad,atrim=0:4.000000[aout]",
                           "-map", "[aout]", "-c:a", "pcm_s24le", "-ar", "48000", "-ac", "2", "-t", "4.000000",
                           "/out/mix.wav"}));
    // Without audible material: the silent source, also when the sound switch is off.
    wav.audio = false;
    // A file with sound alone needs at least one stream, so the switch cannot empty it as it does
    // for a film. anullsrc never ends by itself, hence the "-t" before its "-i".
    EXPECT_EQ(build(timelineWith({}), wav),
              (kHead + Args{"-f", "lavfi", "-t", "4.000000", "-i", "anullsrc=r=48000:cl=stereo", "-filter_complex",
                           "[0:a]anull[aout]", "-map", "[aout]", "-c:a", "pcm_s24le", "-ar", "48000", "-ac", "2",
                           "-t", "4.000000", "/out/mix.wav"}));
}

// Covers the way from the mix to the sound encoder: the sample rate and layout of each chain, the
// loudness step, and the codec with its options.
TEST(ExportCommand, SoundEncoderLoudnessRatesAndContainerCodecs) {
    const Timeline tl = timelineWith({trackOf(kTrackAudio, {soundClip(0, 100)})});
    // MP3 mono at 44.1 kHz, normalised to -16 LUFS.
    ExportSettings mp3 = rangeOf(0, 100, "/out/pod.mp3");
    mp3.format = 25;
    mp3.audioCodec = 5;
    mp3.audioKbps = 128;
    // Rate and channel count show up twice, in each clip's chain and again as "-ar" and "-ac", and
    // must agree.
    mp3.sampleRate = 44100;
    mp3.channels = 1;
    // loudnorm can put out 192 kHz, so the graph resamples after it to the rate the encoder is
    // told. It also comes after the trim and so measures the range alone.
    mp3.loudnorm = true;
    mp3.lufs = -16.0f;
    mp3.audioLanguage = "eng";
    EXPECT_EQ(build(tl, mp3),
              (kHead + Args{"-ss", "0.000000", "-t", "4.000000", "-i", "/media/a.wav", "-filter_complex",
                           "[0:a]aresample=44100,aformat=channel_layouts=mono[a1];[a1]amix=inputs=1:normalize=0:"
                           "duration=longest,apad,atrim=0:4.000000,loudnorm=I=-16.0:TP=-1.0:LRA=11.0,"
                           "aresample=44100[aout]",
                           "-map", "[aout]", "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "1",
                           "-metadata:s:a:0", "language=eng", "-t", "4.000000", "/out/pod.mp3"}));
    // Loudness with the defaults, 0 as the sample rate meaning 48000.
    ExportSettings loud = rangeOf(0, 100);
    loud.loudnorm = true;
    loud.sampleRate = 0;
    // Looks for just this part of the graph: the target is -14 when none is set, and the rate of 0
    // has already become 48000 in the resample step.
    EXPECT_NE(graphOf(build(tl, loud)).find(",apad,atrim=0:4.000000,loudnorm=I=-14.0:TP=-1.0:LRA=11.0,"
                                            "aresample=48000[aout]"),
              std::string::npos);
    // The sound codec by container: a codec the container does not take becomes its first.
    struct Codec {
        int format, audioCodec;
        Args options;
    };
    // The same codec number can end differently by container: 0 is AAC in formats 0 and 2, Opus in
    // 9 and FLAC in 24. A bitrate is written for the lossy codecs here; PCM, FLAC and ALAC get
    // none.
    const std::vector<Codec> codecs = {
        {9, 0, {"-c:a", "libopus", "-b:a", "320k"}},  // WebM with AAC writes Opus
        {0, 6, {"-c:a", "alac"}},
        {0, 4, {"-c:a", "libopus", "-b:a", "320k"}},
        {0, 2, {"-c:a", "aac", "-b:a", "320k"}},  // MP4 takes no PCM
        {2, 0, {"-c:a", "aac", "-b:a", "320k"}},
        {2, 1, {"-c:a", "pcm_s16le"}},
        {2, 3, {"-c:a", "pcm_s24le"}},  // MOV takes no FLAC
        {18, 3, {"-c:a", "flac"}},
        {18, 5, {"-c:a", "libmp3lame", "-b:a", "320k"}},
        {24, 0, {"-c:a", "flac"}},
        {26, 6, {"-c:a", "alac"}},
    };
    for (const Codec& c : codecs) {
        ExportSettings s = rangeOf(0, 100);
        s.format = c.format;
        s.audioCodec = c.audioCodec;
        const Args got = build(tl, s);
        const auto at = std::find(got.begin(), got.end(), "-c:a");
        // Stops the test when there is no sound encoder, because the next lines read on from this
        // position.
        ASSERT_NE(at, got.end()) << c.format;
        EXPECT_EQ(Args(at, at + static_cast<long>(c.options.size())), c.options) << c.format << " " << c.audioCodec;
        // "-ar" must follow at once, which catches a surplus option such as a bitrate on a
        // lossless codec.
        EXPECT_EQ(*(at + static_cast<long>(c.options.size())), "-ar");
    }
}

// One row for each format from 0 to 22, with an empty timeline so that no sound parts stand in
// between. The number picks encoder, pixel format and container together: 0, 6 and 19 share the
// H.264 options, but 19 gets no faststart.
TEST(ExportCommand, EveryFormatRowGetsItsEncoderChainAndOptions) {
    struct Row {
        int format;
        std::string chainEnd;  // after "[0:v]vflip"
        Args encoder;          // "-c:v" and its options
        // False for PNG, GIF, JPEG and TIFF, whose commands carry no stream colour options.
        bool colourTags;
        Args container;
        std::string output;
    };
    const std::string p422 = ",scale=out_color_matrix=bt709:out_range=tv,format=yuv422p10le[v]";
    const std::string p444 = ",scale=out_color_matrix=bt709:out_range=tv,format=yuv444p10le[v]";
    const std::string p420 = ",scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[v]";
    // ProRes also tags the frames themselves, which its encoder reads.
    const std::string frameTags = ",setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709:range=tv[v]";
    const std::string pr422 = ",scale=out_color_matrix=bt709:out_range=tv,format=yuv422p10le" + frameTags;
    const std::string pr444 = ",scale=out_color_matrix=bt709:out_range=tv,format=yuv444p10le" + frameTags;
    // GIF needs two passes over the picture: split makes two copies, palettegen builds a palette
    // from one, and paletteuse draws the other with it. JPEG uses the BT.601 matrix in full range,
    // as JPEG files conventionally do, so its scale step differs from the others. The still
    // formats write one file per frame, which is why their paths get "_%06d" and the format's own
    // extension.
    const std::vector<Row> rows = {
        {0, p420, kX264Default, true, kFaststart, "/out/film.mp4"},
        {1, p420, {"-c:v", "libx265", "-preset", "medium", "-crf", "18", "-tag:v", "hvc1"}, true, kFaststart,
         "/out/film.mp4"},
        {2, pr422, {"-c:v", "prores_ks", "-profile:v", "3", "-vendor", "apl0"}, true, kFaststart, "/out/film.mp4"},
        {3, pr444, {"-c:v", "prores_ks", "-profile:v", "4", "-vendor", "apl0"}, true, kFaststart, "/out/film.mp4"},
        {4, ",scale=out_color_matrix=bt709:out_range=tv,format=yuv422p[v]", {"-c:v", "dnxhd", "-profile:v", "dnxhr_hq"},
         true, kFaststart, "/out/film.mp4"},
        {5, ",format=rgb24[v]", {"-c:v", "png"}, false, {}, "/out/film_%06d.png"},
        {6, p420, kX264Default, true, kFaststart, "/out/film.mp4"},
        {7, p420, {"-c:v", "libx265", "-preset", "medium", "-crf", "18", "-tag:v", "hvc1"}, true, kFaststart,
         "/out/film.mp4"},
        {8, p420, {"-c:v", "libsvtav1", "-preset", "7", "-crf", "18"}, true, kFaststart, "/out/film.mp4"},
        {9, p420,
         {"-c:v", "libvpx-vp9", "-deadline", "good", "-cpu-used", "2", "-row-mt", "1", "-profile:v", "0", "-crf", "18",
          "-b:v", "0"},
         true, {}, "/out/film.mp4"},
        {10, pr422, {"-c:v", "prores_ks", "-profile:v", "0", "-vendor", "apl0"}, true, kFaststart, "/out/film.mp4"},
        {11, pr422, {"-c:v", "prores_ks", "-profile:v", "1", "-vendor", "apl0"}, true, kFaststart, "/out/film.mp4"},
        {12, pr422, {"-c:v", "prores_ks", "-profile:v", "2", "-vendor", "apl0"}, true, kFaststart, "/out/film.mp4"},
        {13, pr444, {"-c:v", "prores_ks", "-profile:v", "5", "-vendor", "apl0"}, true, kFaststart, "/out/film.mp4"},
        {14, ",scale=out_color_matrix=bt709:out_range=tv,format=yuv422p[v]",
         {"-c:v", "dnxhd", "-profile:v", "dnxhr_lb"}, true, kFaststart, "/out/film.mp4"},
        {15, ",scale=out_color_matrix=bt709:out_range=tv,format=yuv422p[v]",
         {"-c:v", "dnxhd", "-profile:v", "dnxhr_sq"}, true, kFaststart, "/out/film.mp4"},
        {16, p422, {"-c:v", "dnxhd", "-profile:v", "dnxhr_hqx"}, true, kFaststart, "/out/film.mp4"},
        {17, p444, {"-c:v", "dnxhd", "-profile:v", "dnxhr_444"}, true, kFaststart, "/out/film.mp4"},
        {18, p420, {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "16", "-slicecrc", "1"}, true, {},
         "/out/film.mp4"},
        {19, p420, kX264Default, true, {}, "/out/film.mp4"},
        {20, ",split[g0][g1];[g0]palettegen=stats_mode=diff[gp];[g1][gp]paletteuse=dither=sierra2_4a[v]",
         {"-c:v", "gif", "-loop", "0"}, false, {}, "/out/film.mp4"},
        {21, ",scale=out_color_matrix=bt470bg:out_range=pc,format=yuvj444p[v]", {"-c:v", "mjpeg", "-q:v", "2"}, false,
         {}, "/out/film_%06d.jpg"},
        {22, ",format=rgb24[v]", {"-c:v", "tiff"}, false, {}, "/out/film_%06d.tif"},
    };
    // The path keeps the ".mp4" of the test's settings: the command takes the
    // path it is given (the dialog sets the format's extension).
    for (const Row& r : rows) {
        ExportSettings s = rangeOf(0, 100);
        s.format = r.format;
        const Args expected = kHead + rawInput() + Args{"-filter_complex", "[0:v]vflip" + r.chainEnd, "-map", "[v]"} +
                              r.encoder + (r.colourTags ? kColour709 : Args{}) + r.container +
                              Args{"-frames:v", "100", r.output};
        EXPECT_EQ(build(timelineWith({}), s), expected) << "format " << r.format;
        // Element 1 is the name after "-c:v", so the chooser and the command builder are held to
        // the same answer.
        EXPECT_EQ(chooseVideoEncoder(s), r.encoder[1]);
    }
    // These formats have no picture; an empty name is the chooser's answer for that.
    for (int audioOnly = 23; audioOnly <= 26; ++audioOnly) {
        ExportSettings s;
        s.format = audioOnly;
        EXPECT_EQ(chooseVideoEncoder(s), "") << audioOnly;
    }
}

// Covers the steps between the flip and the colour conversion: the frame rate, and how a render
// size that differs from the output size is brought to it by fit mode 0 (pad), 1 (crop) or 2
// (scale).
TEST(ExportCommand, RatesSizesFitAndPadColour) {
    // Returns the graph alone for one changed setting, on a timeline of 30000/1001 frames a
    // second. No sound is present, so the string is just the picture chain.
    auto chainOf = [](auto change) {
        ExportSettings s = rangeOf(0, 100);
        change(s);
        return graphOf(build(timelineWith({}, 30000, 1001), s));
    };
    const std::string tail = ",scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[v]";
    EXPECT_EQ(chainOf([](ExportSettings&) {}), "[0:v]vflip" + tail);
    EXPECT_EQ(chainOf([](ExportSettings& s) { s.fpsMode = 1, s.fpsNum = 24, s.fpsDen = 1; }),
              "[0:v]vflip,fps=24/1" + tail);
    EXPECT_EQ(chainOf([](ExportSettings& s) { s.renderWidth = 1920, s.renderHeight = 1080, s.fit = 1; }),
              "[0:v]vflip" + tail);  // same size: no pad, crop or scale
    // Colour parts from 0 to 1 become bytes with rounding: 0.5 x 255 = 127.5 gives 80 in hex. The
    // offsets centre the picture inside the padding.
    EXPECT_EQ(chainOf([](ExportSettings& s) { s.renderWidth = 1440, s.padColor = {1.0f, 0.5f, 0.0f}; }),
              "[0:v]vflip,pad=1920:1080:(ow-iw)/2:(oh-ih)/2:color=0xFF8000" + tail);
    // Parts outside 0 to 1 are clamped, -1 to 00 and 2 to FF, while 0.002 x 255 = 0.51 rounds up
    // to 01.
    EXPECT_EQ(chainOf([](ExportSettings& s) { s.renderHeight = 800, s.padColor = {-1.0f, 2.0f, 0.002f}; }),
              "[0:v]vflip,pad=1920:1080:(ow-iw)/2:(oh-ih)/2:color=0x00FF01" + tail);
    EXPECT_EQ(chainOf([](ExportSettings& s) { s.renderWidth = 2000, s.fit = 1; }), "[0:v]vflip,crop=1920:1080" + tail);
    EXPECT_EQ(chainOf([](ExportSettings& s) { s.renderWidth = 2000, s.fit = 2; }),
              "[0:v]vflip,scale=1920:1080:flags=lanczos" + tail);

    // The custom rate replaces the frame count by the duration; the input keeps the timeline's rate.
    ExportSettings custom = rangeOf(0, 100);
    // At another rate the output no longer has 100 frames, so a frame count would stop it at the
    // wrong moment. The duration comes from the timeline's rate: 100 x 1001 / 30000 = 3.336667 s.
    custom.fpsMode = 1;
    custom.width = 1;  // at least 2
    // An odd height passes unchanged; just the width of 1 is raised.
    custom.height = 3;
    const Args got = build(timelineWith({}, 30000, 1001), custom);
    // Elements 6 to 15 are the raw input, directly after kHead.
    EXPECT_EQ(Args(got.begin() + 6, got.begin() + 16), rawInput("2x3", "30000/1001"));
    EXPECT_EQ(Args(got.end() - 3, got.end()), (Args{"-t", "3.336667", "/out/film.mp4"}));
    // A denominator of 0 stands for 25 frames a second.
    const Args den0 = build(timelineWith({}, 30, 0), rangeOf(0, 0));
    EXPECT_EQ(den0[13], "25/1");
    EXPECT_EQ(Args(den0.end() - 3, den0.end()), (Args{"-frames:v", "1", "/out/film.mp4"}));  // at least one frame
}

// One quality number, one speed step and one tune number are translated for encoders with
// different scales and names. The rows are mostly chosen at the ends of those scales, where a
// missing clamp or lookup would show.
TEST(ExportCommand, EncoderFamiliesQualityClampsSpeedsAndTunes) {
    struct Case {
        const char* what;
        // As the rows show, hw 0 is software, 1 NVENC, 2 QSV, 3 AMF and 4 VideoToolbox. Rate mode
        // 0 holds quality, 1 aims at an average bitrate and 2 at a constant one. Speed runs from
        // 0, the fastest, to 8, the slowest.
        int format, hw, rateMode, crf, speed, tune;
        Args expected;  // from "-c:v" up to the colour tags
    };
    // Quality stops at 51 for x264, NVENC and AMF, and starts at 1 for QSV, while SVT-AV1 keeps 60
    // because its scale is longer. VideoToolbox counts the other way, higher being better: crf 20
    // gives 60, and 63 ends at the floor of 1. Nine speed steps share seven NVENC presets and
    // three AMF words. x265 has no film or stillimage tune, so those are dropped. AV1 on
    // VideoToolbox and VP9 with hw 1 use the software encoder. Buffers are twice the bitrate.
    const std::vector<Case> cases = {
        {"x264 crf clamp", 0, 0, 0, 60, 0, 1, {"-c:v", "libx264", "-preset", "ultrafast", "-tune", "film", "-crf", "51"}},
        {"x264 tunes", 0, 0, 0, 18, 8, 6,
         {"-c:v", "libx264", "-preset", "veryslow", "-tune", "zerolatency", "-crf", "18"}},
        {"x264 abr", 0, 0, 1, 18, 1, 4, {"-c:v", "libx264", "-preset", "superfast", "-tune", "stillimage", "-b:v",
                                         "16000k"}},
        {"x264 cbr", 0, 0, 2, 18, 2, 2,
         {"-c:v", "libx264", "-preset", "veryfast", "-tune", "animation", "-b:v", "16000k", "-maxrate", "16000k",
          "-bufsize", "32000k"}},
        {"x265 drops film", 1, 0, 0, 18, 3, 1, {"-c:v", "libx265", "-preset", "faster", "-crf", "18", "-tag:v", "hvc1"}},
        {"x265 drops stillimage", 1, 0, 0, 18, 4, 4,
         {"-c:v", "libx265", "-preset", "fast", "-crf", "18", "-tag:v", "hvc1"}},
        {"x265 keeps grain", 1, 0, 0, 18, 7, 3,
         {"-c:v", "libx265", "-preset", "slower", "-tune", "grain", "-crf", "18", "-tag:v", "hvc1"}},
        {"nvenc cq clamp", 0, 1, 0, 60, 0, 0, {"-c:v", "h264_nvenc", "-preset", "p1", "-rc", "vbr", "-cq", "51", "-b:v",
                                               "0"}},
        {"nvenc hevc vbr", 1, 1, 1, 18, 8, 0,
         {"-c:v", "hevc_nvenc", "-preset", "p7", "-rc", "vbr", "-b:v", "16000k", "-maxrate", "16000k", "-tag:v",
          "hvc1"}},
        {"nvenc av1 cbr", 8, 1, 2, 18, 2, 0,
         {"-c:v", "av1_nvenc", "-preset", "p2", "-rc", "cbr", "-b:v", "16000k", "-bufsize", "32000k"}},
        {"qsv quality clamp", 0, 2, 0, 0, 3, 0, {"-c:v", "h264_qsv", "-preset", "faster", "-global_quality", "1"}},
        {"qsv hevc cbr", 1, 2, 2, 18, 6, 0,
         {"-c:v", "hevc_qsv", "-preset", "slow", "-b:v", "16000k", "-maxrate", "16000k", "-bufsize", "32000k",
          "-tag:v", "hvc1"}},
        {"qsv av1 abr", 8, 2, 1, 18, 0, 0, {"-c:v", "av1_qsv", "-preset", "veryfast", "-b:v", "16000k"}},
        {"amf cqp", 0, 3, 0, 55, 3, 0,
         {"-c:v", "h264_amf", "-quality", "speed", "-rc", "cqp", "-qp_i", "51", "-qp_p", "51", "-qp_b", "51"}},
        {"amf hevc vbr", 1, 3, 1, 18, 5, 0,
         {"-c:v", "hevc_amf", "-quality", "balanced", "-rc", "vbr_peak", "-b:v", "16000k", "-maxrate", "16000k",
          "-tag:v", "hvc1"}},
        {"amf av1 cbr", 8, 3, 2, 18, 6, 0, {"-c:v", "av1_amf", "-quality", "quality", "-rc", "cbr", "-b:v", "16000k"}},
        {"videotoolbox quality", 0, 4, 0, 20, 5, 0, {"-c:v", "h264_videotoolbox", "-q:v", "60"}},
        {"videotoolbox low clamp", 0, 4, 0, 63, 5, 0, {"-c:v", "h264_videotoolbox", "-q:v", "1"}},
        {"videotoolbox hevc bitrate", 1, 4, 2, 18, 5, 0, {"-c:v", "hevc_videotoolbox", "-b:v", "16000k", "-tag:v",
                                                          "hvc1"}},
        {"svt-av1 keeps crf 60", 8, 0, 0, 60, 0, 0, {"-c:v", "libsvtav1", "-preset", "12", "-crf", "60"}},
        {"svt-av1 on videotoolbox", 8, 4, 1, 18, 8, 0, {"-c:v", "libsvtav1", "-preset", "4", "-b:v", "16000k"}},
        {"vp9 cbr", 9, 0, 2, 18, 7, 0,
         {"-c:v", "libvpx-vp9", "-deadline", "good", "-cpu-used", "0", "-row-mt", "1", "-profile:v", "0", "-b:v",
          "16000k", "-minrate", "16000k", "-maxrate", "16000k"}},
        {"vp9 abr", 9, 1, 1, 18, 4, 0,
         {"-c:v", "libvpx-vp9", "-deadline", "good", "-cpu-used", "3", "-row-mt", "1", "-profile:v", "0", "-b:v",
          "16000k"}},
    };
    for (const Case& c : cases) {
        ExportSettings s = rangeOf(0, 100);
        s.format = c.format;
        s.hw = c.hw;
        s.rateMode = c.rateMode;
        s.crf = c.crf;
        s.speed = c.speed;
        s.tune = c.tune;
        const Args got = build(timelineWith({}), s);
        const auto at = std::find(got.begin(), got.end(), "-c:v");
        // The colour tags follow the encoder options in each of these formats, so the slice
        // between the two marks holds exactly those options, with nothing before or after them.
        const auto end = std::find(got.begin(), got.end(), "-colorspace");
        EXPECT_EQ(Args(at, end), c.expected) << c.what;
    }
}

// Covers the optional encoder settings and the pixel format, which depends on format, hardware,
// bit depth and chroma together.
TEST(ExportCommand, BFramesLevelKeyintProfilesAndPixelFormats) {
    // Cuts the options from "-c:v" up to the colour tags out of a command with one changed
    // setting.
    auto encoderPart = [](auto change) {
        ExportSettings s = rangeOf(0, 100);
        change(s);
        const Args got = build(timelineWith({}), s);
        return Args(std::find(got.begin(), got.end(), "-c:v"), std::find(got.begin(), got.end(), "-colorspace"));
    };
    // Zero B-frames is a real choice and writes "-bf 0"; the default, as in kX264Default, writes
    // no such option. So 0 must not be treated as "not set".
    EXPECT_EQ(encoderPart([](ExportSettings& s) { s.bframes = 0, s.level = "4.1", s.keyint = 50; }),
              (kX264Default + Args{"-level:v", "4.1", "-g", "50", "-bf", "0"}));
    EXPECT_EQ(encoderPart([](ExportSettings& s) { s.bframes = 3, s.format = 9; }),
              (Args{"-c:v", "libvpx-vp9", "-deadline", "good", "-cpu-used", "2", "-row-mt", "1", "-profile:v", "0",
                    "-crf", "18", "-b:v", "0"}));  // VP9 never gets "-bf"
    EXPECT_EQ(encoderPart([](ExportSettings& s) { s.bframes = 2, s.format = 8; }),
              (Args{"-c:v", "libsvtav1", "-preset", "7", "-crf", "18", "-bf", "2"}));
    // Index 9 is the value of "-profile:v". VP9 ties the profile to the samples: 0 is 8-bit 4:2:0,
    // 1 is 8-bit with more chroma, 2 is 10-bit 4:2:0 and 3 is 10-bit with more chroma. It has to
    // match the pixel format.
    EXPECT_EQ(encoderPart([](ExportSettings& s) { s.format = 9, s.chroma = 444, s.bitDepth = 10; })[9], "3");
    EXPECT_EQ(encoderPart([](ExportSettings& s) { s.format = 9, s.chroma = 422; })[9], "1");
    EXPECT_EQ(encoderPart([](ExportSettings& s) { s.format = 9, s.bitDepth = 10; })[9], "2");
    // Options that only rate-controlled formats read stay away from the others.
    EXPECT_EQ(encoderPart([](ExportSettings& s) { s.format = 18, s.bframes = 0, s.keyint = 5; }),
              (Args{"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "16", "-slicecrc", "1"}));

    struct Pixel {
        int format, hw, bitDepth, chroma;
        std::string pixelFormat;
    };
    // Software H.264, H.265, VP9 and FFV1 follow the asked depth and chroma. The hardware rows and
    // AV1 stay at 4:2:0 whatever chroma is asked, and NVENC takes its 10-bit frames as p010le.
    // Formats 2 and 17 fix their own pixel format, so 8-bit 4:2:0 settings do not change it.
    const std::vector<Pixel> pixels = {
        {0, 0, 10, 422, "yuv422p10le"}, {0, 0, 8, 444, "yuv444p"},   {1, 0, 10, 420, "yuv420p10le"},
        {0, 1, 10, 444, "p010le"},      {1, 3, 8, 422, "yuv420p"},   {8, 0, 10, 444, "yuv420p10le"},
        {8, 1, 8, 422, "yuv420p"},      {9, 0, 10, 444, "yuv444p10le"}, {18, 0, 10, 444, "yuv444p10le"},
        {18, 0, 8, 422, "yuv422p"},     {2, 0, 8, 420, "yuv422p10le"}, {17, 0, 8, 420, "yuv444p10le"},
    };
    for (const Pixel& p : pixels) {
        ExportSettings s = rangeOf(0, 100);
        s.format = p.format, s.hw = p.hw, s.bitDepth = p.bitDepth, s.chroma = p.chroma;
        // ProRes is the one kind whose chain does not end at the pixel format.
        const std::string frameTags = formatKind(p.format) == kExportProRes
                                          ? ",setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709:range=tv"
                                          : "";
        EXPECT_EQ(graphOf(build(timelineWith({}), s)),
                  "[0:v]vflip,scale=out_color_matrix=bt709:out_range=tv,format=" + p.pixelFormat + frameTags + "[v]")
            << p.format << " hw " << p.hw;
    }
    // Odd values settle on a supported format: a depth of 10 or more means 10-bit and 9 still
    // means 8-bit, and the unknown chroma 421 becomes 420.
    EXPECT_EQ(pixelFormatFor(8, 420), "yuv420p");
    EXPECT_EQ(pixelFormatFor(12, 421), "yuv420p10le");
    EXPECT_EQ(pixelFormatFor(10, 422), "yuv422p10le");
    EXPECT_EQ(pixelFormatFor(9, 444), "yuv444p");
}

// Colour range and transfer are told in more than one place: the scale step, the stream options
// and, for ProRes, the frame tags. These checks keep them in agreement when the settings change.
TEST(ExportCommand, ColourTagsRangeContainerOptionsMetadataAndExtraArgs) {
    ExportSettings s = rangeOf(0, 100, "/out/film.mov");
    s.format = 6;
    s.colorTag = 2;
    // Must show in both places: out_range=pc converts the samples and "-color_range pc" describes
    // them. One without the other would give washed-out or crushed blacks and whites.
    s.fullRange = true;
    s.timecode = "01:00:00:00";
    // The entries come out in key order (artist, encoder, title), not in the order written here,
    // and the empty comment writes nothing.
    s.metadata = {{"title", "My film"}, {"artist", "Ana"}, {"comment", ""}, {"encoder", "Korvane"}};
    // Goes through the quoting rules of splitArgs: the quoted album stays one element and the
    // empty pair of quotes becomes an empty one. The extra arguments stand after the command's own
    // options but before the frame count and the path, which must stay last.
    s.extraArgs = "-x264-params aq-mode=3 -metadata 'album=Two words' \"\"";
    const Args expected =
        kHead + rawInput() +
        Args{"-filter_complex", "[0:v]vflip,scale=out_color_matrix=bt709:out_range=pc,format=yuv420p[v]", "-map",
             "[v]"} +
        kX264Default +
        Args{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "iec61966-2-1", "-color_range", "pc",
             "-movflags", "+faststart", "-timecode", "01:00:00:00", "-metadata", "artist=Ana", "-metadata",
             "encoder=Korvane", "-metadata", "title=My film", "-x264-params", "aq-mode=3", "-metadata",
             "album=Two words", "", "-frames:v", "100", "/out/film.mov"};
    EXPECT_EQ(build(timelineWith({}), s), expected);

    // ProRes and DNxHR always tag the limited range; no tags at all for colorTag 0.
    s.format = 2;
    // Full range is still switched on from above, so the limited range seen here is the format's
    // own doing.
    Args prores = build(timelineWith({}), s);
    EXPECT_EQ(*(std::find(prores.begin(), prores.end(), "-color_range") + 1), "tv");
    EXPECT_NE(graphOf(prores).find("out_range=tv"), std::string::npos);
    EXPECT_EQ(graphOf(prores), "[0:v]vflip,scale=out_color_matrix=bt709:out_range=tv,format=yuv422p10le,setparams="
                               "colorspace=bt709:color_primaries=bt709:color_trc=iec61966-2-1:range=tv[v]");
    // Without a tag choice both the stream options and the frame tags vanish, but the conversion
    // with the BT.709 matrix stays.
    s.colorTag = 0;
    prores = build(timelineWith({}), s);
    EXPECT_EQ(std::find(prores.begin(), prores.end(), "-colorspace"), prores.end());
    EXPECT_EQ(graphOf(prores), "[0:v]vflip,scale=out_color_matrix=bt709:out_range=tv,format=yuv422p10le[v]");
    // Only ProRes tags its frames: DNxHR with the sRGB transfer keeps the plain chain.
    s.format = 4;
    s.colorTag = 2;
    EXPECT_EQ(graphOf(build(timelineWith({}), s)),
              "[0:v]vflip,scale=out_color_matrix=bt709:out_range=tv,format=yuv422p[v]");

    // Faststart and timecode only where the container takes them.
    struct Container {
        int format;
        bool faststart, timecode;
    };
    // The two options are decided separately: format 26 takes faststart but no timecode.
    for (const Container& c : std::vector<Container>{{0, true, true}, {2, true, true}, {18, false, false},
                                                     {9, false, false}, {26, true, false}, {25, false, false}}) {
        ExportSettings t = rangeOf(0, 100);
        t.format = c.format;
        t.timecode = "10:00:00:00";
        const Args got = build(timelineWith({}), t);
        EXPECT_EQ(std::find(got.begin(), got.end(), "+faststart") != got.end(), c.faststart) << c.format;
        EXPECT_EQ(std::find(got.begin(), got.end(), "-timecode") != got.end(), c.timecode) << c.format;
    }
}

// Chapters come from a further input, so its number depends on how many inputs stand before it. A
// wrong number in "-map_chapters" would take the chapters from the picture or a sound file
// instead.
TEST(ExportCommand, ChaptersInputOnlyForContainersThatCarryChapters) {
    const Timeline tl = timelineWith({trackOf(kTrackAudio, {soundClip(0, 100)})});
    for (int format : {0, 2, 18, 26, 9, 23}) {
        ExportSettings s = rangeOf(0, 100);
        s.format = format;
        s.chaptersPath = "/videos/chapters.txt";
        const Args got = build(tl, s);
        const bool takes = format != 9 && format != 23;  // WebM and WAV carry none
        // Matches the format name in "-f ffmetadata -i path", so the path is two elements further
        // on.
        const auto at = std::find(got.begin(), got.end(), "ffmetadata");
        EXPECT_EQ(at != got.end(), takes) << format;
        const auto map = std::find(got.begin(), got.end(), "-map_chapters");
        EXPECT_EQ(map != got.end(), takes) << format;
        // The EXPECT checks above do not stop the test, so this guard keeps a failed search from
        // being read past the end.
        if (takes && at != got.end() && map != got.end()) {
            EXPECT_EQ(*(at + 2), "/videos/chapters.txt");
            // After the picture (unless audio-only) and the one sound input.
            EXPECT_EQ(*(map + 1), format == 26 ? "1" : "2") << format;
            // The graph also contains "[aout]", but just as part of a longer element; the
            // whole-element match finds the "-map" value. The chapters option must directly follow
            // the maps.
            EXPECT_EQ(*(std::find(got.begin(), got.end(), "[aout]") + 1), "-map_chapters");
        }
        // The path is still set, so this shows that the switch alone removes the input.
        s.chapters = false;
        const Args without = build(tl, s);
        EXPECT_EQ(std::find(without.begin(), without.end(), "ffmetadata"), without.end());
    }
    // With the silent source the chapters input comes after it.
    ExportSettings m4a = rangeOf(0, 100, "/out/a.m4a");
    m4a.format = 26;
    m4a.chaptersPath = "/videos/chapters.txt";
    const Args silent = build(timelineWith({}), m4a);
    // The silent source is input 0, which leaves 1 for the chapters.
    EXPECT_EQ(*(std::find(silent.begin(), silent.end(), "-map_chapters") + 1), "1");
}

TEST(ExportCommand, ImageSequencePaths) {
    struct Case {
        const char* path;
        int format;
        const char* output;
    };
    // The number goes before the extension, or at the end of a name without one, and the dot in
    // "v1.2" is not taken for an extension. ffmpeg reads the whole path of a sequence as a
    // pattern, so a literal "%" in a folder or file name must be doubled.
    const std::vector<Case> cases = {
        {"C:/x/shot.png", 5, "C:/x/shot_%06d.png"},
        {"/x/shot", 5, "/x/shot_%06d.png"},
        {"/x/v1.2/shot.tif", 22, "/x/v1.2/shot_%06d.tif"},
        {"/x/100%/shot 50%.jpg", 21, "/x/100%%/shot 50%%_%06d.jpg"},
        {"/x/100%/shot.mp4", 0, "/x/100%/shot.mp4"},  // only numbered patterns read "%"
    };
    // The output path is the last element of each command, hence back().
    for (const Case& c : cases) {
        ExportSettings s = rangeOf(0, 10, c.path);
        s.format = c.format;
        EXPECT_EQ(build(timelineWith({}), s).back(), c.output) << c.path;
    }
}

TEST(ExportCommand, SplitArgsQuotingRules) {
    // Quotes group text without ending a word, so a"b c"d is one argument, and a quote of the
    // other kind inside them is kept as text. An empty pair still makes an argument, and an
    // unclosed quote runs to the end. A line feed separates words but a carriage return does not,
    // so it stays in "a\r".
    const std::vector<std::pair<std::string, Args>> cases = {
        {"", {}},
        {"   \t\n ", {}},
        {"-metadata title=\"My film\"", {"-metadata", "title=My film"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"a\"b c\"d", {"ab cd"}},
        {"'single \"kept\"' x", {"single \"kept\"", "x"}},
        {"-vf \"unterminated run", {"-vf", "unterminated run"}},
        {"a\r\nb", {"a\r", "b"}},
        {"  -x264-params   aq-mode=3  ", {"-x264-params", "aq-mode=3"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(splitArgs(text), expected) << text;
    EXPECT_EQ(formatNumber("%.4f", 0.12345), "0.1235");
    EXPECT_EQ(formatNumber("%.1f", -14.0), "-14.0");
    // The smallest 64-bit value is written as a subtraction because its digits without the sign do
    // not fit in a long long. Turning it positive before printing would overflow.
    EXPECT_EQ(int64ToString(-9223372036854775807LL - 1), "-9223372036854775808");
    // 2 to the power of 40, which a 32-bit conversion would cut to 0.
    EXPECT_EQ(int64ToString(1099511627776LL), "1099511627776");
}

// Twelve clips take the numbering past one digit and check that input numbers, chain labels and
// the mix's count stay in step.
TEST(ExportCommand, ManySoundClipsEachGetTheirInputAndLabel) {
    Track track = trackOf(kTrackAudio, {});
    // Clips of 10 frames lie end to end, each with its own file. The last starts at frame 110,
    // which is 4.4 s and so a delay of 4400 ms.
    for (int i = 0; i < 12; ++i) track.clips.push_back(soundClip(i * 10, 10, "/media/" + std::to_string(i) + ".wav"));
    const Args got = build(timelineWith({track}), rangeOf(0, 120));
    const std::string graph = graphOf(got);
    EXPECT_NE(graph.find("[12:a]aresample=48000,aformat=channel_layouts=stereo,adelay=4400:all=1[a12];[0:v]vflip"),
              std::string::npos);
    EXPECT_NE(graph.find("[a11][a12]amix=inputs=12:"), std::string::npos);
    // The twelve sounds and the raw picture.
    EXPECT_EQ(std::count(got.begin(), got.end(), "-i"), 13);
}
