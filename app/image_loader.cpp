#include "app/image_loader.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "grade/image_decode.h"
#include "platform/thread_start.h"

namespace fs = std::filesystem;

std::string rawWorkingCopyPath(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return path + "_copy";
    return path.substr(0, dot) + "_copy" + path.substr(dot);
}

namespace {

std::atomic<unsigned> copyCounter{0};

// Copies the original beside itself under a temporary name and renames it into
// place, so a working copy that exists is always complete (an interrupted copy
// never leaves a half file that a later open would take as the copy).
// `made` tells whether this call created the copy (false when it existed).
bool makeWorkingCopy(const std::string& original, const std::string& copy, bool& made) {
    made = false;
    std::error_code ec;
    if (fs::exists(copy, ec)) return true;
    const fs::path target(copy);
    const fs::path partial = target.parent_path() / ("." + target.filename().string() + ".partial" +
                                                      std::to_string(::getpid()) + "-" +
                                                      std::to_string(copyCounter.fetch_add(1)));
    if (!fs::copy_file(original, partial, fs::copy_options::overwrite_existing, ec) || ec) {
        fs::remove(partial, ec);
        return false;
    }
    fs::rename(partial, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    made = true;
    return true;
}

}  // namespace

void loadImageWorker(std::shared_ptr<LoadProgress> progress, std::shared_ptr<AsyncImageLoader::Result> result,
                     std::string path, std::string workingCopy) {
    std::string toOpen = path;
    bool madeCopy = false;
    if (!workingCopy.empty()) {
        progress->setStage("Creating working copy");
        progress->fraction.store(-1.0f);
        if (makeWorkingCopy(path, workingCopy, madeCopy)) toOpen = workingCopy;
        else result->note = "Copy failed; opened original. ";
    }
    result->image = decodeImage(toOpen, progress.get());
    // A copy this open made for a picture that never opened (it failed or was
    // cancelled) is of no use to anyone; a copy that was there before stays.
    if (madeCopy && !result->image.ok) {
        std::error_code ignored;
        fs::remove(workingCopy, ignored);
    }
    if (result->image.ok) readDepthFromPhoto(toOpen, result->depth);
    result->openedPath = toOpen;
    result->done.store(true);
}

AsyncImageLoader::~AsyncImageLoader() {
    if (progress) progress->cancel.store(true);
    join();
}

void AsyncImageLoader::join() {
    if (worker.joinable()) worker.join();
}

void AsyncImageLoader::start(const std::string& originalPath, const std::string& workingCopy) {
    if (progress) progress->cancel.store(true);
    join();
    progress = std::make_shared<LoadProgress>();
    result = std::make_shared<Result>();
    path = originalPath;
    busy = true;
    progress->preview = [r = result](ImageData&& picture) {
        std::lock_guard lock(r->mutex);
        r->preview = std::move(picture);
        r->previewFresh.store(true);
    };
    std::string error;
    if (!startThread(worker, [p = progress, r = result, originalPath, workingCopy] {
            loadImageWorker(p, r, originalPath, workingCopy);
        }, error)) {
        // The system refused the thread: the load ends here as a failure,
        // reported by the next poll like any other.
        result->image.error = error;
        result->openedPath = originalPath;
        result->done.store(true);
    }
}
