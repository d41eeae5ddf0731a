// A speech recognition run: its start from the clips to listen to, and the
// import of its words as timed captions on a new "Speech" layer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/speech_cues.h"
#include "media/speech_tools.h"
#include "platform/text_trim.h"
#include "video_ui/speech/speech_settings.h"
#include "video_ui/video_mode.h"

namespace {

// Sends the sound of timeline clips to a recognition job and turns the words that come back into
// caption clips. The start notes in speechPending where each clip sits, and saves the settings
// once the job has accepted its list. When the window's draw code sees results ready, those notes
// move the words from file seconds to timeline seconds, and the words are grouped into cues and
// added behind one undo point. The settings methods copy between the window's fixed-size fields
// and the settings file.
constexpr uint32_t kSpeechCaptionColor = 0xff2a8ac8;
constexpr size_t kCaptionNameBytes = 60;

}  // namespace

SpeechSettings VideoMode::speechSettings() const {
    SpeechSettings s;
    s.dir = speech.whisperDir;
    s.model = speech.speechOptions.model;
    s.language = speech.speechLanguage;
    s.translate = speech.speechOptions.translate;
    s.maxChars = speech.speechOptions.maxChars;
    s.maxLines = speech.speechOptions.maxLines;
    s.wordStyle = speech.speechWordStyle;
    return s;
}

// The loaded flag is set before the read, so a missing or malformed file is tried once and not
// again on every frame. The values start from the current fields, which therefore survive for keys
// the file lacks.
void VideoMode::loadSpeechSettings() {
    speech.speechSettingsLoaded = true;
    const std::string text = readTextFile(speechSettingsPath());
    if (text.empty()) return;
    SpeechSettings s = speechSettings();
    if (!readSpeechSettings(text, s)) return;
    std::snprintf(speech.whisperDir, sizeof speech.whisperDir, "%s", s.dir.c_str());
    speech.speechOptions.model = s.model;
    std::snprintf(speech.speechLanguage, sizeof speech.speechLanguage, "%s", s.language.c_str());
    speech.speechOptions.translate = s.translate;
    speech.speechOptions.maxChars = s.maxChars;
    speech.speechOptions.maxLines = s.maxLines;
    speech.speechWordStyle = s.wordStyle;
}

void VideoMode::saveSpeechSettings() {
    const std::string path = speechSettingsPath();
    std::string reason;
    if (!writeSpeechSettings(path, speechSettings(), &reason)) statusText = "Cannot write " + path + ": " + reason;
}

void VideoMode::startSpeechRecognition() {
    speech.speechMessage.clear();
    setWhisperDir(speech.whisperDir);
    speech.speechOptions.language =
        speech.speechLanguage[0] != '\0' ? std::string(speech.speechLanguage) : std::string("auto");

    const double fps = usableFpsOr25(timeline.fps());
    speech.speechPending.clear();
    std::vector<TranscribeItem> items;
    for (const Clip* clip : speechSourceClips(timeline, selection)) {
        TranscribeItem item;
        item.clipId = static_cast<uint32_t>(clip->id);
        item.path = clip->path;
        item.name = clip->name;
        item.start = clip->srcIn;
        // Timeline frames become file seconds: 100 frames at 25 fps and speed 2 cover 100 / 25 * 2
        // = 8 seconds of the file.
        item.duration = static_cast<double>(clip->length) / fps * clip->speed;
        items.push_back(std::move(item));
        // Editing goes on during the run, so place and speed are noted now; the captions land
        // where the clip sat at the start.
        speech.speechPending.push_back({clip->id, clip->start, clip->speed});
    }
    std::string error;
    if (speech.transcribe.start(items, speech.speechOptions, &error)) {
        saveSpeechSettings();
    } else {
        speech.speechMessage = error;
    }
}

void VideoMode::takeSpeechResults() {
    const std::vector<TranscribeResult> results = speech.transcribe.takeResults();
    const double fps = usableFpsOr25(timeline.fps());
    std::string failures, language;
    std::vector<TimedWord> words;
    for (const TranscribeResult& result : results) {
        if (!result.error.empty()) {
            failures += result.error + "\n";
            continue;
        }
        if (!result.language.empty()) language = result.language;
        const SpeechClipRef* ref = nullptr;
        for (const SpeechClipRef& pending : speech.speechPending)
            if (static_cast<uint32_t>(pending.clipId) == result.clipId) ref = &pending;
        if (!ref) continue;
        // The job's seconds run from the clip's in-point in the file.
        const double scale = std::max(static_cast<double>(ref->speed), 0.01);
        // A word 3 seconds into a speed 2 clip that starts at frame 50 of 25 fps lands at 3 / 2 +
        // 50 / 25 = 3.5 seconds.
        const double base = static_cast<double>(ref->start) / fps;
        for (const TimedWord& word : result.words)
            words.push_back({word.start / scale + base, word.end / scale + base, word.text});
    }
    // The words come in clip by clip, and selected clips can be in any order, so they are sorted
    // by time before grouping.
    std::stable_sort(words.begin(), words.end(),
                     [](const TimedWord& a, const TimedWord& b) { return a.start < b.start; });
    const std::vector<SpeechCue> cues = wordsToCues(words, speech.speechOptions);
    // Leaving before pushUndo means a run without words adds neither an undo step nor an empty
    // layer.
    if (cues.empty()) {
        speech.speechMessage = failures.empty() ? std::string("No speech was recognised.") : failures;
        return;
    }

    pushUndo();
    // Looked up before the new layer exists, so the style is copied from a caption layer that was
    // already there.
    const int firstCaptionLayer = timeline.trackOfKind(kTrackCaptions);
    const int layer = timeline.addTrack("Speech", kTrackCaptions);
    Track& speechLayer = timeline.tracks[static_cast<size_t>(layer)];
    if (firstCaptionLayer >= 0 && firstCaptionLayer != layer)
        speechLayer.style = timeline.tracks[static_cast<size_t>(firstCaptionLayer)].style;
    if (speech.speechWordStyle && !speechLayer.style.textStyle.wordFx) {
        speechLayer.style.textStyle.wordFx = true;
        speechLayer.style.textStyle.wordColorSet = true;
    }

    int count = 0;
    int64_t prevEnd = 0;
    for (const SpeechCue& cue : cues) {
        Clip clip;
        clip.caption = true;
        clip.text = cue.text;
        clip.name = utf8Prefix(cue.text, kCaptionNameBytes);
        clip.color = kSpeechCaptionColor;
        const int64_t s = std::llround(fps * cue.start);
        // A cue never starts before the previous caption's end and lasts at least one frame. At 25
        // fps, with prevEnd 26, a cue from 1.0 to 1.04 seconds rounds to 25..26 and becomes
        // 26..27.
        const int64_t start = std::max(prevEnd, s);
        int64_t e = std::llround(fps * cue.end);
        if (e <= start) e = start + 1;
        clip.length = e - start;
        // Word offsets count from the cue's start, so they shift by what the clip's start moved:
        // here 1.0 - 26 / 25 = -0.04 seconds, and offsets that would turn negative become 0.
        const double v = cue.start - static_cast<double>(start) / fps;
        for (float w : cue.wordOffsets) clip.words.push_back(static_cast<float>(std::max(w + v, 0.0)));
        // A result of 0 means no clip was added, so neither the count nor prevEnd moves on.
        if (timeline.addClip(layer, std::move(clip), start) != 0) {
            prevEnd = e;
            ++count;
        }
    }
    playback.previewDirty = true;
    selectLayer(timeline.tracks[static_cast<size_t>(layer)].id);

    speech.speechMessage = "Added " + std::to_string(count) + " captions";
    if (!language.empty()) speech.speechMessage += " (language: " + language + ")";
    speech.speechMessage += failures.empty() ? std::string(".") : ". Some clips failed: " + failures;
    statusText = "Speech to text: " + std::to_string(count) + " captions on the layer \"Speech\"";
}
