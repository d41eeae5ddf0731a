// The Scripts window in the real App under its own X server: opening it, its
// title across compositions, the language tabs with examples, "Clear", the
// editor's undo step and unlimited length, the Python block with the real
// python3 (tests needing it skip without one), a hanging interpreter, the
// file dialog, the Layers tab and the messages.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grade/project_file.h"
#include "imgui.h"
#include "platform/file_dialog.h"
#include "imgui_internal.h"
#include "scripting/python_find.h"
#include "scripting/python_path.h"
#include "scripting/script_examples.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/ui_driver.h"
#include "timeline/clip_properties.h"
#include "video_ui/compositions/python_lookup.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::FrameText;
using ui_test::UiDriver;

namespace {

constexpr const char* kBar = "##timeline";
constexpr const char* kScriptsButton = "Scripts: CSS / JS / Python";
constexpr double kPatience = 60.0;  // seconds a condition may take on a loaded machine

Clip namedClip(const char* name, int64_t start, int64_t length) {
    Clip c;
    c.name = name;
    c.start = start;
    c.length = length;
    return c;
}

// A Python 3 the tests can use: the system's own when present (a version
// manager's wrapper first on the search path may be slow to answer), else
// whatever the search finds; empty when the machine has none.
std::string usablePython() {
    static const std::string found = [] {
        if (std::filesystem::exists("/usr/bin/python3")) return std::string("/usr/bin/python3");
        return findPython();
    }();
    return found;
}

class ScriptsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
        driver.moveTo(ImVec2(2, 2));
        driver.step();
    }

    // The id of an item of the window, from the labels on the way to it
    // (tabs and combos log no label).
    static ImGuiID idOf(std::initializer_list<const char*> path) {
        ImGuiID id = ImHashStr("###scripts");
        for (const char* part : path) id = ImHashStr(part, 0, id);
        return id;
    }
    const ui_log::Item* byId(ImGuiID id) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.id == id) return &it;
        return nullptr;
    }
    void open() {
        ASSERT_TRUE(driver.click(kBar, kScriptsButton)) << driver.listItems();
        driver.step(2);
        ASSERT_TRUE(vm.showScripts);
        ASSERT_NE(ImGui::FindWindowByName("###scripts"), nullptr);
    }
    bool press(const ui_log::Item* it) {
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    bool click(const std::string& label) {
        const bool done = press(item(label));
        driver.moveTo(ImVec2(2, 2));
        driver.step();
        return done;
    }
    // Shows a tab. The Python tab's interpreter line changes its height when
    // the search answers, so the items below it are used once it has.
    void tab(const char* name) {
        ASSERT_TRUE(press(byId(idOf({"##stabs", name})))) << name << "\n" << driver.listItems();
        driver.step();
        if (std::string(name) == "Python") settleLookup();
    }
    void settleLookup() {
        ASSERT_TRUE(stepUntil([] { return !pythonLookup().answer().searching; }));
        driver.step(2);
    }
    // The item of the window whose label, before any "##" part, or whose
    // full label is `label`; it may sit in a child region of the window.
    const ui_log::Item* item(const std::string& label) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.find("###scripts") != std::string::npos && it.label == label) return &it;
        return nullptr;
    }
    // Focuses the editor of the shown tab, types, and leaves it again.
    void typeIntoEditor(const std::string& typed) {
        ASSERT_TRUE(press(item("##code"))) << driver.listItems();
        driver.type(typed);
        driver.step();
        leaveEditor();
    }
    // A click on the window's introduction text ends the editing and keeps
    // it (Escape would take the edit back).
    void leaveEditor() {
        ImGuiWindow* shown = ImGui::FindWindowByName("###scripts");
        ASSERT_NE(shown, nullptr);
        driver.moveTo(ImVec2(shown->Pos.x + 40, shown->Pos.y + shown->TitleBarHeight() + 12));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        driver.moveTo(ImVec2(2, 2));
        driver.step();
    }
    std::vector<std::string> popupEntries() const {
        std::vector<std::string> out;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label.rfind("##Combo", 0) != 0) out.push_back(it.label);
        return out;
    }
    bool choose(const std::string& entry) {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label == entry) return press(&it);
        return false;
    }
    // Steps frames until the condition holds, at most kPatience seconds.
    template <typename Condition>
    bool stepUntil(Condition condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            driver.step();
        }
        return true;
    }
    size_t undoSteps() const { return vm.history.undoStates.size(); }

    AppSession session;
    VideoMode& vm = session.app.videoMode;
    UiDriver driver{session.app};
    FrameText text;
};

TEST_F(ScriptsWindow, OpensFromTheBarAndKeepsItsPlaceAcrossCompositions) {
    EXPECT_EQ(driver.find("", "Clear messages"), nullptr);
    open();
    EXPECT_TRUE(text.shows("Animate the layers of this composition with code."));
    EXPECT_TRUE(text.shows("No errors."));
    EXPECT_TRUE(text.shows("Scripts: Main timeline"));
    ImGuiWindow* shown = ImGui::FindWindowByName("###scripts");
    ASSERT_NE(shown, nullptr);
    const ImVec2 pos = shown->Pos, size = shown->Size;
    EXPECT_EQ(size.x, 640);
    EXPECT_EQ(size.y, 640);

    const int id = vm.newComposition("Lower third", 640, 360, 25, 1, 100);
    vm.openComposition(id);
    driver.step(2);
    EXPECT_TRUE(text.shows("Scripts: Lower third"));
    EXPECT_FALSE(text.shows("Scripts: Main timeline"));
    ASSERT_NE(item("Clear messages"), nullptr);
    ASSERT_EQ(ImGui::FindWindowByName("###scripts"), shown);
    EXPECT_EQ(shown->Pos.x, pos.x);
    EXPECT_EQ(shown->Pos.y, pos.y);
    EXPECT_EQ(shown->Size.x, size.x);
    EXPECT_EQ(shown->Size.y, size.y);

    // The scripts edited are the open composition's.
    tab("CSS");
    typeIntoEditor("#title { opacity: 0.5 }");
    EXPECT_EQ(vm.timeline.css, "#title { opacity: 0.5 }");
    vm.openComposition(0);
    driver.step(2);
    EXPECT_EQ(vm.timeline.css, "");
    EXPECT_EQ(vm.compositions.at(id).css, "#title { opacity: 0.5 }");

    // The bar's button toggles it.
    ASSERT_TRUE(driver.click(kBar, kScriptsButton));
    driver.step(2);
    EXPECT_FALSE(vm.showScripts);
    EXPECT_EQ(driver.find("", "Clear messages"), nullptr);
}

TEST_F(ScriptsWindow, ExamplesPerLanguageClearAndTheOnSwitch) {
    open();
    struct Case {
        const char* tab;
        const char* key;
        std::string Timeline::*text;
        bool Timeline::*on;
    } cases[] = {
        {"CSS", "css", &Timeline::css, &Timeline::cssOn},
        {"JavaScript", "js", &Timeline::js, &Timeline::jsOn},
        {"Python", "py", &Timeline::py, &Timeline::pyOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        tab(c.tab);
        const std::vector<const ScriptExample*> examples = scriptExamplesOf(c.key);
        ASSERT_FALSE(examples.empty());
        std::vector<std::string> names;
        for (const ScriptExample* e : examples) names.push_back(e->name);

        // Into an empty text: no line break before the example.
        size_t steps = undoSteps();
        ASSERT_TRUE(press(byId(idOf({"##stabs", c.tab, c.key, "##ex"})))) << driver.listItems();
        EXPECT_EQ(popupEntries(), names);
        ASSERT_TRUE(choose(names.front()));
        EXPECT_EQ(vm.timeline.*c.text, examples.front()->source);
        EXPECT_EQ(undoSteps(), steps + 1);

        // Into a text without a final line break: one is added.
        vm.timeline.*c.text = "// mine";
        ASSERT_TRUE(press(byId(idOf({"##stabs", c.tab, c.key, "##ex"}))));
        ASSERT_TRUE(choose(names.back()));
        EXPECT_EQ(vm.timeline.*c.text, "// mine\n" + examples.back()->source);

        steps = undoSteps();
        ASSERT_TRUE(click("Clear"));
        EXPECT_EQ(vm.timeline.*c.text, "");
        EXPECT_EQ(undoSteps(), steps + 1);
        vm.undo();
        EXPECT_EQ(vm.timeline.*c.text, "// mine\n" + examples.back()->source);

        steps = undoSteps();
        ASSERT_TRUE(click("On"));
        EXPECT_FALSE(vm.timeline.*c.on);
        EXPECT_EQ(undoSteps(), steps + 1);
        vm.undo();
        EXPECT_TRUE(vm.timeline.*c.on);

        // "Reference" opens the language's help.
        const std::string help = scriptHelpText(c.key);
        const std::string firstLine = help.substr(0, help.find('\n'));
        EXPECT_FALSE(text.shows(firstLine));
        ASSERT_TRUE(click("Reference"));
        EXPECT_TRUE(text.shows(firstLine)) << firstLine;
        ASSERT_TRUE(click("Reference"));
    }
}

TEST_F(ScriptsWindow, OneUndoStepPerEditingAndNoLengthLimit) {
    open();
    tab("JavaScript");
    vm.timeline.js = "let a = 1;";
    const size_t steps = undoSteps();
    ASSERT_TRUE(press(item("##code")));
    driver.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    driver.type("\nlet b = 2;");
    driver.type("\nlet c = 3;");
    leaveEditor();
    EXPECT_EQ(vm.timeline.js, "let a = 1;\nlet b = 2;\nlet c = 3;");
    EXPECT_EQ(undoSteps(), steps + 1);
    vm.undo();
    EXPECT_EQ(vm.timeline.js, "let a = 1;");
    vm.redo();
    EXPECT_EQ(vm.timeline.js, "let a = 1;\nlet b = 2;\nlet c = 3;");

    // Typed past the first room the text was given, then pasted far beyond it.
    tab("CSS");
    const std::string typed(2000, 'a');
    typeIntoEditor(typed);
    EXPECT_TRUE(vm.timeline.css == typed) << vm.timeline.css.size() << " bytes";
    std::string pasted;
    while (pasted.size() < 100000) pasted += "/* a long comment, line " + std::to_string(pasted.size()) + " */\n";
    ImGui::SetClipboardText(pasted.c_str());
    ASSERT_TRUE(press(item("##code")));
    driver.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    driver.pressKey(ImGuiKey_V, ImGuiMod_Ctrl);
    driver.step();
    leaveEditor();
    EXPECT_EQ(vm.timeline.css.size(), typed.size() + pasted.size());
    EXPECT_TRUE(vm.timeline.css == typed + pasted);
}

TEST_F(ScriptsWindow, ThePythonFieldChangesNothingUntilCheckAndBrowseFillsIt) {
    ui_test::FakeDialogTool dialog;
    open();
    tab("Python");
    setPythonPath("");
    ASSERT_TRUE(press(item("##pyp"))) << driver.listItems();
    driver.type("/opt/none/python3");
    leaveEditor();
    EXPECT_STREQ(vm.compositionWindows.pythonPathBuf, "/opt/none/python3");
    EXPECT_EQ(pythonPath(), "");

    // "Browse...": the dialog has no filter; a cancel keeps the field.
    dialog.answer("");
    ASSERT_TRUE(click("Browse..."));
    driver.step(2);
    EXPECT_STREQ(vm.compositionWindows.pythonPathBuf, "/opt/none/python3");
    test_support::TempFolder folder;
    const std::string chosen = folder.file("my python").string();
    dialog.answer(chosen);
    ASSERT_TRUE(click("Browse..."));
    driver.step(2);
    EXPECT_EQ(std::string(vm.compositionWindows.pythonPathBuf), chosen);
    EXPECT_EQ(pythonPath(), "");
    EXPECT_NE(dialog.log().find("--file-selection"), std::string::npos) << dialog.log();
    EXPECT_EQ(dialog.log().find("--file-filter"), std::string::npos) << dialog.log();

    // Without a dialog tool the status line says why and the field stays.
    {
        test_support::TempFolder empty;
        const std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", empty.path().c_str(), 1);
        const std::string reason = file_dialog::unavailableReason();
        ASSERT_TRUE(click("Browse..."));
        driver.step(2);
        setenv("PATH", previous.c_str(), 1);
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(vm.statusText, reason);
        EXPECT_EQ(std::string(vm.compositionWindows.pythonPathBuf), chosen);
    }

    // "Check" configures it and keeps it in the settings file.
    ASSERT_TRUE(click("Check"));
    EXPECT_EQ(pythonPath(), chosen);
    EXPECT_NE(test_support::readTextFile(videoSettingsPath()).find("my python"), std::string::npos);
    settleLookup();
    setPythonPath("");
}

TEST_F(ScriptsWindow, AHangingInterpreterLeavesTheWindowDrawing) {
    open();
    tab("Python");
    {
        // Nothing else on the search path: the search ends with no Python.
        test_support::TempFolder folder;
        const std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", folder.path().c_str(), 1);
        const auto hanging = folder.file("python3-hangs");
        media_test::writeScript(hanging, "exec /bin/sleep 60");
        std::snprintf(vm.compositionWindows.pythonPathBuf, sizeof vm.compositionWindows.pythonPathBuf, "%s",
                      hanging.c_str());
        const auto pressed = std::chrono::steady_clock::now();
        ASSERT_TRUE(click("Check"));
        // The frames after the press drew while the probe still waited.
        int framesLooking = 0;
        ASSERT_TRUE(stepUntil([&] {
            framesLooking += text.shows("Looking for Python...");
            return !pythonLookup().answer().searching;
        }));
        driver.step(2);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
        EXPECT_GE(seconds, kPythonProbeSeconds * 0.9);  // the probe's own limit, not the window's
        EXPECT_GE(framesLooking, 2);
        EXPECT_FALSE(text.shows("Looking for Python..."));
        EXPECT_TRUE(text.shows("No Python 3 found: install it with your system's package manager (sudo apt "
                               "install python3), or choose the interpreter in the field above."))
            << text.text();

        // A Python script is still kept; its runner finds no interpreter
        // either, which shows no state line, only its message.
        vm.timeline.py = "def update(t):\n    pass\n";
        vm.playback.previewDirty = true;
        ScriptRunner& runner = *vm.scriptRunnerFor(0);
        ASSERT_TRUE(stepUntil([&] { return runner.pyState == kPythonNoPython; })) << runner.logText();
        driver.step(2);
        for (const char* line : {"Changes noticed", "Computing the composition", "Python result is up to date",
                                 "Python failed"})
            EXPECT_FALSE(text.shows(line)) << line;
        EXPECT_TRUE(text.shows("Python: no Python 3 found.")) << text.text();
        EXPECT_EQ(vm.timeline.py, "def update(t):\n    pass\n");
        setenv("PATH", previous.c_str(), 1);
    }
    setPythonPath("");
}

TEST_F(ScriptsWindow, RealPythonRunsThroughEveryStateLine) {
    const std::string python = usablePython();
    if (python.empty()) GTEST_SKIP() << "no Python 3 interpreter on this machine";
    const int32_t v = vm.timeline.trackOfKind(kTrackVideo);
    vm.timeline.addClip(v, namedClip("Square", 0, 50), 0);
    open();
    tab("Python");
    std::snprintf(vm.compositionWindows.pythonPathBuf, sizeof vm.compositionWindows.pythonPathBuf, "%s",
                  python.c_str());
    ASSERT_TRUE(click("Check"));
    settleLookup();
    EXPECT_TRUE(text.shows("Using " + python + " (Python 3")) << text.text();

    // Each frame of the composition sleeps, so the run is long enough to be
    // seen; the lines seen are judged against the gaps between frames.
    typeIntoEditor("import time as clock\ndef update(t):\n    clock.sleep(0.04)\n    layer('Square').opacity = 0.5\n");
    ScriptRunner& runner = *vm.scriptRunnerFor(0);
    bool sawPending = false, sawRunning = false;
    double longestFrame = 0;
    auto last = std::chrono::steady_clock::now();
    ASSERT_TRUE(stepUntil([&] {
        const auto now = std::chrono::steady_clock::now();
        longestFrame = std::max(longestFrame, std::chrono::duration<double>(now - last).count());
        last = now;
        sawPending = sawPending || text.shows("Changes noticed: Python runs again in a moment...");
        sawRunning = sawRunning || text.shows("Computing the composition in Python...");
        return text.shows("Python result is up to date");
    })) << runner.logText();
    EXPECT_EQ(runner.pyState, kPythonDone);
    if (longestFrame < 0.6) EXPECT_TRUE(sawPending);  // the run waits 0.7 s after the last change
    if (longestFrame < 1.5) EXPECT_TRUE(sawRunning);  // 50 frames of 0.04 s
    EXPECT_TRUE(text.shows("No errors."));

    // "Run again" starts it over.
    ASSERT_TRUE(click("Run again"));
    ASSERT_TRUE(stepUntil([&] { return runner.pyStartedHash != 0 && runner.pyState == kPythonDone; }));

    // A failing script: the line, the traceback among the messages, and
    // "Clear messages".
    vm.timeline.py = "def update(t):\n    raise ValueError('no such layer here')\n";
    vm.playback.previewDirty = true;
    ASSERT_TRUE(stepUntil([&] { return text.shows("Python failed: see the messages"); })) << runner.logText();
    EXPECT_TRUE(text.shows("no such layer here")) << text.text();
    ASSERT_TRUE(click("Clear messages"));
    EXPECT_TRUE(text.shows("No errors."));
    EXPECT_EQ(runner.logText(), "");
    setPythonPath("");
}

TEST_F(ScriptsWindow, TheLayersTabAndThePropertiesOfOneSelectedLayer) {
    const int32_t v = vm.timeline.trackOfKind(kTrackVideo);
    const int32_t a = vm.timeline.trackOfKind(kTrackAudio);
    ASSERT_GE(v, 0);
    ASSERT_GE(a, 0);
    Clip lower = namedClip("Lower Third.v2", 0, 50);
    lower.classes = "title big";
    const int32_t first = vm.timeline.addClip(v, lower, 0);
    const int32_t second = vm.timeline.addClip(v, namedClip("Logo", 60, 50), 60);
    const int32_t top = vm.timeline.addTrack("V9", kTrackVideo);
    vm.timeline.addClip(top, namedClip("Flare", 0, 50), 0);
    Clip sound = namedClip("Music", 0, 50);
    sound.audio = true;
    vm.timeline.addClip(a, sound, 0);
    open();
    tab("Layers");
    EXPECT_TRUE(text.shows("The layers of this composition and how scripts address them"));
    const std::string shown = text.text();
    for (const char* column : {"Layer", "Type", "CSS", "Classes"}) EXPECT_NE(shown.find(column), std::string::npos);
    EXPECT_NE(shown.find("#lower-third-v2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("title big"), std::string::npos);
    EXPECT_EQ(shown.find("Music"), std::string::npos);
    // Tracks from the last to the first (the new "V9" sits above "V1"),
    // clips in their order.
    ASSERT_GT(top, v);
    EXPECT_LT(shown.find("Flare"), shown.find("Lower Third.v2"));
    EXPECT_LT(shown.find("Lower Third.v2"), shown.find("Logo"));

    constexpr const char* kValues = "Values of the selected layer that scripts can set";
    vm.selection = {first, second};
    driver.step(2);
    EXPECT_FALSE(text.shows(kValues));
    vm.selection = {first};
    driver.step(2);
    ASSERT_TRUE(text.shows(kValues));
    ASSERT_TRUE(click(kValues));
    std::string base;
    for (const std::string& name : baseClipPropertyNames()) base += name + "  ";
    EXPECT_TRUE(text.shows(base.substr(0, 20))) << text.text();
    for (const std::string& name : clipPropertyNames(*vm.timeline.findClip(first)))
        EXPECT_TRUE(text.shows(name)) << name;
    vm.selection = {12345};
    driver.step(2);
    EXPECT_FALSE(text.shows(kValues));
}

TEST_F(ScriptsWindow, TheMessagesOfTheOpenCompositionsRunner) {
    open();
    vm.scriptRunnerFor(0)->appendLog("CSS: unknown property 'colr'\nJavaScript: x is not defined");
    driver.step(2);
    EXPECT_TRUE(text.shows("CSS: unknown property 'colr'"));
    EXPECT_TRUE(text.shows("JavaScript: x is not defined"));
    EXPECT_FALSE(text.shows("No errors."));
    // Another composition shows its own runner's messages.
    const int id = vm.newComposition("Clean", 640, 360, 25, 1, 100);
    vm.openComposition(id);
    driver.step(2);
    EXPECT_TRUE(text.shows("No errors."));
    vm.openComposition(0);
    driver.step(2);
    ASSERT_TRUE(click("Clear messages"));
    EXPECT_TRUE(text.shows("No errors."));
    EXPECT_EQ(vm.scriptRunnerFor(0)->logText(), "");
}

}  // namespace

// A project file the test writes, opened by the App: every composition comes
// back, and its Python waits for the user's permission in the Python tab,
// also after an edit and in a duplicate, until "Allow Python for this project".
TEST_F(ScriptsWindow, PythonOfAProjectOpenedFromAFileWaitsForPermission) {
    constexpr const char* kHeldLine = "This script came with the opened project and has not run.";
    const std::string script = "def update(t):\n    layer('Square').opacity = 0.5\n";
    const int32_t v = vm.timeline.trackOfKind(kTrackVideo);
    vm.timeline.addClip(v, namedClip("Square", 0, 50), 0);
    vm.timeline.py = script;
    const int titles = vm.newComposition("Titles", 320, 180, 25, 1, 50);
    vm.compositions[titles].tracks[0].clips.push_back(namedClip("Square", 0, 50));
    vm.compositions[titles].tracks[0].clips[0].id = 77;
    vm.compositions[titles].py = script;
    vm.compositions[titles].css = "#square { opacity: 0.8 }";
    const int plain = vm.newComposition("Plain", 320, 180, 25, 1, 50);
    vm.compositions[plain].tracks[0].clips.push_back(namedClip("Square", 0, 50));
    vm.compositions[plain].tracks[0].clips[0].id = 78;
    ProjectFile project;
    project.timeline = vm.projectJson();
    test_support::TempFolder folder;
    const std::string path = folder.file("scripted.oxproj").string();
    std::string error;
    ASSERT_TRUE(writeProjectFile(path, project, &error)) << error;

    session.app.newProject();
    EXPECT_TRUE(vm.compositions.empty());
    session.app.loadProject(path);
    ASSERT_EQ(session.app.statusText, "Project loaded (video timeline)");
    ASSERT_TRUE(vm.active);
    ASSERT_EQ(vm.compositions.size(), 2u);
    EXPECT_EQ(vm.compositions.at(titles).name, "Titles");
    EXPECT_EQ(vm.compositions.at(titles).py, script);
    EXPECT_EQ(vm.compositions.at(titles).css, "#square { opacity: 0.8 }");
    EXPECT_NE(vm.compositions.at(titles).findClip(77), nullptr);
    EXPECT_EQ(vm.compositions.at(plain).width, 320);
    EXPECT_EQ(vm.timeline.py, script);
    EXPECT_EQ(vm.nextCompId, plain + 1);
    EXPECT_TRUE(vm.pythonAwaitingPermission());
    const std::string python = usablePython();
    setPythonPath(python);

    // Held in the main timeline: the line and the button, also after an edit.
    open();
    tab("Python");
    EXPECT_TRUE(text.shows(kHeldLine));
    ASSERT_NE(item("Allow Python for this project"), nullptr);
    ASSERT_TRUE(press(item("##code")));
    driver.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    driver.type("# edited\n");
    leaveEditor();
    EXPECT_EQ(vm.timeline.py, script + "# edited\n");
    for (int i = 0; i < 60; ++i) driver.step();  // well past the wait before a run
    ScriptRunner& mainRunner = *vm.scriptRunnerFor(0);
    EXPECT_NE(mainRunner.pyHeldHash, 0u);
    EXPECT_EQ(mainRunner.pyState, kPythonIdle);
    EXPECT_TRUE(text.shows(kHeldLine));

    // A duplicate of a held composition is held too.
    vm.duplicateComposition(titles);
    const int copy = plain + 1;
    ASSERT_EQ(vm.compositions.count(copy), 1u);
    vm.openComposition(copy);
    driver.step(2);
    EXPECT_TRUE(text.shows("Scripts: Titles copy"));
    EXPECT_TRUE(text.shows(kHeldLine));

    // Python typed where the file held none runs without asking.
    vm.openComposition(plain);
    driver.step(2);
    EXPECT_FALSE(text.shows(kHeldLine));
    if (!python.empty()) {
        typeIntoEditor(script);
        ScriptRunner& plainRunner = *vm.scriptRunnerFor(plain);
        ASSERT_TRUE(stepUntil([&] { return plainRunner.pyState == kPythonDone || plainRunner.pyState == kPythonFailed; }));
        EXPECT_EQ(plainRunner.pyState, kPythonDone) << plainRunner.logText();
        EXPECT_EQ(mainRunner.pyState, kPythonIdle);
    }

    // Allowing covers every composition of the project and starts the run.
    vm.openComposition(0);
    driver.step(2);
    ASSERT_TRUE(click("Allow Python for this project"));
    EXPECT_FALSE(vm.pythonAwaitingPermission());
    EXPECT_FALSE(text.shows(kHeldLine));
    EXPECT_EQ(vm.scriptRunnerFor(copy)->pyHeldHash, 0u);
    EXPECT_EQ(vm.scriptRunnerFor(titles)->pyHeldHash, 0u);
    if (!python.empty()) {
        ASSERT_TRUE(stepUntil([&] { return mainRunner.pyState == kPythonDone || mainRunner.pyState == kPythonFailed; }));
        EXPECT_EQ(mainRunner.pyState, kPythonDone) << mainRunner.logText();
        driver.step(2);  // the run ended between frames
        EXPECT_TRUE(text.shows("Python result is up to date"));
    }

    // Permission lasts until another project is opened: opened again, it waits again.
    session.app.newProject();
    session.app.loadProject(path);
    EXPECT_TRUE(vm.pythonAwaitingPermission());
    setPythonPath("");
}
