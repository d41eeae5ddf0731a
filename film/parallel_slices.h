// Splitting a range over a short-lived pool of threads; the calling thread
// takes the first slice and every thread is joined before the call returns.
#pragma once

#include <functional>

// body(begin, end) over 0..items in min(items / max(1, chunk), threads) slices;
// threads 0 or less: workerCount().
void parallelSlices(int items, const std::function<void(int begin, int end)>& body, int chunk, int threads);

// body(begin, end) over 0..items, `claim` items at a time, on a parallelSlices
// pool of at most `threads` threads (0 or less: workerCount()) that take the
// next claim from a shared counter until none is left. Fixed slices finish
// only when the slowest thread does; here a thread that starts late or shares
// its core simply claims less. Each item still runs exactly once.
void parallelClaims(int items, const std::function<void(int begin, int end)>& body, int claim, int threads);
