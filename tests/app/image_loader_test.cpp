// Opening files through the App: the dispatch by extension, the loader thread
// with its status texts, the RAW working copy, the early preview, cancelling,
// and one load replacing another. The App runs without a window here.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "grade/base64.h"
#include "platform/thread_start.h"
#include "tests/grade/photo_fixture.h"
#include "tests/support/temp_folder.h"

namespace pf = photo_fixture;
using pf::Bytes;
using test_support::TempFolder;
namespace fs = std::filesystem;

namespace {

const std::string kCr2 = OXTALINE_TEST_RAW;
// The RAW picture is optional: tests that need it skip themselves when its path is empty or the
// file is absent.
bool haveCr2() { return !kCr2.empty() && fs::exists(kCr2); }

// Writes the bytes into the test's folder and returns the path as the string that the App's calls
// take.
std::string saved(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const auto path = folder.file(name);
    test_support::writeFile(path, bytes);
    return path.string();
}

// The default size is what the tests expect in the status line: 6 by 4 shows as "6x4".
std::string pngFile(const TempFolder& folder, const std::string& name, int w = 6, int h = 4) {
    return saved(folder, name, pf::png(w, h, 3, pf::flatRgb(w, h, 10, 20, 30)));
}

// Polls like the main loop does, once a millisecond, until the loader is idle.
int pollUntilIdle(App& app, double seconds = 60) {
    // Counts the polls that delivered something, so a test can demand exactly one delivery.
    int deliveries = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The deadline turns a stuck load into a failed check instead of a test that never ends.
    while (app.loader.busy && std::chrono::steady_clock::now() < end) {
        if (app.pollImageLoader()) ++deliveries;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This check doesn't stop the test: the count is returned and the caller's own checks still
    // run.
    EXPECT_FALSE(app.loader.busy) << "the load did not finish";
    return deliveries;
}

// Marks the RAW choice as remembered, so openFile starts loading without the dialog; `copy`
// decides between a working copy and the original.
void useWorkingCopies(App& app, bool copy) {
    app.rememberRawChoice = true;
    app.rawChoiceCopy = copy;
}

// Waits until the RAW file is open and its preview delivered: LibRaw is then
// about to unpack and develop it.
void waitForPreview(App& app) {
    while (!app.loader.result->previewFresh.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(OpenFile, PicturesLoadOnTheLoaderThread) {
    TempFolder folder;
    App app;
    const std::string path = pngFile(folder, "holiday.png", 6, 4);
    app.openFile(path);
    // Set by openFile itself, before the first poll. The extension is left out of the name.
    EXPECT_EQ(app.statusText, "Loading holiday...");
    EXPECT_TRUE(app.loader.busy);
    pollUntilIdle(app);
    EXPECT_EQ(app.statusText, "holiday  6x4");
    EXPECT_EQ(app.imagePath, path);
    EXPECT_TRUE(app.modified);
    EXPECT_EQ(app.depthKey, "?");
    EXPECT_FALSE(app.sourceIsPreview);
    EXPECT_FALSE(app.pollImageLoader());  // nothing more arrives

    // The picture of a project being opened is not an unsaved change.
    app.modified = false;
    // An empty answer means the load was accepted. The flag checked next is what keeps the
    // delivery from marking the project as modified.
    EXPECT_EQ(app.openProjectPicture(pngFile(folder, "project.png")), "");
    EXPECT_TRUE(app.loadingProjectPicture);
    pollUntilIdle(app);
    EXPECT_FALSE(app.modified);
    EXPECT_FALSE(app.loadingProjectPicture);

    // A picture opened while the project's loads takes its place, and is no project's.
    EXPECT_EQ(app.openProjectPicture(pngFile(folder, "project.png")), "");
    app.openFile(pngFile(folder, "other.png"));
    // The flag must be cleared as soon as the new load starts; left until delivery, it would make
    // other.png count as the project's picture.
    EXPECT_FALSE(app.loadingProjectPicture);
    pollUntilIdle(app);
    EXPECT_EQ(app.imagePath, folder.file("other.png").string());
    EXPECT_TRUE(app.modified);
}

TEST(OpenFile, DispatchByExtension) {
    TempFolder folder;
    App app;
    // Neither this file nor clip.webm.txt exists, yet the status speaks of an unsupported file:
    // the extension is judged before the file is looked for.
    app.openFile(folder.file("notes").string());
    EXPECT_EQ(app.statusText, "Unsupported file: notes.");
    // Just the last extension counts, so the ".webm" in the middle doesn't make this a video.
    app.openFile(folder.file("clip.webm.txt").string());
    EXPECT_EQ(app.statusText, "Unsupported file: clip.webm.txt");

    // look.cube.png is a picture, photo.CUBE a LUT.
    app.openFile(pngFile(folder, "look.cube.png"));
    EXPECT_EQ(app.statusText, "Loading look.cube...");
    pollUntilIdle(app);
    // Size 2 needs 2 * 2 * 2 = 8 lines of values. The capital extension shows that case doesn't
    // matter.
    test_support::writeTextFile(folder.file("photo.CUBE"), "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    app.openFile(folder.file("photo.CUBE").string());
    EXPECT_EQ(app.statusText, "LUT: photo.CUBE (2^3)");
    EXPECT_TRUE(app.grade.lut.active);
    EXPECT_EQ(app.grade.lut.size, 2);
    // A LUT is read within openFile and doesn't occupy the loader, so its result can be checked
    // without polling.
    EXPECT_FALSE(app.loader.busy);

    // RAW files wait for the RAW import choice unless it was remembered.
    test_support::writeTextFile(folder.file("IMG_1.CR2"), "not looked at before the choice");
    // The content is no RAW picture, which goes unnoticed because nothing is loaded until the
    // choice is made; the path just waits in `pendingRawPath`.
    app.openFile(folder.file("IMG_1.CR2").string());
    EXPECT_TRUE(app.rawDialogRequested);
    EXPECT_EQ(app.pendingRawPath, folder.file("IMG_1.CR2").string());
    EXPECT_FALSE(app.loader.busy);
}

TEST(OpenFile, ABadLutLeavesTheGradeAlone) {
    TempFolder folder;
    App app;
    // Values that a half-applied import would overwrite.
    app.grade.lut.name = "mine";
    app.grade.lut.strength = 0.4f;
    // Announces size 2, which needs 8 lines of values, but gives one.
    test_support::writeTextFile(folder.file("bad.cube"), "LUT_3D_SIZE 2\n0 0 0\n");
    EXPECT_FALSE(app.importLut(folder.file("bad.cube").string()));
    EXPECT_EQ(app.statusText, "LUT error: Incomplete LUT data");
    EXPECT_EQ(app.grade.lut.name, "mine");
    EXPECT_FLOAT_EQ(app.grade.lut.strength, 0.4f);
}

TEST(OpenFile, FailedLoadsKeepThePreviousPicture) {
    TempFolder folder;
    App app;
    const std::string good = pngFile(folder, "good.png");
    app.openFile(good);
    pollUntilIdle(app);
    // Cleared so that a failed load that marks the work as modified would be noticed.
    app.modified = false;
    // Fifty equal bytes behind a picture's extension: the dispatch accepts the name and the
    // decoder refuses the content.
    app.openFile(saved(folder, "broken.png", Bytes(50, 3)));
    pollUntilIdle(app);
    EXPECT_EQ(app.statusText, "Load failed: unknown image type");
    EXPECT_EQ(app.imagePath, good);
    EXPECT_FALSE(app.modified);

    // A thread the system refuses ends the load as a failure with its reason.
    failNextThreadStarts(1);
    app.openFile(pngFile(folder, "other.png"));
    // The failure arrives through the same poll as a finished picture, and once, so the loader
    // doesn't stay busy without a thread.
    EXPECT_EQ(pollUntilIdle(app), 1);
    // Clears the setting, so no refusal is left over for a later thread.
    failNextThreadStarts(0);
    EXPECT_EQ(app.statusText.rfind("Load failed: ", 0), 0u) << app.statusText;
    // The text must be longer than its prefix: a reason has to follow.
    EXPECT_GT(app.statusText.size(), std::string("Load failed: ").size());
    EXPECT_EQ(app.imagePath, good);
}

TEST(OpenFile, MissingPathsAndFoldersAreRefusedBeforeAnyDialogOrCopy) {
    TempFolder folder;
    // Folders named like pictures: the extension passes and the path exists, so just a check for a
    // regular file can refuse them.
    fs::create_directories(folder.file("holiday.png"));
    fs::create_directories(folder.file("IMG_2.CR2"));
    struct Case {
        std::string name;
        std::string status;
    };
    const Case cases[] = {
        {"gone.png", "File not found: gone.png"},
        {"IMG_1.CR2", "File not found: IMG_1.CR2"},
        {"holiday.png", "Not a file: holiday.png"},
        {"IMG_2.CR2", "Not a file: IMG_2.CR2"},
        {"gone/folder/IMG_3.CR2", "File not found: IMG_3.CR2"},
        {"notes.txt/scan.png", "File not found: scan.png"},  // a file where a folder should be
    };
    test_support::writeTextFile(folder.file("notes.txt"), "a file");
    // Covers both ways a RAW file can go: without a remembered choice a dialog would open, with
    // one a working copy would be made.
    for (const bool remembered : {false, true}) {
        for (const Case& c : cases) {
            App app;
            useWorkingCopies(app, true);
            // Must come after useWorkingCopies, which sets this to true; the wish for a copy
            // remains in both rounds.
            app.rememberRawChoice = remembered;
            const std::string path = (folder.path() / c.name).string();
            app.openFile(path);
            EXPECT_EQ(app.statusText, c.status) << c.name;
            EXPECT_FALSE(app.rawDialogRequested) << c.name;
            EXPECT_TRUE(app.pendingRawPath.empty()) << c.name;
            EXPECT_FALSE(app.loader.busy) << c.name;
            // The recent list and the dialogs reach the same checks.
            app.statusText.clear();
            // The status is emptied before each of these calls, so the text has to come from the
            // call itself and not from openFile.
            EXPECT_FALSE(app.loadImage(path)) << c.name;
            EXPECT_EQ(app.statusText, c.status) << c.name;
            app.statusText.clear();
            // Called for the PNG cases too: the path check comes before anything that depends on
            // the file being RAW.
            app.openRaw(path);
            EXPECT_EQ(app.statusText, c.status) << c.name;
            EXPECT_FALSE(app.loader.busy || app.rawDialogRequested) << c.name;
        }
    }
    // No working copy was made of anything.
    EXPECT_FALSE(fs::exists(folder.file("IMG_1_copy.CR2")));
    EXPECT_FALSE(fs::exists(folder.file("IMG_2_copy.CR2")));

    // The other branches keep their own texts.
    App app;
    // A missing LUT goes to the LUT import and gets that branch's message instead of "File not
    // found".
    app.openFile(folder.file("missing.cube").string());
    EXPECT_EQ(app.statusText.rfind("LUT error: ", 0), 0u) << app.statusText;
    app.openFile(folder.file("missing.docx").string());
    EXPECT_EQ(app.statusText, "Unsupported file: missing.docx");
}

TEST(OpenFile, CameraDataAndTheEmbeddedDepthMap) {
    TempFolder folder;
    App app;
    // The depth map is 8 by 4 and the photo 16 by 12, so the width checked at the end shows that
    // the map was taken from the metadata and not from the photo.
    const Bytes depth = pf::png(8, 4, 1, pf::greyRamp(8, 4));
    const std::string xmp = "<rdf:Description GDepth:Format=\"RangeLinear\" GDepth:Data=\"" + base64Encode(depth) + "\"/>";
    const Bytes jpeg = pf::withSegments(pf::jpeg(16, 12, pf::flatRgb(16, 12, 90, 90, 90)),
                                        {pf::exifSegment({{271, 2, "Oxtaline", 0, 1, false}, {272, 2, "One", 0, 1, false},
                                                          {33437, 5, "", 4, 1, true}}),
                                         pf::xmpSegment(xmp)});
    app.openFile(saved(folder, "portrait.jpg", jpeg));
    pollUntilIdle(app);
    EXPECT_EQ(app.statusText, "portrait  16x12");
    EXPECT_EQ(app.cameraMake, "Oxtaline");
    EXPECT_EQ(app.cameraModel, "One");
    // The EXIF entry stores a fraction, 4 over 1, which is read back as 4.0.
    EXPECT_FLOAT_EQ(app.aperture, 4.0f);
    EXPECT_EQ(app.photoDepth.width, 8);
    EXPECT_EQ(app.photoDepth.source, "Depth map stored in the photo (Google depth)");
}

TEST(RawWorkingCopy, NameBesideTheOriginal) {
    // The suffix goes before the extension, so the copy keeps its type; a name without a dot gets
    // it at the end.
    EXPECT_EQ(rawWorkingCopyPath("D:/shots/IMG_1.CR2"), "D:/shots/IMG_1_copy.CR2");
    EXPECT_EQ(rawWorkingCopyPath("/a.b/raw"), "/a_copy.b/raw");
    EXPECT_EQ(rawWorkingCopyPath("noext"), "noext_copy");
}

TEST(RawWorkingCopy, MadeOnceLeavingTheOriginalUntouched) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    TempFolder folder;
    const std::string original = folder.file("IMG_5952.CR2").string();
    // Works on a duplicate in the test's folder, so the working copy is made there and not beside
    // the shared test picture.
    fs::copy_file(kCr2, original);
    const Bytes before = test_support::readFile(original);
    // Content and time are both kept for comparison, because rewriting the original with the same
    // bytes would show in its time alone.
    const auto originalTime = fs::last_write_time(original);

    App app;
    useWorkingCopies(app, true);
    app.openFile(original);
    EXPECT_EQ(app.statusText, "Loading IMG_5952...");
    pollUntilIdle(app);
    const std::string copy = folder.file("IMG_5952_copy.CR2").string();
    // The copy becomes the open picture, not the file that was asked for.
    EXPECT_EQ(app.imagePath, copy);
    // Compares just the beginning, up to the two spaces before the picture's size.
    EXPECT_EQ(app.statusText.rfind("IMG_5952_copy  ", 0), 0u) << app.statusText;
    EXPECT_EQ(app.cameraMake, "Canon");
    EXPECT_EQ(test_support::readFile(original), before);
    EXPECT_EQ(fs::last_write_time(original), originalTime);
    EXPECT_EQ(test_support::readFile(copy), before);
    // Only the original and its complete copy: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);

    // Opening it again reuses the copy as it is.
    const auto copyTime = fs::last_write_time(copy);
    // Moves the clock on, so that a copy written again would get a later time than the one noted
    // above.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    app.openFile(original);
    pollUntilIdle(app);
    EXPECT_EQ(fs::last_write_time(copy), copyTime);
    EXPECT_EQ(app.imagePath, copy);

    // Working on the original: no copy is made.
    useWorkingCopies(app, false);
    // The earlier copy has to go first, or its presence afterwards would say nothing about whether
    // a new one was made.
    fs::remove(copy);
    app.openFile(original);
    pollUntilIdle(app);
    EXPECT_EQ(app.imagePath, original);
    EXPECT_FALSE(fs::exists(copy));
}

TEST(RawWorkingCopy, AFailedCopyOpensTheOriginal) {
    TempFolder folder;
    App app;
    const std::string original = pngFile(folder, "scan.png");
    // Gives the loader a copy path directly, in a folder that doesn't exist, so the copying fails
    // while the original stays readable. A PNG will do, as this step doesn't depend on the RAW
    // format.
    app.startLoading(original, folder.path().string() + "/no/such/folder/scan_copy.png");
    pollUntilIdle(app);
    // The notice is put in front of the usual text, since the load itself succeeded.
    EXPECT_EQ(app.statusText, "Copy failed; opened original. scan  6x4");
    EXPECT_EQ(app.imagePath, original);
}

TEST(RawWorkingCopy, AFailedLoadRemovesTheCopyItMadeButNoOlderOne) {
    TempFolder folder;
    // The extension leads to the RAW path and the bytes can be copied, but decoding fails, so the
    // load fails after the copy was made.
    const std::string original = saved(folder, "IMG_3.cr2", Bytes{'j', 'u', 'n', 'k', '\n'});
    const std::string copy = folder.file("IMG_3_copy.cr2").string();
    App app;
    useWorkingCopies(app, true);
    app.openFile(original);
    pollUntilIdle(app);
    EXPECT_EQ(app.statusText.rfind("Load failed: ", 0), 0u) << app.statusText;
    EXPECT_FALSE(fs::exists(copy)) << "the copy made for the failed load stays behind";
    EXPECT_TRUE(fs::exists(original));
    // Just the original is left: neither the copy nor a temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    // A copy that was there before this open is the user's: it stays.
    test_support::writeTextFile(copy, "an older copy");
    // The existing file is taken as the working copy, and its text can't be decoded. The load
    // fails as before, but this load didn't make the copy and so must not remove it.
    app.openFile(original);
    pollUntilIdle(app);
    EXPECT_EQ(app.statusText.rfind("Load failed: ", 0), 0u) << app.statusText;
    EXPECT_EQ(test_support::readTextFile(copy), "an older copy");
}

TEST(RawLoad, PreviewFirstThenThePicture) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    App app;
    useWorkingCopies(app, false);
    app.openFile(kCr2);
    bool previewSeen = false, previewBeforeDone = false;
    while (app.loader.busy) {
        // Read before the poll, because the load may finish while the poll runs; read afterwards,
        // it could wrongly say that the preview came too late.
        const bool doneBefore = app.loader.result->done.load();
        app.pollImageLoader();
        // Records the first sighting alone, as the same text stays on the status line for many
        // polls.
        if (!previewSeen && app.statusText == "Camera preview - developing the RAW...") {
            previewSeen = true;
            previewBeforeDone = !doneBefore;
            EXPECT_TRUE(app.sourceIsPreview);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(previewSeen);
    EXPECT_TRUE(previewBeforeDone);
    EXPECT_EQ(app.statusText.rfind("IMG_5952  ", 0), 0u) << app.statusText;
    EXPECT_FALSE(app.sourceIsPreview);
    EXPECT_EQ(app.imagePath, kCr2);
}

TEST(RawLoad, CancelledAfterThePreviewKeepsItButNotAsThePicture) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    TempFolder folder;
    App app;
    const std::string earlier = pngFile(folder, "earlier.png");
    app.openFile(earlier);
    pollUntilIdle(app);

    useWorkingCopies(app, false);
    app.openFile(kCr2);
    // Ends at the preview or when the load is over; the assertion below tells the two apart.
    while (app.loader.busy && app.statusText != "Camera preview - developing the RAW...") {
        app.pollImageLoader();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(app.statusText, "Camera preview - developing the RAW...");
    // The loader thread sees this flag through the shared progress object. Cancelling only asks it
    // to stop, so the test still polls until the loader is idle.
    app.loader.progress->cancel = true;
    pollUntilIdle(app);
    EXPECT_EQ(app.statusText, "Load cancelled");
    // The preview never became the open picture, so the path still names the one loaded before.
    EXPECT_EQ(app.imagePath, earlier);
    // The preview stays on screen, but it is not a picture that can be exported.
    EXPECT_TRUE(app.sourceIsPreview);

    app.openFile(pngFile(folder, "later.png"));
    pollUntilIdle(app);
    // A complete picture replaces the preview and clears the mark.
    EXPECT_FALSE(app.sourceIsPreview);
}

TEST(RawLoad, ASecondLoadCancelsTheFirstAndOnlyItDelivers) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    TempFolder folder;
    App app;
    useWorkingCopies(app, false);
    app.openFile(kCr2);
    // Kept because the second openFile puts a new result in the loader; without these copies the
    // end of the first load couldn't be checked.
    const auto firstResult = app.loader.result;
    const auto firstProgress = app.loader.progress;
    // Makes sure that the first load is well under way, so the test cancels running work and not a
    // thread that has hardly begun.
    waitForPreview(app);  // the RAW develops meanwhile
    const std::string second = pngFile(folder, "second.png");
    app.openFile(second);
    // The first load was cancelled and its thread joined before the second started.
    EXPECT_TRUE(firstProgress->cancel.load());
    // Checked straight after openFile without polling, so the first load must have ended inside
    // that call.
    EXPECT_TRUE(firstResult->done.load());
    EXPECT_EQ(firstResult->image.error, "Cancelled");
    EXPECT_NE(app.loader.result, firstResult);
    const int deliveries = pollUntilIdle(app);
    // Just the second picture is delivered; the cancelled load adds none.
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(app.statusText, "second  6x4");
    EXPECT_EQ(app.imagePath, second);
    // Further polls would show a late delivery from the first load.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(app.pollImageLoader());
}

TEST(RawLoad, DestroyingTheAppStopsARunningLoad) {
    if (!haveCr2()) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    // Held outside the block, so the result can still be read after the App is gone.
    std::shared_ptr<AsyncImageLoader::Result> result;
    const auto start = std::chrono::steady_clock::now();
    {
        App app;
        useWorkingCopies(app, false);
        app.openFile(kCr2);
        result = app.loader.result;
        waitForPreview(app);
    }
    // True right after the block, which means the destructor waited for the thread instead of
    // leaving it running on freed data.
    EXPECT_TRUE(result->done.load());
    EXPECT_EQ(result->image.error, "Cancelled");
    // The time includes opening the file and its preview. The limit shows that the destructor cuts
    // the development short and doesn't wait for it to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
