// The App's side of the video editor: the hooks it hands VideoMode at
// start-up and the Video menu.
#include <imgui.h>

#include "app/app.h"
#include "photo_ui/effects/effect_groups.h"

void App::installVideoHooks() {
    videoMode.setHooks(
        [this](unsigned frameFbo, int width, int height, int64_t frame, bool toTarget, unsigned targetFbo) {
            return renderGradeForVideo(frameFbo, width, height, frame, toTarget, targetFbo);
        },
        // Each clip renders with its own look, or its previous one until the new one is baked.
        [this](const GradeState& clipGrade, int slot) { useFilmLookForRender(clipGrade, slot); },
        [this](std::function<void()> task) { post(std::move(task)); });
    videoFrameRate = [this] { return videoMode.timeline.fps(); };
    // The Timeline tab's button closes the timeline as the Video menu does,
    // with the App's side of it, in place of the editor's own close.
    videoMode.closeTimelineGuard = [this](const std::function<void()>&) { closeVideoTimelineAfterAsking(); };
    // The grade-wide mask is left out of video grades (see renderGradeForVideo).
    videoMode.masterGradeNeutral = [this] {
        GradeState copy = grade;
        copy.globalMask.active = false;
        copy.globalMask.maskView = false;
        return !gradeHasEffects(copy);
    };
}

// The project file holds the timeline that gives way: once a timeline with
// work, or work the user chose not to save, gave way, the next plain save asks
// for a file name, as after "New Project", so the earlier file keeps its
// project unless the user chooses it. Nothing of what went counts as unsaved.
void App::replaceProjectTimeline(const std::function<void()>& change) {
    if (hasUnsavedChanges() || !videoContentSignature().empty()) projectPath.clear();
    change();
    modified = false;
    savedContentSignature = videoContentSignature();
    needsRedraw = true;
}

void App::startNewVideoTimeline() {
    replaceProjectTimeline([this] {
        videoMode.newDefaultTimeline();
        videoMode.setActive(true);
    });
}

// The editor's last frame is no picture of the photo side's: the photo side
// takes its own picture back, or shows none.
void App::closeVideoTimeline() {
    replaceProjectTimeline([this] {
        videoMode.closeTimeline();
        takeBackPipelineSource();
    });
}

void App::closeVideoTimelineAfterAsking() {
    replaceTimelineAfterAsking("Close Timeline", "Save the current project before closing the timeline?",
                               [this] { closeVideoTimeline(); });
}

void App::buildVideoMenu() {
    if (!ImGui::BeginMenu("Video")) return;
    // Replacing or closing the timeline runs between frames, outside the
    // interface frame, after the question about unsaved work.
    if (ImGui::MenuItem("New video timeline"))
        replaceTimelineAfterAsking("New Video Timeline", "Save the current project before starting a new timeline?",
                                   [this] { startNewVideoTimeline(); });
    if (ImGui::MenuItem("Import video / images...")) videoMode.openImportDialog();
    if (ImGui::MenuItem("Import subtitles (.srt / .vtt)...")) videoMode.openSubtitleDialog(-1);
    if (ImGui::MenuItem("Speech to text...", nullptr, false, videoMode.active)) videoMode.showTranscribe = true;
    if (ImGui::MenuItem("Caption style editor...", nullptr, false, videoMode.active))
        videoMode.captionWindows.captionStyleOpen = true;
    if (ImGui::MenuItem("Export video...", nullptr, false, videoMode.active)) videoMode.showExportDialog = true;
    ImGui::Separator();
    if (ImGui::MenuItem("Show timeline", nullptr, videoMode.active)) {
        videoMode.setActive(!videoMode.active);
        needsRedraw = true;
    }
    if (ImGui::MenuItem("Close timeline", nullptr, false, videoMode.active)) closeVideoTimelineAfterAsking();
    ImGui::Separator();
    if (ImGui::MenuItem("FFmpeg location...")) {
        videoMode.loadSettings();
        videoMode.exportDialog.showFfmpegDialog = true;
    }
    ImGui::EndMenu();
}
