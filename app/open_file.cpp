// Opening files by their extension, the RAW working-copy choice, LUT import,
// and taking over what the picture loader delivers.
#include <filesystem>
#include <system_error>

#include <SDL.h>

#include "app/app.h"
#include "grade/cube_lut.h"
#include "grade/image_paths.h"
#include "media/media_kinds.h"

namespace {

// Why a picture path cannot be opened at all, or empty when it may be: a
// stale recent entry or a folder named like a picture is refused before any
// dialog, working copy or load. When the system cannot tell (no access to the
// folder, say), the load goes ahead and reports the system's reason.
std::string unopenablePictureReason(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    const std::string name = fs::path(path).filename().string();
    if (status.type() == fs::file_type::not_found) return "File not found: " + name;
    if (ec) return {};
    if (!fs::is_regular_file(status)) return "Not a file: " + name;
    return {};
}

}  // namespace

void App::openFile(const std::string& path) {
    const std::string ext = fileExtensionLower(path);
    if (ext == "cube") {
        importLut(path);
    } else if (ext == "oxproj") {
        // Nothing unsaved: opened at once, as a file named at start-up is.
        if (!hasUnsavedChanges())
            loadProject(path);
        else
            openProjectAfterAsking(path);
    } else if (isRawFile(path)) {
        openRaw(path);
    } else if (isVideoFile(path) || isAudioFile(path) || isSubtitleFile(path) ||
               (videoMode.active && isImageFile(path))) {
        videoMode.importFiles({path}, -1, -1);
        needsRedraw = true;
    } else if (isImageFile(path)) {
        loadImage(path);
    } else {
        statusText = "Unsupported file: " + fileStem(path) + "." + ext;
    }
}

bool App::loadImage(const std::string& path) {
    if (const std::string reason = unopenablePictureReason(path); !reason.empty()) {
        statusText = reason;
        return false;
    }
    if (isRawFile(path)) openRaw(path);
    else startLoading(path, "");
    return true;
}

void App::openRaw(const std::string& path) {
    if (const std::string reason = unopenablePictureReason(path); !reason.empty()) {
        statusText = reason;
        return;
    }
    if (rememberRawChoice) {
        startLoading(path, rawChoiceCopy ? rawWorkingCopyPath(path) : std::string());
        return;
    }
    // The RAW choice asks about one file at a time.
    if (!pendingRawPath.empty()) {
        statusText = "Answer \"RAW Import\" first";
        return;
    }
    pendingRawPath = path;
    rawDialogRequested = true;
}

std::string App::openProjectPicture(const std::string& path) {
    if (!unopenablePictureReason(path).empty()) return "Picture not found: " + path;
    startLoading(path, "");
    loadingProjectPicture = true;
    return {};
}

void App::startLoading(const std::string& path, const std::string& workingCopy) {
    // A load started now replaces the project's picture load, if one runs.
    loadingProjectPicture = false;
    loader.start(path, workingCopy);
    statusText = "Loading " + fileStem(path) + "...";
}

bool App::importLut(const std::string& path) {
    LutSettings lut;
    std::string error;
    if (!readLutFile(path, lut, error)) {
        statusText = "LUT error: " + error;
        return false;
    }
    grade.lut = std::move(lut);
    if (glContext) pipeline.uploadLut(grade.lut.table, grade.lut.size);
    pushUndo();
    needsRedraw = true;
    statusText = "LUT: " + grade.lut.name + " (" + std::to_string(grade.lut.size) + "^3)";
    return true;
}

bool App::pollImageLoader() {
    const std::shared_ptr<AsyncImageLoader::Result> result = loader.result;
    if (!loader.busy || !result) return false;
    bool arrived = false;

    if (result->previewFresh.load() && !result->previewTaken) {
        ImageData preview;
        {
            std::lock_guard lock(result->mutex);
            preview = std::move(result->preview);
            result->previewTaken = true;
        }
        if (preview.ok) {
            takeBackPipelineSource();
            if (glContext) pipeline.uploadImage(preview.pixels.data(), preview.width, preview.height);
            sourceIsPreview = true;
            sourceCaptured = false;
            globalMaskKey.clear();
            if (glContext) syncPipeline();
            statusText = "Camera preview - developing the RAW...";
            needsRedraw = true;
            arrived = true;
        }
    }

    if (!result->done.load()) return arrived;
    loader.join();
    ImageData image = std::move(result->image);
    DepthMap depth = result->depth;
    const std::string openedPath = result->openedPath;
    const std::string note = result->note;
    loader.busy = false;
    const bool projectPicture = loadingProjectPicture;
    loadingProjectPicture = false;

    if (!image.ok) {
        // The previous picture (or a preview already shown) stays on screen.
        statusText = note + (image.error == "Cancelled" ? "Load cancelled" : "Load failed: " + image.error);
        return true;
    }
    // The picture goes to the photo side's texture, also while the video editor is active.
    takeBackPipelineSource();
    // The Pipeline exists once the program window and its GL context do.
    if (glContext) pipeline.uploadImage(image.pixels.data(), image.width, image.height);
    sourceIsPreview = false;
    sourceCaptured = false;
    globalMaskKey.clear();
    // Another picture in place of the project's: the project file keeps its
    // own picture, and the next plain save asks for a file name.
    if (!projectPicture && !imagePath.empty() && openedPath != imagePath) projectPath.clear();
    imagePath = openedPath;
    photoDepth = std::move(depth);
    depthKey = "?";
    cameraMake = image.cameraMake;
    cameraModel = image.cameraModel;
    lensModel = image.lensModel;
    focalLength = image.focalLength;
    focalLength35 = image.focalLength35;
    aperture = image.aperture;
    subjectDistance = image.subjectDistance;
    gradePanels.guessedLens.clear();  // a guess from the camera data of the picture before
    statusText = note + fileStem(openedPath) + "  " + std::to_string(image.width) + "x" + std::to_string(image.height);
    if (window) SDL_SetWindowTitle(window, ("Korvane - " + fileStem(openedPath)).c_str());
    if (glContext) syncPipeline();
    modified = !projectPicture;
    clearUndo(grade);
    addRecentFile(openedPath);
    needsRedraw = true;
    return true;
}
