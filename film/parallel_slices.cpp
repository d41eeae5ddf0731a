#include "film/parallel_slices.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/parallel_for.h"

// The row-parallel loop splits exactly the same way: count / minimum slices,
// at most the thread count, slice f from items * f / t, the first on the caller.
void parallelSlices(int items, const std::function<void(int begin, int end)>& body, int chunk, int threads) {
    parallelFor(items, [&body](int begin, int end, int) { body(begin, end); }, chunk, threads);
}

void parallelClaims(int items, const std::function<void(int begin, int end)>& body, int claim, int threads) {
    if (items <= 0) return;
    claim = std::max(1, claim);
    if (threads <= 0) threads = workerCount();
    const int claims = static_cast<int>((static_cast<int64_t>(items) + claim - 1) / claim);
    const int pool = std::min(threads, claims);
    // 64 bits: every thread overshoots the end once.
    std::atomic<int64_t> next{0};
    // A thread the system refuses has its slice run on the caller after the
    // caller's own; by then nothing is left to claim.
    parallelSlices(pool, [&](int, int) {
        for (int64_t begin; (begin = next.fetch_add(claim, std::memory_order_relaxed)) < items;)
            body(static_cast<int>(begin), static_cast<int>(std::min<int64_t>(items, begin + claim)));
    }, 1, pool);
}
