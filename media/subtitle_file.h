// SubRip (.srt) and WebVTT (.vtt) files as lists of timed cues. Both formats
// are read through one forgiving grammar (Windows line ends, byte-order marks,
// legacy 8-bit text, missing blank lines, styling tags); only SubRip is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SubtitleCue {
    double start = 0.0;  // seconds
    double end = 0.0;    // seconds
    std::string text;    // UTF-8, lines separated by "\n"
    // Cell of a 3 x 3 grid from a "{\an" tag, 0 top left to 8 bottom right,
    // row by row; -1 when the cue names none.
    int32_t position = -1;
};

// Reads a subtitle file (UTF-8 path). True when at least one cue was read; the
// cues come back sorted by start. `error` receives "cannot open the file" or
// the parser's message; `skipped` the number of timing lines that gave no cue
// (times that cannot be read, no text, or an end not after the start).
// A cue's text is what the SubRip writer gives back: read, written and read
// again, a file gives the same cues.
bool readSubtitleFile(const std::string& path, std::vector<SubtitleCue>& cues, std::string* error = nullptr,
                      int* skipped = nullptr);
bool parseSubtitleText(std::string_view bytes, std::vector<SubtitleCue>& cues, std::string* error = nullptr,
                       int* skipped = nullptr);

// File bytes as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 with a mark
// in either order is converted, valid UTF-8 is kept, anything else is read as
// Windows-1252. The result is always valid UTF-8.
std::string decodeSubtitleText(std::string_view bytes);

// "HH:MM:SS,mmm", "MM:SS.mmm", plain seconds and the like; false for text that
// does not start with a digit or holds three ":", and for a time beyond 2^53
// milliseconds (or too large for a double).
bool parseSubtitleTime(std::string_view text, double& seconds);

// Writes the cues as a SubRip file, replacing any old file only once the new
// one is complete (a failed write keeps the old file, returns false and gives
// the system's reason in `reason` when given).
bool writeSrtFile(const std::string& path, const std::vector<SubtitleCue>& cues, std::string* reason = nullptr);
// The SubRip text of the cues in their order; cues with no text are left out
// and take no number. Positions are not written. A cue whose start and end
// fall on one millisecond ends a millisecond later, so that it reads again.
std::string buildSrtText(const std::vector<SubtitleCue>& cues);
// "HH:MM:SS,mmm" of the nearest millisecond, held to 0 .. 2^53 ms (negative
// times and NaN give zero), so that every written time reads again.
std::string formatSrtTime(double seconds);
