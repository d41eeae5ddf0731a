// The interface of the program window, built once per frame.
#include "app/app.h"
#include "imgui.h"

void App::buildUI() {
    buildMenuBar();
    if (extraInterface) extraInterface();
}

void App::buildMenuBar() {
    const auto grey = [](int level) {
        const float v = level / 255.0f;
        return ImVec4(v, v, v, 1.0f);
    };
    ImGui::PushStyleColor(ImGuiCol_MenuBarBg, grey(22));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, grey(22));
    ImGui::PushStyleColor(ImGuiCol_Header, grey(57));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, grey(82));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    ImGui::PushStyleColor(ImGuiCol_Border, grey(57));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 1.0f);
    if (ImGui::BeginMainMenuBar()) {
        menuBarHeight = ImGui::GetWindowHeight();
        if (!statusText.empty()) {
            const float w = ImGui::CalcTextSize(statusText.c_str()).x;
            ImGui::SetCursorPosX(ImGui::GetWindowWidth() - w - 16);
            ImGui::PushStyleColor(ImGuiCol_Text, grey(141));
            ImGui::TextUnformatted(statusText.c_str());
            ImGui::PopStyleColor();
        }
        ImGui::EndMainMenuBar();
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(7);
}
