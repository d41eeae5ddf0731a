// The film look worker: one thread that bakes film looks off the main thread.
// Requests are kept per slot (one consumer of looks each); a newer request for
// a slot replaces the one that has not started yet, so dragging a slider never
// queues a backlog. The main thread takes finished tables with poll().
#pragma once

#include <atomic>
#include <functional>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "film/film_look.h"
#include "film/film_stock.h"

struct BakeJob {
    FilmStock negative;
    FilmStock print;  // meaningful only when hasPrint
    bool hasPrint = false;
    FilmBakeParams params;
    uint64_t key = 0;
};

struct BakeResult {
    int32_t slot = 0;
    uint64_t key = 0;
    int32_t size = 0;          // table edge n
    std::vector<float> table;  // n^3 RGB triples, red fastest
    std::string description;
    float printerOffsets[3] = {0, 0, 0};
    bool valid = false;
};

class FilmLookBaker {
public:
    FilmLookBaker();
    // Finishes a bake in progress, then drops pending jobs without baking them.
    ~FilmLookBaker();
    FilmLookBaker(const FilmLookBaker&) = delete;
    FilmLookBaker& operator=(const FilmLookBaker&) = delete;

    // Creates or replaces the slot's pending job with copies of the stocks.
    void request(int slot, const FilmStock& negative, const FilmStock* print, const FilmBakeParams& params,
                 uint64_t key);
    // Moves the oldest finished result into `out`; false (out untouched) when none.
    bool poll(BakeResult& out);
    // A bake is running (read without the lock).
    bool isBusy() const { return busy.load(); }

    // Test seam: runs on the worker thread before each bake, outside the lock.
    std::function<void(const BakeJob&)> beforeBake;

private:
    void run();

    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<int32_t, BakeJob> pending;  // ascending slots
    std::vector<BakeResult> results;     // oldest first
    std::atomic<bool> busy{false};
};
