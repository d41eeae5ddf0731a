// Speech to text in the background: for each clip the sound is cut out with
// ffmpeg into a 16 kHz mono WAV file, whisper-cli listens to it and writes its
// full JSON result, and the result is read into timed words.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One clip to listen to.
struct TranscribeItem {
    uint32_t clipId = 0;
    std::string path;       // media file (UTF-8)
    std::string name;       // clip name for the status text
    double start = 0.0;     // source seconds where the clip's sound begins
    double duration = 0.0;  // source seconds of sound
};

// The speech settings the editor keeps. The last four shape the captions.
struct TranscribeOptions {
    std::string model;            // path of a "ggml-*.bin" model file
    std::string language = "auto";  // empty also means "auto"
    bool translate = false;       // into English
    int32_t maxChars = 42;        // characters per caption line
    int32_t maxLines = 2;         // lines per caption
    float maxDuration = 6.0f;     // longest caption in seconds
    float maxPause = 0.6f;        // longest pause inside a caption in seconds
};

// One word, in seconds from the beginning of the item's extracted sound.
struct TimedWord {
    double start = 0.0;
    double end = 0.0;
    std::string text;
};

// One finished item.
struct TranscribeResult {
    uint32_t clipId = 0;
    std::vector<TimedWord> words;
    std::string language;  // as whisper-cli reports it; may be empty
    std::string error;     // empty when the item worked
};

// The background job. running, resultsReady, current and count may be read at
// any time; the rest goes through the member functions.
struct TranscribeJob {
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> resultsReady{false};
    std::atomic<bool> cancel{false};
    std::atomic<int32_t> current{0};
    std::atomic<int32_t> count{0};
    std::mutex mutex;  // guards statusText, logPath and results
    std::string statusText;  // shown in the window (named apart from status(), which reads it)
    std::string logPath;  // log of the running whisper-cli; empty at other times
    std::vector<TranscribeResult> results;

    TranscribeJob() = default;
    TranscribeJob(const TranscribeJob&) = delete;
    TranscribeJob& operator=(const TranscribeJob&) = delete;
    ~TranscribeJob() { stop(); }

    // Starts the worker; on failure `error` gets the reason and nothing runs.
    bool start(const std::vector<TranscribeItem>& items, const TranscribeOptions& options, std::string* error);
    // Cancels and joins; the running child is killed within one poll.
    void stop();
    // A copy of the status text.
    std::string status();
    // 0..1 over all items, the running item's share read from whisper-cli's log.
    float progress();
    // Hands the results over once (the job's list is then empty).
    std::vector<TranscribeResult> takeResults();
};

// The worker's loop over the items; runs on the job's thread.
void transcribeWorker(TranscribeJob* job, std::vector<TranscribeItem> items, TranscribeOptions options,
                      std::string whisperCli, std::string ffmpeg);

// Reads whisper-cli's full JSON result into words. `language` and `error` may be null.
bool parseWhisperResult(const std::string& json, std::vector<TimedWord>* words, std::string* language,
                        std::string* error);

// The whole file as bytes; empty when it cannot be opened.
std::string readTextFile(const std::string& path);
