// The grade bridge: which grade the photo panels edit while the video editor
// is active (one selected clip, or the App's own grade as the master grade),
// the four keyframe hooks on that clip's grade, the picture, texture and
// size of the clip being graded, and copying a clip's lens correction to the
// other clips of its file.
#include <string>

#include "video_ui/video_mode.h"

namespace {

// Ties the photo panels to a clip's grade. gradeTarget turns the selection into gradeClipId, and
// the hooks and the size, picture and lens methods find the clip again through that id; without
// one, the master grade is meant. A clip's grade changes through the key hooks or through plain
// edits reported to clipGradeEdited, and both consult gradeEdit so that a drag gives one undo
// step. For a plain edit, watchClipGradeEdit has to run before the grade changes, since
// clipGradeEdited needs the copy it keeps.
int64_t localPlayhead(const VideoMode& vm, const Clip& clip) { return vm.playhead - clip.start; }

// Lens correction onto every other clip of the file in one timeline; each
// target keeps its own grid switch and the guide-drawing mode stays off.
int copyLensInto(Timeline& timeline, int32_t sourceId, const std::string& path, const LensCorrection& lens) {
    int count = 0;
    for (Track& track : timeline.tracks)
        for (Clip& clip : track.clips) {
            if (clip.id == sourceId || clip.path != path || clip.audio || clip.caption ||
                clip.gfx->kind != kGraphicsNone)
                continue;
            GradeState& grade = clip.grade.write();
            // Read before the assignment below, which overwrites the whole lens record, grid
            // switch included.
            const bool grid = grade.dist.showGrid;
            grade.dist = lens;
            grade.dist.showGrid = grid;
            grade.dist.drawingGuides = false;
            clip.graded = true;
            ++count;
        }
    return count;
}

}  // namespace

Clip* VideoMode::gradeClip() {
    return gradeClipId == 0 ? nullptr : timeline.findClip(gradeClipId);
}

const Clip* VideoMode::gradeClip() const {
    return gradeClipId == 0 ? nullptr : timeline.findClip(gradeClipId);
}

// Null means the panels edit the master grade. For a clip this also marks it graded, moves its
// keyed values to the playhead and drops key tracks that no longer resolve.
GradeState* VideoMode::gradeTarget() {
    // Cleared first, so that each early return leaves gradeClip() with no clip.
    gradeClipId = 0;
    if (!active || gradeMaster || selection.size() != 1) return nullptr;
    Clip* clip = timeline.findClip(selection[0]);
    if (!clip || clip->audio || clip->caption) return nullptr;
    clip->graded = true;
    gradeClipId = clip->id;

    GradeState& grade = clip->grade.write();
    // Keys count frames from the clip's start: playhead 130 on a clip starting at 100 gives 30.
    const int64_t rel = localPlayhead(*this, *clip);
    for (auto it = clip->gradeAnim.begin(); it != clip->gradeAnim.end();) {
        float* value = resolveParamPath(grade, it->first);
        if (!value) {
            // erase returns the next entry, so the iterator advances only for tracks that stay.
            it = clip->gradeAnim.erase(it);
            continue;
        }
        if (!it->second.keys.empty()) *value = it->second.valueAt(rel);
        ++it;
    }
    // Installing once is enough: the hooks look up the graded clip at each call, so they follow a
    // changed selection.
    if (!gradeKeyHooks.keyState) installGradeKeyHooks();
    return &grade;
}

void VideoMode::installGradeKeyHooks() {
    // 0 means no keys, 1 keys elsewhere on the track, 2 a key on the playhead's frame.
    gradeKeyHooks.keyState = [this](const std::string& path) {
        const Clip* clip = gradeClip();
        if (!clip) return 0;
        const auto it = clip->gradeAnim.find(path);
        if (it == clip->gradeAnim.end() || it->second.keys.empty()) return 0;
        return it->second.hasKeyAt(localPlayhead(*this, *clip)) ? 2 : 1;
    };
    gradeKeyHooks.toggleKey = [this](const std::string& path, float value) {
        if (!gradeClip()) return;
        pushUndo();
        // Looked up after pushUndo, so that no clip pointer from before the snapshot is used.
        Clip* clip = gradeClip();
        const int64_t rel = localPlayhead(*this, *clip);
        KeyTrack& track = clip->gradeAnim[path];
        if (track.hasKeyAt(rel)) {
            track.toggleKey(rel);
            // With its last key gone the value falls back to track.v, stored when a first key is
            // set. It must be written before the erase, which destroys the track behind the
            // reference.
            if (track.keys.empty()) {
                if (float* target = resolveParamPath(clip->grade.write(), path)) *target = track.v;
                clip->gradeAnim.erase(path);
            }
        } else {
            if (track.keys.empty()) track.v = value;
            track.setKey(rel, value, kEaseInOut);
        }
        playback.previewDirty = true;
    };
    // Acts only on values that have keys; an edit of any other value is left to clipGradeEdited.
    gradeKeyHooks.valueChanged = [this](const std::string& path, float value) {
        Clip* clip = gradeClip();
        if (!clip) return;
        const auto it = clip->gradeAnim.find(path);
        if (it == clip->gradeAnim.end() || it->second.keys.empty()) return;
        // Only the first change of a drag takes a snapshot; the flag also keeps clipGradeEdited
        // from adding a second step.
        if (!gradeEdit.gradeDragUndo) {
            pushUndo();
            gradeEdit.gradeDragUndo = true;
            clip = gradeClip();
        }
        clip->gradeAnim[path].setValueAt(localPlayhead(*this, *clip), value);
        playback.previewDirty = true;
    };
    gradeKeyHooks.renamePaths = [this](const std::function<std::string(const std::string&)>& rename) {
        Clip* clip = gradeClip();
        if (!clip || clip->gradeAnim.empty()) return;
        // Built as a new map so that shifted names cannot overwrite tracks still to be moved, as
        // when two paths swap. An empty new name drops the track.
        std::map<ParamPath, KeyTrack> renamed;
        for (auto& [path, track] : clip->gradeAnim) {
            const std::string to = rename(path);
            if (to.empty()) continue;
            renamed[to] = std::move(track);
        }
        clip->gradeAnim = std::move(renamed);
        playback.previewDirty = true;
    };
}

void VideoMode::watchClipGradeEdit(bool interacting) {
    const Clip* clip = interacting ? gradeClip() : nullptr;
    if (!clip) {
        gradeEdit.gradeBeforeEditClip = 0;
        gradeEdit.gradeBeforeEdit = CopyOnWrite<GradeState>();
        gradeEdit.gradeEditStepTaken = false;
        return;
    }
    if (gradeEdit.gradeBeforeEditClip == clip->id) return;  // kept when this interaction began
    // Copies the GradeState itself, so the kept grade is a separate object from the one panels
    // write to through gradeTarget's reference.
    gradeEdit.gradeBeforeEdit = CopyOnWrite<GradeState>(GradeState(*clip->grade));
    gradeEdit.gradeBeforeEditClip = clip->id;
}

void VideoMode::clipGradeEdited() {
    playback.previewDirty = true;
    // A drag is one step; a keyed value's hook may have taken it already.
    if (gradeEdit.gradeEditStepTaken || gradeEdit.gradeDragUndo) return;
    Clip* clip = gradeClip();
    // Without the grade from before the edit there is nothing to go back to.
    if (!clip || gradeEdit.gradeBeforeEditClip != clip->id) return;
    gradeEdit.gradeEditStepTaken = true;
    // The old grade is put back just while pushUndo takes its snapshot. If a slider went from 0 to
    // 0.3, the history records 0 and the clip ends at 0.3 again.
    CopyOnWrite<GradeState> edited = clip->grade;
    clip->grade = gradeEdit.gradeBeforeEdit;
    pushUndo();
    clip->grade = std::move(edited);
}

std::string VideoMode::gradeTargetLabel() const {
    const Clip* clip = gradeClip();
    if (!clip) return "Whole timeline (master)";
    return (clip->adjustment ? "Adjustment: " : "Clip: ") + clip->name;
}

// Falls back to the timeline's size for the master grade, adjustment clips and clips without a
// known source size.
void VideoMode::gradeSourceSize(int& width, int& height) const {
    width = timeline.width;
    height = timeline.height;
    const Clip* clip = gradeClip();
    if (clip && !clip->adjustment && clip->srcW > 0 && clip->srcH > 0) {
        width = clip->srcW;
        height = clip->srcH;
    }
}

bool VideoMode::selectedClipPicture(std::vector<uint8_t>& rgba, int& width, int& height) const {
    const Clip* clip = gradeClip();
    if (!clip || clip->adjustment) return false;
    return previewCompositor.readClipPixels(clip->id, rgba, width, height, 2048);
}

bool VideoMode::selectedClipTexture(unsigned& texture, int& width, int& height) const {
    const Clip* clip = gradeClip();
    if (!clip || clip->adjustment) return false;
    return previewCompositor.gradedClipTexture(clip->id, texture, width, height);
}

int VideoMode::applyLensToSameFile() {
    const Clip* clip = gradeClip();
    // Clips without a file would otherwise match each other by their empty path.
    if (!clip || clip->path.empty()) return 0;
    const LensCorrection lens = clip->grade->dist;
    const std::string path = clip->path;
    const int32_t sourceId = clip->id;
    pushUndo();
    int count = copyLensInto(timeline, sourceId, path, lens);
    // The current composition is skipped here because the live timeline was handled just above.
    for (auto& [id, stored] : compositions)
        if (id != currentComp) count += copyLensInto(stored, sourceId, path, lens);
    playback.previewDirty = true;
    return count;
}
