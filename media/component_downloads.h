// Downloads of the components that do not come with the program: FFmpeg
// archives from configured sources and the speech models. curl does every
// download as a child process while the calling thread polls the partial file
// and a cancel flag. Everything here runs on the component download worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

enum class ComponentJobState { Waiting = 0, Downloading = 1, Unpacking = 2, Done = 3, Failed = 4, Cancelled = 5 };

// One download job, as the components window shows it.
struct ComponentJob {
    std::string name;
    bool isFfmpeg = false;
    int modelIndex = -1;  // row of speechModelCatalog() for a model job
    int64_t bytesDone = 0;
    int64_t bytesTotal = 0;  // 0 when no size is known
    ComponentJobState state = ComponentJobState::Waiting;
    std::string message;  // the failure; empty otherwise
};

// The job list and the probe results are guarded by componentsMutex, taken for
// single accesses only and never while a child runs.
extern std::vector<ComponentJob> componentJobs;
extern std::mutex componentsMutex;
// When set, a running download stops at its next poll.
extern std::atomic<bool> downloadCancel;

// One row of the speech model catalogue.
struct SpeechModelInfo {
    std::string size;
    std::string fileName;
    int megabytes = 0;  // for display only
    std::string description;
};
const std::vector<SpeechModelInfo>& speechModelCatalog();

// The address prefix of the model host: prefix + fileName is a model's address.
std::string speechModelHost();
void setSpeechModelHost(const std::string& prefix);

// One archive of an FFmpeg source, with the SHA-256 (hex) it must have.
struct FfmpegArchive {
    std::string url;
    std::string sha256;
};
// The FFmpeg sources tried in order; every archive of a source must download
// and unpack. Empty unless configured: on Linux FFmpeg comes from the system.
std::vector<std::vector<FfmpegArchive>> ffmpegDownloadUrls();
void setFfmpegDownloadUrls(const std::vector<std::vector<FfmpegArchive>>& sources);

// Reads "components.json" from the preference folder, when it exists:
// {"speechModelHost": "<prefix>", "ffmpegSources": [[{"url": ..., "sha256": ...}, ...], ...]}.
// Missing keys keep their defaults; archives without a 64-digit SHA-256 are
// left out, so nothing unchecked is ever downloaded and run. False with the
// reason when the file exists but cannot be read as such.
bool loadComponentSettings(std::string* error = nullptr);

// 0 when curl runs, 2 when no download tool is available; asked once a process.
int downloadToolKind();
// The size the server reports after all redirects (the last hop wins); 0 when none.
int64_t remoteFileSize(const std::string& address);
// Downloads `address` into `outputPath`, keeping job `jobIndex`'s byte counts.
bool curlDownload(const std::string& address, const std::string& outputPath, size_t jobIndex, std::string& error);
// Downloads, checks, unpacks and runs FFmpeg into ffmpegComponentsDir().
bool installFfmpeg(size_t jobIndex, std::string& error);
// Downloads one model into whisperComponentsDir(), replacing a file of that name.
bool downloadSpeechModel(size_t jobIndex, const SpeechModelInfo& model, std::string& error);

// True for addresses on this machine (file:// and the loopback names), which
// may use plain HTTP; every other address must be https.
bool isLocalAddress(const std::string& address);
int64_t fileSizeOrZero(const std::string& path);
void removeFileQuietly(const std::string& path);
