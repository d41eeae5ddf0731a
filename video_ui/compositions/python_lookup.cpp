// The interpreter search of the Scripts window on its own thread.
#include "video_ui/compositions/python_lookup.h"

#include "platform/thread_start.h"
#include "scripting/python_find.h"

PythonLookup::~PythonLookup() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        cancel = true;
    }
    if (thread.joinable()) thread.join();
}

void PythonLookup::search() {
    std::unique_lock<std::mutex> lock(mutex);
    state.started = true;
    if (state.searching) {
        // The probe in progress ends at once; the worker then starts over
        // with the configured path as it is now.
        again = true;
        cancel = true;
        return;
    }
    state.searching = true;
    again = false;
    cancel = false;
    // The previous worker has published its answer and is only returning.
    std::thread finished = std::move(thread);
    lock.unlock();
    if (finished.joinable()) finished.join();
    std::string error;
    std::thread started;
    if (!startThread(started, [this] { work(); }, error)) {
        // No thread to spare: the search runs here rather than never.
        work();
        return;
    }
    lock.lock();
    thread = std::move(started);
}

void PythonLookup::work() {
    for (;;) {
        std::string version;
        const std::string found = findPython(&version, &cancel);
        std::lock_guard<std::mutex> lock(mutex);
        if (quit) return;
        if (again) {
            again = false;
            cancel = false;
            continue;
        }
        state.path = found;
        state.version = found.empty() ? std::string() : version;
        state.searching = false;
        return;
    }
}

PythonLookup::Answer PythonLookup::answer() {
    std::lock_guard<std::mutex> lock(mutex);
    return state;
}

PythonLookup& pythonLookup() {
    static PythonLookup lookup;
    return lookup;
}
