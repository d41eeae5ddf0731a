// The Scripts window's search for the Python 3 interpreter, run on a thread
// of its own: asking a candidate for its version may take seconds, and the
// window keeps drawing meanwhile. One search lives for the whole run of the
// program; a new search asked for while one runs starts over once the
// running probe has ended.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class PythonLookup {
public:
    PythonLookup() = default;
    ~PythonLookup();
    PythonLookup(const PythonLookup&) = delete;
    PythonLookup& operator=(const PythonLookup&) = delete;

    struct Answer {
        bool started = false;    // a search was ever asked for
        bool searching = false;  // the answer below is not the latest search's yet
        std::string path;        // empty when no interpreter was found
        std::string version;
    };
    // Starts a search (or a fresh one after the running one); never waits.
    void search();
    // What the latest finished search found, and whether one is running.
    Answer answer();

private:
    void work();

    std::mutex mutex;
    Answer state;
    bool again = false;  // a search was asked for while one ran
    bool quit = false;
    std::atomic<bool> cancel{false};
    std::thread thread;
};

// The program's one lookup, shared by every Scripts window.
PythonLookup& pythonLookup();
