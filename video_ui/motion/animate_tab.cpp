// The Animate tab of a text layer: the anchor grouping and the text
// animators, each with its property groups (keyframable values the picked
// characters go to) and its selectors, which pick the characters.
#include <utility>

#include "gfx_ui/text_edit/text_edit_rules.h"
#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "video_ui/control_kit.h"
#include "video_ui/motion/motion_controls.h"
#include "video_ui/video_mode.h"


namespace {

// Draws the tab anew on each call and writes edits straight into the clip's graphics. Discrete
// edits go through one helper: before() takes the undo step, then the data changes, then changed()
// asks for a new preview. An animator's properties are bits in one mask, and the rows shown follow
// from it. Adding to or removing from a list while it is being drawn breaks the references into
// it, so the loops are left straight after such an edit and the remaining rows return on the next
// call.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};

// The property groups in drawing order, by their bit.
constexpr int kGroupOrder[20] = {0, 1, 2, 3, 4, 18, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19, 15, 16, 17};

}  // namespace

void VideoMode::gfxAnimateTab(Clip& clip) {
    Graphics& g = clip.gfx.write();
    GfxText& text = g.text;
    // text is used after before() without being fetched again, so the undo step must leave this
    // graphics object in place; that is why the variant that keeps the graphics is called.
    UndoEdits edit{[&] { pushUndoKeepingGraphics(clip); }, [this] { playback.previewDirty = true; }};

    ImGui::TextWrapped(
        "An animator changes properties of the characters its selectors pick. Keyframe a selector's Start / End / "
        "Offset to move the selection through the text.");
    if (ImGui::Button("Add animator", ImVec2(140, 0))) ImGui::OpenPopup("##addanim");
    if (ImGui::BeginPopup("##addanim")) {
        // The mask passed in holds the properties already present, none for a new animator. A
        // result of 0 means nothing was picked in this frame.
        if (const uint32_t picked = animatorPropertyMenu(0)) {
            edit.before();
            TextAnimator a;
            a.name = numberedName("Animator", text.animators.size());
            a.props = picked;
            // Starts with one default selector, the same kind that the range button adds.
            a.selectors.emplace_back();
            text.animators.push_back(std::move(a));
            // Read after the insertion, so it is the new animator's index: with two already there,
            // it becomes 2. The header loop below opens that one.
            motionWindow.gfxSelAnimator = static_cast<int32_t>(text.animators.size()) - 1;
            edit.changed();
        }
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Presets...")) motionWindow.gfxTabRequest = 7;

    ImGui::SeparatorText("More options");
    static const char* const kGroupings[4] = {"Character", "Word", "Line", "All"};
    edit.indexCombo("Anchor point grouping", text.grouping, kGroupings, 4,
                    "What characters scale and rotate around: each character, its word, its line or the whole text");
    keyedPair(clip, text.groupAlignX, text.groupAlignY, "Grouping alignment", 0.5f, "%.0f %%", 1);

    for (size_t i = 0; i < text.animators.size(); ++i) {
        TextAnimator& a = text.animators[i];
        // The widgets of each animator have the same labels, and the index keeps their ids apart.
        // Open or closed state therefore belongs to the place in the list, not to the animator
        // that sits there.
        ImGui::PushID(static_cast<int>(i));
        // Applies only while ImGui has no stored state for this header; after that the user's own
        // opening and closing wins.
        ImGui::SetNextItemOpen(static_cast<int32_t>(i) == motionWindow.gfxSelAnimator, ImGuiCond_FirstUseEver);
        // Only the part from ### on makes the id, so the header keeps its open state when the
        // animator is renamed or switched off.
        const std::string header = a.name + (a.on ? "" : "  (off)") + "###anim";
        const bool open = ImGui::CollapsingHeader(header.c_str());
        // Refers to the item drawn last, so it has to come straight after the header.
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##actx");
        // Edits are only noted here, because the popup and the id must be closed before the loop
        // can be left.
        bool listChanged = false;
        if (ImGui::BeginPopup("##actx")) {
            if (ImGui::MenuItem("Duplicate")) {
                edit.before();
                // Copied first, since the insertion may move the list's storage and leave a
                // pointing at nothing. The copy lands right after its source: from index 1 it goes
                // to 2.
                TextAnimator copy = a;
                copy.name += " copy";
                text.animators.insert(text.animators.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(copy));
                listChanged = true;
            }
            // Disabled for the first animator, where i - 1 would wrap round to a huge index.
            if (ImGui::MenuItem("Move up", nullptr, false, i > 0)) {
                edit.before();
                std::swap(text.animators[i], text.animators[i - 1]);
                listChanged = true;
            }
            // Written as i + 1 < size so that no unsigned subtraction is needed; the last animator
            // has nothing below it to swap with.
            if (ImGui::MenuItem("Move down", nullptr, false, i + 1 < text.animators.size())) {
                edit.before();
                std::swap(text.animators[i], text.animators[i + 1]);
                listChanged = true;
            }
            if (ImGui::MenuItem("Delete")) {
                edit.before();
                text.animators.erase(text.animators.begin() + static_cast<std::ptrdiff_t>(i));
                listChanged = true;
            }
            ImGui::EndPopup();
        }
        // From here a may refer to another animator or to freed memory, so nothing more of this
        // one is drawn.
        if (listChanged) {
            edit.changed();
            ImGui::PopID();
            break;
        }
        // A closed header has pushed its id but not yet indented, so the id is all there is to
        // undo.
        if (!open) {
            ImGui::PopID();
            continue;
        }

        ImGui::Indent(8);
        ImGui::SetNextItemWidth(180);
        // The name grows with what is typed; no undo step for a rename.
        ImGui::InputText("##an", a.name.data(), a.name.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                         stringResizeCallback, &a.name);
        ImGui::SameLine();
        edit.check("On", a.on);
        ImGui::SameLine();
        if (ImGui::Button("Add property")) ImGui::OpenPopup("##addprop");
        if (ImGui::BeginPopup("##addprop")) {
            if (const uint32_t picked = animatorPropertyMenu(a.props)) {
                edit.before();
                // Added to the mask with OR, so the properties already there stay.
                a.props |= picked;
                edit.changed();
            }
            ImGui::EndPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Delete##anim")) {
            edit.before();
            text.animators.erase(text.animators.begin() + static_cast<std::ptrdiff_t>(i));
            edit.changed();
            // a is gone after the erase. The indent and the id are given back by hand because this
            // return skips the ones at the end of the loop.
            ImGui::Unindent(8);
            ImGui::PopID();
            return;
        }

        ImGui::SeparatorText("Properties (values the selected characters go to)");
        // Removal waits until the rows are drawn, so the mask doesn't change under the loop. -1
        // means none, as 0 is a valid bit.
        int removeBit = -1;
        for (const int bit : kGroupOrder) {
            // Rows follow the order of the table, not of the bits: 18 is drawn after 4, and 19
            // after 14. A mask of 34, bits 1 and 5, shows Position and then Opacity.
            if (!(a.props & (1u << bit))) continue;
            // Each row ends in a button labelled x; without the bit in the id they would all be
            // the same button to ImGui.
            ImGui::PushID(bit);
            switch (bit) {
                case 0: keyedPair(clip, a.anchorX, a.anchorY, "Anchor point", 0.5f, "%.1f px", 1); break;
                case 1: keyedPair(clip, a.posX, a.posY, "Position", 0.5f, "%.1f px", 1); break;
                case 2: keyedPair(clip, a.scaleX, a.scaleY, "Scale", 0.5f, "%.0f %%", 100); break;
                // One bit covers both skew rows. The remove button follows the second row and
                // takes both away.
                case 3:
                    keyedSlider(clip, a.skew, "Skew", -80, 80, "%.1f deg", 1, 0.2f);
                    keyedSlider(clip, a.skewAxis, "Skew axis", -180, 180, "%.1f deg", 1, 0.5f);
                    break;
                case 4: keyedSlider(clip, a.rotation, "Rotation", 0, 0, "%.1f deg", 1, 0.5f); break;
                case 18: keyedPair(clip, a.rotX, a.rotY, "X / Y rotation", 0.5f, "%.0f deg", 1); break;
                case 5: keyedSlider(clip, a.opacity, "Opacity", 0, 100, "%.0f %%", 100, 0); break;
                case 6: keyedColor(clip, a.fill, "Fill colour", true); break;
                case 7: keyedSlider(clip, a.fillHue, "Fill hue", -360, 360, "%.0f deg", 1, 0); break;
                case 8: keyedSlider(clip, a.fillSat, "Fill saturation", -100, 100, "%.0f %%", 1, 0); break;
                case 9: keyedSlider(clip, a.fillBright, "Fill brightness", -100, 100, "%.0f %%", 1, 0); break;
                case 10: keyedSlider(clip, a.fillOpacity, "Fill opacity", 0, 100, "%.0f %%", 100, 0); break;
                case 11: keyedColor(clip, a.stroke, "Stroke colour", true); break;
                case 12: keyedSlider(clip, a.strokeWidth, "Stroke width", -50, 50, "%.1f px", 1, 0.1f); break;
                case 13: keyedSlider(clip, a.strokeOpacity, "Stroke opacity", 0, 100, "%.0f %%", 100, 0); break;
                case 14: keyedSlider(clip, a.tracking, "Tracking", -1, 3, "%.3f em", 1, 0.002f); break;
                case 19: keyedSlider(clip, a.lineAnchor, "Line anchor", 0, 100, "%.0f %%", 1, 0); break;
                case 15: keyedSlider(clip, a.lineSpacing, "Line spacing", -500, 500, "%.1f px", 1, 0.5f); break;
                case 16: keyedSlider(clip, a.charOffset, "Character offset", -100, 100, "%.0f", 1, 0.1f); break;
                case 17: keyedSlider(clip, a.blur, "Blur", 0, 200, "%.1f px", 1, 0.2f); break;
                default: break;
            }
            ImGui::SameLine();
            if (ImGui::SmallButton("x")) removeBit = bit;
            itemTooltip("Remove this property");
            ImGui::PopID();
        }
        if (removeBit >= 0) {
            edit.before();
            // Clears the bit and nothing else. The property's values stay in the animator and show
            // again if it is added back.
            a.props &= ~(1u << removeBit);
            edit.changed();
        }
        if (a.props == 0) ImGui::TextColored(kGrey, "No properties yet: Add property.");

        ImGui::SeparatorText("Selectors");
        // Both add buttons come before the loop takes references into the selector list, so a
        // growing list can't break them, and the new selector is drawn in this same pass.
        if (ImGui::SmallButton("+ Range selector")) {
            edit.before();
            a.selectors.emplace_back();
            edit.changed();
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("+ Wiggly selector")) {
            edit.before();
            // Type 1 marks a wiggly selector; it sets both the title and the set of controls
            // below.
            a.selectors.emplace_back().type = 1;
            edit.changed();
        }
        if (a.selectors.empty()) ImGui::TextColored(kGrey, "No selector: every character gets the full value.");
        for (size_t j = 0; j < a.selectors.size(); ++j) {
            TextSelector& s = a.selectors[j];
            // Selector ids start at 1000, well clear of the property bits 0 to 19 that are pushed
            // under the same animator.
            ImGui::PushID(static_cast<int>(j) + 1000);
            // The id comes from ##sel and the index, not from the visible title. Both kinds share
            // one count, so a wiggly selector after a range selector is shown as number 2.
            const bool nodeOpen = ImGui::TreeNodeEx("##sel", ImGuiTreeNodeFlags_DefaultOpen, "%s selector %d",
                                                    s.type == 1 ? "Wiggly" : "Range", static_cast<int>(j) + 1);
            // A closed node has pushed nothing of its own, so TreePop must not be called for it.
            if (!nodeOpen) {
                ImGui::PopID();
                continue;
            }
            edit.check("On##sel", s.on);
            ImGui::SameLine();
            if (ImGui::SmallButton("Delete selector")) {
                edit.before();
                a.selectors.erase(a.selectors.begin() + static_cast<std::ptrdiff_t>(j));
                edit.changed();
                // s no longer refers to the deleted selector, so the open node and the id are
                // closed here. Breaking rather than returning still reaches the Unindent and PopID
                // of the animator.
                ImGui::TreePop();
                ImGui::PopID();
                break;
            }
            // These names are matched by position to the stored number, so their order can't
            // change without giving existing selectors another mode.
            static const char* const kModes[6] = {"Add", "Subtract", "Intersect", "Min", "Max", "Difference"};
            edit.indexCombo("Mode", s.mode, kModes, 6);
            static const char* const kBases[4] = {"Characters", "Characters excluding spaces", "Words", "Lines"};
            edit.indexCombo("Based on", s.basedOn, kBases, 4);
            if (s.type == 1) {
                keyedSlider(clip, s.maxAmount, "Max amount", -100, 100, "%.0f %%", 1, 0);
                keyedSlider(clip, s.minAmount, "Min amount", -100, 100, "%.0f %%", 1, 0);
                keyedSlider(clip, s.wigglesPerSec, "Wiggles / second", 0, 30, "%.2f", 1, 0.02f);
                keyedSlider(clip, s.correlation, "Correlation", 0, 100, "%.0f %%", 1, 0);
                keyedSlider(clip, s.temporalPhase, "Temporal phase", -720, 720, "%.0f deg", 1, 1);
                keyedSlider(clip, s.spatialPhase, "Spatial phase", -720, 720, "%.0f deg", 1, 1);
                edit.check("Lock dimensions", s.lockDims);
                ImGui::SameLine();
                ImGui::SetNextItemWidth(90);
                if (ImGui::InputInt("Seed##w", &s.seed, 1, 100)) playback.previewDirty = true;
            } else {
                // Read before the Units combo is drawn, so these sliders take on a new unit from
                // the next frame. Index units need the wider ranges because they count characters,
                // words or lines instead of running to 100 %.
                const bool index = s.units == 1;
                keyedSlider(clip, s.start, "Start", index ? -100 : 0, index ? 1000 : 100, index ? "%.1f" : "%.1f %%", 1,
                            0);
                keyedSlider(clip, s.end, "End", index ? -100 : 0, index ? 1000 : 100, index ? "%.1f" : "%.1f %%", 1, 0);
                keyedSlider(clip, s.offset, "Offset", index ? -1000 : -100, index ? 1000 : 100,
                            index ? "%.1f" : "%.1f %%", 1, 0);
                static const char* const kUnits[2] = {"Percentage", "Index"};
                // Changes the unit alone; the keyed numbers aren't converted. A Start of 50.0 %
                // turns into index 50.0.
                edit.indexCombo("Units", s.units, kUnits, 2);
                keyedSlider(clip, s.amount, "Amount", -100, 100, "%.0f %%", 1, 0);
                static const char* const kShapes[6] = {"Square", "Ramp up", "Ramp down", "Triangle", "Round", "Smooth"};
                edit.indexCombo("Shape", s.shape, kShapes, 6);
                // Smoothness is offered for Square only. Its value isn't cleared when another
                // shape hides the slider.
                if (s.shape == 0) keyedSlider(clip, s.smoothness, "Smoothness", 0, 100, "%.0f %%", 1, 0);
                keyedSlider(clip, s.easeHigh, "Ease high", -100, 100, "%.0f %%", 1, 0);
                keyedSlider(clip, s.easeLow, "Ease low", -100, 100, "%.0f %%", 1, 0);
                edit.check("Randomize order", s.randomize);
                // Tests the value the checkbox may have just changed, so the seed field appears or
                // goes in the same frame.
                if (s.randomize) {
                    ImGui::SetNextItemWidth(90);
                    if (ImGui::InputInt("Seed", &s.seed, 1, 100)) playback.previewDirty = true;
                }
            }
            // Closes the node opened above; the closed and the deleted selector have left the loop
            // body before this point.
            ImGui::TreePop();
            ImGui::PopID();
        }
        // Also reached when a deletion breaks out of the selector loop, which keeps the indent and
        // id stacks balanced for the next animator.
        ImGui::Unindent(8);
        ImGui::PopID();
    }
}
