// The asynchronous picture loader: one load at a time on a thread of its own,
// with a shared progress record (fraction, stage, cancel, early preview) and a
// result record the main thread polls once per frame.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "grade/depth_map.h"
#include "grade/image_data.h"
#include "grade/load_progress.h"

// The working copy of a RAW file: "_copy" in front of the last "." (the
// extension keeps its case), or appended when there is no ".".
std::string rawWorkingCopyPath(const std::string& path);

class AsyncImageLoader {
public:
    struct Result {
        std::atomic<bool> done{false};  // the loader thread's last write
        ImageData image;
        DepthMap depth;                 // embedded in the photo; empty when none
        std::mutex mutex;               // guards preview
        ImageData preview;              // latest early picture from the decoder
        std::atomic<bool> previewFresh{false};
        bool previewTaken = false;      // main thread only
        std::string openedPath;         // the working copy, or the original
        std::string note;               // put in front of the final status text
    };

    AsyncImageLoader() = default;
    ~AsyncImageLoader();
    AsyncImageLoader(const AsyncImageLoader&) = delete;
    AsyncImageLoader& operator=(const AsyncImageLoader&) = delete;

    // Cancels and joins a running load, then starts loading `path` (through
    // the working copy when `workingCopy` is not empty). When the system
    // refuses the thread, the load ends at once as a failure with its reason.
    void start(const std::string& path, const std::string& workingCopy);
    void join();

    std::thread worker;
    std::shared_ptr<LoadProgress> progress;
    std::shared_ptr<Result> result;
    std::string path;   // the original path being loaded
    bool busy = false;  // from start until the main thread picked up the result
};

// The body of the loader thread.
void loadImageWorker(std::shared_ptr<LoadProgress> progress, std::shared_ptr<AsyncImageLoader::Result> result,
                     std::string path, std::string workingCopy);
