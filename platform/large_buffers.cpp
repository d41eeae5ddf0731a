/*
 * Fixes malloc's mapping threshold at 4 MiB, ending its automatic adjustment.
 */
#include "platform/large_buffers.h"

#include <malloc.h>

void returnLargeBuffersToSystem() {
    constexpr int kLargeBufferBytes = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBufferBytes);
}
