// Row-parallel loops on short-lived threads: the rows are split into
// contiguous ranges, the calling thread takes the first range, and every
// thread is joined before the call returns, so bodies may write straight into
// the caller's buffers as long as each row belongs to one range.
#pragma once

#include <functional>

// body(first row, end row, range index): rows first <= row < end; the range
// index is 0 on the calling thread and f on thread f.
using RowRangeBody = std::function<void(int first, int end, int range)>;

// The thread count of data-parallel loops: the hardware threads the system
// reports, 4 when it reports none, at most 16.
int workerCount();
// The same rule for a given hardware thread count (the seam for tests).
int workerCountFor(unsigned hardwareThreads);

// Runs body over rows 0 .. count-1 in count / max(minRows, 1) ranges, at most
// maxThreads (0 or less: workerCount()). A thread the system refuses to start
// has its range run on the calling thread instead.
void parallelFor(int count, const RowRangeBody& body, int minRows, int maxThreads);
