#include "platform/safe_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace {

std::atomic<unsigned> gTempCounter{0};

// Every failed save is told on standard error with the path and the system's
// reason, whatever the caller shows the user.
void reportFailure(const std::string& path, int err, std::string* reason) {
    const char* text = std::strerror(err);
    std::fprintf(stderr, "Cannot write %s: %s\n", path.c_str(), text);
    if (reason) *reason = text;
}

// Creates a new file beside `path` whose mode follows the umask (as a plain
// create would), or returns -1.
int createTempBeside(const std::string& path, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(gTempCounter++);
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Removes temporaries of `path` ("<name>.tmp-<pid>-<n>") left by a writer
// that was killed halfway: only those whose process no longer runs, so a save
// in progress elsewhere keeps its file.
void removeLeftoverTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp-";
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9) continue;
        if (rest.find_first_not_of("0123456789") != dash) continue;
        if (rest.size() == dash + 1 || rest.find_first_not_of("0123456789", dash + 1) != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
        if (pid == getpid() || pid <= 0) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

// Flushes the folder entry of a rename, so the new name survives a power cut.
void syncFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

WriteResult writeFileReplacing(const std::string& requested, std::string_view bytes, std::string* reason) {
    // A symbolic link keeps pointing at the file it names: that file is replaced,
    // not the link.
    std::string path = requested;
    std::error_code ec;
    if (std::filesystem::is_symlink(requested, ec)) {
        const std::filesystem::path target = std::filesystem::weakly_canonical(requested, ec);
        if (!ec) path = target.string();
    }
    removeLeftoverTemporaries(path);
    std::string tempPath;
    const int fd = createTempBeside(path, tempPath);
    if (fd < 0) {
        reportFailure(requested, errno, reason);
        return WriteResult::kCannotCreate;
    }
    // An existing file keeps its permissions.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);

    const auto fail = [&](int err) {
        unlink(tempPath.c_str());
        reportFailure(requested, err, reason);
        return WriteResult::kCannotWrite;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            close(fd);
            return fail(err);
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) {
        const int err = errno;
        close(fd);
        return fail(err);
    }
    if (close(fd) != 0) return fail(errno);
    if (rename(tempPath.c_str(), path.c_str()) != 0) return fail(errno);
    syncFolderOf(path);
    return WriteResult::kWritten;
}
