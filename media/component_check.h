// What is installed (FFmpeg, speech models, whisper-cli), the first-run check
// that offers the downloads once, and the worker that runs the chosen
// downloads. The components window reads this state; it draws in app/.
#pragma once

#include <atomic>
#include <string>
#include <vector>

// The probe results, guarded by componentsMutex (component_downloads.h).
struct InstalledComponents {
    bool ffmpegFound = false;
    std::string ffmpegVersion;  // ffmpeg's first version line
    std::vector<std::string> installedModels;
    std::string whisperCliPath;  // empty when none
};
extern InstalledComponents installedComponents;

extern std::atomic<bool> probeDone;            // a probe has finished at least once
extern std::atomic<bool> checkRunning;         // a check thread is running
extern std::atomic<bool> showDialogRequest;    // open the window at the next frame
extern std::atomic<bool> downloadWorkerRunning;

// The components window's own state; main thread only.
struct ComponentsWindowState {
    bool dialogOpen = false;
    bool choicesInitialised = false;
    bool downloadFfmpegChoice = false;  // the "Download FFmpeg" tick box
    int chosenModel = -1;               // -1 for none, else a row of speechModelCatalog()
};
extern ComponentsWindowState componentsWindow;

// Asks the tools and folders what is installed and stores the answer.
void probeInstalledComponents();
// At the end of a successful start-up: reads the component settings; then,
// unless the user has been asked, probes
// in the background and then asks for the window when something is missing.
// When the user has been asked, only ffmpeg and ffprobe are looked for in the
// background (the tool cache's first search).
void startFirstRunCheck();
// Asks for the window and starts a fresh probe unless one runs.
void openComponentsDialog();
// Cancels downloads and joins both threads; called first at shutdown.
void stopComponentThreads();
// Fills the job list from the window's choices and starts the download worker.
void startComponentJobs();
// The worker's body: every job in order, then a fresh probe.
void runComponentJobs();

// componentsDir() + "asked.txt": the user has been offered the downloads.
std::string askedMarkerPath();
void writeAskedMarker();
// "%.2f GB" from 10^9 bytes, else "%.0f MB" (decimal units).
std::string formatDownloadSize(double bytes);
