// The timeline's keyboard shortcuts, read once a frame inside the timeline
// window: transport, In and Out, tools, magnet, markers, delete, zoom, clip
// copy, cut, paste and duplicate, and copying and pasting clips' effects.
// Off while a text field, a question, a menu or another popup has the
// keyboard, while an export runs, and while the pointer is over the grading
// sidebar at the left of another window.
#include <algorithm>
#include <string>

#include <imgui.h>

#include "photo_ui/effects/effect_clipboard.h"
#include "photo_ui/effects/effect_groups.h"
#include "photo_ui/panels/open_popups.h"
#include "video_ui/timeline/toolbar_mappings.h"
#include "video_ui/video_mode.h"

namespace {

// Without repeat a held key acts once; the left and right arrows ask for repeat so that holding
// them keeps stepping.
bool pressed(ImGuiKey key, bool repeat = false) { return ImGui::IsKeyPressed(key, repeat); }

}  // namespace

void VideoMode::timelineShortcuts() {
    const ImGuiIO& io = ImGui::GetIO();
    if (keysHeldByOpenWindow() || timelineWindow.timecodeEditing || exportRun.exporting) return;
    // The hover flag was refreshed earlier in this frame by drawTimelineWindow, before it calls
    // this method.
    if (!timelineWindow.timelineHovered && ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) && io.MousePos.x < 320)
        return;
    const bool shift = io.KeyShift;

    if (io.KeyCtrl) {
        // This stands outside the Shift test, so Ctrl+Shift+B splits too. The undo push has to
        // come first, while the timeline is still unsplit.
        if (pressed(ImGuiKey_B)) {
            pushUndo();
            timeline.splitClipsAt(playhead, -1, !selection.empty(), selection);
        }
        if (!shift) {
            if (pressed(ImGuiKey_C)) copyClips(false);
            if (pressed(ImGuiKey_X)) copyClips(true);
            if (pressed(ImGuiKey_V)) {
                const int selected = selectedTrackId != 0 ? timeline.trackIndex(selectedTrackId) : -1;
                pasteClips(playhead, selected);
            }
            if (pressed(ImGuiKey_D)) duplicateClips();
        } else {
            // Effects are copied from exactly one clip, and audio and caption clips are passed
            // over. The selection holds ids, so the lookup is checked before use.
            if (pressed(ImGuiKey_C) && selection.size() == 1) {
                const Clip* clip = timeline.findClip(selection.front());
                if (clip && !clip->audio && !clip->caption) {
                    copyEffectsToClipboard(*clip->grade, activeEffectGroups(*clip->grade), clip->name);
                    statusText = "Copied " + effectClipboard().description;
                }
            }
            if (pressed(ImGuiKey_V) && effectClipboard().hasContent && !selection.empty()) {
                const int n = pasteEffectsIntoSelection();
                statusText = "Pasted effects into " + std::to_string(n) + " clip(s)";
            }
        }
        // Leaving here keeps the plain keys below from firing as well: Ctrl+V pastes without also
        // choosing the Select tool, and Ctrl+B splits without choosing the Blade.
        return;
    }

    if (pressed(ImGuiKey_Space)) {
        if (playback.playing)
            stopPlayback();
        else
            setPlaySpeed(1);
    }
    if (pressed(ImGuiKey_K)) stopPlayback();
    // Repeated presses double the forward speed, 1, 2, 4, 8, and then hold at 8. From a stop or
    // from reverse play it starts again at 1, so L at -4 gives 1, not a slower reverse. J mirrors
    // this down to -8.
    if (pressed(ImGuiKey_L))
        setPlaySpeed(playback.playing && playback.playSpeed >= 1 ? std::min(2 * playback.playSpeed, 8) : 1);
    if (pressed(ImGuiKey_J))
        setPlaySpeed(playback.playing && playback.playSpeed <= -1 ? std::max(2 * playback.playSpeed, -8) : -1);
    const int64_t step = shift ? 10 : 1;
    if (pressed(ImGuiKey_LeftArrow, true)) {
        stopPlayback();
        seek(playhead - step, false);
    }
    if (pressed(ImGuiKey_RightArrow, true)) {
        stopPlayback();
        seek(playhead + step, false);
    }
    if (pressed(ImGuiKey_Home)) {
        stopPlayback();
        seek(0, false);
    }
    // Frames count from 0, so a timeline of 100 frames ends on frame 99; an empty one goes to 0
    // instead of -1.
    if (pressed(ImGuiKey_End)) {
        stopPlayback();
        seek(std::max<int64_t>(0, timeline.duration() - 1), false);
    }
    if (pressed(ImGuiKey_UpArrow)) {
        stopPlayback();
        seek(previousEditPoint(timeline.editPoints(), playhead), false);
    }
    if (pressed(ImGuiKey_DownArrow)) {
        stopPlayback();
        seek(nextEditPoint(timeline.editPoints(), playhead, timeline.duration()), false);
    }
    if (pressed(ImGuiKey_I)) timeline.in = playhead;
    if (pressed(ImGuiKey_O)) timeline.out = playhead + 1;
    if (pressed(ImGuiKey_B)) timelineWindow.tool = 1;
    if (pressed(ImGuiKey_V)) timelineWindow.tool = 0;
    if (pressed(ImGuiKey_S)) {
        timelineWindow.magnet = !timelineWindow.magnet;
        saveSettings();
    }
    if (pressed(ImGuiKey_G)) showGfxEditor = !showGfxEditor;
    if (pressed(ImGuiKey_M)) appendMarker(timeline, playhead);
    if (pressed(ImGuiKey_Delete) || pressed(ImGuiKey_Backspace)) deleteSelection(shift);
    // The keys reach further than the zoom slider, whose bounds of -5 and 5 in log2 are about
    // 0.031 and 32 px per frame. From 30 one press would give 45 and stops at 40.
    if (pressed(ImGuiKey_Equal) || pressed(ImGuiKey_KeypadAdd))
        timelineWindow.zoomPxPerFrame = std::min(40.0f, timelineWindow.zoomPxPerFrame * 1.5f);
    if (pressed(ImGuiKey_Minus) || pressed(ImGuiKey_KeypadSubtract))
        timelineWindow.zoomPxPerFrame = std::max(0.02f, timelineWindow.zoomPxPerFrame / 1.5f);
}
