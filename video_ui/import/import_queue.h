// The media import queue: the files the user asked for as jobs, the probe
// workers that run ffprobe on them (at most three), and what the main thread
// has placed on the timeline so far. The workers share the jobs and
// `probeRunning` with the main thread, always under `importMutex`.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "video_ui/import/import_job.h"

struct ImportQueue {
    std::mutex importMutex;
    std::vector<ImportJob> importJobs;
    size_t importNext = 0;  // first job not yet handed to the timeline
    std::vector<std::thread> probeWorkers;
    int probeRunning = 0;  // live workers, at most 3
    std::atomic<bool> importCancel{false};
    int importBatchCounter = 0;
    int placeBatch = -1;  // batch of the last clip placed at a requested frame
    int undoBatch = -1;   // batch for which an undo step was taken
    int importedCount = 0;
    int userImports = 0;
    int64_t placeNextFrame = -1;
    std::string importErrors;  // one line per failed file
    std::string importingName;
    bool firstFramesPending = false;
    double importFinishedAt = 0;  // interface clock, seconds
    std::vector<PendingAudio> pendingAudio;
};
