// Picture-sized buffers go back to the system the moment they are freed.
#pragma once

// From here on every allocation of 4 MiB or more is a mapping of its own,
// returned to the system when it is freed. Left to itself the allocator
// raises that bound to the size of the largest buffer freed so far (up to
// 32 MiB), so decoded pictures, LibRaw's planes and export copies of a few
// tens of megabytes land in its heaps, where what is freed stays resident
// and the process grows by the buffers it no longer holds.
void returnLargeBuffersToSystem();
