// Speech to text in the video editor: the clips listened to, the settings
// file, and runs of the real speech job with the real ffmpeg and a stand-in
// whisper-cli that answers each clip with known words and times.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "media/speech_tools.h"
#include "tests/media/media_fixtures.h"
#include "tests/media/speech_fixtures.h"
#include "tests/support/temp_folder.h"
#include "video_ui/speech/speech_settings.h"
#include "video_ui/video_mode.h"

namespace {

namespace fs = std::filesystem;

// Sets hasAudio by hand, so a clip counts as having sound without its file being probed; the paths
// under /m in the first test need not exist.
Clip clipWithSound(const std::string& path, int64_t length) {
    Clip clip;
    clip.path = path;
    clip.name = "clip";
    clip.hasAudio = true;
    clip.length = length;
    return clip;
}

// Keeps the order of the clips, since the tests compare the order of listening as well as the
// choice.
std::vector<int> idsOf(const std::vector<const Clip*>& clips) {
    std::vector<int> out;
    for (const Clip* c : clips) out.push_back(c->id);
    return out;
}

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened reads
// as empty text.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(SpeechClips, SelectionFirstThenEveryAudibleClipOfTheListenedLayers) {
    Timeline t;
    t.addTrack("V1", kTrackVideo);
    t.addTrack("A1", kTrackAudio);
    t.addTrack("A2", kTrackAudio);
    t.addTrack("C1", kTrackCaptions);
    // Layers are found by name because the order of adding is not relied on as the order in the
    // list.
    auto layer = [&](const char* name) {
        for (size_t i = 0; i < t.tracks.size(); ++i)
            if (t.tracks[i].name == name) return int(i);
        return -1;
    };
    auto sound = [](const char* path, bool audio) {
        Clip c = clipWithSound(path, 25);
        c.audio = audio;
        return c;
    };
    t.tracks[size_t(layer("A2"))].mute = true;
    const int plain = t.addClip(layer("V1"), sound("/m/a.mp4", false), 0);
    Clip muted = sound("/m/b.mp4", false);
    muted.muted = true;
    const int mutedId = t.addClip(layer("V1"), muted, 25);
    // Holds one clip per reason for being passed over, in the order of the changes below: index 0
    // is the still, 2 the ramp, 3 the reversed one, 4 the one without sound and 5 the one without
    // a path.
    std::vector<int> excluded;
    for (auto change : std::vector<std::function<void(Clip&)>>{
             [](Clip& c) { c.still = true; }, [](Clip& c) { c.adjustment = true; }, [](Clip& c) { c.ramp = true; },
             [](Clip& c) { c.reverse = true; }, [](Clip& c) { c.hasAudio = false; },
             [](Clip& c) { c.path.clear(); }}) {
        Clip c = sound("/m/x.mp4", false);
        change(c);
        // Clips are 25 frames long and placed 30 apart from frame 100 (100, 130, 160 and so on),
        // so none overlaps another or the two clips at 0 and 25.
        excluded.push_back(t.addClip(layer("V1"), c, 100 + 30 * int64_t(excluded.size())));
        ASSERT_GT(excluded.back(), 0);
    }
    const int onAudio = t.addClip(layer("A1"), sound("/m/c.wav", true), 0);
    const int onMutedLayer = t.addClip(layer("A2"), sound("/m/d.wav", true), 0);
    // It has sound, a path and a length, so being a caption is the one thing that can rule it out.
    Clip caption;
    caption.caption = true;
    caption.hasAudio = true;
    caption.path = "/m/e.wav";
    caption.text = "hi";
    caption.length = 10;
    const int captionId = t.addClip(layer("C1"), caption, 0);
    ASSERT_GT(captionId, 0);
    // The whole timeline in layer order, without muted clips or layers.
    std::vector<int> whole;
    // The expected order is read from the layers themselves, so the test holds wherever addTrack
    // put V1 and A1.
    for (const Track& track : t.tracks)
        for (const Clip& clip : track.clips)
            if (clip.id == plain || clip.id == onAudio) whole.push_back(clip.id);
    ASSERT_EQ(whole.size(), 2u);

    struct Case {
        std::vector<int> selection;
        std::vector<int> listened;
        bool selectionUsed;
    } cases[] = {
        {{}, whole, false},
        // Muted clips and clips on muted layers are listened to when selected, in selection order.
        {{onMutedLayer, mutedId}, {onMutedLayer, mutedId}, true},
        {{mutedId, captionId, plain}, {mutedId, plain}, true},
        // Selections that give nothing fall back to the whole timeline.
        {{captionId, excluded[0], excluded[2], excluded[3], excluded[4], excluded[5], 9999}, whole, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(speechSourceClips(t, c.selection)), c.listened);
        // The flag has to agree with the list: it is false whenever the whole timeline was taken
        // instead, even if ids were selected.
        EXPECT_EQ(speechSelectionUsed(t, c.selection), c.selectionUsed);
    }
}

TEST(SpeechSettingsFile, EachBadValueKeepsOnlyItsOwnMemberAndTheRestIsRead) {
    // The values differ from the defaults, such as 30 against 42 for max_chars and false against
    // true for word_style, so a member that fell back can be told from one that was read.
    const std::string good =
        R"({"dir":"/w","language":"de","max_chars":30,"max_lines":1,"model":"/w/ggml-base.bin","translate":true,"word_style":false})";
    SpeechSettings all;
    ASSERT_TRUE(readSpeechSettings(good, all));
    EXPECT_EQ(all.dir, "/w");
    EXPECT_EQ(all.maxChars, 30);
    EXPECT_FALSE(all.wordStyle);
    const SpeechSettings defaults;
    // The bad value is JSON text, so a case can give a wrong type (7 for a folder), a fraction
    // where a whole number belongs (1.5), null, or a string with a NUL in it.
    struct Case {
        const char* key;
        const char* bad;
        std::function<void(SpeechSettings&)> restore;  // the member back to its default
    } cases[] = {
        {"dir", "7", [&](SpeechSettings& s) { s.dir = defaults.dir; }},
        {"language", "false", [&](SpeechSettings& s) { s.language = defaults.language; }},
        {"max_chars", "\"many\"", [&](SpeechSettings& s) { s.maxChars = defaults.maxChars; }},
        {"max_lines", "1.5", [&](SpeechSettings& s) { s.maxLines = defaults.maxLines; }},
        {"model", "[]", [&](SpeechSettings& s) { s.model = defaults.model; }},
        {"translate", "1", [&](SpeechSettings& s) { s.translate = defaults.translate; }},
        {"word_style", "null", [&](SpeechSettings& s) { s.wordStyle = defaults.wordStyle; }},
        // Texts holding a NUL, which the window's fields would cut short.
        {"dir", R"("/opt/a\u0000/evil")", [&](SpeechSettings& s) { s.dir = defaults.dir; }},
        {"language", R"("en\u0000x")", [&](SpeechSettings& s) { s.language = defaults.language; }},
        {"model", R"("\u0000")", [&](SpeechSettings& s) { s.model = defaults.model; }},
    };
    for (const Case& c : cases) {
        nlohmann::json j = nlohmann::json::parse(good);
        j[c.key] = nlohmann::json::parse(c.bad);
        SpeechSettings read;
        ASSERT_TRUE(readSpeechSettings(j.dump(), read)) << c.key;
        // What should come out: the good settings with just this one member at its default.
        SpeechSettings expected = all;
        c.restore(expected);
        // Written again, only the bad key differs from the good file.
        nlohmann::json again = nlohmann::json::parse(speechSettingsText(read));
        nlohmann::json wanted = nlohmann::json::parse(speechSettingsText(expected));
        EXPECT_EQ(again, wanted) << c.key;
        // Compared with the file's own keys too, so a member misread the same way in both reads
        // above is still caught.
        nlohmann::json goodAgain = nlohmann::json::parse(good);
        for (auto& [key, value] : goodAgain.items())
            if (key != c.key) EXPECT_EQ(again[key], value) << c.key << " changed " << key;
    }
    // Text that breaks off and JSON that is not an object are refused as a whole, and the settings
    // passed in keep their values.
    SpeechSettings untouched = all;
    EXPECT_FALSE(readSpeechSettings("{\"dir\":", untouched));
    EXPECT_FALSE(readSpeechSettings("[1]", untouched));
    EXPECT_EQ(untouched.dir, "/w");
}

TEST(SpeechSettingsFile, IsWrittenSortedAndIndentedAndAFailedWriteKeepsTheOldFile) {
    test_support::TempFolder folder;
    const std::string path = folder.file("speech_settings.json").string();
    SpeechSettings s;
    s.dir = "/opt/whisper";
    s.model = "/opt/whisper/ggml-base.bin";
    ASSERT_TRUE(writeSpeechSettings(path, s));
    const std::string written = readAll(path);
    // The exact text is pinned: keys in alphabetical order, one space of indent and no newline at
    // the end. The members not set above show their defaults.
    EXPECT_EQ(written,
              "{\n \"dir\": \"/opt/whisper\",\n \"language\": \"auto\",\n \"max_chars\": 42,\n \"max_lines\": 2,\n"
              " \"model\": \"/opt/whisper/ggml-base.bin\",\n \"translate\": false,\n \"word_style\": true\n}");
    // A folder name that is no UTF-8, as Linux allows: nothing is thrown, the old file stays.
    SpeechSettings bad = s;
    // The bytes ff and fe never occur in UTF-8, and nlohmann's dump throws on them by default. The
    // writer has to turn that into a false result, without having emptied the file already there.
    bad.dir = "/opt/\xff\xfe";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeSpeechSettings(path, bad));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot write "), std::string::npos);
    EXPECT_EQ(readAll(path), written);
    // A folder that cannot be made: a file stands in its place.
    std::ofstream(folder.file("taken")) << "x";
    testing::internal::CaptureStderr();
    // The parent folder would have to be created where a regular file already stands, so the write
    // fails before there is a file to open.
    EXPECT_FALSE(writeSpeechSettings((folder.path() / "taken" / "speech_settings.json").string(), s));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot write "), std::string::npos);
}

TEST(SpeechSettingsFile, LongFolderAndLanguageAreCutAtACharacterBoundary) {
    SpeechSettings s;
    // 14 + 2 = 16 bytes. A cut after 15 would keep the first byte of the last character without
    // its second.
    const std::string language = std::string(14, 'x') + "\xc3\xa9";  // the 15th byte starts "é"
    // 1 + 1021 + 2 = 1024 bytes, with the two-byte character at the very end, so a cut after 1023
    // would split it in the same way.
    const std::string dir = "/" + std::string(1021, 'd') + "\xc3\xa9";
    nlohmann::json j = {{"dir", dir}, {"language", language}};
    ASSERT_TRUE(readSpeechSettings(j.dump(), s));
    // The whole last character goes, not half of it: half would be invalid UTF-8, which the
    // settings writer refuses to write.
    EXPECT_EQ(s.language, std::string(14, 'x'));
    EXPECT_EQ(s.dir, "/" + std::string(1021, 'd'));
}

namespace {

// One stand-in answer: words with times in milliseconds, or a failure.
struct Answer {
    std::vector<std::tuple<std::string, int, int>> words;
    bool fail = false;
};

// Builds the JSON file whisper-cli would leave: one segment from 0 to the latest word end, with a
// token per word. No words give an empty transcription, which is a successful run that heard
// nothing.
std::string whisperJson(const Answer& a) {
    nlohmann::json tokens = nlohmann::json::array();
    int from = 0, to = 0;
    for (const auto& [text, f, t] : a.words) {
        // The leading space marks the start of a new word, as in whisper's own tokens; without it
        // neighbouring tokens would read as one word.
        tokens.push_back({{"text", " " + text}, {"offsets", {{"from", f}, {"to", t}}}});
        to = std::max(to, t);
    }
    nlohmann::json segments = nlohmann::json::array();
    // The segment's own text is a plain "x", which no test expects in a caption: the words have to
    // come from the tokens.
    if (!a.words.empty()) segments.push_back({{"offsets", {{"from", from}, {"to", to}}}, {"text", "x"}, {"tokens", tokens}});
    return nlohmann::json{{"result", {{"language", "en"}}}, {"transcription", segments}}.dump();
}

// Runs the real job against a shell script in place of whisper-cli. A test sets the answers with
// standIn, places clips with addTalk, starts the run and calls finish, which waits for the job and
// has the editor take the results.
class SpeechRun : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    test_support::ScopedDataHome home;
    VideoMode vm;
    std::string sound;
    void SetUp() override {
        sound = folder.file("talk.wav").string();
        // Twelve seconds cover the longest stretch used: 100 frames at double speed from 1 s in,
        // which is 4 s of timeline and reads the source up to 9 s.
        media_test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=16000:duration=12", sound});
        fs::create_directories(folder.file("whisper"));
        vm.setActive(true);
        // Starts from an empty timeline, so the two layers added next are the only ones and counts
        // of layers can be compared.
        vm.timeline = Timeline();
        vm.timeline.addTrack("V1", kTrackVideo);
        vm.timeline.addTrack("A1", kTrackAudio);
        std::snprintf(vm.speech.whisperDir, sizeof vm.speech.whisperDir, "%s", folder.file("whisper").c_str());
        vm.speech.speechOptions.model = speech_test::makeTestModel(folder.file("whisper")).string();
    }
    // The job is stopped while the folder with its script and sound still exists. The whisper
    // folder is set for the whole process, so it is cleared to keep it from reaching the next
    // test.
    void TearDown() override {
        vm.speech.transcribe.stop();
        setWhisperDir("");
    }
    // The stand-in answers the n-th clip it hears with answers[n].
    void standIn(const std::vector<Answer>& answers) {
        // The script is started afresh for each clip, so the clip number lives in the file
        // "count": read as 0 when missing, then written back one higher. The loop picks the
        // argument after -of, the path the answer is written to without its .json ending.
        std::string body = "n=$(cat '" + folder.file("count").string() + "' 2>/dev/null || echo 0)\necho $((n+1)) > '" +
                           folder.file("count").string() + "'\nwhile [ $# -gt 0 ]; do [ \"$1\" = -of ] && out=\"$2\"; shift; done\n";
        for (size_t i = 0; i < answers.size(); ++i) {
            const fs::path file = folder.file("answer" + std::to_string(i) + ".json");
            std::ofstream(file) << whisperJson(answers[i]);
            // A failing answer prints to stderr and exits with 3; a good one copies its prepared
            // JSON to the output path and exits with 0.
            body += "[ $n = " + std::to_string(i) + " ] && " +
                    (answers[i].fail ? std::string("{ echo 'the model is broken' >&2; exit 3; }\n")
                                     : "{ cp '" + file.string() + "' \"$out.json\"; exit 0; }\n");
        }
        // Reached when more clips are heard than answers were given, so a surplus clip fails and
        // is not mistaken for silence.
        body += "exit 4";
        media_test::writeScript(folder.file("whisper/whisper-cli"), body);
    }
    // Start and length are timeline frames, srcIn is seconds into the source. At 25 frames a
    // second and speed 2, a length of 100 plays 8 s of sound in 4 s.
    int addTalk(int layer, int64_t start, int64_t length, float speed = 1.0f, double srcIn = 0) {
        Clip clip = clipWithSound(sound, length);
        clip.speed = speed;
        clip.srcIn = srcIn;
        // The flag follows the kind of layer, so the same helper serves audio and video layers.
        clip.audio = vm.timeline.tracks[size_t(layer)].kind == kTrackAudio;
        return vm.timeline.addClip(layer, clip, start);
    }
    // Runs the job to its end; the results are taken by the window's frame
    // while the window is closed.
    void finish() {
        // Has to return void for the ASSERT macros to compile. The time limit turns a job that
        // never ends into a failure with its status, not a hanging test.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (vm.speech.transcribe.running && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(vm.speech.transcribe.resultsReady) << vm.speech.transcribe.status();
        ASSERT_FALSE(vm.showTranscribe);
        vm.drawTranscribe();
        // Taking the results clears the flag, so a later frame does not add the same captions
        // again.
        EXPECT_FALSE(vm.speech.transcribe.resultsReady);
    }
    int audioLayer() const { return vm.timeline.trackOfKind(kTrackAudio); }
    int videoLayer() const { return vm.timeline.trackOfKind(kTrackVideo); }
    // The pointer goes into the list of layers and is good only until a layer is added or removed;
    // ask again after each run.
    const Track* speechLayer() const {
        for (const Track& t : vm.timeline.tracks)
            if (t.name == "Speech" && t.kind == kTrackCaptions) return &t;
        return nullptr;
    }
};

}  // namespace

TEST_F(SpeechRun, WordsFollowTheClipsPositionsAndSpeedsEvenAfterTheClipsMoved) {
    // Answers are handed out in the order of listening, so the first belongs to the clip on A1 and
    // the second to the one on V1.
    standIn({{{{"one", 0, 400}, {"two", 500, 900}}}, {{{"three", 0, 300}}}});
    // Listened in layer order: A1 stands above V1.
    const int first = addTalk(audioLayer(), 50, 100, 2.0f, 1.0);  // 2 s in, twice as fast
    const int second = addTalk(videoLayer(), 250, 50);            // 10 s in
    vm.startSpeechRecognition();
    // A short job may be over before this line is reached, so finished counts as started.
    ASSERT_TRUE(vm.speech.transcribe.running || vm.speech.transcribe.resultsReady) << vm.speech.speechMessage;
    // Moved while the run goes: the captions keep the old places.
    ASSERT_TRUE(vm.timeline.moveClip(first, audioLayer(), 400));
    ASSERT_TRUE(vm.timeline.moveClip(second, videoLayer(), 600));
    // Counted after the moves, so the difference checked below comes from adding the captions
    // alone.
    const size_t undoBefore = vm.history.undoStates.size();
    finish();
    const Track* layer = speechLayer();
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->clips.size(), 2u);
    const Clip& a = layer->clips[0];
    EXPECT_EQ(a.text, "one two");
    // The clip's old start, not 400: its place was noted when the run began.
    EXPECT_EQ(a.start, 50);
    // "two" ends at 0.9 s of sound, which at double speed is 0.45 s after the clip's start at 2 s.
    // With the 0.12 s added that is 2.57 s, or frame 64 at 25 a second, and 64 - 50 = 14.
    EXPECT_EQ(a.length, 14);  // to 2.45 s and 0.12 s more
    ASSERT_EQ(a.words.size(), 2u);
    EXPECT_NEAR(a.words[0], 0.0, 1e-6);
    // Word times are timeline seconds from the caption's start: 0.5 s of sound at double speed
    // comes after 0.25 s.
    EXPECT_NEAR(a.words[1], 0.25, 1e-6);
    EXPECT_EQ(a.color, 0xff2a8ac8u);
    EXPECT_TRUE(a.caption);
    EXPECT_EQ(layer->clips[1].text, "three");
    EXPECT_EQ(layer->clips[1].start, 250);
    EXPECT_TRUE(layer->style.textStyle.wordFx);
    EXPECT_EQ(vm.selectedTrackId, layer->id);
    // The new layer and both captions are one undo step.
    EXPECT_EQ(vm.history.undoStates.size(), undoBefore + 1);
    EXPECT_EQ(vm.speech.speechMessage, "Added 2 captions (language: en).");
    EXPECT_EQ(vm.statusText, "Speech to text: 2 captions on the layer \"Speech\"");
    EXPECT_TRUE(vm.playback.previewDirty);
}

TEST_F(SpeechRun, OverlappingAndZeroLengthCuesGetFramesOfTheirOwnAndLongNamesAreCutWhole) {
    const std::string longWord = std::string(59, 'a') + "\xc3\xa9" + std::string(9, 'b');  // 70 bytes
    // In the order of listening: both clips on the audio layer, then the one on the video layer,
    // so "bravo" is heard over the same second as "alpha".
    standIn({{{{"alpha", 0, 40}}}, {{{longWord, 2000, 2500}}}, {{{"bravo", 10, 30}}}});
    vm.speech.speechOptions.maxChars = 8;
    vm.speech.speechOptions.maxLines = 1;
    addTalk(audioLayer(), 0, 25);
    addTalk(audioLayer(), 25, 100);
    addTalk(videoLayer(), 0, 25);
    vm.startSpeechRecognition();
    finish();
    const Track* layer = speechLayer();
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->clips.size(), 3u);
    EXPECT_EQ(layer->clips[0].text, "alpha");
    EXPECT_EQ(layer->clips[0].start, 0);
    // "alpha" ends at 0.04 s; with 0.12 s added that is 0.16 s, exactly 4 frames.
    EXPECT_EQ(layer->clips[0].length, 4);  // to 0.16 s
    EXPECT_EQ(layer->clips[1].text, "bravo");
    EXPECT_EQ(layer->clips[1].start, 4);   // after the first, not over it
    // Its own end, 0.03 + 0.12 = 0.15 s, lies before frame 4, where it now has to start. Nothing
    // would be left of it, so it gets the minimum of one frame.
    EXPECT_EQ(layer->clips[1].length, 1);  // no frame of its own: one
    ASSERT_EQ(layer->clips[1].words.size(), 1u);
    // The word was heard at 0.01 s, before the caption's shifted start at 0.16 s, so its offset is
    // held at 0 and does not go negative.
    EXPECT_EQ(layer->clips[1].words[0], 0.0f);
    // Far longer than the 8 characters asked for, yet a single word is not broken up.
    EXPECT_EQ(layer->clips[2].text, longWord);
    // The name is cut where the text is not: the two-byte character after the 59 letters is
    // dropped whole.
    EXPECT_EQ(layer->clips[2].name, std::string(59, 'a'));
}

TEST_F(SpeechRun, TheSpeechLayerTakesTheFirstCaptionLayersStyleWithWordEffectsSwitchedOn) {
    standIn({{{{"hi", 0, 300}}}, {{{"hi", 0, 300}}}});
    const int captions = vm.timeline.addTrack("Subs", kTrackCaptions);
    // A reference into the list of layers, used only before the run, since adding the Speech layer
    // can move the list and leave it dangling.
    Track& subs = vm.timeline.tracks[size_t(captions)];
    subs.style.name = "Mine";
    subs.style.textStyle.wordFx = false;
    subs.style.textStyle.wordColorSet = false;
    // A colour is stored while wordColorSet is off, so the check after the run can tell that
    // switching it on keeps this colour and does not put in another.
    subs.style.textStyle.wordColor = {0.1f, 0.2f, 0.3f, 1.0f};
    addTalk(audioLayer(), 0, 25);
    vm.startSpeechRecognition();
    finish();
    const Track* layer = speechLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->style.name, "Mine");
    EXPECT_TRUE(layer->style.textStyle.wordFx);
    EXPECT_TRUE(layer->style.textStyle.wordColorSet);
    EXPECT_FLOAT_EQ(layer->style.textStyle.wordColor.g, 0.2f);

    // Without the highlight, the copied style stays as it is.
    vm.speech.speechWordStyle = false;
    std::filesystem::remove(folder.file("count"));
    vm.startSpeechRecognition();
    finish();
    int speechLayers = 0;
    for (const Track& t : vm.timeline.tracks)
        if (t.name == "Speech") {
            ++speechLayers;
            // The first Speech layer has the effect on, so finding it off here shows that the
            // style came from "Subs" again and not from the earlier run's layer.
            if (speechLayers == 2) EXPECT_FALSE(t.style.textStyle.wordFx);
        }
    EXPECT_EQ(speechLayers, 2);
}

TEST_F(SpeechRun, FailuresAreListedBesideTheCaptionsAndNothingHeardLeavesTheTimeline) {
    // The clip on the audio layer is heard, the one on the video layer fails: one failure does not
    // throw away the captions of the others.
    standIn({{{{"kept", 0, 300}}}, {{}, true}});
    addTalk(audioLayer(), 0, 25);
    addTalk(videoLayer(), 0, 25);
    vm.startSpeechRecognition();
    finish();
    // rfind with position 0 looks only at the very start, so a result of 0 means the message
    // begins with this text; what follows is the tool's own output.
    EXPECT_EQ(
        vm.speech.speechMessage.rfind("Added 1 captions (language: en). Some clips failed: whisper-cli failed: ", 0),
        0u)
        << vm.speech.speechMessage;
    EXPECT_NE(vm.speech.speechMessage.find("the model is broken"), std::string::npos);

    // Every clip failed: only the failures.
    const Timeline before = vm.timeline;
    const size_t undo = vm.history.undoStates.size();
    // The counter stands at 2 after the first run. Left there, both clips would meet the script's
    // exit 4 and not the answers set next.
    std::filesystem::remove(folder.file("count"));
    standIn({{{}, true}, {{}, true}});
    vm.startSpeechRecognition();
    finish();
    EXPECT_EQ(vm.speech.speechMessage.rfind("whisper-cli failed: ", 0), 0u) << vm.speech.speechMessage;
    EXPECT_EQ(vm.timeline.tracks.size(), before.tracks.size());
    // A run that adds no captions leaves no undo step behind.
    EXPECT_EQ(vm.history.undoStates.size(), undo);

    // Nothing recognised.
    std::filesystem::remove(folder.file("count"));
    // Two answers without words and without failure, which has to read differently from a failed
    // run.
    standIn({{}, {}});
    vm.startSpeechRecognition();
    finish();
    EXPECT_EQ(vm.speech.speechMessage, "No speech was recognised.");
    EXPECT_EQ(vm.timeline.tracks.size(), before.tracks.size());
}

TEST_F(SpeechRun, AStartWritesTheSettingsFileAndARefusalSaysWhy) {
    standIn({{{{"x", 0, 100}}}});
    addTalk(audioLayer(), 0, 25);
    // A language whose 15th byte falls inside a character, from the file.
    const std::string path = speechSettingsPath();
    // The settings folder may not exist yet in the fresh data home, and opening the file for
    // writing does not create it.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << nlohmann::json{{"language", std::string(14, 'x') + "\xc3\xa9"}, {"max_chars", 100}}.dump();
    vm.loadSpeechSettings();
    EXPECT_EQ(std::string(vm.speech.speechLanguage), std::string(14, 'x'));
    EXPECT_EQ(vm.speech.speechOptions.maxChars, 100);  // taken as it is
    vm.startSpeechRecognition();
    // An empty message means that the start was accepted; a refusal puts its reason here.
    EXPECT_EQ(vm.speech.speechMessage, "");
    finish();
    const nlohmann::json j = nlohmann::json::parse(readAll(path));
    EXPECT_EQ(j["language"], std::string(14, 'x'));
    EXPECT_EQ(j["max_chars"], 100);
    // The file had no folder in it, so loading left the one from SetUp in place and the start
    // wrote it out.
    EXPECT_EQ(j["dir"], folder.file("whisper").string());
    EXPECT_EQ(j["word_style"], true);
    // All seven settings are written, although the file that was read held only two.
    EXPECT_EQ(j.size(), 7u);

    // An empty language is sent as "auto"; no model refuses the start and keeps the file.
    vm.speech.speechLanguage[0] = '\0';
    vm.speech.speechOptions.model.clear();
    const std::string before = readAll(path);
    vm.startSpeechRecognition();
    // The language is filled in although the start is refused, so this happens before the model is
    // checked.
    EXPECT_EQ(vm.speech.speechOptions.language, "auto");
    EXPECT_EQ(vm.speech.speechMessage, "choose a model file (ggml-*.bin)");
    // The file is written only once a start has been accepted, so the emptied language and model
    // do not replace the good values in it.
    EXPECT_EQ(readAll(path), before);
}
