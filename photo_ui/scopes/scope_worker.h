// The scope worker: one background thread that renders the scope panels'
// images, so the interface never waits for a scope. Each panel has at most one
// pending job (a newer post replaces it) and at most one stored result.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "photo_ui/scopes/scope_types.h"

class ScopeWorker {
public:
    // Starts the thread at once.
    ScopeWorker();
    // Finishes a render in progress, then drops pending jobs and results.
    ~ScopeWorker();
    ScopeWorker(const ScopeWorker&) = delete;
    ScopeWorker& operator=(const ScopeWorker&) = delete;

    // Replaces the panel's pending job, if any, and wakes the thread.
    void post(ScopeJob job);
    // Every finished result, in the order they were finished; the list is left empty.
    std::vector<ScopeResult> takeResults();
    // A closed or reset panel: its job is dropped if it has not started.
    void dropPending(int32_t id);
    // False when the system refused the thread: posted jobs then never finish.
    bool running() const { return thread.joinable(); }

    // Test seam: runs on the worker thread before each render, outside the lock.
    std::function<void(const ScopeJob&)> beforeRender;

private:
    void run();

    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::map<int32_t, ScopeJob> jobs;  // by panel id, served lowest first
    std::vector<ScopeResult> results;  // at most one per panel id
    bool stop = false;
};
