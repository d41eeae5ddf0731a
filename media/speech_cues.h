// Recognised words grouped into caption cues that read well on screen.
#pragma once

#include <string>
#include <vector>

#include "media/transcribe_job.h"

// One caption: its span, its text and each word's start from the cue's start.
struct SpeechCue {
    double start = 0.0;
    double end = 0.0;
    std::string text;
    std::vector<float> wordOffsets;
};

// Groups words (sorted by start) by caption size, duration, pause and
// sentence ends; each caption stays up to 0.12 s after its last word.
std::vector<SpeechCue> wordsToCues(const std::vector<TimedWord>& words, const TranscribeOptions& options);
