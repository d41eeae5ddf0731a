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

float buttonWidth(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

float textWidth(const char* text) { return ImGui::CalcTextSize(text).x; }

// The next control, `width` wide, on the same line; on a new one when less
// than `wrapBelow` pixels are left, or when the control would not fit in
// what is left (a control cut off at the window's edge cannot be used).
void nextControl(float width, float wrapBelow = 0) {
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

bool toggle(const char* label, bool on, const char* tip) {
    if (on) ImGui::PushStyleColor(ImGuiCol_Button, kToggleOn);
    const bool pressed = ImGui::Button(label);
    if (on) ImGui::PopStyleColor();
    if (tip) itemTooltip(tip);
    return pressed;
}

}  // namespace

void VideoMode::drawTransport() {
    const double fps = timeline.fps();
    const int64_t duration = timeline.duration();

    // Playback and the playhead.
    if (button("|<", "Go to start (Home)")) {
        stopPlayback();
        seek(playStart(), false);
    }
    nextButton("<<");
    if (button("<<", "Previous edit point (Up)")) seek(previousEditPoint(timeline.editPoints(), playhead), false);
    nextButton("<");
    if (button("<", "Back one frame (Left, Shift = 10)")) {
        stopPlayback();
        seek(playhead - 1, false);
    }
    const char* playLabel = !playing ? " Play " : (playSpeed < 0 ? "Pause <" : "Pause");
    nextButton(playLabel);
    if (toggle(playLabel, playing,
               "Play / pause (Space).  J / K / L = reverse / stop / forward (press repeatedly to speed up)")) {
        if (playing) stopPlayback();
        else setPlaySpeed(1);
    }
    nextButton("Stop");
    if (button("Stop", "Stop and return to start of range")) {
        stopPlayback();
        seek(playStart(), false);
    }
    nextButton(">");
    if (button(">", "Forward one frame (Right, Shift = 10)")) {
        stopPlayback();
        seek(playhead + 1, false);
    }
    nextButton(">>");
    if (button(">>", "Next edit point (Down)")) seek(nextEditPoint(timeline.editPoints(), playhead, duration), false);
    nextButton(">|");
    if (button(">|", "Go to end (End)")) {
        stopPlayback();
        seek(std::max<int64_t>(0, playEnd() - 1), false);
    }

    // The timecode field shows the playhead until it is edited; Enter jumps.
    nextControl(120);
    if (!timelineWindow.timecodeEditing)
        std::snprintf(timelineWindow.timecodeBuf, sizeof timelineWindow.timecodeBuf, "%s",
                      formatTimecode(playhead, fps).c_str());
    ImGui::SetNextItemWidth(120);
    ImGui::PushStyleColor(ImGuiCol_Text, kTimecodeText);
    const bool entered = ImGui::InputText("##tc", timelineWindow.timecodeBuf, sizeof timelineWindow.timecodeBuf,
                                          ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopStyleColor();
    itemTooltip("Jump to time: 00:01:12:05, 1:12:05, 250 (frame), 12.5s, +10 / -10 (frames)");
    timelineWindow.timecodeEditing = ImGui::IsItemActive();
    if (entered) {
        int64_t frame = 0;
        if (parseTimecode(timelineWindow.timecodeBuf, fps, playhead, frame)) {
            stopPlayback();
            seek(frame, false);
            statusText = "Jumped to " + formatTimecode(frame, fps);
        } else {
            statusText = "Could not read that time";
        }
        timelineWindow.timecodeEditing = false;
    }
    char position[96];
    std::snprintf(position, sizeof position, "/ %s  f%lld", formatTimecode(duration, fps).c_str(),
                  static_cast<long long>(playhead));
    nextControl(textWidth(position));
    ImGui::TextDisabled("%s", position);

    // The play range.
    nextButton("Loop");
    if (toggle("Loop", loopPlayback, "Loop playback")) loopPlayback = !loopPlayback;
    nextButton("In/Out");
    if (toggle("In/Out", playInOut, "Play only the In/Out range")) playInOut = !playInOut;
    nextButton("I");
    if (button("I", "Set In point (I)")) markIn(timeline, playhead);
    nextButton("O");
    if (button("O", "Set Out point (O)")) markOut(timeline, playhead);
    nextButton("x##clrio");
    if (button("x##clrio", "Clear In/Out")) timeline.in = timeline.out = -1;
    if (playing && playSpeed != 1) {
        char speed[16];
        std::snprintf(speed, sizeof speed, "%+dx", playSpeed);
        nextControl(textWidth(speed));
        ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.3f, 1.0f), "%s", speed);
    }

    // Tools and timeline commands.
    nextButton("Select");
    if (toggle("Select", timelineWindow.tool == 0, "Select / move / trim clips (V)")) timelineWindow.tool = 0;
    nextButton("Blade");
    if (toggle("Blade", timelineWindow.tool == 1, "Click a clip to cut it (B)")) timelineWindow.tool = 1;
    nextButton("Cut");
    if (button("Cut", "Cut clips at the playhead (Ctrl+B). Only selected clips if any are selected")) {
        // The snapshot stays in the history even when nothing was cut.
        pushUndo();
        if (!timeline.splitClipsAt(playhead, -1, !selection.empty(), selection))
            statusText = "Nothing under the playhead to cut";
    }
    nextButton("Delete");
    if (button("Delete", "Delete selected clips, leave a gap (Delete)")) deleteSelection(false);
    nextButton("Ripple");
    if (button("Ripple", "Delete selected clips and close the gap (Shift+Delete)")) deleteSelection(true);
    nextButton("+ Adjustment");
    if (button("+ Adjustment", "Add an adjustment layer: its grade affects all tracks below it,\n"
                               "or only the tracks you link to it (drag a track's link node onto it)"))
        addAdjustmentLayer();
    nextButton("Transitions");
    if (button("Transitions", "Transition library: drag one onto a seam (a cut on one layer, or clips that touch / "
                              "overlap on two layers),\nor add it to the selected clip"))
        inspectorTabRequest = 4;
    nextButton("+ Graphics");
    drawGraphicsMenu();
    nextButton("+ Caption");
    if (button("+ Caption", "Add a caption at the playhead (on the selected caption layer, or the first one)"))
        addCaptionAt(playhead, -1, "New caption");
    nextButton("Captions");
    if (button("Captions", "Subtitles: import .srt / .vtt, style editor, export .srt")) ImGui::OpenPopup("##capmenu");
    if (ImGui::BeginPopup("##capmenu")) {
        if (ImGui::MenuItem("Import subtitles (.srt / .vtt)...")) openSubtitleDialog(-1);
        if (ImGui::MenuItem("Speech to text (recognise the spoken words)...")) showTranscribe = true;
        if (ImGui::MenuItem("Caption style editor...")) captionWindows.captionStyleOpen = true;
        const int32_t layer = captionExportTrack(timeline, selectedTrackId);
        if (ImGui::MenuItem("Export captions as .srt...", nullptr, false, layer >= 0)) exportSubtitles(layer);
        ImGui::EndPopup();
    }
    nextButton("Marker");
    if (button("Marker", "Add marker at playhead (M)")) appendMarker(timeline, playhead);

    // Editor settings: written to the settings file on every change.
    nextButton("Magnet", 70);
    if (toggle("Magnet", magnet, "Snap to clip edges, playhead, markers, In/Out (S)")) {
        magnet = !magnet;
        saveSettings();
    }
    nextControl(92);
    const int gridEntry = gridEntryForFrames(gridFrames, fps);
    ImGui::SetNextItemWidth(92);
    if (ImGui::BeginCombo("##grid", gridEntryLabel(gridEntry))) {
        for (int i = 0; i < kGridEntryCount; ++i)
            if (ImGui::Selectable(gridEntryLabel(i), i == gridEntry)) {
                gridFrames = gridFramesForEntry(i, fps);
                saveSettings();
            }
        ImGui::EndCombo();
    }
    itemTooltip("Magnet grid: when nothing is near, snap to multiples of this");
    nextButton("Safe areas", 150);
    if (toggle("Safe areas", guides.showSafe, "Show the safe areas / frame guides chosen in the Layout tab")) {
        guides.showSafe = !guides.showSafe;
        saveSettings();
    }
    nextButton("Snap");
    if (toggle("Snap", guides.snap,
               "Smart magnet when dragging layers in the viewer (hold Ctrl to move freely). Settings: Layout tab")) {
        guides.snap = !guides.snap;
        saveSettings();
    }
    nextButton("Layout");
    if (button("Layout", "Safe areas, margins, guides, magnet, distances, align")) inspectorTabRequest = 12;

    // The view of the track area.
    nextControl(90, 90);
    float zoomValue = zoomSliderValue(zoomPxPerFrame);
    ImGui::SetNextItemWidth(90);
    const float zoomBefore = zoomValue;
    bool zoomMoved = ImGui::SliderFloat("##zoom", &zoomValue, kZoomSliderMin, kZoomSliderMax, "zoom");
    zoomMoved |= typeNumberOnDoubleClick(zoomValue, zoomBefore);
    if (zoomMoved) zoomPxPerFrame = zoomForSliderValue(zoomValue);
    itemTooltip("Timeline zoom (mouse wheel over the tracks)");
    nextButton("Fit");
    if (button("Fit", "Zoom to fit the whole timeline")) {
        // The lanes where clips are drawn, as the track area laid them out
        // last frame: the headers and the inspector take the rest of the line.
        zoomPxPerFrame = fitZoom(timelineWindow.trackView.laneW, duration);
        timelineWindow.scroll = 0;
    }

    // The preview and its sound.
    nextControl(84, 90);
    static const char* const kPreviewSizes[] = {"Full res", "1/2 res", "1/4 res"};
    const int previewEntry = previewDiv == 1 ? 0 : (previewDiv == 4 ? 2 : 1);
    ImGui::SetNextItemWidth(84);
    if (ImGui::BeginCombo("##prev", kPreviewSizes[previewEntry])) {
        for (int i = 0; i < 3; ++i)
            if (ImGui::Selectable(kPreviewSizes[i], i == previewEntry)) {
                previewDiv = 1 << i;
                previewDirty = true;
                saveSettings();
            }
        ImGui::EndCombo();
    }
    itemTooltip("Preview resolution (export always renders at full quality)");
    nextButton("Sound", 70);
    if (toggle("Sound", audioPreview, "Play audio during playback (normal forward speed)")) {
        audioPreview = !audioPreview;
        saveSettings();
    }
    if (audioPreview && audio.playing.load()) {
        nextControl(10);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float h = ImGui::GetFrameHeight();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const float levels[2] = {audio.meterLeft.load(), audio.meterRight.load()};
        for (int i = 0; i < 2; ++i) {
            const float x0 = at.x + 5.0f * i, x1 = x0 + 4.0f;
            dl->AddRectFilled(ImVec2(x0, at.y + 1), ImVec2(x1, at.y + h - 1), kMeterBackground);
            dl->AddRectFilled(ImVec2(x0, meterFillTop(at.y, h, levels[i])), ImVec2(x1, at.y + h - 1),
                              meterFillColour(levels[i]));
        }
        ImGui::Dummy(ImVec2(10, h));
    }
    nextButton("Import...", 80);
    if (button("Import...", "Add video, image, audio and subtitle files to the timeline")) openImportDialog();
    nextButton("Export...", 80);
    if (ImGui::Button("Export...")) showExportDialog = true;

    // What the grading sidebar edits.
    nextControl(textWidth("Sidebar edits:"), 260);
    ImGui::TextDisabled("Sidebar edits:");
    nextButton("Selected clip");
    const bool clipGraded = !gradeMaster && gradeClipId != 0;
    if (toggle("Selected clip", clipGraded, "The sidebar grades only the selected clip / adjustment layer"))
        gradeMaster = false;
    nextButton("Whole timeline");
    if (toggle("Whole timeline", !clipGraded,
               "The sidebar grades everything (master grade, applied on top of all clips)"))
        gradeMaster = true;
    const std::string target = gradeTargetLabel();
    nextControl(textWidth(target.c_str()));
    const ImVec4 targetColour = gradeClipId != 0 ? ImVec4(0.4f, 0.8f, 1.0f, 1.0f) : ImVec4(1.0f, 0.75f, 0.3f, 1.0f);
    ImGui::TextColored(targetColour, "%s", target.c_str());

    if (!statusText.empty()) {
        nextControl(textWidth(statusText.c_str()), 200);
        ImGui::TextDisabled("%s", statusText.c_str());
    }
}
