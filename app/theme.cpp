/*
 * Gives a style its flat grey look in layers: library defaults first, then the dark colours, then
 * the sizes and colours set here. Colour slots not listed here keep their value from the dark
 * style.
 */
#include "app/theme.h"

#include <initializer_list>

#include "imgui.h"

namespace {

// Maps 0 to 255 levels to the 0 to 1 floats of ImGui, with equal red, green and blue: level 22
// gives about 0.086. Alpha is opaque unless given.
ImVec4 grey(int level, int alpha = 255) {
    const float v = level / 255.0f;
    return {v, v, v, alpha / 255.0f};
}

}  // namespace

void applyTheme(ImGuiStyle& style) {
    // Drops earlier changes to the style, so repeated calls end in the same state. Size scaling
    // has to be applied after this call, or it is lost.
    style = ImGuiStyle();
    // Writes colours only, and into the given style; without the argument it would change the
    // style of the current context.
    ImGui::StyleColorsDark(&style);

    style.WindowPadding = {0, 0};
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.ChildBorderSize = 0;
    style.PopupRounding = 0;
    style.PopupBorderSize = 1;
    style.FramePadding = {8, 5};
    style.FrameRounding = 0;
    style.FrameBorderSize = 0;
    // Neighbouring widgets touch by default, so gaps have to come from the layout code.
    style.ItemSpacing = {0, 0};
    style.ItemInnerSpacing = {6, 4};
    style.IndentSpacing = 16;
    style.ScrollbarSize = 4;
    style.ScrollbarRounding = 0;
    style.GrabMinSize = 12;
    style.GrabRounding = 0;
    style.TabRounding = 0;
    style.TabBarBorderSize = 1;

    ImVec4* c = style.Colors;
    // c points into the caller's style, so each assignment takes effect there directly. A slot
    // listed twice would keep the later value.
    const auto set = [c](std::initializer_list<ImGuiCol> slots, ImVec4 value) {
        for (ImGuiCol slot : slots) c[slot] = value;
    };
    // This library version names the selected and dimmed tab slots TabActive,
    // TabUnfocused and TabUnfocusedActive, and the navigation cursor NavHighlight.
    set({ImGuiCol_Text}, grey(244));
    set({ImGuiCol_TextDisabled}, grey(82));
    set({ImGuiCol_WindowBg, ImGuiCol_ChildBg, ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed,
         ImGuiCol_ScrollbarBg, ImGuiCol_Tab, ImGuiCol_TabUnfocused},
        grey(22));
    set({ImGuiCol_PopupBg, ImGuiCol_FrameBg, ImGuiCol_Button, ImGuiCol_Header, ImGuiCol_TabActive,
         ImGuiCol_TabUnfocusedActive},
        grey(38));
    set({ImGuiCol_Border, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive, ImGuiCol_ScrollbarGrab,
         ImGuiCol_ButtonHovered, ImGuiCol_HeaderHovered, ImGuiCol_HeaderActive, ImGuiCol_Separator,
         ImGuiCol_TabHovered},
        grey(57));
    set({ImGuiCol_ScrollbarGrabHovered, ImGuiCol_ButtonActive, ImGuiCol_SeparatorHovered}, grey(82));
    set({ImGuiCol_ScrollbarGrabActive, ImGuiCol_PlotLines}, grey(141));
    set({ImGuiCol_PlotHistogram}, grey(198));
    set({ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_SliderGrabActive, ImGuiCol_SeparatorActive,
         ImGuiCol_NavHighlight},
        grey(255));
    set({ImGuiCol_BorderShadow}, grey(0, 0));
    set({ImGuiCol_ResizeGrip}, grey(255, 20));
    set({ImGuiCol_ResizeGripHovered}, grey(255, 60));
    set({ImGuiCol_ResizeGripActive}, grey(255, 150));
    set({ImGuiCol_ModalWindowDimBg}, grey(0, 120));
}
