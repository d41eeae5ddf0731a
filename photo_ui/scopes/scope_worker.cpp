/*
 * Renders scope jobs on one thread and hands the images back through two containers under a single
 * mutex. A posted job waits in a map until run() moves it out, renders it with the lock released
 * and stores the result, which the owner collects by polling takeResults(). Posting and collecting
 * therefore wait only for short container operations, not for a render.
 */
#include "photo_ui/scopes/scope_worker.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "photo_ui/scopes/scope_render.h"
#include "platform/thread_start.h"

// The thread starts in the body, when the mutex, the containers and the stop flag, all declared
// after it, are already constructed for run() to use.
ScopeWorker::ScopeWorker() {
    std::string error;
    // Without the thread the program still runs; the scopes then wait for data.
    if (!startThread(thread, [this] { run(); }, error))
        std::fprintf(stderr, "[scopes] cannot start the scope thread: %s\n", error.c_str());
}

ScopeWorker::~ScopeWorker() {
    {
        // Setting stop under the lock prevents a lost wake-up: run() cannot test the flag and then
        // fall asleep after the notification.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    jobs.clear();
    results.clear();
}

void ScopeWorker::post(ScopeJob job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs[job.id] = std::move(job);
    }
    wake.notify_one();
}

std::vector<ScopeResult> ScopeWorker::takeResults() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<ScopeResult> out;
    out.swap(results);
    return out;
}

void ScopeWorker::dropPending(int32_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    jobs.erase(id);
}

void ScopeWorker::run() {
    for (;;) {
        ScopeJob job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (stop) return;
            auto first = jobs.begin();
            // Once moved out, the job is beyond the reach of post() and dropPending(), so a
            // dropped panel can still receive one last result.
            job = std::move(first->second);
            jobs.erase(first);
        }
        if (beforeRender) beforeRender(job);
        ScopeResult result;
        result.id = job.id;
        result.serial = job.serial;
        result.kind = job.kind;
        std::copy(job.view, job.view + 4, result.view);
        result.width = job.width;
        result.height = job.height;
        // A buffer shorter than its stated size is treated as no picture, never read past its end.
        const bool whole = job.pixels && job.srcWidth > 0 && job.srcHeight > 0 &&
                           job.pixels->size() >= static_cast<size_t>(job.srcWidth) * job.srcHeight * 4;
        renderScope(job.kind, whole ? job.pixels->data() : nullptr, job.srcWidth, job.srcHeight, result.pixels,
                    job.width, job.height, job.scale, job.zones, job.view, 0);
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::erase_if(results, [&](const ScopeResult& r) { return r.id == result.id; });
            results.push_back(std::move(result));
        }
        job.pixels.reset();
    }
}
