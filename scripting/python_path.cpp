// The configured Python interpreter path, shared by the script runners.
#include "scripting/python_path.h"

#include <mutex>

namespace {

std::mutex& pathMutex() {
    static std::mutex m;
    return m;
}

std::string& configuredPath() {
    static std::string path;
    return path;
}

}  // namespace

std::string pythonPath() {
    std::lock_guard<std::mutex> lock(pathMutex());
    return configuredPath();
}

void setPythonPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(pathMutex());
    configuredPath() = path;
}
