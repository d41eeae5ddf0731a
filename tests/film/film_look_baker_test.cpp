// The film look worker: newest request per slot, lowest slot first, results
// oldest first through poll, no hang on destruction; and the slice pool.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "film/film_look_baker.h"
#include "film/parallel_slices.h"
#include "platform/parallel_for.h"
#include "platform/thread_start.h"
#include "tests/film/demo_stocks.h"

namespace {

// Holds the worker before each bake until the test opens the gate, and
// records the keys in the order they were baked.
struct Gate {
    // The mutex guards both counters and the key list, because the worker thread changes them
    // inside the hook while the test thread reads or raises them.
    std::mutex m;
    std::condition_variable cv;
    int open = 0;      // bakes allowed to start
    int arrived = 0;   // bakes waiting or started
    std::vector<uint64_t> baked;

    void install(FilmLookBaker& baker) {
        // The hook captures this Gate by pointer and runs before each bake, so the Gate has to
        // stay at its address for as long as the baker may still start one.
        baker.beforeBake = [this](const BakeJob& job) {
            std::unique_lock<std::mutex> lock(m);
            ++arrived;
            // The test waits for arrived and the worker waits for open, both through cv, so wake
            // everyone and let each predicate decide.
            cv.notify_all();
            // The wait releases m while it sleeps, which lets the test thread enter let() and
            // raise open. One permit is spent per bake: let(10) followed by two bakes leaves
            // eight.
            cv.wait(lock, [&] { return open > 0; });
            --open;
            baked.push_back(job.key);
        };
    }
    void waitArrived(int n) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return arrived >= n; });
    }
    void let(int n) {
        std::lock_guard<std::mutex> lock(m);
        open += n;
        cv.notify_all();
    }
};

// Gives up after 60 seconds and returns what has arrived so far, so callers assert the size before
// they index the results.
std::vector<BakeResult> waitResults(FilmLookBaker& baker, size_t count) {
    std::vector<BakeResult> out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        BakeResult r;
        if (baker.poll(r)) out.push_back(std::move(r));
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

FilmBakeParams small() {
    FilmBakeParams p;
    p.tableSize = 5;
    return p;
}

TEST(ParallelSlices, ClaimsCoverEveryItemOnce) {
    const struct { int items, claim, threads; } cases[] = {
        {1089, 1, 8}, {1089, 7, 8}, {4, 1, 8}, {1, 1, 8}, {10, 3, 1}, {16384, 1, 0}, {5, 0, 2},
    };
    for (const auto& c : cases) {
        // The counters are atomic because several threads run the body at once. Two threads given
        // the same item would show up as a count of 2, a lost item as 0.
        std::vector<std::atomic<int>> runs(static_cast<size_t>(c.items));
        std::atomic<int> widest{0};
        parallelClaims(c.items, [&](int b, int e) {
            int w = widest.load();
            // Keeps the running maximum without a lock. A failed exchange reloads w, so the loop
            // ends as soon as another thread has stored a width at least as large.
            while (e - b > w && !widest.compare_exchange_weak(w, e - b)) {
            }
            for (int i = b; i < e; ++i) runs[static_cast<size_t>(i)]++;
        }, c.claim, c.threads);
        int wrong = 0;
        for (auto& r : runs) wrong += r.load() != 1;
        EXPECT_EQ(wrong, 0) << c.items << " items, claim " << c.claim;
        // A claim of 0 counts as 1, so the case of 5 items with claim 0 must hand out single
        // items.
        EXPECT_LE(widest.load(), std::max(1, c.claim)) << c.items << " items, claim " << c.claim;
    }
    int calls = 0;
    parallelClaims(0, [&](int, int) { ++calls; }, 1, 8);
    EXPECT_EQ(calls, 0);

    // Threads the system refuses leave their claims to the threads that did start.
    failNextThreadStarts(7);
    // Seven refused starts out of eight threads leave just the calling thread. That is why a plain
    // vector without a lock will do, and why the items must arrive in order from 0 to 99.
    std::vector<int> seen;
    parallelClaims(100, [&](int b, int e) {
        for (int i = b; i < e; ++i) seen.push_back(i);
    }, 1, 8);
    // Clears refusals that were not used up, so they cannot leak into later tests.
    failNextThreadStarts(0);
    std::vector<int> all(100);
    for (int i = 0; i < 100; ++i) all[static_cast<size_t>(i)] = i;
    EXPECT_EQ(seen, all);
}

}  // namespace

TEST(FilmLookBaker, KeepsOnlyTheNewestRequestOfASlot) {
    const FilmStock neg = demoStock("demo_colour_negative");
    FilmStock look = demoStock("demo_measured_look");
    FilmLookBaker baker;
    Gate gate;
    gate.install(baker);
    // The first bake holds the worker, so the next three requests wait together.
    baker.request(0, neg, nullptr, small(), 1);
    // Without this wait the worker might not have taken key 1 yet, and key 2 would replace it in
    // slot 0.
    gate.waitArrived(1);
    EXPECT_TRUE(baker.isBusy());
    FilmBakeParams last = small();
    last.tableSize = 7;
    baker.request(0, neg, nullptr, small(), 2);
    baker.request(0, neg, nullptr, small(), 3);
    baker.request(0, look, nullptr, last, 4);
    // More permits than the two expected bakes need: if a replaced request were still queued, it
    // would bake and show up in the key list instead of blocking.
    gate.let(10);
    const std::vector<BakeResult> results = waitResults(baker, 2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].key, 1u);
    EXPECT_EQ(results[1].key, 4u);
    EXPECT_EQ(results[1].size, 7);
    EXPECT_EQ(results[1].table.size(), 7u * 7 * 7 * 3);
    // rfind with position 0 matches at the start of the string alone, so this is a prefix test.
    EXPECT_EQ(results[1].description.rfind("measured look", 0), 0u);
    EXPECT_TRUE(results[1].valid);
    EXPECT_EQ(results[1].slot, 0);
    // Gives a wrongly kept request time to deliver a result before the poll below expects none.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    BakeResult none;
    none.key = 99;
    EXPECT_FALSE(baker.poll(none));
    EXPECT_EQ(none.key, 99u);  // untouched
    EXPECT_EQ(gate.baked, (std::vector<uint64_t>{1, 4}));
}

TEST(FilmLookBaker, ServesTheLowestSlotFirst) {
    const FilmStock neg = demoStock("demo_colour_negative");
    const FilmStock print = demoStock("demo_colour_print");
    FilmLookBaker baker;
    Gate gate;
    gate.install(baker);
    baker.request(9, neg, nullptr, small(), 90);
    gate.waitArrived(1);
    baker.request(5, neg, &print, small(), 50);
    baker.request(2, neg, nullptr, small(), 20);
    baker.request(9, neg, nullptr, small(), 91);  // same slot as the running bake: baked after it
    // Keys 50, 20 and 91 now wait together for slots 5, 2 and 9, so the order of the results shows
    // the choice by slot and not the order of the requests.
    gate.let(10);
    const std::vector<BakeResult> results = waitResults(baker, 4);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].key, 90u);
    EXPECT_EQ(results[1].key, 20u);
    EXPECT_EQ(results[1].slot, 2);
    EXPECT_EQ(results[2].key, 50u);
    EXPECT_EQ(results[2].description.rfind("negative -> colour print", 0), 0u);
    EXPECT_EQ(results[3].key, 91u);
    EXPECT_EQ(results[3].slot, 9);
}

TEST(FilmLookBaker, DestructionDropsPendingJobs) {
    const FilmStock neg = demoStock("demo_colour_negative");
    // Declared outside the block so that it outlives the baker, whose destructor still has a bake
    // held in the hook.
    Gate gate;
    {
        FilmLookBaker baker;
        gate.install(baker);
        baker.request(0, neg, nullptr, small(), 1);
        gate.waitArrived(1);
        // Keys 11 to 15 wait in slots 1 to 5. With a single permit given below, a destructor that
        // tried to serve them would block in the hook.
        for (int slot = 1; slot < 6; ++slot) baker.request(slot, neg, nullptr, small(), 10 + slot);
        gate.let(1);  // only the running bake may finish; the destructor must not wait for the rest
    }
    EXPECT_EQ(gate.baked, (std::vector<uint64_t>{1}));
    // A baker that never got work ends at once.
    FilmLookBaker idle;
    EXPECT_FALSE(idle.isBusy());
}

TEST(ParallelSlices, SplitsLikeTheRowLoop) {
    std::mutex m;
    std::vector<std::pair<int, int>> slices;
    std::thread::id callerSlice;
    parallelSlices(33, [&](int b, int e) {
        std::lock_guard<std::mutex> lock(m);
        slices.emplace_back(b, e);
        // The slice that starts at 0 has to run on the calling thread, which the check after the
        // call relies on.
        if (b == 0) callerSlice = std::this_thread::get_id();
    }, 1, 8);
    // Slices finish in no fixed order, so sort them before comparing.
    std::sort(slices.begin(), slices.end());
    // Each bound equals i * 33 / 8 rounded down, for example 7 * 33 / 8 = 28, which leaves five
    // items for the last slice.
    EXPECT_EQ(slices, (std::vector<std::pair<int, int>>{{0, 4}, {4, 8}, {8, 12}, {12, 16}, {16, 20}, {20, 24}, {24, 28}, {28, 33}}));
    EXPECT_EQ(callerSlice, std::this_thread::get_id());

    slices.clear();
    // One item makes one slice even with eight threads allowed; empty slices must not reach the
    // body.
    parallelSlices(1, [&](int b, int e) { slices.emplace_back(b, e); }, 1, 8);
    EXPECT_EQ(slices, (std::vector<std::pair<int, int>>{{0, 1}}));
    slices.clear();
    parallelSlices(0, [&](int b, int e) { slices.emplace_back(b, e); }, 1, 8);
    EXPECT_TRUE(slices.empty());
    EXPECT_EQ(workerCountFor(32), 16);
    EXPECT_EQ(workerCountFor(0), 4);
}
