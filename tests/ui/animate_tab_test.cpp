// The Animate tab of a text layer in the real App: adding animators by
// group, their names, the header menu (duplicate, move, delete), switching
// off, the property rows and their remove buttons, and the selectors.
#include <map>

#include "tests/ui/motion_ui_fixture.h"

using motion_ui::hasText;
using motion_ui::kEditor;

namespace {

class AnimateTab : public motion_ui::MotionWindow {
protected:
    void SetUp() override {
        MotionWindow::SetUp();
        vm.showGfxEditor = true;
        vm.addGraphicsLayer(0);
        id = vm.selection[0];
        vm.playhead = clip(id).start + 2;
        driver.step(2);
        vm.motionWindow.gfxTabRequest = 2;
        driver.step(3);
        ASSERT_EQ(selectedTab(), 2);
    }
    const GfxText& text() { return clip(id).gfx->text; }
    std::vector<TextAnimator>& animators() { return clip(id).gfx.write().text.animators; }
    // The header of the animator whose label starts with name.
    const ui_log::Item* header(const std::string& name) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(kEditor, 0) == 0 && it.label.rfind(name, 0) == 0 &&
                it.label.find("###anim") != std::string::npos)
                return &it;
        return nullptr;
    }
    bool addAnimator(const char* group) {
        if (!pressAt(labelled(kEditor, "Add animator"))) return false;
        return choose(group);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const TextAnimator& a : text().animators) out.push_back(a.name);
        return out;
    }
    int id = 0;
};

TEST_F(AnimateTab, AddingNamesByCountWithOneRangeSelector) {
    size_t steps = undoSteps();
    ASSERT_TRUE(addAnimator("Opacity")) << driver.listItems();
    ASSERT_EQ(text().animators.size(), 1u);
    const TextAnimator& a = text().animators[0];
    EXPECT_EQ(a.name, "Animator 1");
    EXPECT_EQ(a.props, 32u);
    ASSERT_EQ(a.selectors.size(), 1u);
    EXPECT_EQ(a.selectors[0].type, 0);
    EXPECT_EQ(vm.motionWindow.gfxSelAnimator, 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The newest opens: its rows are drawn.
    EXPECT_NE(labelled(kEditor, "Opacity"), nullptr);

    animators()[0].name = "Fade";
    animators().resize(3);
    animators()[1].name = "x";
    animators()[2].name = "y";
    driver.step(2);
    ASSERT_TRUE(addAnimator("Position"));
    EXPECT_EQ(text().animators.back().name, "Animator 4");
    EXPECT_EQ(vm.motionWindow.gfxSelAnimator, 3);

    // "Presets..." asks for the Presets tab.
    ASSERT_TRUE(pressAt(labelled(kEditor, "Presets...")));
    driver.step(2);
    EXPECT_EQ(selectedTab(), 7);
}

TEST_F(AnimateTab, HeaderMenuDuplicatesMovesAndDeletes) {
    animators().resize(3);
    animators()[0].name = "A";
    animators()[1].name = "B";
    animators()[2].name = "C";
    animators()[1].props = 2;
    driver.step(2);
    using Names = std::vector<std::string>;
    const auto menu = [&](const std::string& name, const char* item) {
        if (!pressAt(header(name), 1)) return false;
        return choose(item);
    };
    size_t steps = undoSteps();
    ASSERT_TRUE(menu("B", "Duplicate"));
    EXPECT_EQ(names(), (Names{"A", "B", "B copy", "C"}));
    EXPECT_EQ(text().animators[2].props, 2u);
    EXPECT_EQ(undoSteps(), steps + 1);
    // Disabled at the ends: nothing moves, no step.
    steps = undoSteps();
    ASSERT_TRUE(pressAt(header("A"), 1));
    choose("Move up");
    closePopups();
    ASSERT_TRUE(pressAt(header("C"), 1));
    choose("Move down");
    closePopups();
    EXPECT_EQ(names(), (Names{"A", "B", "B copy", "C"}));
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(menu("C", "Move up"));
    EXPECT_EQ(names(), (Names{"A", "B", "C", "B copy"}));
    ASSERT_TRUE(menu("A", "Move down"));
    EXPECT_EQ(names(), (Names{"B", "A", "C", "B copy"}));
    ASSERT_TRUE(menu("B copy", "Delete"));
    EXPECT_EQ(names(), (Names{"B", "A", "C"}));
    EXPECT_EQ(undoSteps(), steps + 3);
    vm.undo();
    driver.step(2);
    EXPECT_EQ(names(), (Names{"B", "A", "C", "B copy"}));
}

TEST_F(AnimateTab, OffPropertiesAndSelectors) {
    ASSERT_TRUE(addAnimator("Scale"));
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add property")));
    // Present groups show checked and disabled: choosing one changes nothing.
    choose("Scale");
    closePopups();
    EXPECT_EQ(text().animators[0].props, 4u);
    ASSERT_TRUE(pressAt(labelled(kEditor, "Add property")));
    ASSERT_TRUE(choose("Blur"));
    EXPECT_EQ(text().animators[0].props, 4u | (1u << 17));

    // Switched off: the name with "  (off)", still open.
    ASSERT_TRUE(pressAt(labelled(kEditor, "On")));
    EXPECT_FALSE(text().animators[0].on);
    ASSERT_NE(header("Animator 1  (off)"), nullptr);
    EXPECT_NE(labelled(kEditor, "Blur"), nullptr);

    // The "x" buttons remove their group; the tracks keep their keys.
    animators()[0].scaleX.setKey(0, 2, kEaseLinear);
    driver.step(2);
    const auto xs = itemsLabelled(kEditor, "x");
    ASSERT_EQ(xs.size(), 2u);
    ASSERT_TRUE(pressAt(xs[1]));
    EXPECT_EQ(text().animators[0].props, 4u);
    ASSERT_TRUE(pressAt(labelled(kEditor, "x")));
    EXPECT_EQ(text().animators[0].props, 0u);
    EXPECT_TRUE(hasText("No properties yet: Add property."));
    EXPECT_EQ(text().animators[0].scaleX.keys.size(), 1u);

    // Index units change the bounds, never the values.
    animators()[0].selectors[0].end.v = 100;
    animators()[0].selectors[0].units = 1;
    driver.step(2);
    EXPECT_FLOAT_EQ(text().animators[0].selectors[0].end.v, 100.0f);
    ASSERT_TRUE(typeAt(reach(kEditor, "End"), "700"));
    EXPECT_FLOAT_EQ(text().animators[0].selectors[0].end.valueAt(2), 700.0f);
    animators()[0].selectors[0].units = 0;
    driver.step(2);
    EXPECT_FLOAT_EQ(text().animators[0].selectors[0].end.valueAt(2), 700.0f);

    // A wiggly selector, its seed without an undo step; deleting selectors.
    ASSERT_TRUE(pressAt(reach(kEditor, "+ Wiggly selector")));
    ASSERT_EQ(text().animators[0].selectors.size(), 2u);
    EXPECT_EQ(text().animators[0].selectors[1].type, 1);
    EXPECT_TRUE(hasText("Wiggly selector 2"));
    const size_t steps = undoSteps();
    const ui_log::Item* seed = reach(kEditor, "Seed##w");
    ASSERT_NE(seed, nullptr);
    ASSERT_TRUE(pressAt(seed));
    driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    driver.type("42");
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    EXPECT_EQ(text().animators[0].selectors[1].seed, 42);
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(pressAt(reach(kEditor, "Delete selector")));
    ASSERT_TRUE(pressAt(reach(kEditor, "Delete selector")));
    EXPECT_TRUE(text().animators[0].selectors.empty());
    EXPECT_TRUE(hasText("No selector: every character gets the full value."));

    ASSERT_TRUE(pressAt(reach(kEditor, "Delete##anim")));
    EXPECT_TRUE(text().animators.empty());
}

}  // namespace

namespace {

// Every property group of one animator: the rows in the table's order, a
// typed value on a row one undo step on its track, a new range selector and
// the name field growing with what is typed, without an undo step.
TEST_F(AnimateTab, EveryGroupInTableOrderSelectorsAndName) {
    ASSERT_TRUE(addAnimator("Opacity"));
    animators()[0].props = (1u << 20) - 1;
    driver.step(2);
    // The single-value rows (the two-value and colour rows are logged
    // without their labels), in the table's order.
    const char* rows[] = {"Skew",         "Skew axis",    "Rotation",     "Opacity",          "Fill hue",
                          "Fill saturation", "Fill brightness", "Fill opacity", "Stroke width", "Stroke opacity",
                          "Tracking",     "Line anchor",  "Line spacing", "Character offset", "Blur"};
    // Where each row lies in the tab's content: the tab scrolled from its
    // top down, each label's content position taken where it shows.
    const ui_log::Item* any = labelled(kEditor, "Add property");
    ASSERT_NE(any, nullptr);
    const std::string body = any->window;
    std::map<std::string, float> at;
    for (int page = 0; page < 40; ++page) {
        const ImGuiWindow* holder = ImGui::FindWindowByName(body.c_str());
        ASSERT_NE(holder, nullptr);
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == body && !at.count(it.label)) at[it.label] = it.y0 + holder->Scroll.y;
        if (holder->Scroll.y >= holder->ScrollMax.y) break;
        scrollWindow = body;
        scrollBy = page == 0 ? -holder->Scroll.y : 200;
        driver.step(3);
    }
    float last = -1e9f;
    for (const char* row : rows) {
        ASSERT_TRUE(at.count(row)) << row << " among " << [&] {
            std::string all;
            for (const auto& [label, y] : at) all += "\n  " + label + " " + std::to_string(y);
            return all;
        }();
        EXPECT_GT(at[row], last) << row << " comes after the row before it";
        last = at[row];
    }

    size_t steps = undoSteps();
    ASSERT_TRUE(typeAt(reach(kEditor, "Skew"), "12"));
    EXPECT_FLOAT_EQ(text().animators[0].skew.valueAt(2), 12.0f);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(typeAt(reach(kEditor, "Blur"), "7"));
    EXPECT_FLOAT_EQ(text().animators[0].blur.valueAt(2), 7.0f);
    EXPECT_EQ(undoSteps(), steps + 2);

    steps = undoSteps();
    ASSERT_TRUE(pressAt(reach(kEditor, "+ Range selector")));
    ASSERT_EQ(text().animators[0].selectors.size(), 2u);
    EXPECT_EQ(text().animators[0].selectors[1].type, 0);
    EXPECT_FLOAT_EQ(text().animators[0].selectors[1].end.v, 100.0f);
    EXPECT_EQ(undoSteps(), steps + 1);

    steps = undoSteps();
    ASSERT_TRUE(pressAt(reach(kEditor, "##an")));
    driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    const std::string longName(300, 'a');
    driver.type(longName);
    driver.step(2);
    EXPECT_EQ(text().animators[0].name, longName);
    EXPECT_EQ(undoSteps(), steps);
}

}  // namespace
