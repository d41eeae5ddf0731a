/*
 * Cuts the rows into n near-equal ranges: threads take ranges 1 to n-1 while the caller runs range
 * 0, then the refused ones, then joins.
 */
#include "platform/parallel_for.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_start.h"

int workerCountFor(unsigned hardwareThreads) {
    if (hardwareThreads == 0) return 4;
    return static_cast<int>(std::min(hardwareThreads, 16u));
}

int workerCount() { return workerCountFor(std::thread::hardware_concurrency()); }

void parallelFor(int count, const RowRangeBody& body, int minRows, int maxThreads) {
    if (count <= 0) return;
    if (maxThreads <= 0) maxThreads = workerCount();
    // 100 rows with minRows 30 give 3 ranges at most; fewer rows than minRows give 0 and a single
    // call.
    const int n = std::min(count / std::max(minRows, 1), maxThreads);
    if (n <= 1) {
        body(0, count, 0);
        return;
    }
    // Widened to 64 bits so count * f cannot overflow. 10 rows in 3 ranges start at 0, 3 and 6.
    const auto rowAt = [&](int f) { return static_cast<int>(static_cast<int64_t>(count) * f / n); };
    std::vector<std::thread> threads(static_cast<size_t>(n - 1));
    std::vector<int> refused;  // ranges whose thread could not be started
    for (int f = 1; f < n; ++f) {
        const int first = rowAt(f), end = rowAt(f + 1);
        std::string error;
        if (!startThread(threads[static_cast<size_t>(f - 1)], [&body, first, end, f] { body(first, end, f); }, error))
            refused.push_back(f);
    }
    body(0, rowAt(1), 0);
    for (int f : refused) body(rowAt(f), rowAt(f + 1), f);
    for (auto& t : threads)
        if (t.joinable()) t.join();
}
