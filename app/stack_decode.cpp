/*
 * Decodes a list of pictures on worker threads and returns one result per path, in the order of
 * the paths. Raw files share a single thread and are decoded one after another, while the other
 * files are spread over up to maxParallel threads. The call blocks until all threads have ended.
 */
#include <atomic>
#include <system_error>
#include <thread>

#include "app/multi_exposure.h"
#include "grade/image_paths.h"

// decode runs on several threads at once and must report failure in its result: an exception
// leaving a thread ends the program.
std::vector<ImageData> decodeStackPictures(const std::vector<std::string>& paths, int maxParallel,
                                           const std::function<ImageData(const std::string&)>& decode) {
    std::vector<ImageData> results(paths.size());
    std::vector<size_t> raws, ordinary;
    for (size_t i = 0; i < paths.size(); ++i) (isRawFile(paths[i]) ? raws : ordinary).push_back(i);

    // Each queue is drained by its threads through an atomic position; every
    // thread writes only the result slots it took.
    const auto drain = [&](const std::vector<size_t>& queue, std::atomic<size_t>& next) {
        // fetch_add hands out each position once. With three pictures and two threads, positions
        // 0, 1 and 2 are decoded, and the threads stop on drawing 3 and 4.
        for (size_t k; (k = next.fetch_add(1)) < queue.size();) results[queue[k]] = decode(paths[queue[k]]);
    };
    std::atomic<size_t> nextRaw{0}, nextOrdinary{0};
    std::vector<std::thread> threads;
    std::string failure;
    const auto start = [&](const std::vector<size_t>& queue, std::atomic<size_t>& next) {
        try {
            threads.emplace_back(drain, std::cref(queue), std::ref(next));
            return true;
        } catch (const std::system_error& e) {
            failure = e.what();
            return false;
        }
    };
    bool rawStarted = raws.empty() || start(raws, nextRaw);
    // At least one thread even for a maxParallel of 0, but never more than there are pictures.
    const size_t ordinaryThreads = std::min(ordinary.size(), static_cast<size_t>(std::max(1, maxParallel)));
    size_t started = 0;
    for (size_t t = 0; t < ordinaryThreads; ++t)
        if (start(ordinary, nextOrdinary)) ++started;
    for (std::thread& t : threads) t.join();

    // A queue without any thread: its pictures fail with the reason.
    const auto failAll = [&](const std::vector<size_t>& queue) {
        for (size_t i : queue) {
            results[i] = ImageData();
            results[i].ok = false;
            results[i].error = failure.empty() ? std::string("thread could not start") : failure;
        }
    };
    if (!rawStarted) failAll(raws);
    // One started thread is enough to drain the whole queue, so a partial start is no failure.
    if (!ordinary.empty() && started == 0) failAll(ordinary);
    return results;
}
