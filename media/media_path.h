// Media paths handed to ffmpeg and ffprobe: always the absolute path of an
// existing regular file, so a name stored in a project can never be read as a
// protocol ("http:", "concat:") or as an option ("-i").
#pragma once

#include <string>

// Fills `absolutePath` and returns true for an existing regular file (a
// relative path counts from the working folder); otherwise false with
// "file not found: <path>" or "not a regular file: <path>" in `error`.
bool checkMediaPath(const std::string& path, std::string& absolutePath, std::string& error);
