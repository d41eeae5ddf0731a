// The value controls of the text layer tabs in the real App under their
// common edit rule: a slider or drag one undo step for each activation (a
// whole drag too), a check box, combo or button one step right before its
// change and none when it changes nothing; undo brings the value back.
// Also a long text loaded from a project, edited and saved whole, and the
// fixed line height from a real face's metrics.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/text/font_cache.h"
#include "tests/ui/motion_ui_fixture.h"

using motion_ui::kEditor;

namespace {

using Read = std::function<float(const Graphics&)>;

// Fixture with one text layer in the open editor. Each helper finds a control by its label in the
// items logged for the last frame, works it as a user would, and compares the layer and the undo
// count before and after. An ASSERT that fails inside a helper returns from that helper alone, so
// the calling test runs on.
class TextTabControls : public motion_ui::MotionWindow {
protected:
    void SetUp() override {
        MotionWindow::SetUp();
        vm.showGfxEditor = true;
        vm.addGraphicsLayer(0);
        id = vm.selection[0];
        clip(id).length = 100;
        // Ten frames into the clip, well inside its length of 100. The readers below that call
        // valueAt(10) depend on this offset, since animated values are edited at the playhead.
        vm.playhead = clip(id).start + 10;
        driver.step(3);
    }
    // Requests the tab, then lets frames run before checking it, because the request is only data
    // until the window is drawn again.
    void openTab(int tab) {
        vm.motionWindow.gfxTabRequest = tab;
        driver.step(3);
        ASSERT_EQ(selectedTab(), tab);
    }
    // Fetched anew at each call, so reads after an undo see the present state, and reads after
    // `id` is reassigned see the other clip.
    const Graphics& gfx() { return *clip(id).gfx; }
    int64_t frame() const { return 10; }
    // Opens a collapsing header of the tab that is closed.
    void openHeader(const char* header, const char* inside) {
        // A control already visible means the section is open, and another press would close it.
        // This lets a table list several controls of one section in a row.
        if (labelled(kEditor, inside)) return;
        ASSERT_TRUE(pressAt(reach(kEditor, header))) << header;
        ASSERT_NE(labelled(kEditor, inside), nullptr) << header;
    }
    // A slider typed in: the value, one step, and undo restoring it.
    void typedSlider(const char* label, const char* typed, float expected, const Read& read) {
        // `typed` is in the unit the control shows and `expected` in the unit the layer stores.
        // The undo at the end returns the layer to its old value, so calls can follow one another
        // in any order without affecting each other's starting state.
        SCOPED_TRACE(label);
        const float old = read(gfx());
        // Taken just before the edit and compared exactly: both a missing step and a second one
        // fail.
        const size_t steps = undoSteps();
        ASSERT_TRUE(typeAt(reach(kEditor, label), typed));
        EXPECT_NEAR(read(gfx()), expected, 1e-3f);
        EXPECT_EQ(undoSteps(), steps + 1);
        vm.undo();
        driver.step(2);
        EXPECT_NEAR(read(gfx()), old, 1e-4f);
    }
    // A check box: toggled with one step, undone.
    void checkBox(const char* label, const std::function<bool(const Graphics&)>& read) {
        // Compares with the negated old value, so it works for boxes that start on as well as off.
        SCOPED_TRACE(label);
        const bool old = read(gfx());
        const size_t steps = undoSteps();
        ASSERT_TRUE(pressAt(reach(kEditor, label)));
        EXPECT_EQ(read(gfx()), !old);
        EXPECT_EQ(undoSteps(), steps + 1);
        vm.undo();
        driver.step(2);
        EXPECT_EQ(read(gfx()), old);
    }
    // Combos are logged without their label: the wide item right above the
    // item labelled `below`.
    const ui_log::Item* comboAbove(const char* below) {
        // Null when the labelled item can't be reached or nothing fits above it; callers hand the
        // result to pressAt inside an ASSERT.
        const ui_log::Item* next = reach(kEditor, below);
        if (!next) return nullptr;
        const ui_log::Item* best = nullptr;
        // Picks by geometry in the same window: wider than 100 pixels, with its bottom edge from
        // just under 14 pixels above the label's top to 1 pixel below it. For a label whose top is
        // at 200, bottoms above 186 and up to 201 count, and the lowest one wins. Moving controls
        // around in the tab can therefore change which combo is found.
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == next->window && it.y1 <= next->y0 + 1 && it.y1 > next->y0 - 14 && it.x1 - it.x0 > 100 &&
                (!best || it.y1 > best->y1))
                best = &it;
        return best;
    }
    // ImGui draws an open combo's list in a window of its own with "##Combo" in the name, so this
    // can't pick a control of the same label in the editor. Null while no list is open.
    const ui_log::Item* entry(std::string_view label) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.find("##Combo") != std::string::npos && it.label == label) return &it;
        return nullptr;
    }
    // The wide item n rows below the item labelled `above`.
    const ui_log::Item* comboBelow(const char* above, int n) {
        // Walks down one row at a time, each found item becoming the start for the next, so every
        // row between must itself be a wide item. A gap ends the walk with null.
        const ui_log::Item* prev = reach(kEditor, above);
        for (int i = 0; i < n && prev; ++i) {
            const ui_log::Item* best = nullptr;
            // The next row's top must lie from 1 pixel above the previous bottom to less than 14
            // below it; the nearest such item wins. For a bottom at 300 that is 299 up to, but not
            // including, 314.
            for (const ui_log::Item& it : ui_log::lastFrameItems())
                if (it.window == prev->window && it.y0 >= prev->y1 - 1 && it.y0 < prev->y1 + 14 &&
                    it.x1 - it.x0 > 100 && (!best || it.y0 < best->y0))
                    best = &it;
            prev = best;
        }
        return prev;
    }
    // A combo: the current entry changes nothing; another is one step.
    void comboChoice(const std::function<const ui_log::Item*()>& combo, const char* current, const char* other,
                     int expected, const std::function<int(const Graphics&)>& read) {
        // `current` must name the entry that is already chosen when the call starts, and
        // `expected` is the stored number for `other`, which need not be read off the label.
        SCOPED_TRACE(other);
        const int old = read(gfx());
        const size_t steps = undoSteps();
        // The combo is passed as a function and looked up again for each press, because the logged
        // items change with the frames in between.
        ASSERT_TRUE(pressAt(combo()));
        // Picking the entry already chosen must leave both value and undo count alone. It also
        // closes the list, which is why the combo is opened a second time below.
        ASSERT_TRUE(pressAt(entry(current))) << driver.listItems();
        EXPECT_EQ(read(gfx()), old);
        EXPECT_EQ(undoSteps(), steps);
        ASSERT_TRUE(pressAt(combo()));
        ASSERT_TRUE(pressAt(entry(other)));
        EXPECT_EQ(read(gfx()), expected);
        EXPECT_EQ(undoSteps(), steps + 1);
        vm.undo();
        driver.step(2);
        EXPECT_EQ(read(gfx()), old);
    }
    // Delays the lookup until comboChoice needs it. Only the pointer to the label is captured, so
    // the label must outlive the returned function, as a string literal does.
    std::function<const ui_log::Item*()> above(const char* label) {
        return [this, label] { return comboAbove(label); };
    }
    std::function<const ui_log::Item*()> below(const char* label, int n = 1) {
        return [this, label, n] { return comboBelow(label, n); };
    }
    // The clip under test. A test that loads a project has to set it again before using gfx() or
    // clip(id).
    int id = 0;
};

TEST_F(TextTabControls, TextTabSlidersUnderTheEditRule) {
    openTab(0);
    // Left alignment, because "First line indent" is shown only then. Written straight into the
    // clip, ahead of the undo counts that the helpers take.
    clip(id).gfx.write().text.style.alignment = 0;
    driver.step(2);
    struct Slider {
        const char* header;
        const char* label;
        const char* typed;
        float expected;
        Read read;
    };
    // Most values are stored as typed, but "Size (animated)" is typed as a percentage: 150 becomes
    // 1.5. The readers with valueAt look at frame 10, where the playhead stands.
    const std::vector<Slider> sliders = {
        {nullptr, "Size", "50", 50, [](const Graphics& g) { return g.text.style.size; }},
        {nullptr, "Letter spacing", "0.1", 0.1f, [](const Graphics& g) { return g.text.style.charSpace; }},
        {nullptr, "Word spacing", "150", 150, [](const Graphics& g) { return g.text.style.wordSpaceDesired; }},
        {nullptr, "Baseline shift", "12", 12, [](const Graphics& g) { return g.text.style.baselineOffset; }},
        {nullptr, "Line spacing", "1.5", 1.5f, [](const Graphics& g) { return g.text.style.lineSpacing; }},
        {nullptr, "Text opacity", "0.5", 0.5f, [](const Graphics& g) { return g.text.style.opacity; }},
        {nullptr, "Stroke width", "6", 6, [](const Graphics& g) { return g.text.strokeWidth.valueAt(10); }},
        {nullptr, "Size (animated)", "150", 1.5f, [](const Graphics& g) { return g.text.sizeScale.valueAt(10); }},
        {nullptr, "Tracking (animated)", "0.2", 0.2f, [](const Graphics& g) { return g.text.tracking.valueAt(10); }},
        {nullptr, "Extra line spacing", "-20", -20, [](const Graphics& g) { return g.text.lineSpacingAdd.valueAt(10); }},
        {nullptr, "First line indent", "30", 30, [](const Graphics& g) { return g.text.style.firstLineIndent; }},
    };
    for (const Slider& s : sliders) typedSlider(s.label, s.typed, s.expected, s.read);

    // A drag over many frames is one step.
    const float size = gfx().text.style.size;
    const size_t steps = undoSteps();
    // Only the direction of the change is checked, not its amount. The count is what matters: a
    // step for each frame of the drag would raise it by more than one.
    ASSERT_TRUE(dragAt(reach(kEditor, "Size"), ImVec2(60, 0), 12));
    EXPECT_GT(gfx().text.style.size, size);
    EXPECT_EQ(undoSteps(), steps + 1);
}

// The sliders of the sections that start closed.
TEST_F(TextTabControls, ClosedSectionSlidersUnderTheEditRule) {
    openTab(0);
    struct Slider {
        const char* header;
        const char* label;
        const char* typed;
        float expected;
        Read read;
    };
    const std::vector<Slider> sliders = {
        {"Text shadow", "Shadow blur", "5", 5, [](const Graphics& g) { return g.text.style.textShadowBlur; }},
        {"Text shadow", "Shadow X", "7", 7, [](const Graphics& g) { return g.text.style.textShadowOffsetX; }},
        {"Text shadow", "Shadow Y", "-7", -7, [](const Graphics& g) { return g.text.style.textShadowOffsetY; }},
        {"Underline / strikethrough", "Strike width", "4", 4,
         [](const Graphics& g) { return g.text.style.strikethroughWidth; }},
        {"Static highlight (Tyvelle)", "Highlight opacity", "0.4", 0.4f,
         [](const Graphics& g) { return g.text.style.highlightOpacity; }},
        {"Static highlight (Tyvelle)", "Expand top", "3", 3,
         [](const Graphics& g) { return g.text.style.highlightExpandTop; }},
        {"Static highlight (Tyvelle)", "Expand bottom", "4", 4,
         [](const Graphics& g) { return g.text.style.highlightExpandBottom; }},
    };
    for (const Slider& s : sliders) {
        // The header must be opened first, since the sliders of a closed section are not drawn.
        // For the later rows of the same section this returns at once.
        openHeader(s.header, s.label);
        typedSlider(s.label, s.typed, s.expected, s.read);
    }
}

TEST_F(TextTabControls, TextTabChecksAndCombosUnderTheEditRule) {
    openTab(0);
    // Pressed without looking, so all three sections have to be closed at this point; a press on
    // an open one would hide its check boxes.
    for (const char* header : {"Text shadow", "Underline / strikethrough", "Static highlight (Tyvelle)"})
        ASSERT_TRUE(pressAt(reach(kEditor, header))) << header;
    using Flag = std::function<bool(const Graphics&)>;
    // "Text shadow##on" is the check box, told apart from the section header of the same visible
    // text by the ImGui id suffix after "##".
    const std::vector<std::pair<const char*, Flag>> checks = {
        {"Kerning", [](const Graphics& g) { return g.text.style.kerning; }},
        {"Smart quotes", [](const Graphics& g) { return g.text.style.smartQuotes; }},
        {"Stroke over fill", [](const Graphics& g) { return g.text.strokeOverFill; }},
        {"Balance lines", [](const Graphics& g) { return g.text.style.balance; }},
        {"Optical margins", [](const Graphics& g) { return g.text.style.opticalMargin; }},
        {"Text shadow##on", [](const Graphics& g) { return g.text.style.textShadow; }},
        {"Underline", [](const Graphics& g) { return g.text.style.underline; }},
        {"Strikethrough", [](const Graphics& g) { return g.text.style.strikethrough; }},
        {"Own strike colour", [](const Graphics& g) { return g.text.style.strikethroughColorSet; }},
        {"Highlight behind the text", [](const Graphics& g) { return g.text.style.highlight; }},
    };
    for (const auto& [label, read] : checks) checkBox(label, read);

    // "From the font" off shows the underline's own offset and width.
    for (int i = 0; i < 2; ++i) {
        // Two rounds cover both states whichever one is the default, and leave the flag as it was
        // found.
        const bool fromFont = gfx().text.style.underlineFromFont;
        EXPECT_EQ(labelled(kEditor, "Underline offset") != nullptr, !fromFont);
        EXPECT_EQ(labelled(kEditor, "Underline width") != nullptr, !fromFont);
        ASSERT_TRUE(pressAt(reach(kEditor, "From the font")));
        EXPECT_EQ(gfx().text.style.underlineFromFont, !fromFont);
    }
    // The flag is back at its default here, so it is switched off if needed; otherwise the offset
    // slider typed into next would not exist.
    if (gfx().text.style.underlineFromFont) {
        ASSERT_TRUE(pressAt(reach(kEditor, "From the font")));
    }
    typedSlider("Underline offset", "9", 9, [](const Graphics& g) { return g.text.style.underlineOffset; });

    // These combos have no logged label, so each is named by the control right below it in the
    // tab.
    comboChoice(above("Letter spacing"), "As typed", "UPPERCASE", 1,
                [](const Graphics& g) { return g.text.style.textTransform; });
    comboChoice(above("Weight"), "Em square (like CSS)", "Cap height", 1,
                [](const Graphics& g) { return g.text.style.heightReference; });
}

TEST_F(TextTabControls, TextBoxTabUnderTheEditRule) {
    openTab(1);
    // Both alignment rows: each button one step, the current one too.
    const char* horizontal[4] = {"Left", "Centre", "Right", "Justify"};
    const char* vertical[4] = {"Top", "Middle", "Bottom", "First baseline"};
    // The repeated 1 presses buttons that are already chosen. Unlike a combo's current entry, that
    // still adds a step.
    for (int i : {0, 3, 1, 1, 2}) {
        size_t steps = undoSteps();
        ASSERT_TRUE(pressAt(labelled(kEditor, horizontal[i])));
        EXPECT_EQ(gfx().text.style.alignment, i);
        EXPECT_EQ(undoSteps(), steps + 1);
        steps = undoSteps();
        ASSERT_TRUE(pressAt(labelled(kEditor, vertical[i % 4])));
        EXPECT_EQ(gfx().text.vAlign, i % 4);
        EXPECT_EQ(undoSteps(), steps + 1);
    }
    // Takes back only the last press, the vertical one of the round with 2, so vAlign returns to
    // the 1 of the round before.
    vm.undo();
    driver.step(2);
    EXPECT_EQ(gfx().text.vAlign, 1);

    using Flag = std::function<bool(const Graphics&)>;
    const std::vector<std::pair<const char*, Flag>> checks = {
        {"Background", [](const Graphics& g) { return g.text.style.background; }},
        {"One box per line", [](const Graphics& g) { return g.text.style.boxPerLine; }},
        {"Hug the text", [](const Graphics& g) { return g.text.style.boxFitText; }},
    };
    for (const auto& [label, read] : checks) checkBox(label, read);
    const std::vector<std::tuple<const char*, const char*, float, Read>> sliders = {
        {"Padding X", "20", 20, [](const Graphics& g) { return g.text.style.paddingX; }},
        {"Padding Y", "10", 10, [](const Graphics& g) { return g.text.style.paddingY; }},
        {"Corner radius", "12", 12, [](const Graphics& g) { return g.text.style.borderRadius; }},
        {"Border width", "3", 3, [](const Graphics& g) { return g.text.style.borderWidth; }},
    };
    for (const auto& [label, typed, expected, read] : sliders) typedSlider(label, typed, expected, read);
    // "Cap height" is stored as 2 here but as 1 for the height reference in the Text tab: the two
    // combos number their entries differently.
    comboChoice(below("Corner radius"), "Em box top", "Cap height", 2,
                [](const Graphics& g) { return g.text.style.boxTopRef; });
}

// The box shadow's controls, shown only while it is on, and the size
// controls of a fit box.
TEST_F(TextTabControls, BoxShadowAndSizeUnderTheEditRule) {
    openTab(1);
    EXPECT_EQ(labelled(kEditor, "Box shadow blur"), nullptr);
    size_t steps = undoSteps();
    // Left on, not undone, because the shadow sliders exist only while it is on. Each typedSlider
    // undoes just its own step, so the shadow stays on throughout.
    ASSERT_TRUE(pressAt(reach(kEditor, "Box shadow")));
    EXPECT_TRUE(gfx().text.style.shadow);
    EXPECT_EQ(undoSteps(), steps + 1);
    const std::vector<std::tuple<const char*, const char*, float, Read>> shadow = {
        {"Box shadow blur", "30", 30, [](const Graphics& g) { return g.text.style.shadowBlur; }},
        {"Box shadow X", "-5", -5, [](const Graphics& g) { return g.text.style.shadowOffsetX; }},
        {"Box shadow Y", "6", 6, [](const Graphics& g) { return g.text.style.shadowOffsetY; }},
    };
    for (const auto& [label, typed, expected, read] : shadow) typedSlider(label, typed, expected, read);

    // The size controls of the boxes, keyed at the playhead once animated.
    clip(id).gfx.write().text.boxMode = kBoxFit;
    // The box mode was written directly, so the tab needs frames to show the fit controls;
    // "Smallest text" appears in this mode alone.
    driver.step(2);
    typedSlider("Box width", "640", 640, [](const Graphics& g) { return g.text.boxW.valueAt(10); });
    typedSlider("Box height", "200", 200, [](const Graphics& g) { return g.text.boxH.valueAt(10); });
    typedSlider("Smallest text", "0.5", 0.5f, [](const Graphics& g) { return g.text.minFit; });
    checkBox("Hide what does not fit (clip)", [](const Graphics& g) { return g.text.clip; });
}

TEST_F(TextTabControls, HighlightControlsUnderTheEditRule) {
    openTab(3);
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add highlight")));
    // Has to stop the test on failure, since `h` indexes the first highlight without a check.
    ASSERT_EQ(gfx().text.highlights.size(), 1u);
    const auto h = [](const Graphics& g) -> const TextHighlight& { return g.text.highlights[0]; };
    // Stagger and opacity are typed as percentages and stored as fractions, 30 as 0.3 and 80 as
    // 0.8; the other values are stored as typed.
    const std::vector<std::tuple<const char*, const char*, float, Read>> sliders = {
        {"Stagger", "30", 0.3f, [&](const Graphics& g) { return h(g).stagger.valueAt(10); }},
        {"Opacity", "80", 0.8f, [&](const Graphics& g) { return h(g).opacity.valueAt(10); }},
        {"Expand top", "12", 12, [&](const Graphics& g) { return h(g).expandTop.valueAt(10); }},
        {"Expand bottom", "-4", -4, [&](const Graphics& g) { return h(g).expandBottom.valueAt(10); }},
        {"Extend sides", "20", 20, [&](const Graphics& g) { return h(g).padX.valueAt(10); }},
        {"Vertical offset", "5", 5, [&](const Graphics& g) { return h(g).offsetY.valueAt(10); }},
        {"Corner radius", "9", 9, [&](const Graphics& g) { return h(g).radius.valueAt(10); }},
        {"Slant", "10", 10, [&](const Graphics& g) { return h(g).skew.valueAt(10); }},
    };
    for (const auto& [label, typed, expected, read] : sliders) typedSlider(label, typed, expected, read);
    checkBox("Over the text", [&](const Graphics& g) { return h(g).front; });
    checkBox("On", [&](const Graphics& g) { return h(g).on; });
}

TEST_F(TextTabControls, HighlightCombosAndNameUnderTheEditRule) {
    openTab(3);
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add highlight")));
    ASSERT_EQ(gfx().text.highlights.size(), 1u);
    const auto h = [](const Graphics& g) -> const TextHighlight& { return g.text.highlights[0]; };
    // The second argument counts rows under "Progress": unit, then direction, then order. A wide
    // control inserted among them would shift the later ones.
    comboChoice(below("Progress", 1), "Line", "Word", 2, [&](const Graphics& g) { return h(g).unit; });
    comboChoice(below("Progress", 2), "Left to right", "Fade", 5, [&](const Graphics& g) { return h(g).dir; });
    comboChoice(below("Progress", 3), "In order", "Random", 2, [&](const Graphics& g) { return h(g).order; });
    comboChoice(below("Opacity", 1), "Cap height", "Ascender", 1, [&](const Graphics& g) { return h(g).top; });
    comboChoice(below("Opacity", 2), "Baseline", "Descender", 5, [&](const Graphics& g) { return h(g).bottom; });

    // The name field grows with what is typed, without an undo step.
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(reach(kEditor, "##hn")));
    // Selects the default name so that typing replaces it instead of adding to it.
    driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    const std::string longName(300, 'n');
    driver.type(longName);
    driver.step(2);
    EXPECT_EQ(h(gfx()).name, longName);
    EXPECT_EQ(undoSteps(), steps);
}

// A text of 100,000 bytes (multi-byte letters among them) read from a
// project: an edit keeps all of it, and the saved project holds it whole.
TEST_F(TextTabControls, LongTextFromAProjectEditedAndSavedWhole) {
    // The literal in the loop is split after \xBC because the following "be" would otherwise be
    // read as more hex digits of the escape.
    std::string big;
    while (big.size() < 100000) big += "Zeile \xC3\xBC" "ber Zeile\n";
    // One line is 18 bytes, so the loop overshoots to 100,008. Cutting back to a multiple of 18
    // gives 99,990 and can't split the two-byte letter; ten 'x' then fill up to exactly 100,000.
    big.resize(100000 - (100000 % 18));
    while (big.size() < 100000) big += 'x';
    clip(id).gfx.write().text.text = big;
    std::string error;
    const std::string saved = vm.projectJson();
    ASSERT_TRUE(vm.loadProject(saved, error)) << error;
    // Searches the timeline at each call, because loading a project replaces its clips and a
    // pointer from before must not be used again.
    const auto textClip = [&]() -> Clip* {
        for (Track& t : vm.timeline.tracks)
            for (Clip& c : t.clips)
                if (c.gfx->kind == kGraphicsText) return &c;
        return nullptr;
    };
    ASSERT_NE(textClip(), nullptr);
    ASSERT_EQ(textClip()->gfx->text.text, big);
    // Points the fixture at the loaded clip, and the selection and editor with it, before the tab
    // is opened again.
    id = textClip()->id;
    vm.selection = {id};
    vm.showGfxEditor = true;
    driver.step(3);
    openTab(0);
    ASSERT_TRUE(pressAt(labelled(kEditor, "##gtext")));
    // The click puts the cursor wherever it lands in the text, so it is moved to the very end
    // before typing.
    driver.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    // Three more bytes, a two-byte letter and "!", making 100,003 bytes but only 94,447
    // characters. A buffer that stopped at 100,000 bytes would fail the comparison below.
    driver.type("\xC3\xA9!");
    driver.step(2);
    EXPECT_EQ(gfx().text.text, big + "\xC3\xA9!");

    // A second round trip, this time with the edited text, so a loss in either saving or loading
    // shows.
    ASSERT_TRUE(vm.loadProject(vm.projectJson(), error)) << error;
    ASSERT_NE(textClip(), nullptr);
    EXPECT_EQ(textClip()->gfx->text.text, big + "\xC3\xA9!");
}

// "Fixed line height (px)" with a real face: the em size the face's cap
// height gives for the size, times the line spacing.
TEST_F(TextTabControls, FixedLineHeightFromTheFacesMetrics) {
    const std::string face = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
    const tyv::FontFileMetrics* metrics = tyv::fontMetricsOf(face);
    // Stops here without metrics, as the expected value below divides by the cap height.
    ASSERT_NE(metrics, nullptr);
    {
        TextStyle& s = clip(id).gfx.write().text.style;
        s.font = face;
        s.size = 70;
        s.heightReference = kHeightCap;
        s.lineSpacing = 1.2f;
        // Zero means no fixed line height, so the press below turns the box on and has to work out
        // a value.
        s.leading = 0;
    }
    openTab(0);
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressAt(reach(kEditor, "Fixed line height (px)")));
    // The size is a cap height here, so dividing by the face's cap height per em gives the em
    // size. With a cap height of 0.7, for example, 70 gives an em of 100 and a line height of 120.
    EXPECT_NEAR(gfx().text.style.leading, 70.0f / metrics->capHeight * 1.2f, 0.01f);
    EXPECT_EQ(undoSteps(), steps + 1);
}

}  // namespace
