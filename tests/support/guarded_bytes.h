// Hostile bytes for a reader's tests, placed so that reading past them stops
// the test in any build, not only under the address sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace test_support {

// A copy of some bytes that ends exactly where an inaccessible page begins.
struct GuardedBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::shared_ptr<void> mapping;  // the pages, unmapped with the last copy
};

// Copies `bytes` to the very end of freshly mapped pages and makes the page
// after them inaccessible: a read one byte past the data faults at once.
GuardedBytes bytesBeforeGuardPage(const std::vector<uint8_t>& bytes);

}  // namespace test_support
