// The file-dialog layer: the argument lists it hands the dialog tools, how it
// reads their answers, what it says without a tool or a display, and the real
// zenity driven through the X server's test extension.
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "tests/support/temp_folder.h"

using namespace file_dialog;

namespace {

// Sets an environment variable, or removes it when the value is null, for the length of a scope.
// The destructor puts the old state back, and had tells a variable that was unset from one that
// was set to an empty text.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not outlive setenv. The comma puts both assignments under the if.
        if (const char* old = std::getenv(name)) saved = old, had = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had) setenv(name.c_str(), saved.c_str(), 1);
        else unsetenv(name.c_str());
    }

private:
    std::string name, saved;
    bool had = false;
};

// A label and its extensions, separated by commas and written without dots.
const std::vector<Filter> kFilters = {{"Images", "jpg,png"}, {"LUT", "cube"}};

// Extensions are listed in lower and upper case, since the patterns are matched by case. A start
// folder gets a closing slash, so "/pics" becomes "/pics/" and the dialog opens inside it. With
// neither folder nor name the --filename flag is left out, and a folder dialog drops the filters.
TEST(FileDialogArguments, ZenityGetsOneFlagSetPerKind) {
    EXPECT_EQ(dialogArguments(Tool::kZenity, Kind::kOpen, kFilters, "", ""),
              (std::vector<std::string>{"zenity", "--file-selection", "--file-filter=Images | *.jpg *.JPG *.png *.PNG",
                                        "--file-filter=LUT | *.cube *.CUBE"}));
    // Zenity joins several paths with a bar by default, and a file name may hold one. A line break
    // as separator keeps such names whole.
    EXPECT_EQ(dialogArguments(Tool::kZenity, Kind::kOpenMany, {}, "/pics", ""),
              (std::vector<std::string>{"zenity", "--file-selection", "--multiple", "--separator=\n",
                                        "--filename=/pics/"}));
    EXPECT_EQ(dialogArguments(Tool::kZenity, Kind::kSave, {{"PNG", "png"}}, "", "beach_grade.png"),
              (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                        "--filename=beach_grade.png", "--file-filter=PNG | *.png *.PNG"}));
    EXPECT_EQ(dialogArguments(Tool::kZenity, Kind::kSave, {}, "/out", "a.oxproj"),
              (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                        "--filename=/out/a.oxproj"}));
    EXPECT_EQ(dialogArguments(Tool::kZenity, Kind::kFolder, kFilters, "", ""),
              (std::vector<std::string>{"zenity", "--file-selection", "--directory"}));
}

// kdialog takes the start place by position, so "." fills it when there is no folder. The filters
// share one argument, a line for each with the patterns before the label, and without filters that
// argument is absent.
TEST(FileDialogArguments, KdialogGetsPatternLines) {
    EXPECT_EQ(dialogArguments(Tool::kKdialog, Kind::kOpenMany, kFilters, "", ""),
              (std::vector<std::string>{"kdialog", "--getopenfilename", ".", "--multiple", "--separate-output",
                                        "*.jpg *.JPG *.png *.PNG|Images\n*.cube *.CUBE|LUT"}));
    EXPECT_EQ(dialogArguments(Tool::kKdialog, Kind::kSave, {}, "/out", "x.oxproj"),
              (std::vector<std::string>{"kdialog", "--getsavefilename", "/out/x.oxproj"}));
    EXPECT_EQ(dialogArguments(Tool::kKdialog, Kind::kFolder, {}, "", ""),
              (std::vector<std::string>{"kdialog", "--getexistingdirectory", "."}));
}

// Paths are split at line breaks alone. The break that ends the output adds no empty path, and an
// output of just a break means no path at all.
TEST(FileDialogOutput, PathsKeepTheirSpacesAndBars) {
    EXPECT_EQ(parseOutput(Tool::kZenity, Kind::kOpen, "/a b/c|d.png\n"), (std::vector<std::string>{"/a b/c|d.png"}));
    EXPECT_EQ(parseOutput(Tool::kZenity, Kind::kOpenMany, "/x/1.png\n/x/2 two.png\n"),
              (std::vector<std::string>{"/x/1.png", "/x/2 two.png"}));
    EXPECT_TRUE(parseOutput(Tool::kZenity, Kind::kSave, "\n").empty());
}

TEST(FileDialogAvailability, NoDisplayOrNoToolIsSaid) {
    {
        // The inner block restores both variables before the second half sets its own.
        ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
        const Result r = openFile(kFilters);
        EXPECT_EQ(r.outcome, Result::Outcome::kUnavailable);
        EXPECT_EQ(r.error, "No file dialog: no display to show it on");
    }
    // With an empty folder as the whole PATH no tool can be found. The display is set so that the
    // missing tool, not the missing display, is what gets reported.
    test_support::TempFolder empty;
    ScopedEnv display("DISPLAY", ":99"), path("PATH", empty.path().c_str());
    const Result r = saveFile({}, "", "x.oxproj");
    EXPECT_EQ(r.outcome, Result::Outcome::kUnavailable);
    EXPECT_EQ(r.error, "No file dialog: install zenity (or kdialog)");
}

TEST(FileDialogAvailability, KdialogIsUsedWhereZenityIsMissing) {
    test_support::TempFolder bin;
    const auto script = bin.file("kdialog");
    test_support::writeTextFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$0.args\"\necho /picked/one.cube\n");
    // Without the execute permission the script could not be started as a tool.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ScopedEnv display("DISPLAY", ":99"), path("PATH", bin.path().c_str());
    const Result r = openFile(kFilters);
    ASSERT_TRUE(r.chosen());
    EXPECT_EQ(r.paths, (std::vector<std::string>{"/picked/one.cube"}));
    const auto args = test_support::readFile(bin.file("kdialog.args"));
    EXPECT_EQ(std::string(args.begin(), args.end()), "--getopenfilename\n");
}

// ---- the real zenity on the test's X server ----

// Key presses through the X test extension, loaded at run time.
class XKeys {
public:
    // Loading the libraries by hand lets the test program start on machines without them. If a
    // library or a function is missing, display stays null and ready() is false.
    XKeys() {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst) return;
        openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
        stringToKeysym = reinterpret_cast<unsigned long (*)(const char*)>(dlsym(x11, "XStringToKeysym"));
        keysymToKeycode = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11, "XKeysymToKeycode"));
        flush = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFlush"));
        fakeKey = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeKeyEvent"));
        fakeMotion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst, "XTestFakeMotionEvent"));
        // The display is opened last, after all the functions are found, so a display that is not
        // null also means that the pointers can be called.
        if (openDisplay && closeDisplay && stringToKeysym && keysymToKeycode && flush && fakeKey && fakeMotion)
            display = openDisplay(nullptr);
    }
    // The connection is closed first, as closeDisplay lives in the library unloaded last.
    ~XKeys() {
        if (display) closeDisplay(display);
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
    }
    // The methods below do not check their pointers, so they may be called only when this is true.
    bool ready() const { return display != nullptr; }
    // Without a window manager the keyboard follows the pointer.
    void pointTo(int x, int y) {
        // Screen -1 is the one the pointer is on now, and the final 0 asks for no delay.
        fakeMotion(display, -1, x, y, 0);
        flush(display);
    }
    // Names such as "Return" become a keysym and then the key code of the current layout. In
    // fakeKey 1 presses and 0 releases, and Shift is held around the key.
    void key(const char* keysymName, bool shift = false) {
        const unsigned shiftCode = keysymToKeycode(display, stringToKeysym("Shift_L"));
        const unsigned code = keysymToKeycode(display, stringToKeysym(keysymName));
        if (shift) fakeKey(display, shiftCode, 1, 0);
        fakeKey(display, code, 1, 0);
        fakeKey(display, code, 0, 0);
        if (shift) fakeKey(display, shiftCode, 0, 0);
        // Xlib gathers requests in a buffer, so without the flush the keys might not reach the
        // server yet. The pause after it gives the dialog time to handle them.
        flush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // A capital is sent as its small letter with Shift, so 'Q' is q plus Shift. Characters outside
    // these groups are skipped, so a path typed here must keep to letters, digits, slash, period,
    // underscore and minus.
    void type(const std::string& text) {
        for (char c : text) {
            if (c == '/') key("slash");
            else if (c == '.') key("period");
            else if (c == '_') key("underscore", true);
            else if (c == '-') key("minus");
            else if (c >= 'a' && c <= 'z') key(std::string(1, c).c_str());
            else if (c >= 'A' && c <= 'Z') key(std::string(1, static_cast<char>(c - 'A' + 'a')).c_str(), true);
            else if (c >= '0' && c <= '9') key(std::string(1, c).c_str());
        }
    }

private:
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    unsigned long (*stringToKeysym)(const char*) = nullptr;
    unsigned char (*keysymToKeycode)(void*, unsigned long) = nullptr;
    int (*flush)(void*) = nullptr;
    int (*fakeKey)(void*, unsigned, int, unsigned long) = nullptr;
    int (*fakeMotion)(void*, int, int, int, unsigned long) = nullptr;
};

class RealZenity : public ::testing::Test {
protected:
    // A machine without a dialog tool, a display or the test extension skips these tests instead
    // of failing them.
    void SetUp() override {
        if (!unavailableReason().empty()) GTEST_SKIP() << unavailableReason();
        if (!keys.ready()) GTEST_SKIP() << "no X test extension";
    }
    // Waits for the dialog window to take the keyboard, then sends the keys.
    Result drive(std::function<Result()> dialog, const std::function<void(XKeys&)>& input) {
        // The dialog call blocks until it is answered, so it runs on a thread of its own while
        // this one sends the keys. Without the async policy it might not start before get().
        auto answer = std::async(std::launch::async, std::move(dialog));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        // Keys sent before the window is ready are lost, so the whole input is repeated until an
        // answer comes, up to 20 times with 1.5 seconds between. The input must therefore be able
        // to start over from a half-filled dialog.
        for (int attempt = 0; attempt < 20; ++attempt) {
            input(keys);
            if (answer.wait_for(std::chrono::milliseconds(1500)) == std::future_status::ready) break;
        }
        // If no attempt was answered, this still waits for the dialog to end.
        return answer.get();
    }
    XKeys keys;
    test_support::TempFolder folder;
};

TEST_F(RealZenity, TypedPathIsReturnedAndCancelReturnsNothing) {
    const std::string target = folder.path().string() + "/typed_answer.oxproj";
    // Save: typing replaces the suggested name; the folder exists, the file does not.
    const Result saved = drive([&] { return saveFile({{"Korvane Project", "oxproj"}}, "", "x.oxproj"); },
                               [&](XKeys& k) {
                                   k.pointTo(60, 60);
                                   // Select the suggested name and type the full path over it.
                                   k.key("Home");
                                   // Shift+End selects from the start to the end of the name. This
                                   // also clears what an earlier attempt typed, which would
                                   // otherwise stay in front of the path.
                                   k.key("End", true);
                                   k.type(target);
                                   k.key("Return");
                               });
    ASSERT_EQ(saved.outcome, Result::Outcome::kChosen) << saved.error;
    EXPECT_EQ(saved.paths, (std::vector<std::string>{target}));

    // A cancelled dialog is an outcome of its own, apart from one that could not be shown, and it
    // carries no paths.
    const Result cancelled = drive([] { return openFile({{"Korvane Project", "oxproj"}}); },
                                   [](XKeys& k) {
                                       k.pointTo(60, 60);
                                       k.key("Escape");
                                   });
    EXPECT_EQ(cancelled.outcome, Result::Outcome::kCancelled);
    EXPECT_TRUE(cancelled.paths.empty());
}

TEST_F(RealZenity, FolderDialogChoosesTheFolderItOpensIn) {
    const std::string target = folder.path().string() + "/chosen_folder";
    // The folder must exist before the dialog can open in it.
    std::filesystem::create_directories(target);
    // Opened inside the folder, the dialog's default action chooses it.
    const Result picked = drive([&] { return pickFolder(target); },
                                [&](XKeys& k) {
                                    k.pointTo(60, 60);
                                    k.key("Return");
                                });
    ASSERT_EQ(picked.outcome, Result::Outcome::kChosen) << picked.error;
    // The answer is the folder's path as it was given, with no slash at the end.
    EXPECT_EQ(picked.paths, (std::vector<std::string>{target}));
}

}  // namespace
