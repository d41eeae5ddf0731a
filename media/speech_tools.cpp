/*
 * Looks for the speech program and its models on disk. One mutex-guarded folder setting feeds an
 * ordered list of folders, rebuilt on each call, and both searches walk that list. The program
 * search stops at its first hit, while the model search collects from all the folders it can open.
 */
#include "media/speech_tools.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "media/components.h"
#include "media/process.h"

namespace {

std::mutex whisperDirMutex;
std::string whisperDir;

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(pathFromUtf8(path), error);
}

bool isSpeechModelName(const std::string& name) {
    const std::string prefix = "ggml-", suffix = ".bin";
    // Keeps the prefix and suffix from overlapping and the subtraction below from wrapping; the
    // shortest name that passes has 9 characters, "ggml-.bin".
    if (name.size() < prefix.size() + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    return name.find("silero") == std::string::npos && name.find("encoder") == std::string::npos;
}

}  // namespace

void setWhisperDir(const std::string& folder) {
    std::lock_guard<std::mutex> lock(whisperDirMutex);
    whisperDir = folder;
}

std::vector<std::string> whisperSearchDirs() {
    std::vector<std::string> folders;
    std::string chosen;
    {
        // The lock covers just the copy, so the SDL call and the path building run without it.
        std::lock_guard<std::mutex> lock(whisperDirMutex);
        chosen = whisperDir;
    }
    if (!chosen.empty()) {
        const std::string folder = withSlash(chosen);
        folders.push_back(folder);
        for (const char* sub : {"models", "bin", "Release"}) folders.push_back(folder + sub + "/");
    }
    if (char* base = SDL_GetBasePath()) {
        const std::string program = withSlash(base);
        SDL_free(base);
        folders.push_back(program + "whisper/");
        folders.push_back(program + "whisper/models/");
        folders.push_back(program + "whisper/Release/");
        folders.push_back(program);
    }
    folders.push_back(whisperComponentsDir());
    return folders;
}

std::string findWhisperCli() {
    // Folders come before names, so a "main" in an earlier folder wins over a "whisper-cli" in a
    // later one.
    for (const std::string& folder : whisperSearchDirs()) {
        for (const char* name : {"whisper-cli", "main"}) {
            if (isRegularFile(folder + name)) return folder + name;
        }
    }
    std::string out;
    const int code = runCapture({"whisper-cli", "-h"}, out);
    // The exit code of the help call does not matter; -1 means it could not be started, and empty
    // output also counts as not found.
    if (code >= 0 && !out.empty()) return "whisper-cli";
    return {};
}

std::vector<std::string> listSpeechModels() {
    std::set<std::string> seen;
    std::vector<std::string> models;
    for (const std::string& folder : whisperSearchDirs()) {
        std::error_code error;
        std::filesystem::directory_iterator it(pathFromUtf8(folder), error), end;
        if (error) continue;
        for (; it != end; it.increment(error)) {
            if (error) break;
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            const std::string name = it->path().filename().string();
            if (!isSpeechModelName(name)) continue;
            const std::string path = folder + name;
            // The full path is the key: a folder listed twice adds its models once, while equal
            // names in different folders both stay.
            if (seen.insert(path).second) models.push_back(path);
        }
    }
    std::sort(models.begin(), models.end());
    return models;
}
