// The main loop on the real window: when it sleeps, how main-thread tasks are
// ordered, and how window events reach the program.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

// Records the wait chosen on each iteration (0 = no wait) instead of sleeping.
struct WaitRecorder {
    explicit WaitRecorder(App& app) : app(app) {
        app.idleWait = [this](int ms) { current = ms; };
    }
    std::vector<int> run(int iterations) {
        std::vector<int> waits;
        for (int i = 0; i < iterations; ++i) {
            current = 0;
            app.runIteration();
            waits.push_back(current);
        }
        return waits;
    }
    App& app;
    int current = 0;
};

void pushMouseButton(App& app, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(app.window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
}

ImVec2 centreOf(const ui_log::Item& item) { return {(item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f}; }

// Runs iterations until the loop chooses to sleep. At that moment the window
// must already show what the interface draws: the next iteration, with no new
// input, has nothing new to present.
// The first iteration takes the input out (its wait is what the input ends).
void expectAsleepOnASettledFrame(App& app, WaitRecorder& recorder, const char* what) {
    recorder.run(1);
    int iterations = 0;
    while (recorder.run(1).back() == 0 && iterations < 200) ++iterations;
    ASSERT_LT(iterations, 200) << what << ": the loop never went to sleep";
    EXPECT_TRUE(GImGui->InputEventsQueue.empty()) << what << ": slept with input still waiting";
    const int64_t presented = app.presentedFrames;
    recorder.run(1);
    EXPECT_EQ(app.presentedFrames, presented) << what << ": slept while the window showed a stale frame";
}

void pushUserEvent() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

// The waits of `iterations` iterations that start right after an event: none
// for the first seven quiet ones, 50 ms from the 8th, 250 ms from the 62nd.
std::vector<int> expectedWaitsAfterEvent(int iterations) {
    std::vector<int> w;
    for (int i = 0; i < iterations; ++i) {
        const int quietBefore = i - 1;  // the first iteration takes the event out
        w.push_back(i == 0 || quietBefore <= 6 ? 0 : quietBefore > 60 ? 250 : 50);
    }
    return w;
}

}  // namespace

TEST(MainLoop, IdleWaitFollowsTheCountOfQuietIterations) {
    AppSession session;
    ASSERT_TRUE(session.started);
    WaitRecorder recorder(session.app);
    recorder.run(40);  // let the window's start-up events pass

    pushUserEvent();
    auto waits = recorder.run(70);
    waits[0] = 0;  // the first iteration may still wait: the event is what wakes it
    EXPECT_EQ(waits, expectedWaitsAfterEvent(70));
    EXPECT_EQ(waits[8], 50) << "quiet iteration 8 is the first to wait";
    EXPECT_EQ(waits[62], 250) << "quiet iteration 62 is the first to wait long";

    // Any event resets the count.
    pushUserEvent();
    waits = recorder.run(10);
    waits[0] = 0;
    EXPECT_EQ(waits, expectedWaitsAfterEvent(10));
}

TEST(MainLoop, PendingWorkKeepsTheLoopAwake) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver driver(app);
    WaitRecorder recorder(app);
    recorder.run(80);
    ASSERT_EQ(recorder.run(1).back(), 250) << "the loop has gone to sleep";

    // A task that posts itself again for 20 iterations.
    int remaining = 20;
    std::function<void()> again = [&] {
        if (--remaining > 0) app.post(again);
    };
    app.post(again);
    const auto withTasks = recorder.run(20);
    EXPECT_EQ(withTasks, std::vector<int>(20, 0));
    EXPECT_EQ(remaining, 0);

    // A mouse button held down over an empty area.
    recorder.run(80);
    driver.mouseDown(0);
    EXPECT_EQ(recorder.run(30), std::vector<int>(30, 0));
    driver.mouseUp(0);
    recorder.run(80);
    EXPECT_EQ(recorder.run(1).back(), 250);

    // An undo snapshot still to be taken: the next iteration runs at once and takes it.
    const size_t states = app.undoHistory.size();
    app.undoPending = true;
    EXPECT_EQ(recorder.run(1), std::vector<int>(1, 0));
    EXPECT_FALSE(app.undoPending);
    EXPECT_EQ(app.undoHistory.size(), states + 1);
}

// An awake loop with nothing new to show (here a mouse button held over an
// empty area; a picture loading is the same) presents nothing and is paced to
// 60 iterations a second instead of spinning: a load on the machine can only
// make the iterations slower, so the lower bound holds.
TEST(MainLoop, AwakeIterationsWithNothingNewArePaced) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver driver(app);
    WaitRecorder recorder(app);
    recorder.run(80);
    driver.mouseDown(0);
    recorder.run(10);  // the press and the frames it takes to settle
    const int64_t presented = app.presentedFrames;
    const uint64_t start = SDL_GetTicks64();
    EXPECT_EQ(recorder.run(30), std::vector<int>(30, 0)) << "held button: awake";
    const uint64_t elapsed = SDL_GetTicks64() - start;
    EXPECT_EQ(app.presentedFrames, presented);
    EXPECT_GE(elapsed, 30u * 16u) << "30 awake iterations in " << elapsed << " ms";
    driver.mouseUp(0);
}

TEST(MainLoop, TasksRunInOrderAndTasksPostedByTasksWaitForTheNextIteration) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    std::vector<std::string> log;
    app.beforeInterfaceFrame = [&] { log.push_back("frame"); };
    app.post([&] {
        log.push_back("a");
        app.post([&] { log.push_back("c"); });
    });
    app.post([&] { log.push_back("b"); });
    app.runIteration();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "frame"}));
    EXPECT_EQ(app.mainThreadTasks.size(), 1u);
    app.runIteration();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "frame", "c", "frame"}));
    EXPECT_TRUE(app.mainThreadTasks.empty());
}

TEST(MainLoop, DroppedFileReachesOpenFile) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    struct Drop {
        const char* path;
        const char* status;
    };
    const Drop drops[] = {
        {"/home/me/notes/Report.DOCX", "Unsupported file: Report.docx"},
        {"/home/me/docs/notes", "Unsupported file: notes."},
        {"/home/me/Ünïcödé bild.xyz", "Unsupported file: Ünïcödé bild.xyz"},
    };
    for (const auto& d : drops) {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(d.path);
        e.drop.windowID = SDL_GetWindowID(app.window);
        SDL_PushEvent(&e);
        app.runIteration();
        EXPECT_EQ(app.statusText, d.status) << d.path;
    }
    EXPECT_TRUE(app.running);
}

TEST(MainLoop, QuitOrClosingTheMainWindowEndsTheLoop) {
    struct Ending {
        const char* name;
        bool mainWindow;
        bool quit;
        bool ends;
    };
    for (const Ending c : {Ending{"quit event", true, true, true}, Ending{"close of the main window", true, false, true},
                           Ending{"close of another window", false, false, false}}) {
        AppSession session;
        ASSERT_TRUE(session.started);
        App& app = session.app;
        SDL_Event e{};
        if (c.quit) {
            e.type = SDL_QUIT;
        } else {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = c.mainWindow ? SDL_GetWindowID(app.window) : SDL_GetWindowID(app.window) + 1000;
        }
        SDL_PushEvent(&e);
        int frames = 0;
        app.beforeInterfaceFrame = [&] { ++frames; };
        app.runIteration();
        EXPECT_EQ(app.running, !c.ends) << c.name;
        EXPECT_EQ(frames, 1) << c.name << ": the iteration still completes";
        if (c.ends) {
            app.run();  // returns at once
            EXPECT_EQ(frames, 1);
        }
    }
}

TEST(MainLoop, QuietFramesThatChangeNothingAreNotDrawnAgain) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    WaitRecorder recorder(app);
    recorder.run(40);
    const int64_t settled = app.presentedFrames;
    recorder.run(20);
    EXPECT_EQ(app.presentedFrames, settled) << "nothing changed, nothing drawn";

    app.statusText = "Exported: frame";  // the interface looks different
    recorder.run(1);
    EXPECT_EQ(app.presentedFrames, settled + 1);
    recorder.run(5);
    EXPECT_EQ(app.presentedFrames, settled + 1);

    pushUserEvent();  // any event draws the frame again
    recorder.run(1);
    EXPECT_EQ(app.presentedFrames, settled + 2);

    app.post([] {});  // so does a main-thread task
    recorder.run(1);
    EXPECT_EQ(app.presentedFrames, settled + 3);
}

TEST(MainLoop, NeverSleepsWhileTheInterfaceIsStillSettling) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    int toggles = 0;
    bool ticked = false;
    app.extraInterface = [&] {
        ImGui::SetNextWindowPos({600, 300});
        ImGui::Begin("Settle probe");
        if (ImGui::Checkbox("Tick", &ticked)) ++toggles;
        ImGui::End();
    };
    UiDriver driver(app);
    driver.step(3);
    const ui_log::Item* tick = driver.find("Settle probe", "Tick");
    ASSERT_NE(tick, nullptr) << driver.listItems();
    driver.moveTo(centreOf(*tick));
    WaitRecorder recorder(app);
    recorder.run(80);

    // Six quick clicks that arrive together: the interface takes them one
    // press or release a frame, and the loop stays awake until all are in.
    for (int i = 0; i < 6; ++i) {
        pushMouseButton(app, true);
        pushMouseButton(app, false);
    }
    std::vector<int> togglesAtEachWait;
    recorder.run(1);  // takes the clicks out; its wait is what they end
    for (int i = 0; i < 40; ++i)
        if (recorder.run(1).back() > 0) togglesAtEachWait.push_back(toggles);
    ASSERT_FALSE(togglesAtEachWait.empty());
    EXPECT_EQ(togglesAtEachWait.front(), 6) << "the loop slept with clicks still waiting";
    EXPECT_EQ(toggles, 6);
    EXPECT_FALSE(ticked);
    app.extraInterface = nullptr;
}

TEST(MainLoop, MenusOnScreenBeforeTheLoopSleepsWithNoPicture) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    ASSERT_FALSE(app.pictureLoaded());
    UiDriver driver(app);
    app.beforeInterfaceFrame = nullptr;  // real pointer events only, as a user gives them
    driver.step(3);
    const ui_log::Item* file = driver.find("##MainMenuBar", "File");
    const ui_log::Item* edit = driver.find("##MainMenuBar", "Edit");
    ASSERT_TRUE(file && edit) << driver.listItems();
    const ImVec2 filePoint = centreOf(*file), editPoint = centreOf(*edit);
    WaitRecorder recorder(app);
    recorder.run(80);

    // The X server moves the pointer and reports it as a motion event.
    const auto movePointer = [&](ImVec2 p) {
        SDL_WarpMouseInWindow(app.window, int(p.x), int(p.y));
        for (int i = 0; i < 500; ++i) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) > 0) return;
            SDL_Delay(2);
        }
        ADD_FAILURE() << "no motion event for the moved pointer";
    };
    movePointer(filePoint);
    expectAsleepOnASettledFrame(app, recorder, "pointer on File");
    pushMouseButton(app, true);
    pushMouseButton(app, false);
    expectAsleepOnASettledFrame(app, recorder, "File opened");
    EXPECT_NE(driver.find("", "Import Image..."), nullptr) << driver.listItems();

    movePointer(editPoint);
    expectAsleepOnASettledFrame(app, recorder, "from File to Edit");
    EXPECT_NE(driver.find("", "Undo"), nullptr) << driver.listItems();
    EXPECT_EQ(driver.find("", "Import Image..."), nullptr) << "the File menu is still shown";

    movePointer(filePoint);
    expectAsleepOnASettledFrame(app, recorder, "back to File");
    const ui_log::Item* stack = driver.find("", "Multi-Exposure");
    ASSERT_NE(stack, nullptr) << driver.listItems();
    movePointer(centreOf(*stack));
    expectAsleepOnASettledFrame(app, recorder, "into the submenu");
    EXPECT_NE(driver.find("", "Add Images to Stack..."), nullptr) << driver.listItems();
}

// While the window has the keyboard focus, the interface library's back end
// reads the pointer itself every frame, so a move can reach the menus in an
// iteration that found no event. The popup it opens shows a frame later; the
// loop must not sleep in between.
TEST(MainLoop, MenuOpenedByAPolledPointerIsShownBeforeTheLoopSleeps) {
    AppSession session;
    ASSERT_TRUE(session.started);
    App& app = session.app;
    UiDriver driver(app);
    driver.step(3);
    const ui_log::Item* file = driver.find("##MainMenuBar", "File");
    const ui_log::Item* edit = driver.find("##MainMenuBar", "Edit");
    ASSERT_TRUE(file && edit) << driver.listItems();
    const ImVec2 editPoint = centreOf(*edit);
    ASSERT_TRUE(driver.click("##MainMenuBar", "File"));
    WaitRecorder recorder(app);
    recorder.run(80);
    ASSERT_EQ(recorder.run(1).back(), 250) << "the loop has gone to sleep";
    ASSERT_NE(driver.find("", "Import Image..."), nullptr) << driver.listItems();

    driver.mouse = editPoint;  // no event: the pointer is read in the next frame
    recorder.run(1);  // reads the pointer; Edit opens, its popup not shown yet
    for (int i = 0; i < 3; ++i) {
        const bool shown = driver.find("", "Undo") != nullptr;  // in the frame on screen
        if (recorder.run(1).back() > 0) {
            EXPECT_TRUE(shown) << "slept before the Edit menu was shown";
        }
    }
    EXPECT_NE(driver.find("", "Undo"), nullptr) << driver.listItems();
}
