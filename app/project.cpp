// Project open, save and new, the open dialogs of the File menu, and the
// recent-files list.
#include <filesystem>
#include <fstream>

#include <SDL.h>

#include "app/app.h"
#include "grade/cube_lut.h"
#include "grade/image_paths.h"
#include "grade/project_file.h"
#include "media/media_kinds.h"
#include "platform/safe_write.h"
#include "platform/file_dialog.h"

namespace {

const std::vector<file_dialog::Filter> kProjectFilter = {{"Korvane Project", "oxproj"}};

// The dialog's paths, or none; a dialog that cannot open says why in the status line.
std::vector<std::string> chosenPaths(const file_dialog::Result& result, std::string& statusText) {
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = result.error;
    return result.chosen() ? result.paths : std::vector<std::string>{};
}

}  // namespace

void App::loadProject(const std::string& path) {
    ProjectFile project;
    std::string error;
    if (!readProjectFile(path, project, &error)) {
        statusText = "Load failed: " + error;
        return;
    }
    grade = project.grade;
    metadata = project.meta;
    projectPath = path;
    modified = false;
    addRecentFile(path);

    std::string lutStatus;
    if (!grade.lut.path.empty()) {
        // The project stores the LUT's path, not its table.
        LutSettings fresh;
        std::string lutError;
        if (readLutFile(grade.lut.path, fresh, lutError)) {
            fresh.active = grade.lut.active;
            fresh.strength = grade.lut.strength;
            grade.lut = std::move(fresh);
        } else {
            lutStatus = "LUT not found: " + grade.lut.name;
            grade.lut.active = false;
        }
    }
    syncPipeline();
    clearUndo(grade);

    // The picture shown so far is not the project's: it goes, and the
    // project's picture path stays the project's, whichever side the project
    // opens on and even when that picture cannot be opened, so a save never
    // puts another picture in its place.
    forgetPicture();
    imagePath = project.imagePath;

    // A project whose video part loads opens in the video editor, not its picture.
    std::string timelineStatus;
    if (!project.timeline.empty()) {
        std::string timelineError;
        if (videoMode.loadProject(project.timeline, timelineError)) {
            // The same measure as every later comparison: a timeline without
            // clips is nothing unsaved.
            savedContentSignature = videoContentSignature();
            if (window) SDL_SetWindowTitle(window, ("Korvane - " + fileStem(path)).c_str());
            statusText = "Project loaded (video timeline)";
            needsRedraw = true;
            return;
        }
        timelineStatus = "Timeline could not be loaded: " + timelineError;
    } else if (videoMode.active) {
        videoMode.closeTimeline();
    }
    savedContentSignature = videoContentSignature();

    std::string pictureStatus;
    if (window) SDL_SetWindowTitle(window, ("Korvane - " + fileStem(imagePath.empty() ? path : imagePath)).c_str());
    if (!project.imagePath.empty())
        pictureStatus = openProjectPicture(project.imagePath);
    else
        statusText = "Project loaded (no image path)";
    if (!timelineStatus.empty()) statusText = timelineStatus;
    if (!lutStatus.empty()) statusText = lutStatus;
    if (!pictureStatus.empty()) statusText = pictureStatus;
    needsRedraw = true;
}

void App::openProjectDialog() {
    for (const std::string& path : chosenPaths(file_dialog::openFile(kProjectFilter), statusText))
        openProjectAfterAsking(path);
}

// A project replaces the grade, the picture and the timeline, so anything
// unsaved in any of them is asked about, as "New Project" does.
void App::openProjectAfterAsking(const std::string& path) {
    replaceAfterAsking(hasUnsavedChanges(), "Open Project", "Save the current project before opening another one?",
                       [this, path] { loadProject(path); });
}

void App::saveProject(const std::string& path) {
    ProjectFile project;
    project.imagePath = imagePath;
    project.grade = grade;
    project.meta = metadata;
    project.projectPath = path;
    project.timeline = projectTimeline();
    std::string error;
    if (!writeProjectFile(path, project, &error)) {
        statusText = "Save failed: " + error;
        return;
    }
    projectPath = path;
    modified = false;
    savedContentSignature = videoContentSignature();
    statusText = "Project saved";
}

// The timeline the editor holds: while it is active, or while it holds work
// (clips or a composition) behind the photo side. With nothing in the editor
// a save writes no timeline; it never copies one from the file it replaces.
std::string App::projectTimeline() const {
    if (videoMode.active || !videoContentSignature().empty()) return videoMode.projectJson();
    return {};
}

void App::saveProjectAs() {
    const std::string suggested = !projectPath.empty() ? projectPath
                                  : !imagePath.empty() ? fileStem(imagePath) + ".oxproj"
                                                       : std::string(".oxproj");
    for (std::string path : chosenPaths(file_dialog::saveFile(kProjectFilter, {}, suggested), statusText)) {
        // The dialog tools do not add the filter's extension themselves; it is
        // added unless that would replace a file the dialog did not ask about.
        std::error_code ec;
        if (fileExtensionLower(path) != "oxproj" && !std::filesystem::exists(path + ".oxproj", ec)) path += ".oxproj";
        saveProject(path);
    }
}

void App::newProject() {
    grade = GradeState();
    metadata = ImageMetadata();
    projectPath.clear();
    imagePath.clear();
    modified = false;
    clearUndo(grade);

    if (glContext) pipeline.uploadCurves(grade);

    forgetPicture();
    if (glContext) pipeline.resetLut();
    filmLookStatus.clear();
    undoPending = false;
    needsRedraw = false;
    resetScopeLayout();

    exportDialogRequested = projectSettingsRequested = metadataRequested = rawDialogRequested = false;
    pendingRawPath.clear();
    rememberRawChoice = false;
    overrideWidth = overrideHeight = 0;
    exportPath[0] = '\0';
    exportFormat = 0;
    jpegQuality = 92;
    exportWidth = exportHeight = 0;

    for (int i = static_cast<int>(stack.images.size()) - 1; i >= 0; --i) removeStackImage(i);
    stack.enabled = false;
    stack.blendMode = 0;
    stack.selected = -1;
    std::vector<StackImage>().swap(stack.images);
    std::vector<StackLayerTargets>().swap(stack.targets);
    needsRedraw = false;

    videoMode.newProject();
    savedContentSignature.clear();

    fxStash.clear();
    loadingProjectPicture = false;

    statusText = "New project";
    if (window) SDL_SetWindowTitle(window, "Korvane - New Project");
}

void App::forgetPicture() {
    if (loader.busy && loader.progress) loader.progress->cancel.exchange(true);

    // The Pipeline forgets its picture; a read-back in flight is collected and dropped.
    takeBackPipelineSource();
    pipeline.sourceTexture = pipeline.ownSourceTexture;
    pipeline.ownSourceWidth = pipeline.ownSourceHeight = 0;
    pipeline.sourceWidth = pipeline.sourceHeight = 0;
    if (glContext) {
        std::vector<uint8_t> dropped;
        int w = 0, h = 0;
        pipeline.finishReadback(dropped, w, h, true);
    }
    targetWidth = targetHeight = 0;
    scopePicture.reset();
    scopePictureWidth = scopePictureHeight = 0;
    sourcePixels.clear();
    sourceIsPreview = false;
    sourceCaptured = false;
    globalMaskKey.clear();
    photoDepth = DepthMap();
    depthKey = "?";
    cameraMake.clear();
    cameraModel.clear();
    lensModel.clear();
    focalLength = focalLength35 = aperture = subjectDistance = 0;
    // The grading panels' per-picture state starts again.
    gradePanels.curveDragPoint = -1;
    gradePanels.clipAlone = false;
    gradePanels.lensStatus.clear();
    gradePanels.guessedLens.clear();
}

std::string App::videoContentSignature() const {
    if (videoMode.timeline.isEmpty() && videoMode.compositions.empty()) return {};
    return videoMode.contentSignature();
}

void App::openImageDialog() {
    const std::vector<file_dialog::Filter> filters = {{"Images & video", allImageExtensionList() + "," + videoExtensionList()},
                                                      {"Images", imageExtensionList()},
                                                      {"Camera RAW", rawExtensionList()},
                                                      {"Video", videoExtensionList()}};
    for (const std::string& path : chosenPaths(file_dialog::openFile(filters), statusText)) {
        if (isVideoFile(path)) {
            videoMode.importFiles({path}, -1, -1);
            needsRedraw = true;
        } else {
            loadImage(path);
        }
    }
}

void App::importRawDialog() {
    const std::vector<file_dialog::Filter> filters = {{"RAW", rawExtensionList()}};
    for (const std::string& path : chosenPaths(file_dialog::openFile(filters), statusText)) openRaw(path);
}

void App::importLutDialog() {
    const std::vector<file_dialog::Filter> filters = {{"LUT", "cube"}};
    for (const std::string& path : chosenPaths(file_dialog::openFile(filters), statusText)) importLut(path);
}

std::string App::preferenceFolder() {
    std::string folder;
    if (char* pref = SDL_GetPrefPath("Oxtaline", "Oxtaline")) {
        folder = pref;
        SDL_free(pref);
    }
    return folder;
}

void App::loadRecentFiles() {
    const std::string folder = preferenceFolder();
    if (folder.empty()) return;
    std::ifstream in(folder + "recent.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) recentFiles.push_back(line);
    }
}

void App::addRecentFile(const std::string& path) {
    std::erase(recentFiles, path);
    recentFiles.insert(recentFiles.begin(), path);
    if (recentFiles.size() > 10) recentFiles.resize(10);
    saveRecentFiles();
}

void App::saveRecentFiles() {
    // Best effort: the list is a convenience, a failed write changes nothing else.
    const std::string folder = preferenceFolder();
    if (folder.empty()) return;
    std::string text;
    for (const std::string& path : recentFiles) text += path + "\n";
    writeFileReplacing(folder + "recent.txt", text);
}
