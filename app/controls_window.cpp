// The Controls sidebar: the hooks and values the grading panels need from the
// App for this frame, the grading column itself, and the redraw, modified and
// undo bookkeeping after an edit.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "grade/image_paths.h"
#include "imgui.h"
#include "photo_ui/panels/grading_controls.h"
#include "photo_ui/panels/multi_exposure_panel.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "timeline/param_path.h"

// Picks the grade being edited: the video editor's target first, then the selected stack layer,
// then the App's own grade. A null video target falls through to the others. The pointer may lead
// into stack.images, so it must not be kept across a change to that vector.
GradeState* App::gradeTarget() {
    if (videoMode.active)
        if (GradeState* clipGrade = videoMode.gradeTarget()) return clipGrade;
    // A selection of -1, or one past the end after a removal, falls back to the App's grade
    // instead of indexing outside the vector.
    if (stack.enabled && stack.selected >= 0 && stack.selected < static_cast<int>(stack.images.size()))
        return &stack.images[static_cast<size_t>(stack.selected)].grade;
    return &grade;
}

namespace {

// The grade without the parts that draw over the picture or need it first.
GradeState withoutLocalLooks(const GradeState& source) {
    // Works on a copy, so the grade being edited keeps its masks and effects.
    GradeState copy = source;
    copy.effects.local.masks.clear();
    copy.effects.leak.on = false;
    copy.effects.flare.on = false;
    copy.effects.shaders.clear();
    return copy;
}

}  // namespace

// Renders the current target without its local looks. With baseOnly the match, LUT, film, grain
// and vignette parts are switched off too, which leaves the remaining adjustments in the picture.
bool App::renderMatchPicture(std::vector<uint8_t>& rgba, int w, int h, bool baseOnly) {
    GradeState copy = withoutLocalLooks(*gradeTarget());
    copy.highClip = copy.shadClip = false;
    if (baseOnly) {
        copy.match.on = false;
        copy.lut.active = false;
        copy.film.enabled = false;
        copy.grain.amount = 0;
        copy.grain.scanlines = 0;
        copy.vignette.strength = 0;
        copy.vignettes.clear();
    }
    return renderGradeToPixels(copy, rgba, w, h);
}

// Refreshes everything the panels read from the App. Values such as filmStatus and the lens data
// are copied, so this has to run every frame before the panels are drawn. The hooks capture this,
// so they must not be called after the App is gone.
void App::installPanelHooks() {
    gradePanels.pickCursor = crosshairCursor;
    // The dialogs are handed to post, as runBetweenFrames does with its tasks, instead of being
    // opened from inside the panel code.
    gradePanels.exportFilmPreset = [this] { post([this] { saveFilmPresetDialog(); }); };
    gradePanels.importFilmPreset = [this] { post([this] { openFilmPresetDialog(); }); };
    gradePanels.chooseDepthMapFile = [this] { post([this] { openDepthMapDialog(); }); };
    gradePanels.filmBaking = filmLookBaker.isBusy();
    gradePanels.filmStatus = filmLookStatus;
    gradePanels.renderPicture = [this](std::vector<uint8_t>& rgba, int w, int h, bool baseOnly) {
        return renderMatchPicture(rgba, w, h, baseOnly);
    };
    gradePanels.runBetweenFrames = [this](std::function<void()> task) { post(std::move(task)); };

    PanelPicture picture;
    picture.analysisPicture = [this](std::vector<uint8_t>& rgba, int& w, int& h) {
        if (pipeline.sourceWidth <= 0 || pipeline.sourceHeight <= 0) return false;
        // Limits the longer side to 2048 and never enlarges: 6000 x 4000 becomes 2048 x 1365,
        // while 800 x 600 stays as it is.
        const double scale = std::min(1.0, 2048.0 / std::max(pipeline.sourceWidth, pipeline.sourceHeight));
        // A very narrow picture could round to zero, so each side is kept at 1 or more: 10000 x 1
        // gives 2048 x 1.
        w = std::max(1, static_cast<int>(std::lround(pipeline.sourceWidth * scale)));
        h = std::max(1, static_cast<int>(std::lround(pipeline.sourceHeight * scale)));
        pipeline.readSourcePixels(rgba, w, h);
        return !rgba.empty();
    };
    picture.cameraMake = cameraMake;
    picture.cameraModel = cameraModel;
    picture.lensModel = lensModel;
    picture.focalLength = focalLength;
    picture.focal35 = focalLength35;
    picture.aperture = aperture;
    picture.subjectDistance = subjectDistance;
    picture.width = pipeline.sourceWidth;
    picture.height = pipeline.sourceHeight;
    gradePanels.picture = std::move(picture);

    CanvasToolState& tools = canvasToolState();
    tools.handlesEnabled = true;
    tools.grabPicture = [this](std::vector<uint8_t>& rgba, int32_t w, int32_t h) {
        if (pipeline.sourceWidth <= 0 || w <= 0 || h <= 0) return false;
        return renderGradeToPixels(withoutLocalLooks(grade), rgba, w, h);
    };
    tools.sampleDepth = [this](float u, float v) {
        // Returns -1 when there is no depth map, which cannot be confused with a real sample
        // between 0 and 1.
        if (activeDepth.pixels.empty() || activeDepth.width <= 0 || activeDepth.height <= 0) return -1.0f;
        // The position is a fraction of the map. At u = 1 a map 640 wide would give column 640, so
        // the clamp brings it back to 639.
        const int x = std::clamp(static_cast<int>(activeDepth.width * u), 0, activeDepth.width - 1);
        const int y = std::clamp(static_cast<int>(activeDepth.height * v), 0, activeDepth.height - 1);
        return activeDepth.pixels[static_cast<size_t>(y) * activeDepth.width + x] / 255.0f;
    };
}

void App::buildControlsWindow() {
    const auto greyLevel = [](int level) {
        const float v = level / 255.0f;
        return ImVec4(v, v, v, 1.0f);
    };
    ImGui::SetNextWindowPos(ImVec2(workLeft, workTop));
    ImGui::SetNextWindowSize(ImVec2(controlsWidth, workHeight));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, greyLevel(22));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("Controls", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus);
    // Begin has already used the colour and padding, so both are popped here to keep them from the
    // panels inside.
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    {
        const ImVec2 pos = ImGui::GetWindowPos();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x + 16, pos.y + 4),
                                            ImVec2(pos.x + ImGui::GetWindowWidth(), pos.y + 4),
                                            IM_COL32(57, 57, 57, 255));
        ImGui::SetCursorPosY(8);
    }

    // Has to come before the multi-exposure and grading panels, which both receive gradePanels.
    installPanelHooks();

    // The panel stays visible for a disabled stack that still holds images, so it can be reached
    // again.
    if (!stack.images.empty() || stack.enabled) {
        const bool stackChanged = drawMultiExposurePanel(
            gradePanels, stack, [this](const std::vector<std::string>& paths) { addStackImages(paths); },
            [this](int index) { removeStackImage(index); });
        if (stackChanged) needsRedraw = true;
    }

    // Mask overlay settings go to the Pipeline every frame; a change redraws.
    CanvasToolState& tools = canvasToolState();
    const float overlay[5] = {static_cast<float>(tools.overlayMode), tools.overlayColour[0], tools.overlayColour[1],
                              tools.overlayColour[2], tools.overlayColour[3]};
    // Compares all five values with those of the last frame, so an unchanged overlay does not
    // force a redraw.
    if (!std::equal(overlay, overlay + 5, lastMaskOverlay)) {
        std::copy(overlay, overlay + 5, lastMaskOverlay);
        needsRedraw = true;
    }
    pipeline.overlayMode = tools.overlayMode;
    std::copy(tools.overlayColour, tools.overlayColour + 3, pipeline.overlayColour);
    pipeline.overlayOpacity = tools.overlayColour[3];

    // The photo side animates nothing: no keyframe hooks are published. The
    // video editor publishes its hooks while a clip is graded.
    *gradeKeyHooks() = nullptr;
    // Follows the reset above, so hooks from an earlier video frame do not linger once the editor
    // is inactive.
    if (videoMode.active) installVideoPanelHooks();

    // Both values are noted before the panels run, because drawGradingControls can move the index
    // and alter the history.
    const int indexBefore = undoIndex;
    const size_t lengthBefore = undoHistory.size();
    // In the video editor the panels grade a clip or the whole timeline,
    // which always has a picture.
    const bool hasPicture = pipeline.sourceWidth > 0 || videoMode.active;
    const std::string title = videoMode.active ? videoMode.gradeTargetLabel() : fileStem(imagePath);
    int width = pipeline.sourceWidth, height = pipeline.sourceHeight;
    if (videoMode.active) videoMode.gradeSourceSize(width, height);
    // Taken only after the multi-exposure panel, whose callbacks can add or remove images and so
    // invalidate a pointer into the stack.
    GradeState& target = *gradeTarget();
    // A clip's grade has its undo steps in the timeline's history, not in the
    // App's: the history panel is locked and each finished edit is one step there.
    const bool clipGraded = videoMode.active && videoMode.gradeClipId != 0;
    gradePanels.historyLocked = clipGraded;
    // The mouse buttons count as well as active items, so a drag that belongs to no ImGui item is
    // still an interaction.
    const bool interacting = ImGui::IsAnyItemActive() || ImGui::IsMouseDown(ImGuiMouseButton_Left) ||
                             ImGui::IsMouseDown(ImGuiMouseButton_Right);
    // Called before the grading panels, while the target does not yet hold this frame's edit.
    if (videoMode.active) videoMode.watchClipGradeEdit(clipGraded && interacting);
    const bool changed =
        drawGradingControls(gradePanels, target, undoHistory, undoIndex, pipeline, hasPicture, title, width, height);
    // An index that moved in a history of equal length means a jump, such as from step 5 to step 3
    // of 8. This is tested first, so a jump that also reports a change is not taken for an edit.
    if (undoIndex != indexBefore && undoHistory.size() == lengthBefore) {
        // The history list jumped to another state: no new undo step.
        syncPipeline();
        needsRedraw = modified = true;
        // Cancels a step still waiting to be recorded, since the grade now shown is already in the
        // history.
        undoPending = false;
    } else if (changed && clipGraded) {
        needsRedraw = modified = true;
        videoMode.clipGradeEdited();
    } else if (changed) {
        // Only this branch asks for an App undo step; a clip's edit goes to videoMode instead.
        needsRedraw = modified = undoPending = true;
    }
    ImGui::End();
}
