// The track area of the timeline window: the ruler, the In/Out range and the
// markers, one row per track (stacked bottom-up) with its clip blocks, the
// transitions, the link highlight of the focused adjustment layer, the
// playhead, the blade line and the snap mark; then the navigation of
// track_navigation.cpp. Only what can be seen is drawn.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "timeline/keys/timecode.h"
#include "video_ui/timeline/clip_label.h"
#include "video_ui/timeline/link_colour.h"
#include "video_ui/video_mode.h"

namespace {

// Row backgrounds by track kind, even and odd track index.
constexpr ImU32 kRowColours[3][2] = {
    {0xFF212121, 0xFF1E1E1E},  // video
    {0xFF1E231C, 0xFF1C201A},  // audio
    {0xFF1B2226, 0xFF1A2024},  // captions
};

// Multiplies red, green and blue by the factor and makes the result opaque. Factors above 1
// brighten, so a channel is capped at 255 (200 at 1.45 would be 290) to keep it from spilling into
// its neighbour.
ImU32 scaledColour(uint32_t packed, float factor) {
    const auto channel = [&](int shift) {
        return std::min(255, static_cast<int>(static_cast<float>((packed >> shift) & 0xFF) * factor));
    };
    return IM_COL32(channel(0), channel(8), channel(16), 255);
}

// Replaces the colour's alpha and keeps its other channels. The alpha must lie in 0..255, as
// higher bits are lost in the shift.
ImU32 withAlpha(uint32_t packed, int alpha) { return (packed & 0x00FFFFFFu) | (static_cast<ImU32>(alpha) << 24); }

}  // namespace

void VideoMode::drawTracks(ImVec2 pos, ImVec2 size) {
    // 1. The geometry of this frame.
    const TrackGeometry g = trackGeometry(pos.x, pos.y, size.x, size.y, static_cast<int>(timeline.tracks.size()),
                                          timelineWindow.zoomPxPerFrame, timelineWindow.scroll, timelineWindow.scrollY);
    // The geometry's own vertical scroll is stored back, so that the state kept for the next frame
    // agrees with the rows drawn in this one. As g is fixed from here on, a scroll or zoom changed
    // by a later step moves the rows only at the next frame.
    timelineWindow.scrollY = g.scrollY;
    timelineWindow.trackView = g;
    timelineWindow.waveformPeakQueries = 0;

    // 2. The background of the whole region.
    ImGui::GetWindowDrawList()->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), 0xFF1A1A1A);

    // 3. The track headers of the rows in view, then the link pins over
    // them, clipped to the header column.
    ImGui::PushClipRect(ImVec2(g.x0, g.top), ImVec2(g.headerRight, g.bottom), true);
    // Headers only report that a menu is wanted. The request is collected over the loop and handed
    // on after the header clip rectangle has been popped.
    bool trackMenuAsked = false;
    for (int i = 0; i < static_cast<int>(timeline.tracks.size()); ++i)
        if (g.rowInView(i) && drawTrackHeader(i, ImVec2(g.x0, g.y0), g.headerRight, g.rowTop(i), g.rowH))
            trackMenuAsked = true;
    drawLinkPins(ImVec2(g.x0, g.y0), g.headerRight, g.lanesRight, g.top, g.rowH);
    ImGui::PopClipRect();

    // 4. The header reorder drag, the track menu and "+ Track".
    trackHeaderDrag(g);
    trackContextMenu(trackMenuAsked);
    addTrackButton(g);

    drawRuler(g);            // 5
    drawRangeAndMarkers(g);  // 6
    // This must come before the playhead lines, because it sets lanesHovered, which decides
    // whether the blade line is shown.
    placeLanesButton(g);     // 7, followed by the transition drop target
    transitionDropTarget(g);
    drawRows(g);             // 8
    drawRangeAndMarkerLines(g);
    // Drawn after the rows, whose opaque backgrounds would otherwise cover the lines.
    drawPlayheadLines(g);    // 9

    // 10 and 11: the presses in the lanes, then the clip-area context menu.
    runLanePress(g);
    clipAreaRightPress(g);
    clipAreaMenu();

    // 12. The running drag, then the edge auto-scroll and the playhead follow.
    runClipDrag(g);
    edgeScrollAndFollow(g);
    clipHover(g);        // 13
    applyWheel(g);       // 14
    drawScrollBars(g);   // 15, with the follow while playing
}

// Draws the ruler's ticks and timecodes and catches the press that starts a scrub. The press only
// sets the drag mode and stops playback; the playhead is not moved here.
void VideoMode::drawRuler(const TrackGeometry& g) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(g.headerRight, g.y0), ImVec2(g.lanesRight, g.top), 0xFF242424);
    ImGui::SetCursorScreenPos(ImVec2(g.headerRight, g.y0));
    // ImGui asserts on an invisible button of zero size, so very narrow lanes still get one pixel.
    ImGui::InvisibleButton("##ruler", ImVec2(std::max(g.laneW, 1.0f), kRulerHeight));
    if (ImGui::IsItemActivated()) {
        timelineWindow.dragMode = 1;
        stopPlayback();
    }

    const double fps = timeline.fps();
    const RulerSteps steps = rulerSteps(timeline.frameRate, g.zoom);
    int64_t first = 0, last = 0;
    visibleFrames(g.scroll, g.zoom, g.laneW, first, last);
    // Keeps a tick or timecode near the edge from running over the header column.
    dl->PushClipRect(ImVec2(g.headerRight, g.y0), ImVec2(g.lanesRight, g.top), true);
    // Going one frame beyond the last visible one lets a tick at the right edge still show. With
    // steps of 5 and 25, frame 50 gets the 9 px tick and a timecode, while frame 55 gets only the
    // 4 px tick.
    for (int64_t f = firstTick(first, steps.minor); f <= last + 1; f += steps.minor) {
        const float x = g.x(f);
        const bool major = f % steps.major == 0;
        dl->AddLine(ImVec2(x, g.top - (major ? 9.0f : 4.0f)), ImVec2(x, g.top), 0xFF787878, 1.0f);
        if (major) dl->AddText(ImVec2(x + 3, g.y0 + 2), 0xFF969696, formatTimecode(f, fps).c_str());
    }
    dl->PopClipRect();
}

void VideoMode::drawRangeAndMarkers(const TrackGeometry& g) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (timeline.in >= 0 || timeline.out >= 0) {
        // One end is enough to show a range. A missing In counts as frame 0 and a missing Out as
        // the end of the timeline, at least frame 1: In 30 without an Out on a timeline 200 frames
        // long shades 30 to 200.
        const int64_t from = std::max<int64_t>(timeline.in, 0);
        const int64_t to = timeline.out >= 0 ? timeline.out : std::max<int64_t>(timelineLength(timeline), 1);
        const float xa = std::max(g.x(from), g.headerRight);
        const float xb = std::min(g.x(to), g.lanesRight);
        // A range wholly outside the lanes shades nothing (the rectangle
        // would turn over and cover the header column instead).
        if (xb > xa) dl->AddRectFilled(ImVec2(xa, g.y0), ImVec2(xb, g.top), 0x46FE620F);
    }

    // The flag keeps the marker tooltips working while an item is held.
    const bool windowHovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    for (size_t i = 0; i < timeline.markers.size(); ++i) {
        const Marker& marker = timeline.markers[i];
        const float mx = g.x(marker.f);
        // The margin of 10 px exceeds the triangle's half width of 5, so a marker is skipped only
        // once its whole triangle is outside the lanes.
        if (mx < g.headerRight - 10 || mx > g.lanesRight + 10) continue;
        dl->AddTriangleFilled(ImVec2(mx - 5, g.y0 + 1), ImVec2(mx + 5, g.y0 + 1), ImVec2(mx, g.y0 + 10),
                              withAlpha(marker.color, 255));
        // The last argument turns off clipping of the test rectangle to the current clip
        // rectangle.
        if (windowHovered && ImGui::IsMouseHoveringRect(ImVec2(mx - 5, g.y0), ImVec2(mx + 5, g.y0 + 12), false)) {
            ImGui::SetTooltip("%s  %s\n(right-click to delete)", marker.name.c_str(),
                              formatTimecode(marker.f, timeline.fps()).c_str());
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
                // Markers are notes, not edits: removed without an undo step.
                timeline.markers.erase(timeline.markers.begin() + static_cast<std::ptrdiff_t>(i));
                // The erase leaves the reference to this marker invalid and moves the later ones
                // down, so the loop has to end here. The flags after it are missing for this one
                // frame.
                break;
            }
        }
    }
}

// The range's shading and the markers' lines over the rows: the row
// backgrounds are opaque, so drawn before them these would never be seen.
void VideoMode::drawRangeAndMarkerLines(const TrackGeometry& g) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(ImVec2(g.headerRight, g.top), ImVec2(g.lanesRight, g.bottom), true);
    if (timeline.in >= 0 || timeline.out >= 0) {
        const int64_t from = std::max<int64_t>(timeline.in, 0);
        const int64_t to = timeline.out >= 0 ? timeline.out : std::max<int64_t>(timelineLength(timeline), 1);
        const float xa = std::max(g.x(from), g.headerRight);
        const float xb = std::min(g.x(to), g.lanesRight);
        // The same span as in the ruler, but at an alpha of about 7 %, so that the clips beneath
        // stay readable.
        if (xb > xa) dl->AddRectFilled(ImVec2(xa, g.top), ImVec2(xb, g.bottom), 0x12FE620F);
    }
    for (const Marker& marker : timeline.markers) {
        const float mx = g.x(marker.f);
        if (mx < g.headerRight - 10 || mx > g.lanesRight + 10) continue;
        dl->AddLine(ImVec2(mx, g.top), ImVec2(mx, g.bottom), withAlpha(marker.color, 70), 1.0f);
    }
    dl->PopClipRect();
}

// Covers the lanes with a single invisible button for the left and right mouse buttons. Clip
// blocks are plain drawing and no items of their own, so a press on a clip lands on this button
// and the clip has to be found from the mouse position.
void VideoMode::placeLanesButton(const TrackGeometry& g) {
    ImGui::SetCursorScreenPos(ImVec2(g.headerRight, g.top));
    ImGui::InvisibleButton("##clips", ImVec2(std::max(g.laneW, 1.0f), std::max(g.bottom - g.top, 1.0f)),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    timelineWindow.lanesHovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

// Draws the rows in view with the clips that reach the lanes, then the transitions, and last the
// link highlight.
void VideoMode::drawRows(const TrackGeometry& g) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int adjustment = focusedAdjustmentLayer();
    dl->PushClipRect(ImVec2(g.headerRight, g.top), ImVec2(g.lanesRight, g.bottom), true);
    for (int i = 0; i < static_cast<int>(timeline.tracks.size()); ++i) {
        if (!g.rowInView(i)) continue;
        const Track& track = timeline.tracks[static_cast<size_t>(i)];
        const float y = g.rowTop(i);
        // The kind is an index into a table of three colour pairs, so a value outside 0..2 takes
        // the nearest pair instead of reading beyond the table.
        const int kind = std::clamp(track.kind, 0, 2);
        // The rectangle is one pixel shorter than the row, which leaves a dark line between rows.
        dl->AddRectFilled(ImVec2(g.headerRight, y), ImVec2(g.lanesRight, y + g.rowH - 1), kRowColours[kind][i % 2]);
        if (selectedTrackId != 0 && track.id == selectedTrackId)
            dl->AddRectFilled(ImVec2(g.headerRight, y), ImVec2(g.lanesRight, y + g.rowH - 1), 0x1CDC7846);
        // The clips are sorted and never overlap, so their ends rise too: the
        // first one reaching the lanes is found by halving, and the walk ends
        // at the first one starting past them.
        const auto firstSeen = std::partition_point(track.clips.begin(), track.clips.end(), [&](const Clip& c) {
            // With clips ending at frames 60, 90 and 140 and the lanes starting at frame 100, the
            // search lands on the third. A clip ending exactly on the edge is still included.
            return g.xExact(static_cast<double>(c.start + c.length)) < g.headerRight;
        });
        for (auto it = firstSeen; it != track.clips.end(); ++it) {
            if (g.xExact(static_cast<double>(it->start)) > g.lanesRight) break;
            drawClipBlock(dl, g, track, *it, y);
        }
    }
    // Transitions wait until the rows are finished, because one may join clips on two tracks and a
    // row drawn later would cover part of it.
    drawTransitions(g);
    drawTransitionDropPreview(g);
    dl->PopClipRect();
    // Called after the pop because it also marks the header column, which the lanes' clip
    // rectangle would cut off.
    drawLinkHighlight(g, adjustment);
}

// Paints one block from back to front: body, adjustment strokes, waveform, border, fades, label
// and key frames. Its edges may lie far outside the lanes; the clip rectangle pushed by drawRows
// cuts the shapes, while the loops over strokes and sound limit themselves to what can be seen.
void VideoMode::drawClipBlock(ImDrawList* dl, const TrackGeometry& g, const Track& track, const Clip& clip,
                              float y) {
    const float xs = g.x(clip.start), xe = g.x(clip.start + clip.length);
    const float rowH = g.rowH;
    const double fps = timeline.fps();

    // Brightness of the block. Hidden tracks dim unless they are audio, where only a muted track
    // or clip does so; the visible flag has no effect on audio.
    float b = 1.0f;
    if (!track.visible && track.kind != kTrackAudio)
        b = 0.45f;
    else if (track.kind == kTrackAudio && (track.mute || clip.muted))
        b = 0.5f;
    // During a reorder drag that has moved, the clip at its old place dims further, by
    // multiplication: on a hidden track it falls to about 0.2.
    if (timelineWindow.dragMode == 7 && timelineWindow.dragMoved && clip.id == timelineWindow.dragClip) b *= 0.45f;
    const bool selected = std::find(selection.begin(), selection.end(), clip.id) != selection.end();
    const float s = selected ? 1.45f : 1.0f;

    dl->AddRectFilled(ImVec2(xs, y + 1), ImVec2(xe, y + rowH - 2), scaledColour(clip.color, b * s), 3.0f);

    if (clip.adjustment) {
        // 45-degree strokes 10 px apart; those wholly outside the lanes are
        // skipped rather than handed to the clipper.
        float u = xs - rowH;
        // Strokes to the left are skipped in whole steps of 10, so the pattern stays fixed to the
        // clip while it scrolls. With xs = -1000, rows of 40 px and lanes from 200, u goes from
        // -1040 to 160; that stroke ends at 197 and the next, at 170, is the first to reach the
        // lanes.
        const float firstVisible = g.headerRight - rowH + 3;
        if (u < firstVisible) u += std::floor((firstVisible - u) / 10.0f) * 10.0f;
        const float uEnd = std::min(xe, g.lanesRight + 1);
        for (; u < uEnd; u += 10) {
            // Both ends are cut to the block, and the same offset from u is used for y, so a
            // shortened stroke keeps its 45 degrees and its place in the pattern.
            const float a = std::max(u, xs), e = std::min(u + rowH - 3, xe);
            dl->AddLine(ImVec2(a, y + 1 + a - u), ImVec2(e, y + 1 + e - u), 0x1CFFFFFF, 1.0f);
        }
    }

    if (clip.audio) {
        // Without a source the block is still drawn, just without a waveform.
        if (AudioSource* source = audioSourceFor(clip)) {
            const float cy = y + rowH * 0.5f + 5;
            const float amp = std::max((rowH - 24) * 0.5f, 4.0f);
            // Seconds of source sound under one pixel: at speed 2, zoom 4 and 25 fps a pixel
            // covers 2 / (4 * 25) = 0.02 s.
            const double dt = static_cast<double>(clip.speed) / (static_cast<double>(g.zoom) * fps);
            // Read once, so the loop has a fixed end. Only sound decoded so far is drawn, and the
            // waveform grows over the following frames.
            const double soundEnd = static_cast<double>(source->decodedFrames.load()) / kAudioRate;
            const ImU32 colour = IM_COL32(190, 255, 205, static_cast<int>(b * 210));
            const float pxEnd = std::min(xe, g.lanesRight);
            // One line per visible pixel column, so the cost depends on the width of the lanes and
            // not on the length of the clip.
            for (float px = std::max(xs, g.headerRight); px < pxEnd; px += 1) {
                // Time is measured from the clip's true left edge even when that is scrolled out
                // of view; measured from the first visible column, the waveform would slide
                // against the clip.
                const double t = static_cast<double>(px - xs) * dt + clip.srcIn;
                if (t >= soundEnd) break;
                // The peak is taken over the pixel's whole slice of time, so a short loud sound
                // still shows when zoomed out.
                const float p = source->peakBetween(t, t + dt);
                ++timelineWindow.waveformPeakQueries;
                // The half pixel on either side leaves a thin line where the sound is silent.
                dl->AddLine(ImVec2(px, cy - p * amp - 0.5f), ImVec2(px, cy + p * amp + 0.5f), colour, 1.0f);
            }
            if (!source->ready)
                dl->AddText(ImVec2(std::max(xs, g.headerRight) + 5, y + rowH - 17), 0x78FFFFFF, "reading audio...");
        }
    }

    if (selected)
        dl->AddRect(ImVec2(xs, y + 1), ImVec2(xe, y + rowH - 2), 0xE6FFFFFF, 3.0f, 0, 2.0f);
    else
        dl->AddRect(ImVec2(xs, y + 1), ImVec2(xe, y + rowH - 2), 0x78000000, 3.0f, 0, 1.0f);

    // The fade line climbs from the bottom corner to the top at the frame where the fade ends; the
    // fade-out mirrors it.
    if (clip.fadeIn > 0)
        dl->AddLine(ImVec2(xs, y + rowH - 3), ImVec2(g.x(clip.start + clip.fadeIn), y + 2), 0x8CFFFFFF, 1.0f);
    if (clip.fadeOut > 0)
        dl->AddLine(ImVec2(g.x(clip.start + clip.length - clip.fadeOut), y + 2), ImVec2(xe, y + rowH - 3), 0x8CFFFFFF,
                    1.0f);

    // The label, clipped to the visible block on the processor (no draw
    // command of its own per clip).
    const float lx = std::max(xs, g.headerRight);
    // The text starts at the block's edge or the lanes' edge, whichever is further right, so a
    // clip scrolled partly out to the left keeps its name in view.
    const ImVec4 clipRect(lx + 2, std::max(y, g.top), std::min(xe, g.lanesRight) - 2, std::min(y + rowH, g.bottom));
    // A block with 4 px or less in view has no room inside the 2 px insets, and the label strings
    // are then not built at all.
    if (clipRect.z > clipRect.x && clipRect.w > clipRect.y) {
        const std::string label = clipLabel(clip);
        // The text fades less than the block: its brightness stops at 0.6, an alpha of 153, to
        // stay legible on dimmed clips.
        const ImU32 textColour = IM_COL32(240, 240, 240, static_cast<int>(std::max(b, 0.6f) * 255));
        ImFont* font = ImGui::GetFont();
        const float fontSize = ImGui::GetFontSize();
        dl->AddText(font, fontSize, ImVec2(lx + 5, y + 4), textColour, label.c_str(), nullptr, 0.0f, &clipRect);
        if (!clip.audio) {
            const std::string length = formatTimecode(clip.length, fps);
            dl->AddText(font, fontSize, ImVec2(lx + 5, y + 19), 0xA0C8C8C8, length.c_str(), nullptr, 0.0f, &clipRect);
        }
    }

    // The buffer is shared by all clips, so it is emptied first; its memory is kept, which saves
    // an allocation per block.
    timelineWindow.keyFrameScratch.clear();
    clip.keyFrames(timelineWindow.keyFrameScratch);
    if (!timelineWindow.keyFrameScratch.empty()) {
        // std::unique removes only neighbouring duplicates, so the frames must be sorted first.
        // Several keys on one frame then give a single diamond.
        std::sort(timelineWindow.keyFrameScratch.begin(), timelineWindow.keyFrameScratch.end());
        timelineWindow.keyFrameScratch.erase(
            std::unique(timelineWindow.keyFrameScratch.begin(), timelineWindow.keyFrameScratch.end()),
            timelineWindow.keyFrameScratch.end());
        for (const int64_t k : timelineWindow.keyFrameScratch) {
            const float kx = g.x(clip.start + k);
            // Keys lying outside the block are left out.
            if (kx < xs || kx > xe) continue;
            dl->AddQuadFilled(ImVec2(kx, y + rowH - 10), ImVec2(kx + 4, y + rowH - 6), ImVec2(kx, y + rowH - 2),
                              ImVec2(kx - 4, y + rowH - 6), 0xDC50DCFF);
        }
    }
}

// Draws a box over the middle half of the row for each transition in view, or two joined boxes
// when its clips lie on different tracks.
void VideoMode::drawTransitions(const TrackGeometry& g) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (const Transition& t : timeline.transitions) {
        int64_t from = 0, to = 0;
        int32_t ta = -1, tb = -1;
        // A transition without a valid span is skipped; otherwise the call fills in its frames and
        // the two track indices used below.
        if (!timeline.transitionSpan(t, from, to, &ta, &tb)) continue;
        const float fx0 = g.x(from), fx1 = g.x(to);
        if (fx1 < g.headerRight || fx0 > g.lanesRight) continue;
        const bool selected = selectedTransition != 0 && t.id == selectedTransition;
        const ImU32 colour = selected ? 0xD23CC8FF : 0x82E6E6E6;
        const auto onTrack = [&](int track, bool isA) {
            const float ry = g.rowTop(track);
            const ImVec2 r0(fx0, ry + g.rowH * 0.25f), r1(fx1, ry + g.rowH * 0.75f);
            dl->AddRectFilled(r0, r1, colour, 3.0f);
            // The first clip's box has a rising diagonal and the second's a falling one, so the
            // two sides can be told apart. A transition within one track has just the rising one.
            if (isA)
                dl->AddLine(ImVec2(r0.x, r1.y), ImVec2(r1.x, r0.y), 0xA0000000, 1.5f);
            else
                dl->AddLine(r0, r1, 0xA0000000, 1.5f);
            // The name is written once, in the second box when there are two, and only where more
            // than 40 px are free.
            if (fx1 - fx0 > 40 && (!isA || ta == tb))
                dl->AddText(ImVec2(fx0 + 3, ry + g.rowH * 0.25f + 1), 0xE6000000, transitionTypeName(t.type));
        };
        onTrack(ta, true);
        if (tb != ta) {
            onTrack(tb, false);
            const float xm = (fx0 + fx1) * 0.5f;
            // Tracks are stacked bottom-up, so the larger index is the higher row on screen. The
            // connector runs from the bottom of that box to the top of the lower one.
            const int upper = std::max(ta, tb), lower = std::min(ta, tb);
            const ImVec2 a(xm, g.rowTop(upper) + g.rowH * 0.75f), b(xm, g.rowTop(lower) + g.rowH * 0.25f);
            dl->AddLine(a, b, selected ? 0xFF3CC8FF : 0xC8EBEBEB, 2.0f);
            const ImU32 dot = selected ? 0xFF3CC8FF : 0xFFE6E6E6;
            dl->AddCircleFilled(a, 3.0f, dot);
            dl->AddCircleFilled(b, 3.0f, dot);
        }
    }
}

// Marks the tracks linked to the focused adjustment layer with a dark veil and coloured edge
// strips, and outlines the layer itself. Nothing is drawn when no layer is focused (0) or none is
// linked to it, so a lone adjustment layer gets no outline.
void VideoMode::drawLinkHighlight(const TrackGeometry& g, int adjustmentTrackId) {
    if (adjustmentTrackId == 0) return;
    const bool anyLinked = std::any_of(timeline.tracks.begin(), timeline.tracks.end(),
                                       [&](const Track& t) { return t.parent == adjustmentTrackId; });
    if (!anyLinked) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 colour = linkColour(adjustmentTrackId, 255);
    const ImU32 rightStrip = withAlpha(colour, static_cast<int>(255 * 0.8f));
    // Starts at x0 rather than at the lanes, so that the headers are marked too.
    dl->PushClipRect(ImVec2(g.x0, g.top), ImVec2(g.lanesRight, g.bottom), true);
    for (int i = 0; i < static_cast<int>(timeline.tracks.size()); ++i) {
        const Track& track = timeline.tracks[static_cast<size_t>(i)];
        if (!g.rowInView(i)) continue;
        const float ry = g.rowTop(i);
        if (track.parent == adjustmentTrackId) {
            dl->AddRectFilled(ImVec2(g.x0, ry), ImVec2(g.lanesRight, ry + g.rowH - 1), 0x960A0606);
            dl->AddRectFilled(ImVec2(g.x0, ry), ImVec2(g.x0 + 3, ry + g.rowH - 1), colour);
            dl->AddRectFilled(ImVec2(g.lanesRight - 3, ry), ImVec2(g.lanesRight, ry + g.rowH - 1), rightStrip);
        }
        // The outline is drawn inset, so that its stroke stays within the row and its neighbours
        // do not share it.
        if (track.id == adjustmentTrackId)
            dl->AddRect(ImVec2(g.x0 + 0.5f, ry + 0.5f), ImVec2(g.lanesRight - 0.5f, ry + g.rowH - 1.5f), colour, 0.0f,
                        0, 1.5f);
    }
    dl->PopClipRect();
}

void VideoMode::drawPlayheadLines(const TrackGeometry& g) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Starts at the top of the ruler, so the playhead's handle and the snap line show there too;
    // the blade line begins below the ruler.
    dl->PushClipRect(ImVec2(g.headerRight, g.y0), ImVec2(g.lanesRight, g.y0 + g.h), true);
    const float px = g.x(playhead);
    dl->AddLine(ImVec2(px, g.y0), ImVec2(px, g.bottom), 0xFF3C3CFF, 1.5f);
    dl->AddTriangleFilled(ImVec2(px - 6, g.y0), ImVec2(px + 6, g.y0), ImVec2(px, g.y0 + 9), 0xFF3C3CFF);
    if (timelineWindow.tool == 1 && timelineWindow.lanesHovered) {
        // The blade line follows the raw mouse position, not a snapped frame.
        const float mx = ImGui::GetIO().MousePos.x;
        dl->AddLine(ImVec2(mx, g.top), ImVec2(mx, g.bottom), 0xA0FFFFFF, 1.0f);
    }
    if (timelineWindow.snapMark >= 0) {
        const float sx = g.x(timelineWindow.snapMark);
        dl->AddLine(ImVec2(sx, g.y0), ImVec2(sx, g.bottom), 0xE600E6FF, 1.0f);
    }
    dl->PopClipRect();
}
