// The real App in the video mode with the inspector's Key & Track tab in
// front for a clip: placing clips, pressing and choosing the tab's controls,
// and scrolling the inspector to find a text.
#pragma once

#include <algorithm>
#include <string>

#include "tests/ui/caption_ui_fixture.h"

namespace key_track_ui {

// Dear ImGui appends an id to a child window's name, so this is only the start of the full name
// and win() matches it as a prefix.
constexpr const char* kChild = "##timeline/##inspector";

class KeyTrackTab : public caption_ui::CaptionWindows {
protected:
    void SetUp() override {
        CaptionWindows::SetUp();
        driver.step(2);
    }
    std::string win() const {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string_view(w->Name).rfind(kChild, 0) == 0) return w->Name;
        return {};
    }
    // The length argument replaces the clip's own. Clips of one kind share the first track of that
    // kind, so callers space the starts: 100 frames at 0 leave 100 as the next free start.
    int place(Clip clip, int64_t start, int64_t length = 100) {
        clip.length = length;
        if (clip.name.empty()) clip.name = "clip";
        int track = vm.timeline.trackOfKind(clip.trackKind());
        if (track < 0) track = vm.timeline.addTrack("", clip.trackKind());
        return vm.timeline.addClip(track, std::move(clip), start);
    }
    // The id must belong to a clip on the timeline, as the lookup is dereferenced unchecked.
    Clip& clip(int id) { return *vm.timeline.findClip(id); }
    void showTabOf(int id) {
        vm.selection = {id};
        driver.step(2);
        vm.inspectorState.inspectorTabRequest = 13;
        driver.step(3);
    }
    const ui_log::Item* control(const std::string& tab, const std::string& label) {
        return reachAt(win(), {"##insp", tab, label});
    }
    bool pressIn(const std::string& tab, const std::string& label) {
        const ui_log::Item* it = control(tab, label);
        if (!it) return false;
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.mouseDown();
        driver.mouseUp();
        driver.step(2);
        return true;
    }
    // The entry is looked for only once the press on the combo has succeeded.
    bool pickIn(const std::string& tab, const std::string& combo, const std::string& entry) {
        return pressIn(tab, combo) && choose(entry);
    }
    // Scrolls through the inspector looking for a text.
    bool seen(const std::string& text) {
        // The first pass looks where the inspector stands and then rewinds it; the other eleven
        // look from the top down. A hit leaves the inspector scrolled there.
        for (int i = 0; i < 12; ++i) {
            if (caption_ui::hasText(text)) return true;
            ImGuiWindow* w = ImGui::FindWindowByName(win().c_str());
            if (!w) return false;
            if (i == 0) {
                scrollWindow = win();
                // The scroll is relative, so minus the current offset leads back to the top.
                scrollBy = -w->Scroll.y;
                driver.step(3);
                continue;
            }
            if (w->Scroll.y >= w->ScrollMax.y) return caption_ui::hasText(text);
            scrollWindow = win();
            // Steps shorter than the view keep text at its edge from being missed: a 500 pixel
            // view moves 300 and shows 200 again.
            scrollBy = std::max(40.0f, w->InnerClipRect.GetHeight() * 0.6f);
            driver.step(3);
        }
        return false;
    }
};

inline Clip mediaClip(const std::string& name) {
    Clip c;
    c.path = "/nowhere/" + name + ".mp4";
    c.name = name;
    c.srcW = 1920;
    c.srcH = 1080;
    return c;
}

}  // namespace key_track_ui
