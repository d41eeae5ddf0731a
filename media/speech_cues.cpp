/*
 * Joins recognised words into captions in one pass over a single open cue. Each word is first
 * tested against that cue, which is closed if a limit is broken, and then extends it or starts the
 * next. Cues keep the order of the words.
 */
#include "media/speech_cues.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr double kLinger = 0.12;  // seconds a caption stays after its last word

// Code points: bytes that are not UTF-8 continuation bytes.
int64_t characterCount(const std::string& text) {
    int64_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

bool endsSentence(const std::string& text) {
    return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

}  // namespace

std::vector<SpeechCue> wordsToCues(const std::vector<TimedWord>& words, const TranscribeOptions& options) {
    std::vector<SpeechCue> cues;
    // In 64 bits: limits near the int32 range must neither wrap nor overflow.
    const int64_t capacity = int64_t(std::max(options.maxChars, 8)) * int64_t(std::max(options.maxLines, 1));
    const int64_t half = capacity / 2;
    SpeechCue cue;
    bool open = false;
    int64_t n = 0;
    for (const TimedWord& word : words) {
        const int64_t k = characterCount(word.text);
        if (open) {
            const bool pause = word.start - cue.end > options.maxPause;
            // The 1 is the joining space. A word longer than the capacity still gets a cue, as
            // limits are tested only while one is open.
            const bool size = n + 1 + k > capacity;
            const bool duration = word.end - cue.start > options.maxDuration;
            // Short sentences share a caption: with a capacity of 80, a full stop closes the cue
            // only from 41 characters on.
            const bool sentence = endsSentence(cue.text) && n > half;
            if (pause || size || duration || sentence) {
                // The linger stops at the next word: an end of 2.00 becomes 2.05 when that word
                // starts at 2.05, and 2.12 when it starts at 3.00.
                cue.end = word.start > cue.end ? std::min(word.start, cue.end + kLinger) : cue.end + kLinger;
                cues.push_back(std::move(cue));
                open = false;
            }
        }
        if (!open) {
            cue = SpeechCue{word.start, word.end, word.text, {0.0f}};
            n = k;
            open = true;
        } else {
            cue.text += ' ';
            cue.text += word.text;
            n += k + 1;
            // A word that starts later may end earlier, so the end must not move back.
            cue.end = std::max(cue.end, word.end);
            cue.wordOffsets.push_back(float(word.start - cue.start));
        }
    }
    if (open) {
        cue.end += kLinger;
        cues.push_back(std::move(cue));
    }
    return cues;
}
