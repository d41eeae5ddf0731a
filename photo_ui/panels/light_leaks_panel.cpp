/*
 * Draws one frame of the panel straight onto the leak block inside the grade, so an edit takes
 * effect in place and the returned bool reports that something changed. The sliders come from
 * visiting the block's and the generator's field lists, which also set their order. Presets and
 * RESET overwrite the block within the same pass, so rows drawn after a preset pick already show
 * its values. Only the selected tab lives outside the block, in the panel state.
 */
#include "photo_ui/panels/light_leaks_panel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "imgui.h"
#include "photo_ui/panels/look_widgets.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"

namespace {

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

// The position is the preset number that applyLeakPreset switches on, so reordering names means
// renumbering its cases.
const char* const kPresetNames[kLeakPresetCount] = {"Warm edge",   "Red-orange burn", "Golden corner",   "Magenta band",
                                                    "Cool blue",   "Prism / rainbow", "Film roll start", "Subtle haze"};
const char* const kBlendNames[] = {"Screen", "Add", "Lighten", "Soft light", "Overlay"};
// The position is the value held in a generator's shape: a preset that sets shape 2 picks the
// band. Inserting a name in the middle would change what existing numbers mean.
const char* const kShapeNames[] = {"Glow from an edge point", "Ellipse", "Band / streak"};

using Rgb = std::array<float, 3>;

void colours(LeakGenerator& g, Rgb dark, Rgb mid, Rgb hot) {
    g.c0 = dark;
    g.c1 = mid;
    g.c2 = hot;
}

// The leak's sliders in the order of its field list, with the blend combo
// standing where "blend" falls in it.
bool drawBlockRows(LightLeak& leak, float fullWidth) {
    bool changed = false;
    leakFields(leak, [&](const auto& field, auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (isFloatField<decltype(field), T>) {
            changed |= fieldRow(field, value, "leak.");
        } else if constexpr (std::is_same_v<T, int>) {
            // Compares addresses because the type alone can't tell blend from another int in the
            // list; other ints get no row here.
            if (&value != &leak.blend) return;
            ImGui::SetCursorPosX(panelMargin());
            ImGui::SetNextItemWidth(0.6f * fullWidth);
            changed |= ImGui::Combo("Blend##leak", &leak.blend, kBlendNames, IM_ARRAYSIZE(kBlendNames));
            down(8);
        }
    });
    return changed;
}

// A generator's sliders in the order of its field list; the three colours of
// its ramp stand where "c0" to "c2" fall, 6 px above the mid-colour slider.
bool drawGeneratorRows(LeakGenerator& gen, const std::string& prefix) {
    static const char* const kRampNames[] = {"dark", "mid", "hot"};
    bool changed = false;
    // Counts the colours met so far, giving each its name and its widget id. The names cover
    // three, so a fourth colour field would read past the array.
    int ramp = 0;
    leakGeneratorFields(gen, [&](const auto& field, auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (isFloatField<decltype(field), T>) {
            changed |= fieldRow(field, value, prefix);
        } else if constexpr (std::is_same_v<T, Rgb>) {
            ImGui::SetCursorPosX(panelMargin());
            const std::string id = "##c" + std::to_string(ramp);
            changed |= ImGui::ColorEdit3(id.c_str(), value.data(), ImGuiColorEditFlags_NoInputs);
            ImGui::SameLine();
            ImGui::TextUnformatted(kRampNames[ramp]);
            if (++ramp == 3) down(6);
        }
    });
    return changed;
}

}  // namespace

const char* leakPresetName(int preset) {
    return preset >= 0 && preset < kLeakPresetCount ? kPresetNames[preset] : "";
}

int nextLeakSeed(int seed) {
    // Seed 0 gives 12345 and seed 1 gives 32422. Wrapping at 32 bits does not disturb the result,
    // since 65536 divides 2^32.
    const uint32_t step = static_cast<uint32_t>(seed) * 1103515245u + 12345u;
    return static_cast<int>(step % 65536u);
}

// Each case writes only what it sets itself; the rest stays at the block's defaults. Preset 0 has
// no case, so it is the default block with generator 1 alone.
void applyLeakPreset(LightLeak& leak, int preset) {
    if (preset < 0 || preset >= kLeakPresetCount) return;
    // Read before the next line, which resets the seed with everything else.
    const int seed = leak.seed;
    leak = LightLeak();
    leak.on = true;
    leak.seed = seed;
    // Sets every switch, so the result does not depend on the defaults; cases 5 and 6 then turn
    // further generators on.
    for (int i = 0; i < kLeakGenerators; ++i) leak.gen[static_cast<size_t>(i)].on = i == 0;
    LeakGenerator& g1 = leak.gen[0];
    LeakGenerator& g2 = leak.gen[1];
    LeakGenerator& g3 = leak.gen[2];
    switch (preset) {
    case 1:
        leak.amount = 1, leak.exposure = 0.5f;
        g1.x = 1, g1.y = 0.5f, g1.size = 0.85f, g1.stretch = 1.1f;
        colours(g1, {0.5f, 0, 0}, {1, 0.18f, 0.02f}, {1, 0.7f, 0.3f});
        break;
    case 2:
        g1.x = 0, g1.y = 0, g1.size = 0.7f, g1.stretch = 1;
        colours(g1, {0.4f, 0.2f, 0}, {1, 0.65f, 0.15f}, {1, 0.95f, 0.75f});
        break;
    case 3:
        g1.shape = 2, g1.x = 0.7f, g1.y = 0.3f, g1.angle = -30, g1.size = 0.35f, g1.stretch = 3.5f;
        colours(g1, {0.3f, 0, 0.15f}, {0.95f, 0.15f, 0.45f}, {1, 0.7f, 0.75f});
        break;
    case 4:
        g1.x = 1, g1.y = 0.3f, g1.size = 0.7f;
        colours(g1, {0, 0.08f, 0.25f}, {0.1f, 0.5f, 0.95f}, {0.8f, 0.95f, 1});
        break;
    // Three thin parallel bands in red, green and blue ramps, each shifted by 0.02 in x and 0.08
    // in y from the one before: (0.5, 0.2), (0.52, 0.28), (0.54, 0.36).
    case 5: {
        leak.amount = 0.6f;
        for (int i = 0; i < 3; ++i) {
            LeakGenerator& g = leak.gen[static_cast<size_t>(i)];
            g.on = true, g.shape = 2, g.angle = 20, g.size = 0.12f, g.stretch = 7;
        }
        g1.x = 0.5f, g1.y = 0.2f;
        colours(g1, {0.6f, 0, 0}, {1, 0.5f, 0}, {1, 1, 0.3f});
        g2.x = 0.52f, g2.y = 0.28f;
        colours(g2, {0, 0.3f, 0}, {0.2f, 0.9f, 0.3f}, {0.6f, 1, 0.8f});
        g3.x = 0.54f, g3.y = 0.36f;
        colours(g3, {0, 0, 0.4f}, {0.2f, 0.3f, 1}, {0.7f, 0.6f, 1});
        break;
    }
    case 6:
        leak.amount = 1, leak.exposure = 0.8f, leak.flicker = 0.35f;
        g1.x = 0, g1.y = 0.4f, g1.size = 1, g1.stretch = 1;
        g2.on = true, g2.shape = 0, g2.x = 0, g2.y = 0.95f, g2.size = 0.6f;
        colours(g2, {0.5f, 0, 0}, {1, 0.1f, 0}, {1, 0.6f, 0.2f});
        g3.on = true, g3.shape = 1, g3.x = 0.25f, g3.y = 0.3f, g3.size = 0.3f, g3.threshold = 0.45f;
        colours(g3, {0.6f, 0.3f, 0}, {1, 0.8f, 0.3f}, {1, 1, 0.9f});
        break;
    case 7:
        leak.amount = 0.35f, leak.blur = 0.9f;
        g1.size = 1.2f, g1.stretch = 1, g1.softness = 1, g1.threshold = 0.05f;
        break;
    default: break;
    }
}

bool drawLightLeaksPanel(GradePanelState& state, GradeState& grade) {
    // A closed header returns before the flag below is raised and before any row is drawn.
    if (!panelHeader("LIGHT LEAKS", false)) return false;
    canvasToolState().leaksPanelOpen = true;
    startPanelBody();
    LightLeak& leak = grade.effects.leak;
    const float margin = panelMargin();
    const float full = ImGui::GetWindowWidth() - 2 * margin;
    bool changed = false;

    ImGui::SetCursorPosX(margin);
    // The |= form still draws the widget when changed is already true; a short-circuiting || would
    // make rows vanish during an edit.
    changed |= ImGui::Checkbox("On##leak", &leak.on);
    ImGui::SameLine();
    if (const int preset = presetsCombo("##leakpre", full - 60, kPresetNames, kLeakPresetCount); preset >= 0) {
        applyLeakPreset(leak, preset);
        changed = true;
    }
    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("Through the film##leak", &leak.beforeFilm);
    // Refers to the last item drawn, so it must directly follow the checkbox.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("On: the leak exposes the film, so Film emulation (and grain) act on it.\n"
                          "Off: laid over the finished picture.");
    panelNote("Drag the numbered squares in the viewer to move each leak.");
    down(4);

    changed |= drawBlockRows(leak, full);

    ImGui::SetCursorPosX(margin);
    ImGui::SetNextItemWidth(0.45f * full);
    changed |= ImGui::InputInt("Seed##leak", &leak.seed, 1, 100);
    ImGui::SameLine();
    if (choiceButton("RANDOM##lr", 0.3f * full, false)) {
        leak.seed = nextLeakSeed(leak.seed);
        changed = true;
    }

    down(6);
    ImGui::SetCursorPosX(margin);
    // Four tabs and three gaps of 2 px fill the row: at a full width of 286 each tab is 70 px.
    const float tabWidth = (full - 6) / 4;
    for (int i = 0; i < kLeakGenerators; ++i) {
        if (i > 0) ImGui::SameLine(0, 2);
        char label[32];
        std::snprintf(label, sizeof label, "%s %d##lg%d", leak.gen[static_cast<size_t>(i)].on ? "*" : " ", i + 1, i);
        // Switching tabs leaves changed alone, because it alters the view and not the grade.
        if (choiceButton(label, tabWidth, state.leakTab == i)) state.leakTab = i;
    }
    // Keeps a stored tab outside the range from indexing past the generators. Done after the tab
    // loop, so a click shows its generator in the same frame.
    const int g = std::clamp(state.leakTab, 0, kLeakGenerators - 1);
    LeakGenerator& gen = leak.gen[static_cast<size_t>(g)];
    // The widgets below have the same labels for each generator; the pushed index gives them
    // separate ImGui identities. It needs the matching PopID.
    ImGui::PushID(g);
    down(4);
    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("Generator on", &gen.on);
    ImGui::SetCursorPosX(margin);
    ImGui::SetNextItemWidth(full);
    changed |= ImGui::Combo("##lshape", &gen.shape, kShapeNames, IM_ARRAYSIZE(kShapeNames));
    down(8);
    // Zero-based, unlike the tab label: the tab showing 3 uses "leak.g2.".
    const std::string prefix = "leak.g" + std::to_string(g) + ".";
    changed |= drawGeneratorRows(gen, prefix);
    ImGui::PopID();

    if (wideButton("RESET##leaks")) {
        // Unlike a preset, this also resets the seed and the on switch; the selected tab stays.
        leak = LightLeak();
        changed = true;
    }
    panelSeparator();
    return changed;
}
