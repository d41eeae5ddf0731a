// The inspector's Layout tab: safe areas and frame guides, margins and guide
// lines, the viewer's magnet, what counts as the edge of text, the edge
// distances of the selection typed in, and align / distribute. Every change of
// a saved setting marks the preview and writes the settings file once, at the
// end of the frame.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx_ui/layout/align.h"
#include "gfx_ui/layout/guide_presets.h"
#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "platform/text_trim.h"
#include "render/text_layer/text_reference.h"
#include "video_ui/video_mode.h"
#include "video_ui/number_fields.h"

namespace {

// Draws the Layout tab as a set of collapsible sections, most of which edit the shared `guides`
// settings in place. Each section helper returns whether it altered a saved setting;
// `drawGuidesPanel` gathers the answers and then marks the preview and saves. The edge distances
// and the align buttons act on the selected clips instead, so they stay out of that answer.
// Sections are drawn top to bottom, and a later one already sees what an earlier one set in the
// same frame.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
// The longest custom safe-area name, in bytes of UTF-8.
constexpr size_t kCustomNameBytes = 63;

// One list of guide lines, two to a line, each with its remove button.
void drawGuideList(bool& changed, std::vector<float>& values, const char* id, float extent) {
    // Edits the values in place. The index is tested against the current size, so an empty list
    // draws nothing.
    for (size_t i = 0; i < values.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        ImGui::PushID(id);
        ImGui::SetNextItemWidth(110);
        // Lines may lie outside the picture: for an extent of 1920 the drag runs from -1920 to
        // 3840, one frame beyond either side.
        changed |= ImGui::DragFloat("##g", &values[i], 1.0f, -extent, 2 * extent, "%.0f px");
        ImGui::SameLine();
        // The click is remembered and acted on after both `PopID` calls, so the early return
        // leaves the id stack balanced.
        const bool remove = ImGui::SmallButton("x");
        ImGui::PopID();
        ImGui::PopID();
        if (remove) {
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            return;  // the list stops for this frame
        }
        // Pairs an even index with its successor: of three lines, 0 and 1 share a row and 2 stands
        // alone. The second test avoids a dangling `SameLine` after the last one.
        if (i % 2 == 0 && i + 1 < values.size()) ImGui::SameLine();
    }
}

// Offers the values 0 to `count - 1`, labelled by `name`. Choosing the value already set returns
// false, so it causes no settings write.
bool modeCombo(const char* label, int& value, int count, const char* (*name)(int32_t)) {
    bool changed = false;
    if (ImGui::BeginCombo(label, name(value))) {
        for (int v = 0; v < count; ++v)
            if (ImGui::Selectable(name(v), v == value)) {
                // Compared before `value` is overwritten; the other way round it would always be
                // false.
                changed = v != value;
                value = v;
            }
        ImGui::EndCombo();
    }
    return changed;
}

bool itemsCombo(const char* label, int& value, const char* const* items, int count) {
    return ImGui::Combo(label, &value, items, count);
}

// The viewer's switches, then the preset safe areas by group.
bool presetSafeAreas(GuideSettings& g, float W, float H) {
    bool changed = false;
    // Results are joined with `|=` throughout, since `||` would skip drawing the remaining widgets
    // once one had changed.
    changed |= ImGui::Checkbox("Show in the viewer", &g.showSafe);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("Labels", &g.labels);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("Shade outside", &g.shade);
    ImGui::SetNextItemWidth(120);
    const float lineAlphaBefore = g.lineAlpha;
    changed |= ImGui::SliderFloat("Line opacity", &g.lineAlpha, 0.1f, 1.0f, "%.2f");
    changed |= typeNumberOnDoubleClick(g.lineAlpha, lineAlphaBefore);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110);
    const float shadeAlphaBefore = g.shadeAlpha;
    changed |= ImGui::SliderFloat("Shade", &g.shadeAlpha, 0.0f, 1.0f, "%.2f");
    changed |= typeNumberOnDoubleClick(g.shadeAlpha, shadeAlphaBefore);

    const char* group = nullptr;
    bool open = false;
    // 0.5625 is 9 divided by 16. A 1080 x 1920 frame matches exactly, while 1080 x 1350 gives 0.8
    // and misses the tolerance of 0.02. A height of 0 is raised to 1 to keep the division valid.
    const bool vertical = std::abs(W / std::max(H, 1.0f) - 0.5625f) <= 0.02f;
    for (const GuidePreset& p : guidePresets()) {
        // A new heading starts whenever the group name differs from the previous preset's, so
        // presets of one group must be neighbours in the list.
        if (!group || std::strcmp(group, p.group) != 0) {
            // Closes the previous group only if it was expanded, as `TreePop` has to match a
            // `TreeNode` that returned true. The last group is closed after the loop.
            if (open) ImGui::TreePop();
            group = p.group;
            // Expands the groups whose name starts with "Broadcast" the first time they are drawn;
            // after that the user's own folding is kept.
            ImGui::SetNextItemOpen(std::strncmp(p.group, "Broadcast", 9) == 0, ImGuiCond_Once);
            open = ImGui::TreeNode(p.group);
        }
        if (!open) continue;
        // A local copy of whether the preset's id is in the `safeOn` list; a click writes it back
        // through `setSafeOn`.
        bool on = safeOnContains(g.safeOn, p.id);
        ImGui::PushStyleColor(ImGuiCol_CheckMark, IM_COL32(p.colour[0], p.colour[1], p.colour[2], 255));
        const bool clicked = ImGui::Checkbox(p.label, &on);
        ImGui::PopStyleColor();
        itemTooltip(p.description);
        if (clicked) {
            setSafeOn(g.safeOn, p.id, on);
            // Switching a preset on also turns on the overlay, which would otherwise hide it.
            // Switching one off leaves the overlay as it is.
            if (on) g.showSafe = true;
            changed = true;
        }
        if (p.kind == kGuidePixelInset && !vertical) {
            ImGui::SameLine();
            ImGui::TextColored(kGrey, "(for 9:16)");
        }
    }
    if (open) ImGui::TreePop();
    return changed;
}

bool socialInterface(GuideSettings& g) {
    // A folded node ends here without `TreePop`, which is due only after an open one.
    if (!ImGui::TreeNode("Social: interface")) return false;
    const bool changed = ImGui::Checkbox("Draw the app interface (buttons, caption, tabs)", &g.socialUi);
    itemTooltip("A schematic of where the like / comment / share buttons, the account name and caption, and "
                "the top tabs sit");
    ImGui::TextColored(kGrey, "Social zones are approximate: the apps change their layouts.");
    ImGui::TreePop();
    return changed;
}

bool customSafeAreas(GuideSettings& g) {
    if (!ImGui::TreeNode("Custom safe areas")) return false;
    bool changed = false;
    for (size_t i = 0; i < g.custom.size(); ++i) {
        CustomSafeArea& c = g.custom[i];
        ImGui::PushID(static_cast<int>(i));
        changed |= ImGui::Checkbox("##on", &c.on);
        ImGui::SameLine();
        // A name from the file may be longer: shown and kept to whole
        // characters within the limit once edited.
        char name[kCustomNameBytes + 1] = {};
        // `memcpy` adds no terminator. It comes from the zero-filled buffer, which is one byte
        // larger than the limit given to `utf8Prefix`.
        const std::string shown = utf8Prefix(c.name, kCustomNameBytes);
        std::memcpy(name, shown.data(), shown.size());
        ImGui::SetNextItemWidth(120);
        if (ImGui::InputText("##name", name, sizeof name)) {
            c.name = utf8Prefix(name, kCustomNameBytes);
            changed = true;
        }
        ImGui::SameLine();
        changed |= ImGui::Checkbox("%", &c.percent);
        ImGui::SameLine();
        const bool remove = ImGui::SmallButton("x");
        if (!remove) {
            // ImGui edits four floats in a row, so the sides go through an array and are copied
            // back only on an edit.
            float v[4] = {c.l, c.t, c.r, c.b};
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 60);
            // The switch changes how the numbers are read, not the numbers: 5 percent becomes 5
            // pixels. The percent limit of 49 leaves at least 2 percent of the frame between
            // opposite sides.
            const bool edited = c.percent ? ImGui::DragFloat4("L T R B", v, 0.1f, 0, 49, "%.1f")
                                          : ImGui::DragFloat4("L T R B", v, 1.0f, 0, 10000, "%.0f");
            if (edited) {
                c.l = v[0], c.t = v[1], c.r = v[2], c.b = v[3];
                changed = true;
            }
        }
        ImGui::PopID();
        if (remove) {
            // The reference `c` is invalid from here on, and later elements move down one place,
            // hence the `break`.
            g.custom.erase(g.custom.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            break;  // the list stops for this frame
        }
    }
    if (ImGui::Button("+ Custom safe area")) {
        CustomSafeArea c;
        // Numbered by the current count: with two areas in the list the new one is "Custom 3".
        c.name = "Custom " + std::to_string(g.custom.size() + 1);
        c.l = c.t = c.r = c.b = 5;
        c.percent = c.on = true;
        g.custom.push_back(c);
        g.showSafe = true;
        changed = true;
    }
    ImGui::TreePop();
    return changed;
}

bool compositionGuides(GuideSettings& g) {
    if (!ImGui::TreeNode("Composition guides")) return false;
    bool changed = false;
    static const char* const names[5] = {"Rule of thirds", "Golden ratio", "Centre cross", "Diagonals", "Grid"};
    for (int bit = 0; bit < 5; ++bit) {
        if (bit > 0) ImGui::SameLine();
        // Each guide owns one bit of `compGuides`, in the order of the names, so reordering them
        // would change what a stored value means.
        changed |= ImGui::CheckboxFlags(names[bit], &g.compGuides, 1 << bit);
    }
    // 16 is `1 << 4`, the bit of "Grid"; the divisions field appears only while the grid is on.
    if (g.compGuides & 16) {
        ImGui::SameLine();
        ImGui::SetNextItemWidth(80);
        const int gridDivBefore = g.gridDiv;
        // The clamp flag also holds numbers typed into the slider to 2 to 32, not just dragged
        // ones.
        changed |= ImGui::SliderInt("##div", &g.gridDiv, 2, 32, "%d", ImGuiSliderFlags_AlwaysClamp);
        changed |= typeNumberOnDoubleClick(g.gridDiv, gridDivBefore);
    }
    ImGui::TreePop();
    return changed;
}

// The margins with their presets, then the guide lines, added at the middle
// or at the edges of the selected layers.
bool marginsAndGuideLines(VideoMode& vm, GuideSettings& g, float W, float H) {
    bool changed = false;
    changed |= ImGui::Checkbox("Show margins", &g.showMargins);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("In % of the frame", &g.marginPct);
    float m[4] = {g.mL, g.mT, g.mR, g.mB};
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 90);
    const bool edited = g.marginPct ? ImGui::DragFloat4("L T R B##marg", m, 0.1f, 0, 49, "%.1f%%")
                                    : ImGui::DragFloat4("L T R B##marg", m, 1.0f, 0, 10000, "%.0f px");
    itemTooltip("Margins from the left, top, right and bottom edges.  The magnet snaps to them, and they can be an "
                "align / distance reference");
    if (edited) {
        g.mL = m[0], g.mT = m[1], g.mR = m[2], g.mB = m[3];
        changed = true;
    }
    // The presets are percentages, so this also switches the unit; otherwise 5 would be taken as 5
    // pixels. The order is left, top, right, bottom: the last preset puts 5 at the sides and 10 at
    // top and bottom.
    auto setMargins = [&](float l, float t, float r, float b) {
        g.mL = l, g.mT = t, g.mR = r, g.mB = b;
        g.marginPct = true;
        changed = true;
    };
    if (ImGui::SmallButton("= title safe")) setMargins(5, 5, 5, 5);
    ImGui::SameLine();
    if (ImGui::SmallButton("= action safe")) setMargins(3.5f, 3.5f, 3.5f, 3.5f);
    ImGui::SameLine();
    if (ImGui::SmallButton("= 5% / 10%")) setMargins(5, 10, 5, 10);
    ImGui::Separator();
    changed |= ImGui::Checkbox("Show guide lines", &g.showGuides);
    ImGui::TextColored(kGrey, "Vertical (x)");
    drawGuideList(changed, g.guideX, "gx", W);
    ImGui::TextColored(kGrey, "Horizontal (y)");
    drawGuideList(changed, g.guideY, "gy", H);
    if (ImGui::SmallButton("+ vertical")) {
        // Starts in the middle: x = 960 in a frame 1920 wide. Adding a line also turns on their
        // display, so the new one can be seen.
        g.guideX.push_back(W / 2);
        g.showGuides = changed = true;
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("+ horizontal")) {
        g.guideY.push_back(H / 2);
        g.showGuides = changed = true;
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("+ at the selection's edges")) {
        // Each selected layer with a box adds two vertical and two horizontal lines, so three
        // layers add up to twelve. Equal edges aren't merged, and layers not showing at the
        // playhead are left out.
        for (const Clip* c : vm.layersAtPlayhead(true)) {
            const CanvasRect b = vm.layerBounds(*c);
            if (b.empty()) continue;
            g.guideX.push_back(b.x0);
            g.guideX.push_back(b.x1);
            g.guideY.push_back(b.y0);
            g.guideY.push_back(b.y1);
        }
        g.showGuides = changed = true;
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Clear")) {
        g.guideX.clear();
        g.guideY.clear();
        changed = true;
    }
    return changed;
}

bool smartMagnet(GuideSettings& g) {
    bool changed = false;
    changed |= ImGui::Checkbox("Snap while dragging", &g.snap);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110);
    // Taken before the slider runs, because the typing helper below needs the value from before
    // this frame's edit as well as the current one.
    const float snapPxBefore = g.snapPx;
    changed |= ImGui::SliderFloat("##snappx", &g.snapPx, 2, 30, "%.0f px reach");
    changed |= typeNumberOnDoubleClick(g.snapPx, snapPxBefore);
    itemTooltip("How close (in screen pixels) an edge must come to catch.  Hold Ctrl while dragging to move "
                "freely");
    changed |= ImGui::Checkbox("Frame edges", &g.snapFrame);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("Centre", &g.snapCentre);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("Thirds", &g.snapThirds);
    changed |= ImGui::Checkbox("Safe areas (shown)", &g.snapSafe);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("Margins", &g.snapMargins);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("Guides", &g.snapGuides);
    changed |= ImGui::Checkbox("Other layers (edges, centres)", &g.snapLayers);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("Equal spacing", &g.snapSpacing);
    itemTooltip("Equal spacing: snaps to the gaps that already exist between layers, and to the middle between two "
                "neighbours");
    return changed;
}

bool textEdges(GuideSettings& g) {
    bool changed = false;
    ImGui::TextWrapped(
        "Used by the magnet, the distances and align.  Left / right, top (first line) and bottom (last line):");
    // Measured once so that the three combos get the same width, with 90 pixels left for their
    // labels.
    const float comboWidth = ImGui::GetContentRegionAvail().x - 90;
    ImGui::SetNextItemWidth(comboWidth);
    // The count must match the number of values `textHName` can name; the same holds for 6 and 5
    // in the combos below.
    changed |= modeCombo("Left / right", g.textH, 3, textHName);
    itemTooltip("Glyph ink: where the letters' outlines start and end (no side bearings).  Line extents: the "
                "advance widths, as the text engine places the letters.");
    ImGui::SetNextItemWidth(comboWidth);
    changed |= modeCombo("Top", g.textTop, 6, textTopName);
    itemTooltip("Cap height: the top of capital letters (the usual optical top).  x-height: the top of lowercase "
                "letters.  Ascender: the font's ascent.  Line box: the line height around the first line.");
    ImGui::SetNextItemWidth(comboWidth);
    changed |= modeCombo("Bottom", g.textBottom, 5, textBottomName);
    itemTooltip("Baseline: where the letters sit (descenders hang below).  Descender: the font's descent.  Glyph "
                "ink: the lowest outline point.");
    // The buttons pass positions in the three combos above. "Text box" takes the first entry of
    // each (0, 0, 0) and "Ink box" the last (2, 5, 4), so a reordered or longer combo needs these
    // numbers updated.
    auto setEdges = [&](int h, int top, int bottom) {
        g.textH = h, g.textTop = top, g.textBottom = bottom;
        changed = true;
    };
    if (ImGui::SmallButton("Optical (cap height / baseline / ink)")) setEdges(2, 3, 3);
    ImGui::SameLine();
    if (ImGui::SmallButton("Ink box")) setEdges(2, 5, 4);
    ImGui::SameLine();
    if (ImGui::SmallButton("Text box")) setEdges(0, 0, 0);
    return changed;
}

// What the distances show and what they are measured from, then the
// selection's distances typed in.
bool distances(VideoMode& vm, GuideSettings& g) {
    bool changed = false;
    static const char* const shows[3] = {"Off", "While dragging", "Always (selected layer)"};
    static const char* const refs[3] = {"Frame edges", "Margins", "Safe area"};
    ImGui::SetNextItemWidth(170);
    changed |= itemsCombo("Show", g.distShow, shows, 3);
    ImGui::SameLine();
    changed |= ImGui::Checkbox("%##dp", &g.distPct);
    itemTooltip("Show distances in percent of the width / height");
    ImGui::SetNextItemWidth(130);
    changed |= itemsCombo("Measured from", g.distRef, refs, 3);
    // 2 is the position of "Safe area" in `refs`; only then does a particular area have to be
    // chosen.
    if (g.distRef == 2) {
        ImGui::SetNextItemWidth(-1);
        changed |= vm.safeAreaCombo("##dsafe", g.distSafe);
    }
    // Drawn after the reference is chosen, so the distances already follow a change made this
    // frame. It moves clips, which is not a saved setting, so it adds nothing to `changed`.
    vm.drawEdgeDistances();
    return changed;
}

// Align to a reference and distribute the selected layers (no saved setting).
void alignAndDistribute(VideoMode& vm) {
    InspectorState& state = vm.inspectorState;
    static const char* const targets[5] = {"Frame", "Margins", "Safe area", "Selection",
                                           "Key object (first selected)"};
    ImGui::SetNextItemWidth(170);
    // The combo's result is ignored: the target lives in `inspectorState` and is read when a
    // button is pressed.
    itemsCombo("Align to", state.alignTo, targets, 5);
    if (state.alignTo == 2) {
        ImGui::SetNextItemWidth(-1);
        vm.safeAreaCombo("##asafe", state.alignSafe);
    }
    struct Command {
        const char* label;
        const char* tip;
    };
    static const Command aligns[6] = {{"Left", "Align left edges"},    {"Centre", "Align horizontal centres"},
                                      {"Right", "Align right edges"},  {"Top", "Align top edges"},
                                      {"Middle", "Align vertical centres"}, {"Bottom", "Align bottom edges"}};
    // The 20 are the five gaps of 4 pixels between six buttons: with 320 available each button is
    // 50 wide.
    const float w = (ImGui::GetContentRegionAvail().x - 20) / 6;
    // Ids of their own: "Centre", "Top" and "Bottom" also name the
    // magnet's switch and the text-edge combos above.
    ImGui::PushID("align");
    for (int i = 0; i < 6; ++i) {
        if (i > 0) ImGui::SameLine(0, 4);
        // The position in `aligns` is the mode number itself, 0 for left up to 5 for bottom, so
        // the table's order can't change on its own.
        if (ImGui::Button(aligns[i].label, ImVec2(w, 0))) vm.alignLayers(i);
        itemTooltip(aligns[i].tip);
    }
    ImGui::PopID();
    ImGui::TextColored(kGrey, "Distribute (the outer two stay):");
    static const Command spreads[4] = {{"H centres", "Equal steps between horizontal centres"},
                                       {"V centres", "Equal steps between vertical centres"},
                                       {"H gaps", "Equal horizontal gaps between the layers"},
                                       {"V gaps", "Equal vertical gaps between the layers"}};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) ImGui::SameLine();
        // Modes 0 to 3 follow the order of `spreads`; the two "Space" buttons below continue with
        // 4 and 5.
        if (ImGui::Button(spreads[i].label)) vm.distributeLayers(i);
        itemTooltip(spreads[i].tip);
    }
    ImGui::SetNextItemWidth(90);
    // `distributeLayers` reads this gap from the state when clicked. It may be negative, which
    // makes neighbours overlap.
    ImGui::DragFloat("##gap", &state.spaceGap, 1.0f, -10000, 10000, "%.0f px");
    ImGui::SameLine();
    if (ImGui::Button("Space H")) vm.distributeLayers(4);
    itemTooltip("Exactly this gap between the layers, left to right");
    ImGui::SameLine();
    if (ImGui::Button("Space V")) vm.distributeLayers(5);
    itemTooltip("Exactly this gap between the layers, top to bottom");
    ImGui::TextColored(kGrey, "Select several layers in the timeline (Ctrl+click). Text uses the text edges above.");
}

}  // namespace

// An id is either a preset's id or "custom:" followed by a position in `guides.custom`. The closed
// combo shows "(choose)" if the id leads to neither, for example a position past the end of the
// list.
bool VideoMode::safeAreaCombo(const char* label, std::string& id) {
    std::string preview = "(choose)";
    const long long custom = customSafeAreaIndex(id);
    // The prefix is tested as well as the index, so an id that begins with "custom:" but yields no
    // index is never looked up as a preset.
    if (custom >= 0 || id.compare(0, 7, "custom:") == 0) {
        if (custom >= 0 && custom < static_cast<long long>(guides.custom.size()))
            preview = guides.custom[static_cast<size_t>(custom)].name;
    } else if (const GuidePreset* p = findGuidePreset(id)) {
        preview = std::string(p->group) + ": " + p->label;
    }
    bool changed = false;
    if (ImGui::BeginCombo(label, preview.c_str(), ImGuiComboFlags_HeightLarge)) {
        const char* group = nullptr;
        for (const GuidePreset& p : guidePresets()) {
            if (!group || std::strcmp(group, p.group) != 0) ImGui::SeparatorText(p.group);
            group = p.group;
            if (ImGui::Selectable(p.label, id == p.id)) {
                // Has to come before the assignment, after which the two would be equal. Picking
                // the current entry again thus reports no change.
                changed |= id != p.id;
                id = p.id;
            }
        }
        if (!guides.custom.empty()) {
            ImGui::SeparatorText("Custom");
            for (size_t i = 0; i < guides.custom.size(); ++i) {
                const std::string cid = "custom:" + std::to_string(i);
                // The part after "##" is not displayed but counts towards the ImGui id, so two
                // areas with the same name remain separate entries.
                const std::string item = guides.custom[i].name + "##cs" + std::to_string(i);
                if (ImGui::Selectable(item.c_str(), id == cid)) {
                    changed |= id != cid;
                    id = cid;
                }
            }
        }
        ImGui::EndCombo();
    }
    return changed;
}

void VideoMode::drawGuidesPanel() {
    // A reference, so the sections write straight into `guides` and there is nothing to copy back.
    GuideSettings& g = guides;
    const float W = static_cast<float>(timeline.width), H = static_cast<float>(timeline.height);
    bool changed = false;

    if (ImGui::CollapsingHeader("Safe areas & frame guides", ImGuiTreeNodeFlags_DefaultOpen)) {
        changed |= presetSafeAreas(g, W, H);
        changed |= socialInterface(g);
        changed |= customSafeAreas(g);
        changed |= compositionGuides(g);
    }
    if (ImGui::CollapsingHeader("Margins & guide lines")) changed |= marginsAndGuideLines(*this, g, W, H);
    if (ImGui::CollapsingHeader("Smart magnet (viewer)", ImGuiTreeNodeFlags_DefaultOpen)) changed |= smartMagnet(g);
    if (ImGui::CollapsingHeader("Text edges (what counts as the edge of text)")) changed |= textEdges(g);
    if (ImGui::CollapsingHeader("Distances & edge position", ImGuiTreeNodeFlags_DefaultOpen))
        changed |= distances(*this, g);
    // Returns nothing to collect: the alignment commands push their own undo entry and mark the
    // preview themselves.
    if (ImGui::CollapsingHeader("Align & distribute", ImGuiTreeNodeFlags_DefaultOpen)) alignAndDistribute(*this);

    // A drag reports a change on each frame its value moves, so this can run many times during one
    // drag.
    if (changed) {
        playback.previewDirty = true;
        saveSettings();
    }
}

void VideoMode::drawEdgeDistances() {
    const GuideSettings& g = guides;
    const float W = static_cast<float>(timeline.width), H = static_cast<float>(timeline.height);
    const std::vector<Clip*> S = layersAtPlayhead(true);
    if (S.empty()) {
        ImGui::TextColored(kGrey, "Select a layer that shows at the playhead to set its edge distances.");
        return;
    }
    // One box around all selected layers: several layers are measured and moved as a single block.
    const CanvasRect U = unionOfBoxes(timeline, guides, playhead, S);
    if (U.empty()) return;
    const CanvasRect R = referenceRect(g.distRef, g.distSafe);
    // Factors from pixels to the displayed unit. In percent with a width of 1920, `sx` is 100 /
    // 1920, so 96 pixels show as 5; in pixels both are 1. The same factors divide typed values
    // back below.
    const float sx = g.distPct ? 100 / std::max(W, 1.0f) : 1, sy = g.distPct ? 100 / std::max(H, 1.0f) : 1;
    // Both pairs are positive when the box lies inside the reference. With a reference from 0 to
    // 1920 and a box from 100 to 500, left is 100 and right is 1420; a negative number means the
    // box sticks out.
    float lt[2] = {(U.x0 - R.x0) * sx, (U.y0 - R.y0) * sy};
    float rb[2] = {(R.x1 - U.x1) * sx, (R.y1 - U.y1) * sy};
    if (S.size() == 1)
        ImGui::TextColored(kGrey, "%s", S.front()->name.c_str());
    else
        ImGui::TextColored(kGrey, "Selection of %d layers", static_cast<int>(S.size()));
    const float speed = g.distPct ? 0.05f : 0.5f;
    const char* format = g.distPct ? "%.2f%%" : "%.1f px";
    const float width = ImGui::GetContentRegionAvail().x - 110;
    ImGui::SetNextItemWidth(width);
    // Equal minimum and maximum mean no limit in ImGui, so distances can go negative.
    const bool ltChanged = ImGui::DragFloat2("Left, top", lt, speed, 0, 0, format);
    // Pushed as the field becomes active, before the moves below, so a whole drag undoes in one
    // step. It must directly follow its field, because `IsItemActivated` asks about the last item.
    if (ImGui::IsItemActivated()) history.push(timeline);
    itemTooltip("Distance of the left edge and of the top edge from the reference (both at once)");
    ImGui::SetNextItemWidth(width);
    const bool rbChanged = ImGui::DragFloat2("Right, bottom", rb, speed, 0, 0, format);
    if (ImGui::IsItemActivated()) history.push(timeline);
    itemTooltip("Distance of the right edge and of the bottom edge from the reference");
    float dx = 0, dy = 0;
    if (ltChanged) {
        // Solves the distance formula for the shift: a left edge at 100 with 40 typed gives 0 + 40
        // - 100 = -60. The axis that wasn't edited comes out at about 0, since its value is just
        // converted there and back.
        dx = R.x0 + lt[0] / sx - U.x0;
        dy = R.y0 + lt[1] / sy - U.y0;
    } else if (rbChanged) {
        // Mirrored for the far edges: a reference ending at 1920, 20 typed and a right edge at 500
        // give 1920 - 20 - 500 = 1400. The layer shifts and keeps its size.
        dx = R.x1 - rb[0] / sx - U.x1;
        dy = R.y1 - rb[1] / sy - U.y1;
    }
    // The shift was computed from the common box before any layer moved, and each layer gets the
    // same one, so their spacing is preserved.
    if (ltChanged || rbChanged)
        for (Clip* c : S) moveLayerBy(*c, dx, dy);
    ImGui::TextColored(kGrey, "Width %.0f  Height %.0f px", U.x1 - U.x0, U.y1 - U.y0);
}
