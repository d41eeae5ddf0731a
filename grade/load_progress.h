// The shared progress record of one picture load: written by the decoders on
// the loading thread, read by the main thread's loading overlay, and its
// cancel flag set by the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "grade/image_data.h"

struct LoadProgress {
    std::atomic<float> fraction{0.0f};  // share done; negative: cannot be told
    std::atomic<bool> cancel{false};    // once set, the loader and decoders stop as soon as they look
    std::function<void(ImageData&&)> preview;  // an early picture (a RAW file's embedded preview)
    std::mutex mutex;                   // guards stage
    std::string stage;

    void setStage(const std::string& text) {
        std::lock_guard lock(mutex);
        stage = text;
    }
    std::string stageText() {
        std::lock_guard lock(mutex);
        return stage;
    }
};

// Raises the fraction to `value`; a value behind the stored one leaves it
// (the bar never moves back within a load).
inline void raiseFraction(LoadProgress& progress, float value) {
    float stored = progress.fraction.load();
    while (value > stored && !progress.fraction.compare_exchange_weak(stored, value)) {
    }
}

// Sets the stage text and, when the fraction is 0 or more, raises the
// fraction to it. Does nothing without a record.
inline void reportStage(LoadProgress* progress, const std::string& text, float fraction) {
    if (!progress) return;
    progress->setStage(text);
    if (fraction >= 0) raiseFraction(*progress, fraction);
}

inline bool loadCancelled(const LoadProgress* progress) { return progress && progress->cancel.load(); }
