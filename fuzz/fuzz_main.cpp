// The libFuzzer driver of one entry point, chosen when it is built.
#include <cstdlib>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzTarget* target = findFuzzTarget(OXTALINE_FUZZ_TARGET);
    if (!target) std::abort();
    target->run(data, size);
    return 0;
}
