// The small window that follows a media import or a project's media probe, and
// stays for the first preview frames afterwards.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "video_ui/video_mode.h"

// Shows how far the media queue has got, in two steps: importProgressView copies the shared
// counters under importMutex and turns them into plain text and a fraction, and drawImportProgress
// draws that result. The bar covers reading up to 0.75 and the first preview frames after that.
// Cancel only sets flags here; the workers and consumeImports act on them.
ImportProgressView VideoMode::importProgressView() {
    int n = 0, done = 0, taken = 0, users = 0;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(importQueue.importMutex);
        n = static_cast<int>(importQueue.importJobs.size());
        done = static_cast<int>(std::count_if(importQueue.importJobs.begin(), importQueue.importJobs.end(), [](const ImportJob& j) { return j.done; }));
        taken = static_cast<int>(importQueue.importNext);
        users = importQueue.userImports;
        name = importQueue.importingName;
    }
    ImportProgressView view;
    view.jobs = n;
    if (n == 0 && !importQueue.firstFramesPending) return view;
    view.visible = true;
    view.heading = users > 0 || n == 0 ? "Importing" : "Opening project";
    if (n == 0) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        view.text = "Decoding the first frames for the preview";
        // No real measure exists for this phase, so the bar eases with time: 0.75 at the start,
        // about 0.90 after 1.5 seconds, and never beyond 0.98.
        view.progress = static_cast<float>(0.75 + 0.23 * (1.0 - std::exp(-(now - importQueue.importFinishedAt) / 1.5)));
    } else {
        view.text = users <= 0 ? "Reading the media of the project" : "Reading " + (name.empty() ? std::string("media") : name);
        char counter[64];
        // The limit matters once all jobs are taken but the queue is not yet cleared: with 3 of 3
        // taken it shows 3, not 4.
        std::snprintf(counter, sizeof counter, "  (%d of %d)", std::min(taken + 1, n), n);
        view.text += counter;
        // Each job counts half when probed and half when taken by the main thread. With 4 jobs, 2
        // probed and 1 taken, the bar stands at 0.75 * 1.5 / 4, about 0.28.
        view.progress = static_cast<float>(0.75 * (0.5 * taken + 0.5 * done) / std::max(1, n));
    }
    return view;
}

void VideoMode::drawImportProgress() {
    const ImportProgressView view = importProgressView();
    if (!view.visible) return;

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.3f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(440, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 12));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, 0xf51c1c1c);
    ImGui::PushStyleColor(ImGuiCol_Border, 0xff505050);
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, 0xfffe620f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;  // the interface library of this build has no docking
    if (ImGui::Begin("Importing##imp", nullptr, flags)) {
        ImGui::TextUnformatted(view.heading.c_str());
        ImGui::TextUnformatted(view.text.c_str());
        ImGui::ProgressBar(view.progress, ImVec2(-1, 0), "");
        if (ImGui::Button("Cancel", ImVec2(90, 0))) {
            // With no jobs left there is nothing to cancel, so the button only ends the
            // first-frames phase and hides the window.
            if (view.jobs > 0) {
                importQueue.importCancel = true;
                statusText = "Import cancelled";
            }
            importQueue.firstFramesPending = false;
        }
        ImGui::SameLine();
        ImGui::TextUnformatted("You can keep working meanwhile.");
    }
    // ImGui needs End even when Begin returned false, and the pops must match the three colours
    // and two style values pushed above.
    ImGui::End();
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar(2);
}
