/*
 * Right-aligns a copy of the bytes in anonymous pages, so that the end of the data is the first
 * byte of a PROT_NONE page.
 */
#include "tests/support/guarded_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace test_support {

GuardedBytes bytesBeforeGuardPage(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up: with 4096-byte pages, 5000 bytes take two data pages and start at offset 3192,
    // while empty input takes none and leaves just the guard page.
    const size_t dataPages = (bytes.size() + page - 1) / page;
    const size_t total = (dataPages + 1) * page;
    void* pages = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::runtime_error("mmap failed");
    uint8_t* base = static_cast<uint8_t*>(pages);
    uint8_t* guard = base + dataPages * page;
    if (mprotect(guard, page, PROT_NONE) != 0) {
        munmap(pages, total);
        throw std::runtime_error("mprotect failed");
    }
    uint8_t* data = guard - bytes.size();
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    GuardedBytes result;
    result.data = data;
    result.size = bytes.size();
    result.mapping = std::shared_ptr<void>(pages, [total](void* p) { munmap(p, total); });
    return result;
}

}  // namespace test_support
