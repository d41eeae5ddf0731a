// An address-space limit for the length of a scope, so that a test can make
// large allocations fail the way a machine short of memory makes them fail.
// Sanitizer builds reserve their shadow memory up front and end the process
// on a failed allocation: tests skip there (OXTALINE_UNDER_SANITIZER).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OXTALINE_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OXTALINE_UNDER_SANITIZER 1
#endif
#endif

namespace test_support {

// Holds the address space to what the process uses now plus headroom, and
// gives the old limit back when it goes.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(size_t headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        rlimit limited = saved_;
        limited.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        ok_ = pages > 0 && setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

}  // namespace test_support
