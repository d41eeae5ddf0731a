// The real program window under X: size, title, fonts, theme and the state
// start-up leaves behind.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "app/font_search.h"
#include "app/window_rules.h"
#include "imgui.h"
#include "stb_image.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

namespace fs = std::filesystem;
using test_support::ScopedWorkingFolder;
using test_support::TempFolder;
using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

// SDL's usable area leaves out space the desktop reserves, such as panels. The video subsystem
// must be running, so call this only after a session has started.
std::pair<int, int> usableDisplay() {
    SDL_Rect r{0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(0, &r);
    return {r.w, r.h};
}

}  // namespace

// Run on X servers of several screen sizes (see CMakeLists.txt).
TEST(AppWindow, SizeFollowsTheDisplay) {
    testing::internal::CaptureStdout();
    // The session is constructed between the two capture calls, so `out` holds the start-up
    // messages and nothing printed later. It stays alive afterwards because the window is still
    // measured below.
    std::optional<AppSession> session(std::in_place);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(session->started);
    const auto [usableW, usableH] = usableDisplay();

    // Known screens and the window they get; the resize line appears only when
    // the first size does not fit.
    const std::map<std::pair<int, int>, std::pair<WindowSize, bool>> known = {
        {{1920, 1080}, {{1600, 900}, false}},
        {{2560, 1440}, {{1600, 900}, false}},
        {{1000, 700}, {{992, 692}, false}},
        {{700, 500}, {{800, 600}, true}},
    };
    int w = 0, h = 0;
    SDL_GetWindowSize(session->app.window, &w, &h);
    // The lookup needs an exact match, so a new screen size in the test setup also needs a row in
    // the table. A 1000x700 display expects 992x692, eight less each way, while 700x500 expects
    // 800x600, larger than the display, together with the resize line.
    const auto it = known.find({usableW, usableH});
    ASSERT_NE(it, known.end()) << "no expectation for a display of " << usableW << "x" << usableH;
    EXPECT_EQ((WindowSize{w, h}), it->second.first) << "display " << usableW << "x" << usableH;
    const bool resized = out.find("Window resized to fit display: 800x600 logical\n") != std::string::npos;
    EXPECT_EQ(resized, it->second.second) << out;
    EXPECT_NE(out.find("DPI scale: 1.00 ("), std::string::npos) << out;
    EXPECT_NE(out.find("OpenGL "), std::string::npos) << out;
}

TEST(AppWindow, StartsTitledWithThemeTargetsAndCursors) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    EXPECT_STREQ(SDL_GetWindowTitle(app.window), "Korvane");
    EXPECT_FLOAT_EQ(app.dpiScale, 1.0f);
    // No frame has been stepped yet, so these are the values start-up itself leaves; the targets
    // are still one pixel in size.
    EXPECT_EQ(app.targetWidth, 1);
    EXPECT_EQ(app.targetHeight, 1);
    // OpenGL reserves the name 0 for "no object", so a nonzero name shows that one was created.
    EXPECT_NE(app.ungradedFbo, 0u);
    EXPECT_NE(app.gradedTex, 0u);
    EXPECT_NE(app.crosshairCursor, nullptr);
    EXPECT_NE(app.eyedropperCursor, nullptr);
    EXPECT_NE(app.blendProgram, 0u);
    EXPECT_NE(app.transformProgram, 0u);
    // A uniform location of 0 is valid and -1 means not found, hence the comparison with 0 instead
    // of a test for nonzero.
    EXPECT_GE(app.xfInvRSLoc, 0);
    EXPECT_GE(app.blendAlphaLoc, 0);
    EXPECT_FALSE(app.viewportsEnabled);
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr) << "no window layout is kept between runs";

    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.FramePadding.x, 8);
    EXPECT_EQ(style.FramePadding.y, 5);
    EXPECT_EQ(style.ScrollbarSize, 4);
    // ImGui keeps colour channels as floats from 0 to 1, so the 8-bit value 244 is compared as
    // about 0.957.
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Text].x, 244 / 255.0f);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_TabActive].x, 38 / 255.0f);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_ResizeGripActive].w, 150 / 255.0f);

    // The menu bar is drawn in grey 22 with the status line at its right end.
    app.statusText = "Unsupported file: probe.xyz";
    UiDriver driver(app);
    // The status text is set before these frames, so the screenshot taken afterwards can show it.
    driver.step(3);
    EXPECT_GT(app.menuBarHeight, 10.0f);
    TempFolder t;
    const fs::path shot = t.file("window.png");
    ASSERT_TRUE(driver.saveScreenshot(shot));
    int w = 0, h = 0, n = 0;
    // The 4 makes stb_image deliver RGBA whatever the file contains; `n` receives the file's own
    // channel count. The pixel lookup below relies on those four bytes per pixel.
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // This size needs a display large enough for the full window, such as the 1920x1080 row of the
    // size test.
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 900);
    // Rows are stored top to bottom without padding. At a width of 1600, pixel (40, 4) starts at
    // byte (4 * 1600 + 40) * 4 = 25760.
    const auto pixel = [&](int x, int y) { return px + (y * w + x) * 4; };
    EXPECT_EQ(pixel(40, 4)[0], 22);
    EXPECT_EQ(pixel(40, 4)[1], 22);
    // Text pixels lighter than the bar near its right end (the status line) and
    // at its left (the menu titles).
    int lightRight = 0, lightLeft = 0;
    // Each comparison adds 0 or 1, so the sums count pixels. The limit of 60 lies well above the
    // bar's grey 22, so plain background adds nothing. With a width of 1600 the right strip covers
    // columns 1300 to 1583.
    for (int y = 0; y < static_cast<int>(app.menuBarHeight); ++y) {
        for (int x = w - 300; x < w - 16; ++x) lightRight += pixel(x, y)[0] > 60;
        for (int x = 0; x < 300; ++x) lightLeft += pixel(x, y)[0] > 60;
    }
    EXPECT_GT(lightRight, 20);
    EXPECT_GT(lightLeft, 20);
    EXPECT_EQ(pixel(800, 600)[0], 0) << "below the bar the cleared black shows";
    stbi_image_free(px);
}

TEST(AppWindow, InterfaceFontsComeFromTheAssetsFolder) {
    TempFolder t;
    // The fonts are copied before the working folder changes and the session starts, because
    // start-up looks for them below the current folder.
    for (const char* font : {kUiFontFile, kMonoFontFile})
        fs::copy_file(fs::path(OXTALINE_FONTS_DIR) / font, t.file(std::string("assets/fonts/") + font));
    ScopedWorkingFolder cwd(t.path());
    testing::internal::CaptureStderr();
    AppSession session;
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(session.started);
    EXPECT_EQ(err.find("not found"), std::string::npos) << err;
    ASSERT_NE(session.app.uiFont, nullptr);
    // The debug name carries both file and pixel size, so one comparison checks that the right
    // font was loaded at the right size.
    EXPECT_STREQ(session.app.uiFont->GetDebugName(), "IBMPlexSans-Regular.ttf, 14px");
    ASSERT_NE(session.app.monoFont, nullptr);
    EXPECT_STREQ(session.app.monoFont->GetDebugName(), "IBMPlexMono-Regular.ttf, 12px");
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f);
}

TEST(AppWindow, BuiltInFontWhenNoFontFileIsFound) {
    TempFolder t;
    // The new folder is empty, so no assets/fonts lies below the working folder when the session
    // starts.
    ScopedWorkingFolder cwd(t.path());
    testing::internal::CaptureStderr();
    AppSession session;
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(session.started);
    const auto first = err.find(kUiFontMissingMessage);
    EXPECT_NE(first, std::string::npos) << err;
    // The second search begins one character after the first match, so it finds only a repeat. If
    // the message was missing, `npos + 1` wraps to 0 and this check passes, leaving the failure to
    // the one above.
    EXPECT_EQ(err.find(kUiFontMissingMessage, first + 1), std::string::npos) << "said once: " << err;
    ASSERT_NE(session.app.uiFont, nullptr);
    EXPECT_NE(std::string(session.app.uiFont->GetDebugName()).find("ProggyClean"), std::string::npos)
        << session.app.uiFont->GetDebugName();
    // Both pointers must name the same font: the monospaced one has no separate fallback.
    EXPECT_EQ(session.app.monoFont, session.app.uiFont);
    // The window still draws frames with the built-in font.
    UiDriver driver(session.app);
    driver.step(2);
    EXPECT_TRUE(session.app.running);
}
