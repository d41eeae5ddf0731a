// The composition bar at the top of the timeline window: which composition is
// open, the way back to the main timeline, and the composition actions.
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "photo_ui/panels/panel_widgets.h"
#include "video_ui/video_mode.h"

namespace {

// In ImGui's default packing red is the lowest byte, so this is an opaque blue.
constexpr ImU32 kScriptsActiveColor = 0xFFFE620F;

}  // namespace

// Makes a ten-second composition with the open timeline's size and rate and brings up its
// settings. It does not open it: the id is returned for the caller to do so.
int VideoMode::newCompositionAction() {
    const double rate = timeline.fps();
    // Read before newComposition takes the number, so the name and the id agree: id 3 is "Comp 3".
    const std::string name = "Comp " + std::to_string(nextCompId);
    const int id = newComposition(name, timeline.width, timeline.height, timeline.frameRate.num,
                                  timeline.frameRate.den, std::lround(rate * 10.0));
    compositionWindows.compSettingsId = id;
    compositionWindows.showCompSettings = true;
    std::snprintf(compositionWindows.compSettingsName, sizeof compositionWindows.compSettingsName, "%s", name.c_str());
    return id;
}

void VideoMode::drawCompositionBar() {
    // Carries out a switch asked for earlier, before this bar draws anything from the timeline.
    // The request is cleared first so that it runs once; 0 is a valid request for the main
    // timeline, so -1 means none.
    if (openCompRequest >= 0) {
        const int id = openCompRequest;
        openCompRequest = -1;
        openComposition(id);
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("Composition");
    if (currentComp != 0) {
        ImGui::SameLine();
        if (ImGui::SmallButton("< Main")) openComposition(0);
        itemTooltip("Back to the main timeline");
    }

    ImGui::SameLine();
    ImGui::SetNextItemWidth(170);
    const std::string preview = currentComp == 0 ? std::string("Main timeline") : timeline.name;
    if (ImGui::BeginCombo("##comps", preview.c_str())) {
        // Main timeline, then every composition by id; the open one is not stored.
        std::vector<std::pair<int, const Timeline*>> items;
        // Main has no pointer here; the label below tests for id 0 before it reads the name.
        items.push_back({0, nullptr});
        for (const auto& [id, comp] : compositions)
            if (id != 0) items.push_back({id, &comp});
        if (currentComp != 0) {
            // Slots the open composition in by id, past the main entry: with 1 and 3 stored and 2
            // open the list reads 0, 1, 2, 3. This relies on the store being walked in id order.
            auto at = items.begin() + 1;
            while (at != items.end() && at->first < currentComp) ++at;
            items.insert(at, {currentComp, &timeline});
        }
        for (const auto& [id, comp] : items) {
            ImGui::PushID(id);
            // Only noted here, because opening at once would move the timelines that items points
            // to.
            if (ImGui::Selectable(id == 0 ? "Main timeline" : comp->name.c_str(), id == currentComp))
                openCompRequest = id;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    itemTooltip("Open a composition to edit what is inside it");

    ImGui::SameLine();
    // Opens on the next run of this bar, through the same request.
    if (ImGui::SmallButton("+ New comp")) openCompRequest = newCompositionAction();
    itemTooltip("A new, empty composition (opened for editing)");

    ImGui::SameLine();
    ImGui::BeginDisabled(selection.empty());
    if (ImGui::SmallButton("Precompose")) precompose();
    itemTooltip("Move the selected clips into a new composition that takes their place");
    ImGui::EndDisabled();

    ImGui::SameLine();
    if (ImGui::SmallButton("Settings")) {
        compositionWindows.compSettingsId = currentComp;
        compositionWindows.showCompSettings = true;
        // If the settings window is already open on this composition it does not reload, so the
        // name is refreshed here while the other fields keep their edits.
        std::snprintf(compositionWindows.compSettingsName, sizeof compositionWindows.compSettingsName, "%s",
                      timeline.name.c_str());
    }
    itemTooltip("Size, frame rate, duration and background of this composition");

    ImGui::SameLine();
    if (ImGui::SmallButton("All compositions")) showCompositions = true;

    ImGui::SameLine();
    // Held in a constant so that the colour push and pop below stay paired.
    const bool scripted = !timeline.css.empty() || !timeline.js.empty() || !timeline.py.empty();
    if (scripted) ImGui::PushStyleColor(ImGuiCol_Button, kScriptsActiveColor);
    if (ImGui::SmallButton("Scripts: CSS / JS / Python")) showScripts = !showScripts;
    if (scripted) ImGui::PopStyleColor();
    itemTooltip("Animate the layers of this composition with CSS, JavaScript or Python");
}
