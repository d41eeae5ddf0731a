// The Text tab of a text layer: the text field that also names the clip, and
// the text look under collapsing headers (character, the animatable fill and
// stroke, paragraph, text shadow, lines, the static highlight).
#include "gfx_ui/text_edit/text_edit_rules.h"
#include "graphics/text_length.h"
#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "platform/file_dialog.h"
#include "render/text/font_cache.h"
#include "render/text/system_fonts.h"
#include "video_ui/control_kit.h"
#include "video_ui/video_mode.h"
#include "video_ui/number_fields.h"


namespace {

// Edits a text layer's words and look, writing into the clip's graphics as the controls change.
// The text field works on its own buffer, gfxTextBuffer, which is copied to the layer after an
// edit and refilled from it when the clip changes or the idle field differs. textFieldCallback
// grows that buffer and limits its length while ImGui is editing. Style values go through an
// UndoEdits object, whose before() must run ahead of the write and changed() after it. The font
// file dialog runs outside the tab's drawing, so chooseGfxFontFile finds its clip again by id.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};

// The index into this array is the number stored in highlightLevel and highlightBottomRef, so
// reordering the names would change what saved styles mean.
const char* const kLineNames[6] = {"Em box", "Ascender", "Cap height", "x-height", "Baseline", "Descender"};

// The text field's buffer, which grows with the text, and whether an edit
// was cut back to what a layer holds.
struct TextFieldEdit {
    // Points at motionWindow.gfxTextBuffer, which the window owns; this struct lives for one call
    // of the field.
    std::string* buffer = nullptr;
    bool cut = false;
};

// Serves two events of the text field. A resize makes room in the string, and an edit trims what
// goes past the layer's limit, before the result is copied to the layer.
int textFieldCallback(ImGuiInputTextCallbackData* data) {
    auto* edit = static_cast<TextFieldEdit*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        edit->buffer->resize(static_cast<size_t>(data->BufTextLen));
        // Resizing may move the string's storage, so ImGui has to be given the new address or it
        // would go on writing to the old one.
        data->Buf = edit->buffer->data();
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
        const size_t length = static_cast<size_t>(data->BufTextLen);
        const size_t held = textLayerHeldBytes(std::string_view(data->Buf, length));
        if (held < length) {
            // DeleteChars also updates ImGui's own length and cursor, which shortening the string
            // directly would not. If 900 of 1000 bytes are held, the 100 bytes from position 900
            // are removed.
            data->DeleteChars(static_cast<int>(held), static_cast<int>(length - held));
            edit->cut = true;
        }
    }
    return 0;
}

}  // namespace

// A cancelled dialog changes nothing and shows nothing; an unavailable one puts its error in the
// status text.
void VideoMode::chooseGfxFontFile() {
    const file_dialog::Result result = file_dialog::openFile({{"Fonts", "ttf,otf,ttc"}});
    if (!result.chosen()) {
        if (result.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = result.error;
        return;
    }
    // The clip may have been deleted or changed while the dialog was open, so it is looked up by
    // the id saved with the button click, and dropped if it is gone or is no longer a text layer.
    Clip* clip = timeline.findClip(motionWindow.gfxFontClip);
    if (!clip || clip->gfx->kind != kGraphicsText) return;
    pushUndo();
    // write() is called after pushUndo, so no reference into the graphics is held across the undo
    // step.
    clip->gfx.write().text.style.font = result.paths.front();
    playback.previewDirty = true;
}

void VideoMode::gfxTextTab(Clip& clip) {
    Graphics& g = clip.gfx.write();
    GfxText& text = g.text;
    TextStyle& s = text.style;
    UndoEdits edit{[&] { pushUndoKeepingGraphics(clip); }, [this] { playback.previewDirty = true; }};

    // Typing is never overwritten: the clip's text comes in for another clip
    // or, while the field is idle, when it differs (after an undo).
    if (motionWindow.gfxTextClip != clip.id) {
        // A different clip replaces the buffer even if the field was active, so one clip's typing
        // cannot end up in another.
        motionWindow.gfxTextBuffer = text.text;
        motionWindow.gfxTextClip = clip.id;
    } else if (!motionWindow.gfxTextActive && motionWindow.gfxTextBuffer != text.text) {
        // gfxTextActive still holds the previous frame's state here. An undo that changes
        // text.text therefore reaches the buffer once the field is idle, and not while the user is
        // typing.
        motionWindow.gfxTextBuffer = text.text;
    }
    ImGui::TextColored(kGrey, "Text (Enter = new line; <i> <b> <u> work inline)");
    // A paste or typing past what a layer holds is cut back to it, and says so.
    TextFieldEdit fieldEdit{&motionWindow.gfxTextBuffer};
    // The size passed is the capacity plus the terminator; when the text needs more, ImGui asks
    // for it through the resize event.
    const bool typed = ImGui::InputTextMultiline(
        "##gtext", motionWindow.gfxTextBuffer.data(), motionWindow.gfxTextBuffer.capacity() + 1,
        ImVec2(-1, ImGui::GetFontSize() * 5), ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackEdit,
        textFieldCallback, &fieldEdit);
    if (fieldEdit.cut) motionWindow.gfxMessage = "Text " + textLayerCutMessage();
    // Taken when the field gets the focus, before text.text is written below, so one visit to the
    // field is one undo step. It must directly follow the field, because IsItemActivated asks
    // about the last item.
    if (ImGui::IsItemActivated()) edit.before();
    motionWindow.gfxTextActive = ImGui::IsItemActive();
    if (typed) {
        text.text = motionWindow.gfxTextBuffer;
        // The clip's name follows the text, so each edit here replaces the name it had.
        clip.name = textLayerName(text.text);
        edit.changed();
    }

    if (ImGui::CollapsingHeader("Character", ImGuiTreeNodeFlags_DefaultOpen)) {
        controlWidth();
        // The combo fills a separate string, leaving s.font unchanged until the undo step has been
        // taken.
        std::string chosen;
        if (typefaceCombo(s.font, chosen)) {
            edit.before();
            s.font = chosen;
            edit.changed();
        }
        if (ImGui::Button("Font file...")) {
            // The id is stored and the task captures just this; a reference to clip might no
            // longer be valid when the task runs.
            motionWindow.gfxFontClip = clip.id;
            runBetweenFrames([this] { chooseGfxFontFile(); });
        }
        ImGui::SameLine();
        if (ImGui::Button("Rescan fonts")) tyv::scanSystemFonts(true);
        edit.slider("Size", s.size, 6, 600, "%.1f px", "Measured as set in 'Size measures' (Tyvelle heightReference)");
        static const char* const kHeights[5] = {"Em square (like CSS)", "Cap height", "x-height", "Ascender",
                                                "Line (ascender + descender)"};
        edit.indexCombo("Size measures", s.heightReference, kHeights, 5);
        // The slider needs a float, so it works on a copy. The style is written only after a move,
        // so showing a weight never rounds or alters it.
        float weight = static_cast<float>(s.weight);
        controlWidth();
        const float weightBefore = weight;
        bool weightMoved = ImGui::SliderFloat("Weight", &weight, 100, 900, "%.0f");
        weightMoved |= typeNumberOnDoubleClick(weight, weightBefore);
        itemTooltip("Above the font file's own weight the outlines are thickened");
        // Stands between the slider and the write, so the undo step still holds the old weight.
        if (ImGui::IsItemActivated()) edit.before();
        if (weightMoved) {
            s.weight = roundedWeight(weight);
            edit.changed();
        }
        edit.check("Italic (slanted)", s.italic);
        ImGui::SameLine();
        edit.check("Kerning", s.kerning);
        ImGui::SameLine();
        edit.check("Smart quotes", s.smartQuotes);
        static const char* const kCases[4] = {"As typed", "UPPERCASE", "lowercase", "Capitalize Words"};
        edit.indexCombo("Case", s.textTransform, kCases, 4);
        edit.slider("Letter spacing", s.charSpace, -0.2f, 1, "%.3f em", "Tyvelle charSpace (tracking)");
        edit.slider("Word spacing", s.wordSpaceDesired, 30, 300, "%.0f %%");
        edit.slider("Baseline shift", s.baselineOffset, -100, 100, "%.1f px");
        // leading above 0 means a fixed height in pixels, and 0 means a multiple set by
        // lineSpacing. The slider's lower end of 4 keeps a drag from reaching 0 and switching the
        // mode.
        if (s.leading > 0) edit.slider("Line height", s.leading, 4, 600, "%.1f px");
        else edit.slider("Line spacing", s.lineSpacing, 0.6f, 3, "%.2f x");
        bool fixed = s.leading > 0;
        if (ImGui::Checkbox("Fixed line height (px)", &fixed)) {
            edit.before();
            // Ticking starts from a height worked out from the current style and font. Unticking
            // stores 0 and leaves lineSpacing untouched, so the earlier spacing applies again. The
            // matching slider appears in the next frame, as it is drawn above this box.
            s.leading = fixed ? fixedLineHeight(s, tyv::fontMetricsOf(s.font)) : 0.0f;
            edit.changed();
        }
    }

    if (ImGui::CollapsingHeader("Fill and stroke (animatable)", ImGuiTreeNodeFlags_DefaultOpen)) {
        keyedColor(clip, text.fill, "Fill colour", true);
        keyedSlider(clip, text.strokeWidth, "Stroke width", 0, 200, "%.1f px", 1, 0.1f);
        keyedColor(clip, text.stroke, "Stroke colour", true);
        edit.check("Stroke over fill", text.strokeOverFill,
                   "Off: the stroke sits behind the letters (only its outer half shows)");
        edit.slider("Text opacity", s.opacity, 0, 1, "%.2f");
        // A separate value from Size under Character: this one is a percentage stored on the text,
        // and that one is in pixels and belongs to the style.
        keyedSlider(clip, text.sizeScale, "Size (animated)", 0, 1000, "%.0f %%", 100, 0.5f);
        keyedSlider(clip, text.tracking, "Tracking (animated)", -0.5f, 2, "%.3f em", 1, 0.002f);
        keyedSlider(clip, text.lineSpacingAdd, "Extra line spacing", -500, 500, "%.1f px", 1, 0.2f);
    }

    if (ImGui::CollapsingHeader("Paragraph", ImGuiTreeNodeFlags_DefaultOpen)) {
        static const char* const kAlign[4] = {"Left", "Centre", "Right", "Justify"};
        for (int i = 0; i < 4; ++i) {
            if (i > 0) ImGui::SameLine(0, 3);
            // This is the same style value as in the Text box tab, with the same numbering, so a
            // change in one tab shows in the other.
            if (edit.choiceButton(kAlign[i], s.alignment == i, 70)) s.alignment = i;
        }
        edit.check("Balance lines", s.balance, "Lines of similar length");
        ImGui::SameLine();
        edit.check("Optical margins", s.opticalMargin, "Punctuation hangs outside the edge");
        // Offered for left-aligned text alone; the stored indent is kept when another alignment
        // hides the slider.
        if (s.alignment == 0) edit.slider("First line indent", s.firstLineIndent, 0, 300, "%.0f px");
    }

    if (ImGui::CollapsingHeader("Text shadow")) {
        // Its own id: under the header of the same label a click would open
        // or close the header instead of ticking the box.
        edit.check("Text shadow##on", s.textShadow);
        edit.colour("Shadow colour", s.textShadowColor);
        edit.slider("Shadow blur", s.textShadowBlur, 0, 80, "%.1f px");
        edit.slider("Shadow X", s.textShadowOffsetX, -80, 80, "%.1f px");
        edit.slider("Shadow Y", s.textShadowOffsetY, -80, 80, "%.1f px");
    }

    if (ImGui::CollapsingHeader("Underline / strikethrough")) {
        edit.check("Underline", s.underline);
        ImGui::SameLine();
        edit.check("From the font", s.underlineFromFont);
        // With "From the font" on, the manual offset and width are hidden but keep their values
        // for when it is turned off.
        if (!s.underlineFromFont) {
            edit.slider("Underline offset", s.underlineOffset, -20, 60, "%.1f px");
            edit.slider("Underline width", s.underlineWidth, 0.5f, 30, "%.1f px");
        }
        edit.check("Own underline colour", s.underlineColorSet);
        // A flag decides whether the own colour counts, so unticking it does not lose the colour
        // that was picked.
        if (s.underlineColorSet) edit.colour("Underline colour", s.underlineColor);
        edit.check("Strikethrough", s.strikethrough);
        ImGui::SameLine();
        edit.check("At half the x-height", s.strikethroughAuto);
        // The manual offset gives way to the automatic half x-height position, while the width
        // below stays editable in both cases.
        if (!s.strikethroughAuto) edit.slider("Strike offset", s.strikethroughOffset, -20, 200, "%.1f px");
        edit.slider("Strike width", s.strikethroughWidth, 0.5f, 30, "%.1f px");
        edit.check("Own strike colour", s.strikethroughColorSet);
        if (s.strikethroughColorSet) edit.colour("Strike colour", s.strikethroughColor);
    }

    if (ImGui::CollapsingHeader("Static highlight (Tyvelle)")) {
        ImGui::TextColored(kGrey, "For animated highlights use the Highlights tab.");
        edit.check("Highlight behind the text", s.highlight);
        edit.colour("Highlight colour", s.highlightColor);
        edit.slider("Highlight opacity", s.highlightOpacity, 0, 1, "%.2f");
        // Both combos share kLineNames, so the band can run between any two of the six lines: Cap
        // height to Baseline stores 2 and 4.
        edit.indexCombo("From", s.highlightLevel, kLineNames, 6);
        edit.indexCombo("To", s.highlightBottomRef, kLineNames, 6);
        edit.slider("Expand top", s.highlightExpandTop, -40, 80, "%.1f px");
        edit.slider("Expand bottom", s.highlightExpandBottom, -40, 80, "%.1f px");
    }
}
