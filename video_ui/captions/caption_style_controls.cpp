// The controls of one caption look, grouped under collapsing headers. Every
// control follows one edit protocol: sliders and colour editors take their undo
// snapshot when they become active (one drag, one step) and mark the preview
// on every change; check boxes, combos and buttons take it when they change
// the value. The caller hands in a working copy and stores it back when
// `styleEdited` is set, so a snapshot taken here never shares what is written.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>

#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "render/text/font_cache.h"
#include "render/text/font_metrics.h"
#include "render/text/system_fonts.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

// Fills the button of the current alignment and of the current anchor.
constexpr ImVec4 kAccent{15 / 255.0f, 98 / 255.0f, 254 / 255.0f, 1.0f};
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};

// A slider over the range its number is read with (caption_style_ranges.h).
bool rangeSlider(UndoEdits& edit, const char* label, float& v, CaptionRange range, const char* format,
                 const char* tooltip = nullptr) {
    // Passes on whether the value changed; the size slider uses this to apply its upper limit once
    // more.
    return edit.slider(label, v, range.min, range.max, format, tooltip);
}

// One row of a two-column table: the label, then the formatted value.
void labelValueRow(const char* label, const char* format, ...) {
    // Longer text, such as a very long family name, is cut at 255 characters; vsnprintf still ends
    // it with a zero.
    char value[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(value, sizeof value, format, args);
    va_end(args);
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(label);
    ImGui::TableSetColumnIndex(1);
    // Drawn unformatted because the text is finished: a percent sign in a font name must not be
    // read as a format again.
    ImGui::TextUnformatted(value);
}

// Lists the font's metrics in font units. They are held as fractions of the em, so each is
// multiplied by unitsPerEm: 0.7 em in a font of 1000 units shows as 700. While the tree node is
// closed nothing is built, and TreePop may only run for an open one.
void metricsTable(const tyv::FontFileMetrics& m) {
    if (!ImGui::TreeNode("OpenType metrics of this font")) return;
    const float u = static_cast<float>(m.unitsPerEm);
    if (ImGui::BeginTable("##otm", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchSame)) {
        labelValueRow("Family / style", "%s / %s", m.family.c_str(), m.subfamily.c_str());
        labelValueRow("unitsPerEm", "%d", static_cast<int>(m.unitsPerEm));
        labelValueRow("OS/2 usWeightClass", "%d%s", m.weight, m.italic ? ", italic" : "");
        labelValueRow("Cap height", "%.0f  (%s)", m.capHeight * u, m.capHeightSource.c_str());
        labelValueRow("x-height", "%.0f  (%s)", m.xHeight * u, m.xHeightSource.c_str());
        labelValueRow("Ascender / descender used", "%.0f / %.0f  from %s", m.lineAscent * u, m.lineDescent * u,
                      m.lineSource.c_str());
        labelValueRow("hhea asc / desc / gap", "%.0f / %.0f / %.0f", m.hheaAscender * u, m.hheaDescender * u,
                      m.lineGap * u);
        labelValueRow("OS/2 sTypo asc / desc", "%.0f / %.0f", m.typoAscender * u, m.typoDescender * u);
        labelValueRow("OS/2 usWin asc / desc", "%.0f / %.0f", m.winAscent * u, m.winDescent * u);
        // The underline and strikeout rows appear only when the font has these values, so a
        // missing entry is not shown as zeros.
        if (m.hasUnderline)
            labelValueRow("post underline pos / size", "%.0f / %.0f", m.underlinePosition * u,
                          m.underlineThickness * u);
        if (m.hasStrikeout)
            labelValueRow("OS/2 strikeout pos / size", "%.0f / %.0f", m.strikeoutPosition * u,
                          m.strikeoutThickness * u);
        labelValueRow("Kerning data", "%s%s", m.hasKerning ? "yes" : "none",
                      m.variable ? "   (variable font: default instance)" : "");
        ImGui::EndTable();
    }
    ImGui::TreePop();
}

// The em size in pixels that `size` gives with this font's metrics.
float emSize(const TextStyle& t, const tyv::FontFileMetrics* m) {
    // Without metrics there is no height to convert from, so the size itself counts as the em.
    // With them, a size of 35 px measured as cap height in a font with capitals of 0.7 em gives an
    // em of 50 px.
    return m ? tyv::sizeForHeightReference(t.size, *m, t.heightReference) : t.size;
}

// The typeface, its size and weight, and the metrics read from its file.
void fontControls(VideoMode& vm, UndoEdits& edit, TextStyle& t, const tyv::FontFileMetrics* metrics,
                  const std::function<void()>& chooseFontFile) {
    controlWidth();
    // The pick goes into a local string first, so that the undo snapshot is taken before the
    // style's font is replaced. The metrics handed in still belong to the previous font for the
    // rest of this frame; the next frame looks up the new one.
    std::string chosen;
    if (vm.typefaceCombo(t.font, chosen)) {
        edit.chosen(true);
        t.font = chosen;
    }
    if (ImGui::Button("Font file...")) chooseFontFile();
    itemTooltip("Any .ttf / .otf / .ttc file");
    ImGui::SameLine();
    if (ImGui::Button("Rescan fonts")) tyv::scanSystemFonts(true);

    if (rangeSlider(edit, "Size", t.size, captionRange(&TextStyle::size), "%.1f px",
                    "In pixels of a 1080-pixel-high picture; scales with the timeline resolution"))
        t.size = std::min(t.size, kCaptionSizeMax);  // a typed value too
    // The row number is what heightReference stores, so the order of these names is tied to the
    // numbers in saved styles: new entries go at the end, and the count passed below must match.
    static const char* const kHeights[] = {"Em square (like CSS)", "Cap height", "x-height", "Ascender",
                                           "Line (ascender + descender)"};
    edit.indexCombo("Size measures", t.heightReference, kHeights, 5,
                    "Tyvelle heightReference: which typographic height 'Size' sets.\n"
                    "Cap height makes two typefaces look the same size.");
    // The weight is a whole number, so the slider works on a float copy. The value from before the
    // slider ran is kept because typeNumberOnDoubleClick needs it next to the new one.
    float weight = static_cast<float>(t.weight);
    controlWidth();
    const float weightBefore = weight;
    bool weightChanged = ImGui::SliderFloat("Weight", &weight, 400, 900, "%.0f");
    weightChanged |= typeNumberOnDoubleClick(weight, weightBefore);
    itemTooltip("Above 400 the outlines are thickened (pick a bold font file for true bold)");
    // Rounds to steps of 50: 637 / 50 = 12.74 becomes 13, so 650. dragged is called on every
    // frame, not just on a change, since the undo snapshot belongs to the moment the slider
    // becomes active.
    if (edit.dragged(weightChanged)) t.weight = static_cast<int32_t>(std::lround(weight / 50.0f)) * 50;
    edit.check("Italic (slanted)", t.italic);
    ImGui::SameLine();
    edit.check("Kerning", t.kerning, "Use the font's kerning pairs");

    // The metrics are null when no font file could be read; the numbers then give way to a
    // warning.
    if (metrics) {
        const float em = emSize(t, metrics);
        // The metrics are fractions of the em, so times the em in pixels they give the real
        // heights: capitals of 0.7 em at an em of 50 px are 35 px tall.
        ImGui::TextColored(kGrey, "em %.1f px   cap %.1f   x %.1f   asc %.1f   desc %.1f", em,
                           em * metrics->capHeight, em * metrics->xHeight, em * metrics->ascender,
                           em * metrics->descender);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip(
                "Read from the font file (Tyvelle FontFileMetrics)\ncap height  %.3f em  (%s)\n"
                "x-height    %.3f em  (%s)\nascender    %.3f em\ndescender   %.3f em\nline metrics from: %s",
                metrics->capHeight, metrics->capHeightSource.c_str(), metrics->xHeight,
                metrics->xHeightSource.c_str(), metrics->lineAscent, metrics->lineDescent,
                metrics->lineSource.c_str());
        metricsTable(*metrics);
    } else {
        ImGui::TextColored(ImVec4(1, 0.5f, 0.3f, 1), "No usable font found: pick a font file");
    }
}

// The line height has two modes without a flag of its own: a leading above 0 is an absolute height
// in pixels, and 0 means em size times lineSpacing. Only the slider of the active mode is shown.
void spacingControls(UndoEdits& edit, TextStyle& t, const tyv::FontFileMetrics* metrics) {
    if (t.leading > 0)
        rangeSlider(edit, "Line height", t.leading, captionRange(&TextStyle::leading),
                    "%.1f px", "Tyvelle 'leading': an absolute line height");
    else
        rangeSlider(edit, "Line spacing", t.lineSpacing, captionRange(&TextStyle::lineSpacing),
                    "%.2f x", "Line height = em size x this");
    // The check box is derived from leading on every frame. Ticking it starts from the height the
    // spacing gives now, so the lines do not jump: an em of 50 px at 1.2 becomes 60 px. Unticking
    // writes 0, and the untouched lineSpacing applies again.
    bool fixed = t.leading > 0;
    if (edit.check("Fixed line height (px)", fixed)) t.leading = fixed ? emSize(t, metrics) * t.lineSpacing : 0;
    rangeSlider(edit, "Letter spacing", t.charSpace, captionRange(&TextStyle::charSpace),
                "%.3f em", "Tyvelle charSpace: tracking, in em");
    rangeSlider(edit, "Word spacing", t.wordSpaceDesired, captionRange(&TextStyle::wordSpaceDesired), "%.0f %%",
                "Tyvelle wordSpaceDesired: width of the space, % of the font's own");
    rangeSlider(edit, "Baseline shift", t.baselineOffset, captionRange(&TextStyle::baselineOffset), "%.1f px",
                "Moves the text inside its box (positive = down)");
}

// Alignment, case, wrapping and the line-count warning.
void paragraphControls(VideoMode& vm, UndoEdits& edit, CaptionStyle& style) {
    TextStyle& t = style.textStyle;
    static const char* const kAlign[] = {"Left", "Centre", "Right", "Justified"};
    // Moves the four alignment buttons closer together sideways while keeping the normal row
    // distance.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, ImGui::GetStyle().ItemSpacing.y));
    for (int i = 0; i < 4; ++i) {
        if (i > 0) ImGui::SameLine();
        // Held in a local because a click changes t.alignment between the push and the pop of the
        // colour; testing the field again at the pop would unbalance ImGui's style stack.
        const bool current = t.alignment == i;
        if (current) ImGui::PushStyleColor(ImGuiCol_Button, kAccent);
        // A click on the button that is already current is ignored, so it adds no undo step
        // without a change.
        if (ImGui::Button(kAlign[i]) && !current) {
            edit.chosen(true);
            t.alignment = i;
        }
        if (current) ImGui::PopStyleColor();
    }
    ImGui::PopStyleVar();
    // The row number is stored in textTransform, and the built-in looks set it by number, so these
    // rows must keep their places.
    static const char* const kCase[] = {"As typed", "UPPERCASE", "lowercase", "Capitalize Words"};
    edit.indexCombo("Case", t.textTransform, kCase, 4);
    rangeSlider(edit, "Max width", style.maxWidth, kCaptionMaxWidthRange,
                "%.0f %% of picture", "Lines wrap at this width");
    edit.check("Balance lines", t.balance, "Break lines so they are of similar length (no lonely last word)");
    ImGui::SameLine();
    edit.check("No wrapping", t.noWrap, "Only break where the text has a line break");
    edit.check("Optical margins", t.opticalMargin,
               "Tyvelle opticalMargin: quotes, hyphens, commas and full stops\n"
               "hang outside the text edge, so lines look aligned / centred");
    ImGui::SameLine();
    edit.check("Smart quotes", t.smartQuotes, "Typographic quotes and apostrophes");
    // The indent is offered only for left-aligned text. Hiding the slider does not reset the
    // value, so it is back when the alignment returns to left.
    if (t.alignment == 0)
        rangeSlider(edit, "First line indent", t.firstLineIndent, captionRange(&TextStyle::firstLineIndent),
                    "%.0f px");
    controlWidth();
    // Kept from before the slider runs, for the same reason as with the weight.
    const int maxLinesBefore = t.maxLines;
    // 0 switches the warning off, and the slider then shows the word "off" in place of a number.
    bool linesChanged = ImGui::SliderInt("Warn above lines", &t.maxLines, 0, 6, t.maxLines == 0 ? "off" : "%d");
    linesChanged |= typeNumberOnDoubleClick(t.maxLines, maxLinesBefore);
    itemTooltip("The preview warns when a caption needs more lines than this");
    // This slider follows the edit protocol by hand because the shared callback would also mark
    // the preview as dirty. The snapshot is taken on activation, so one drag is one undo step
    // however many values it passes through.
    if (ImGui::IsItemActivated()) vm.pushUndo();
    if (linesChanged) vm.captionWindows.styleEdited = true;  // a warning only: the picture stays
}

// How the word being spoken stands out.
void currentWordControls(UndoEdits& edit, TextStyle& t) {
    edit.check("Style the word being spoken", t.wordFx,
               "The word that is being said stands out. Word times come from speech recognition,\n"
               "or are spread over the caption by word length.");
    // The settings below are hidden, not cleared, while the word style is off; switching it on
    // again brings them back.
    if (t.wordFx) {
        edit.check("Colour##word", t.wordColorSet);  // the header above has the same text
        if (t.wordColorSet) edit.colour("Word colour", t.wordColor);
        rangeSlider(edit, "Enlarge", t.wordScale, captionRange(&TextStyle::wordScale),
                    "%.2f x", "The word grows to this size while it is spoken");
        rangeSlider(edit, "Jump", t.wordRise, captionRange(&TextStyle::wordRise),
                    "%.0f px", "The word hops up this far as it starts");
        rangeSlider(edit, "Animation time", t.wordAnimTime, captionRange(&TextStyle::wordAnimTime), "%.2f s");
        edit.check("Box behind the word", t.wordBox);
        // The box's colour, radius and paddings follow the same pattern and keep their values
        // while hidden.
        if (t.wordBox) {
            edit.colour("Word box colour", t.wordBoxColor);
            rangeSlider(edit, "Word box radius", t.wordBoxRadius, captionRange(&TextStyle::wordBoxRadius), "%.0f px");
            rangeSlider(edit, "Word box padding X", t.wordBoxPadX, captionRange(&TextStyle::wordBoxPadX), "%.0f px");
            rangeSlider(edit, "Word box padding Y", t.wordBoxPadY, captionRange(&TextStyle::wordBoxPadY), "%.0f px");
        }
        edit.check("Colour for words already spoken", t.wordPastColorSet);
        if (t.wordPastColorSet) edit.colour("Spoken colour", t.wordPastColor);
        // This is the opacity of words not yet spoken: 1 shows the whole caption from the start,
        // and values between leave the coming words faint.
        rangeSlider(edit, "Words still to come", t.wordFutureOpacity, captionRange(&TextStyle::wordFutureOpacity),
                    "%.2f opacity",
                    "0 = words appear one by one as they are spoken");
    }
}

// The colour, paddings, edges and border stay editable while the background is off; only the
// details of the box shadow depend on their own check box.
void boxControls(UndoEdits& edit, TextStyle& t) {
    edit.check("Background box", t.background);
    edit.colour("Box colour", t.backgroundColor);
    rangeSlider(edit, "Padding X", t.paddingX, captionRange(&TextStyle::paddingX), "%.0f px");
    rangeSlider(edit, "Padding Y", t.paddingY, captionRange(&TextStyle::paddingY), "%.0f px");
    // The two arrays are matched by position: choosing row i stores kTopLines[i]. Unlike in the
    // index combos the row number is not the stored value, so a new line needs an entry in both
    // arrays and a higher count.
    static const int32_t kTopLines[] = {kLineEm, kLineAscender, kLineCapHeight, kLineXHeight};
    static const char* const kTopNames[] = {"Em box top", "Ascender", "Cap height", "x-height"};
    edit.combo("Top edge from", t.boxTopRef, kTopLines, kTopNames, 4,
               "The box's top edge sits 'Padding Y' above this line of the first row.\n"
               "Cap height + Baseline gives a box that is optically even around the letters.");
    // Same pairing as for the top edge, with lines that can bound the text from below. Baseline
    // leaves descenders out of the measure, so they hang into the lower padding.
    static const int32_t kBottomLines[] = {kLineEm, kLineDescender, kLineBaseline};
    static const char* const kBottomNames[] = {"Em box bottom", "Descender", "Baseline"};
    edit.combo("Bottom edge from", t.boxBottomRef, kBottomLines, kBottomNames, 3);
    rangeSlider(edit, "Corner radius", t.borderRadius, captionRange(&TextStyle::borderRadius), "%.0f px");
    edit.check("One box per line", t.boxPerLine);
    ImGui::SameLine();
    edit.check("Hug the text", t.boxFitText, "Off: the box is always as wide as 'Max width'");
    rangeSlider(edit, "Border width", t.borderWidth, captionRange(&TextStyle::borderWidth), "%.1f px");
    edit.colour("Border colour", t.borderColor);
    edit.check("Box shadow", t.shadow);
    // Switching the shadow off hides these rows but leaves their values in the style.
    if (t.shadow) {
        edit.colour("Box shadow colour", t.shadowColor);
        rangeSlider(edit, "Box shadow blur", t.shadowBlur, captionRange(&TextStyle::shadowBlur), "%.0f px");
        rangeSlider(edit, "Box shadow X", t.shadowOffsetX, captionRange(&TextStyle::shadowOffsetX), "%.0f px");
        rangeSlider(edit, "Box shadow Y", t.shadowOffsetY, captionRange(&TextStyle::shadowOffsetY), "%.0f px");
    }
}

// The band runs from one typographic line to another, and both combos store a row number of the
// same list. "From" offers only the first five rows, because nothing in the list lies below
// Descender for the band to end at; "To" offers all six.
void highlightControls(UndoEdits& edit, TextStyle& t) {
    static const char* const kLines[] = {"Em box", "Ascender", "Cap height", "x-height", "Baseline", "Descender"};
    edit.check("Highlight behind the text", t.highlight,
               "Tyvelle highlight: a marker-pen band between two typographic lines");
    edit.colour("Highlight colour", t.highlightColor);
    rangeSlider(edit, "Highlight opacity", t.highlightOpacity, captionRange(&TextStyle::highlightOpacity), "%.2f");
    edit.indexCombo("From", t.highlightLevel, kLines, 5);
    edit.indexCombo("To", t.highlightBottomRef, kLines, 6);
    // The two expand values move the band's edges in pixels on top of the chosen lines, so they
    // are the fine adjustment after the combos.
    rangeSlider(edit, "Expand top", t.highlightExpandTop, captionRange(&TextStyle::highlightExpandTop), "%.1f px");
    rangeSlider(edit, "Expand bottom", t.highlightExpandBottom, captionRange(&TextStyle::highlightExpandBottom),
                "%.1f px");
}

void underlineControls(UndoEdits& edit, TextStyle& t) {
    edit.check("Underline", t.underline);
    edit.check("Position from the font", t.underlineFromFont,
               "Use the underline position and thickness stored in the font file");
    // The manual offset and width count only while the font's own values are not used, so they are
    // hidden otherwise.
    if (!t.underlineFromFont) {
        rangeSlider(edit, "Underline offset", t.underlineOffset, captionRange(&TextStyle::underlineOffset), "%.1f px");
        rangeSlider(edit, "Underline width", t.underlineWidth, captionRange(&TextStyle::underlineWidth), "%.1f px");
    }
    // The row number is stored in underlineStyle, so the order of the names must stay.
    static const char* const kLineStyles[] = {"Solid", "Dashed", "Dotted"};
    edit.indexCombo("Underline style", t.underlineStyle, kLineStyles, 3);
    edit.check("Own underline colour", t.underlineColorSet);
    if (t.underlineColorSet) edit.colour("Underline colour", t.underlineColor);
    ImGui::Separator();
    edit.check("Strikethrough", t.strikethrough);
    edit.check("At half the x-height", t.strikethroughAuto);
    // The automatic position replaces only the offset; the strike width below applies in both
    // cases and stays visible.
    if (!t.strikethroughAuto)
        rangeSlider(edit, "Strike offset", t.strikethroughOffset, captionRange(&TextStyle::strikethroughOffset),
                    "%.1f px above baseline");
    rangeSlider(edit, "Strike width", t.strikethroughWidth, captionRange(&TextStyle::strikethroughWidth), "%.1f px");
    edit.check("Own strike colour", t.strikethroughColorSet);
    if (t.strikethroughColorSet) edit.colour("Strike colour", t.strikethroughColor);
}

// The anchor among nine places and the margins from the picture's edges.
void positionControls(UndoEdits& edit, CaptionStyle& style) {
    // Tight spacing in both directions makes the nine buttons read as one small picture of the
    // frame.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
    // The group turns the grid into a single item. Without it the SameLine after the loop would
    // continue the last row of buttons instead of placing the name beside the whole grid.
    ImGui::BeginGroup();
    for (int anchor = 0; anchor < 9; ++anchor) {
        // A new row begins at 0, 3 and 6, so anchor / 3 is the row and anchor % 3 the column: 7 is
        // row 2, column 1, the bottom centre.
        if (anchor % 3 != 0) ImGui::SameLine();
        // Kept in a local for the same reason as in paragraphControls: a click changes the anchor
        // before the colour is popped.
        const bool current = style.anchor == anchor;
        if (current) ImGui::PushStyleColor(ImGuiCol_Button, kAccent);
        char id[16];
        // The part after ## is not drawn but gives each blank button its own ID; with equal labels
        // ImGui could not tell them apart.
        std::snprintf(id, sizeof id, "##anchor%d", anchor);
        if (ImGui::Button(id, ImVec2(26, 18)) && !current) {
            edit.chosen(true);
            style.anchor = anchor;
        }
        if (current) ImGui::PopStyleColor();
        itemTooltip(captionAnchorName(anchor));
    }
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    ImGui::SameLine();
    // The clamp keeps the name lookup within the nine places if a style holds another number; in
    // that case no button is highlighted. After a click the name already shows the new anchor in
    // the same frame.
    ImGui::TextColored(kGrey, "%s", captionAnchorName(std::clamp(style.anchor, 0, 8)));
    rangeSlider(edit, "Side margin", style.marginX, kCaptionMarginRange, "%.1f %%");
    rangeSlider(edit, "Top / bottom margin", style.marginY, kCaptionMarginRange, "%.1f %%");
}

}  // namespace

// Builds all groups for one style on each frame. Every helper gets the same UndoEdits, whose first
// callback takes the snapshot and whose second reports a change. The helpers write straight into
// the style handed in, and the caller learns through styleEdited that it has to store it.
void VideoMode::styleControls(CaptionStyle& style) {
    UndoEdits edit{[this] { pushUndo(); },
                   [this] {
                       // Two separate signals: styleEdited asks the caller to store the working
                       // copy, and previewDirty asks for a new picture. The line-count warning
                       // sets only the first.
                       captionWindows.styleEdited = true;
                       playback.previewDirty = true;
                   },
                   ImGuiSliderFlags_AlwaysClamp};
    TextStyle& t = style.textStyle;
    // Looked up once, before any control runs, and null when the font cannot be read; the font and
    // spacing groups both have to cope with that.
    const tyv::FontFileMetrics* metrics = tyv::fontMetricsOf(t.font);

    // The file dialog is put off until the frame is finished, so it does not run in the middle of
    // building the window. The lambdas capture only this and not the style, because a reference to
    // the working copy may be gone by then.
    if (ImGui::CollapsingHeader("Font", ImGuiTreeNodeFlags_DefaultOpen))
        fontControls(*this, edit, t, metrics, [this] { runBetweenFrames([this] { chooseFontFile(); }); });
    if (ImGui::CollapsingHeader("Colour", ImGuiTreeNodeFlags_DefaultOpen)) {
        edit.colour("Text colour", t.color);
        rangeSlider(edit, "Opacity", t.opacity, captionRange(&TextStyle::opacity), "%.2f");
    }
    if (ImGui::CollapsingHeader("Spacing", ImGuiTreeNodeFlags_DefaultOpen)) spacingControls(edit, t, metrics);
    if (ImGui::CollapsingHeader("Paragraph", ImGuiTreeNodeFlags_DefaultOpen)) paragraphControls(*this, edit, style);
    if (ImGui::CollapsingHeader("Current word (karaoke)", ImGuiTreeNodeFlags_DefaultOpen)) currentWordControls(edit, t);
    // Groups without the DefaultOpen flag start folded. A folded header returns false, so its
    // controls are not built and its values stay as they are.
    if (ImGui::CollapsingHeader("Outline")) {
        rangeSlider(edit, "Outline width", t.strokeWidth, captionRange(&TextStyle::strokeWidth), "%.1f px");
        edit.colour("Outline colour", t.strokeColor);
    }
    if (ImGui::CollapsingHeader("Text shadow")) {
        edit.check("Text shadow##on", t.textShadow);  // the header has the same text
        // Unlike the box shadow, these rows stay visible while the text shadow is off.
        edit.colour("Shadow colour", t.textShadowColor);
        rangeSlider(edit, "Blur", t.textShadowBlur, captionRange(&TextStyle::textShadowBlur), "%.1f px");
        rangeSlider(edit, "Offset X", t.textShadowOffsetX, captionRange(&TextStyle::textShadowOffsetX), "%.1f px");
        rangeSlider(edit, "Offset Y", t.textShadowOffsetY, captionRange(&TextStyle::textShadowOffsetY), "%.1f px");
    }
    if (ImGui::CollapsingHeader("Box", ImGuiTreeNodeFlags_DefaultOpen)) boxControls(edit, t);
    if (ImGui::CollapsingHeader("Highlight")) highlightControls(edit, t);
    if (ImGui::CollapsingHeader("Underline / strikethrough")) underlineControls(edit, t);
    if (ImGui::CollapsingHeader("Position in the picture", ImGuiTreeNodeFlags_DefaultOpen))
        positionControls(edit, style);
    if (ImGui::CollapsingHeader("Fade")) {
        // Fades, like anchor, margins and maximum width, belong to the caption style and not to
        // its text style, so they are reached through style and not through t.
        rangeSlider(edit, "Fade in", style.fadeIn, kCaptionFadeRange, "%.2f s");
        rangeSlider(edit, "Fade out", style.fadeOut, kCaptionFadeRange, "%.2f s");
    }
}
