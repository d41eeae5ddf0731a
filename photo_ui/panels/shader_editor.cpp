/*
 * Edits one pass of one effect in a text buffer kept apart from the effect itself. In each frame
 * drawShaderEditor takes waiting file answers, validates the shader and pass indices, compiles the
 * buffer through checkCompiles, and then draws the pass row, the actions and the text field.
 * Edited text reaches the effect only through the local `apply`, which also syncs the parameters
 * and reports the change. Passes count from 0 for Image and 1 for Buffer A, while the program
 * chain counts the same passes from -1.
 */
#include "photo_ui/panels/shader_editor.h"

#include <string>

#include "imgui.h"
#include "photo_ui/panels/grade_panel_state.h"
#include "photo_ui/panels/panel_dialogs.h"
#include "photo_ui/panels/panel_widgets.h"
#include "pipeline/pipeline.h"
#include "pipeline/shader_param_parser.h"
#include "pipeline/shader_templates.h"
#include "platform/safe_write.h"

const char* const kNewBufferText =
    "// Buffer: runs before the Image pass; its result is kept until the next frame.\n"
    "// Read it in any pass as iBufferA..D (iChannel2 / iChannel3 = Buffer A / B).\n"
    "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
    "    vec2 uv = fragCoord / iResolution.xy;\n"
    "    fragColor = texture(iChannel0, uv);\n"
    "}\n";

namespace {

const char* const kPassNames[] = {"Image", "Buffer A", "Buffer B", "Buffer C", "Buffer D"};
const file_dialog::Filter kGlslOpen{"GLSL shader", "glsl,frag,fs,txt"};
const file_dialog::Filter kGlslSave{"GLSL shader", "glsl"};
// kPassNames holds the Image pass and exactly this many buffers; a higher limit needs more names,
// or the pass row would read past the array.
constexpr int kMaxBuffers = 4;

// The reference points into the effect, so it must not be held across adding or removing a buffer.
// `pass` has to lie between 0 and the number of buffers.
std::string& passSource(ShaderEffect& effect, int pass) {
    return pass == 0 ? effect.code : effect.buffers[static_cast<size_t>(pass - 1)];
}

// The compile check of the text being edited. Programs live in the chain's
// cache; the one the previous check of this pass built is deleted when the
// text moves on and no render has used it, so typing leaves at most one
// such program per pass behind.
bool checkCompiles(PostFx& fx, EditorCheck& check, const std::string& text, int pass, std::string& error) {
    const int chainPass = pass - 1;  // -1 the Image pass, 0 to 3 the buffers
    if (check.built) {
        const ProgramCacheEntry* last = fx.findProgram(check.text, chainPass);
        if (!last || last->lastUsed != check.frame) check.built = false;  // a render used it, or it aged out
    }
    if (check.text != text) {
        // Must run before check.text is overwritten, as the old text is the key under which the
        // old program is found.
        if (check.built) fx.releaseProgram(check.text, chainPass);
        check.text = text;
        // Asked before tryCompile: a program that is already cached, such as the one the effect is
        // rendering with, was not built by this check and must not be deleted by it later.
        check.built = fx.findProgram(text, chainPass) == nullptr;
    }
    const bool compiles = fx.tryCompile(text, error, chainPass);
    // The next check compares this frame with the program's last use to tell its own compile from
    // a later use by a render.
    check.frame = fx.frameCounter;
    return compiles;
}

}  // namespace

// An effect "Glow" gives "Glow.glsl" for pass 0 and "Glow_Buffer B.glsl" for pass 2.
std::string shaderSaveName(const std::string& effectName, int pass) {
    return effectName + (pass > 0 ? std::string("_") + kPassNames[pass] : std::string()) + ".glsl";
}

void GradePanelState::drawShaderEditor(GradeState& grade, Pipeline& pipeline, bool& changed) {
    std::vector<ShaderEffect>& list = grade.effects.shaders;
    // Both answers are taken before the test for an open window, so a path chosen just before the
    // window closed is still used and does not wait for the next opening. A loaded file replaces
    // only the edit buffer; the effect keeps its source until the text is applied.
    if (std::string path = takeAnswer(*this, "editor.load"); !path.empty()) readWholeFile(path, editorText);
    if (std::string path = takeAnswer(*this, "editor.save"); !path.empty()) {
        std::string reason;
        // A successful save stores an empty status, which also clears the message of an earlier
        // failure.
        editorSaveStatus = writeFileReplacing(path, editorText, &reason) == WriteResult::kWritten
                               ? std::string()
                               : "Could not write " + path + ": " + reason;
    }
    if (!editorOpen) return;
    // The index is kept between frames while the list can shrink, so it is tested before each use;
    // an index that no longer fits closes the window.
    if (editorShader < 0 || editorShader >= static_cast<int>(list.size())) {
        editorOpen = false;
        return;
    }
    ShaderEffect& effect = list[static_cast<size_t>(editorShader)];
    const int buffers = static_cast<int>(effect.buffers.size());
    // A pass that no longer exists falls back to Image, and the text must change with it, or the
    // old buffer's source could be applied to the Image pass.
    if (editorPass < 0 || editorPass > buffers) {
        editorPass = 0;
        editorText = effect.code;
    }
    const auto apply = [&] {
        passSource(effect, editorPass) = editorText;
        // Parameters are declared by comments in the source, so they are read again whenever the
        // source changes.
        syncShaderParams(effect);
        changed = true;
    };

    ImGui::SetNextWindowSize(ImVec2(760, 640), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2(340, 90), ImGuiCond_FirstUseEver);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(24 / 255.0f, 24 / 255.0f, 24 / 255.0f, 250 / 255.0f));
    // Only the part from "###" on makes the window's ID, so renaming the effect changes the title
    // but keeps the same window, with its size and position.
    const std::string title = "Shader editor - " + effect.name + "###shadered";
    const bool visible =
        ImGui::Begin(title.c_str(), &editorOpen, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleColor();
    if (!visible) {
        // ImGui requires End after Begin even when Begin returns false.
        ImGui::End();
        return;
    }
    PostFx& fx = pipeline.postFx;
    std::string error;
    const bool compiles = checkCompiles(fx, editorChecks[editorPass], editorText, editorPass, error);

    // Pass row.
    int switchTo = -1;
    for (int p = 0; p <= buffers; ++p) {
        if (p > 0) ImGui::SameLine(0, 2);
        const bool current = p == editorPass;
        if (current) ImGui::PushStyleColor(ImGuiCol_Button, rgb8(70, 90, 130));
        if (ImGui::Button(kPassNames[p])) switchTo = p;
        if (current) ImGui::PopStyleColor();
    }
    bool addBuffer = false, removeBuffer = false;
    if (buffers < kMaxBuffers) {
        ImGui::SameLine(0, 8);
        addBuffer = ImGui::Button("+ Buffer");
    }
    if (editorPass > 0) {
        ImGui::SameLine(0, 8);
        removeBuffer = ImGui::Button("Remove this buffer");
    }
    const bool edited = editorText != passSource(effect, editorPass);
    const auto leavePass = [&](int next) {
        // Has to run while editorPass still names the pass being left, because `apply` writes to
        // that pass.
        if (edited && compiles) apply();  // edits that do not compile are dropped
        editorPass = next;
        editorText = passSource(effect, next);
    };
    if (switchTo >= 0 && switchTo != editorPass) {
        leavePass(switchTo);
    } else if (addBuffer) {
        if (edited && compiles) apply();
        effect.buffers.push_back(kNewBufferText);
        syncShaderParams(effect);
        changed = true;
        // The new buffer is the last one, so its pass number equals the new count: after two
        // buffers the added one is pass 3, Buffer C.
        editorPass = static_cast<int>(effect.buffers.size());
        editorText = passSource(effect, editorPass);
    } else if (removeBuffer) {
        // Later buffers move up one place: without Buffer A, the old B becomes A and the old C
        // becomes B. The text in the editor is dropped with its buffer.
        effect.buffers.erase(effect.buffers.begin() + (editorPass - 1));
        editorPass = 0;
        editorText = effect.code;
        syncShaderParams(effect);
        changed = true;
    }

    // Action row.
    if (ImGui::Button("Apply  (Ctrl+Enter)")) apply();
    ImGui::SameLine();
    ImGui::Checkbox("Live", &editorLive);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Apply while typing (when it compiles)");
    ImGui::SameLine();
    ImGui::BeginDisabled(editorText == passSource(effect, editorPass));
    if (ImGui::Button("Revert")) editorText = passSource(effect, editorPass);
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Load...")) askToOpen(*this, "editor.load", kGlslOpen);
    ImGui::SameLine();
    if (ImGui::Button("Save as...")) askToSave(*this, "editor.save", kGlslSave, shaderSaveName(effect.name, editorPass));
    if (editorPass == 0) {
        ImGui::SameLine();
        ImGui::SetNextItemWidth(170);
        if (ImGui::BeginCombo("##shpre", "Start from...")) {
            for (const ShaderTemplate& t : shaderTemplates())
                if (ImGui::Selectable(t.name.c_str(), false)) editorText = t.code;
            ImGui::EndCombo();
        }
    }
    if (!effect.buffers.empty()) {
        ImGui::SameLine();
        if (ImGui::Button("Reset buffers")) {
            fx.releaseEffectBuffers(effect.uid);
            changed = true;
        }
    }

    if (!editorSaveStatus.empty()) ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.35f, 1.0f), "%s", editorSaveStatus.c_str());
    ImGui::TextDisabled(
        "mainImage(out vec4 fragColor, in vec2 fragCoord)  |  iChannel0 = picture so far (mipmapped), iChannel1 = "
        "original");
    ImGui::TextDisabled(
        "iBufferA..D (iChannel2 / 3 = Buffer A / B), iResolution, iTime, iFrame, iMouse (drag in the viewer)");
    ImGui::TextDisabled(
        "uniform float x; // @param min=0 max=1 default=0.5 label=\"Name\"  (vec2 @point, vec3 @color, bool, int)");

    // Keeps 6 pixels free, and 110 more for the error box: of 400 pixels the field gets 394, or
    // 284 while the text does not compile.
    const float height = ImGui::GetContentRegionAvail().y - 6 - (compiles ? 0 : 110);
    // The size passed counts the terminating zero, which std::string stores beyond its capacity,
    // hence the added 1.
    ImGui::InputTextMultiline("##code", editorText.data(), editorText.capacity() + 1, ImVec2(-1, height),
                              ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackResize,
                              stringResizeCallback, &editorText);
    // Ctrl+Enter ends the field's editing in the interface library; the field
    // gets the keyboard back at once so typing goes on.
    const bool fieldInUse = ImGui::IsItemActive() || ImGui::IsItemDeactivated();
    if (fieldInUse && ImGui::GetIO().KeyCtrl &&
        (ImGui::IsKeyPressed(ImGuiKey_Enter, true) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, true))) {
        apply();
        // An offset of -1 means the item just submitted, so no widget may be placed between the
        // field and this call.
        ImGui::SetKeyboardFocusHere(-1);
    }
    // Live applies only the text this frame's check compiled.
    const bool checked = editorChecks[editorPass].text == editorText;
    if (editorLive && checked && compiles && editorText != passSource(effect, editorPass)) apply();
    if (!compiles) {
        ImGui::BeginChild("##err", ImVec2(-1, 110), true);
        ImGui::PushStyleColor(ImGuiCol_Text, rgb8(255, 130, 90));
        ImGui::TextWrapped("Does not compile (line numbers are lines of this pass):\n%s", error.c_str());
        ImGui::PopStyleColor();
        ImGui::EndChild();
    }
    ImGui::End();
}
