/*
 * Fetches FFmpeg archives and speech models with curl child processes and puts them in place once
 * they have passed their checks. installFfmpeg() and downloadSpeechModel() copy the configured
 * addresses and pass each one to curlDownload(), which writes byte counts into the job list while
 * it polls the child. Addresses are guarded by settingsMutex and jobs by componentsMutex, so the
 * window can read progress during a download. A job uses the addresses in force when it asks for
 * them, so loadComponentSettings() has to run before the job starts. Failures come back as false
 * with a text for the user.
 */
#include "media/component_downloads.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "media/components.h"
#include "media/process.h"
#include "media/sha256.h"
#include "media/zip_reader.h"
#include "platform/pref_file_path.h"

std::vector<ComponentJob> componentJobs;
std::mutex componentsMutex;
// The functions here only read this flag, so it must be false again before a new job starts;
// otherwise curlDownload() gives up at its first poll.
std::atomic<bool> downloadCancel{false};

namespace {

constexpr int64_t kModelFloor = 1000000;  // bytes; anything smaller is not a whole model
constexpr uint32_t kGgmlMagic = 0x67676d6c;

// Guards modelHost and ffmpegSources. The getters return copies, so a list being worked through
// does not change when new settings are stored.
std::mutex settingsMutex;
// prefix + "ggml-tiny.bin" is what whisper.cpp's own model download script fetches.
std::string modelHost = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/";
std::vector<std::vector<FfmpegArchive>> ffmpegSources;

int toolKind = -1;  // not yet known; only the download worker reads and writes it

// curl's protocol limits: plain HTTP is only ever allowed on this machine.
std::vector<std::string> protocolArgs(const std::string& address) {
    if (isLocalAddress(address)) return {};
    return {"--proto", "=https", "--proto-redir", "=https"};
}

bool allowedAddress(const std::string& address) {
    return isLocalAddress(address) || toLower(address).rfind("https://", 0) == 0;
}

// The change runs with componentsMutex held, so it must be short and must not call setJob() again:
// the mutex is not recursive. An index past the end is ignored.
void setJob(size_t jobIndex, const std::function<void(ComponentJob&)>& change) {
    std::lock_guard<std::mutex> lock(componentsMutex);
    if (jobIndex < componentJobs.size()) change(componentJobs[jobIndex]);
}

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Builds the number from the first four bytes, lowest byte first, whatever the machine's byte
// order: 6c 6d 67 67 in the file gives 0x67676d6c. A file shorter than four bytes fails the read
// and is refused.
bool hasModelMagic(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    unsigned char bytes[4] = {};
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
    const uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    return value == kGgmlMagic;
}

// An existing target is replaced. Source and target must be on one file system, because a rename
// cannot cross to another; downloadSpeechModel() keeps both in the same folder.
bool moveReplacing(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::rename(pathFromUtf8(from), pathFromUtf8(to), error);
    return !error;
}

}  // namespace

const std::vector<SpeechModelInfo>& speechModelCatalog() {
    // The row number is the model's identity in ComponentJob::modelIndex and in the window's
    // choice, so reordering rows changes what a stored index means.
    static const std::vector<SpeechModelInfo> catalog = {
        {"tiny", "ggml-tiny.bin", 75, "fastest, least accurate"},
        {"base", "ggml-base.bin", 142, "quick, good for clear speech"},
        {"small", "ggml-small.bin", 466, "more accurate, about 3x slower than base"},
        {"medium", "ggml-medium.bin", 1500, "most accurate, slow"},
    };
    return catalog;
}

std::string speechModelHost() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return modelHost;
}

void setSpeechModelHost(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    modelHost = prefix;
}

std::vector<std::vector<FfmpegArchive>> ffmpegDownloadUrls() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return ffmpegSources;
}

void setFfmpegDownloadUrls(const std::vector<std::vector<FfmpegArchive>>& sources) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    ffmpegSources = sources;
}

bool loadComponentSettings(std::string* error) {
    const std::string path = prefFilePath("components.json");
    std::error_code missing;
    // The error_code form does not throw. A path that cannot be examined counts as absent, and the
    // defaults stay in force.
    if (!std::filesystem::exists(pathFromUtf8(path), missing)) return true;
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
    // so ends in the error below.
    const nlohmann::json root = nlohmann::json::parse(readPrivateFile(path), nullptr, false);
    if (!root.is_object()) {
        if (error) *error = "components.json is not a settings object";
        return false;
    }
    if (root.contains("speechModelHost") && root["speechModelHost"].is_string())
        setSpeechModelHost(root["speechModelHost"].get<std::string>());
    if (root.contains("ffmpegSources") && root["ffmpegSources"].is_array()) {
        std::vector<std::vector<FfmpegArchive>> sources;
        for (const auto& source : root["ffmpegSources"]) {
            if (!source.is_array()) continue;
            std::vector<FfmpegArchive> archives;
            // A source counts only as a whole: an empty list, or one archive without a string
            // address and a 64-digit hex digest, drops the entire source, while the other sources
            // are kept.
            bool complete = !source.empty();
            for (const auto& archive : source) {
                const bool ok = archive.is_object() && archive.contains("url") && archive["url"].is_string() &&
                                archive.contains("sha256") && archive["sha256"].is_string() &&
                                archive["sha256"].get<std::string>().size() == 64 &&
                                archive["sha256"].get<std::string>().find_first_not_of("0123456789abcdefABCDEF") ==
                                    std::string::npos;
                if (!ok) {
                    complete = false;
                    break;
                }
                // The digest may use either case here, because installFfmpeg() lower-cases it
                // before comparing.
                archives.push_back({archive["url"].get<std::string>(), archive["sha256"].get<std::string>()});
            }
            if (complete) sources.push_back(std::move(archives));
        }
        // Replaces the earlier list even when no source was complete, which leaves no sources at
        // all.
        setFfmpegDownloadUrls(sources);
    }
    return true;
}

bool isLocalAddress(const std::string& address) {
    const std::string lower = toLower(address);
    if (lower.rfind("file://", 0) == 0) return true;
    for (const char* scheme : {"http://", "https://"}) {
        if (lower.rfind(scheme, 0) != 0) continue;
        const std::string rest = lower.substr(std::string(scheme).size());
        for (const char* host : {"127.0.0.1", "[::1]", "localhost"}) {
            const std::string name = host;
            if (rest.rfind(name, 0) == 0 && (rest.size() == name.size() || rest[name.size()] == ':' ||
                                             rest[name.size()] == '/'))
                return true;
        }
    }
    return false;
}

int downloadToolKind() {
    if (toolKind < 0) {
        std::string out;
        // The answer is kept for the rest of the process, so a curl installed later is noticed
        // only after a restart.
        toolKind = runCapture({"curl", "--version"}, out) == 0 ? 0 : 2;
    }
    return toolKind;
}

// A missing file and an empty one both give 0, so progress can be asked for before curl has
// created its output.
int64_t fileSizeOrZero(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(pathFromUtf8(path), error);
    return error ? 0 : int64_t(size);
}

void removeFileQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(pathFromUtf8(path), ignored);
}

int64_t remoteFileSize(const std::string& address) {
    // The headers go to a private file while the wait watches the cancel
    // flag, so a server that never answers cannot hold up a cancel or quit.
    const std::string headers = tempFilePath("headers.txt");
    if (headers.empty()) return 0;
    std::vector<std::string> args = {"curl", "-sIL"};
    for (const std::string& arg : protocolArgs(address)) args.push_back(arg);
    args.insert(args.end(), {"-o", headers, address});
    Process child;
    std::string startError;
    int exitCode = -1;
    if (child.start(args, false, false, "", startError)) child.waitCancellable(downloadCancel, exitCode);
    const std::string out = readPrivateFile(headers);
    removeFileQuietly(headers);
    // "content-length:" alone is 15 characters, so anything shorter cannot hold a size.
    if (out.size() < 15) return 0;
    const std::string lower = toLower(out);
    const std::string key = "content-length:";
    int64_t size = 0;
    // With -L the file holds the headers of every hop, and each match overwrites the one before. A
    // redirect with length 0 followed by a reply with length 5000 gives 5000.
    for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
        size_t i = at + key.size();
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
        int64_t value = 0;
        // Stopping once the value reaches 2^58 keeps the next multiplication by ten within
        // int64_t, however many digits the server sends.
        while (i < lower.size() && lower[i] >= '0' && lower[i] <= '9' && value < (int64_t(1) << 58))
            value = value * 10 + (lower[i++] - '0');
        size = value;
    }
    return size;
}

bool curlDownload(const std::string& address, const std::string& outputPath, size_t jobIndex, std::string& error) {
    if (!allowedAddress(address)) {
        error = "only https downloads are allowed";
        return false;
    }
    const int64_t total = remoteFileSize(address);
    int64_t base = 0;
    // The total is added to, not set, because a source can have several archives. With 60 MB and
    // then 40 MB it grows from 60 to 100, while base makes the second file's count start at 60.
    setJob(jobIndex, [&](ComponentJob& job) { job.bytesTotal += total; });
    setJob(jobIndex, [&](ComponentJob& job) { base = job.bytesDone; });
    const std::string log = outputPath + ".log";
    // -f turns an HTTP error into a failing exit code instead of a saved error page. -sS drops the
    // progress meter but keeps error messages, which is what makes the log's first line usable as
    // the reason.
    std::vector<std::string> args = {"curl", "-fL", "-sS", "--retry", "2"};
    for (const std::string& arg : protocolArgs(address)) args.push_back(arg);
    args.insert(args.end(), {"-o", outputPath, address});
    Process child;
    std::string startError;
    if (!child.start(args, false, false, log, startError)) {
        removeFileQuietly(log);
        error = "could not start the download (" + startError + ")";
        return false;
    }
    while (true) {
        int exitCode = -1;
        // The child's end is tested before the cancel flag, so a download that has already
        // finished reports its own result even when a cancel arrives at the same moment.
        if (child.poll(exitCode)) {
            const std::string line = firstLine(readPrivateFile(log));
            removeFileQuietly(log);
            if (exitCode != 0) {
                removeFileQuietly(outputPath);
                error = line.empty() ? "the download failed" : "the download failed: " + line;
                return false;
            }
            const int64_t done = base + fileSizeOrZero(outputPath);
            // A last count after the exit covers the bytes written since the previous poll, up to
            // 150 ms earlier.
            setJob(jobIndex, [&](ComponentJob& job) { job.bytesDone = done; });
            return true;
        }
        if (downloadCancel) {
            child.kill();
            removeFileQuietly(outputPath);
            removeFileQuietly(log);
            error = "cancelled";
            return false;
        }
        const int64_t done = base + fileSizeOrZero(outputPath);
        setJob(jobIndex, [&](ComponentJob& job) { job.bytesDone = done; });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

bool installFfmpeg(size_t jobIndex, std::string& error) {
    const std::string dir = ffmpegComponentsDir();
    std::error_code ignored;
    std::filesystem::create_directories(pathFromUtf8(dir), ignored);
    std::string errors;
    for (const std::vector<FfmpegArchive>& source : ffmpegDownloadUrls()) {
        // Each source starts counting from zero, so bytes from a failed source do not add to the
        // next one's progress.
        setJob(jobIndex, [](ComponentJob& job) {
            job.bytesTotal = 0;
            job.bytesDone = 0;
        });
        std::string failure;
        bool ok = !source.empty();
        if (!ok) failure = "ffmpeg was not in the downloaded file";
        for (size_t i = 0; ok && i < source.size(); ++i) {
            const std::string archive = dir + "download" + std::to_string(i) + ".zip";
            setJob(jobIndex, [](ComponentJob& job) { job.state = ComponentJobState::Downloading; });
            if (!curlDownload(source[i].url, archive, jobIndex, failure)) {
                ok = false;
                break;
            }
            // The archive holds programs that are run next: its digest must match.
            if (source[i].sha256.empty() || fileSha256(archive) != toLower(source[i].sha256)) {
                removeFileQuietly(archive);
                failure = "the downloaded file does not match its checksum";
                ok = false;
                break;
            }
            setJob(jobIndex, [](ComponentJob& job) { job.state = ComponentJobState::Unpacking; });
            // The result also steers the loop: a failed unpack ends this source. The archive is
            // deleted either way, since only its unpacked programs are needed.
            ok = unzipFfmpeg(archive, dir, failure);
            removeFileQuietly(archive);
        }
        if (ok) {
            std::string out;
            // Unpacking is not enough: the program must start and exit with 0. If it does not, the
            // job fails at once and no further source is tried.
            if (runCapture({dir + "ffmpeg", "-hide_banner", "-version"}, out) == 0) return true;
            error = "the downloaded ffmpeg does not run on this computer";
            return false;
        }
        // Without this check a cancel would look like a failed source, and the next one would be
        // started.
        if (downloadCancel) {
            error = failure;
            return false;
        }
        // Collects one reason per failed source, joined as "first; second", for use when none
        // succeeds.
        errors += (errors.empty() ? "" : "; ") + failure;
    }
    error = errors;
    return false;
}

bool downloadSpeechModel(size_t jobIndex, const SpeechModelInfo& model, std::string& error) {
    const std::string dir = whisperComponentsDir();
    std::error_code ignored;
    std::filesystem::create_directories(pathFromUtf8(dir), ignored);
    const std::string dest = dir + model.fileName;
    // The download goes to a side file, so a model already installed under this name stays usable
    // until the new one has passed both checks and is renamed over it.
    const std::string part = dest + ".part";
    setJob(jobIndex, [](ComponentJob& job) { job.state = ComponentJobState::Downloading; });
    if (!curlDownload(speechModelHost() + model.fileName, part, jobIndex, error)) return false;
    // The smallest model in the catalogue is about 75 MB, so a file under 1,000,000 bytes is a
    // cut-off transfer or some other reply.
    if (fileSizeOrZero(part) < kModelFloor) {
        removeFileQuietly(part);
        error = "the downloaded model is incomplete";
        return false;
    }
    if (!hasModelMagic(part)) {
        removeFileQuietly(part);
        error = "the downloaded file is not a speech model";
        return false;
    }
    if (!moveReplacing(part, dest)) {
        removeFileQuietly(part);
        error = "could not save " + dest;
        return false;
    }
    return true;
}
