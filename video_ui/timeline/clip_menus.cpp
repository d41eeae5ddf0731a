// The right press of the lanes and the menu "##tlctx" it opens: the entries
// of the clip under the mouse by its kind, or those of empty lane space, and
// "Add transition here" near a seam.
#include "video_ui/timeline/clip_menus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <imgui.h>

#include "photo_ui/effects/effect_clipboard.h"
#include "photo_ui/effects/effect_groups.h"
#include "video_ui/inspector/inspector_tabs.h"
#include "video_ui/video_mode.h"

// Decides by the clip's kind which entries exist and by the context which are enabled, without
// touching ImGui. clipMenuBody draws the result in this order, so moving a push_back here moves
// the entry on screen.
std::vector<ClipMenuEntry> clipMenuEntries(const Clip& clip, const ClipMenuContext& context) {
    // Adjustment clips count as pictures here, so they get the grade and effects entries; the
    // entries that make no sense for them test clip.adjustment as well.
    const bool picture = !clip.audio && !clip.caption;
    std::vector<ClipMenuEntry> entries;
    entries.push_back({kClipMenuCopy, "Copy", "Ctrl+C"});
    entries.push_back({kClipMenuCut, "Cut", "Ctrl+X"});
    entries.push_back({kClipMenuPasteAtPlayhead, "Paste at playhead", "Ctrl+V", context.clipsCopied});
    entries.push_back({kClipMenuDuplicate, "Duplicate", "Ctrl+D"});
    entries.push_back({kClipMenuSeparator});
    // Strict on both sides, because a cut at either end would leave an empty piece: a clip at
    // frame 100 with length 50 can be cut from 101 to 149.
    entries.push_back({kClipMenuCutAtPlayhead, "Cut at playhead", "Ctrl+B",
                       clip.start < context.playhead && context.playhead < clip.start + clip.length});
    if (clip.caption) {
        entries.push_back({kClipMenuEditCaption, "Edit caption text"});
        entries.push_back({kClipMenuCaptionStyle, "Caption style editor..."});
    }
    if (picture) entries.push_back({kClipMenuGradeClip, "Effects / grade this clip"});
    if (picture && !clip.adjustment) {
        entries.push_back({kClipMenuTransitionAtStart, "Transition at start"});
        entries.push_back({kClipMenuTransitionAtEnd, "Transition at end"});
        // A picture clip without sound has no such entry at all, while one with sound that is
        // ramped or reversed shows it greyed out.
        if (clip.hasAudio)
            entries.push_back(
                {kClipMenuDetachAudio, "Detach audio to an audio layer", nullptr, !clip.ramp && !clip.reverse});
    }
    if (picture) {
        entries.push_back({kClipMenuCopyEffects, "Copy effects", "Ctrl+Shift+C"});
        entries.push_back({kClipMenuPasteEffects, "Paste effects", "Ctrl+Shift+V", context.effectsCopied});
    }
    entries.push_back({kClipMenuFadeIn, "Fade in (1 s)"});
    entries.push_back({kClipMenuFadeOut, "Fade out (1 s)"});
    if (!clip.caption && !clip.adjustment) entries.push_back({kClipMenuSpeed, "Speed"});
    entries.push_back({kClipMenuSeparator});
    if (clip.comp != 0) entries.push_back({kClipMenuOpenComposition, "Open composition"});
    if (picture) entries.push_back({kClipMenuPrecompose, "Precompose", nullptr, context.anySelected});
    entries.push_back({kClipMenuDelete, "Delete", "Del"});
    entries.push_back({kClipMenuRippleDelete, "Ripple delete", "Shift+Del"});
    return entries;
}

// The tolerance absorbs float rounding: a speed of 1.5005 still ticks 1.5x. A ramped clip has no
// single speed, so nothing is ticked for it.
bool menuSpeedTicked(const Clip& clip, float speed) { return !clip.ramp && std::fabs(clip.speed - speed) < 0.001f; }

// Records what lay under the mouse at the press and opens the popup. clipAreaMenu draws from these
// stored values on later frames, when the mouse has already moved on to the entries.
void VideoMode::clipAreaRightPress(const TrackGeometry& g) {
    if (!timelineWindow.lanesHovered || !ImGui::IsMouseClicked(ImGuiMouseButton_Right)) return;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const int64_t mf = g.frameAt(mouse.x);
    const int mt = g.trackAt(mouse.y);
    // Cleared on each press, or a press on empty space would still show the clip and seam of the
    // previous one.
    timelineWindow.menuClip = timelineWindow.menuTransA = timelineWindow.menuTransB = 0;
    // The frame kept for pasting and adding is never negative, although the lookup of the clip
    // below uses the frame as it was pressed.
    timelineWindow.menuFrame = std::max<int64_t>(mf, 0);
    timelineWindow.menuTrackIndex = mt;
    if (const Clip* c = clipAt(timeline, mt, mf)) {
        timelineWindow.menuClip = c->id;
        // A press on a clip that is already selected keeps a multiple selection whole, so the
        // entries that work on the selection still reach all of it. A press on another clip
        // replaces the selection.
        if (std::find(selection.begin(), selection.end(), c->id) == selection.end()) {
            selection = {c->id};
            selectedTrackId = 0;
        }
        int a = 0, b = 0;
        int64_t from = 0, to = 0;
        // The seam has to belong to the pressed clip, and the mouse may be up to 20 pixels outside
        // it: a seam drawn from x 300 to 340 accepts a press between 280 and 360. Otherwise both
        // ids stay 0 and clipAreaMenu leaves out "Add transition here".
        if (!c->audio && !c->caption && !c->adjustment && findSeam(mt, mf, a, b, from, to) &&
            (a == c->id || b == c->id) && g.x(from) - 20 < mouse.x && mouse.x < g.x(to) + 20) {
            timelineWindow.menuTransA = a;
            timelineWindow.menuTransB = b;
        }
    }
    ImGui::OpenPopup("##tlctx");
}

namespace {

// The seven kinds as menu items; the chosen one, or -1.
int transitionKindItems() {
    // The value differs from -1 only in the frame in which an item is chosen, so callers can act
    // on it directly without adding the transition repeatedly.
    int chosen = -1;
    for (int kind = 0; kind < kTransitionKindCount; ++kind)
        if (ImGui::MenuItem(transitionTypeName(kind))) chosen = kind;
    return chosen;
}

}  // namespace

// Runs each frame and returns at once while the popup is closed. The popup name must match the one
// in clipAreaRightPress, and EndPopup is due only after BeginPopup returned true.
void VideoMode::clipAreaMenu() {
    if (!ImGui::BeginPopup("##tlctx")) return;
    if (timelineWindow.menuTransA != 0 && timelineWindow.menuTransB != 0 && ImGui::BeginMenu("Add transition here")) {
        const int kind = transitionKindItems();
        if (kind >= 0) {
            pushUndo();
            // An id of 0 means that no transition was made; only a real one is selected and
            // brought up in the inspector.
            const int32_t id = timeline.addTransition(timelineWindow.menuTransA, timelineWindow.menuTransB, kind,
                                                      defaultTransitionLength());
            if (id == 0) {
                statusText = "Clips must touch or overlap to add a transition";
            } else {
                selectedTransition = id;
                inspectorState.inspectorTabRequest = kTabTransition;
            }
        }
        ImGui::EndMenu();
    }
    // The clip can vanish while the menu is open, so its id is resolved every frame; a lost clip
    // falls back to the entries of empty space.
    if (timelineWindow.menuClip != 0 && timeline.findClip(timelineWindow.menuClip))
        clipMenuBody();
    else
        emptySpaceMenuBody();
    ImGui::EndPopup();
}

void VideoMode::emptySpaceMenuBody() {
    // The row index is stored as pressed and need not name a track, so both bounds are checked
    // before it is used as a subscript.
    const bool captionTrack =
        timelineWindow.menuTrackIndex >= 0 &&
        timelineWindow.menuTrackIndex < static_cast<int>(timeline.tracks.size()) &&
        timeline.tracks[static_cast<size_t>(timelineWindow.menuTrackIndex)].kind == kTrackCaptions;
    if (ImGui::MenuItem("Paste here", "Ctrl+V", false, !timelineWindow.clipClipboard.empty()))
        pasteClips(timelineWindow.menuFrame, timelineWindow.menuTrackIndex);
    if (captionTrack) {
        if (ImGui::MenuItem("Add caption here"))
            addCaptionAt(timelineWindow.menuFrame, timelineWindow.menuTrackIndex, "New caption");
        if (ImGui::MenuItem("Import subtitles (.srt / .vtt)...")) openSubtitleDialog(timelineWindow.menuTrackIndex);
    }
    if (ImGui::MenuItem("Import media here...")) openImportDialog();
    if (ImGui::BeginMenu("Add graphics")) {
        const struct {
            const char* label;
            int kind;
        } kinds[] = {{"Text", 0}, {"Paragraph text box", 1}, {"Rectangle", 2}, {"Ellipse", 3}, {"Star", 5}};
        for (const auto& k : kinds)
            if (ImGui::MenuItem(k.label)) {
                // The playhead goes to the pressed frame first, since addGraphicsLayer is passed a
                // kind but no position.
                seek(timelineWindow.menuFrame, false);
                addGraphicsLayer(k.kind);
            }
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem("Add marker", "M")) {
        // A note, not an edit: no undo step. Numbered by count.
        Marker marker;
        marker.f = timelineWindow.menuFrame;
        marker.name = "Marker " + std::to_string(timeline.markers.size() + 1);
        marker.color = 0xFF30C0FF;
        timeline.markers.push_back(marker);
    }
}

// Must be called only while menuClip names an existing clip, as clipAreaMenu checks: the first
// lookup is dereferenced without a test.
void VideoMode::clipMenuBody() {
    const int id = timelineWindow.menuClip;
    const Clip* shown = timeline.findClip(id);
    ClipMenuContext context;
    context.playhead = playhead;
    context.effectsCopied = effectClipboard().hasContent;
    context.clipsCopied = !timelineWindow.clipClipboard.empty();
    context.anySelected = !selection.empty();
    // The entries are fixed before anything is drawn, so an action taken in the loop does not
    // change which entries follow in this frame; the next frame builds them anew.
    const std::vector<ClipMenuEntry> entries = clipMenuEntries(*shown, context);
    for (const ClipMenuEntry& entry : entries) {
        // Earlier entries may have changed the timeline: the clip is looked
        // up again, and the menu ends once it has gone.
        Clip* clip = timeline.findClip(id);
        if (!clip) return;
        switch (entry.action) {
        case kClipMenuSeparator: ImGui::Separator(); break;
        case kClipMenuCopy:
        case kClipMenuCut:
            if (ImGui::MenuItem(entry.label, entry.shortcut)) copyClips(entry.action == kClipMenuCut);
            break;
        case kClipMenuPasteAtPlayhead:
            // No row is named here, hence -1, whereas "Paste here" in the empty-space menu passes
            // the pressed one.
            if (ImGui::MenuItem(entry.label, entry.shortcut, false, entry.enabled)) pasteClips(playhead, -1);
            break;
        case kClipMenuDuplicate:
            if (ImGui::MenuItem(entry.label, entry.shortcut)) duplicateClips();
            break;
        case kClipMenuDetachAudio:
            if (ImGui::MenuItem(entry.label, nullptr, false, entry.enabled)) detachAudio(id);
            break;
        case kClipMenuPrecompose:
            if (ImGui::MenuItem(entry.label, nullptr, false, entry.enabled)) {
                // precompose takes no clip id and is steered through the selection, so the pressed
                // clip becomes the selection if it is not part of it.
                if (std::find(selection.begin(), selection.end(), id) == selection.end()) selection = {id};
                precompose();
            }
            break;
        case kClipMenuCutAtPlayhead:
            if (ImGui::MenuItem(entry.label, entry.shortcut, false, entry.enabled)) {
                // The undo step is taken before the edit, so that it holds the state to return to.
                // The other edits made directly in these menus keep the same order.
                pushUndo();
                timeline.splitClip(id, playhead);
            }
            break;
        case kClipMenuEditCaption:
            if (ImGui::MenuItem(entry.label)) {
                // The selection narrows to this one clip before the caption tab is requested, even
                // if several clips were selected.
                selection = {id};
                inspectorState.inspectorTabRequest = kTabCaption;
            }
            break;
        case kClipMenuCaptionStyle:
            if (ImGui::MenuItem(entry.label)) {
                selection = {id};
                captionWindows.captionStyleOpen = true;
            }
            break;
        case kClipMenuGradeClip:
            if (ImGui::MenuItem(entry.label)) {
                selection = {id};
                // Leaves master grading, so that the effects tab requested next is about this
                // clip.
                gradeMaster = false;
                inspectorState.inspectorTabRequest = kTabEffects;
            }
            break;
        case kClipMenuTransitionAtStart:
        case kClipMenuTransitionAtEnd:
            // BeginMenu is true only while the submenu is open, and EndMenu may be called only in
            // that case.
            if (ImGui::BeginMenu(entry.label)) {
                const int kind = transitionKindItems();
                if (kind >= 0) addTransitionAtClipEdge(id, entry.action == kClipMenuTransitionAtStart, kind);
                ImGui::EndMenu();
            }
            break;
        case kClipMenuCopyEffects:
            if (ImGui::MenuItem(entry.label, entry.shortcut))
                copyEffectsToClipboard(*clip->grade, activeEffectGroups(*clip->grade), clip->name);
            break;
        case kClipMenuPasteEffects:
            if (ImGui::MenuItem(entry.label, entry.shortcut, false, entry.enabled)) pasteEffectsIntoSelection();
            break;
        case kClipMenuFadeIn:
        case kClipMenuFadeOut:
            if (ImGui::MenuItem(entry.label)) {
                pushUndo();
                // Looked up again after pushUndo instead of carrying a pointer across it.
                Clip* target = timeline.findClip(id);
                // One second in whole frames, but no longer than the clip: at 29.97 fps that is 30
                // frames, while a clip of 12 frames gets a fade of 12.
                const int64_t second = std::min<int64_t>(std::llround(timeline.fps()), target->length);
                (entry.action == kClipMenuFadeIn ? target->fadeIn : target->fadeOut) = second;
            }
            break;
        case kClipMenuSpeed:
            if (ImGui::BeginMenu(entry.label)) {
                speedSubmenu(id);
                ImGui::EndMenu();
            }
            break;
        case kClipMenuOpenComposition:
            // Only the request is stored here, so the timeline is not swapped while its own menu
            // is still being drawn.
            if (ImGui::MenuItem(entry.label)) openCompRequest = clip->comp;
            break;
        case kClipMenuDelete:
        case kClipMenuRippleDelete:
            if (ImGui::MenuItem(entry.label, entry.shortcut)) {
                pushUndo();
                // The second argument tells a ripple delete from a plain one. After "Delete" the
                // next pass of the loop no longer finds the clip and returns, leaving clipAreaMenu
                // to close the popup.
                timeline.removeClip(id, entry.action == kClipMenuRippleDelete);
                selection.clear();
            }
            break;
        }
    }
}

// Draws the inside of the Speed submenu; the caller owns BeginMenu and EndMenu. The clip is passed
// by id and found again on each pass, because choosing a speed edits the timeline halfway through
// the list.
void VideoMode::speedSubmenu(int clipId) {
    for (const float speed : kMenuSpeeds) {
        const Clip* clip = timeline.findClip(clipId);
        if (!clip) return;
        char label[16];
        // %g drops trailing zeros, giving "0.25x", "1x" and "1.5x".
        std::snprintf(label, sizeof label, "%gx", static_cast<double>(speed));
        if (ImGui::MenuItem(label, nullptr, menuSpeedTicked(*clip, speed))) {
            // A still picture has no speed: the model leaves it as it is, so
            // there is nothing to undo and nothing was shortened.
            if (clip->still) {
                statusText = "A still picture has no speed to change";
                continue;
            }
            pushUndo();
            // A false result is reported as the clip having been shortened to fit.
            if (!timeline.setClipSpeed(clipId, speed)) statusText = "Speed set; clip shortened to fit the gap";
        }
    }
    const Clip* clip = timeline.findClip(clipId);
    // Sound and caption clips end here, with neither "Reverse" nor "Speed ramp...".
    if (!clip || clip->audio || clip->caption) return;
    // Ticked from the clip's current state, but greyed out for ramped clips and still pictures.
    if (ImGui::MenuItem("Reverse", nullptr, clip->reverse, !clip->ramp && !clip->still)) {
        pushUndo();
        Clip* target = timeline.findClip(clipId);
        target->reverse = !target->reverse;
    }
    if (ImGui::MenuItem("Speed ramp...")) inspectorState.inspectorTabRequest = kTabSpeed;
}
