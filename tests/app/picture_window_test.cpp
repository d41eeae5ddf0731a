// A picture dropped on the real window: the main loop keeps running while it
// loads, picks the result up and names the picture in the window title.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "tests/grade/photo_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;

TEST(PictureWindow, DroppedPictureLoadsAndNamesTheWindow) {
    test_support::TempFolder folder;
    const auto path = folder.file("Harbour at dusk.png");
    test_support::writeFile(path, photo_fixture::png(40, 30, 3, photo_fixture::flatRgb(40, 30, 5, 6, 7)));
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    int waitsWhileLoading = 0;
    app.idleWait = [&](int) { waitsWhileLoading += app.loader.busy; };
    // Let the loop go quiet first, so it would sleep if nothing were pending.
    for (int i = 0; i < 10; ++i) app.runIteration();

    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path.c_str());
    e.drop.windowID = SDL_GetWindowID(app.window);
    SDL_PushEvent(&e);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        app.runIteration();
    } while ((app.loader.busy || app.statusText.rfind("Loading", 0) == 0) && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(app.statusText, "Harbour at dusk  40x30");
    EXPECT_STREQ(SDL_GetWindowTitle(app.window), "Korvane - Harbour at dusk");
    EXPECT_EQ(app.imagePath, path.string());
    EXPECT_EQ(waitsWhileLoading, 0);
    EXPECT_EQ(app.pipeline.sourceWidth, 40);  // the picture reached the Pipeline
    EXPECT_EQ(app.pipeline.sourceHeight, 30);
}
