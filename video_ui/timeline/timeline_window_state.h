// What the timeline window holds between frames, kept for the run, shared by
// every composition shown and never written to a file: the right press's
// findings, the track area's scroll, tool, zoom and snapping, the clip and
// header drags, the clip clipboard, the rename field, the link drag with its
// rope and flash, what the last frame laid out, and the tool bar's timecode
// field.
#pragma once

#include <cstdint>
#include <vector>

#include "imgui.h"
#include "timeline/timeline.h"
#include "video_ui/timeline/clip_drag.h"
#include "video_ui/timeline/track_geometry.h"

struct TimelineWindow {
    // What the right press found: the clip under the mouse, the seam
    // "Add transition here" offers, the frame (at least 0) and track index.
    int menuClip = 0;
    int menuTransA = 0, menuTransB = 0;
    int64_t menuFrame = 0;
    int menuTrackIndex = -1;
    int menuTrack = 0;  // layer the track, pin or socket menu is about

    float scroll = 0;           // horizontal scroll, pixels
    float scrollY = 0;          // vertical scroll of the rows, pixels
    int64_t lastPlayhead = -1;  // playhead seen at the previous frame
    int tool = 0;               // 0 Select, 1 Blade
    // The zoom and the snapping of the track area.
    bool magnet = true;
    int gridFrames = 0;  // snapping grid in frames, used from 2 up
    float snapReachPx = 10;
    float zoomPxPerFrame = 4;
    // Drag state of the track area, read by its drawing.
    int dragMode = 0;  // 0 none, 1 scrub, 2 move, 3 trim start, 4 trim end, 7 reorder
    int dragClip = 0;
    bool dragMoved = false;
    int64_t snapMark = -1;    // frame of the snap line, -1 none
    int dragStartTrack = -1;  // track index under the mouse at the press
    int64_t dragGrab = 0;     // frame under the mouse at the press minus the clip start
    int64_t dragOrigStart = 0;
    Timeline dragSnapshot;  // the timeline as it was at the press
    int ctrlClickClip = 0;  // selected clip Ctrl-pressed: deselected by a release without a drag
    ReorderPreview reorderPreview;
    // The clip clipboard: kept for the run across compositions, emptied by a
    // new project, never saved.
    std::vector<ClipboardClip> clipClipboard;
    std::vector<Transition> clipboardTransitions;  // those between two copied clips
    int64_t clipboardStart = 0;                    // earliest start of the copied clips
    int clipboardComp = 0;                         // the composition they were copied from

    // The track headers: the header reorder drag and the rename in place.
    int trackDrag = 0;          // track whose header is dragged, 0 none
    float trackDragPressY = 0;  // mouse y when the press on a header began
    int renameTrack = 0;        // layer whose name is edited in place, 0 none
    char renameBuf[128] = {};
    bool renameFocus = false;  // the rename field takes the keyboard at its next draw
    // The link drag and its rope, advanced once a frame and drawn with an
    // alpha that fades a released rope.
    int linkDragTrack = 0;           // layer whose link is dragged, 0 none
    int linkDragFrom = 0;            // the adjustment layer the dragged link came from, 0 none
    std::vector<ImVec2> ropePoints;  // screen pixels; 23 while a rope is live
    std::vector<ImVec2> ropePrev;    // the points one step earlier
    float ropeLength = 0;            // rest length of the whole rope, pixels
    float ropeRelease = 0;           // fade of a released rope, 1 down to 0
    uint32_t ropeColour = 0xFF50C8FF;
    int linkFlashTrack = 0;  // layer whose link plays the flash ring
    float linkFlash = 0;     // flash amount, 1 down to 0

    // What the last frame of the track area laid out and counted: its
    // geometry, whether the lanes were hovered (also while another item is
    // active), and the waveform peak values asked for.
    TrackGeometry trackView;
    bool lanesHovered = false;
    int64_t waveformPeakQueries = 0;
    std::vector<int64_t> keyFrameScratch;  // one clip's key frames while its block is drawn
    // The tool bar.
    char timecodeBuf[48] = {};
    bool timecodeEditing = false;
    bool timelineHovered = false;  // the window or one of its children, this frame
};
