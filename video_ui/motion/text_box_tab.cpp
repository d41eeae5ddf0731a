// The Text box tab of a text layer: the box mode with its size, both
// alignments, the layer origin on the box (moved so the text stays put) and
// the look of the box behind the text.
#include <algorithm>

#include "gfx_ui/text_edit/text_edit_rules.h"
#include "imgui.h"
#include "render/text_layer/text_layer.h"
#include "render/vector/graphics_renderer.h"
#include "video_ui/control_kit.h"
#include "video_ui/video_mode.h"


namespace {

// Edits the text layer's box and keeps the layer's position in step when its origin moves to
// another point of the box. gfxTextBoxTab writes most values straight into the GfxText and its
// style, with an UndoEdits object joining the undo step to the preview redraw. A click in the
// origin grid is only noted while the grid is drawn, then handed to moveLayerOrigin, which
// measures the box, shifts the position and stores the new anchor, in that order.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};

// Numbered row by row, so an anchor is 3 * row + column: row 1, column 2 is 5, "Middle right". The
// grid in gfxTextBoxTab uses the same numbers.
const char* const kAnchorNames[9] = {"Top left",    "Top centre", "Top right",     "Middle left", "Centre",
                                     "Middle right", "Bottom left", "Bottom centre", "Bottom right"};

void separatorText(const char* text) { ImGui::SeparatorText(text); }

}  // namespace

void VideoMode::moveLayerOrigin(Clip& clip, int32_t anchor) {
    pushUndoKeepingGraphics(clip);
    Graphics& g = clip.gfx.write();
    const int64_t f = clipFrameAtPlayhead(clip);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Measured at the playhead's frame, as animated values can change the box. If no bounds are
    // found, the position is left alone and just the anchor changes.
    if (graphicsBounds(g, static_cast<double>(f), x0, y0, x1, y1, textLayerHooks())) {
        const double fps = timeline.fps();
        // 3 is "First baseline" in kVAlign. It counts only when there is text, as an empty layer
        // has no first line.
        const bool firstBaseline = g.text.vAlign == 3 && !g.text.text.empty();
        // Must run before boxAnchor is overwritten, because the shift is worked out from the old
        // anchor to the new one. Bounds from 10 to 210 and 20 to 120 go in as 200 by 100.
        shiftPositionAt(g, originShift(g.text.boxAnchor, anchor, x1 - x0, y1 - y0, firstBaseline), f, fps);
    }
    g.text.boxAnchor = anchor;
    playback.previewDirty = true;
}

void VideoMode::gfxTextBoxTab(Clip& clip) {
    Graphics& g = clip.gfx.write();
    GfxText& text = g.text;
    TextStyle& s = text.style;
    // The first function takes the undo step and the second marks the preview for redrawing. text
    // and s are used across both, so they rely on the graphics staying in place.
    UndoEdits edit{[&] { pushUndoKeepingGraphics(clip); }, [this] { playback.previewDirty = true; }};

    separatorText("Text box");
    static const char* const kModes[4] = {"Point text", "Paragraph", "Fixed box", "Fit to box"};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) ImGui::SameLine(0, 3);
        if (edit.choiceButton(kModes[i], text.boxMode == i, 110)) text.boxMode = i;
    }
    static const char* const kModeNotes[4] = {
        "One line per line break; the box hugs the text",
        "Fixed width, the lines wrap; the height follows the text",
        "Fixed width and height; the text is placed inside by the vertical alignment",
        "Fixed width and height; the text shrinks until it fits",
    };
    // The clamp guards the array against a stored mode outside the four: 7 would show the last
    // note.
    ImGui::TextColored(kGrey, "%s", kModeNotes[std::clamp(text.boxMode, 0, 3)]);
    // Fields follow the mode: 0 has none, 1 has a width, 2 adds a height, and 3 adds the smallest
    // text scale. Hidden values are kept, so they return with the mode.
    if (text.boxMode != 0) {
        keyedSlider(clip, text.boxW, "Box width", 8, 20000, "%.0f px", 1, 1);
        if (text.boxMode == 2 || text.boxMode == 3) keyedSlider(clip, text.boxH, "Box height", 8, 20000, "%.0f px", 1, 1);
        if (text.boxMode == 3)
            edit.slider("Smallest text", text.minFit, 0.05f, 1, "%.2f x", "Fit never makes the text smaller than this");
        edit.check("Hide what does not fit (clip)", text.clip);
    }

    separatorText("Alignment in the box");
    static const char* const kAlign[4] = {"Left", "Centre", "Right", "Justify"};
    ImGui::PushID("h");
    for (int i = 0; i < 4; ++i) {
        if (i > 0) ImGui::SameLine(0, 3);
        if (edit.choiceButton(kAlign[i], s.alignment == i, 80)) s.alignment = i;
    }
    ImGui::PopID();
    static const char* const kVAlign[4] = {"Top", "Middle", "Bottom", "First baseline"};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) ImGui::SameLine(0, 3);
        if (edit.choiceButton(kVAlign[i], text.vAlign == i, 80)) text.vAlign = i;
    }
    itemTooltip("Vertical alignment inside a fixed / fit box.\nFirst baseline: the first line's baseline sits on the "
                "layer origin");

    ImGui::TextColored(kGrey, "Layer origin on the box (the point that Position moves and Rotation turns around):");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
    ImGui::BeginGroup();
    // -1 means no click. The move waits until the grid and its name are drawn, so one frame shows
    // a single anchor throughout.
    int clicked = -1;
    for (int cell = 0; cell < 9; ++cell) {
        // Cells 0, 3 and 6 begin a new row.
        if (cell % 3 != 0) ImGui::SameLine();
        ImGui::PushID(cell);
        // Held in a constant so the colour push and pop below are decided by the same value and
        // stay balanced.
        const bool current = text.boxAnchor == cell;
        if (current) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        if (ImGui::Button("##org", ImVec2(26, 18))) clicked = cell;
        if (current) ImGui::PopStyleColor();
        itemTooltip(kAnchorNames[cell]);
        ImGui::PopID();
    }
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    ImGui::SameLine();
    ImGui::TextColored(kGrey, "%s", kAnchorNames[std::clamp(text.boxAnchor, 0, 8)]);
    // moveLayerOrigin calls write() on the same graphics, and text and s are still used below, so
    // that object must not be replaced in between.
    if (clicked >= 0) moveLayerOrigin(clip, clicked);

    separatorText("Box look (Tyvelle)");
    edit.check("Background", s.background);
    ImGui::SameLine();
    edit.check("One box per line", s.boxPerLine);
    ImGui::SameLine();
    edit.check("Hug the text", s.boxFitText, "Off: the box fills the text box (fixed / fit) or the paragraph width");
    edit.colour("Box colour", s.backgroundColor);
    edit.slider("Padding X", s.paddingX, 0, 200, "%.0f px");
    edit.slider("Padding Y", s.paddingY, 0, 200, "%.0f px");
    edit.slider("Corner radius", s.borderRadius, 0, 200, "%.0f px");
    static const char* const kTops[4] = {"Em box top", "Ascender", "Cap height", "x-height"};
    edit.indexCombo("Top edge from", s.boxTopRef, kTops, 4);
    static const char* const kBottoms[3] = {"Em box bottom", "Descender", "Baseline"};
    // These are the stored values for kBottoms, position by position: Descender stores 5 and
    // Baseline stores 4. The numbers are not the combo's indexes, which is why this uses combo and
    // not indexCombo.
    static const int32_t kBottomValues[3] = {0, 5, 4};
    edit.combo("Bottom edge from", s.boxBottomRef, kBottomValues, kBottoms, 3);
    edit.slider("Border width", s.borderWidth, 0, 40, "%.1f px");
    edit.colour("Border colour", s.borderColor);
    edit.check("Box shadow", s.shadow);
    // The shadow's settings are hidden while it is off but not reset, so ticking the box again
    // restores the same look.
    if (s.shadow) {
        edit.colour("Box shadow colour", s.shadowColor);
        edit.slider("Box shadow blur", s.shadowBlur, 0, 120, "%.0f px");
        edit.slider("Box shadow X", s.shadowOffsetX, -80, 80, "%.0f px");
        edit.slider("Box shadow Y", s.shadowOffsetY, -80, 80, "%.0f px");
    }
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::TextColored(kGrey, "Tip: drag the box edges in the viewer to resize it.");
}
