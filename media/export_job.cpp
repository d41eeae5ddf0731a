// The export job: start, frames, finish and cancel, and the chapters file.
#include "media/export_job.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/export_command.h"
#include "media/media_path.h"
#include "media/tool_discovery.h"
#include "timeline/timeline.h"

namespace {

void removeFile(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

// A chapter title in ffmpeg's metadata text: its special characters escaped.
std::string escapeMetadata(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n' || c == '#' || c == ';' || c == '=' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// ffmpeg reads its input on its main thread, between converting and encoding
// frames: every time it drains the pipe it waits for this process to refill
// it. A pipe that holds two frames lets a whole frame go across in one read.
// The system caps the size for ordinary users (fs.pipe-max-size, 1 MiB by
// default); the pipe then keeps the size it was made with.
void growFramePipe(int fd, const ExportSettings& s) {
    const int64_t w = s.renderWidth > 0 ? s.renderWidth : std::max(s.width, 2);
    const int64_t h = s.renderHeight > 0 ? s.renderHeight : std::max(s.height, 2);
    const int64_t twoFrames = std::min<int64_t>(w * h * 4 * 2, int64_t(1) << 30);
    if (fcntl(fd, F_GETPIPE_SZ) < twoFrames) fcntl(fd, F_SETPIPE_SZ, static_cast<int>(twoFrames));
}

std::atomic<unsigned> partialCounter{0};

// The folder part of a path, with its final '/'; empty for a bare name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Who makes a file in progress: this machine (its machine id and host name)
// and this process's pid namespace (the device and inode of its entry in
// /proc), as 16 hex digits. A process id means something only between
// processes of one namespace on one machine; elsewhere (a container, a
// sandbox, another machine writing into a shared folder) the same number is
// another process or none. Without a namespace to tell, the maker claims no
// file as its own (`known` false).
struct Maker {
    std::string id;
    bool known = false;
};

std::string firstLineOf(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    char text[128] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return {};
    const std::string line(text, static_cast<size_t>(got));
    return line.substr(0, line.find('\n'));
}

const Maker& thisMaker() {
    static const Maker maker = [] {
        std::string machine = firstLineOf("/etc/machine-id");
        if (machine.empty()) machine = firstLineOf("/var/lib/dbus/machine-id");
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        struct stat ns {};
        const bool known = ::stat("/proc/self/ns/pid", &ns) == 0;
        const std::string text = machine + "\n" + host + "\n" + std::to_string(static_cast<unsigned long long>(ns.st_dev)) +
                                 ":" + std::to_string(static_cast<unsigned long long>(ns.st_ino));
        uint64_t hash = 0xcbf29ce484222325ull;
        for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
        char id[17] = {};
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
        return Maker{id, known};
    }();
    return maker;
}

constexpr size_t kMakerDigits = 16;

// A file of another maker (or of the earlier form without one) is taken for
// abandoned only when nothing has written to it for this long: an export in
// progress writes as it goes, a run paused even by a machine asleep over a
// long weekend is younger.
constexpr int64_t kForeignUntouchedSeconds = int64_t(7) * 24 * 3600;

// The name a single-file export is written under until ffmpeg succeeds: in
// the output's folder, made only of the process id, a counter, the maker and
// the output's extension (the format's own when the output has no plain
// one), so ffmpeg chooses the same container and the name never leaves that
// folder. A name already taken is skipped; a folder that cannot be looked
// into is left to ffmpeg to report.
std::string partialPathFor(const std::string& output, int format) {
    const std::string folder = folderOf(output);
    const std::string name = output.substr(folder.size());
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const bool plain = !ext.empty() && ext.size() <= 16 &&
                       std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
    if (!plain) ext = formatExtension(format);
    std::string path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "oxtaline_" + std::to_string(static_cast<long long>(getpid())) + "_" +
               std::to_string(partialCounter++) + "_" + thisMaker().id + "_export." + ext;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) break;
    }
    return path;
}

// A name as partialPathFor makes it, "oxtaline_<pid>_<n>_<maker>_export.<ext>",
// or as earlier versions made it, without the maker: decimal numbers, 16
// lower-case hex digits, the extension letters and digits only.
struct PartialName {
    pid_t owner = 0;    // 0: not such a name
    std::string maker;  // empty for the form without one
};

PartialName parsePartialName(const std::string& name) {
    const std::string prefix = "oxtaline_", middle = "_export.";
    if (name.rfind(prefix, 0) != 0) return {};
    const auto digitsAt = [&](size_t from) {
        size_t end = from;
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
        return end;
    };
    const size_t pidEnd = digitsAt(prefix.size());
    const size_t pidDigits = pidEnd - prefix.size();
    if (pidDigits == 0 || pidDigits > 9 || name[prefix.size()] == '0' || pidEnd >= name.size() || name[pidEnd] != '_')
        return {};
    const size_t counterEnd = digitsAt(pidEnd + 1);
    if (counterEnd == pidEnd + 1) return {};
    PartialName parsed;
    size_t middleAt = counterEnd;
    if (name.compare(middleAt, middle.size(), middle) != 0) {
        const size_t makerAt = counterEnd + 1;
        if (counterEnd >= name.size() || name[counterEnd] != '_' || name.size() < makerAt + kMakerDigits) return {};
        parsed.maker = name.substr(makerAt, kMakerDigits);
        if (!std::all_of(parsed.maker.begin(), parsed.maker.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0 || (c >= 'a' && c <= 'f'); }))
            return {};
        middleAt = makerAt + kMakerDigits;
        if (name.compare(middleAt, middle.size(), middle) != 0) return {};
    }
    const std::string ext = name.substr(middleAt + middle.size());
    if (ext.empty() || ext.size() > 16 ||
        !std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
        return {};
    parsed.owner = static_cast<pid_t>(std::stol(name.substr(prefix.size(), pidEnd - prefix.size())));
    return parsed;
}

// A link chosen as the output keeps pointing at its file: that file is replaced.
std::string linkTarget(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target.string();
}

// Flushes a finished export to disk before it takes the place of the old
// file, and the folder entry after, so a power cut leaves one of the two whole.
void syncFile(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string exportMakerId() { return thisMaker().id; }

void removeAbandonedExports(const std::string& folder) {
    const Maker& self = thisMaker();
    const int64_t now = static_cast<int64_t>(::time(nullptr));
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error), end;
    for (; !error && entries != end; entries.increment(error)) {
        const std::filesystem::path& path = entries->path();
        const PartialName name = parsePartialName(path.filename().string());
        if (name.owner <= 0) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (self.known && name.maker == self.id) {
            // Gone: no process of that id at all (this one runs; another user's answers EPERM and stays).
            if (::kill(name.owner, 0) == 0 || errno != ESRCH) continue;
        } else if (now - static_cast<int64_t>(st.st_mtime) < kForeignUntouchedSeconds) {
            continue;  // maybe still being written by a process this one cannot see
        }
        ::unlink(path.c_str());
    }
}

bool writeChaptersFile(const Timeline& timeline, const ExportSettings& s, const std::string& path) {
    std::vector<const Marker*> markers;
    for (const Marker& m : timeline.markers) {
        if (m.f >= s.rangeStart && m.f < s.rangeEnd) markers.push_back(&m);
    }
    if (markers.empty()) return false;
    std::stable_sort(markers.begin(), markers.end(), [](const Marker* a, const Marker* b) { return a->f < b->f; });
    const double fps = timeline.fps();
    if (!usableFps(fps)) return false;
    auto milliseconds = [&](int64_t frame) {
        return std::llround(static_cast<double>(frame - s.rangeStart) / fps * 1000.0);
    };
    std::string text = ";FFMETADATA1\n";
    for (size_t i = 0; i < markers.size(); ++i) {
        const long long start = milliseconds(markers[i]->f);
        const long long end = milliseconds(i + 1 < markers.size() ? markers[i + 1]->f : s.rangeEnd);
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(start) + "\nEND=" +
                std::to_string(std::max(end, start + 1)) + "\ntitle=" + escapeMetadata(markers[i]->name) + "\n";
    }
    const int fd = openPrivateFileForWriting(path);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

bool startExport(ExportJob& job, const Timeline& timeline, const ExportSettings& settings, std::string& error,
                 const std::vector<AudioMixItem>& extraItems) {
    const std::string ffmpeg = findTool("ffmpeg");
    if (ffmpeg.empty()) {
        error = "ffmpeg not found (Video > FFmpeg location...)";
        return false;
    }
    ExportSettings s = settings;
    if (!usableFps(timeline.fps())) {
        error = "the timeline's frame rate is not valid";
        return false;
    }
    if (formatKind(s.format) == kExportDNxHR && (s.width < 256 || s.height < 120)) {
        error = "DNxHR needs a picture of at least 256 x 120";
        return false;
    }
    // Every sound input reaches ffmpeg as the absolute path of a regular file.
    Timeline checked = timeline;
    std::vector<AudioMixItem> items = extraItems;
    std::string pathError;
    forEachSoundInputPath(checked, items, s, [&](std::string& path) {
        std::string absolute;
        if (!pathError.empty()) return;
        if (checkMediaPath(path, absolute, pathError)) path = absolute;
    });
    if (!pathError.empty()) {
        error = pathError;
        return false;
    }

    job.chaptersPath.clear();
    if (s.chapters) {
        job.chaptersPath = tempFilePath("chapters.txt");
        if (!job.chaptersPath.empty() && writeChaptersFile(checked, s, job.chaptersPath)) {
            s.chaptersPath = job.chaptersPath;
        } else {
            removeFile(job.chaptersPath);  // a file that failed half-way
            job.chaptersPath.clear();
        }
    }
    const bool singleFile = formatKind(s.format) != kExportImageSequence;
    job.outputPath = singleFile ? linkTarget(s.path) : s.path;
    job.partialPath.clear();
    removeAbandonedExports(folderOf(job.outputPath));
    if (singleFile) {
        job.partialPath = partialPathFor(job.outputPath, s.format);
        s.path = job.partialPath;
    }
    std::vector<std::string> args;
    buildFfmpegArgs(args, checked, s, ffmpeg, items);
    job.logPath = tempFilePath("export_log.txt");
    job.exited = false;
    if (!job.process.start(args, !formatIsAudioOnly(s.format), false, job.logPath, error)) {
        removeFile(job.logPath);
        removeFile(job.chaptersPath);
        job.partialPath.clear();
        return false;
    }
    if (job.process.stdinWrite >= 0) growFramePipe(job.process.stdinWrite, s);
    return true;
}

bool ExportJob::writeFrame(const void* pixels, size_t bytes) { return process.write(pixels, bytes); }

bool ExportJob::finish(std::string& error) {
    const int code = exited ? exitCode : process.wait();
    exited = false;
    const std::string log = readPrivateFile(logPath);
    removeFile(logPath);
    removeFile(chaptersPath);
    const std::string partial = std::exchange(partialPath, std::string());
    if (code != 0) {
        removeFile(partial);
        error = "ffmpeg failed (exit " + std::to_string(code) + "): " + log.substr(0, 600);
        return false;
    }
    if (partial.empty()) return true;
    // An earlier file keeps its permissions.
    struct stat st {};
    if (::stat(outputPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(partial.c_str(), st.st_mode & 07777);
    syncFile(partial, O_NOFOLLOW);
    if (::rename(partial.c_str(), outputPath.c_str()) != 0) {
        error = "Cannot write " + outputPath + ": " + std::strerror(errno);
        removeFile(partial);
        return false;
    }
    const size_t slash = outputPath.rfind('/');
    syncFile(slash == std::string::npos ? "." : outputPath.substr(0, slash + 1), O_DIRECTORY);
    return true;
}

void ExportJob::cancel() {
    process.kill();
    removeFile(logPath);
    removeFile(chaptersPath);
    removeFile(std::exchange(partialPath, std::string()));
}
