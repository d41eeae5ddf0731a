// The film look worker thread.
#include "film/film_look_baker.h"

#include <algorithm>
#include <cstdio>

#include "platform/thread_start.h"

FilmLookBaker::FilmLookBaker() {
    std::string error;
    // Without a worker the program still runs; film looks then never arrive.
    if (!startThread(worker, [this] { run(); }, error))
        std::fprintf(stderr, "[film] cannot start the film look thread: %s\n", error.c_str());
}

FilmLookBaker::~FilmLookBaker() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    results.clear();
    pending.clear();
}

void FilmLookBaker::request(int slot, const FilmStock& negative, const FilmStock* print,
                            const FilmBakeParams& params, uint64_t key) {
    // The stocks (a measured look can carry megabytes) are copied before the
    // lock is taken, so the worker never waits for the copy; under the lock the
    // job only moves into the slot, replacing one that has not started.
    BakeJob job;
    job.negative = negative;
    job.hasPrint = print != nullptr;
    if (print) job.print = *print;
    job.params = params;
    job.key = key;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending[slot] = std::move(job);
    }
    wake.notify_one();
}

bool FilmLookBaker::poll(BakeResult& out) {
    std::lock_guard<std::mutex> lock(mutex);
    if (results.empty()) return false;
    out = std::move(results.front());
    results.erase(results.begin());
    return true;
}

void FilmLookBaker::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !pending.empty(); });
        if (stopping) return;
        auto first = pending.begin();
        const int32_t slot = first->first;
        BakeJob job = std::move(first->second);
        pending.erase(first);
        busy = true;
        lock.unlock();

        if (beforeBake) beforeBake(job);
        BakeResult result;
        result.slot = slot;
        result.key = job.key;
        FilmLookInfo info;
        bakeFilmLook(job.negative, job.hasPrint ? &job.print : nullptr, job.params, result.table, &info);
        result.size = std::clamp(job.params.tableSize, 2, 128);
        result.description = std::move(info.description);
        std::copy(std::begin(info.printerOffsets), std::end(info.printerOffsets), result.printerOffsets);
        result.valid = info.valid;

        lock.lock();
        results.push_back(std::move(result));
        busy = false;
    }
}
