// The main loop on the real window: when it sleeps, how main-thread tasks are
// ordered, and how window events reach the program.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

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
        {"/tmp/notes/Report.DOCX", "Unsupported file: Report.docx"},
        {"/home/me/docs/notes", "Unsupported file: notes."},
        {"/tmp/Ünïcödé bild.xyz", "Unsupported file: Ünïcödé bild.xyz"},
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
