// Starting a thread without letting the system's refusal escape as an
// exception: callers get false and the system's reason instead, and choose what
// to do (run the work themselves, or report the failure).
#pragma once

#include <functional>
#include <string>
#include <thread>

// Starts `body` on `thread` (which must not be joinable). False, with the
// system's reason in `error`, when no thread could be made.
bool startThread(std::thread& thread, std::function<void()> body, std::string& error);

// Test seam: the next `count` calls of startThread fail as if the system had
// refused a new thread ("Resource temporarily unavailable").
void failNextThreadStarts(int count);
