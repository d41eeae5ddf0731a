// Where ffmpeg, ffprobe and the other tools are: the configured FFmpeg folder,
// beside the program, the downloaded components, then the search path. Found
// paths are cached for the run. Safe from any thread.
#pragma once

#include <string>
#include <vector>

// The path of a tool such as "ffmpeg" (cached), or empty when it is nowhere.
// A tool found on the search path is returned as its bare name.
std::string findTool(const std::string& name);
// findTool of each name, the searches running at once; the paths in the
// names' order. A search that another thread has begun is waited for, not
// repeated.
std::vector<std::string> findTools(const std::vector<std::string>& names);
// The same search without the cache.
std::string locateTool(const std::string& name);
// Sets the configured FFmpeg folder (empty to clear).
void setFfmpegDir(const std::string& folder);
// True when ffmpeg runs and ffprobe is found; `versionLine` gets ffmpeg's first line.
bool ffmpegAvailable(std::string* versionLine = nullptr);
