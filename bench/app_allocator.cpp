// Every benchmark runs with the allocator set as the App sets it when it
// starts, from the first one on, so a figure does not depend on whether a
// benchmark that starts an App ran before it.
#include "platform/large_buffers.h"

namespace {

const bool kSetAsTheAppSetsIt = (returnLargeBuffersToSystem(), true);

}  // namespace
