#include "platform/safe_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace {

std::atomic<unsigned> gTempCounter{0};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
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
    std::string tempPath;
    const int fd = createTempBeside(path, tempPath);
    if (fd < 0) {
        setError(reason, std::strerror(errno));
        return WriteResult::kCannotCreate;
    }
    // An existing file keeps its permissions.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);

    const auto fail = [&](int err) {
        unlink(tempPath.c_str());
        setError(reason, std::strerror(err));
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
    return WriteResult::kWritten;
}
