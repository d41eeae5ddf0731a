/*
 * Edits the grade's list of shader effects and keeps the selection, the open editor and the
 * keyframe paths in step with it. Effects are addressed by list index in all three, so a move or a
 * removal has to update them together. A draw first takes a file chosen earlier, then shows the
 * list and its buttons, applies the recorded move or removal, and ends with the controls of the
 * selected effect.
 */
#include "photo_ui/panels/custom_shaders_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "imgui.h"
#include "photo_ui/panels/grade_panel_state.h"
#include "photo_ui/panels/panel_dialogs.h"
#include "photo_ui/panels/look_widgets.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "pipeline/pipeline.h"
#include "pipeline/shader_param_parser.h"
#include "pipeline/shader_templates.h"
#include "timeline/param_path.h"

namespace {

const file_dialog::Filter kGlslOpen{"GLSL shader", "glsl,frag,fs,txt"};
const ImVec4 kErrorColour(255 / 255.0f, 120 / 255.0f, 80 / 255.0f, 1);

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

// A format with one placeholder may be used as well: printf ignores the surplus argument b. Text
// beyond 63 characters is cut.
std::string fmt(const char* format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Appending leaves the indices of the other effects alone, so their keyframe paths need no
// remapping; the new effect becomes the selection.
void addEffect(GradePanelState& state, GradeState& grade, ShaderEffect effect) {
    grade.effects.shaders.push_back(std::move(effect));
    state.selectedShader = static_cast<int>(grade.effects.shaders.size()) - 1;
}

}  // namespace

// The main code is a pass too, hence the + 1: an effect "Glow" with one buffer and an error reads
// "Glow  (2 passes)  (error)".
std::string shaderListLabel(const ShaderEffect& effect, bool hasError) {
    std::string label = effect.name;
    if (!effect.buffers.empty()) label += "  (" + std::to_string(effect.buffers.size() + 1) + " passes)";
    if (hasError) label += "  (error)";
    return label;
}

// An empty bufferA gives an effect without buffers. The sources are filled in before
// syncShaderParams runs, because the parameters are declared in them.
ShaderEffect newShaderEffect(const std::string& name, const std::string& code, const std::string& bufferA) {
    ShaderEffect effect;
    effect.name = name;
    effect.code = code;
    if (!bufferA.empty()) effect.buffers.push_back(bufferA);
    syncShaderParams(effect);
    return effect;
}

// Parses the declarations anew on each call, so the controls follow the code as it stands, and
// edits the stored values in place. The keyframe path is built from index and name: parameter
// "glow" of effect 2 is "shader.2.glow", and a vec2 adds ".0" or ".1" for its axis.
bool drawShaderParamControls(ShaderEffect& effect, int index) {
    bool changed = false;
    const std::string prefix = "shader." + std::to_string(index) + ".";
    const float margin = panelMargin();
    for (const ShaderParamDecl& d : parseShaderParams(effect.joinedSource())) {
        float* v = findShaderParam(effect, d.name);
        // A declaration without a stored value has nothing to edit and gets no control.
        if (!v) continue;
        // The widget ids below repeat from one parameter to the next; the name as id scope keeps
        // them apart.
        ImGui::PushID(d.name.c_str());
        switch (d.kind) {
        case kShaderParamFloat:
            changed |= keyframeSlider("##p", prefix + d.name, d.label.c_str(), fmt("%.3g", v[0]), &v[0], d.min, d.max,
                                      d.def[0]);
            break;
        case kShaderParamVec2: {
            const std::string text = fmt("%.2f, %.2f", v[0], v[1]);
            // Both axes run from -0.5 to 1.5 whatever range is declared, so a point can lie
            // outside 0..1. Each of the two rows shows the full pair.
            changed |= keyframeSlider("##px", prefix + d.name + ".0", (d.label + " X").c_str(), text, &v[0], -0.5f,
                                      1.5f, d.def[0]);
            changed |= keyframeSlider("##py", prefix + d.name + ".1", (d.label + " Y").c_str(), text, &v[1], -0.5f,
                                      1.5f, d.def[1]);
            break;
        }
        case kShaderParamVec3:
        case kShaderParamVec4:
            // Colours are edited without a keyframe path; ColorEdit writes three or four
            // consecutive floats starting at v.
            ImGui::SetCursorPosX(margin);
            if (d.kind == kShaderParamVec3)
                changed |= ImGui::ColorEdit3(d.label.c_str(), v, ImGuiColorEditFlags_NoInputs);
            else
                changed |= ImGui::ColorEdit4(d.label.c_str(), v, ImGuiColorEditFlags_NoInputs);
            down(6);
            break;
        case kShaderParamBool: {
            ImGui::SetCursorPosX(margin);
            // A bool is stored as a float: above 0.5 counts as on, and a click writes exactly 0 or
            // 1.
            bool on = v[0] > 0.5f;
            if (ImGui::Checkbox(d.label.c_str(), &on)) {
                v[0] = on ? 1.0f : 0.0f;
                changed = true;
            }
            down(6);
            break;
        }
        case kShaderParamInt:
            panelLabel(d.label.c_str(), formatInt(v[0]));
            if (panelSlider("##pi", &v[0], d.min, d.max)) {
                // The slider moves in fractions, so a drag to 2.6 is stored as 3. The label is
                // already drawn and shows the new number on the next frame.
                v[0] = std::round(v[0]);
                changed = true;
            }
            endPanelRow();
            break;
        default: break;
        }
        ImGui::PopID();
    }
    return changed;
}

// Returns true when the grade changed or buffers were reset. Selecting a row, opening the editor
// and switching "Clip alone" do not count, as they touch panel state alone.
bool GradePanelState::drawCustomShadersPanel(GradeState& grade, Pipeline& pipeline) {
    std::vector<ShaderEffect>& list = grade.effects.shaders;
    bool changed = false;
    // Taken before the header test can return, so a chosen file is added even if the body is not
    // drawn. An unreadable file adds nothing.
    if (std::string path = takeAnswer(*this, "shaders.load"); !path.empty()) {
        std::string text;
        if (readWholeFile(path, text)) {
            addEffect(*this, grade, newShaderEffect(nameAfterLastSeparator(path), text, {}));
            changed = true;
        }
    }
    if (!panelHeader("CUSTOM SHADERS (GLSL)", false)) return changed;
    CanvasToolState& tools = canvasToolState();
    tools.shadersPanelOpen = true;
    // This is the selection at the start of the draw; a click in the list below reaches the
    // viewer's state on the next call.
    tools.mouseShader = selectedShader;
    startPanelBody();
    PostFx& fx = pipeline.postFx;
    const float margin = panelMargin();
    const float W = ImGui::GetWindowWidth() - 2 * margin;

    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        ShaderEffect& effect = list[static_cast<size_t>(i)];
        // The row index as id scope lets the rows share "##son" and lets two effects carry the
        // same name.
        ImGui::PushID(i);
        ImGui::SetCursorPosX(margin);
        changed |= ImGui::Checkbox("##son", &effect.on);
        ImGui::SameLine();
        const bool broken = !fx.shaderErrors(effect).empty();
        if (broken) ImGui::PushStyleColor(ImGuiCol_Text, kErrorColour);
        if (ImGui::Selectable(shaderListLabel(effect, broken).c_str(), i == selectedShader, 0, ImVec2(W - 60, 0)))
            selectedShader = i;
        if (broken) ImGui::PopStyleColor();
        ImGui::PopID();
    }
    if (list.empty())
        panelNote("Shadertoy-style GLSL effects on the picture (photos, clips, adjustment layers).  Start from a preset or "
             "your own .glsl file.");
    down(4);

    const int count = static_cast<int>(list.size());
    // The selection belongs to the panel and the list to the grade, so the index is checked
    // against this list before it is used.
    const bool hasSelection = selectedShader >= 0 && selectedShader < count;
    ImGui::SetCursorPosX(margin);
    if (flatButton("+ ADD SHADER", ImVec2(W / 2 - 2, 24), true)) ImGui::OpenPopup("##addsh");
    ImGui::SameLine(0, 4);
    ImGui::BeginDisabled(!hasSelection);
    // The buttons just record what was asked; the list itself changes after the popup is done.
    int moveTo = -1;
    bool remove = false;
    if (flatButton("EDIT", ImVec2(0.18f * W, 24), true)) {
        editorShader = selectedShader;
        editorPass = 0;
        // The index is valid here because a disabled button cannot be pressed.
        editorText = list[static_cast<size_t>(selectedShader)].code;
        editorOpen = true;
    }
    ImGui::SameLine(0, 2);
    if (flatButton("^##su", ImVec2(0.09f * W, 24), true)) moveTo = selectedShader - 1;
    ImGui::SameLine(0, 2);
    if (flatButton("v##sd", ImVec2(0.09f * W, 24), true)) moveTo = selectedShader + 1;
    ImGui::SameLine(0, 2);
    if (flatButton("X##sx", ImVec2(0.1f * W, 24), true)) remove = true;
    ImGui::EndDisabled();
    if (ImGui::BeginPopup("##addsh")) {
        for (const ShaderTemplate& t : shaderTemplates())
            if (ImGui::MenuItem(t.name.c_str())) {
                addEffect(*this, grade, newShaderEffect(t.name, t.code, t.bufferA));
                changed = true;
            }
        ImGui::Separator();
        // The path arrives under the same key in a later call, through takeAnswer at the top.
        if (ImGui::MenuItem("Load .glsl / .frag file...")) askToOpen(*this, "shaders.load", kGlslOpen);
        ImGui::EndPopup();
    }
    // Moving the first effect up asks for -1 and moving the last of three down asks for 3; both
    // fail this test and leave the list alone.
    if (hasSelection && moveTo >= 0 && moveTo < count) {
        // The map is built from the old positions, so it has to be made before selectedShader
        // takes the new one.
        remapShaderPaths(indexMapForMove(count, selectedShader, moveTo));
        std::swap(list[static_cast<size_t>(selectedShader)], list[static_cast<size_t>(moveTo)]);
        // The editor stays on its effect wherever the effect moves.
        if (editorShader == selectedShader)
            editorShader = moveTo;
        else if (editorShader == moveTo)
            editorShader = selectedShader;
        selectedShader = moveTo;
        changed = true;
    }
    if (hasSelection && remove) {
        remapShaderPaths(indexMapForRemove(count, selectedShader));
        list.erase(list.begin() + selectedShader);
        if (editorShader == selectedShader)
            editorOpen = false;
        else if (editorShader > selectedShader)
            --editorShader;  // the editor stays on its effect
        // Removing the last of three moves the selection from 2 to 1; removing the sole effect
        // gives -1, which means no selection. Otherwise the index stays and selects the effect
        // that moved up.
        selectedShader = std::min(selectedShader, static_cast<int>(list.size()) - 1);
        changed = true;
    }

    // Tested again with the current size, since an addition, move or removal above may have
    // changed both the list and the selection.
    if (selectedShader >= 0 && selectedShader < static_cast<int>(list.size())) {
        const int n = selectedShader;
        ShaderEffect& effect = list[static_cast<size_t>(n)];
        const std::string prefix = "shader." + std::to_string(n) + ".";
        down(6);
        ImGui::SetCursorPosX(margin);
        ImGui::SetNextItemWidth(W);
        // The size includes the terminating null, hence the + 1. When the text outgrows it, ImGui
        // calls the callback, which receives the string as its user data.
        changed |= ImGui::InputText("##shname", effect.name.data(), effect.name.capacity() + 1,
                                    ImGuiInputTextFlags_CallbackResize, stringResizeCallback, &effect.name);
        down(4);
        changed |= keyframeSlider("##smix", prefix + "mix", "MIX", formatPercent(effect.mix), &effect.mix, 0, 1, 1);
        changed |= drawShaderParamControls(effect, n);
        // A plain text search over the joined source, so a use in a buffer pass brings up the
        // controls as well as one in the main code.
        if (effect.joinedSource().find("iMouse") != std::string::npos) {
            ImGui::SetCursorPosX(margin);
            ImGui::TextColored(grey(141), "MOUSE (iMouse)");
            panelNote("Drag in the viewer to move it (button held = pressed).  Keyframe it for video.");
            changed |= keyframeSlider("##smx", prefix + "mouse.0", "MOUSE X", formatFixed2(effect.mouse[0]),
                                      &effect.mouse[0], 0, 1, 0.5f);
            changed |= keyframeSlider("##smy", prefix + "mouse.1", "MOUSE Y", formatFixed2(effect.mouse[1]),
                                      &effect.mouse[1], 0, 1, 0.5f);
            ImGui::SetCursorPosX(margin);
            changed |= ImGui::Checkbox("Button pressed", &effect.mouseDown);
            if (picture.videoMode && picture.clipSelected) {
                ImGui::SameLine();
                ImGui::Checkbox("Clip alone##shm", &clipAlone);
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("Shows the edited clip alone in the viewer, so the mouse can be dragged on its "
                                      "picture");
            }
        }
        if (!effect.buffers.empty()) {
            panelNote("Buffers keep their content from one frame to the next while the video plays; a still (or a jump) "
                 "starts them from black.");
            ImGui::SetCursorPosX(margin);
            if (choiceButton("RESET BUFFERS", W, false)) {
                // The uid identifies the effect here, as its list index changes with a move.
                fx.releaseEffectBuffers(effect.uid);
                changed = true;
            }
        }
        const std::string errors = fx.shaderErrors(effect);
        if (!errors.empty()) {
            ImGui::SetCursorPosX(margin);
            ImGui::PushTextWrapPos(ImGui::GetWindowWidth() - margin);
            // Passed through "%s" so that a percent sign in a compiler message is not read as a
            // placeholder.
            ImGui::TextColored(kErrorColour, "%s", errors.c_str());
            ImGui::PopTextWrapPos();
        }
    }
    panelSeparator();
    return changed;
}
