// The CUSTOM SHADERS (GLSL) panel and the shader editor on the real App:
// every template compiles and renders on the GPU, .glsl files load, the list
// labels, the move and remove buttons with their keyframe maps, the name
// field and MIX, the parameter controls of all six kinds, the iMouse section
// and RESET BUFFERS; the editor's passes, apply, Live, Revert, files,
// templates, buffers, errors, and its compile check holding no program per
// keystroke.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "photo_ui/panels/custom_shaders_panel.h"
#include "photo_ui/panels/panel_dialogs.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/panels/shader_editor.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "pipeline/shader_param_parser.h"
#include "pipeline/shader_templates.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"
#include "timeline/param_path.h"

using ui_test::FrameText;
using ui_test::OpenedPicture;

namespace {

// One parameter of every kind; the picture is scaled by gain / 2 and the tint.
const char* const kAllKinds =
    "uniform float gain; // @param min=0 max=10 default=2 label=\"Gain\"\n"
    "uniform vec2 centre; // @point default=0.25,0.75 label=\"Centre\"\n"
    "uniform vec3 tint; // @color default=1,0.5,0.25 label=\"Tint\"\n"
    "uniform vec4 wash; // @color default=0.1,0.2,0.3,0.4 label=\"Wash\"\n"
    "uniform bool invert; // @param default=0 label=\"Invert\"\n"
    "uniform int steps; // @param min=1 max=8 default=3 label=\"Steps\"\n"
    "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
    "    vec4 c = texture(iChannel0, fragCoord / iResolution.xy);\n"
    "    float k = invert ? 0.5 : 1.0;\n"
    "    fragColor = vec4(c.rgb * gain * 0.5 * tint * k + wash.rgb * 0.0 + float(steps) * 0.0 + centre.x * 0.0, 1.0);\n"
    "}\n";

const char* const kBroken = "void mainImage(out vec4 fragColor, in vec2 fragCoord) { fragColor = nope; }\n";

struct Shaders {
    OpenedPicture pic;
    ui_test::FakeDialogTool dialogs;
    FrameText text;
    App& app = pic.app();
    GradePanelState& panels = pic.app().gradePanels;
    std::vector<ShaderEffect>& list = pic.app().grade.effects.shaders;
    PostFx& fx = pic.app().pipeline.postFx;

    bool open() {
        if (!pic.openPanel("CUSTOM SHADERS (GLSL)")) return false;
        pic.ui.step(2);
        return true;
    }
    bool click(const char* label, int button = 0) {
        if (!pic.reveal(label) || !pic.ui.click("Controls", label, button)) return false;
        pic.ui.step(2);
        return true;
    }
    // Opens "+ ADD SHADER" and picks one entry of its menu.
    bool add(const std::string& entry) {
        if (!click("##+ ADD SHADER")) return false;
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.label == entry) {
                const bool clicked = pic.ui.click(item.window, entry);
                pic.ui.step(3);
                return clicked;
            }
        return false;
    }
    std::vector<uint8_t> render() {
        app.needsRedraw = true;
        pic.ui.step(3);
        return pic.graded();
    }
    const char* editorWindow() {
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.window.find("###shadered") != std::string::npos) {
                editorName = item.window;
                return editorName.c_str();
            }
        return nullptr;
    }
    bool editorClick(const char* label) {
        const char* window = editorWindow();
        if (!window || !pic.ui.click(window, label)) return false;
        pic.ui.step(3);
        return true;
    }
    std::string editorName;
};

// Draws the panel in a window of its own with key hooks published, as the
// video side's clip grade does, and records the renamed paths.
struct KeyedShaders {
    Shaders& t;
    std::set<std::string> paths;
    std::vector<std::string> changedPaths;
    GradeKeyHooks hooks;
    KeyedShaders(Shaders& shaders, std::set<std::string> start) : t(shaders), paths(std::move(start)) {
        hooks.keyState = [](const std::string&) { return 0; };
        hooks.toggleKey = [](const std::string&, float) {};
        hooks.valueChanged = [this](const std::string& path, float) { changedPaths.push_back(path); };
        hooks.renamePaths = [this](const std::function<std::string(const std::string&)>& rename) {
            std::set<std::string> next;
            for (const std::string& p : paths)
                if (std::string r = rename(p); !r.empty()) next.insert(r);
            paths = next;
        };
        t.app.extraInterface = [this] {
            *gradeKeyHooks() = &hooks;
            ImGui::SetNextWindowPos(ImVec2(480, 30));
            ImGui::SetNextWindowSize(ImVec2(360, 840));
            ImGui::Begin("Keyed", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::SetNextItemOpen(true);
            t.panels.drawCustomShadersPanel(t.app.grade, t.app.pipeline);
            ImGui::End();
            *gradeKeyHooks() = nullptr;
        };
        t.pic.ui.step(2);
    }
    ~KeyedShaders() { t.app.extraInterface = nullptr; }
    bool click(const char* label, int button = 0) {
        const bool clicked = t.pic.ui.click("Keyed", label, button);
        t.pic.ui.step(2);
        return clicked;
    }
};

}  // namespace

TEST(CustomShadersPanel, EveryTemplateCompilesAndRenders) {
    Shaders t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.open());
    EXPECT_TRUE(canvasToolState().shadersPanelOpen);
    EXPECT_TRUE(t.text.shows("Shadertoy-style GLSL effects on the picture"));
    const auto plain = t.render();
    const auto& templates = shaderTemplates();
    for (size_t i = 0; i < templates.size(); ++i) {
        ASSERT_TRUE(t.add(templates[i].name)) << templates[i].name;
        ASSERT_EQ(t.list.size(), i + 1);
        EXPECT_EQ(t.panels.selectedShader, static_cast<int>(i));
        const ShaderEffect& added = t.list.back();
        EXPECT_EQ(added.name, templates[i].name);
        EXPECT_NE(added.uid, 0u);
        EXPECT_EQ(added.buffers.size(), templates[i].bufferA.empty() ? 0u : 1u);
        EXPECT_EQ(t.fx.shaderErrors(added), "") << added.name;
    }
    EXPECT_TRUE(t.text.shows("Echo trails (Buffer A, video)  (2 passes)"));
    // Each one alone on the picture: it renders, and the pass-through changes nothing.
    const std::vector<ShaderEffect> all = t.list;
    for (const ShaderEffect& effect : all) {
        t.list.assign(1, effect);
        const auto out = t.render();
        if (effect.name == "Template (pass-through)") {
            EXPECT_TRUE(test_support::imagesMatch(out, plain, t.app.targetWidth, t.app.targetHeight, 4, 2));
        }
        if (effect.name == "Duotone") {
            EXPECT_FALSE(test_support::imagesMatch(out, plain, t.app.targetWidth, t.app.targetHeight, 4, 8));
            EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("shader_template_duotone.png")));
        }
    }
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("custom_shaders_panel.png")));
}

TEST(CustomShadersPanel, FilesLabelsMovesAndRemoval) {
    Shaders t;
    ASSERT_TRUE(t.pic.session.started);
    EXPECT_EQ(nameAfterLastSeparator("C:\\fx\\bloom.glsl"), "bloom.glsl");
    EXPECT_EQ(nameAfterLastSeparator("bloom.glsl"), "bloom.glsl");
    const std::string file = t.pic.folder.file("bloom.glsl").string();
    test_support::writeTextFile(file, kAllKinds);
    ASSERT_TRUE(t.open());
    t.dialogs.answer(file);
    ASSERT_TRUE(t.add("Load .glsl / .frag file..."));
    t.pic.ui.step(3);
    ASSERT_EQ(t.list.size(), 1u);
    EXPECT_EQ(t.list[0].name, "bloom.glsl");
    EXPECT_EQ(t.list[0].code, kAllKinds);
    EXPECT_EQ(t.list[0].params.size(), 6u);
    EXPECT_EQ(t.panels.selectedShader, 0);
    EXPECT_NE(t.dialogs.log().find("*.glsl *.GLSL *.frag"), std::string::npos) << t.dialogs.log();
    // A file that cannot be opened adds nothing.
    t.dialogs.answer(t.pic.folder.file("missing.glsl").string());
    ASSERT_TRUE(t.add("Load .glsl / .frag file..."));
    t.pic.ui.step(3);
    EXPECT_EQ(t.list.size(), 1u);

    ShaderEffect broken = newShaderEffect("Broken", kBroken, {});
    ShaderEffect buffered = newShaderEffect("Trails", shaderTemplates()[0].code, kNewBufferText);
    buffered.buffers.push_back(kNewBufferText);
    t.list.push_back(broken);
    t.list.push_back(buffered);
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("Broken  (error)"));
    EXPECT_TRUE(t.text.shows("Trails  (3 passes)"));
    EXPECT_EQ(shaderListLabel(buffered, true), "Trails  (3 passes)  (error)");
    t.panels.selectedShader = 1;
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("nope")) << t.text.text();  // the error text under the list

    KeyedShaders keyed(t, {"shader.0.mix", "shader.1.mix", "shader.2.mouse.0", "shader.2.gain"});
    // Up: effect 1 swaps with effect 0, and so do their keys.
    ASSERT_TRUE(keyed.click("##^##su"));
    EXPECT_EQ(t.list[0].name, "Broken");
    EXPECT_EQ(t.panels.selectedShader, 0);
    EXPECT_EQ(keyed.paths, (std::set<std::string>{"shader.1.mix", "shader.0.mix", "shader.2.mouse.0", "shader.2.gain"}));
    ASSERT_TRUE(keyed.click("##^##su"));  // at the top: nothing
    EXPECT_EQ(t.list[0].name, "Broken");
    ASSERT_TRUE(keyed.click("##v##sd"));
    EXPECT_EQ(t.list[1].name, "Broken");
    EXPECT_EQ(t.panels.selectedShader, 1);

    // Editing the last effect, then removing it, closes the editor.
    t.panels.selectedShader = 2;
    t.pic.ui.step(2);
    ASSERT_TRUE(keyed.click("##EDIT"));
    EXPECT_TRUE(t.panels.editorOpen);
    EXPECT_EQ(t.panels.editorShader, 2);
    EXPECT_EQ(t.panels.editorText, t.list[2].code);
    ASSERT_NE(t.editorWindow(), nullptr);
    ImGui::SetWindowPos(t.editorWindow(), ImVec2(860, 500));  // off the panel's buttons
    t.pic.ui.step(2);
    ASSERT_TRUE(keyed.click("##X##sx"));
    EXPECT_FALSE(t.panels.editorOpen);
    EXPECT_EQ(t.list.size(), 2u);
    EXPECT_EQ(t.panels.selectedShader, 1);
    EXPECT_EQ(keyed.paths, (std::set<std::string>{"shader.0.mix", "shader.1.mix"}));
    t.list.clear();
    t.pic.ui.step(2);
    // With no effects EDIT, up, down and remove are disabled.
    t.panels.selectedShader = -1;
    ASSERT_TRUE(keyed.click("##X##sx"));
    EXPECT_TRUE(t.list.empty());
}

TEST(CustomShadersPanel, ParameterControlsOfEveryKind) {
    Shaders t;
    ASSERT_TRUE(t.pic.session.started);
    const auto plain = t.render();
    t.list.push_back(newShaderEffect("All", kAllKinds, {}));
    t.panels.selectedShader = 0;
    KeyedShaders keyed(t, {});
    ShaderEffect& e = t.list[0];
    float* gain = findShaderParam(e, "gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_FLOAT_EQ(gain[0], 2);
    // gain 2 x 0.5 with the tint: red stays, blue drops to a quarter.
    const auto tinted = t.render();
    const uint8_t* p = t.pic.gradedAt(tinted, t.app.targetWidth / 2, t.app.targetHeight / 2);
    const uint8_t* q = t.pic.gradedAt(plain, t.app.targetWidth / 2, t.app.targetHeight / 2);
    EXPECT_NEAR(p[0], q[0], 3);
    EXPECT_NEAR(p[2], q[2] / 4.0, 4);

    // The name field and MIX.
    ASSERT_TRUE(keyed.click("##shname"));
    t.pic.ui.pressKey(ImGuiKey_End);
    t.pic.ui.type("!");
    t.pic.ui.pressKey(ImGuiKey_Enter);
    EXPECT_EQ(e.name, "All!");
    e.mix = 0.3f;
    ASSERT_TRUE(keyed.click("##smix", 1));
    EXPECT_FLOAT_EQ(e.mix, 1);

    // Floats and points are keyed and reset to their default on a right click.
    gain[0] = 9;
    findShaderParam(e, "centre")[1] = 0;
    ASSERT_TRUE(keyed.click("##p", 1));
    EXPECT_FLOAT_EQ(findShaderParam(e, "gain")[0], 2);
    ASSERT_TRUE(keyed.click("##py", 1));
    EXPECT_FLOAT_EQ(findShaderParam(e, "centre")[1], 0.75f);
    EXPECT_EQ(keyed.changedPaths, (std::vector<std::string>{"shader.0.mix", "shader.0.gain", "shader.0.centre.1"}));
    EXPECT_TRUE(t.text.shows("0.25, 0.75"));
    // Bools are written as 1 or 0; ints are stored rounded.
    ASSERT_TRUE(keyed.click("Invert"));
    EXPECT_FLOAT_EQ(findShaderParam(e, "invert")[0], 1);
    ASSERT_TRUE(keyed.click("Invert"));
    EXPECT_FLOAT_EQ(findShaderParam(e, "invert")[0], 0);
    ASSERT_TRUE(t.pic.ui.drag("Keyed", "##pi", ImVec2(23, 0), 3));
    t.pic.ui.step();
    const float steps = findShaderParam(e, "steps")[0];
    EXPECT_FLOAT_EQ(steps, std::round(steps));
    EXPECT_NE(steps, 3);
    EXPECT_TRUE(t.text.shows("Tint"));
    EXPECT_TRUE(t.text.shows("Wash"));

    // No iMouse section without the word; buffers bring RESET BUFFERS.
    EXPECT_EQ(t.pic.ui.find("Keyed", "##smx"), nullptr);
    e.code += "\n// follows iMouse\n";
    e.buffers.push_back(kNewBufferText);
    t.render();
    ASSERT_NE(t.pic.ui.find("Keyed", "##smx"), nullptr);
    ASSERT_TRUE(keyed.click("##smy", 1));
    EXPECT_EQ(keyed.changedPaths.back(), "shader.0.mouse.1");
    ASSERT_TRUE(keyed.click("Button pressed"));
    EXPECT_TRUE(e.mouseDown);
    EXPECT_EQ(canvasToolState().mouseShader, 0);
    t.render();
    bool held = false;
    for (const auto& [key, buffers] : t.fx.effectBuffers) held |= std::get<0>(key) == e.uid;
    EXPECT_TRUE(held);
    e.on = false;  // no render makes them again
    ASSERT_TRUE(keyed.click("RESET BUFFERS"));
    held = false;
    for (const auto& [key, buffers] : t.fx.effectBuffers) held |= std::get<0>(key) == e.uid;
    EXPECT_FALSE(held);
}

TEST(ShaderEditor, PassesApplyLiveAndFiles) {
    Shaders t;
    ASSERT_TRUE(t.pic.session.started);
    t.list.push_back(newShaderEffect("Bloom", shaderTemplates()[1].code, {}));
    t.panels.selectedShader = 0;
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.click("##EDIT"));
    ASSERT_TRUE(t.panels.editorOpen);
    ASSERT_NE(t.editorWindow(), nullptr);
    EXPECT_EQ(t.editorName, "Shader editor - Bloom###shadered");
    ShaderEffect& e = t.list[0];

    // "+ Buffer" starts from its text and switches to it; at four it is gone.
    ASSERT_TRUE(t.editorClick("+ Buffer"));
    ASSERT_EQ(e.buffers.size(), 1u);
    EXPECT_EQ(e.buffers[0], kNewBufferText);
    EXPECT_EQ(t.panels.editorPass, 1);
    EXPECT_EQ(t.panels.editorText, kNewBufferText);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.editorClick("+ Buffer"));
    EXPECT_EQ(e.buffers.size(), 4u);
    EXPECT_EQ(t.pic.ui.find(t.editorWindow(), "+ Buffer"), nullptr);
    ASSERT_TRUE(t.editorClick("Remove this buffer"));  // Buffer D
    EXPECT_EQ(e.buffers.size(), 3u);
    EXPECT_EQ(t.panels.editorPass, 0);

    // "Save as..." suggests the pass's name.
    ASSERT_TRUE(t.editorClick("Buffer B"));
    EXPECT_EQ(t.panels.editorPass, 2);
    EXPECT_EQ(shaderSaveName("Bloom", 2), "Bloom_Buffer B.glsl");
    const std::string saved = t.pic.folder.file("b").string();
    t.dialogs.answer(saved);
    t.panels.editorText = "// unapplied\n" + t.panels.editorText;
    ASSERT_TRUE(t.editorClick("Save as..."));
    t.pic.ui.step(3);
    EXPECT_NE(t.dialogs.log().find("Bloom_Buffer B.glsl"), std::string::npos) << t.dialogs.log();
    EXPECT_EQ(test_support::readTextFile(saved + ".glsl"), t.panels.editorText);
    ASSERT_TRUE(t.editorClick("Revert"));
    EXPECT_EQ(t.panels.editorText, e.buffers[1]);

    // Edits that do not compile are dropped when switching passes.
    t.panels.editorText = kBroken;
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("Does not compile (line numbers are lines of this pass):"));
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("shader_editor_error.png")));
    ASSERT_TRUE(t.editorClick("Image"));
    EXPECT_EQ(e.buffers[1], kNewBufferText);
    EXPECT_EQ(t.panels.editorPass, 0);
    // Compiling edits are applied when switching.
    t.panels.editorText = shaderTemplates()[0].code;
    t.pic.ui.step(2);
    ASSERT_TRUE(t.editorClick("Buffer A"));
    EXPECT_EQ(e.code, shaderTemplates()[0].code);

    // Apply writes even a broken text; Ctrl+Enter in the field applies too.
    ASSERT_TRUE(t.editorClick("Image"));
    t.panels.editorText = kBroken;
    ASSERT_TRUE(t.editorClick("Apply  (Ctrl+Enter)"));
    EXPECT_EQ(e.code, kBroken);
    t.panels.editorText = kAllKinds;
    ASSERT_TRUE(t.editorClick("##code"));
    t.pic.ui.pressKey(ImGuiKey_Enter, ImGuiMod_Ctrl);
    t.pic.ui.step(2);
    EXPECT_EQ(e.code, kAllKinds);
    EXPECT_EQ(e.params.size(), 6u);  // the declarations followed

    // Live applies only text that compiles.
    t.panels.editorLive = true;
    t.panels.editorText = kBroken;
    t.pic.ui.step(3);
    EXPECT_EQ(e.code, kAllKinds);
    t.panels.editorText = shaderTemplates()[2].code;
    t.pic.ui.step(3);
    EXPECT_EQ(e.code, shaderTemplates()[2].code);
    t.panels.editorLive = false;

    // "Load..." and "Start from..." fill the text without applying it.
    const std::string file = t.pic.folder.file("in.glsl").string();
    test_support::writeTextFile(file, "// loaded\n");
    t.dialogs.answer(file);
    ASSERT_TRUE(t.editorClick("Load..."));
    t.pic.ui.step(3);
    EXPECT_EQ(t.panels.editorText, "// loaded\n");
    EXPECT_EQ(e.code, shaderTemplates()[2].code);
    const ui_log::Item* combo = nullptr;
    ImGuiWindow* window = ImGui::FindWindowByName(t.editorWindow());
    ASSERT_NE(window, nullptr);
    for (const ui_log::Item& item : ui_log::lastFrameItems())
        if (item.id == ImHashStr("##shpre", 0, window->ID)) combo = &item;
    ASSERT_NE(combo, nullptr);
    t.pic.ui.moveTo(ImVec2((combo->x0 + combo->x1) / 2, (combo->y0 + combo->y1) / 2));
    t.pic.ui.mouseDown();
    t.pic.ui.mouseUp();
    t.pic.ui.step(2);
    for (const ui_log::Item& item : ui_log::lastFrameItems())
        if (item.label == "Glitch" && item.window.rfind("##Combo", 0) == 0) {
            t.pic.ui.click(item.window, "Glitch");
            break;
        }
    t.pic.ui.step(2);
    EXPECT_EQ(t.panels.editorText, shaderTemplates()[4].code);
    EXPECT_EQ(e.code, shaderTemplates()[2].code);

    // "Reset buffers" lets the buffers start from black again.
    t.render();
    EXPECT_FALSE(t.fx.effectBuffers.empty());
    e.on = false;  // no render makes them again
    ASSERT_TRUE(t.editorClick("Reset buffers"));
    for (const auto& [key, buffers] : t.fx.effectBuffers) EXPECT_NE(std::get<0>(key), e.uid);

    // The window's close button closes it.
    t.panels.editorShader = 5;
    t.pic.ui.step(2);
    EXPECT_FALSE(t.panels.editorOpen);
}

TEST(ShaderEditor, TypingWithoutLiveHoldsOneCheckProgramPerPass) {
    Shaders t;
    ASSERT_TRUE(t.pic.session.started);
    t.list.push_back(newShaderEffect("Typed", shaderTemplates()[0].code, {}));
    t.panels.selectedShader = 0;
    t.panels.editorShader = 0;
    t.panels.editorText = t.list[0].code;
    t.panels.editorOpen = true;
    t.render();
    const size_t before = t.fx.programCache.size();
    ASSERT_TRUE(t.editorClick("##code"));
    t.pic.ui.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    for (int i = 0; i < 40; ++i) t.pic.ui.type(i % 2 ? "/" : "x");  // each frame a new text, mostly broken
    t.pic.ui.step(2);
    EXPECT_NE(t.panels.editorText, t.list[0].code);
    EXPECT_LE(t.fx.programCache.size(), before + 1);
}
