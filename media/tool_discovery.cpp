// Tool discovery. On Linux the tools have their plain names ("ffmpeg"), and a
// candidate must be a regular file: a folder "ffmpeg/" beside the program is a
// place to look in, not the tool itself.
#include "media/tool_discovery.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/components.h"
#include "media/process.h"

namespace {

std::mutex ffmpegDirMutex;
std::string ffmpegDir;
std::mutex toolCacheMutex;
std::map<std::string, std::string> toolCache;
// Keys whose search runs on some thread now; a second caller of the same key
// waits for that search instead of starting its own. Under toolCacheMutex.
std::set<std::string> searching;
std::condition_variable searchEnded;

std::string configuredFolder() {
    std::lock_guard<std::mutex> lock(ffmpegDirMutex);
    return ffmpegDir;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool isReadableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string locateTool(const std::string& name) {
    std::vector<std::string> folders;
    const std::string configured = configuredFolder();
    if (!configured.empty()) {
        folders.push_back(withSlash(configured));
        folders.push_back(withSlash(configured) + "bin/");
    }
    if (char* base = SDL_GetBasePath()) {
        const std::string programFolder = withSlash(base);
        SDL_free(base);
        folders.push_back(programFolder);
        folders.push_back(programFolder + "ffmpeg/bin/");
        folders.push_back(programFolder + "ffmpeg/");
    }
    folders.push_back(ffmpegComponentsDir());
    for (const auto& folder : folders) {
        const std::string candidate = folder + name;
        if (isReadableFile(candidate)) return candidate;
    }
    std::string out;
    if (runCapture({name, "-version"}, out) == 0 && !out.empty()) return name;
    return {};
}

std::string findTool(const std::string& name) {
    const std::string key = name + "|" + configuredFolder();
    {
        std::unique_lock<std::mutex> lock(toolCacheMutex);
        searchEnded.wait(lock, [&] { return searching.count(key) == 0; });
        const auto found = toolCache.find(key);
        if (found != toolCache.end()) return found->second;
        // Not found before (or never looked for): this call searches afresh.
        searching.insert(key);
    }
    const std::string path = locateTool(name);
    {
        std::lock_guard<std::mutex> lock(toolCacheMutex);
        if (!path.empty()) toolCache[key] = path;
        searching.erase(key);
    }
    searchEnded.notify_all();
    return path;
}

std::vector<std::string> findTools(const std::vector<std::string>& names) {
    std::vector<std::string> paths(names.size());
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < names.size(); ++i) {
        try {
            helpers.emplace_back([&paths, &names, i] { paths[i] = findTool(names[i]); });
        } catch (const std::system_error&) {
            paths[i] = findTool(names[i]);  // no thread to spare: in turn
        }
    }
    if (!names.empty()) paths[0] = findTool(names[0]);
    for (std::thread& helper : helpers) helper.join();
    return paths;
}

void setFfmpegDir(const std::string& folder) {
    std::lock_guard<std::mutex> lock(ffmpegDirMutex);
    ffmpegDir = folder;
}

bool ffmpegAvailable(std::string* versionLine) {
    const std::string ffmpeg = findTool("ffmpeg");
    if (ffmpeg.empty()) return false;
    std::string out;
    if (runCapture({ffmpeg, "-hide_banner", "-version"}, out) != 0) return false;
    if (versionLine) *versionLine = out.substr(0, out.find('\n'));
    return !findTool("ffprobe").empty();
}
