/*
 * Runs the component download window as an immediate-mode dialog, redrawn from shared state on
 * each call while it is open. A request flag opens it, the check results and job list are copied
 * under componentsMutex, and one of three views follows: a waiting text, the job progress or the
 * choices. Starting a download leads to the progress view, and Back empties the job list so that
 * the choices return. Closing writes the asked marker and drops the jobs unless the worker is
 * still running.
 */
#include "app/components_dialog.h"

#include "imgui.h"

#include <mutex>

#include "media/component_check.h"
#include "media/component_downloads.h"
#include "media/components.h"

namespace {

// References into componentsWindow, not copies: whatever is ticked here is seen at once by other
// code using that object.
bool& dialogOpen = componentsWindow.dialogOpen;
bool& choicesInitialised = componentsWindow.choicesInitialised;
bool& downloadFfmpegChoice = componentsWindow.downloadFfmpegChoice;
int& chosenModel = componentsWindow.chosenModel;

const ImVec4 kRed(1.0f, 0.5f, 0.4f, 1.0f);
const ImVec4 kGreen(0.4f, 0.9f, 0.4f, 1.0f);
const ImVec4 kOrange(1.0f, 0.6f, 0.3f, 1.0f);

void wrappedColoured(const ImVec4& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

// Takes componentsMutex itself, so a caller must not already hold it; std::mutex cannot be locked
// twice by one thread.
void clearJobs() {
    std::lock_guard<std::mutex> lock(componentsMutex);
    componentJobs.clear();
}

std::string jobLabel(const ComponentJob& job, float& fraction) {
    // Divides as doubles and caps at full, so 50 of 200 bytes gives 0.25 and 210 of 200 gives 1.0.
    // An unknown total, below 1, gives 0 and avoids the division.
    fraction = job.bytesTotal >= 1 ? std::min(1.0f, float(double(job.bytesDone) / double(job.bytesTotal))) : 0.0f;
    switch (job.state) {
        case ComponentJobState::Waiting: return "Waiting";
        case ComponentJobState::Downloading:
            if (job.bytesTotal < 1) {
                // ImGui's bar keeps no animation state of its own, so the negative value has to
                // change with time for the bar to move.
                fraction = -1.0f * float(ImGui::GetTime());  // the indeterminate animation
                return formatDownloadSize(double(job.bytesDone));
            }
            return formatDownloadSize(double(job.bytesDone)) + " of " + formatDownloadSize(double(job.bytesTotal));
        case ComponentJobState::Unpacking: fraction = 1.0f; return "Unpacking...";
        case ComponentJobState::Done: fraction = 1.0f; return "Done";
        case ComponentJobState::Failed: return "Failed";
        case ComponentJobState::Cancelled: return "Cancelled";
    }
    return {};
}

void drawProgressView(const std::vector<ComponentJob>& jobs, bool working, float width, bool& close) {
    ImGui::Separator();
    // An empty list starts as false, because the loop would otherwise leave it true and report
    // success with no job done.
    bool allDone = !jobs.empty();
    for (const ComponentJob& job : jobs) {
        ImGui::TextUnformatted(job.name.c_str());
        float fraction = 0;
        const std::string label = jobLabel(job, fraction);
        ImGui::ProgressBar(fraction, ImVec2(width, 0), label.c_str());
        if (job.state == ComponentJobState::Failed) wrappedColoured(kRed, job.message.c_str());
        allDone = allDone && job.state == ComponentJobState::Done;
    }
    ImGui::Separator();
    if (working) {
        // Cancel only raises a flag. This view, with its Cancel button, stays until
        // downloadWorkerRunning turns false.
        if (ImGui::Button("Cancel", ImVec2(120, 0))) downloadCancel = true;
        // Leaving here keeps Back out of reach during a run, so the job list is not cleared under
        // a working download.
        return;
    }
    if (allDone) {
        ImGui::PushStyleColor(ImGuiCol_Text, kGreen);
        ImGui::TextUnformatted("Everything is ready.");
        ImGui::PopStyleColor();
    }
    if (ImGui::Button("Back", ImVec2(120, 0))) {
        clearJobs();
        // Makes drawComponentsDialog work out the default choices again from the current check
        // results.
        choicesInitialised = false;
    }
    ImGui::SameLine();
    if (ImGui::Button("Close", ImVec2(120, 0))) close = true;
}

void drawChoiceView(InstalledComponents& found, bool ffmpegOffered, bool& close) {
    ImGui::SeparatorText("FFmpeg: video import, playback and export");
    if (found.ffmpegFound) {
        ImGui::TextColored(kGreen, "Installed: %s", found.ffmpegVersion.c_str());
    } else if (ffmpegOffered) {
        ImGui::Checkbox("Download FFmpeg", &downloadFfmpegChoice);
    } else {
        ImGui::TextWrapped("FFmpeg comes from your system's package manager: sudo apt install ffmpeg");
    }
    ImGui::SeparatorText("Speech to text: a speech model");
    if (found.whisperCliPath.empty())
        wrappedColoured(kOrange, "The speech-to-text program (whisper-cli) is not part of this copy of Korvane, so a "
                                 "model alone will not be enough.");
    // chosenModel is a row of the catalog, or -1 for no model.
    ImGui::RadioButton("None", &chosenModel, -1);
    const auto& catalog = speechModelCatalog();
    for (size_t row = 0; row < catalog.size(); ++row) {
        const SpeechModelInfo& model = catalog[row];
        bool installed = false;
        // Only the path's file name is lowered, so catalog names must be lower case to match:
        // "Model.BIN" on disk matches "model.bin" in the catalog.
        for (const std::string& path : found.installedModels)
            installed = installed || toLower(fileNameOf(path)) == model.fileName;
        // A model that turns out to be installed loses its selection; otherwise its disabled row
        // would still keep the Download button enabled.
        if (installed && chosenModel == int(row)) chosenModel = -1;
        const std::string label = model.size + "  (" + formatDownloadSize(model.megabytes * 1e6) + ")  " +
                                  model.description;
        ImGui::BeginDisabled(installed);
        // The label doubles as the ImGui ID, so two catalog rows must not produce the same text.
        if (ImGui::RadioButton(label.c_str(), !installed && chosenModel == int(row))) chosenModel = int(row);
        ImGui::EndDisabled();
        if (installed) {
            ImGui::SameLine();
            ImGui::TextColored(kGreen, "installed");
        }
    }
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("Bigger models recognise speech more accurately but take longer. All of them understand many "
                       "languages. You can download another one later from Help.");
    ImGui::PopStyleColor();
    ImGui::Separator();
    // The tick can outlive its checkbox, for instance when FFmpeg is found later, so the
    // conditions for offering it are tested again.
    const bool wantFfmpeg = downloadFfmpegChoice && !found.ffmpegFound && ffmpegOffered;
    ImGui::BeginDisabled(!(wantFfmpeg || chosenModel >= 0));
    if (ImGui::Button("Download", ImVec2(120, 0))) {
        writeAskedMarker();
        startComponentJobs();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool complete = found.ffmpegFound && !found.installedModels.empty();
    if (ImGui::Button(complete ? "Close" : "Not now", ImVec2(120, 0))) close = true;
}

}  // namespace

void drawComponentsDialog() {
    // Reads and clears the request in one step, so each request is handled once. A request while
    // the window is open recentres it and resets the choices.
    if (showDialogRequest.exchange(false)) {
        dialogOpen = true;
        choicesInitialised = false;
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    }
    if (!dialogOpen) return;
    InstalledComponents found;
    std::vector<ComponentJob> jobs;
    {
        // The lock covers only the copying. Drawing then works on one consistent snapshot and does
        // not hold up other threads that need the mutex.
        std::lock_guard<std::mutex> lock(componentsMutex);
        found = installedComponents;
        jobs = componentJobs;
    }
    const bool working = downloadWorkerRunning;
    const bool ffmpegOffered = !ffmpegDownloadUrls().empty();
    const bool ready = probeDone && !checkRunning;
    // Defaults wait for the finished check, since they depend on what was found, and are set once
    // so that later frames keep the user's choices.
    if (ready && !choicesInitialised) {
        downloadFfmpegChoice = !found.ffmpegFound && ffmpegOffered;
        // With no model installed the second catalog row is preselected; otherwise None is.
        chosenModel = found.installedModels.empty() ? 1 : -1;
        choicesInitialised = true;
    }
    bool open = true;
    bool close = false;
    const float width = 34.0f * ImGui::GetFontSize();
    if (ImGui::Begin("Download FFmpeg and speech models", &open,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoSavedSettings)) {
        // The window sizes itself to its contents, so wrapped text needs this fixed edge to wrap
        // against.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
        ImGui::TextWrapped("Video and speech to text use free tools that are downloaded separately, so you only get "
                           "what you need.");
        if (!ready) {
            ImGui::TextDisabled("Checking what is installed...");
        } else if (working || !jobs.empty()) {
            drawProgressView(jobs, working, width, close);
        } else {
            drawChoiceView(found, ffmpegOffered, close);
        }
        ImGui::Separator();
        ImGui::TextDisabled("Saved in %s", componentsDir().c_str());
        ImGui::PopTextWrapPos();
    }
    // ImGui requires End even when Begin returned false.
    ImGui::End();
    if (!open || close) {
        dialogOpen = false;
        writeAskedMarker();
        // During a run the jobs are kept, so reopening the window shows the progress again.
        if (!working) clearJobs();
    }
}
