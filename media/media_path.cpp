// Media path checks.
#include "media/media_path.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

bool checkMediaPath(const std::string& path, std::string& absolutePath, std::string& error) {
    std::error_code ec;
    // This overload reports failure through `ec` instead of throwing.
    const std::filesystem::path absolute = path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, ec);
    struct stat st {};
    // stat() follows symbolic links, so a link to a regular file passes, while folders, pipes and
    // devices fail the next check.
    if (path.empty() || ec || stat(absolute.c_str(), &st) != 0) {
        error = "file not found: " + path;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file: " + path;
        return false;
    }
    absolutePath = absolute.lexically_normal().string();
    return true;
}
