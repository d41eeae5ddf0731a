// The scope worker on its real thread: only the newest job of a panel is
// rendered, panels are served lowest id first, one result is kept per panel,
// and destruction waits only for a render already running.
#include "photo_ui/scopes/scope_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "photo_ui/scopes/scope_render.h"

namespace {

using namespace std::chrono_literals;

// Holds the worker inside its first render until released, and records every job it starts.
struct Gate {
    // One mutex guards both open and started, and one condition variable serves both directions:
    // the worker announces a start, the test announces the release. Hence notify_all everywhere.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::vector<std::pair<int, int64_t>> started;  // (id, serial)

    // Install the hook before the first post, because the worker thread calls it. It captures
    // this, so no render may start once the gate is gone.
    void install(ScopeWorker& worker) {
        worker.beforeRender = [this](const ScopeJob& job) {
            std::unique_lock<std::mutex> lock(mutex);
            started.emplace_back(job.id, job.serial);
            changed.notify_all();
            // Waiting gives up the mutex, which lets waitStarted and release get in while the
            // worker is parked here. Once open is true, later renders pass straight through.
            changed.wait(lock, [this] { return open; });
        };
    }
    // n counts all starts since the gate was made, not new ones. On a timeout the ASSERT leaves
    // only this helper; the calling test goes on.
    void waitStarted(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return started.size() >= n; }));
    }
    // The gate never closes again, so it can also be released before it is installed when a test
    // only wants the record of starts.
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

ScopeJob job(int id, int64_t serial, int kind = kScopeLumaWaveform) {
    ScopeJob j;
    j.id = id;
    j.serial = serial;
    j.kind = kind;
    j.width = 64;
    j.height = 40;
    j.srcWidth = j.srcHeight = 8;
    j.pixels = std::make_shared<const std::vector<uint8_t>>(8 * 8 * 4, 128);
    return j;
}

// Takes results until `count` have arrived.
std::vector<ScopeResult> collect(ScopeWorker& worker, size_t count) {
    std::vector<ScopeResult> all;
    // Gives up after about 10 s (2000 x 5 ms), so fewer results than asked for can come back and
    // callers check the size. A batch is taken whole, so there can also be more.
    for (int i = 0; i < 2000 && all.size() < count; ++i) {
        for (ScopeResult& r : worker.takeResults()) all.push_back(std::move(r));
        std::this_thread::sleep_for(5ms);
    }
    return all;
}

}  // namespace

TEST(ScopeWorker, OnlyTheNewestPostOfAPanelIsRendered) {
    ScopeWorker worker;
    Gate gate;
    gate.install(worker);
    // Panel 9 keeps the worker busy, so the three posts for panel 1 meet in the queue and the
    // newer ones replace the older.
    worker.post(job(9, 1));
    gate.waitStarted(1);
    for (int serial = 1; serial <= 3; ++serial) worker.post(job(1, serial));
    gate.release();
    const auto results = collect(worker, 2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(gate.started, (std::vector<std::pair<int, int64_t>>{{9, 1}, {1, 3}}));
    // Results arrive in the order they were rendered: panel 9 first in spite of its higher id.
    EXPECT_EQ(results[1].id, 1);
    EXPECT_EQ(results[1].serial, 3);
    std::vector<uint8_t> direct;
    const ScopeJob newest = job(1, 3);
    // Renders the same job directly on this thread; the worker's pixels must match byte for byte.
    renderScope(newest.kind, newest.pixels->data(), 8, 8, direct, 64, 40, 1, newest.zones, newest.view, 1);
    EXPECT_EQ(results[1].pixels, direct);
}

TEST(ScopeWorker, PanelsAreServedLowestIdFirstAndStoredSideBySide) {
    ScopeWorker worker;
    Gate gate;
    gate.install(worker);
    worker.post(job(7, 1));
    gate.waitStarted(1);
    // Posted as 5, then 2, so being served as 2, then 5 can only come from the ids.
    worker.post(job(5, 1, kScopeHistogram));
    worker.post(job(2, 1, kScopeVectorscope));
    gate.release();
    const auto results = collect(worker, 3);
    EXPECT_EQ(gate.started, (std::vector<std::pair<int, int64_t>>{{7, 1}, {2, 1}, {5, 1}}));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[1].kind, kScopeVectorscope);
    EXPECT_EQ(results[2].kind, kScopeHistogram);
}

TEST(ScopeWorker, ANewerResultReplacesTheStoredOneOfItsPanel) {
    ScopeWorker worker;
    Gate gate;
    gate.release();
    gate.install(worker);
    worker.post(job(3, 1));
    // Serial 1 must have started before serial 2 is posted; otherwise it would be replaced in the
    // queue and never give a result to overwrite.
    gate.waitStarted(1);
    worker.post(job(3, 2));
    gate.waitStarted(2);
    // A job of another panel starts only after panel 3's second result is stored.
    worker.post(job(4, 1));
    gate.waitStarted(3);
    std::vector<ScopeResult> results = collect(worker, 2);
    ASSERT_GE(results.size(), 1u);
    EXPECT_EQ(results[0].id, 3);
    EXPECT_EQ(results[0].serial, 2);
    // Serial 1's result was overwritten, so panel 3 appears only once.
    for (size_t i = 1; i < results.size(); ++i) EXPECT_NE(results[i].id, 3);
}

TEST(ScopeWorker, AJobWithoutPixelsGivesOpaqueBlack) {
    ScopeWorker worker;
    ScopeJob empty = job(1, 1);
    empty.pixels.reset();
    worker.post(empty);
    ScopeJob short_ = job(2, 1);  // says 8 x 8 but holds one row
    // 32 bytes where 8 x 8 x 4 = 256 are needed: a short buffer is treated like a missing one.
    short_.pixels = std::make_shared<const std::vector<uint8_t>>(8 * 4, 200);
    worker.post(short_);
    const auto results = collect(worker, 2);
    ASSERT_EQ(results.size(), 2u);
    for (const ScopeResult& r : results) {
        ASSERT_EQ(r.pixels.size(), 64u * 40 * 4);
        for (size_t i = 0; i < r.pixels.size(); ++i) ASSERT_EQ(r.pixels[i], i % 4 == 3 ? 255 : 0);
    }
}

TEST(ScopeWorker, ADroppedPendingJobIsNeverRendered) {
    ScopeWorker worker;
    Gate gate;
    gate.install(worker);
    worker.post(job(1, 1));
    gate.waitStarted(1);
    worker.post(job(2, 1));
    worker.dropPending(2);
    // Panel 3 would be served after panel 2, so once its result is in, a surviving job 2 would
    // already be in the record.
    worker.post(job(3, 1));
    gate.release();
    collect(worker, 2);
    EXPECT_EQ(gate.started, (std::vector<std::pair<int, int64_t>>{{1, 1}, {3, 1}}));
}

TEST(ScopeWorker, DestructionWaitsOnlyForARenderAlreadyRunning) {
    {
        const auto t0 = std::chrono::steady_clock::now();
        { ScopeWorker idle; }
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);  // no render to wait for
    }
    std::weak_ptr<const std::vector<uint8_t>> pixels;
    {
        auto worker = std::make_unique<ScopeWorker>();
        Gate gate;
        gate.install(*worker);
        ScopeJob first = job(1, 1);
        // A weak pointer does not keep the pixels alive, so it can show at the end whether the
        // worker let go of them.
        pixels = first.pixels;
        worker->post(std::move(first));
        gate.waitStarted(1);
        worker->post(job(2, 1));  // pending: dropped with the worker
        // reset() below blocks this thread until the held render ends, so another thread has to
        // open the gate.
        std::thread opener([&] {
            std::this_thread::sleep_for(100ms);
            gate.release();
        });
        worker.reset();  // returns once the running render is done
        opener.join();
        EXPECT_EQ(gate.started.size(), 1u);
    }
    EXPECT_TRUE(pixels.expired());
}
