/*
 * Keeps the shared record of installed tools and speech models and runs the background work around
 * it. One thread searches for what is installed; a second works through a list of download jobs
 * and then refreshes the record. componentsMutex guards the record and the job list, while atomic
 * flags show what is running and ask for the dialog. A marker file decides whether the first-run
 * check takes place. stopComponentThreads has to run before the program ends, because destroying a
 * joinable std::thread terminates it.
 */
#include "media/component_check.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "media/component_downloads.h"
#include "media/components.h"
#include "media/speech_tools.h"
#include "media/tool_discovery.h"
#include "platform/thread_start.h"

InstalledComponents installedComponents;
std::atomic<bool> probeDone{false};
std::atomic<bool> checkRunning{false};
std::atomic<bool> showDialogRequest{false};
std::atomic<bool> downloadWorkerRunning{false};
ComponentsWindowState componentsWindow;

namespace {

std::thread checkThread;
std::thread downloadWorker;

// The caller has already set checkRunning, and the probe's end clears it here. The thread from an
// earlier check may have finished but is still joinable, so it is joined before its variable is
// used again.
void startCheck(bool firstRun) {
    if (checkThread.joinable()) checkThread.join();
    std::string error;
    const bool started = startThread(checkThread, [firstRun] {
        probeInstalledComponents();
        checkRunning = false;
        if (!firstRun) return;
        // Locked only after probeInstalledComponents has returned, because that function takes the
        // same non-recursive mutex.
        std::lock_guard<std::mutex> lock(componentsMutex);
        if (installedComponents.ffmpegFound && !installedComponents.installedModels.empty()) writeAskedMarker();
        else showDialogRequest = true;
    }, error);
    if (!started) {
        // Without a thread the probe runs here, so the window never waits for ever.
        probeInstalledComponents();
        checkRunning = false;
    }
}

}  // namespace

void probeInstalledComponents() {
    // The slow searches fill a local record without the lock; readers wait only for the move and
    // never see a half-filled one.
    InstalledComponents found;
    found.ffmpegFound = ffmpegAvailable(&found.ffmpegVersion);
    found.installedModels = listSpeechModels();
    found.whisperCliPath = findWhisperCli();
    std::lock_guard<std::mutex> lock(componentsMutex);
    installedComponents = std::move(found);
    probeDone = true;
}

std::string askedMarkerPath() { return componentsDir() + "asked.txt"; }

// startFirstRunCheck tests only that the file exists, not what it says. Errors are ignored: if the
// file cannot be written, the first-run check simply runs again at the next start.
void writeAskedMarker() {
    std::error_code ignored;
    std::filesystem::create_directories(pathFromUtf8(componentsDir()), ignored);
    std::ofstream out(pathFromUtf8(askedMarkerPath()), std::ios::trunc);
    out << "1\n";
}

// Decimal units: 1.5e9 gives "1.50 GB" and 148e6 "148 MB". Rounding can show "1000 MB" just below
// the switch.
std::string formatDownloadSize(double bytes) {
    char text[64];
    if (bytes >= 1e9) std::snprintf(text, sizeof text, "%.2f GB", bytes / 1e9);
    else std::snprintf(text, sizeof text, "%.0f MB", bytes / 1e6);
    return text;
}

void startFirstRunCheck() {
    loadComponentSettings();
    std::error_code error;
    if (std::filesystem::exists(pathFromUtf8(askedMarkerPath()), error)) {
        // No check to run: ffmpeg and ffprobe are still looked for now, in the
        // background, so that the first clip opened does not wait for the search.
        std::string failed;
        if (checkThread.joinable()) checkThread.join();
        startThread(checkThread, [] { findTools({"ffmpeg", "ffprobe"}); }, failed);
        return;
    }
    checkRunning = true;
    startCheck(true);
}

void openComponentsDialog() {
    showDialogRequest = true;
    // exchange tests and claims the flag in one step. If a check is already running, its result
    // will serve this dialog too.
    if (checkRunning.exchange(true)) return;
    startCheck(false);
}

void stopComponentThreads() {
    // Set before the join, which would otherwise last until the downloads finish. The check thread
    // has no such flag and is waited for.
    downloadCancel = true;
    if (downloadWorker.joinable()) downloadWorker.join();
    if (checkThread.joinable()) checkThread.join();
}

void startComponentJobs() {
    const bool downloadFfmpeg = componentsWindow.downloadFfmpegChoice;
    const int chosenModel = componentsWindow.chosenModel;
    if (downloadWorkerRunning) return;
    // The previous worker clears its flag as its last step, so this join is short.
    if (downloadWorker.joinable()) downloadWorker.join();
    {
        std::lock_guard<std::mutex> lock(componentsMutex);
        componentJobs.clear();
        // FFmpeg is only offered where download sources are configured.
        if (downloadFfmpeg && !installedComponents.ffmpegFound && !ffmpegDownloadUrls().empty()) {
            ComponentJob job;
            job.name = "FFmpeg";
            job.isFfmpeg = true;
            componentJobs.push_back(job);
        }
        const auto& catalog = speechModelCatalog();
        if (chosenModel >= 0 && size_t(chosenModel) < catalog.size()) {
            ComponentJob job;
            job.name = "Speech model \"" + catalog[size_t(chosenModel)].size + "\"";
            job.modelIndex = chosenModel;
            componentJobs.push_back(job);
        }
        if (componentJobs.empty()) return;
    }
    // A cancel left over from an earlier run would otherwise mark every new job as cancelled.
    downloadCancel = false;
    // Set before the start, because the worker clears it at its end; set afterwards, it could
    // overwrite that and stay true, blocking later downloads.
    downloadWorkerRunning = true;
    std::string error;
    if (!startThread(downloadWorker, runComponentJobs, error)) {
        std::lock_guard<std::mutex> lock(componentsMutex);
        for (ComponentJob& job : componentJobs) {
            job.state = ComponentJobState::Failed;
            job.message = error;
        }
        downloadWorkerRunning = false;
    }
}

// The job list keeps its size while this runs, since startComponentJobs refuses to rebuild it, so
// the indices stay valid. The lock is held only to copy or store fields, not during a download, so
// other threads can read the job states meanwhile.
void runComponentJobs() {
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(componentsMutex);
        count = componentJobs.size();
    }
    for (size_t i = 0; i < count; ++i) {
        if (downloadCancel) {
            std::lock_guard<std::mutex> lock(componentsMutex);
            componentJobs[i].state = ComponentJobState::Cancelled;
            continue;
        }
        bool isFfmpeg = false;
        int modelIndex = -1;
        {
            std::lock_guard<std::mutex> lock(componentsMutex);
            isFfmpeg = componentJobs[i].isFfmpeg;
            modelIndex = componentJobs[i].modelIndex;
        }
        std::string error;
        bool ok = false;
        if (downloadToolKind() == 2) {
            error = "curl or wget is needed to download (install one with your package manager)";
        } else if (isFfmpeg) {
            ok = installFfmpeg(i, error);
        } else if (modelIndex >= 0 && size_t(modelIndex) < speechModelCatalog().size()) {
            ok = downloadSpeechModel(i, speechModelCatalog()[size_t(modelIndex)], error);
        }
        std::lock_guard<std::mutex> lock(componentsMutex);
        // A job that finished counts as done even if a cancel came in meanwhile. Cancel is tested
        // before failure, because an interrupted job also reports not ok.
        if (ok) {
            componentJobs[i].state = ComponentJobState::Done;
        } else if (downloadCancel) {
            componentJobs[i].state = ComponentJobState::Cancelled;
        } else {
            componentJobs[i].state = ComponentJobState::Failed;
            componentJobs[i].message = error;
        }
    }
    // Refreshes the record before the flag drops, so whoever sees the worker stopped finds the new
    // installations listed.
    probeInstalledComponents();
    downloadWorkerRunning = false;
}
