// Layer parenting: a new null layer as parent of the selection, and the
// Motion graphics window's section that picks a layer's parent and edits the
// class names scripts and CSS address it by. The composition entries of the
// "+ Graphics" menu are here too.
#include <imgui.h>

#include <cstdio>
#include <string>
#include <vector>

#include "timeline/clip_properties.h"
#include "timeline/clip_transform.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"

namespace {

// The null layer has two numbers that must not be swapped: 7 is the argument addGraphicsLayer
// takes, 3 is the value compared with the kind stored in a clip's graphics.
constexpr int kNullLayerKind = 7;
constexpr int kNullGraphicsKind = 3;

bool isNullLayer(const Clip& clip) { return clip.gfx->kind == kNullGraphicsKind; }

}  // namespace

// Collects the followers first, because adding the null layer replaces the selection, then links
// each of them to the new layer at the playhead. Audio and caption clips in the selection are
// passed over; with none left the null layer is still added.
void VideoMode::addNullParent() {
    std::vector<int> followers;
    for (int id : selection) {
        const Clip* clip = timeline.findClip(id);
        if (clip && !clip->audio && !clip->caption) followers.push_back(id);
    }
    const std::vector<int> before = selection;
    addGraphicsLayer(kNullLayerKind);
    // The new layer is known only through the selection: it must now hold exactly one existing
    // clip and differ from the copy taken before. Otherwise no layer was added, and nothing is
    // linked.
    if (selection.size() != 1 || selection == before || !timeline.findClip(selection[0])) return;
    const int32_t null = selection[0];
    // Each follower is looked up again by id, since the pointers from the first loop may no longer
    // hold once a layer was added.
    for (int id : followers)
        if (Clip* clip = timeline.findClip(id)) setClipParent(timeline, *clip, null, static_cast<double>(playhead));
    statusText = followers.empty()
                     ? std::string("Null layer added")
                     : "Null layer added; " + std::to_string(followers.size()) + " layer(s) follow it";
}

void VideoMode::drawCompositionMenuEntries() {
    if (ImGui::MenuItem("Parent the selected clips to a new null", nullptr, false, !selection.empty()))
        addNullParent();
    if (ImGui::MenuItem("Precompose the selected clips", nullptr, false, !selection.empty())) precompose();
    if (ImGui::MenuItem("Compositions...")) showCompositions = true;
    if (ImGui::MenuItem("Scripts (CSS / JavaScript / Python)...")) showScripts = true;
}

void VideoMode::drawParentPicker(Clip& clip) {
    if (clip.audio || clip.caption) return;
    if (!ImGui::CollapsingHeader("Layer: parent and script names")) return;
    const int32_t clipId = clip.id;
    const Clip* parent = clip.parent != 0 ? timeline.findClip(clip.parent) : nullptr;
    ImGui::SetNextItemWidth(-150);
    // The clip may move in memory when the link rewrites the timeline: the
    // picks are carried out after the combo, by id.
    int picked = -1;
    if (ImGui::BeginCombo("Parent", parent ? parent->name.c_str() : "None")) {
        if (ImGui::Selectable("None", clip.parent == 0)) picked = 0;
        // Walks the tracks from last to first; testing before the decrement lets the unsigned
        // index end at zero, so three tracks give 2, 1, 0.
        for (size_t t = timeline.tracks.size(); t-- > 0;) {
            const Track& track = timeline.tracks[t];
            for (const Clip& candidate : track.clips) {
                // Only the layer itself is ruled out here. Its own followers stay in the list, and
                // picking one is refused further down.
                if (candidate.id == clipId || candidate.audio || candidate.caption || candidate.adjustment) continue;
                char label[200];
                // The id after ## is not displayed but counts for ImGui's item ID, which keeps
                // layers of the same name apart.
                std::snprintf(label, sizeof label, "%s%s  (%s, %s)##p%d", isNullLayer(candidate) ? "[null] " : "",
                              candidate.name.c_str(), track.name.c_str(), clipTypeName(candidate), candidate.id);
                if (ImGui::Selectable(label, candidate.id == clip.parent)) picked = candidate.id;
            }
        }
        ImGui::EndCombo();
    }
    itemTooltip(
        "The layer follows the parent's position, scale and rotation (it stays where it is when linked).\n"
        "Null layers (+ Graphics > Null) are invisible parents.");
    // Here -1 means nothing was picked and 0 means "None". The undo snapshot comes before the
    // link, and the clip is looked up after it.
    if (picked >= 0) {
        history.push(timeline);
        Clip* edited = timeline.findClip(clipId);
        const int32_t oldParent = edited ? edited->parent : 0;
        const Mat2D oldBind = edited ? edited->parentBind : Mat2D();
        // Example: if A already follows B, picking A as B's parent is refused; B gets its old
        // parent and bind back and the snapshot is dropped, so no empty undo step remains. Picking
        // 0 is never treated as a refusal.
        if (edited && !setClipParent(timeline, *edited, picked, static_cast<double>(playhead)) && picked != 0) {
            // A refused link leaves the layer as it was, parent included.
            edited->parent = oldParent;
            edited->parentBind = oldBind;
            history.dropLast();
            statusText = "That would make a loop of parents";
        }
        playback.previewDirty = true;
    }

    // From here on the clip reference passed in may be stale, so the rest works on a fresh lookup.
    Clip* edited = timeline.findClip(clipId);
    if (!edited) return;
    char classes[256];
    std::snprintf(classes, sizeof classes, "%s", edited->classes.c_str());
    ImGui::SetNextItemWidth(-150);
    const bool changed = ImGui::InputText("Classes", classes, sizeof classes);
    // The snapshot is taken when the field gets the focus and before the text is written back
    // below, so one undo step covers the whole editing.
    if (ImGui::IsItemActivated()) {
        history.push(timeline);
        playback.previewDirty = true;
    }
    if (changed) {
        edited->classes = classes;
        playback.previewDirty = true;
    }
    itemTooltip("Names for CSS selectors (.name) and scripts (layers('.name')), separated by spaces");
    ImGui::TextDisabled("CSS: %s#%s   script: layer('%s')", clipTypeName(*edited), cssIdOf(*edited).c_str(),
                        edited->name.c_str());
}
