// The "Compositions" window listing every composition with its actions, and
// the "Composition settings" window editing name, size, rate, duration and
// background of one of them; the Scripts window follows them.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "photo_ui/panels/panel_widgets.h"
#include "timeline/keys/timecode.h"
#include "video_ui/inspector/timeline_settings.h"
#include "video_ui/video_mode.h"

namespace {

// The size presets of the Composition settings window; its frame rates are
// the Timeline tab's.
const ResolutionPreset kCompositionSizes[] = {
    {"3840 x 2160", 3840, 2160}, {"1920 x 1080", 1920, 1080},            {"1280 x 720", 1280, 720},
    {"1080 x 1920 (vertical)", 1080, 1920}, {"1080 x 1080", 1080, 1080}, {"1080 x 1350", 1080, 1350},
};

}  // namespace

void VideoMode::drawCompositionWindows() {
    if (showCompositions) drawCompositionsList();
    if (compositionWindows.showCompSettings) drawCompositionSettings();
    drawScriptsWindow();
}

void VideoMode::drawCompositionsList() {
    ImGui::SetNextWindowSize(ImVec2(620, 360), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, yet End has to be called all the same.
    if (!ImGui::Begin("Compositions###comps", &showCompositions)) {
        ImGui::End();
        return;
    }
    ImGui::TextWrapped(
        "Every composition is a timeline of its own. Put one into another with \"Add to current\": it becomes a "
        "layer that can be moved, scaled, masked, graded and timed like a clip. Double-click such a layer to edit "
        "inside it.");
    // Creates the composition and brings up its settings, but leaves the current one open.
    if (ImGui::Button("+ New composition")) newCompositionAction();

    // Main is listed first as 0 and skipped in the store, where it sits while another composition
    // is open. The open one is not stored and is added by hand: with 2 open and 0, 1, 3 stored,
    // the sorted list is 0, 1, 2, 3.
    std::vector<int> ids{0};
    for (const auto& [id, comp] : compositions)
        if (id != 0) ids.push_back(id);
    if (currentComp != 0) ids.push_back(currentComp);
    std::sort(ids.begin(), ids.end());

    // Rows only note the id here, with -1 for none; adding to or erasing from the store has to
    // wait until the rows are drawn.
    int duplicateId = -1, deleteId = -1;
    if (ImGui::BeginTable("##ct", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) {
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Frame rate", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Duration", ImGuiTableColumnFlags_WidthStretch);
        // 300 wide, or as wide as a row's buttons in a wider font, so that
        // "Delete" is never cut off.
        float buttons = ImGui::GetStyle().ItemSpacing.x * 4;
        for (const char* label : {"Open", "Add to current", "Settings", "Duplicate", "Delete"})
            buttons += ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2;
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, std::max(300.0f, buttons));
        ImGui::TableHeadersRow();
        for (int id : ids) {
            const Timeline* t = findComposition(id);
            if (!t) continue;
            const bool open = id == currentComp;
            // The button labels repeat in every row, so the id keeps the widgets apart.
            ImGui::PushID(id);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%s%s", id == 0 ? "Main timeline" : t->name.c_str(), open ? "  (open)" : "");
            ImGui::TableNextColumn();
            ImGui::Text("%d x %d", t->width, t->height);
            ImGui::TableNextColumn();
            ImGui::Text("%.3g", t->fps());
            ImGui::TableNextColumn();
            ImGui::Text("%s%s", formatTimecode(t->duration(), t->fps()).c_str(), t->length <= 0 ? " (auto)" : "");
            ImGui::TableNextColumn();

            ImGui::BeginDisabled(open);
            // The switch waits for the composition bar, so the timelines stay where they are while
            // the rows are drawn.
            if (ImGui::SmallButton("Open")) openCompRequest = id;
            ImGui::EndDisabled();
            ImGui::SameLine();
            // Refuses whatever would close a loop: if 2 shows 1 and 1 is open, 2 cannot be added
            // to it.
            ImGui::BeginDisabled(id == 0 || open || compositionContains(id, currentComp, 0));
            // Can run inside the loop because it changes the open timeline, not the store that t
            // may point into.
            if (ImGui::SmallButton("Add to current")) addCompositionToCurrent(id, playhead);
            itemTooltip("Put it into the open composition at the playhead (as a layer)");
            ImGui::EndDisabled();
            ImGui::SameLine();
            if (ImGui::SmallButton("Settings")) {
                compositionWindows.compSettingsId = id;
                compositionWindows.showCompSettings = true;
                // A settings window already showing this composition does not reload, so the name
                // is set here.
                std::snprintf(compositionWindows.compSettingsName, sizeof compositionWindows.compSettingsName, "%s",
                              t->name.c_str());
            }
            // The main timeline can be neither duplicated nor deleted.
            if (id != 0) {
                ImGui::SameLine();
                if (ImGui::SmallButton("Duplicate")) duplicateId = id;
                ImGui::SameLine();
                ImGui::BeginDisabled(open);
                if (ImGui::SmallButton("Delete")) deleteId = id;
                itemTooltip("Deletes the composition and every layer that shows it");
                ImGui::EndDisabled();
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // Carried out after the table, which walks the store.
    if (duplicateId >= 0) duplicateComposition(duplicateId);
    // Deleting cannot be undone for the stored compositions: it asks first.
    if (deleteId >= 0) {
        // Kept in a member because the popup stays up for many frames, while deleteId lasts for
        // one.
        compositionWindows.compDeleteId = deleteId;
        // Opened outside the row ids and the table, at the same id level as the modal drawn below;
        // ImGui would not match the two otherwise.
        ImGui::OpenPopup("Delete composition");
    }
    drawDeleteCompositionModal();
    ImGui::End();
}

// Counts the layers deleteComposition would remove: those in the open timeline and in every stored
// one except the composition itself.
int VideoMode::compositionLayerCount(int id) const {
    int count = 0;
    const auto countIn = [&](const Timeline& t) {
        for (const Track& track : t.tracks)
            for (const Clip& clip : track.clips) count += clip.comp == id ? 1 : 0;
    };
    countIn(timeline);
    for (const auto& [storedId, stored] : compositions)
        if (storedId != id) countIn(stored);
    return count;
}

void VideoMode::drawDeleteCompositionModal() {
    // EndPopup may be called only when this returns true, which is why the early return skips it.
    if (!ImGui::BeginPopupModal("Delete composition", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // Looked up again on each frame. If the composition has been deleted or opened since the popup
    // came up, the popup closes by itself.
    const auto stored = compositions.find(compositionWindows.compDeleteId);
    if (stored == compositions.end() || compositionWindows.compDeleteId == 0 ||
        compositionWindows.compDeleteId == currentComp) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::Text("Delete \"%s\"? %d layer(s) that show it are removed too. This cannot be undone.",
                stored->second.name.c_str(), compositionLayerCount(compositionWindows.compDeleteId));
    if (ImGui::Button("Delete", ImVec2(100, 0))) {
        // Erases the entry that stored refers to, so stored must not be used after this.
        deleteComposition(compositionWindows.compDeleteId);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(100, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Edits a copy of the settings held in compositionWindows; the timeline changes only on Apply, and
// Close drops the edits.
void VideoMode::drawCompositionSettings() {
    Timeline* t = findComposition(compositionWindows.compSettingsId);
    // The composition may be gone while its window is up. The window then closes, and the loaded
    // id is cleared so that the next opening reads fresh values.
    if (!t) {
        compositionWindows.showCompSettings = false;
        compositionWindows.compSettingsLoadedId = -1;
        return;
    }
    // Loads the fields once per composition; doing it on every frame would overwrite what the user
    // is typing.
    if (compositionWindows.compSettingsLoadedId != compositionWindows.compSettingsId) {
        compositionWindows.compSettingsLoadedId = compositionWindows.compSettingsId;
        compositionWindows.compSettingsSize[0] = t->width;
        compositionWindows.compSettingsSize[1] = t->height;
        // Frames become seconds, 300 at 30 fps giving 10. Zero stands for an automatic length.
        compositionWindows.compSettingsSeconds = t->length > 0 ? static_cast<float>(t->length / t->fps()) : 0.0f;
        // The index that stays when no preset matches. The match is on the exact fraction, so 30/1
        // and 30000/1001 are different entries.
        compositionWindows.compSettingsFps = 2;
        const std::vector<FrameRatePreset>& rates = frameRatePresets();
        for (int i = 0; i < static_cast<int>(rates.size()); ++i)
            if (rates[static_cast<size_t>(i)].num == t->frameRate.num && rates[static_cast<size_t>(i)].den == t->frameRate.den)
                compositionWindows.compSettingsFps = i;
        for (int i = 0; i < 4; ++i)
            compositionWindows.compSettingsBackground[i] = t->background[static_cast<size_t>(i)];
        std::snprintf(compositionWindows.compSettingsName, sizeof compositionWindows.compSettingsName, "%s",
                      t->name.c_str());
    }

    ImGui::SetNextWindowSize(ImVec2(420, 0), ImGuiCond_Appearing);
    // ImGui clears open when the title bar's cross is used, while closed is set by the buttons;
    // both are handled together after End.
    bool open = true;
    bool closed = false;
    if (ImGui::Begin("Composition settings###compset", &open, ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::PushItemWidth(-120);
        ImGui::InputText("Name", compositionWindows.compSettingsName, sizeof compositionWindows.compSettingsName);
        if (ImGui::BeginCombo("Preset", "choose...")) {
            for (const ResolutionPreset& size : kCompositionSizes)
                if (ImGui::Selectable(size.label)) {
                    // A preset only fills the size fields, which can still be changed before
                    // Apply.
                    compositionWindows.compSettingsSize[0] = size.width;
                    compositionWindows.compSettingsSize[1] = size.height;
                }
            ImGui::EndCombo();
        }
        ImGui::InputInt2("Size (px)", compositionWindows.compSettingsSize);
        const std::vector<FrameRatePreset>& rates = frameRatePresets();
        if (ImGui::BeginCombo("Frame rate", rates[static_cast<size_t>(compositionWindows.compSettingsFps)].label)) {
            for (int i = 0; i < static_cast<int>(rates.size()); ++i)
                if (ImGui::Selectable(rates[static_cast<size_t>(i)].label, i == compositionWindows.compSettingsFps))
                    compositionWindows.compSettingsFps = i;
            ImGui::EndCombo();
        }
        // At zero the format string is plain text, so the field shows words in place of a number.
        ImGui::DragFloat("Duration", &compositionWindows.compSettingsSeconds, 0.05f, 0.0f, 36000.0f,
                         compositionWindows.compSettingsSeconds <= 0 ? "up to the last clip" : "%.2f s");
        if (compositionWindows.compSettingsId != 0) {
            ImGui::ColorEdit4("Background", compositionWindows.compSettingsBackground, ImGuiColorEditFlags_AlphaBar);
            itemTooltip("Alpha 0: transparent, the layers below show through where it is empty");
        } else {
            ImGui::TextDisabled("The main timeline is always on black.");
        }
        ImGui::PopItemWidth();

        if (ImGui::Button("Apply", ImVec2(100, 0))) {
            applyCompositionSettings(*t);
            closed = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("Close", ImVec2(100, 0))) closed = true;
    }
    ImGui::End();
    // Clearing the loaded id makes the next opening read the composition again, even if it is the
    // same one.
    if (closed || !open) {
        compositionWindows.showCompSettings = false;
        compositionWindows.compSettingsLoadedId = -1;
    }
}

// Writes the edited fields to the composition, then updates the layers that show it. The rate is
// set before the length, since the length in frames is worked out from the new rate.
void VideoMode::applyCompositionSettings(Timeline& t) {
    // Compared by address, as findComposition returns &timeline for the open composition. Only
    // that one gets an undo step, because the active history belongs to it.
    const bool isOpen = &t == &timeline;
    if (isOpen) pushUndo();
    t.name = compositionWindows.compSettingsName;
    t.width = customSizeSide(compositionWindows.compSettingsSize[0]);
    t.height = customSizeSide(compositionWindows.compSettingsSize[1]);
    const FrameRatePreset& rate = frameRatePresets()[static_cast<size_t>(compositionWindows.compSettingsFps)];
    // Compares the rates by value with a small tolerance, so applying an unchanged rate rescales
    // nothing.
    if (std::fabs(static_cast<double>(rate.num) / rate.den - t.fps()) > 0.000001) {
        if (isOpen) rescaleFps(rate.num, rate.den);
        else t.frameRate = {rate.num, rate.den};
    }
    // 2.5 seconds at 24 fps become 60 frames. The lower bound of 1 keeps a tiny positive duration
    // from rounding to 0, which would mean automatic.
    t.length = compositionWindows.compSettingsSeconds <= 0
                   ? 0
                   : std::max<int64_t>(1, std::lround(t.fps() * compositionWindows.compSettingsSeconds));
    // For the main timeline, which shows no colour editor, this writes back the values that were
    // loaded.
    for (int i = 0; i < 4; ++i) t.background[static_cast<size_t>(i)] = compositionWindows.compSettingsBackground[i];
    // Layers elsewhere carry this composition's size, rate and duration, so they are refreshed
    // once all of these are set.
    syncCompositionLayers(compositionWindows.compSettingsId);
    playback.previewDirty = true;
}
