// Row-parallel loops: how rows are split into ranges, which thread runs
// which range, and what happens when the system refuses a thread.
#include "platform/parallel_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/thread_start.h"

namespace {

struct Range {
    int first, end, index;
    std::thread::id thread;
    bool operator<(const Range& o) const { return index < o.index; }
};

std::vector<Range> ranges(int count, int minRows, int maxThreads) {
    std::mutex m;
    std::vector<Range> out;
    parallelFor(count, [&](int first, int end, int index) {
        std::lock_guard lock(m);
        out.push_back({first, end, index, std::this_thread::get_id()});
    }, minRows, maxThreads);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ParallelFor, SplitsRowsIntoContiguousRanges) {
    // 1,000 rows on 8 threads: the caller takes 0-124, the threads 125-249 and so on.
    auto r = ranges(1000, 64, 8);
    ASSERT_EQ(r.size(), 8u);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(r[f].index, f);
        EXPECT_EQ(r[f].first, 125 * f);
        EXPECT_EQ(r[f].end, 125 * (f + 1));
    }
    EXPECT_EQ(r[0].thread, std::this_thread::get_id());
    for (int f = 1; f < 8; ++f) EXPECT_NE(r[f].thread, std::this_thread::get_id());

    // At least the minimum of rows a range: 1,000 / 64 = 15 ranges of a 16-thread cap.
    r = ranges(1000, 64, 16);
    ASSERT_EQ(r.size(), 15u);
    EXPECT_EQ(r[1].first, 1000 / 15);
    EXPECT_EQ(r.back().end, 1000);

    // 100 rows with a minimum of 64: one range, on the caller.
    r = ranges(100, 64, 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(std::tie(r[0].first, r[0].end, r[0].index), std::make_tuple(0, 100, 0));
    EXPECT_EQ(r[0].thread, std::this_thread::get_id());

    // A minimum of 0 counts as 1: up to workerCount ranges.
    r = ranges(10, 0, 0);
    EXPECT_EQ(int(r.size()), std::min(10, workerCount()));
    EXPECT_EQ(r.back().end, 10);

    EXPECT_TRUE(ranges(0, 64, 0).empty());
    EXPECT_TRUE(ranges(-5, 64, 0).empty());
}

TEST(ParallelFor, RefusedThreadsRunTheirRangeOnTheCaller) {
    failNextThreadStarts(3);
    std::vector<int> hits(800, 0);
    std::mutex m;
    std::vector<std::thread::id> threadOf(8);
    parallelFor(800, [&](int first, int end, int index) {
        for (int i = first; i < end; ++i) ++hits[size_t(i)];
        std::lock_guard lock(m);
        threadOf[size_t(index)] = std::this_thread::get_id();
    }, 100, 8);
    failNextThreadStarts(0);
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), 800);
    // The first three started threads (ranges 1..3) were refused.
    for (int f = 0; f <= 3; ++f) EXPECT_EQ(threadOf[size_t(f)], std::this_thread::get_id()) << f;
    for (int f = 4; f < 8; ++f) EXPECT_NE(threadOf[size_t(f)], std::this_thread::get_id()) << f;
}

TEST(WorkerCount, HardwareThreadsFourWhenUnknownAtMostSixteen) {
    EXPECT_EQ(workerCountFor(0), 4);
    EXPECT_EQ(workerCountFor(1), 1);
    EXPECT_EQ(workerCountFor(8), 8);
    EXPECT_EQ(workerCountFor(16), 16);
    EXPECT_EQ(workerCountFor(32), 16);
    EXPECT_EQ(workerCount(), workerCountFor(std::thread::hardware_concurrency()));
}

TEST(StartThread, ARefusedThreadGivesTheSystemsReason) {
    failNextThreadStarts(1);
    std::thread t;
    std::string error;
    EXPECT_FALSE(startThread(t, [] {}, error));
    EXPECT_FALSE(t.joinable());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(startThread(t, [] {}, error));
    t.join();
}
