// The "Caption style" window in the real App under its own X server: the
// style controls and their edit protocol, the font picker, the metrics line
// and table, the anchor grid, the edited style's choice, own styles, looks,
// saved looks, JSON through the clipboard, "Apply to all caption layers" and
// the preview (renders only on a new key, word cycle, guides, line warning,
// wheel zoom). Screenshots of two looks are saved for review.
#include <SDL.h>
#include <glad/gl.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <filesystem>

#include "render/text/font_cache.h"
#include "render/text/font_metrics.h"
#include "render/text/system_fonts.h"
#include "tests/render/text/font_fixtures.h"
#include "tests/ui/caption_ui_fixture.h"
#include "tests/ui/fake_dialog.h"
#include "video_ui/captions/caption_looks.h"

using caption_ui::hasText;

namespace {

// Window names for the driver's lookups. Some labels occur twice, such as "Outline" for a look and
// for a group header, so the tests of the groups name the child window with the style controls.
constexpr const char* kWin = "Caption style";
constexpr const char* kRight = "Caption style/##right";  // the style controls

// Adds nothing of its own; it gives these tests their own suite name on top of the shared caption
// fixture.
class CaptionStyleWindow : public caption_ui::CaptionWindows {};

// Formats exactly five numbers, as many as the metrics line shows. A longer result would be cut at
// the buffer's size and then simply not match.
std::string format(const char* fmt, double a, double b, double c, double d, double e) {
    char text[256];
    std::snprintf(text, sizeof text, fmt, a, b, c, d, e);
    return text;
}

TEST_F(CaptionStyleWindow, NoCaptionLayerOffersToAddOne) {
    ASSERT_TRUE(driver.chooseMenuEntry("Video", "Caption style editor..."));
    ASSERT_TRUE(vm.captionWindows.captionStyleOpen);
    EXPECT_TRUE(hasText("There is no caption layer yet.")) << ui_log::lastFrameText();
    EXPECT_NE(item(kWin, "Import subtitles (.srt / .vtt)..."), nullptr);
    // Without a layer there is no style to edit, so the controls are absent and not merely
    // disabled.
    EXPECT_EQ(item(kWin, "Typeface"), nullptr);
    ASSERT_TRUE(press(kWin, "Add a caption at the playhead"));
    ASSERT_GE(vm.timeline.trackOfKind(kTrackCaptions), 0);
    EXPECT_EQ(captionLayer().clips.at(0).text, "New caption");
    // The texts below belong to the layer's style, so no caption may be selected when they are
    // read.
    vm.selection.clear();
    driver.step(2);
    EXPECT_NE(item(kWin, "Typeface"), nullptr) << driver.listItems();
    EXPECT_TRUE(hasText("Layer: Captions"));
    EXPECT_TRUE(hasText("Applies to every caption on this layer. Select a caption to style it alone."));
}

TEST_F(CaptionStyleWindow, ControlsEditTheLayerStyleWithOneUndoStepPerEdit) {
    caption(0, "Hello there");
    openStyleWindow();
    // A view into the live layer, used for the drag only. After the undo the style is fetched
    // through captionLayer() again, since undoing may put other objects in its place.
    const TextStyle& t = captionLayer().style.textStyle;

    // A drag is one step, however many frames it changes the value in.
    size_t steps = undoSteps();
    const float size = t.size;
    ASSERT_TRUE(dragOn(kWin, "Size", ImVec2(60, 0)));
    driver.step(2);
    EXPECT_GT(t.size, size);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(vm.undo());
    EXPECT_FLOAT_EQ(captionLayer().style.textStyle.size, size);

    // Clamped and unclamped sliders; the weight in steps of 50.
    struct Typed {
        const char* label;
        const char* value;
        // Reads the value through the layer each time, so one table can cover members of different
        // types and no entry holds on to an old style.
        std::function<float()> read;
        float expected;
    };
    // Typed values go through each control's own rule. Size 500 is cut to 200 and a width of 5 is
    // raised to 10. The weight goes to the nearest 50: 77 becomes 100 and 630 becomes 650. Weight
    // 1200 and 9 lines are kept as typed.
    const Typed typed[] = {
        {"Size", "500", [&] { return captionLayer().style.textStyle.size; }, 200},
        {"Weight", "77", [&] { return float(captionLayer().style.textStyle.weight); }, 100},
        {"Weight", "630", [&] { return float(captionLayer().style.textStyle.weight); }, 650},
        {"Weight", "1200", [&] { return float(captionLayer().style.textStyle.weight); }, 1200},
        {"Warn above lines", "9", [&] { return float(captionLayer().style.textStyle.maxLines); }, 9},
        {"Max width", "5", [&] { return captionLayer().style.maxWidth; }, 10},
    };
    for (const Typed& c : typed) {
        steps = undoSteps();
        ASSERT_TRUE(typeInto(kWin, c.label, c.value)) << c.label;
        EXPECT_FLOAT_EQ(c.read(), c.expected) << c.label << " " << c.value;
        EXPECT_EQ(undoSteps(), steps + 1) << c.label;
    }

    // Check boxes, combos and buttons: one step each.
    steps = undoSteps();
    ASSERT_TRUE(press(kWin, "Italic (slanted)"));
    EXPECT_TRUE(captionLayer().style.textStyle.italic);
    ASSERT_TRUE(pick(kWin, "Size measures", "Cap height"));
    EXPECT_EQ(captionLayer().style.textStyle.heightReference, kHeightCap);
    ASSERT_TRUE(press(kWin, "Right"));
    EXPECT_EQ(captionLayer().style.textStyle.alignment, 2);
    // An indent has no place in right-aligned text, so choosing "Right" also takes its field away.
    EXPECT_EQ(item(kWin, "First line indent"), nullptr);
    ASSERT_TRUE(pick(kWin, "Bottom edge from", "Baseline"));
    EXPECT_EQ(captionLayer().style.textStyle.boxBottomRef, kLineBaseline);
    // Four edits were made since the count was taken: the check box, two combos and the alignment
    // button.
    EXPECT_EQ(undoSteps(), steps + 4);

    // A colour editor: one drag of its red channel is one step.
    steps = undoSteps();
    const float red = captionLayer().style.textStyle.color.r;
    // The path names the colour editor first and then its first channel field, because a label
    // like "##X" alone could belong to any colour editor in the window.
    const ui_log::Item* redField = reachAt(kWin, {"Text colour", "##X"});
    ASSERT_NE(redField, nullptr);
    // The centre is worked out before another frame runs, because the item found belongs to the
    // log of the last one.
    const ImVec2 at((redField->x0 + redField->x1) * 0.5f, (redField->y0 + redField->y1) * 0.5f);
    driver.moveTo(at);
    driver.mouseDown();
    // Ten moves of 8 pixels to the left lower the red channel on every frame, yet only the release
    // may close the edit and record a step.
    for (int i = 1; i <= 10; ++i) driver.moveTo(ImVec2(at.x - 8.0f * i, at.y));
    driver.mouseUp();
    driver.step(2);
    EXPECT_LT(captionLayer().style.textStyle.color.r, red);
    EXPECT_EQ(undoSteps(), steps + 1);

    // The anchor grid and the margins.
    steps = undoSteps();
    // Index 2 of the grid is the top right corner, as its tooltip confirms. Hovering changes
    // nothing, so the click and the typed margin make up the two steps counted below.
    ASSERT_TRUE(hoverOn(kWin, "##anchor2"));
    EXPECT_TRUE(hasText("Top right"));
    ASSERT_TRUE(press(kWin, "##anchor2"));
    EXPECT_EQ(captionLayer().style.anchor, 2);
    ASSERT_TRUE(typeInto(kWin, "Side margin", "12.5"));
    EXPECT_FLOAT_EQ(captionLayer().style.marginX, 12.5f);
    EXPECT_EQ(undoSteps(), steps + 2);
}

TEST_F(CaptionStyleWindow, EveryClosedGroupEditsItsMembers) {
    caption(0, "Hello there");
    openStyleWindow();
    auto style = [&]() -> CaptionStyle& { return captionLayer().style; };
    // The groups start closed and their controls are not drawn until the header is pressed.
    // Opening them is no edit, so the undo count is taken afterwards.
    for (const char* header : {"Outline", "Text shadow", "Highlight", "Underline / strikethrough", "Fade"})
        ASSERT_TRUE(press(kRight, header)) << header;

    const size_t steps = undoSteps();
    ASSERT_TRUE(press(kRight, "Style the word being spoken"));
    EXPECT_TRUE(style().textStyle.wordFx);
    // ImGui shows only the part before "##" and uses the whole label as the id, so several check
    // boxes can read "Colour". This press switches the word's colour off, and its colour field
    // goes with it.
    ASSERT_TRUE(press(kRight, "Colour##word"));
    EXPECT_FALSE(style().textStyle.wordColorSet);
    EXPECT_EQ(item(kRight, "Word colour"), nullptr);
    ASSERT_TRUE(typeInto(kRight, "Enlarge", "1.5"));
    EXPECT_FLOAT_EQ(style().textStyle.wordScale, 1.5f);
    ASSERT_TRUE(press(kRight, "Box behind the word"));
    ASSERT_TRUE(typeInto(kRight, "Word box radius", "12"));
    EXPECT_FLOAT_EQ(style().textStyle.wordBoxRadius, 12);
    ASSERT_TRUE(typeInto(kRight, "Outline width", "5"));
    EXPECT_FLOAT_EQ(style().textStyle.strokeWidth, 5);
    // The suffix separates the check box from the group header that carries the same words.
    ASSERT_TRUE(press(kRight, "Text shadow##on"));
    EXPECT_TRUE(style().textStyle.textShadow);
    ASSERT_TRUE(typeInto(kRight, "Blur", "12"));
    EXPECT_FLOAT_EQ(style().textStyle.textShadowBlur, 12);
    ASSERT_TRUE(press(kRight, "Highlight behind the text"));
    EXPECT_TRUE(style().textStyle.highlight);
    ASSERT_TRUE(pick(kRight, "To", "Baseline"));
    EXPECT_EQ(style().textStyle.highlightBottomRef, kLineBaseline);
    ASSERT_TRUE(press(kRight, "Underline"));
    EXPECT_TRUE(style().textStyle.underline);
    ASSERT_TRUE(pick(kRight, "Underline style", "Dotted"));
    EXPECT_EQ(style().textStyle.underlineStyle, 2);
    // With the position taken from the font there is nothing to set by hand, so the offset field
    // disappears.
    ASSERT_TRUE(press(kRight, "Position from the font"));
    EXPECT_TRUE(style().textStyle.underlineFromFont);
    EXPECT_EQ(item(kRight, "Underline offset"), nullptr);
    // Has to be switched off first: the typed strike offset below counts only while the automatic
    // position is off.
    ASSERT_TRUE(press(kRight, "At half the x-height"));
    EXPECT_FALSE(style().textStyle.strikethroughAuto);
    ASSERT_TRUE(typeInto(kRight, "Strike offset", "20"));
    EXPECT_FLOAT_EQ(style().textStyle.strikethroughOffset, 20);
    ASSERT_TRUE(typeInto(kRight, "Fade in", "5"));
    EXPECT_FLOAT_EQ(style().fadeIn, 2);  // clamped to the slider's range
    ASSERT_TRUE(typeInto(kRight, "Fade out", "0.5"));
    EXPECT_FLOAT_EQ(style().fadeOut, 0.5f);
    // One step for each of the seventeen presses, picks and typed values above. An edit added to
    // this test has to be added to the number as well.
    EXPECT_EQ(undoSteps(), steps + 17);
}

// Switching the fixed height on takes the line height from the current size once. From then on it
// is a value of its own, until it is switched off and on again.
TEST_F(CaptionStyleWindow, FixedLineHeightFollowsTheSizeOnlyWhenSwitchedOn) {
    caption(0, "Hello there");
    openStyleWindow();
    ASSERT_TRUE(press(kWin, "Fixed line height (px)"));
    const TextStyle& t = captionLayer().style.textStyle;
    const tyv::FontFileMetrics* m = tyv::fontMetricsOf(t.font);
    ASSERT_NE(m, nullptr);
    // The starting value is the em size times the line spacing. The em size is first worked out
    // from the height the style measures by, so the switch itself does not make the lines jump. An
    // em of 50 with a spacing of 1.2 would give 60.
    EXPECT_NEAR(t.leading, tyv::sizeForHeightReference(t.size, *m, t.heightReference) * t.lineSpacing, 1e-3);
    const float leading = t.leading;
    // The two fields take each other's place: a height in pixels while it is fixed, a factor
    // otherwise.
    EXPECT_NE(item(kWin, "Line height"), nullptr);
    EXPECT_EQ(item(kWin, "Line spacing"), nullptr);
    ASSERT_TRUE(typeInto(kWin, "Size", "80"));
    EXPECT_FLOAT_EQ(captionLayer().style.textStyle.leading, leading);
    ASSERT_TRUE(press(kWin, "Fixed line height (px)"));
    // A leading of zero is how the style says that the height is not fixed.
    EXPECT_EQ(captionLayer().style.textStyle.leading, 0.0f);
    ASSERT_TRUE(press(kWin, "Fixed line height (px)"));
    const TextStyle& u = captionLayer().style.textStyle;
    // The second switch starts from the new size of 80 and not from the height that was kept
    // before.
    EXPECT_NEAR(u.leading, tyv::sizeForHeightReference(80, *m, u.heightReference) * u.lineSpacing, 1e-3);
}

TEST_F(CaptionStyleWindow, FontPickerFilterFileDialogAndRescan) {
    test_support::TempFolder fonts;
    // The scan is told of the folder while it is still empty. Fonts put into it later come up only
    // after a new scan, which the rest of the test relies on.
    tyv::addFontFolder(fonts.path().string());
    caption(0, "Hello there");
    openStyleWindow();

    ASSERT_TRUE(press(kWin, "Typeface"));
    ASSERT_TRUE(driver.click("", "##ff"));
    // Mixed case, because the filter is meant to ignore it; the check below lowers each listed
    // name before it compares.
    driver.type("BoLd");
    driver.step(2);
    int listed = 0;
    for (const ui_log::Item& item : ui_log::lastFrameItems()) {
        // The log holds every item of the frame. Those outside the combo's popup, the filter field
        // itself, items without a label and the popup's own entry are no font rows.
        if (item.window.find("##Combo") == std::string::npos || item.label == "##ff" || item.label.empty() ||
            item.label == item.window)
            continue;
        ++listed;
        const std::string label = item.label;
        const bool isDefault = label.rfind("Default", 0) == 0;
        std::string lower = label;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char of a non-ASCII name can have.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(isDefault || lower.find("bold") != std::string::npos) << label;
    }
    EXPECT_GE(listed, 1);  // the default entry, and whatever bold faces the machine has
    EXPECT_NE(driver.find("", tyv::fontDisplayName("").c_str()), nullptr);

    // Two faces of the test's own that share a display name, one of them
    // CFF-flavoured, from two files: each is listed, and each sets its own path.
    auto regular = font_fixtures::fontRecipe(fonts.file("fixture-bold.ttf"));
    // In the OpenType name table this is platform 3 with encoding 1, language 0x409 and name id 4:
    // the full font name in Windows Unicode, US English.
    regular["names"].push_back(font_fixtures::nameRecord(3, 1, 0x409, 4, font_fixtures::utf16Hex("Oxfixture Bold")));
    // Copied after the name was added, so both faces share it. Only the path and the outline
    // flavour differ.
    auto cff = regular;
    cff["path"] = fonts.file("fixture-bold-cff.otf").string();
    cff["cff"] = true;
    font_fixtures::buildFonts({regular, cff});
    // The argument forces a new scan. With false the call gives the list already known, as known()
    // uses further down.
    tyv::scanSystemFonts(true);
    // The picker filtered to the test's faces (opened when it is closed).
    const auto filteredRows = [&] {
        std::vector<const ui_log::Item*> rows;
        // After a pick the popup is closed and has to be opened again; when the filter field is
        // still there, pressing "Typeface" would be wrong.
        if (!driver.find("", "##ff") && !press(kWin, "Typeface")) return rows;
        if (!driver.click("", "##ff")) return rows;
        // Selects the old filter text, so the typing replaces it instead of adding to it.
        driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        driver.type("oxfixture");
        driver.step(2);
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.window.rfind("##Combo", 0) == 0 && item.label == "Oxfixture Bold") rows.push_back(&item);
        return rows;
    };
    // The row points into the last frame's log, so it may be used only before the next frame. That
    // is why filteredRows() runs again ahead of each click.
    const auto clickRow = [&](const ui_log::Item* row) {
        driver.moveTo(ImVec2((row->x0 + row->x1) * 0.5f, (row->y0 + row->y1) * 0.5f));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
    };
    const std::string boldPath = regular["path"].get<std::string>(), boldName = "Oxfixture Bold";
    const std::string cffPath = cff["path"].get<std::string>();
    size_t steps = undoSteps();
    // The rows are told apart by their files, not by the name they share.
    for (const std::string& path : {boldPath, cffPath}) {
        auto rows = filteredRows();
        ASSERT_EQ(rows.size(), 2u) << driver.listItems();
        // Which of the two rows comes first is not assumed. If the first one sets the other file,
        // the list is opened again and the second row is taken.
        clickRow(rows[0]);
        if (captionLayer().style.textStyle.font != path) {
            rows = filteredRows();
            ASSERT_EQ(rows.size(), 2u) << driver.listItems();
            clickRow(rows[1]);
        }
        EXPECT_EQ(captionLayer().style.textStyle.font, path) << "the face of this file could not be chosen";
    }
    // At least two picks changed the font. A wrong first row may have added another step, so the
    // exact number is open.
    EXPECT_GE(undoSteps(), steps + 2);
    // The chosen CFF face is the one the caption draws with.
    EXPECT_NE(tyv::fontMetricsOf(cffPath), nullptr);

    // The default entry clears the font.
    ASSERT_TRUE(pick(kWin, "Typeface", tyv::fontDisplayName("")));
    EXPECT_TRUE(captionLayer().style.textStyle.font.empty());

    // "Font file..." through the dialog tool; cancelling changes nothing.
    ui_test::FakeDialogTool dialog;
    // An empty answer stands for a cancelled dialog: neither the font nor the undo history may
    // change.
    dialog.answer("");
    steps = undoSteps();
    ASSERT_TRUE(press(kWin, "Font file..."));
    driver.step(3);
    EXPECT_TRUE(captionLayer().style.textStyle.font.empty());
    EXPECT_EQ(undoSteps(), steps);
    // The tool logs how it was called, so this checks that the dialog was asked for fonts and
    // offered the right file pattern.
    EXPECT_NE(dialog.log().find("Fonts"), std::string::npos) << dialog.log();
    EXPECT_NE(dialog.log().find("*.ttf"), std::string::npos) << dialog.log();
    dialog.answer(boldPath);
    ASSERT_TRUE(press(kWin, "Font file..."));
    driver.step(3);
    EXPECT_EQ(captionLayer().style.textStyle.font, boldPath);
    EXPECT_EQ(undoSteps(), steps + 1);

    // A font copied in meanwhile shows after "Rescan fonts".
    const auto added = fonts.file("added-face.ttf");
    std::filesystem::copy_file(boldPath, added);
    auto known = [&] {
        // Reads the known list without a new scan, so a hit can only come from the button pressed
        // in between.
        for (const tyv::SystemFont& f : tyv::scanSystemFonts(false))
            if (f.path == added.string()) return true;
        return false;
    };
    EXPECT_FALSE(known());
    ASSERT_TRUE(press(kWin, "Rescan fonts"));
    EXPECT_TRUE(known());
}

TEST_F(CaptionStyleWindow, MetricsLineTooltipAndTableShowTheResolvedFont) {
    caption(0, "Hello there");
    openStyleWindow();
    const TextStyle& t = captionLayer().style.textStyle;
    const tyv::FontFileMetrics* m = tyv::fontMetricsOf(t.font);
    ASSERT_NE(m, nullptr);
    // The font's metrics are fractions of the em, so each is multiplied by the em size in pixels.
    // A cap height of 0.7 at an em of 50 shows as 35.0.
    const float em = tyv::sizeForHeightReference(t.size, *m, t.heightReference);
    const std::string line = format("em %.1f px   cap %.1f   x %.1f   asc %.1f   desc %.1f", em, em * m->capHeight,
                                    em * m->xHeight, em * m->ascender, em * m->descender);
    // Scrolls to a control near the line first, because text outside the visible part of the
    // window might not be drawn and logged.
    ASSERT_TRUE(reach(kWin, "Kerning"));
    EXPECT_TRUE(hasText(line)) << line << "\n" << ui_log::lastFrameText();

    // The tooltip of the line, just under the check boxes.
    const ui_log::Item* italic = item(kWin, "Italic (slanted)");
    ASSERT_NE(italic, nullptr);
    // The metrics line is plain text without an item to look up, so the pointer is placed by its
    // distance from the check box above it: 12 pixels below its lower edge.
    driver.moveTo(ImVec2(italic->x0 + 20, italic->y1 + 12));
    driver.step(3);
    EXPECT_TRUE(hasText("Read from the font file (Tyvelle FontFileMetrics)")) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("line metrics from: " + m->lineSource));

    ASSERT_TRUE(press(kWin, "OpenType metrics of this font"));
    char upm[64];
    std::snprintf(upm, sizeof upm, "%d", static_cast<int>(m->unitsPerEm));
    EXPECT_TRUE(hasText("unitsPerEm"));
    EXPECT_TRUE(hasText(upm));
    EXPECT_TRUE(hasText(m->family + " / " + m->subfamily)) << ui_log::lastFrameText();
    EXPECT_TRUE(hasText("Kerning data"));

    // A missing font file shows as missing while the metrics of the font that
    // renders stay.
    captionLayer().style.textStyle.font = "/nowhere/Gone-Face.ttf";
    driver.step(2);
    EXPECT_TRUE(hasText("Gone-Face (missing)"));
    EXPECT_TRUE(hasText("unitsPerEm"));
    EXPECT_FALSE(hasText("No usable font found: pick a font file"));
}

TEST_F(CaptionStyleWindow, EditedStyleFollowsSelectionScopeAndOwnStyles) {
    const int first = caption(0, "First caption");
    caption(100, "Second caption");
    openStyleWindow();
    EXPECT_TRUE(hasText("Layer: Captions"));
    // Compared by address: the window has to edit the layer's style itself and not a copy of it.
    EXPECT_EQ(vm.editedCaptionStyle(nullptr), &captionLayer().style);

    // Selecting a caption is not enough to edit it alone. While it has no style of its own, the
    // layer's style stays the edited one.
    vm.selection = {first};
    driver.step(2);
    EXPECT_TRUE(hasText("Layer: Captions"));
    const size_t steps = undoSteps();
    // An unusual size set on the layer shows that the caption's new style starts as a copy of the
    // layer's and not from the defaults.
    captionLayer().style.textStyle.size = 61;
    ASSERT_TRUE(press(kWin, "Give this caption its own style"));
    const Clip* clip = vm.timeline.findClip(first);
    ASSERT_TRUE(clip->ownStyle);
    // Scope 1 edits the caption and 0 the layer. Giving the caption its own style switches over at
    // once, so the next edit does not reach the layer by mistake.
    EXPECT_EQ(vm.captionWindows.styleScope, 1);
    EXPECT_FLOAT_EQ(clip->style->textStyle.size, 61);
    EXPECT_EQ(undoSteps(), steps + 1);
    driver.step(2);
    EXPECT_TRUE(hasText("Caption: First caption"));
    EXPECT_NE(item(kWin, "Layer style"), nullptr);

    // Edits now change this caption only.
    ASSERT_TRUE(typeInto(kWin, "Size", "99"));
    EXPECT_FLOAT_EQ(vm.timeline.findClip(first)->style->textStyle.size, 99);
    EXPECT_FLOAT_EQ(captionLayer().style.textStyle.size, 61);
    // Undo brings back the clip's own style from before the edit, untouched by it.
    ASSERT_TRUE(vm.undo());
    // Finding 61 and not 99 shows that the undo state holds a copy of its own; had it shared the
    // caption's style, the edit would have changed both.
    EXPECT_FLOAT_EQ(vm.timeline.findClip(first)->style->textStyle.size, 61);
    ASSERT_TRUE(vm.redo());

    ASSERT_TRUE(press(kWin, "Layer style"));
    EXPECT_EQ(vm.captionWindows.styleScope, 0);
    EXPECT_TRUE(hasText("Layer: Captions"));
    // Nothing selected: the scope falls back to the layer.
    vm.captionWindows.styleScope = 1;
    vm.selection.clear();
    driver.step(2);
    EXPECT_EQ(vm.captionWindows.styleScope, 0);

    // The selected layer wins over the first caption layer.
    vm.timeline.addTrack("Second layer", kTrackCaptions);
    // The window looks at the selected track first and falls back to the first caption layer only
    // when that gives none.
    vm.selectedTrackId = vm.timeline.tracks.back().id;
    driver.step(2);
    EXPECT_TRUE(hasText("Layer: Second layer"));
}

TEST_F(CaptionStyleWindow, LooksSavedLooksClipboardAndApplyToAll) {
    caption(0, "Hello there");
    openStyleWindow();
    // Written straight into the style, without an undo step. The file need not exist, as only the
    // path is compared: a look changes the style but has to leave the chosen font alone.
    captionLayer().style.textStyle.font = "/fonts/Chosen.ttf";

    size_t steps = undoSteps();
    ASSERT_TRUE(press(kWin, "Bold caps"));
    const CaptionStyle& s = captionLayer().style;
    EXPECT_EQ(s.name, "Bold caps");
    EXPECT_EQ(s.textStyle.textTransform, 1);
    EXPECT_FLOAT_EQ(s.textStyle.size, 34);
    EXPECT_EQ(s.textStyle.font, "/fonts/Chosen.ttf");
    ASSERT_TRUE(press(kWin, "Boxed")) << driver.listItems();
    EXPECT_EQ(captionLayer().style.textStyle.font, "/fonts/Chosen.ttf");
    EXPECT_TRUE(captionLayer().style.textStyle.background);
    EXPECT_EQ(undoSteps(), steps + 2);

    // "Save look", then again under the same name: one entry, overwritten.
    auto saveAs = [&](const char* name) {
        // An ASSERT in a lambda returns from the lambda only, so the checks after each call are
        // what notices a look that was not saved.
        ASSERT_TRUE(press(kWin, "##pname"));
        driver.type(name);
        ASSERT_TRUE(press(kWin, "Save look"));
    };
    saveAs("Mine");
    ASSERT_EQ(vm.captionWindows.savedLooks.size(), 1u);
    EXPECT_EQ(captionLayer().style.name, "Mine");
    // Read back from the file, because a look has to be on the disk right after saving and not
    // just in the window's list.
    EXPECT_EQ(readCaptionLooks(captionStylesPath()).size(), 1u);
    captionLayer().style.textStyle.size = 55;
    saveAs("Mine");
    ASSERT_EQ(vm.captionWindows.savedLooks.size(), 1u);
    EXPECT_FLOAT_EQ(readCaptionLooks(captionStylesPath()).at(0).textStyle.size, 55);
    saveAs("Other");
    ASSERT_EQ(vm.captionWindows.savedLooks.size(), 2u);
    EXPECT_NE(driver.find("", "Mine  (saved)"), nullptr);
    // The first saved look's remove button (the timeline's tool bar has an "x" of its own).
    auto removeFirstSaved = [&] {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.label == "x" && it.window.rfind(kWin, 0) == 0) {
                // Clicks and returns at once. The loop must not go on over the log after the
                // click, since new frames replace the items it walks through.
                driver.moveTo(ImVec2((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f));
                driver.mouseDown();
                driver.mouseUp();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(removeFirstSaved());
    driver.step(2);
    ASSERT_EQ(vm.captionWindows.savedLooks.size(), 1u);
    EXPECT_EQ(vm.captionWindows.savedLooks[0].name, "Other");
    ASSERT_TRUE(removeFirstSaved());
    driver.step(2);
    EXPECT_TRUE(vm.captionWindows.savedLooks.empty());
    const auto bytes = test_support::readFile(captionStylesPath());
    // Removing the last look writes an empty array and does not leave the old entry in the file.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[]");

    // JSON out and in through the clipboard.
    ASSERT_TRUE(press(kWin, "Copy as Tyvelle JSON"));
    char* copied = SDL_GetClipboardText();
    // With exceptions switched off, bad text gives a discarded value instead of a throw, and
    // is_object() is then false. SDL hands out the string as the caller's own, so it is freed as
    // soon as it is parsed.
    const nlohmann::json j = nlohmann::json::parse(copied, nullptr, false);
    SDL_free(copied);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j, captionStyleToJson(captionLayer().style));

    SDL_SetClipboardText("no style here");
    ASSERT_TRUE(press(kWin, "Paste JSON"));
    EXPECT_EQ(vm.statusText, "The clipboard does not hold a style (JSON)");
    vm.statusText.clear();
    steps = undoSteps();
    // Valid JSON that is not an object is a case of its own: the style, the history and the status
    // text all stay as they are, whereas text that does not parse gives a message.
    SDL_SetClipboardText("[1, 2]");
    ASSERT_TRUE(press(kWin, "Paste JSON"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(vm.statusText.empty());
    SDL_SetClipboardText("{\"size\": 77, \"anchor\": 1}");
    ASSERT_TRUE(press(kWin, "Paste JSON"));
    EXPECT_FLOAT_EQ(captionLayer().style.textStyle.size, 77);
    EXPECT_EQ(captionLayer().style.anchor, 1);
    EXPECT_EQ(captionLayer().style.name, "Other");  // absent keys keep their values
    EXPECT_EQ(undoSteps(), steps + 1);

    // "Apply to all caption layers" only with two or more.
    EXPECT_EQ(item(kWin, "Apply to all caption layers"), nullptr);
    vm.timeline.addTrack("C2", kTrackCaptions);
    driver.step(2);
    ASSERT_TRUE(press(kWin, "Apply to all caption layers"));
    // Compared through their JSON, which covers each member the format writes without listing them
    // here.
    for (const Track& track : vm.timeline.tracks) {
        if (track.kind != kTrackCaptions) continue;
        EXPECT_EQ(captionStyleToJson(track.style), captionStyleToJson(captionLayer().style));
    }
}

TEST_F(CaptionStyleWindow, PreviewRendersOnlyOnANewKey) {
    caption(0, "One two three");
    openStyleWindow();
    driver.step(3);
    // Counts the renders so far. Five more frames with the same text, style and zoom must not add
    // to it, as the image is kept until something it depends on changes.
    const int64_t renders = vm.captionWindows.previewRenders;
    ASSERT_GT(renders, 0);
    driver.step(5);
    EXPECT_EQ(vm.captionWindows.previewRenders, renders);
    // The sample comes from the caption under the playhead; a typed text wins.
    EXPECT_EQ(vm.captionWindows.previewImage.lines.size(), 1u);
    ASSERT_TRUE(press(kWin, "##sample"));
    driver.type("first line");
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    EXPECT_GT(vm.captionWindows.previewRenders, renders);

    // The built-in sample sentence has two lines; the guides follow them and
    // the warning shows above the line limit.
    vm.captionWindows.previewText[0] = '\0';
    vm.playhead = 1000;
    driver.step(3);
    EXPECT_EQ(vm.captionWindows.previewImage.lines.size(), 2u);
    // Straight alpha in the texture, the same as the kept image.
    ASSERT_NE(vm.captionWindows.previewTexture, 0u);
    std::vector<uint8_t> texture(static_cast<size_t>(vm.captionWindows.previewTextureSize[0]) *
                                 vm.captionWindows.previewTextureSize[1] * 4);
    glBindTexture(GL_TEXTURE_2D, vm.captionWindows.previewTexture);
    // Rows of four-byte pixels always end on a multiple of 4, so the read adds no padding and the
    // bytes can be compared with the image one to one.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(texture == vm.captionWindows.previewImage.pixels);
    // The baseline guides sit at the two lines of the image, 22 to 4 pixels
    // left of each line and 4 to 22 right of it.
    const ui_log::Item* pv = item(kWin, "##pv");
    ASSERT_NE(pv, nullptr);
    const ImGuiWindow* pane = ImGui::FindWindowByName(pv->window.c_str());
    ASSERT_NE(pane, nullptr);
    std::vector<float> ys;
    // The guides are known only by their colour. The limits in y keep out vertices of the same
    // colour that belong to other parts of the pane.
    for (const ImDrawVert& v : pane->DrawList->VtxBuffer)
        if (v.col == IM_COL32(255, 80, 80, 255) && v.pos.y > pv->y0 && v.pos.y < pv->y1) ys.push_back(v.pos.y);
    ASSERT_FALSE(ys.empty());
    // The image has more pixels than it takes up on the screen when the scale is above 1. With a
    // scale of 2, baselines 100 image pixels apart lie 50 apart in the window.
    const float inv = 1.0f / vm.captionWindows.previewPixelScale;
    ASSERT_EQ(vm.captionWindows.previewImage.lines.size(), 2u);
    const float gap =
        (vm.captionWindows.previewImage.lines[1].baseline - vm.captionWindows.previewImage.lines[0].baseline) * inv;
    // Two clusters of line vertices, one for each baseline: their centres lie one line apart.
    const float middle = (*std::min_element(ys.begin(), ys.end()) + *std::max_element(ys.begin(), ys.end())) * 0.5f;
    double upper = 0, lower = 0;
    int nUpper = 0, nLower = 0;
    for (float y : ys) {
        if (y < middle) {
            upper += y;
            ++nUpper;
        } else {
            lower += y;
            ++nLower;
        }
    }
    // Both groups need a vertex, as their counts are divided by below.
    ASSERT_GT(nUpper, 0);
    ASSERT_GT(nLower, 0);
    EXPECT_NEAR(lower / nLower - upper / nUpper, gap, 1.5);
    // Without guides nothing of that colour is drawn.
    ASSERT_TRUE(press(kWin, "Guides"));
    bool red = false;
    for (const ImDrawVert& v : ImGui::FindWindowByName(pv->window.c_str())->DrawList->VtxBuffer)
        red = red || (v.col == IM_COL32(255, 80, 80, 255) && v.pos.y > pv->y0 && v.pos.y < pv->y1);
    EXPECT_FALSE(red);
    // Switches the guides on again, so the rest of the test runs as it began.
    ASSERT_TRUE(press(kWin, "Guides"));

    captionLayer().style.textStyle.maxLines = 1;
    driver.step(2);
    EXPECT_TRUE(hasText("2 lines (more than 1)")) << ui_log::lastFrameText();
    captionLayer().style.textStyle.maxLines = 2;
    driver.step(2);
    EXPECT_FALSE(hasText("lines (more than"));

    // The wheel zooms by 1.15 a notch and stops at its bounds.
    ASSERT_TRUE(hoverOn(kWin, "##pv"));
    const int64_t before = vm.captionWindows.previewRenders;
    // More notches than needed on purpose: 1.15 to the power of 20 is about 16, well past the
    // upper bound of 6. Thirty notches back divide by about 66, which would give 0.09 and is held
    // at 0.4.
    for (int i = 0; i < 20; ++i) driver.wheel(1);
    driver.step(2);
    EXPECT_FLOAT_EQ(vm.captionWindows.previewZoom, 6.0f);
    EXPECT_GT(vm.captionWindows.previewRenders, before);
    for (int i = 0; i < 30; ++i) driver.wheel(-1);
    driver.step(2);
    EXPECT_FLOAT_EQ(vm.captionWindows.previewZoom, 0.4f);

    // A karaoke look renders again as the spoken word moves on.
    vm.captionWindows.previewZoom = 1;
    ASSERT_TRUE(press(kWin, "Karaoke colour"));
    const int64_t karaoke = vm.captionWindows.previewRenders;
    // The spoken word moves on with real time and not with frames, so the loop runs for 1.3
    // seconds however fast the frames are. At least two word changes have to fall into that span.
    const uint32_t until = SDL_GetTicks() + 1300;
    while (SDL_GetTicks() < until) driver.step();
    EXPECT_GE(vm.captionWindows.previewRenders - karaoke, 2);
}

TEST_F(CaptionStyleWindow, ScreenshotsOfTwoLooks) {
    // The sample has an italic part and a second line, so the pictures show slanted text and line
    // spacing as well as the look.
    caption(0, "Sharp captions, <i>set well</i>\nsecond line");
    openStyleWindow();
    const auto folder = std::filesystem::path(OXTALINE_SCREENSHOT_DIR) / "caption_style";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(press(kWin, "Outline"));
    driver.step(3);
    EXPECT_TRUE(driver.saveScreenshot(folder / "outline.png"));
    ASSERT_TRUE(press(kWin, "Lower third"));
    driver.step(3);
    EXPECT_TRUE(driver.saveScreenshot(folder / "lower_third.png"));
}

}  // namespace
