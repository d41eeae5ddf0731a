// Simulates a full disk for the writers' tests: while the object lives, files
// of this process cannot grow past `bytes` (writes beyond fail with EFBIG
// instead of raising SIGXFSZ).
#pragma once

#include <csignal>

#include <sys/resource.h>

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit previous{};
    void (*oldHandler)(int) = nullptr;
};
