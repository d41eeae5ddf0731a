#include "film/parallel_slices.h"

#include "grade/parallel_for.h"

// The row-parallel loop splits exactly the same way: count / minimum slices,
// at most the thread count, slice f from items * f / t, the first on the caller.
void parallelSlices(int items, const std::function<void(int begin, int end)>& body, int chunk, int threads) {
    parallelFor(items, [&body](int begin, int end, int) { body(begin, end); }, chunk, threads);
}
