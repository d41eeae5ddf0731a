// The real App in the video mode with its timeline window, the track area's
// geometry of the last frame, pixels read back from the drawn frame, the
// vertex count of the track area's draw list, and clips made for the tests.
// When the App itself does not draw the timeline window, the fixture draws it
// at the rectangle the App's layout gives it (a 1600 x 900 work area under a
// 20-pixel menu bar: 1600 x 299 at y 601).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glad/gl.h>

#include "app/ui_item_log.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

namespace track_ui {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline Rgb rgbOf(uint32_t packed) {
    return {static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
            static_cast<int>((packed >> 16) & 0xFF)};
}

// What the blending of the interface's renderer gives for a packed colour
// with alpha over an opaque one.
inline Rgb over(uint32_t packed, Rgb below) {
    const double a = static_cast<double>(packed >> 24) / 255.0;
    const Rgb s = rgbOf(packed);
    const auto mix = [a](int top, int bottom) { return static_cast<int>(std::lround(top * a + bottom * (1 - a))); };
    return {mix(s.r, below.r), mix(s.g, below.g), mix(s.b, below.b)};
}

inline int distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

inline std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// The drawn frame as pixels, top row first.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    Rgb at(float x, float y) const {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        if (ix < 0 || iy < 0 || ix >= w || iy >= h) return {-1, -1, -1};
        const size_t i = (static_cast<size_t>(h - 1 - iy) * w + ix) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

class TrackArea : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        app.idleWait = [](int) {};
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(vm.active);
        ui_log::captureText(true);
        const ImGuiWindow* window = ImGui::FindWindowByName("##timeline");
        hosted = !window || !window->Active;
        if (hosted) {
            // Above the App's own windows, which cover the work area while
            // its layout keeps no band for the timeline.
            app.extraInterface = [this] {
                if (ImGuiWindow* w = ImGui::FindWindowByName("##timeline")) ImGui::BringWindowToDisplayFront(w);
                vm.drawTimelineWindow(ImVec2(0, 601), ImVec2(1600, 299));
            };
            driver.step(2);
        }
        ASSERT_NE(tracksWindow(), nullptr);
    }
    void TearDown() override {
        app.extraInterface = nullptr;
        ui_log::captureText(false);
    }

    // Runs frames until what was set is on screen, the mouse where it was.
    void show(int frames = 2) { driver.step(frames); }
    const TrackGeometry& g() const { return vm.timelineWindow.trackView; }

    // The child region of the timeline window that holds the track area.
    ImGuiWindow* tracksWindow() const {
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active && std::string_view(w->Name).rfind("##timeline/##tracks_", 0) == 0) return w;
        return nullptr;
    }
    int tracksVertices() const {
        ImGuiWindow* w = tracksWindow();
        return w ? w->DrawList->VtxBuffer.Size : -1;
    }

    // The last frame drawn again and read back.
    Frame grab() const {
        Frame f;
        ImDrawData* data = ImGui::GetDrawData();
        if (!data) return f;
        f.w = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
        f.h = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, f.w, f.h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(data);
        glFinish();
        f.rgba.resize(static_cast<size_t>(f.w) * f.h * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, f.w, f.h, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
        return f;
    }

    int trackIndexOf(const std::string& name) const {
        for (size_t i = 0; i < vm.timeline.tracks.size(); ++i)
            if (vm.timeline.tracks[i].name == name) return static_cast<int>(i);
        return -1;
    }
    Track& track(const std::string& name) { return vm.timeline.tracks[static_cast<size_t>(trackIndexOf(name))]; }
    // A plain clip without media on a track; returns its id.
    int addClip(const std::string& trackName, int64_t start, int64_t length, uint32_t colour = 0xFF3C5064,
                const std::string& name = "c") {
        Clip clip;
        clip.name = name;
        clip.length = length;
        clip.color = colour;
        clip.audio = track(trackName).kind == kTrackAudio;
        const int id = vm.timeline.addClip(trackIndexOf(trackName), clip, start);
        EXPECT_GT(id, 0);
        return id;
    }
    // Middle of a row, at a frame.
    ImVec2 at(int64_t frame, int trackIndex, float down = 0.5f) const {
        return ImVec2(g().x(frame), g().rowTop(trackIndex) + g().rowH * down);
    }
    size_t undoSteps() const { return vm.history.undoStates.size(); }
    bool hasText(const std::string& text) const { return ui_log::lastFrameText().find(text) != std::string::npos; }

    bool hosted = false;  // the fixture, not the App, draws the timeline window
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver driver{session.app};
};

}  // namespace track_ui
