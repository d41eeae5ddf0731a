// Splitting a range over a short-lived pool of threads; the calling thread
// takes the first slice and every thread is joined before the call returns.
#pragma once

#include <functional>

// body(begin, end) over 0..items in min(items / max(1, chunk), threads) slices;
// threads 0 or less: workerCount().
void parallelSlices(int items, const std::function<void(int begin, int end)>& body, int chunk, int threads);
