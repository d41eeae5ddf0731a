// Timeline frames shown and typed as timecodes: HH:MM:SS:FF text, plain frame
// numbers, seconds ("12.5s") and offsets from the current frame ("+10", "-1:00").
// The whole rate is the frame rate rounded (at least 1); there is no drop-frame.
#pragma once

#include <cstdint>
#include <string>

std::string formatTimecode(int64_t frame, double fps);
// On success writes the frame to result and returns true; on any failure
// (blank text, bad field count, no digits, overflow) leaves result alone.
bool parseTimecode(const std::string& text, double fps, int64_t currentFrame, int64_t& result);
