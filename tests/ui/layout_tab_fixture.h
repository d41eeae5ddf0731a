// The Layout tab hosted in a test window of the real App in the video mode:
// the settings file read back through its reader, clicks on the panel's items
// by their id path, and layers placed on tracks of their own.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gfx_ui/layout/clip_placement.h"
#include "gfx_ui/layout/guide_settings.h"
#include "tests/ui/caption_ui_fixture.h"

namespace layout_ui {

constexpr const char* kPanel = "Inspector test";

class LayoutTab : public caption_ui::CaptionWindows {
protected:
    void SetUp() override {
        CaptionWindows::SetUp();
        std::filesystem::remove(videoSettingsPath());
        hosted = [this] { vm.drawGuidesPanel(); };
        driver.step(3);
    }

    bool settingsWritten() const { return std::filesystem::exists(videoSettingsPath()); }
    // The "layout" object of the settings file as the reader takes it.
    GuideSettings saved() const {
        GuideSettings g;
        std::ifstream in(videoSettingsPath(), std::ios::binary);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("layout")) readGuideSettings(j["layout"], g);
        return g;
    }
    // A click on an item of the panel by its id path; false when not drawn.
    bool pressPath(const std::vector<std::string>& path) {
        const ui_log::Item* it = reachAt(kPanel, path);
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    bool pressIn(const std::string& label) { return pressPath({label}); }
    // An item under a pushed integer id, such as a custom area's row.
    const ui_log::Item* rowItem(const std::string& node, int row, const std::string& label) const {
        ImGuiID id = ImHashStr(kPanel);
        id = ImHashStr(node.c_str(), 0, id);
        id = ImHashData(&row, sizeof row, id);
        id = ImHashStr(label.c_str(), 0, id);
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == kPanel && it.id == id) return &it;
        return nullptr;
    }
    // An item by its id path, where ints stand for pushed integer ids (a
    // list's row) and texts for labels or pushed text ids.
    struct IdPart {
        IdPart(const char* text) : text(text) {}
        IdPart(int row) : row(row), isRow(true) {}
        std::string text;
        int row = 0;
        bool isRow = false;
    };
    const ui_log::Item* itemByIds(const std::vector<IdPart>& path) const {
        ImGuiID id = ImHashStr(kPanel);
        for (const IdPart& part : path)
            id = part.isRow ? ImHashData(&part.row, sizeof part.row, id) : ImHashStr(part.text.c_str(), 0, id);
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == kPanel && it.id == id) return &it;
        return nullptr;
    }
    void clickItem(const ui_log::Item* it) {
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
    }
    int place(Clip clip) {
        const int track = vm.timeline.addTrack("", kTrackVideo);
        return vm.timeline.addClip(track, std::move(clip), 0);
    }
    CanvasRect box(int id) { return vm.layerBounds(*vm.timeline.findClip(id)); }
    size_t undoSteps() const { return vm.history.undoStates.size(); }
};

}  // namespace layout_ui
