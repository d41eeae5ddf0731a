// The video editor's branches of the grading column: the panels edit the
// selected clip's grade (or the App's own grade as the whole-timeline
// master), see that clip's picture and size, keyframe it through VideoMode's
// hooks, show the mask being edited and the crop clip in the preview
// compositor, and show the clip's own picture while its crop is edited.
#include <algorithm>

#include "app/app.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "timeline/param_path.h"

bool App::grabClipPicture(std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> source;
    int W = 0, H = 0;
    if (w <= 0 || h <= 0 || !videoMode.selectedClipPicture(source, W, H) || W <= 0 || H <= 0) return false;
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const size_t from = (static_cast<size_t>(i) * H / h * W + static_cast<size_t>(j) * W / w) * 4;
            std::copy(&source[from], &source[from] + 4, &rgba[(static_cast<size_t>(i) * w + j) * 4]);
        }
    return true;
}

void App::installVideoPanelHooks() {
    gradeTarget();  // names the clip being graded for this frame
    const bool clipSelected = videoMode.gradeClipId != 0;
    PanelPicture& picture = gradePanels.picture;
    picture.videoMode = true;
    picture.clipSelected = clipSelected;
    unsigned texture = 0;
    int tw = 0, th = 0;
    picture.clipPictureReady = clipSelected && videoMode.selectedClipTexture(texture, tw, th);
    if (clipSelected) {
        picture.analysisPicture = [this](std::vector<uint8_t>& rgba, int& w, int& h) {
            return videoMode.selectedClipPicture(rgba, w, h);
        };
        videoMode.gradeSourceSize(picture.width, picture.height);
        picture.applyToAllClips = [this] {
            const int count = videoMode.applyLensToSameFile();
            needsRedraw = modified = true;
            return count;
        };
        canvasToolState().grabPicture = [this](std::vector<uint8_t>& rgba, int32_t w, int32_t h) {
            return grabClipPicture(rgba, w, h);
        };
    } else {
        picture.applyToAllClips = nullptr;
    }
    *gradeKeyHooks() = clipSelected ? &videoMode.gradeKeyHooks : nullptr;

    // The mask being edited on the canvas is shown by the preview's clip grade.
    CanvasToolState& tools = canvasToolState();
    int maskClip = 0, maskIndex = -1;
    if (const GradeState* target = videoMode.gradeTarget()) {
        const int selected = target->effects.local.selectedMask;
        if (tools.handlesEnabled && tools.overlayOn && selected >= 0 &&
            selected < static_cast<int>(target->effects.local.masks.size())) {
            maskClip = videoMode.gradeClipId;
            maskIndex = selected;
        }
    }
    VideoCompositor& preview = videoMode.previewCompositor;
    if (preview.maskViewClipId != maskClip || preview.maskViewIndex != maskIndex) {
        preview.maskViewClipId = maskClip;
        preview.maskViewIndex = maskIndex;
        videoMode.playback.previewDirty = true;
    }
}

bool App::videoClipView(unsigned& texture, int& width, int& height) {
    CanvasToolState& tools = canvasToolState();
    videoMode.gradeTarget();
    const int selected = videoMode.gradeClipId;
    if (tools.cropEditing && selected == 0) tools.cropEditing = false;
    const int cropClip = tools.cropEditing ? selected : 0;
    if (videoMode.previewCompositor.cropEditClipId != cropClip) {
        videoMode.previewCompositor.cropEditClipId = cropClip;
        videoMode.playback.previewDirty = true;
    }
    return selected != 0 && tools.cropEditing && videoMode.selectedClipTexture(texture, width, height);
}
