// The Highlights tab of a text layer: animated bands between two lines of
// the text that draw themselves on per line, word or character. A new one
// comes already keyed, so it plays from where it was added.
#include <utility>

#include "gfx_ui/text_edit/text_edit_rules.h"
#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "video_ui/control_kit.h"
#include "video_ui/video_mode.h"


namespace {

constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};

}  // namespace

// Each frame, the buttons at the top add to the list, then every open header draws the rows of one
// highlight. Plain choices go through edit; animated values go through keyedSlider and keyedColor,
// which take their own undo states, so a row uses one route or the other.
void VideoMode::gfxHighlightsTab(Clip& clip) {
    // These references are held across all the keyed controls below. That works because
    // pushUndoBeforeKeyWrite gives the undo snapshot its own graphics and leaves the clip's object
    // in place.
    Graphics& g = clip.gfx.write();
    GfxText& text = g.text;
    UndoEdits edit{[&] { pushUndoKeepingGraphics(clip); }, [this] { playback.previewDirty = true; }};

    ImGui::TextWrapped(
        "Tyvelle highlights (a band between two typographic lines) that draw themselves: keyframe Progress, and "
        "choose per line / word / character with a stagger.");
    if (ImGui::Button("Add highlight", ImVec2(140, 0))) {
        edit.before();
        TextHighlight h;
        h.name = numberedName("Highlight", text.highlights.size());
        const int64_t f = clipFrameAtPlayhead(clip);
        const double fps = timeline.fps();
        addDrawOnKeys(h.progress, f, clip.length, fps);
        text.highlights.push_back(std::move(h));
        // Read after the push_back, so it is the index of the new last entry: with two highlights
        // before, size is now 3 and the index 2. The loop below opens that header.
        motionWindow.gfxSelHighlight = static_cast<int32_t>(text.highlights.size()) - 1;
        edit.changed();
    }
    ImGui::SameLine();
    if (ImGui::Button("Presets...")) motionWindow.gfxTabRequest = 7;

    if (text.highlights.empty()) ImGui::TextColored(kGrey, "No animated highlights yet.");
    for (size_t i = 0; i < text.highlights.size(); ++i) {
        TextHighlight& h = text.highlights[i];
        ImGui::PushID(static_cast<int>(i));
        // Applies only while ImGui holds no open state for this header, so a header the user has
        // closed stays closed. An index of -1 matches no entry.
        ImGui::SetNextItemOpen(static_cast<int32_t>(i) == motionWindow.gfxSelHighlight, ImGuiCond_FirstUseEver);
        // ImGui takes the ID from "###hl" alone, so renaming or switching off a highlight keeps
        // its header open. The index pushed above tells the headers apart.
        const std::string header = h.name + (h.on ? "" : "  (off)") + "###hl";
        if (!ImGui::CollapsingHeader(header.c_str())) {
            ImGui::PopID();
            continue;
        }
        ImGui::Indent(8);
        ImGui::SetNextItemWidth(180);
        // The name grows with what is typed; no undo step for a rename.
        ImGui::InputText("##hn", h.name.data(), h.name.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                         stringResizeCallback, &h.name);
        ImGui::SameLine();
        edit.check("On", h.on);
        ImGui::SameLine();
        edit.check("Over the text", h.front);
        ImGui::SameLine();
        bool listChanged = false;
        if (ImGui::SmallButton("Duplicate")) {
            edit.before();
            // Copied before the insert, which may move the list's storage and leave h dangling.
            TextHighlight copy = h;
            copy.name += " copy";
            text.highlights.insert(text.highlights.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(copy));
            listChanged = true;
        }
        ImGui::SameLine();
        if (!listChanged && ImGui::SmallButton("Delete")) {
            edit.before();
            text.highlights.erase(text.highlights.begin() + static_cast<std::ptrdiff_t>(i));
            listChanged = true;
        }
        // After an insert or erase h no longer refers to this highlight, so the rest of the rows
        // are skipped until the next frame. This exit has to undo the indent and the ID itself.
        if (listChanged) {
            edit.changed();
            ImGui::Unindent(8);
            ImGui::PopID();
            break;
        }
        // The track holds a fraction and the scale of 100 shows it as a percentage: 0.25 reads
        // 25.0 %. The limits are in shown units, and the final 0 picks a slider instead of a drag
        // field.
        keyedSlider(clip, h.progress, "Progress", 0, 100, "%.1f %%", 100, 0);
        static const char* const kUnits[4] = {"Whole text", "Line", "Word", "Character"};
        // The position in the list is the stored value, so reordering these names would change
        // what existing highlights mean. The same holds for the lists below.
        edit.indexCombo("Unit", h.unit, kUnits, 4);
        static const char* const kDirs[6] = {"Left to right", "Right to left", "From the centre",
                                             "Bottom up",     "Top down",      "Fade"};
        edit.indexCombo("Direction", h.dir, kDirs, 6);
        static const char* const kOrders[3] = {"In order", "Reverse", "Random"};
        edit.indexCombo("Order", h.order, kOrders, 3);
        keyedSlider(clip, h.stagger, "Stagger", 0, 100, "%.0f %%", 100, 0);
        itemTooltip("0 % = every unit at once, 100 % = one after the other");
        keyedColor(clip, h.color, "Colour", true);
        keyedSlider(clip, h.opacity, "Opacity", 0, 100, "%.0f %%", 100, 0);
        static const char* const kLines[6] = {"Em box", "Ascender", "Cap height", "x-height", "Baseline", "Descender"};
        edit.indexCombo("From line", h.top, kLines, 6);
        edit.indexCombo("To line", h.bottom, kLines, 6);
        // Lengths are stored as shown, with scale 1. The speed of 0.2 makes this a drag field: 10
        // pixels of mouse travel change it by 2 px.
        keyedSlider(clip, h.expandTop, "Expand top", -200, 200, "%.1f px", 1, 0.2f);
        keyedSlider(clip, h.expandBottom, "Expand bottom", -200, 200, "%.1f px", 1, 0.2f);
        keyedSlider(clip, h.padX, "Extend sides", -100, 200, "%.1f px", 1, 0.2f);
        keyedSlider(clip, h.offsetY, "Vertical offset", -200, 200, "%.1f px", 1, 0.2f);
        keyedSlider(clip, h.radius, "Corner radius", 0, 200, "%.1f px", 1, 0.2f);
        keyedSlider(clip, h.skew, "Slant", -60, 60, "%.1f deg", 1, 0.2f);
        ImGui::Unindent(8);
        ImGui::PopID();
    }
}
