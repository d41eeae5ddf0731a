// The scope panels on a real App under its own X server: the docked strip's
// kind buttons and collapse, DETACH and DOCK, closing floating windows, wheel
// zoom, drags and scrollbars, the legend, the View menu, the texture each
// panel shows, and screenshots of every kind for review.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "imgui_internal.h"
#include "photo_ui/scopes/scope_render.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

// Listed in the order of the kind buttons' cases below, not by value: ViewMenuEntries pairs the
// histogram with 0 and the luma waveform with 1. Loops over kinds should go through this array
// rather than count from 0.
const int kKinds[6] = {kScopeLumaWaveform, kScopeRgbWaveform, kScopeRgbParade,
                       kScopeVectorscope,  kScopeHistogram,   kScopeFalseColor};
// The returned text must match the button label exactly, since chooseKind clicks by it, and it
// also becomes part of the screenshot file names. A value without a case of its own ends up as
// "FALSE COLOR".
const char* kindButton(int kind) {
    switch (kind) {
    case kScopeLumaWaveform: return "LUMA";
    case kScopeRgbWaveform: return "RGB";
    case kScopeRgbParade: return "PARADE";
    case kScopeVectorscope: return "VECTOR";
    case kScopeHistogram: return "HISTOGRAM";
    default: return "FALSE COLOR";
    }
}

// Colour bars over a grey ramp, rows top first.
std::vector<uint8_t> barsAndRamp(int w, int h) {
    const uint8_t bars[7][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // With h = 360 the bars fill rows 0 to 239 and the ramp rows 240 to 359.
            if (y < h * 2 / 3) {
                // Multiplying before dividing keeps the index within 0 to 6. At w = 640, x = 91
                // gives 637 / 640 = 0, x = 92 gives 644 / 640 = 1, and the last column gives 4473
                // / 640 = 6.
                const uint8_t* c = bars[x * 7 / w];
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            } else {
                // Dividing by w - 1 lets the last column reach exactly 255, so the ramp covers the
                // full range. It needs a width of at least 2.
                p[0] = p[1] = p[2] = static_cast<uint8_t>(x * 255 / (w - 1));
            }
            p[3] = 255;
        }
    return px;
}

// The interface library keeps a window's first name when only its visible
// title changes, so floating scope windows are found by their "###scope%d" id.
std::string floatingWindow(int id) {
    // The hashes anchor the match: "###scope1" is not a suffix of "Histogram###scope11", so ids
    // that share digits stay apart.
    const std::string suffix = "###scope" + std::to_string(id);
    for (const auto& item : ui_log::lastFrameItems())
        if (item.window.size() >= suffix.size() && item.window.ends_with(suffix)) return item.window;
    return "(no window " + suffix + ")";
}

// Compares the full logged name, so a floating scope needs its title and its "###scope" part here.
// It sees only what the last frame logged, so step once after a change before asking.
bool windowHasItems(std::string_view window) {
    for (const auto& item : ui_log::lastFrameItems())
        if (item.window == window) return true;
    return false;
}

// The member order matters: app and ui both refer to session.app, so session must be constructed
// before them and destroyed after them.
struct Session {
    AppSession session;
    App& app = session.app;
    UiDriver ui{session.app};

    // The docked panel is the first entry of scopePanels and has id 0; floating panels are
    // appended behind it.
    ScopePanel& docked() { return app.scopePanels.front(); }

    void openPicture() {
        const auto px = barsAndRamp(640, 360);
        app.pipeline.uploadImage(px.data(), 640, 360);
        app.needsRedraw = true;
        // The picture for the scopes arrives some frames after the upload, so this steps until it
        // is there, for at most 200 frames. Running out is not reported here; the caller's own
        // checks have to show it.
        for (int i = 0; i < 200 && !app.scopePicture; ++i) ui.step();
        settle();
    }
    // Steps until every panel shows the image of its last job.
    void settle() {
        // One frame runs before the first poll, so that changes a test made directly to a panel,
        // such as a new zoom, can reach the App before it is asked whether images are outstanding.
        ui.step();
        for (int i = 0; i < 1000 && app.scopesAwaitingImages(); ++i) {
            // Rendering happens on the worker's thread, so the loop gives it time between frames.
            // The limit of 1000 rounds means at least two seconds of sleeping before settle gives
            // up without an error.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ui.step();
        }
        ui.step(2);
    }
    void chooseKind(std::string_view window, int kind) {
        // A failed ASSERT leaves only this helper, not the test that called it. The test goes on,
        // with the failure already recorded.
        ASSERT_TRUE(ui.click(window, kindButton(kind))) << ui.listItems();
        settle();
    }
    const ui_log::Item* image(std::string_view window) { return ui.find(window, "##scopeimg"); }
    // fx and fy are fractions of the image area counted from its top left corner, so 0.4, 0.45
    // lies slightly left of and above the centre whatever the window size.
    void hoverImageAt(std::string_view window, float fx, float fy) {
        const ui_log::Item* area = image(window);
        ASSERT_NE(area, nullptr) << ui.listItems();
        ui.moveTo({area->x0 + fx * (area->x1 - area->x0), area->y0 + fy * (area->y1 - area->y0)});
    }
    // The centre of a floating window's close button.
    ImVec2 closeButton(const char* title) {
        ImGuiWindow* w = ImGui::FindWindowByName(title);
        EXPECT_NE(w, nullptr) << title;
        if (!w) return {};
        const ImRect bar = w->TitleBarRect();
        const float size = ImGui::GetFontSize();
        // The button sits one frame padding in from the right edge and is as wide as the font
        // size. With a padding of 4 and a font size of 13 its centre is 4 + 6.5 = 10.5 points left
        // of that edge.
        return {bar.Max.x - ImGui::GetStyle().FramePadding.x - size / 2, (bar.Min.y + bar.Max.y) / 2};
    }
    void clickAt(ImVec2 p) {
        ui.moveTo(p);
        ui.mouseDown();
        ui.mouseUp();
    }
    // The panel's texture, read back from GL, rows top first as uploaded.
    std::vector<uint8_t> texturePixels(const ScopePanel& p) {
        std::vector<uint8_t> out(static_cast<size_t>(p.texWidth) * p.texHeight * 4);
        glBindTexture(GL_TEXTURE_2D, p.texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }
    // What the renderer draws for the panel's last posted job.
    std::vector<uint8_t> expectedPixels(const ScopePanel& p) {
        const float zones[3] = {app.grade.shadThresh, app.grade.highThresh, app.grade.feather};
        std::vector<uint8_t> out;
        renderScope(p.postedKind, app.scopePicture->data(), app.scopePictureWidth, app.scopePictureHeight, out,
                    p.postedWidth, p.postedHeight, app.dpiScale, zones, p.postedView, 0);
        return out;
    }
};

// Holds the App's scope worker before rendering chosen panels until released.
struct WorkerGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int blockedId = -1;
    std::vector<int> started;

    void install(ScopeWorker& worker, int id) {
        blockedId = id;
        // The hook keeps a pointer to this gate, so the gate must outlive the time the hook is
        // installed.
        worker.beforeRender = [this](const ScopeJob& job) {
            std::unique_lock<std::mutex> lock(mutex);
            // The id is recorded before the wait, so waitStarted can return while that render is
            // still being held.
            started.push_back(job.id);
            changed.notify_all();
            // Waiting gives up the mutex, so the test can go on using the gate meanwhile. The
            // predicate covers spurious wakeups and a release that came first; once open is set,
            // later jobs of the same id pass straight through.
            if (job.id == blockedId) changed.wait(lock, [this] { return open; });
        };
    }
    bool waitStarted(int id) {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns at once if the id has already started, and false if ten seconds pass without it,
        // so a stuck worker fails the test rather than hanging it.
        return changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return std::find(started.begin(), started.end(), id) != started.end(); });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Creating a folder that already exists is no error, so tests can call this in any order and as
// often as they like.
std::filesystem::path reviewFolder() {
    const auto folder = std::filesystem::path(OXTALINE_SCREENSHOT_DIR) / "scopes";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

TEST(ScopePanelMessage, NoPictureWaitingAndNarrowAreas) {
    EXPECT_STREQ(scopePanelMessage(false, false, 500, 200), "No image loaded");
    EXPECT_STREQ(scopePanelMessage(false, true, 500, 200), "Waiting for scope data...");
    // Even with everything ready, an area narrower or lower than 8 points still gets a message.
    // The limit itself is enough: 8 by 8 returns null, meaning that there is no message to show.
    EXPECT_STREQ(scopePanelMessage(true, true, 7.5f, 200), "Waiting for scope data...");
    EXPECT_STREQ(scopePanelMessage(true, true, 500, 7), "Waiting for scope data...");
    EXPECT_EQ(scopePanelMessage(true, true, 8, 8), nullptr);
}

TEST(ScopeStripText, NotZoomedVectorscopeAndWaveformRange) {
    ScopePanel p;
    EXPECT_EQ(scopeStripText(p), "1:1   scroll to zoom");
    p.kind = kScopeVectorscope, p.zoom = 2;
    EXPECT_EQ(scopeStripText(p), "2.0x   drag / scrollbars to pan");
    p.kind = kScopeRgbParade, p.zoom = 4, p.panY = 0.25f;
    // The centre is 0.5 + 0.25 = 0.75 and a zoom of 4 shows 1 / 4 of the range, 0.125 to either
    // side: 62.5 to 87.5 %. A positive panY therefore moves to higher levels.
    EXPECT_EQ(scopeStripText(p), "4.0x   62.5 - 87.5 %");
}

TEST(ScopePanels, WithoutAPictureNothingIsPosted) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.ui.step(4);
    ASSERT_EQ(s.app.scopePanels.size(), 1u);
    EXPECT_EQ(s.docked().id, 0);
    EXPECT_EQ(s.docked().kind, kScopeLumaWaveform);
    // Serial 0 means that no job was ever posted; openPicture makes it rise.
    EXPECT_EQ(s.docked().serial, 0);
    EXPECT_NE(s.ui.find("Scopes", "LUMA"), nullptr) << s.ui.listItems();
    EXPECT_EQ(s.image("Scopes"), nullptr);
    EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / "no_image.png"));
}

TEST(ScopePanels, KindButtonsAndTheCollapsedStrip) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    EXPECT_GT(s.docked().shownSerial, 0);
    const float fullStrip = std::floor(0.30f * s.app.workHeight);
    EXPECT_FLOAT_EQ(s.app.scopeStripHeight, fullStrip);

    s.chooseKind("Scopes", kScopeRgbWaveform);
    EXPECT_EQ(s.docked().kind, kScopeRgbWaveform);
    // kind is what the user chose and texKind what the texture was rendered for. They may differ
    // while a job runs, and settle brings them together.
    EXPECT_EQ(s.docked().texKind, kScopeRgbWaveform);
    // The strip is wider than 620 points: labels padded by 28.
    const ui_log::Item* luma = s.ui.find("Scopes", "LUMA");
    ASSERT_NE(luma, nullptr);
    EXPECT_NEAR(luma->x1 - luma->x0, ImGui::CalcTextSize("LUMA").x + 28, 0.5f);

    ASSERT_TRUE(s.ui.click("Scopes", "##collapse"));
    s.ui.step();
    EXPECT_TRUE(s.app.dockedScopesCollapsed);
    // Collapsed, the strip keeps its row of kind buttons but no image, which the next two checks
    // confirm. Hiding the strip through the View menu gives a height of 0 instead.
    EXPECT_FLOAT_EQ(s.app.scopeStripHeight, 36);
    EXPECT_EQ(s.image("Scopes"), nullptr);
    EXPECT_NE(s.ui.find("Scopes", "PARADE"), nullptr);
    EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / "docked_collapsed.png"));

    // Any kind button opens the strip again.
    s.chooseKind("Scopes", kScopeRgbParade);
    EXPECT_FALSE(s.app.dockedScopesCollapsed);
    EXPECT_EQ(s.docked().kind, kScopeRgbParade);
    EXPECT_FLOAT_EQ(s.app.scopeStripHeight, fullStrip);
    ASSERT_TRUE(s.ui.click("Scopes", "##collapse"));
    s.ui.step();
    EXPECT_TRUE(s.app.dockedScopesCollapsed);
    ASSERT_TRUE(s.ui.click("Scopes", "##collapse"));
    EXPECT_FALSE(s.app.dockedScopesCollapsed);
}

TEST(ScopePanels, DetachOpensOffsetWindowsAndDockReturnsTheView) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    s.chooseKind("Scopes", kScopeVectorscope);
    ASSERT_TRUE(s.ui.click("Scopes", "DETACH")) << s.ui.listItems();
    s.settle();
    ASSERT_EQ(s.app.scopePanels.size(), 2u);
    // A copy, not a reference, because the second DETACH adds to scopePanels and the placement is
    // compared after that.
    const ScopePanel first = s.app.scopePanels[1];
    EXPECT_TRUE(first.floating);
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.kind, kScopeVectorscope);
    EXPECT_EQ(s.docked().kind, kScopeVectorscope);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    EXPECT_FLOAT_EQ(first.placementX, vp->Pos.x + 0.35f * vp->Size.x);
    EXPECT_FLOAT_EQ(first.placementY, vp->Pos.y + 0.25f * vp->Size.y);
    EXPECT_NE(s.image("Vectorscope###scope1"), nullptr) << s.ui.listItems();
    ImGuiWindow* window = ImGui::FindWindowByName("Vectorscope###scope1");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Size.x, 560);
    EXPECT_FLOAT_EQ(window->Size.y, 340);

    ASSERT_TRUE(s.ui.click("Scopes", "DETACH"));
    s.settle();
    ASSERT_EQ(s.app.scopePanels.size(), 3u);
    // Each further window is offset from the one before by 28 points both ways, so that it doesn't
    // cover it exactly.
    EXPECT_FLOAT_EQ(s.app.scopePanels[2].placementX, first.placementX + 28);
    EXPECT_FLOAT_EQ(s.app.scopePanels[2].placementY, first.placementY + 28);

    // The second window becomes a histogram zoomed to 3x, then docks.
    s.chooseKind(floatingWindow(2), kScopeHistogram);
    ASSERT_NE(ImGui::FindWindowByName("Histogram###scope2"), nullptr);
    // This reference is good only until the DOCK click, which removes the panel from scopePanels.
    ScopePanel& second = s.app.scopePanels[2];
    second.zoom = 3, second.panX = 0.2f;
    // Collapsed on purpose, so that the checks below can show that docking opens the strip again.
    s.app.dockedScopesCollapsed = true;
    s.settle();
    ASSERT_TRUE(s.ui.click(floatingWindow(2), "DOCK")) << s.ui.listItems();
    ASSERT_EQ(s.app.scopePanels.size(), 2u);  // gone in the frame of the click
    EXPECT_EQ(s.app.scopePanels[1].id, 1);
    EXPECT_EQ(s.docked().kind, kScopeHistogram);
    EXPECT_FLOAT_EQ(s.docked().zoom, 3);
    EXPECT_FLOAT_EQ(s.docked().panX, 0.2f);
    EXPECT_TRUE(s.app.showDockedScopes);
    EXPECT_FALSE(s.app.dockedScopesCollapsed);
    // The item log describes a finished frame, so one more must run without the window before the
    // lookup can miss it.
    s.ui.step();
    EXPECT_EQ(floatingWindow(2), "(no window ###scope2)");
}

TEST(ScopePanels, NarrowFloatingPanelsPadLessAndDropDock) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    s.app.addFloatingScope(kScopeLumaWaveform);
    s.settle();
    const ui_log::Item* luma = s.ui.find("Luma Waveform###scope1", "LUMA");
    ASSERT_NE(luma, nullptr) << s.ui.listItems();
    // A new floating window is 560 points wide, below the 620 that the wide labels need, so the
    // padding is 14 instead of 28.
    EXPECT_NEAR(luma->x1 - luma->x0, ImGui::CalcTextSize("LUMA").x + 14, 0.5f);
    EXPECT_NE(s.ui.find("Luma Waveform###scope1", "DOCK"), nullptr);
    ImGui::SetWindowSize("Luma Waveform###scope1", ImVec2(100, 100));  // held at the 260 x 160 minimum
    s.settle();
    ImGuiWindow* window = ImGui::FindWindowByName("Luma Waveform###scope1");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Size.x, 260);
    EXPECT_FLOAT_EQ(window->Size.y, 160);
    EXPECT_EQ(s.ui.find("Luma Waveform###scope1", "DOCK"), nullptr);
    EXPECT_NE(s.image("Luma Waveform###scope1"), nullptr);
    EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / "floating_narrow.png"));
}

TEST(ScopePanels, ClosingAWindowDropsItsPendingJobAndLateResult) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    s.app.addFloatingScope(kScopeHistogram);   // id 1: its render is held
    s.app.addFloatingScope(kScopeVectorscope);  // id 2: waits behind it
    WorkerGate gate;
    gate.install(s.app.scopeWorker, 1);
    s.ui.step(2);
    // Once the worker is known to be inside job 1, job 2 can only be waiting. Without this the
    // windows might close before either job had started.
    ASSERT_TRUE(gate.waitStarted(1));
    // The waiting panel is closed first, while the worker is still held, so its job must be
    // dropped before it starts. Closing window 1 then leaves a running job whose result has no
    // panel to go to.
    s.clickAt(s.closeButton("Vectorscope###scope2"));
    ASSERT_EQ(s.app.scopePanels.size(), 2u) << s.ui.listItems();
    s.clickAt(s.closeButton("Histogram###scope1"));
    ASSERT_EQ(s.app.scopePanels.size(), 1u);
    gate.release();
    // Gives the released render time to finish, so that the following frames find its late result
    // and have to deal with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.ui.step(5);
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        EXPECT_EQ(std::count(gate.started.begin(), gate.started.end(), 2), 0);
    }
    EXPECT_TRUE(s.app.scopeWorker.takeResults().empty());  // the late result was taken and dropped
    EXPECT_EQ(s.app.scopePanels.front().id, 0);
    // The gate is declared after the session and so is destroyed before it; the hook that points
    // to it must be removed first.
    s.app.scopeWorker.beforeRender = nullptr;
}

TEST(ScopePanels, WheelZoomAndDragPanForEachKind) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    for (int kind : kKinds) {
        SCOPED_TRACE(scopeKindName(kind));
        s.chooseKind("Scopes", kind);
        ScopePanel& p = s.docked();
        s.hoverImageAt("Scopes", 0.4f, 0.45f);
        s.ui.wheel(1);
        EXPECT_NEAR(p.zoom, 1.18f, 1e-4);
        // The visible part is 1 / zoom wide and must stay within the picture, so its centre can
        // move by 0.5 - 0.5 / zoom at most. At 1.18 that is about 0.076, at 40 it is 0.4875.
        const float limit = 0.5f - 0.5f / p.zoom;
        EXPECT_LE(std::fabs(p.panX), limit + 1e-6f);
        EXPECT_LE(std::fabs(p.panY), limit + 1e-6f);
        if (kind == kScopeHistogram) {
            EXPECT_EQ(p.panY, 0);
        }

        // 1.18 to the power of 60 is about 20000, far beyond either limit, so this checks the
        // clamp and not the step.
        s.ui.wheel(60);
        const float most = kind == kScopeHistogram ? 32.0f : 40.0f;
        EXPECT_FLOAT_EQ(p.zoom, most);

        // A long drag to the right and down pans left, up to the clamp.
        p.panX = p.panY = 0;
        const float before = p.panX;
        const ImVec2 start = s.ui.mouse;
        s.ui.mouseDown();
        for (int i = 1; i <= 6; ++i) s.ui.moveTo({start.x + 40.0f * i, start.y + 10.0f * i});
        s.ui.mouseUp();
        EXPECT_LT(p.panX, before);
        EXPECT_GE(p.panX, -(0.5f - 0.5f / most) - 1e-6f);
        // The histogram has no vertical pan. False colour is a picture, where dragging down
        // reveals the rows above and lowers panY; in the other kinds the vertical axis points up,
        // so the same drag raises it.
        if (kind == kScopeHistogram) EXPECT_EQ(p.panY, 0);
        else if (kind == kScopeFalseColor) EXPECT_LT(p.panY, 0);
        else EXPECT_GT(p.panY, 0);

        s.hoverImageAt("Scopes", 0.5f, 0.5f);
        // At zoom 1 the pan limit is 0.5 - 0.5 = 0, so zooming all the way out must also centre
        // the view.
        s.ui.wheel(-80);
        EXPECT_FLOAT_EQ(p.zoom, 1);
        EXPECT_FLOAT_EQ(p.panX, 0);
        EXPECT_FLOAT_EQ(p.panY, 0);
        s.settle();
        EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / (std::string("docked_") + kindButton(kind) + ".png")));
    }
}

TEST(ScopePanels, WaveformZoomKeepsTheLevelUnderThePointer) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    const ui_log::Item* area = s.image("Scopes");
    ASSERT_NE(area, nullptr);
    const float w = area->x1 - area->x0, h = area->y1 - area->y0;
    // The plot starts 46 points from the left edge of the image, so the fraction across is taken
    // of the remaining width. A quarter of the way down is level 0.75, as levels rise upwards.
    const ImVec2 at{area->x0 + 46 + 0.3f * (w - 46), area->y0 + 0.25f * h};
    s.ui.moveTo(at);
    s.ui.wheel(3);
    ScopePanel& p = s.docked();
    const float view[4] = {p.zoom, p.panX, p.panY, p.heightZoom};
    const ScopeRange rx = scopeViewRangeX(view), ry = scopeViewRangeY(view);
    // The library floors pointer positions to whole points.
    EXPECT_NEAR(rx.lo + 0.3f * (rx.hi - rx.lo), 0.3f, 1 / (w - 46));
    EXPECT_NEAR(ry.hi - 0.25f * (ry.hi - ry.lo), 0.75f, 1 / h);
}

TEST(ScopePanels, HistogramHeightZoomAndDoubleClickReset) {
    Session s;
    ASSERT_TRUE(s.session.started);
    ImGui::GetIO().MouseDoubleClickTime = 5;  // frames of a software renderer may be slow
    s.openPicture();
    s.chooseKind("Scopes", kScopeHistogram);
    ScopePanel& p = s.docked();
    s.hoverImageAt("Scopes", 0.5f, 0.5f);
    s.ui.keyDown(ImGuiMod_Ctrl);
    s.ui.wheel(1);
    EXPECT_NEAR(p.heightZoom, 1.25f, 1e-4);
    EXPECT_FLOAT_EQ(p.zoom, 1);
    // 1.25 to the power of 40 is far above 200, so the height zoom stops at its limit. The single
    // Shift notch back then gives 200 / 1.25 = 160, which shows that Shift works on the height as
    // Ctrl does.
    s.ui.wheel(40);
    EXPECT_FLOAT_EQ(p.heightZoom, 200);
    s.ui.keyUp(ImGuiMod_Ctrl);
    s.ui.keyDown(ImGuiMod_Shift);
    s.ui.wheel(-1);
    EXPECT_NEAR(p.heightZoom, 160, 1e-3);
    s.ui.keyUp(ImGuiMod_Shift);
    s.ui.wheel(2);
    EXPECT_GT(p.zoom, 1.3f);
    s.settle();
    EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / "histogram_zoomed.png"));
    // Two presses with no movement between them count as a double click, which resets the width
    // zoom, the height zoom and the pan together.
    s.ui.mouseDown();
    s.ui.mouseUp();
    s.ui.mouseDown();
    s.ui.mouseUp();
    EXPECT_FLOAT_EQ(p.zoom, 1);
    EXPECT_FLOAT_EQ(p.heightZoom, 1);
    EXPECT_FLOAT_EQ(p.panX, 0);
}

TEST(ScopePanels, ScrollbarsAndResetZoom) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    ScopePanel& p = s.docked();
    s.hoverImageAt("Scopes", 0.5f, 0.5f);
    p.zoom = 4, p.panX = 0, p.panY = 0;
    s.settle();
    const ui_log::Item* area = s.image("Scopes");
    ASSERT_NE(area, nullptr);
    // Each track is 10 points shorter than the image side it runs along. The pointer goes 5 points
    // in from the edge, the middle of the bar.
    const float hLen = area->x1 - area->x0 - 10, vLen = area->y1 - area->y0 - 10;

    // Horizontal thumb: press on it and drag 50 points right.
    s.ui.moveTo({area->x0 + 0.5f * hLen, area->y1 - 5});
    s.ui.mouseDown();
    // scrollDrag is 2 while the horizontal thumb is held, 1 for the vertical one and 0 when
    // neither is.
    EXPECT_EQ(p.scrollDrag, 2);
    s.ui.moveTo({area->x0 + 0.5f * hLen + 25, area->y1 - 5});
    s.ui.moveTo({area->x0 + 0.5f * hLen + 50, area->y1 - 5});
    // Pan follows the thumb as a fraction of the track: on a track of 1000 points, 50 points give
    // 0.05.
    EXPECT_NEAR(p.panX, 50 / hLen, 1e-4);
    s.ui.mouseUp();
    EXPECT_EQ(p.scrollDrag, 0);

    // A click on the track far from the thumb jumps there, held at the clamp.
    s.clickAt({area->x0 + 0.95f * hLen, area->y1 - 5});
    // The click asks for 0.95 - 0.5 = 0.45, but at zoom 4 the pan stops at 0.5 - 0.125 = 0.375.
    EXPECT_FLOAT_EQ(p.panX, 0.375f);

    // Vertical thumb: dragging down shows lower levels.
    s.ui.moveTo({area->x1 - 5, area->y0 + 0.5f * vLen});
    s.ui.mouseDown();
    EXPECT_EQ(p.scrollDrag, 1);
    s.ui.moveTo({area->x1 - 5, area->y0 + 0.5f * vLen + 20});
    s.ui.moveTo({area->x1 - 5, area->y0 + 0.5f * vLen + 40});
    EXPECT_NEAR(p.panY, -40 / vLen, 1e-4);
    s.ui.mouseUp();
    s.settle();
    EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / "waveform_scrollbars.png"));

    ASSERT_TRUE(s.ui.click("Scopes", "RESET ZOOM"));
    EXPECT_FLOAT_EQ(p.zoom, 1);
    EXPECT_FLOAT_EQ(p.panX, 0);
    EXPECT_FLOAT_EQ(p.panY, 0);
}

TEST(ScopePanels, FalseColourInfoLegend) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    // The panel still shows the luma waveform here; INFO appears only once false colour is chosen.
    EXPECT_EQ(s.ui.find("Scopes", "INFO"), nullptr);
    s.chooseKind("Scopes", kScopeFalseColor);
    ASSERT_TRUE(s.ui.click("Scopes", "INFO")) << s.ui.listItems();
    s.ui.step();
    EXPECT_TRUE(s.docked().showLegend);
    EXPECT_TRUE(windowHasItems("##fcInfo0"));
    EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / "false_colour_legend.png"));
    ASSERT_TRUE(s.ui.click("Scopes", "INFO"));
    s.ui.step();
    EXPECT_FALSE(s.docked().showLegend);
    EXPECT_FALSE(windowHasItems("##fcInfo0"));
}

TEST(ScopePanels, ViewMenuEntries) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    ASSERT_TRUE(s.ui.click("", "View")) << s.ui.listItems();
    EXPECT_NE(s.ui.find("", "Split Line"), nullptr);
    EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / "view_menu.png"));
    ASSERT_TRUE(s.ui.click("", "Side by Side"));
    EXPECT_EQ(s.app.grade.compareMode, 1);

    const char* names[6] = {"Luma Waveform", "RGB Waveform", "RGB Parade", "Vectorscope", "Histogram", "False Color"};
    // The kind values in menu order. They can't be replaced by the loop index, as Histogram is
    // fifth in the menu but has the value 0.
    const int kinds[6] = {1, 2, 3, 4, 0, 5};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(s.ui.click("", "View"));
        // New Floating Scope is a submenu that opens on hover, and its entries need a couple of
        // frames before they can be clicked.
        ASSERT_TRUE(s.ui.hover("", "New Floating Scope"));
        s.ui.step(2);
        ASSERT_TRUE(s.ui.click("", names[i])) << names[i] << "\n" << s.ui.listItems();
        // The docked panel plus the i + 1 windows opened so far: 2 after the first pass, 7 after
        // the last.
        ASSERT_EQ(s.app.scopePanels.size(), static_cast<size_t>(i + 2));
        EXPECT_EQ(s.app.scopePanels.back().kind, kinds[i]);
    }
    s.settle();
    EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / "floating_all_kinds.png"));

    ASSERT_TRUE(s.ui.click("", "View"));
    ASSERT_TRUE(s.ui.click("", "Docked Scope Panel"));
    s.ui.step();
    EXPECT_FALSE(s.app.showDockedScopes);
    EXPECT_FLOAT_EQ(s.app.scopeStripHeight, 0);
    EXPECT_FALSE(windowHasItems("Scopes"));

    // Changed while the docked panel is hidden, so that the reset has to restore its zoom and
    // legend as well as show it again.
    s.docked().zoom = 5, s.docked().showLegend = true;
    ASSERT_TRUE(s.ui.click("", "View"));
    ASSERT_TRUE(s.ui.click("", "Reset Scope Layout"));
    s.ui.step();
    EXPECT_EQ(s.app.scopePanels.size(), 1u);
    EXPECT_TRUE(s.app.showDockedScopes);
    EXPECT_FLOAT_EQ(s.docked().zoom, 1);
    EXPECT_FALSE(s.docked().showLegend);
    EXPECT_TRUE(windowHasItems("Scopes"));

    // A new project also goes back to the docked panel alone.
    s.app.addFloatingScope(kScopeHistogram);
    s.app.newProject();
    EXPECT_EQ(s.app.scopePanels.size(), 1u);
}

TEST(ScopePanels, TexturesEqualTheRendererForTheirJobs) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    s.app.addFloatingScope(kScopeVectorscope);
    for (int kind : kKinds) {
        SCOPED_TRACE(scopeKindName(kind));
        s.chooseKind("Scopes", kind);
        for (const ScopePanel& p : s.app.scopePanels) {
            ASSERT_NE(p.texture, 0u);
            // Equal serials mean that the texture belongs to the last posted job, the one
            // expectedPixels renders again. Otherwise the comparison could be with an older image.
            ASSERT_EQ(p.shownSerial, p.serial);
            ASSERT_EQ(p.texWidth, p.postedWidth);
            const auto shown = s.texturePixels(p);
            // The vectors are compared inside EXPECT_TRUE so that a mismatch prints the panel id
            // and not the contents of two images.
            EXPECT_TRUE(shown == s.expectedPixels(p)) << "panel " << p.id;
        }
    }
}

TEST(ScopePanels, FloatingScreenshotsOfEveryKind) {
    Session s;
    ASSERT_TRUE(s.session.started);
    s.openPicture();
    s.app.addFloatingScope(kScopeLumaWaveform);
    s.settle();
    for (int kind : kKinds) {
        s.chooseKind("Scopes", kind);
        // The window is looked up by id on each pass because its visible title follows the kind.
        s.chooseKind(floatingWindow(1), kind);
        EXPECT_EQ(s.app.scopePanels[1].kind, kind);
        EXPECT_TRUE(s.ui.saveScreenshot(reviewFolder() / (std::string("floating_") + kindButton(kind) + ".png")));
    }
}
