// The links of the header column: a handle on every plain video layer, a
// socket and one pin per linked layer on every adjustment layer, the link
// drag with its rope snapping to adjustment rows, the released rope falling
// and fading, the flash ring of a new link, and the pin, socket and parent
// menus.
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "video_ui/timeline/link_colour.h"
#include "video_ui/video_mode.h"

namespace {

// At 12 pixels a pin, seven pins take 84 pixels. The "+n" text is placed with that 84 written out,
// so both must change together.
constexpr int kShownPins = 7;
constexpr ImU32 kDark = 0xFF0F0F0F;

// Takes alpha on the 0 to 255 scale, not as a fraction, and clamps it so that the cast cannot
// spill out of its byte.
ImU32 white(float alpha) { return IM_COL32(255, 255, 255, static_cast<int>(std::clamp(alpha, 0.0f, 255.0f))); }

}  // namespace

// Works in two passes over the tracks: the first submits the buttons and menus, the second draws,
// using what the first found hovered. Both derive their positions separately from headerRight and
// the row's top, so an offset changed in one must be changed in the other. The rope comes last,
// either following a drag or fading after its release.
void VideoMode::drawLinkPins(ImVec2 origin, float headerRight, float lanesRight, float top, float rowHeight) {
    const TrackGeometry& g = timelineWindow.trackView;
    const float dt = ImGui::GetIO().DeltaTime;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The flash runs from 1 to 0 at 2.2 per second, so it lasts about 0.45 seconds whatever the
    // frame rate.
    if (timelineWindow.linkFlash > 0) timelineWindow.linkFlash = std::max(timelineWindow.linkFlash - dt * 2.2f, 0.0f);
    // Being an adjustment layer is not a track kind but follows from the clips on a video track,
    // so a row can turn from socket to handle when its clips change.
    const auto isAdjustment = [&](const Track& t) { return t.kind == kTrackVideo && timeline.hasAdjustmentClip(t); };
    const auto rowY = [&](size_t i) { return g.rowTop(static_cast<int>(i)); };

    // Interaction.
    int hoveredLink = 0, pinMenuFor = 0, socketMenuFor = 0;
    for (size_t i = 0; i < timeline.tracks.size(); ++i) {
        const Track& track = timeline.tracks[i];
        if (track.kind != kTrackVideo) continue;
        const float y = rowY(i);
        if (y + rowHeight < top) continue;
        // The buttons and the parent popup have the same names on every row; the track id keeps
        // them apart.
        ImGui::PushID(track.id);
        const ImVec2 centre(headerRight - 14, y + 11);
        if (isAdjustment(track)) {
            int k = 0;
            for (const Track& p : timeline.tracks) {
                // A pin being dragged is left out and the others close up. Its button is then no
                // longer submitted, which does not end the drag, because linkDrag watches the
                // mouse button itself.
                if (p.parent != track.id || p.id == timelineWindow.linkDragTrack) continue;
                if (k >= kShownPins) break;
                ImGui::PushID(p.id);
                // With headerRight at 200 the first pin is centred on 170 and its button spans 164
                // to 176; the next is centred on 158, so the buttons meet without a gap.
                ImGui::SetCursorScreenPos(ImVec2(headerRight - 30 - 12.0f * k - 6, y + 11 - 7));
                ImGui::InvisibleButton("##pin", ImVec2(12, 14),
                                       ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
                if (ImGui::IsItemHovered()) {
                    hoveredLink = p.id;
                    // Only noted here: the popup is opened after the loop, outside the pushed ids.
                    if (ImGui::IsMouseReleased(ImGuiMouseButton_Right)) pinMenuFor = p.id;
                    if (timelineWindow.linkDragTrack == 0)
                        ImGui::SetTooltip("%s is linked to this adjustment layer.\nDrag this point away to detach it, "
                                          "or right-click.",
                                          p.name.c_str());
                }
                // Three pixels of movement separate a drag from a click.
                if (ImGui::IsItemActive() && timelineWindow.linkDragTrack == 0 &&
                    ImGui::IsMouseDragging(ImGuiMouseButton_Left, 3)) {
                    // From here on linkDragTrack marks the drag in progress and keeps a second one
                    // from starting. The old parent is kept in linkDragFrom for the rope's colour
                    // and hint, and the link itself stays unchanged until the button is released.
                    timelineWindow.linkDragTrack = p.id;
                    timelineWindow.linkDragFrom = track.id;
                    timelineWindow.ropePoints.clear();
                    timelineWindow.ropeRelease = 0;
                }
                ImGui::PopID();
                ++k;
            }
            // The socket has no button of its own, so it is hit-tested by hand; IsWindowHovered
            // keeps it quiet when another window lies over it.
            if (std::fabs(mouse.x - centre.x) <= 7 && std::fabs(mouse.y - centre.y) <= 7 &&
                timelineWindow.linkDragTrack == 0 && ImGui::IsWindowHovered()) {
                // Counts every linked layer, including those beyond the seven that have a pin.
                const int m = static_cast<int>(std::count_if(timeline.tracks.begin(), timeline.tracks.end(),
                                                             [&](const Track& t) { return t.parent == track.id; }));
                if (m > 0) {
                    ImGui::SetTooltip("Adjustment layer: affects only its %d linked layer(s).\nEach point to the left "
                                      "is one of them. Right-click to detach all.",
                                      m);
                    if (ImGui::IsMouseReleased(ImGuiMouseButton_Right)) socketMenuFor = track.id;
                } else {
                    ImGui::SetTooltip("Adjustment layer: affects every track below it.\nDrag a layer's link point "
                                      "onto this layer to limit it to that layer.");
                }
            }
        } else {
            ImGui::SetCursorScreenPos(ImVec2(centre.x - 8, centre.y - 8));
            ImGui::InvisibleButton("##whip", ImVec2(16, 16));
            // May be null even when track.parent is set, if no track has that id any more; the
            // tooltip and the drawing then treat the layer as unlinked.
            const Track* parent = track.parent != 0 ? timeline.findTrack(track.parent) : nullptr;
            if (ImGui::IsItemHovered() && track.parent != 0) hoveredLink = track.id;
            if (ImGui::IsItemActive() && timelineWindow.linkDragTrack == 0 &&
                ImGui::IsMouseDragging(ImGuiMouseButton_Left, 3)) {
                timelineWindow.linkDragTrack = track.id;
                timelineWindow.linkDragFrom = track.parent;
                timelineWindow.ropePoints.clear();
                timelineWindow.ropeRelease = 0;
            }
            // A click is a release over the handle with the mouse never more than 3 pixels away, 9
            // being the square. After a drag linkDragTrack still names this track here, since
            // linkDrag clears it only later in the frame, so a drag never opens the list.
            if (ImGui::IsItemDeactivated() && timelineWindow.linkDragTrack != track.id && ImGui::IsItemHovered() &&
                ImGui::GetIO().MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] <= 9.0f)
                ImGui::OpenPopup("##parentpick");
            if (ImGui::IsItemHovered() && timelineWindow.linkDragTrack == 0) {
                if (parent)
                    ImGui::SetTooltip("Linked to %s.\nDrag this point away to detach, onto another adjustment layer "
                                      "to relink.\nClick for a list.",
                                      parent->name.c_str());
                else
                    ImGui::SetTooltip("Link this layer to an adjustment layer:\ndrag this point onto the adjustment "
                                      "layer, or click to choose");
            }
            if (ImGui::BeginPopup("##parentpick")) {
                // The edits below go through this id and a new lookup instead of writing through
                // the track reference of the loop.
                const int self = track.id;
                ImGui::TextDisabled("Adjustment parent of %s", track.name.c_str());
                const bool linked = track.parent != 0;
                if (ImGui::MenuItem(linked ? "Detach" : "None (not linked)", nullptr, !linked)) {
                    pushUndo();
                    timeline.findTrack(self)->parent = 0;
                }
                bool any = false;
                for (size_t j = 0; j < timeline.tracks.size(); ++j) {
                    const Track& other = timeline.tracks[j];
                    if (other.id == self || !isAdjustment(other)) continue;
                    any = true;
                    const int otherId = other.id;
                    // Layers may share a name: each entry is told apart by its track's id.
                    ImGui::PushID(otherId);
                    if (ImGui::MenuItem(other.name.c_str(), nullptr, timeline.findTrack(self)->parent == otherId)) {
                        pushUndo();
                        timeline.findTrack(self)->parent = otherId;
                        // Starts the ring that the drawing pass shows around the layer's handle
                        // and pin.
                        timelineWindow.linkFlashTrack = self;
                        timelineWindow.linkFlash = 1;
                    }
                    ImGui::PopID();
                }
                if (!any) ImGui::TextDisabled("No adjustment layers yet (toolbar: + Adjustment)");
                ImGui::EndPopup();
            }
        }
        ImGui::PopID();
    }

    // Opened here, where no track id is pushed, because ImGui derives a popup's id from the id
    // stack: OpenPopup and BeginPopup must run at the same level. menuTrack carries the layer into
    // later frames, when both local ids are 0 again.
    if (pinMenuFor != 0) {
        timelineWindow.menuTrack = pinMenuFor;
        ImGui::OpenPopup("##pinctx");
    } else if (socketMenuFor != 0) {
        timelineWindow.menuTrack = socketMenuFor;
        ImGui::OpenPopup("##sockctx");
    }
    if (ImGui::BeginPopup("##pinctx")) {
        if (const Track* layer = timeline.findTrack(timelineWindow.menuTrack)) {
            const Track* parent = layer->parent != 0 ? timeline.findTrack(layer->parent) : nullptr;
            // Copied before pushUndo, since the status text needs the name after it.
            const std::string name = layer->name;
            ImGui::TextDisabled("%s  ->  %s", name.c_str(), parent ? parent->name.c_str() : "?");
            if (ImGui::MenuItem("Detach")) {
                pushUndo();
                timeline.findTrack(timelineWindow.menuTrack)->parent = 0;
                statusText = name + " detached";
            }
            if (ImGui::MenuItem("Select this layer")) selectLayer(timelineWindow.menuTrack);
        }
        ImGui::EndPopup();
    }
    if (ImGui::BeginPopup("##sockctx")) {
        if (ImGui::MenuItem("Detach all linked layers")) {
            pushUndo();
            // Goes by the parent id and not by the pins, so layers hidden behind the "+n" are
            // detached too, all in one undo step.
            for (Track& t : timeline.tracks)
                if (t.parent == timelineWindow.menuTrack) t.parent = 0;
        }
        ImGui::EndPopup();
    }

    // Drawing.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A pulse for the drop targets: the sine is mapped to 0 to 1 and then to 0.35 to 0.85, about
    // once a second, so the frame never fades out completely.
    const float q = (std::sin(static_cast<float>(ImGui::GetTime()) * 6) * 0.5f + 0.5f) * 0.5f + 0.35f;
    for (size_t i = 0; i < timeline.tracks.size(); ++i) {
        const Track& track = timeline.tracks[i];
        if (track.kind != kTrackVideo) continue;
        const float y = rowY(i);
        if (y + rowHeight < top) continue;
        const ImVec2 c(headerRight - 14, y + 11);
        if (isAdjustment(track)) {
            const ImU32 colour = linkColour(track.id, 255);
            dl->AddRectFilled(ImVec2(c.x - 6.5f, c.y - 6.5f), ImVec2(c.x + 6.5f, c.y + 6.5f), kDark, 3.0f);
            dl->AddRectFilled(ImVec2(c.x - 5, c.y - 5), ImVec2(c.x + 5, c.y + 5), colour, 2.0f);
            dl->AddCircleFilled(c, 2.0f, kDark);
            // During a drag each adjustment layer other than the dragged one is framed as a
            // possible target.
            if (timelineWindow.linkDragTrack != 0 && timelineWindow.linkDragTrack != track.id)
                dl->AddRect(ImVec2(c.x - 9, c.y - 9), ImVec2(c.x + 9, c.y + 9), white(q * 255), 4.0f, 0, 1.5f);
            // The layers past the last pin are only counted: ten linked layers give seven pins and
            // "+3".
            int k = 0, beyond = 0;
            for (const Track& p : timeline.tracks) {
                if (p.parent != track.id || p.id == timelineWindow.linkDragTrack) continue;
                if (k >= kShownPins) {
                    ++beyond;
                    continue;
                }
                const ImVec2 pin(headerRight - 30 - 12.0f * k, y + 11);
                dl->AddCircleFilled(pin, 5.0f, kDark);
                dl->AddCircleFilled(pin, 3.6f, colour);
                if (p.id == hoveredLink) dl->AddCircle(pin, 7.0f, 0xDCFFFFFF, 0, 1.5f);
                // As the flash falls from 1 to 0, the ring grows from radius 5 to 19 and its alpha
                // drops from 230 to 0.
                if (p.id == timelineWindow.linkFlashTrack && timelineWindow.linkFlash > 0)
                    dl->AddCircle(pin, (1 - timelineWindow.linkFlash) * 14 + 5, white(timelineWindow.linkFlash * 230),
                                  0, 2.0f);
                ++k;
            }
            if (beyond > 0) {
                char count[16];
                std::snprintf(count, sizeof count, "+%d", beyond);
                dl->AddText(ImVec2(headerRight - 30 - 84 - 8, y + 4), colour, count);
            }
        } else {
            const Track* parent = track.parent != 0 ? timeline.findTrack(track.parent) : nullptr;
            // While its link is being dragged, a layer shows the hollow ring of an unlinked one,
            // although its parent is still set.
            if (parent && track.id != timelineWindow.linkDragTrack) {
                dl->AddCircleFilled(c, 6.0f, kDark);
                dl->AddCircleFilled(c, 4.5f, linkColour(track.parent, 255));
                dl->AddCircleFilled(ImVec2(c.x - 1.2f, c.y - 1.4f), 1.3f, 0x96FFFFFF);
            } else {
                dl->AddCircle(c, 5.0f, 0xFF969696, 0, 1.5f);
            }
            // hoveredLink holds the id of the linked layer, so pointing at either end, pin or
            // handle, lights up both.
            if ((std::fabs(mouse.x - c.x) <= 8 && std::fabs(mouse.y - c.y) <= 8) || track.id == hoveredLink)
                dl->AddCircle(c, 8.0f, 0xDCFFFFFF, 0, 1.5f);
            if (track.id == timelineWindow.linkFlashTrack && timelineWindow.linkFlash > 0)
                dl->AddCircle(c, (1 - timelineWindow.linkFlash) * 14 + 6, white(timelineWindow.linkFlash * 230), 0,
                              2.0f);
        }
    }

    if (timelineWindow.linkDragTrack != 0) {
        linkDrag(origin, headerRight, lanesRight, top, rowHeight, dt);
    } else if (timelineWindow.ropeRelease > 0 && timelineWindow.ropePoints.size() >= 2) {
        // The released rope fades at 2.6 per second, gone after roughly 0.4 seconds; its points
        // are then cleared, which also stops this branch.
        timelineWindow.ropeRelease -= dt * 2.6f;
        stepRope(timelineWindow.ropePoints.front(), timelineWindow.ropePoints.back(), true, dt);
        drawRope(ImGui::GetForegroundDrawList(), std::max(timelineWindow.ropeRelease, 0.0f));
        if (timelineWindow.ropeRelease <= 0) {
            timelineWindow.ropePoints.clear();
            timelineWindow.ropePrev.clear();
        }
    }
}

// Called each frame of a drag: finds the target row, moves and draws the rope, and once the left
// button is up applies the result and ends the drag.
void VideoMode::linkDrag(ImVec2 origin, float headerRight, float lanesRight, float top, float rowHeight, float dt) {
    const TrackGeometry& g = timelineWindow.trackView;
    const int i = timeline.trackIndex(timelineWindow.linkDragTrack);
    // The dragged layer may have been removed in the meantime, in which case the drag is dropped
    // without an edit.
    if (i < 0) {
        timelineWindow.linkDragTrack = 0;
        return;
    }
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The rope hangs from the dragged layer's own handle, even if the drag began at its pin on the
    // adjustment layer.
    const ImVec2 anchor(headerRight - 14, g.rowTop(i) + 11);
    const int ti = g.trackAt(mouse.y);
    const Track* target = nullptr;
    if (ti >= 0 && ti < static_cast<int>(timeline.tracks.size()) && mouse.x >= origin.x && mouse.x <= lanesRight &&
        mouse.y >= top) {
        const Track& t = timeline.tracks[static_cast<size_t>(ti)];
        // A layer cannot be linked to itself, and only a video track holding an adjustment clip
        // can take a link.
        if (t.id != timelineWindow.linkDragTrack && t.kind == kTrackVideo && timeline.hasAdjustmentClip(t)) target = &t;
    }
    ImVec2 end = mouse;
    if (target) {
        // Over a valid target the rope's end leaves the mouse and snaps to the socket, taking that
        // layer's colour to show where the link would go.
        end = ImVec2(headerRight - 14, g.rowTop(ti) + 11);
        timelineWindow.ropeColour = linkColour(target->id, 255);
    } else {
        timelineWindow.ropeColour =
            timelineWindow.linkDragFrom != 0 ? linkColour(timelineWindow.linkDragFrom, 255) : 0xFF50C8FF;
    }
    stepRope(anchor, end, false, dt);
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    if (target)
        fg->AddRect(ImVec2(origin.x, g.rowTop(ti)), ImVec2(lanesRight, g.rowTop(ti) + rowHeight),
                    timelineWindow.ropeColour, 3.0f, 0, 2.0f);
    drawRope(fg, 1.0f);
    if (!target)
        ImGui::SetTooltip("%s", timelineWindow.linkDragFrom != 0
                                    ? "Drop on an adjustment layer to relink,\nanywhere else to detach"
                                    : "Drop on an adjustment layer (hatched clip)");
    // Everything below runs once per drag, in the frame in which the button is found released.
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) return;

    Track* layer = timeline.findTrack(timelineWindow.linkDragTrack);
    if (!layer) {
        timelineWindow.ropeRelease = 1;
    } else if (target) {
        // target points into timeline.tracks, so its id and name are copied before pushUndo and
        // the pointer is not used after it.
        const int targetId = target->id;
        const std::string targetName = target->name;
        // Dropping a link back on its present parent changes nothing and takes no undo step, but
        // still confirms with the status text and the flash.
        if (layer->parent != targetId) {
            pushUndo();
            layer = timeline.findTrack(timelineWindow.linkDragTrack);
            layer->parent = targetId;
        }
        statusText = layer->name + " linked to " + targetName;
        timelineWindow.linkFlashTrack = layer->id;
        timelineWindow.linkFlash = 1;
        // A rope that found its target vanishes at once; only the other outcomes set ropeRelease
        // and let it fall.
        timelineWindow.ropePoints.clear();
        timelineWindow.ropePrev.clear();
    } else if (layer->parent != 0) {
        // A linked layer dropped anywhere but on an adjustment layer is detached, which makes
        // pulling a pin away the gesture for removing a link.
        pushUndo();
        layer = timeline.findTrack(timelineWindow.linkDragTrack);
        layer->parent = 0;
        statusText = layer->name + " detached";
        timelineWindow.ropeRelease = 1;
    } else {
        // The layer had no parent and hit no target, so nothing is edited and the status text
        // explains the gesture.
        statusText = "Drop the link onto an adjustment layer (hatched clip)";
        timelineWindow.ropeRelease = 1;
    }
    // Clearing the drag comes last, as the lookups above still need the id; from the next frame
    // on, drawLinkPins takes its fading branch if ropeRelease was set.
    timelineWindow.linkDragTrack = 0;
    timelineWindow.linkDragFrom = 0;
}
