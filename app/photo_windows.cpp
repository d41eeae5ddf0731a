// The App's side of the preview: the preview window with its wiring, the
// white-balance pick step after it, the colour sample behind the picker, the
// floating effects window and the loading overlay.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <glad/gl.h>

#include "app/app.h"
#include "app/white_balance_pick.h"
#include "grade/image_paths.h"
#include "imgui.h"
#include "photo_ui/effects/effect_clipboard.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "photo_ui/preview/preview_window.h"

// Draws the preview window for this frame, then acts on what the user did in it: the crop editor's
// buttons and the white-balance click. previewState carries the wiring in and the results out, so
// the steps after the window depend on it having been drawn first.
void App::drawPreview() {
    GradeState& target = *gradeTarget();
    previewState.pickActive = target.wbPicking;
    // Outside picking, a click or cancel left in the flags is dropped, so it cannot take effect
    // when picking is next switched on.
    if (!target.wbPicking) previewState.pickDone = previewState.pickCancelled = false;
    previewState.pickCursor = eyedropperCursor;
    previewState.guidesEnabled = true;
    // The hooks are cleared every frame because installCanvasHooks runs only for the video
    // editor's canvas. Without this, the photo preview or the clip view would go on calling the
    // hooks of an earlier frame.
    previewState.overlayHook = nullptr;
    previewState.guidesHook = nullptr;
    previewState.clipTransformHook = nullptr;
    previewState.gizmoGrade = nullptr;
    previewState.pickInClip = false;

    ImGui::SetNextWindowPos(ImVec2(workLeft + controlsWidth, workTop));
    ImGui::SetNextWindowSize(ImVec2(workWidth - controlsWidth, previewHeight));
    unsigned clipTexture = 0;
    int clipWidth = 0, clipHeight = 0;
    // The clip view passes one texture as both before and after, and pickInClip marks its click
    // positions as already belonging to the clip.
    if (videoMode.active && videoClipView(clipTexture, clipWidth, clipHeight)) {
        // The selected clip's own picture while its crop is edited.
        previewState.pickInClip = true;
        if (drawPreviewWindow(previewState, *gradeTarget(), clipTexture, clipTexture, clipWidth, clipHeight, true,
                              statusText))
            modified = needsRedraw = true;
    } else {
        // While a drag renders to the smaller proxy, gradedTex still holds an older render, so the
        // photo side shows whichever target was rendered last.
        if (videoMode.active) installCanvasHooks();
        // The video editor's graded frame is always in the graded target.
        const unsigned after = proxyUsed && !videoMode.active ? proxyTex : gradedTex;
        const bool hasPicture = pipeline.sourceWidth > 0;
        // The before view is shown side by side and at the split line only.
        // Its texture keeps its name, so a mode picked during this draw finds
        // the picture made just after it, before the frame is presented.
        if (grade.compareMode != 0) beforeView();
        if (drawPreviewWindow(previewState, grade, ungradedTex, after, pipeline.sourceWidth, pipeline.sourceHeight,
                              hasPicture, statusText))
            undoPending = modified = needsRedraw = true;
        // compareMode is tested again because the window edits the grade it is given, so the mode
        // may have changed since the test above.
        if (grade.compareMode != 0) beforeView();
    }
    // The photo render sizes its drag proxy by how large the picture is shown.
    previewZoom = previewState.zoom;
    // These values reach proxyRenderSize at the next photo render, so a drag is sized from the
    // window as last drawn.
    previewShownWidth = previewState.picW;

    // The crop editor closed by APPLY or CANCEL.
    CanvasToolState& tools = canvasToolState();
    if (tools.cropApplyRequested || tools.cropCancelRequested) {
        // Edits are already in the target's crop, so applying only closes the editor, while
        // cancelling puts the backup back.
        if (tools.cropCancelRequested) target.crop = tools.cropBackup;
        tools.cropApplyRequested = tools.cropCancelRequested = tools.cropEditing = false;
        needsRedraw = modified = undoPending = true;
    }
    whiteBalancePickStep();
}

// The video editor's canvas over the composed frame; with a clip selected the
// photo tools' handles edit that clip's grade in its own frame, and the lens
// guides, which belong to a whole picture, stay off.
void App::installCanvasHooks() {
    // The hooks capture this and stay in previewState until the next drawPreview resets them.
    previewState.overlayHook = [this](ImDrawList* dl, ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1) {
        return videoMode.canvasOverlay(dl, pos, size, uv0, uv1);
    };
    previewState.guidesHook = [this](ImDrawList* dl, ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1) {
        videoMode.canvasGuides(dl, pos, size, uv0, uv1);
        return false;
    };
    // Without a selected clip the transform and the gizmo grade stay null, as drawPreview left
    // them, and the guides stay on.
    if (videoMode.gradeClipId == 0) return;
    previewState.clipTransformHook = [this](ImVec2 pos, ImVec2 size, ImVec2 uv0, ImVec2 uv1, float out[6],
                                            int32_t& w, int32_t& h) {
        return videoMode.clipToScreenTransform(pos, size, uv0, uv1, out, w, h);
    };
    previewState.gizmoGrade = gradeTarget();
    previewState.guidesEnabled = false;
}

// Turns a finished click in the preview into temperature and tint. A click that yields no colour
// leaves wbPicking on, so the user can simply click again.
void App::whiteBalancePickStep() {
    GradeState& target = *gradeTarget();
    if (previewState.pickCancelled) target.wbPicking = false;
    if (previewState.pickDone) {
        float rgb[3];
        if (!pickColour(previewState.pickX, previewState.pickY, previewState.pickInClip, rgb)) {
            statusText = "Click on the picture of the clip being graded";
        } else {
            const WhiteBalance wb = whiteBalanceFromColour(rgb[0], rgb[1], rgb[2]);
            target.temp = wb.temp;
            target.tint = wb.tint;
            target.wbPicking = false;
            needsRedraw = modified = undoPending = true;
        }
    }
    // The click is used up even when it failed; otherwise the same position would be sampled again
    // on the next frame.
    previewState.pickDone = false;
    previewState.pickActive = target.wbPicking;
    if (!target.wbPicking) previewState.pickDone = previewState.pickCancelled = false;
}

namespace {

// The mean red, green and blue of RGBA8 pixels, 0..1; false without pixels.
bool meanColour(const uint8_t* pixels, size_t count, float rgb[3]) {
    if (count == 0) return false;
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += pixels[i * 4 + c];
    // Two pixels with red 100 and 155 have the mean 127.5, which becomes 0.5.
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<float>(sum[c] / static_cast<double>(count) / 255.0);
    return true;
}

}  // namespace

// Averages a small square around the click, so that a single noisy pixel does not decide the
// colour. The video side samples the clip's decoded picture in memory, the photo side reads the
// ungraded target back from GL. u and v are fractions of the picture, with v counted from the top.
bool App::pickColour(float u, float v, bool clipCoordinates, float rgb[3]) {
    if (videoMode.active) {
        // A canvas point becomes a point of the graded clip's own picture.
        if (!clipCoordinates && !videoMode.canvasPointToClip(u, v, u, v)) return false;
        std::vector<uint8_t> picture;
        int W = 0, H = 0;
        // The loop below indexes the buffer directly, so a picture shorter than its stated size is
        // refused here.
        if (!videoMode.selectedClipPicture(picture, W, H) || W < 1 || H < 1 ||
            picture.size() < static_cast<size_t>(W) * static_cast<size_t>(H) * 4)
            return false;
        const int cx = std::clamp(static_cast<int>(W * u), 0, W - 1);
        const int cy = std::clamp(static_cast<int>(H * v), 0, H - 1);
        // The radius is a 300th of the shorter side: 1080 gives 3, a 7 x 7 square, and small
        // pictures keep at least 5 x 5. Near an edge the square is cut off, and the mean covers
        // the pixels that remain.
        const int r = std::max(2, std::min(W, H) / 300);
        std::vector<uint8_t> square;
        for (int y = std::max(0, cy - r); y <= std::min(H - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(W - 1, cx + r); ++x) {
                const uint8_t* p = &picture[(static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)) * 4];
                square.insert(square.end(), p, p + 4);
            }
        return meanColour(square.data(), square.size() / 4, rgb);
    }
    if (pipeline.sourceWidth <= 0 || targetWidth < 1 || targetHeight < 1) return false;
    const int W = targetWidth, H = targetHeight;
    const int cx = std::clamp(static_cast<int>(W * u), 0, W - 1);
    // GL counts rows from the bottom, so v is turned over: with H = 1000, v = 0.25 lands on row
    // 750.
    const int cy = std::clamp(static_cast<int>((1 - v) * H), 0, H - 1);
    const int r = std::max(2, std::min(W, H) / 300);
    const int x0 = std::max(0, cx - r), x1 = std::min(W - 1, cx + r);
    const int y0 = std::max(0, cy - r), y1 = std::min(H - 1, cy + r);
    // Both ends are included, hence the + 1: columns 8 to 12 are five.
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    GLint previous = 0;
    // The binding is saved before beforeView, which may render and change it, and is put back
    // after the read.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    beforeView();  // the ungraded picture, made now if it is due
    glBindFramebuffer(GL_FRAMEBUFFER, ungradedFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // 4 is GL's default pack alignment, restored for later reads that count on it.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return meanColour(pixels.data(), static_cast<size_t>(w) * h, rgb);
}

void App::drawEffectsWindow() {
    if (!showEffectsPanel || pipeline.sourceWidth <= 0) return;
    // The window starts 20 points from the right edge of the work area (330 - 310). The condition
    // leaves it where the user moves it afterwards.
    ImGui::SetNextWindowPos(ImVec2(workLeft + workWidth - 330, workTop + 60), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(310, 300), ImGuiCond_FirstUseEver);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(24 / 255.0f, 24 / 255.0f, 24 / 255.0f, 245 / 255.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, 2));
    if (ImGui::Begin("Effects###fxpanel", &showEffectsPanel,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        const std::string stem = fileStem(imagePath);
        ImGui::TextColored(ImVec4(0.4f, 0.8f, 1.0f, 1.0f), "%s", stem.c_str());
        if (drawEffectStack(grade, fxStash, stem.c_str())) {
            // An edit in the effect stack may replace parts of the grade that live in textures, so
            // curves, LUT and painted mask are uploaded again before the next render.
            syncPipeline();
            needsRedraw = modified = undoPending = true;
        }
    }
    // ImGui needs End even when Begin returns false, so it stands outside the if, as do the pops
    // that match the pushes above.
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

void App::drawLoadingOverlay() {
    if (!loader.busy) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // pollImageLoader sets previewTaken when it collects the camera preview. From then on the box
    // sits at the bottom edge, leaving the picture visible while the full load runs.
    const bool previewShown = loader.result && loader.result->previewTaken;
    if (previewShown)
        ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y - 24),
                                ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    else
        ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
                                ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(440, 0));
    const auto greyLevel = [](int level, int alpha = 255) {
        const float v = level / 255.0f;
        return ImVec4(v, v, v, alpha / 255.0f);
    };
    ImGui::PushStyleColor(ImGuiCol_WindowBg, greyLevel(22, 250));
    ImGui::PushStyleColor(ImGuiCol_Border, greyLevel(82));
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ImVec4(15 / 255.0f, 98 / 255.0f, 254 / 255.0f, 1));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, greyLevel(57));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18, 16));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    // Taking the focus on every frame keeps the box in front of the other windows for as long as
    // the load runs.
    ImGui::SetNextWindowFocus();
    ImGui::Begin("##loading", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextColored(greyLevel(141), "LOADING");
    ImGui::TextUnformatted(fileStem(loader.path).c_str());
    // -1 stands for an unknown fraction and leads to the moving bar below.
    const float fraction = loader.progress ? loader.progress->fraction.load() : -1.0f;
    if (fraction >= 0) {
        char label[16];
        // Adding 0.5 before the cast rounds to the nearest percent: 0.426 shows 43%.
        std::snprintf(label, sizeof label, "%d%%", static_cast<int>(fraction * 100 + 0.5f));
        ImGui::ProgressBar(fraction, ImVec2(-1, 18), label);
    } else {
        // ImGui draws a negative fraction as an indeterminate bar, and the running time makes it
        // move.
        ImGui::ProgressBar(-static_cast<float>(ImGui::GetTime()), ImVec2(-1, 18), "");
    }
    const std::string stage = loader.progress ? loader.progress->stageText() : std::string();
    ImGui::TextColored(greyLevel(141), "%s", stage.empty() ? "Starting..." : stage.c_str());
    // The button only raises a flag for the loader. The overlay stays until the load reports that
    // it is done and pollImageLoader clears busy.
    if (ImGui::Button("Cancel  (Esc)", ImVec2(120, 0)) && loader.progress) loader.progress->cancel.exchange(true);
    ImGui::End();
    // The counts must equal the three style variables and four colours pushed above.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(4);
}
