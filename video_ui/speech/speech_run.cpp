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

constexpr uint32_t kSpeechCaptionColor = 0xff2a8ac8;
constexpr size_t kCaptionNameBytes = 60;

double timelineRate(const Timeline& timeline) {
    const double fps = timeline.fps();
    return usableFps(fps) ? fps : 25.0;
}

}  // namespace

SpeechSettings VideoMode::speechSettings() const {
    SpeechSettings s;
    s.dir = whisperDir;
    s.model = speechOptions.model;
    s.language = speechLanguage;
    s.translate = speechOptions.translate;
    s.maxChars = speechOptions.maxChars;
    s.maxLines = speechOptions.maxLines;
    s.wordStyle = speechWordStyle;
    return s;
}

void VideoMode::loadSpeechSettings() {
    speechSettingsLoaded = true;
    const std::string text = readTextFile(speechSettingsPath());
    if (text.empty()) return;
    SpeechSettings s = speechSettings();
    if (!readSpeechSettings(text, s)) return;
    std::snprintf(whisperDir, sizeof whisperDir, "%s", s.dir.c_str());
    speechOptions.model = s.model;
    std::snprintf(speechLanguage, sizeof speechLanguage, "%s", s.language.c_str());
    speechOptions.translate = s.translate;
    speechOptions.maxChars = s.maxChars;
    speechOptions.maxLines = s.maxLines;
    speechWordStyle = s.wordStyle;
}

void VideoMode::saveSpeechSettings() {
    const std::string path = speechSettingsPath();
    std::string reason;
    if (!writeSpeechSettings(path, speechSettings(), &reason)) statusText = "Cannot write " + path + ": " + reason;
}

void VideoMode::startSpeechRecognition() {
    speechMessage.clear();
    setWhisperDir(whisperDir);
    speechOptions.language = speechLanguage[0] != '\0' ? std::string(speechLanguage) : std::string("auto");

    const double fps = timelineRate(timeline);
    speechPending.clear();
    std::vector<TranscribeItem> items;
    for (const Clip* clip : speechSourceClips(timeline, selection)) {
        TranscribeItem item;
        item.clipId = static_cast<uint32_t>(clip->id);
        item.path = clip->path;
        item.name = clip->name;
        item.start = clip->srcIn;
        item.duration = static_cast<double>(clip->length) / fps * clip->speed;
        items.push_back(std::move(item));
        speechPending.push_back({clip->id, clip->start, clip->speed});
    }
    std::string error;
    if (transcribe.start(items, speechOptions, &error)) {
        saveSpeechSettings();
    } else {
        speechMessage = error;
    }
}

void VideoMode::takeSpeechResults() {
    const std::vector<TranscribeResult> results = transcribe.takeResults();
    const double fps = timelineRate(timeline);
    std::string failures, language;
    std::vector<TimedWord> words;
    for (const TranscribeResult& result : results) {
        if (!result.error.empty()) {
            failures += result.error + "\n";
            continue;
        }
        if (!result.language.empty()) language = result.language;
        const SpeechClipRef* ref = nullptr;
        for (const SpeechClipRef& pending : speechPending)
            if (static_cast<uint32_t>(pending.clipId) == result.clipId) ref = &pending;
        if (!ref) continue;
        // The job's seconds run from the clip's in-point in the file.
        const double scale = std::max(static_cast<double>(ref->speed), 0.01);
        const double base = static_cast<double>(ref->start) / fps;
        for (const TimedWord& word : result.words)
            words.push_back({word.start / scale + base, word.end / scale + base, word.text});
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const TimedWord& a, const TimedWord& b) { return a.start < b.start; });
    const std::vector<SpeechCue> cues = wordsToCues(words, speechOptions);
    if (cues.empty()) {
        speechMessage = failures.empty() ? std::string("No speech was recognised.") : failures;
        return;
    }

    pushUndo();
    const int firstCaptionLayer = timeline.trackOfKind(kTrackCaptions);
    const int layer = timeline.addTrack("Speech", kTrackCaptions);
    Track& speech = timeline.tracks[static_cast<size_t>(layer)];
    if (firstCaptionLayer >= 0 && firstCaptionLayer != layer)
        speech.style = timeline.tracks[static_cast<size_t>(firstCaptionLayer)].style;
    if (speechWordStyle && !speech.style.textStyle.wordFx) {
        speech.style.textStyle.wordFx = true;
        speech.style.textStyle.wordColorSet = true;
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
        const int64_t start = std::max(prevEnd, s);
        int64_t e = std::llround(fps * cue.end);
        if (e <= start) e = start + 1;
        clip.length = e - start;
        const double v = cue.start - static_cast<double>(start) / fps;
        for (float w : cue.wordOffsets) clip.words.push_back(static_cast<float>(std::max(w + v, 0.0)));
        if (timeline.addClip(layer, std::move(clip), start) != 0) {
            prevEnd = e;
            ++count;
        }
    }
    previewDirty = true;
    selectLayer(timeline.tracks[static_cast<size_t>(layer)].id);

    speechMessage = "Added " + std::to_string(count) + " captions";
    if (!language.empty()) speechMessage += " (language: " + language + ")";
    speechMessage += failures.empty() ? std::string(".") : ". Some clips failed: " + failures;
    statusText = "Speech to text: " + std::to_string(count) + " captions on the layer \"Speech\"";
}
