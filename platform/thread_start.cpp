/*
 * Turns a refused thread start into a false result, with a shared counter that can force such
 * refusals.
 */
#include "platform/thread_start.h"

#include <atomic>
#include <system_error>

namespace {
std::atomic<int> refusedStarts{0};
}

void failNextThreadStarts(int count) { refusedStarts.store(count); }

bool startThread(std::thread& thread, std::function<void()> body, std::string& error) {
    try {
        int left = refusedStarts.load();
        // A failed exchange reloads left, so threads starting at once each use up one forced
        // refusal.
        while (left > 0 && !refusedStarts.compare_exchange_weak(left, left - 1)) {
        }
        if (left > 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::system_error& e) {
        error = e.what();
        return false;
    }
}
