// The configured Python interpreter of the script runners: a path the user
// set in the Scripts window (kept in the video settings), empty for "find one
// automatically". Any thread.
#pragma once

#include <string>

// A copy of the configured path, under its mutex.
std::string pythonPath();
// Replaces the configured path, under its mutex.
void setPythonPath(const std::string& path);
