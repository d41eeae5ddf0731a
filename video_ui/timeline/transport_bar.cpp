// The transport and tool bar at the top of the timeline window: playback and
// the playhead, the timecode field, the In/Out range, the tools and timeline
// commands, the editor settings (each written to the settings file at once),
// the level meters and what the grading sidebar edits, then the status text.
// The controls run on one line and wrap before the wider groups when the line
// has too little room left.
#include <algorithm>
#include <cstdio>

#include <imgui.h>

#include "photo_ui/panels/panel_widgets.h"
#include "timeline/keys/timecode.h"
#include "video_ui/timeline/toolbar_mappings.h"
#include "video_ui/video_mode.h"
#include "video_ui/number_fields.h"

namespace {

constexpr ImU32 kToggleOn = 0xFFFE620F;
constexpr ImU32 kTimecodeText = 0xFF5AD2FF;
constexpr ImU32 kMeterBackground = 0xFF282828;

// Works out the width ImGui::Button will take: the text plus the frame padding on both sides. The
// true argument leaves out everything from ## on, so "x##clrio" is measured as "x".
float buttonWidth(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

float textWidth(const char* text) { return ImGui::CalcTextSize(text).x; }

// The next control, `width` wide, on the same line; on a new one when less
// than `wrapBelow` pixels are left, or when the control would not fit in
// what is left (a control cut off at the window's edge cannot be used).
void nextControl(float width, float wrapBelow = 0) {
    // SameLine has to come first, because the room left on the line can be read only once the
    // cursor is back on it; NewLine then undoes that. With 100 pixels left, a control 60 wide
    // stays on the line, but moves down if wrapBelow is 260.
    ImGui::SameLine();
    const float room = ImGui::GetContentRegionAvail().x;
    if (room < wrapBelow || room < width) ImGui::NewLine();
}

// The same for a button with this label.
void nextButton(const char* label, float wrapBelow = 0) { nextControl(buttonWidth(label), wrapBelow); }

bool button(const char* label, const char* tip) {
    const bool pressed = ImGui::Button(label);
    itemTooltip(tip);
    return pressed;
}

// Draws the state and reports the press; changing the state is up to the caller. As `on` is a
// copy, the colour pushed is popped again whatever the caller does afterwards.
bool toggle(const char* label, bool on, const char* tip) {
    if (on) ImGui::PushStyleColor(ImGuiCol_Button, kToggleOn);
    const bool pressed = ImGui::Button(label);
    if (on) ImGui::PopStyleColor();
    if (tip) itemTooltip(tip);
    return pressed;
}

// Playback and the playhead.
void playbackButtons(VideoMode& vm, int64_t duration) {
    // The first control of the bar, hence no nextButton before it. The frame steps and the jumps
    // to start and end stop playback before they seek, while the two edit point jumps seek without
    // stopping it.
    if (button("|<", "Go to start (Home)")) {
        vm.stopPlayback();
        vm.seek(vm.playStart(), false);
    }
    nextButton("<<");
    if (button("<<", "Previous edit point (Up)"))
        vm.seek(previousEditPoint(vm.timeline.editPoints(), vm.playhead), false);
    nextButton("<");
    if (button("<", "Back one frame (Left, Shift = 10)")) {
        vm.stopPlayback();
        vm.seek(vm.playhead - 1, false);
    }
    // Chosen before nextButton because the width to reserve depends on the label. A negative
    // speed, which is reverse playback, shows as "Pause <".
    const char* playLabel = !vm.playback.playing ? " Play " : (vm.playback.playSpeed < 0 ? "Pause <" : "Pause");
    nextButton(playLabel);
    if (toggle(playLabel, vm.playback.playing,
               "Play / pause (Space).  J / K / L = reverse / stop / forward (press repeatedly to speed up)")) {
        if (vm.playback.playing) vm.stopPlayback();
        else vm.setPlaySpeed(1);
    }
    nextButton("Stop");
    if (button("Stop", "Stop and return to start of range")) {
        vm.stopPlayback();
        vm.seek(vm.playStart(), false);
    }
    nextButton(">");
    if (button(">", "Forward one frame (Right, Shift = 10)")) {
        vm.stopPlayback();
        vm.seek(vm.playhead + 1, false);
    }
    nextButton(">>");
    if (button(">>", "Next edit point (Down)"))
        vm.seek(nextEditPoint(vm.timeline.editPoints(), vm.playhead, duration), false);
    nextButton(">|");
    if (button(">|", "Go to end (End)")) {
        vm.stopPlayback();
        // playEnd is one past the last frame: with playEnd at 250 this seeks to 249. The max keeps
        // an empty range at frame 0 instead of -1.
        vm.seek(std::max<int64_t>(0, vm.playEnd() - 1), false);
    }
}

// The timecode field shows the playhead until it is edited; Enter jumps.
void timecodeField(VideoMode& vm, double fps, int64_t duration) {
    nextControl(120);
    // timecodeEditing was set in the previous frame, after the field was drawn. While it is true
    // the buffer belongs to the user; refilling it then would overwrite the typing with the
    // playhead's time.
    if (!vm.timelineWindow.timecodeEditing)
        std::snprintf(vm.timelineWindow.timecodeBuf, sizeof vm.timelineWindow.timecodeBuf, "%s",
                      formatTimecode(vm.playhead, fps).c_str());
    ImGui::SetNextItemWidth(120);
    ImGui::PushStyleColor(ImGuiCol_Text, kTimecodeText);
    // True only on Enter. Leaving the field in another way makes it inactive, and the next frame
    // replaces the typed text with the playhead again.
    const bool entered = ImGui::InputText("##tc", vm.timelineWindow.timecodeBuf, sizeof vm.timelineWindow.timecodeBuf,
                                          ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopStyleColor();
    itemTooltip("Jump to time: 00:01:12:05, 1:12:05, 250 (frame), 12.5s, +10 / -10 (frames)");
    vm.timelineWindow.timecodeEditing = ImGui::IsItemActive();
    if (entered) {
        int64_t frame = 0;
        // The playhead goes in as the base for relative entries: at frame 100, +10 means 110.
        // Playback and playhead stay as they are when the text cannot be read.
        if (parseTimecode(vm.timelineWindow.timecodeBuf, fps, vm.playhead, frame)) {
            vm.stopPlayback();
            vm.seek(frame, false);
            vm.statusText = "Jumped to " + formatTimecode(frame, fps);
        } else {
            vm.statusText = "Could not read that time";
        }
        // Cleared after a failed entry too, so the next frame shows the playhead instead of the
        // rejected text.
        vm.timelineWindow.timecodeEditing = false;
    }
    char position[96];
    std::snprintf(position, sizeof position, "/ %s  f%lld", formatTimecode(duration, fps).c_str(),
                  static_cast<long long>(vm.playhead));
    nextControl(textWidth(position));
    ImGui::TextDisabled("%s", position);
}

// The play range.
void playRange(VideoMode& vm) {
    nextButton("Loop");
    if (toggle("Loop", vm.playback.loopPlayback, "Loop playback")) vm.playback.loopPlayback = !vm.playback.loopPlayback;
    nextButton("In/Out");
    if (toggle("In/Out", vm.playback.playInOut, "Play only the In/Out range"))
        vm.playback.playInOut = !vm.playback.playInOut;
    nextButton("I");
    if (button("I", "Set In point (I)")) markIn(vm.timeline, vm.playhead);
    nextButton("O");
    if (button("O", "Set Out point (O)")) markOut(vm.timeline, vm.playhead);
    nextButton("x##clrio");
    // -1 means "not set" for both points; rescaleFps relies on this and leaves negative values
    // alone.
    if (button("x##clrio", "Clear In/Out")) vm.timeline.in = vm.timeline.out = -1;
    if (vm.playback.playing && vm.playback.playSpeed != 1) {
        char speed[16];
        // The plus flag prints the sign for forward speeds too: 2 gives "+2x" and -1 gives "-1x".
        // Normal speed shows nothing.
        std::snprintf(speed, sizeof speed, "%+dx", vm.playback.playSpeed);
        nextControl(textWidth(speed));
        ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.3f, 1.0f), "%s", speed);
    }
}

// Tools and timeline commands.
void toolsAndCommands(VideoMode& vm) {
    nextButton("Select");
    if (toggle("Select", vm.timelineWindow.tool == 0, "Select / move / trim clips (V)")) vm.timelineWindow.tool = 0;
    nextButton("Blade");
    if (toggle("Blade", vm.timelineWindow.tool == 1, "Click a clip to cut it (B)")) vm.timelineWindow.tool = 1;
    nextButton("Cut");
    if (button("Cut", "Cut clips at the playhead (Ctrl+B). Only selected clips if any are selected")) {
        // The snapshot stays in the history even when nothing was cut.
        vm.pushUndo();
        // The third argument is true when something is selected and limits the cut to the
        // selection; with an empty selection all clips under the playhead are candidates.
        if (!vm.timeline.splitClipsAt(vm.playhead, -1, !vm.selection.empty(), vm.selection))
            vm.statusText = "Nothing under the playhead to cut";
    }
    nextButton("Delete");
    if (button("Delete", "Delete selected clips, leave a gap (Delete)")) vm.deleteSelection(false);
    nextButton("Ripple");
    if (button("Ripple", "Delete selected clips and close the gap (Shift+Delete)")) vm.deleteSelection(true);
    nextButton("+ Adjustment");
    if (button("+ Adjustment", "Add an adjustment layer: its grade affects all tracks below it,\n"
                               "or only the tracks you link to it (drag a track's link node onto it)"))
        vm.addAdjustmentLayer();
    nextButton("Transitions");
    if (button("Transitions", "Transition library: drag one onto a seam (a cut on one layer, or clips that touch / "
                              "overlap on two layers),\nor add it to the selected clip"))
        vm.inspectorState.inspectorTabRequest = 4;
    nextButton("+ Graphics");
    vm.drawGraphicsMenu();
    nextButton("+ Caption");
    if (button("+ Caption", "Add a caption at the playhead (on the selected caption layer, or the first one)"))
        vm.addCaptionAt(vm.playhead, -1, "New caption");
    nextButton("Captions");
    // The click merely opens the popup. BeginPopup has to run in every frame, outside this if, and
    // with the same name, or the menu would vanish after one frame.
    if (button("Captions", "Subtitles: import .srt / .vtt, style editor, export .srt")) ImGui::OpenPopup("##capmenu");
    if (ImGui::BeginPopup("##capmenu")) {
        if (ImGui::MenuItem("Import subtitles (.srt / .vtt)...")) vm.openSubtitleDialog(-1);
        if (ImGui::MenuItem("Speech to text (recognise the spoken words)...")) vm.showTranscribe = true;
        if (ImGui::MenuItem("Caption style editor...")) vm.captionWindows.captionStyleOpen = true;
        // A negative result means there is no caption layer to export, and the menu item is greyed
        // out.
        const int32_t layer = captionExportTrack(vm.timeline, vm.selectedTrackId);
        if (ImGui::MenuItem("Export captions as .srt...", nullptr, false, layer >= 0)) vm.exportSubtitles(layer);
        ImGui::EndPopup();
    }
    nextButton("Marker");
    if (button("Marker", "Add marker at playhead (M)")) appendMarker(vm.timeline, vm.playhead);
}

// Editor settings: written to the settings file on every change.
void editorSettings(VideoMode& vm, double fps) {
    nextButton("Magnet", 70);
    if (toggle("Magnet", vm.timelineWindow.magnet, "Snap to clip edges, playhead, markers, In/Out (S)")) {
        // Flipped before saving, so that the file receives the new value. The other settings in
        // this bar keep the same order.
        vm.timelineWindow.magnet = !vm.timelineWindow.magnet;
        vm.saveSettings();
    }
    nextControl(92);
    // The setting is stored as a number of frames, not as a list entry. The entry is worked out
    // from it in every frame with the current rate, and a choice is turned back into frames the
    // same way.
    const int gridEntry = gridEntryForFrames(vm.timelineWindow.gridFrames, fps);
    ImGui::SetNextItemWidth(92);
    if (ImGui::BeginCombo("##grid", gridEntryLabel(gridEntry))) {
        for (int i = 0; i < kGridEntryCount; ++i)
            if (ImGui::Selectable(gridEntryLabel(i), i == gridEntry)) {
                vm.timelineWindow.gridFrames = gridFramesForEntry(i, fps);
                vm.saveSettings();
            }
        ImGui::EndCombo();
    }
    itemTooltip("Magnet grid: when nothing is near, snap to multiples of this");
    nextButton("Safe areas", 150);
    if (toggle("Safe areas", vm.guides.showSafe, "Show the safe areas / frame guides chosen in the Layout tab")) {
        vm.guides.showSafe = !vm.guides.showSafe;
        vm.saveSettings();
    }
    nextButton("Snap");
    if (toggle("Snap", vm.guides.snap,
               "Smart magnet when dragging layers in the viewer (hold Ctrl to move freely). Settings: Layout tab")) {
        vm.guides.snap = !vm.guides.snap;
        vm.saveSettings();
    }
    nextButton("Layout");
    if (button("Layout", "Safe areas, margins, guides, magnet, distances, align"))
        vm.inspectorState.inspectorTabRequest = 12;
}

// The view of the track area.
void trackAreaView(VideoMode& vm, int64_t duration) {
    nextControl(90, 90);
    float zoomValue = zoomSliderValue(vm.timelineWindow.zoomPxPerFrame);
    ImGui::SetNextItemWidth(90);
    // Kept from before the slider runs, since the click that starts a double click may already
    // have moved zoomValue.
    const float zoomBefore = zoomValue;
    bool zoomMoved = ImGui::SliderFloat("##zoom", &zoomValue, kZoomSliderMin, kZoomSliderMax, "zoom");
    // Unlike ||, |= evaluates its right side even when the slider has moved, so the typed entry
    // gets its call in every frame.
    zoomMoved |= typeNumberOnDoubleClick(zoomValue, zoomBefore);
    // Written back only after a change. Otherwise the zoom set by the wheel would pass through the
    // slider's conversion in every frame and could be altered by it.
    if (zoomMoved) vm.timelineWindow.zoomPxPerFrame = zoomForSliderValue(zoomValue);
    itemTooltip("Timeline zoom (mouse wheel over the tracks)");
    nextButton("Fit");
    if (button("Fit", "Zoom to fit the whole timeline")) {
        // The lanes where clips are drawn, as the track area laid them out
        // last frame: the headers and the inspector take the rest of the line.
        vm.timelineWindow.zoomPxPerFrame = fitZoom(vm.timelineWindow.trackView.laneW, duration);
        // The fitted timeline starts at the left edge; a scroll left from the old zoom would push
        // its beginning out of view.
        vm.timelineWindow.scroll = 0;
    }
}

// The preview and its sound.
void previewAndSound(VideoMode& vm) {
    nextControl(84, 90);
    static const char* const kPreviewSizes[] = {"Full res", "1/2 res", "1/4 res"};
    // Divisors 1, 2 and 4 map to entries 0, 1 and 2, and any other stored value shows as "1/2
    // res". The shift below goes the other way: entry 2 gives 1 << 2 = 4.
    const int previewEntry = vm.playback.previewDiv == 1 ? 0 : (vm.playback.previewDiv == 4 ? 2 : 1);
    ImGui::SetNextItemWidth(84);
    if (ImGui::BeginCombo("##prev", kPreviewSizes[previewEntry])) {
        for (int i = 0; i < 3; ++i)
            if (ImGui::Selectable(kPreviewSizes[i], i == previewEntry)) {
                vm.playback.previewDiv = 1 << i;
                vm.playback.previewDirty = true;
                vm.saveSettings();
            }
        ImGui::EndCombo();
    }
    itemTooltip("Preview resolution (export always renders at full quality)");
    nextButton("Sound", 70);
    if (toggle("Sound", vm.audioPreview, "Play audio during playback (normal forward speed)")) {
        vm.audioPreview = !vm.audioPreview;
        vm.saveSettings();
    }
    if (vm.audioPreview && vm.audio.playing.load()) {
        nextControl(10);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float h = ImGui::GetFrameHeight();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Each level is read once, so the height and the colour of a bar come from the same value
        // even if the audio side updates it meanwhile.
        const float levels[2] = {vm.audio.meterLeft.load(), vm.audio.meterRight.load()};
        for (int i = 0; i < 2; ++i) {
            const float x0 = at.x + 5.0f * i, x1 = x0 + 4.0f;
            dl->AddRectFilled(ImVec2(x0, at.y + 1), ImVec2(x1, at.y + h - 1), kMeterBackground);
            dl->AddRectFilled(ImVec2(x0, meterFillTop(at.y, h, levels[i])), ImVec2(x1, at.y + h - 1),
                              meterFillColour(levels[i]));
        }
        // Shapes added to the draw list take no space in the layout. The Dummy reserves the 10
        // pixels asked for above, which hold two bars of 4 with a gap of 1.
        ImGui::Dummy(ImVec2(10, h));
    }
    nextButton("Import...", 80);
    if (button("Import...", "Add video, image, audio and subtitle files to the timeline")) vm.openImportDialog();
    nextButton("Export...", 80);
    if (ImGui::Button("Export...")) vm.showExportDialog = true;
}

// What the grading sidebar edits.
void sidebarTargetAndStatus(VideoMode& vm) {
    nextControl(textWidth("Sidebar edits:"), 260);
    ImGui::TextDisabled("Sidebar edits:");
    nextButton("Selected clip");
    // Clip grading needs both a clip and gradeMaster off. With no clip chosen "Whole timeline" is
    // lit even if gradeMaster is false, and pressing "Selected clip" then takes effect once there
    // is a clip.
    const bool clipGraded = !vm.gradeMaster && vm.gradeClipId != 0;
    if (toggle("Selected clip", clipGraded, "The sidebar grades only the selected clip / adjustment layer"))
        vm.gradeMaster = false;
    nextButton("Whole timeline");
    if (toggle("Whole timeline", !clipGraded,
               "The sidebar grades everything (master grade, applied on top of all clips)"))
        vm.gradeMaster = true;
    const std::string target = vm.gradeTargetLabel();
    nextControl(textWidth(target.c_str()));
    const ImVec4 targetColour = vm.gradeClipId != 0 ? ImVec4(0.4f, 0.8f, 1.0f, 1.0f) : ImVec4(1.0f, 0.75f, 0.3f, 1.0f);
    ImGui::TextColored(targetColour, "%s", target.c_str());

    // Drawn last, so a message that comes, goes or changes length does not move the controls.
    if (!vm.statusText.empty()) {
        nextControl(textWidth(vm.statusText.c_str()), 200);
        // Passed through "%s" because the message can contain names with a percent sign, which
        // would otherwise be read as a format.
        ImGui::TextDisabled("%s", vm.statusText.c_str());
    }
}

}  // namespace

// The order of the calls is the order on screen: each group after the first continues the line its
// predecessor left. The rate and duration are read once beforehand, so when a command lengthens
// the timeline, "Fit" and the duration shown follow in the next frame.
void VideoMode::drawTransport() {
    const double fps = timeline.fps();
    const int64_t duration = timeline.duration();

    playbackButtons(*this, duration);
    timecodeField(*this, fps, duration);
    playRange(*this);
    toolsAndCommands(*this);
    editorSettings(*this, fps);
    trackAreaView(*this, duration);
    previewAndSound(*this);
    sidebarTargetAndStatus(*this);
}
