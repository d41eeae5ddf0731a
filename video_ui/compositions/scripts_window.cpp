// The Scripts window: the CSS, JavaScript and Python of the open timeline,
// the state of its Python run, how scripts address its layers, and the
// messages of its script runner.
#include <imgui.h>

#include <cstdio>
#include <string>

#include "platform/file_dialog.h"
#include "platform/text_trim.h"
#include "scripting/python_path.h"
#include "scripting/script_examples.h"
#include "timeline/clip_properties.h"
#include "video_ui/compositions/python_lookup.h"
#include "video_ui/video_mode.h"
#include "video_ui/compositions/scripts_tab.h"

namespace {

// Grey is for neutral notes, orange for what waits on the user (no interpreter, a held script),
// and the other two for a failed and a finished run.
const ImVec4 kGrey(0.6f, 0.6f, 0.6f, 1.0f);
const ImVec4 kOrange(1.0f, 0.6f, 0.3f, 1.0f);
const ImVec4 kFailed(1.0f, 0.5f, 0.3f, 1.0f);
const ImVec4 kGreen(0.4f, 0.9f, 0.4f, 1.0f);

// Texts of the tabs are edited in place: at least this much room before the
// editor first sees them, more through scriptTextResize.
constexpr size_t kScriptTextRoom = 1024;

// Draws the run's state with "Run again" at its right. The bar gives up the button's width: with a
// 60 pixel text, padding 4 and spacing 8 that is 60 + 8 + 8 = 76, so 600 free pixels leave a bar
// of 524.
void pythonStateLine(ScriptRunner& runner, VideoMode& vm) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float runAgain = ImGui::CalcTextSize("Run again").x + style.FramePadding.x * 2 + style.ItemSpacing.x;
    // The row keeps the progress bar's height in every state, so that the
    // editor below does not jump while a run starts and ends.
    ImGui::AlignTextToFramePadding();
    // Turns false in a state without a text; SameLine is then left out, as there is nothing on
    // this row for the button to follow.
    bool shown = true;
    switch (runner.pyState.load()) {
        case kPythonRunning:
            ImGui::ProgressBar(runner.pyProgress.load(), ImVec2(ImGui::GetContentRegionAvail().x - runAgain, 0),
                               "Computing the composition in Python...");
            break;
        case kPythonPending:
            ImGui::TextColored(kGrey, "Changes noticed: Python runs again in a moment...");
            break;
        case kPythonDone:
            ImGui::TextColored(kGreen, "Python result is up to date");
            break;
        case kPythonFailed:
            ImGui::TextColored(kFailed, "Python failed: see the messages");
            break;
        default:
            shown = false;
            break;
    }
    if (shown) ImGui::SameLine();
    // The button runs no script itself: it zeroes pyStartedHash and asks for a new preview.
    if (ImGui::SmallButton("Run again")) {
        runner.pyStartedHash = 0;
        vm.playback.previewDirty = true;
    }
}

}  // namespace

// UserData must point to the std::string whose buffer the editor was given; drawScriptTab passes
// both from the same text.
int scriptTextResize(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<size_t>(data->BufTextLen));
    // The resize may have moved the string's storage. Without the new pointer ImGui would go on
    // writing into the old buffer.
    data->Buf = text->data();
    return 0;
}

// Both references must be fields of the open timeline, because the undo snapshots taken here copy
// vm.timeline. Each change therefore pushes the history first and writes afterwards. The key also
// serves as ID scope, so that "On", "Clear" and "##code" of the three languages stay separate
// items.
void drawScriptTab(VideoMode& vm, const char* key, std::string& text, bool& on) {
    ImGui::PushID(key);
    // The check box flips a copy, so the snapshot still holds the old switch.
    bool switched = on;
    if (ImGui::Checkbox("On", &switched)) {
        vm.history.push(vm.timeline);
        on = switched;
        vm.playback.previewDirty = true;
    }

    ImGui::SameLine();
    ImGui::SetNextItemWidth(260);
    if (ImGui::BeginCombo("##ex", "Insert an example...")) {
        for (const ScriptExample* example : scriptExamplesOf(key)) {
            if (ImGui::Selectable(example->name.c_str())) {
                vm.history.push(vm.timeline);
                appendScriptExample(text, *example);
                vm.playback.previewDirty = true;
            }
        }
        ImGui::EndCombo();
    }

    ImGui::SameLine();
    if (ImGui::SmallButton("Clear")) {
        vm.history.push(vm.timeline);
        text.clear();
        vm.playback.previewDirty = true;
    }

    // The editor writes straight into the string's storage. capacity() leaves out the terminating
    // zero while ImGui's buffer size includes it: a capacity of 1024 is passed as 1025.
    if (text.capacity() < kScriptTextRoom) text.reserve(kScriptTextRoom);
    // A width of -1 reaches to the right edge. The height is 62 percent of what is left, 310 of
    // 500 pixels, which keeps room for the reference below.
    const ImVec2 size(-1.0f, ImGui::GetContentRegionAvail().y * 0.62f);
    if (ImGui::InputTextMultiline("##code", text.data(), text.capacity() + 1, size,
                                  ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackResize,
                                  scriptTextResize, &text))
        vm.playback.previewDirty = true;
    // One undo step takes back a whole editing of the script: the snapshot
    // is taken when the editor gets the focus.
    if (ImGui::IsItemActivated()) vm.history.push(vm.timeline);

    if (ImGui::CollapsingHeader("Reference")) ImGui::TextUnformatted(scriptHelpText(key));
    ImGui::PopID();
}

// Only fills the field; the path is not configured until "Check" is pressed. A cancelled dialog
// leaves the field as it was, and an unavailable one reports its error in the status text.
void VideoMode::browsePythonPath() {
    const file_dialog::Result result = file_dialog::openFile({});
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
        statusText = result.error;
        return;
    }
    if (!result.chosen()) return;
    // The field holds 512 bytes with the terminator, so the path is cut to 511 before it is
    // copied.
    std::snprintf(compositionWindows.pythonPathBuf, sizeof compositionWindows.pythonPathBuf, "%s",
                  utf8Prefix(result.paths.front(), sizeof compositionWindows.pythonPathBuf - 1).c_str());
}

void VideoMode::drawPythonBlock(ScriptRunner& runner) {
    PythonLookup& lookup = pythonLookup();
    // The first drawing of this block starts the search. The started flag stays set, so later
    // frames do not start another.
    if (!lookup.answer().started) lookup.search();
    // A flag decides this rather than an empty field: a user who clears the field would otherwise
    // get the old path back on the next frame.
    if (!compositionWindows.pythonPathBufLoaded) {
        std::snprintf(compositionWindows.pythonPathBuf, sizeof compositionWindows.pythonPathBuf, "%s",
                      utf8Prefix(pythonPath(), sizeof compositionWindows.pythonPathBuf - 1).c_str());
        compositionWindows.pythonPathBufLoaded = true;
    }

    ImGui::SetNextItemWidth(ImGui::GetWindowWidth() - 200);
    ImGui::InputTextWithHint("##pyp", "python (found automatically)", compositionWindows.pythonPathBuf,
                             sizeof compositionWindows.pythonPathBuf);
    ImGui::SameLine();
    // The file dialog is put off until the frame is over instead of opening in the middle of this
    // window's drawing.
    if (ImGui::Button("Browse...")) runBetweenFrames([this] { browsePythonPath(); });
    ImGui::SameLine();
    if (ImGui::Button("Check")) {
        // The path has to be set before the search, which is meant to look with the newly
        // configured one. Typing alone changes nothing but the field.
        setPythonPath(compositionWindows.pythonPathBuf);
        lookup.search();
        runner.pyStartedHash = 0;
        saveSettings();
    }

    // Fetched after the button, so a search just asked for shows in this same frame. The answer is
    // a copy, since the worker thread may replace the original at any time.
    const PythonLookup::Answer found = lookup.answer();
    // Tested first because path and version still hold the previous search's result while a new
    // one runs.
    if (found.searching) {
        ImGui::TextColored(kGrey, "Looking for Python...");
    } else if (!found.path.empty()) {
        ImGui::TextColored(kGrey, "Using %s (%s)", found.path.c_str(), found.version.c_str());
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, kOrange);
        ImGui::TextWrapped(
            "No Python 3 found: install it with your system's package manager (sudo apt install python3), or "
            "choose the interpreter in the field above.");
        ImGui::PopStyleColor();
    }
    pythonStateLine(runner, *this);
}

void VideoMode::drawScriptsWindow() {
    if (!showScripts) return;
    ImGui::SetNextWindowSize(ImVec2(640, 640), ImGuiCond_FirstUseEver);
    // ImGui takes the window's identity from the part after ###, so the window keeps its place and
    // size while the title changes with the composition.
    const std::string title =
        "Scripts: " + (currentComp == 0 ? std::string("Main timeline") : timeline.name) + "###scripts";
    // End is due even when Begin returns false, as for a collapsed window.
    if (!ImGui::Begin(title.c_str(), &showScripts)) {
        ImGui::End();
        return;
    }
    ScriptRunner& runner = *scriptRunnerFor(currentComp);
    ImGui::TextWrapped(
        "Animate the layers of this composition with code. CSS runs first, then JavaScript, then Python; each one "
        "starts from the keyframed values (and what the one before changed).");

    if (ImGui::BeginTabBar("##stabs")) {
        if (ImGui::BeginTabItem("CSS")) {
            drawScriptTab(*this, "css", timeline.css, timeline.cssOn);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("JavaScript")) {
            drawScriptTab(*this, "js", timeline.js, timeline.jsOn);
            ImGui::EndTabItem();
        }
        // The body runs only while this tab is selected, so the interpreter search does not start
        // before the Python tab is first opened.
        if (ImGui::BeginTabItem("Python")) {
            drawPythonBlock(runner);
            // Python that came with an opened project runs with the user's
            // rights: it waits until the user allows it, also after edits.
            if (runner.pyHeldHash != 0) {
                ImGui::TextColored(kOrange, "This script came with the opened project and has not run.");
                if (ImGui::Button("Allow Python for this project")) allowProjectPython();
            }
            drawScriptTab(*this, "py", timeline.py, timeline.pyOn);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Layers")) {
            drawScriptLayersTab();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }

    ImGui::SeparatorText("Messages");
    // The height of -30 leaves 30 pixels under the messages for the "Clear messages" button.
    ImGui::BeginChild("##msgs", ImVec2(-1, -30), true);
    const std::string log = runner.logText();
    // The log is passed as an argument to "%s", because a percent sign in a message would
    // otherwise be read as a format.
    if (log.empty())
        ImGui::TextColored(kGrey, "No errors.");
    else
        ImGui::TextWrapped("%s", log.c_str());
    ImGui::EndChild();
    if (ImGui::SmallButton("Clear messages")) runner.clearLog();
    ImGui::End();
}

void VideoMode::drawScriptLayersTab() {
    ImGui::TextColored(kGrey, "The layers of this composition and how scripts address them");
    if (ImGui::BeginTable("##lt", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) {
        for (const char* column : {"Layer", "Type", "CSS", "Classes"})
            ImGui::TableSetupColumn(column, ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableHeadersRow();
        // Tracks are listed from last to first, the order the parent picker uses too. Unlike
        // there, captions and adjustment layers are included; audio is skipped before a row is
        // begun, so it leaves no empty one.
        for (auto track = timeline.tracks.rbegin(); track != timeline.tracks.rend(); ++track)
            for (const Clip& clip : track->clips) {
                if (clip.audio) continue;
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(clip.name.c_str());
                ImGui::TableNextColumn();
                ImGui::TextColored(kGrey, "%s", clipTypeName(clip));
                ImGui::TableNextColumn();
                ImGui::Text("#%s", cssIdOf(clip).c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(clip.classes.c_str());
            }
        ImGui::EndTable();
    }
    // The list below depends on the clip, so it appears only with exactly one selected, and only
    // if that id still exists in the timeline.
    if (selection.size() != 1) return;
    const Clip* selected = timeline.findClip(selection.front());
    if (!selected) return;
    if (ImGui::TreeNode("Values of the selected layer that scripts can set")) {
        std::string base;
        // The base names are joined into one wrapped paragraph, while the names asked for this
        // clip get a bullet each.
        for (const std::string& name : baseClipPropertyNames()) base += name + "  ";
        ImGui::TextWrapped("%s", base.c_str());
        for (const std::string& name : clipPropertyNames(*selected)) ImGui::BulletText("%s", name.c_str());
        ImGui::TreePop();
    }
}
