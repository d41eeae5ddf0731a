// The track headers of the header column: the kind strip, the layer name
// (renamed in place after a double click), the V, L and M toggles and the
// opacity or volume field; the header reorder drag that keeps a layer within
// the run of its own kind; the track context menu; and "+ Track" with its
// menu of new layers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <imgui.h>

#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"

namespace {

// Colours are written as 0xAABBGGRR, ImGui's default packing, so red is the lowest byte. The
// reorder ghost has a lower alpha to let the rows show through.
constexpr ImU32 kHeaderSelected = 0xFF583828;
constexpr ImU32 kHeaderPlain = 0xFF222222;
constexpr ImU32 kStripAdjustment = 0xFFDC78C8;
constexpr ImU32 kStripAudio = 0xFF5FAF50;
constexpr ImU32 kStripCaptions = 0xFF3CA5EB;
constexpr ImU32 kStripVideo = 0xFFD77D50;
constexpr ImU32 kSelectedOutline = 0xFFFF965A;
constexpr ImU32 kNameShown = 0xFFE1E1E1;
constexpr ImU32 kNameHidden = 0xFF6E6E6E;
constexpr ImU32 kToggleOn = 0xFFFE620F;
constexpr ImU32 kReorderLine = 0xFFFFAA5A;
constexpr ImU32 kReorderGhost = 0xAA8C5A3C;

// One of the small toggles; true when clicked.
bool toggle(const char* label, bool on, const char* tooltip) {
    // `on` is a copy taken before the click is handled, so the push and the pop agree even though
    // the caller flips the flag afterwards.
    if (on) ImGui::PushStyleColor(ImGuiCol_Button, kToggleOn);
    const bool clicked = ImGui::Button(label);
    if (on) ImGui::PopStyleColor();
    itemTooltip(tooltip);
    return clicked;
}

// Taking the array by reference keeps sizeof at 128; a pointer parameter would give the pointer's
// size. A name of 200 bytes is cut to 127, leaving the last byte for the terminator.
void copyName(char (&buf)[128], const std::string& name) {
    const size_t n = std::min(name.size(), sizeof buf - 1);
    std::memcpy(buf, name.data(), n);
    buf[n] = '\0';
}

}  // namespace

// Draws one row and handles its input; trackIndex must be a valid index, as it is not checked.
// Returns true in the frame a right-click asks for the menu, with the layer's id left in
// menuTrack. The popup is not opened here because ImGui mixes the ID stack into popup ids: under
// this row's PushID, "##trkctx" would not match the one trackContextMenu begins outside it.
bool VideoMode::drawTrackHeader(int trackIndex, ImVec2 origin, float headerRight, float rowTop, float rowHeight) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float x = origin.x, xr = headerRight, y = rowTop, H = rowHeight;
    const float nw = xr - x - 46;
    const Track& track = timeline.tracks[static_cast<size_t>(trackIndex)];
    const int id = track.id;
    // Id 0 means no layer, here as in renameTrack, trackDrag and linkDragTrack.
    const bool selected = selectedTrackId != 0 && id == selectedTrackId;
    // Adjustment is not a track kind but a video track holding an adjustment clip, so the strip
    // colour below tests it before the kinds.
    const bool adjustment = track.kind == kTrackVideo && timeline.hasAdjustmentClip(track);

    // 1. Background, kind strip and the outline of the selected layer.
    dl->AddRectFilled(ImVec2(x, y), ImVec2(xr - 2, y + H - 1), selected ? kHeaderSelected : kHeaderPlain);
    const ImU32 strip = adjustment                       ? kStripAdjustment
                        : track.kind == kTrackAudio      ? kStripAudio
                        : track.kind == kTrackCaptions   ? kStripCaptions
                                                         : kStripVideo;
    dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 3, y + H - 1), strip);
    if (selected) dl->AddRect(ImVec2(x + 0.5f, y + 0.5f), ImVec2(xr - 2.5f, y + H - 1.5f), kSelectedOutline, 0, 0, 1);

    bool menuAsked = false;
    // The rows share labels such as "V" and "##hdr", so the id keeps their widgets apart. Unlike
    // the index, it stays with the layer when the order changes.
    ImGui::PushID(id);
    const ImGuiIO& io = ImGui::GetIO();
    if (timelineWindow.renameTrack == id) {
        // 3. The name edited in place; Enter or losing the keyboard ends it.
        ImGui::SetCursorScreenPos(ImVec2(x + 6, y + 1));
        ImGui::SetNextItemWidth(nw);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, 1));
        // Focus is requested once, for the widget that follows. Asking every frame would keep
        // pulling the keyboard back, and the field could not be left by clicking elsewhere.
        if (timelineWindow.renameFocus) {
            ImGui::SetKeyboardFocusHere();
            timelineWindow.renameFocus = false;
        }
        const bool entered = ImGui::InputText("##rename", timelineWindow.renameBuf, sizeof timelineWindow.renameBuf,
                                              ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
        ImGui::PopStyleVar();
        if (entered || ImGui::IsItemDeactivated()) {
            // An empty or unchanged name ends the edit without an undo step; otherwise the step is
            // recorded before the new name is written.
            if (timelineWindow.renameBuf[0] != '\0' && track.name != timelineWindow.renameBuf) {
                pushUndo();
                timeline.tracks[static_cast<size_t>(trackIndex)].name = timelineWindow.renameBuf;
            }
            timelineWindow.renameTrack = 0;
        }
    } else {
        // 4. The header button under the name: select, drag to reorder,
        // double-click to rename, right-click for the menu.
        ImGui::SetCursorScreenPos(ImVec2(x + 4, y + 1));
        ImGui::SetNextItemAllowOverlap();
        // At the minimum row height of 40 the button is 15 px high and ends at y + 16, two pixels
        // above the toggles at y + 18.
        const bool released = ImGui::InvisibleButton("##hdr", ImVec2(nw, std::max(H - 25, 12.0f)),
                                                     ImGuiButtonFlags_MouseButtonLeft |
                                                         ImGuiButtonFlags_MouseButtonRight);
        // The button also reacts to the right mouse button, so the left one is tested explicitly.
        // The press position is the reference for the drag threshold below: pressed at 100, the
        // pointer at 105 is still a click, while 106 starts a reorder.
        if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
            timelineWindow.trackDragPressY = io.MousePos.y;
        if (ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left) && timelineWindow.trackDrag == 0 &&
            std::fabs(io.MousePos.y - timelineWindow.trackDragPressY) > 5)
            timelineWindow.trackDrag = id;
        // A release that ends a drag is no click; trackHeaderDrag selects the dropped layer
        // itself.
        if (released && ImGui::IsMouseReleased(ImGuiMouseButton_Left) && timelineWindow.trackDrag == 0) selectLayer(id);
        if (ImGui::IsItemHovered()) {
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                timelineWindow.renameTrack = id;
                timelineWindow.renameFocus = true;
                copyName(timelineWindow.renameBuf, track.name);
            }
            if (ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
                timelineWindow.menuTrack = id;
                menuAsked = true;
            }
            if (timelineWindow.trackDrag == 0 && timelineWindow.linkDragTrack == 0)
                ImGui::SetTooltip("%s layer \"%s\"\nClick: select   Drag: reorder   Double-click: rename   "
                                  "Right-click: menu",
                                  adjustment ? "Adjustment" : trackKindName(track.kind), track.name.c_str());
        }
        // Clips the text at the button's right edge, so a long name does not run over the rest of
        // the header. Audio names are never dimmed, because audio layers get no V toggle.
        const ImVec4 nameClip(x, y, x + 4 + nw, y + H);
        dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x + 9, y + 4),
                    track.visible || track.kind == kTrackAudio ? kNameShown : kNameHidden, track.name.c_str(), nullptr,
                    0.0f, &nameClip);
    }

    // 5. The toggles and the opacity or volume field. Every branch reads the
    // layer again by index: an undo step copies the timeline, never moves it.
    ImGui::SetCursorScreenPos(ImVec2(x + 6, y + H - 22));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
    const auto layer = [&]() -> Track& { return timeline.tracks[static_cast<size_t>(trackIndex)]; };
    const int kind = track.kind;
    if (kind != kTrackAudio) {
        if (toggle("V", layer().visible,
                   kind == kTrackCaptions ? "Show these captions (also in the export)" : "Track visible")) {
            pushUndo();
            layer().visible = !layer().visible;
        }
        ImGui::SameLine();
    }
    // Locking guards against edits; it is not an edit itself.
    if (toggle("L", layer().locked, "Lock track (no editing)")) layer().locked = !layer().locked;
    if (kind != kTrackCaptions) {
        ImGui::SameLine();
        if (toggle("M", layer().mute, kind == kTrackAudio ? "Mute this audio layer" : "Mute this track's audio")) {
            pushUndo();
            layer().mute = !layer().mute;
        }
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(36);
    const bool audio = kind == kTrackAudio;
    const float top = audio ? 200.0f : 100.0f;
    // The field edits a local percentage while the layer stores a fraction: 150 on an audio layer
    // becomes a gain of 1.5, and full opacity is 1.0.
    float value = (audio ? layer().gain : layer().opacity) * 100.0f;
    const bool changed = ImGui::DragFloat(audio ? "##gain" : "##op", &value, 1.0f, 0.0f, top, "%.0f");
    // The press that starts a drag or an edit records the step, so the whole
    // drag is undone at once.
    if (ImGui::IsItemActivated()) history.push(timeline);
    itemTooltip(audio ? "Layer volume %" : "Track opacity %");
    if (changed) {
        // DragFloat's limits bind dragging but not a number typed after Ctrl+click, so the value
        // is clamped again: 250 typed for a volume is stored as 2.0.
        const float stored = std::clamp(value, 0.0f, top) / 100.0f;
        (audio ? layer().gain : layer().opacity) = stored;
        playback.previewDirty = true;
    }
    ImGui::PopStyleVar(2);

    ImGui::PopID();
    return menuAsked;
}

// Runs the reorder that drawTrackHeader starts by setting trackDrag: finds where the layer may go,
// previews it, and moves it once the button is up. The timeline stays unchanged until then.
void VideoMode::trackHeaderDrag(const TrackGeometry& g) {
    // A layer that has gone is no longer drawn, so its row cannot end the rename; the stale id is
    // cleared here.
    if (timelineWindow.renameTrack != 0 && !timeline.findTrack(timelineWindow.renameTrack))
        timelineWindow.renameTrack = 0;
    if (timelineWindow.trackDrag == 0) return;
    const int idx = timeline.trackIndex(timelineWindow.trackDrag);
    if (idx < 0) {
        timelineWindow.trackDrag = 0;
        return;
    }
    const auto& tracks = timeline.tracks;
    const int kind = tracks[static_cast<size_t>(idx)].kind;
    // Widens from the dragged layer to its neighbours of the same kind. For kinds video, video,
    // audio, audio, captions and idx 3, the run is 2 to 3, so a pointer over row 0 still targets
    // 2. The clamp also catches the out-of-range results trackAt gives above and below the rows.
    int lo = idx, hi = idx;
    while (lo > 0 && tracks[static_cast<size_t>(lo - 1)].kind == kind) --lo;
    while (hi + 1 < static_cast<int>(tracks.size()) && tracks[static_cast<size_t>(hi + 1)].kind == kind) ++hi;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const int target = std::clamp(g.trackAt(mouse.y), lo, hi);

    ImDrawList* fg = ImGui::GetForegroundDrawList();
    if (target != idx) {
        // A higher index is higher on screen: moving up marks the target row's top edge, moving
        // down its bottom edge, which is where the layer will land.
        const float ly = target > idx ? g.rowTop(target) : g.rowTop(target) + g.rowH - 1;
        if (ly >= 0) {
            fg->AddLine(ImVec2(g.x0, ly), ImVec2(g.lanesRight, ly), kReorderLine, 2.5f);
            fg->AddTriangleFilled(ImVec2(g.x0, ly - 5), ImVec2(g.x0 + 7, ly), ImVec2(g.x0, ly + 5), kReorderLine);
        }
    }
    const float gy = mouse.y - g.rowH * 0.5f;
    fg->AddRectFilled(ImVec2(g.x0, gy), ImVec2(g.headerRight - 2, gy + g.rowH - 1), kReorderGhost, 3.0f);
    fg->AddText(ImVec2(g.x0 + 9, gy + 4), 0xFFFFFFFF, tracks[static_cast<size_t>(idx)].name.c_str());
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);

    // Tests the mouse button itself, not the header widget, so the drop works wherever the pointer
    // is. Dropping a layer on its own place records no undo step but still selects it.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        if (target != idx) {
            pushUndo();
            timeline.moveTrack(idx, target);
            statusText = "Layer order changed";
        }
        selectLayer(timelineWindow.trackDrag);
        timelineWindow.trackDrag = 0;
    }
}

// `open` is needed only in the frame the menu is asked for, but the call has to be made every
// frame while the popup shows. The layer is looked up by id each time, since its index may have
// changed.
void VideoMode::trackContextMenu(bool open) {
    if (open) ImGui::OpenPopup("##trkctx");
    if (!ImGui::BeginPopup("##trkctx")) return;
    const int i = timeline.trackIndex(timelineWindow.menuTrack);
    // The layer can vanish while its menu is open. EndPopup is still required here, because
    // BeginPopup returned true.
    if (i < 0) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    const int id = timelineWindow.menuTrack;
    const Track track = timeline.tracks[static_cast<size_t>(i)];  // a copy: the entries below change the list
    const auto& tracks = timeline.tracks;
    ImGui::TextDisabled("%s", track.name.c_str());
    if (ImGui::MenuItem("Rename")) {
        timelineWindow.renameTrack = id;
        timelineWindow.renameFocus = true;
        copyName(timelineWindow.renameBuf, track.name);
    }
    // Up is the next index, as rows stack from the bottom. Requiring a neighbour of the same kind
    // keeps the layer in its run, like the clamp in trackHeaderDrag.
    const bool canUp = i + 1 < static_cast<int>(tracks.size()) && tracks[static_cast<size_t>(i + 1)].kind == track.kind;
    if (ImGui::MenuItem("Move up", nullptr, false, canUp)) {
        pushUndo();
        timeline.moveTrack(i, i + 1);
    }
    const bool canDown = i >= 1 && tracks[static_cast<size_t>(i - 1)].kind == track.kind;
    if (ImGui::MenuItem("Move down", nullptr, false, canDown)) {
        pushUndo();
        timeline.moveTrack(i, i - 1);
    }
    // ImGui only displays the shortcut text; this entry does not handle the key.
    if (ImGui::MenuItem("Paste clips here", "Ctrl+V", false, !timelineWindow.clipClipboard.empty()))
        pasteClips(playhead, i);
    if (track.kind == kTrackCaptions) {
        ImGui::Separator();
        if (ImGui::MenuItem("Add caption at playhead")) addCaptionAt(playhead, i, "New caption");
        if (ImGui::MenuItem("Caption style editor...")) {
            selectLayer(id);
            captionWindows.styleScope = 0;
            captionWindows.captionStyleOpen = true;
        }
        if (ImGui::MenuItem("Import subtitles (.srt / .vtt)...")) openSubtitleDialog(i);
        if (ImGui::MenuItem("Export as .srt...")) exportSubtitles(i);
    }
    // MenuItem comes last in the condition, so the entry is not drawn at all unless this is a
    // video layer with a parent.
    if (track.kind == kTrackVideo && track.parent != 0 && ImGui::MenuItem("Detach from adjustment layer")) {
        pushUndo();
        // Looks the layer up again because `track` is a copy, and clearing the parent there would
        // leave the timeline unchanged.
        if (Track* t = timeline.findTrack(id)) t->parent = 0;
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Delete layer")) deleteLayer(id);
    ImGui::EndPopup();
}

void VideoMode::addTrackButton(const TrackGeometry& g) {
    ImGui::SetCursorScreenPos(ImVec2(g.x0 + 4, g.y0 + 2));
    if (ImGui::SmallButton("+ Track")) ImGui::OpenPopup("##addtrack");
    itemTooltip("Add a layer: video, audio or captions");
    if (!ImGui::BeginPopup("##addtrack")) return;
    // The undo step comes before the new layer, so undoing removes it. addTrack returns an index,
    // while selection works by id, hence the lookup.
    const auto add = [&](int kind) {
        pushUndo();
        const int index = timeline.addTrack("", kind);
        selectLayer(timeline.tracks[static_cast<size_t>(index)].id);
    };
    if (ImGui::MenuItem("Video layer")) add(kTrackVideo);
    if (ImGui::MenuItem("Audio layer")) add(kTrackAudio);
    if (ImGui::MenuItem("Caption layer")) add(kTrackCaptions);
    ImGui::Separator();
    // Does not go through `add`, which takes a track kind, and adjustment is not one.
    if (ImGui::MenuItem("Adjustment layer")) addAdjustmentLayer();
    ImGui::EndPopup();
}
