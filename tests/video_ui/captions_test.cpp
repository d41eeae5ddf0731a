// Captions as clips: adding one at a frame, caption names, subtitle files into
// caption layers (empty layer, new layer, the "(2)" overflow layer, skipped
// cues) and a layer saved as SubRip and read back.
#include <gtest/gtest.h>

#include "media/subtitle_file.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "video_ui/video_mode.h"
#include "video_ui/captions/caption_names.h"

namespace {

class Captions : public ::testing::Test {
protected:
    test_support::ScopedDataHome home;
    test_support::TempFolder files;
    VideoMode vm;

    void SetUp() override { vm.setActive(true); }
    int layerNamed(const std::string& name) const {
        for (size_t i = 0; i < vm.timeline.tracks.size(); ++i)
            if (vm.timeline.tracks[i].name == name) return static_cast<int>(i);
        return -1;
    }
    std::string writeSrt(const std::string& name, const std::string& text) {
        const auto path = files.file(name);
        test_support::writeTextFile(path, text);
        return path.string();
    }
};

TEST(CaptionName, FirstLineWithoutTagsCutAtSixtyBytes) {
    struct Case {
        std::string text, name;
    };
    const std::string seventy(70, 'a');
    // 59 ASCII bytes then a two-byte character straddling byte 60.
    const std::string straddle = std::string(59, 'b') + "\xC3\xA9" + "zzz";
    const Case cases[] = {
        {"<i>Hello</i>\nsecond line", "Hello"},
        {"<i></i><b></b>", "(empty caption)"},
        {"", "(empty caption)"},
        {"a < b", "a "},
        {"x<<y>z", "xz"},
        {seventy, std::string(60, 'a') + "..."},
        {straddle, std::string(59, 'b') + "..."},
        {std::string(60, 'c'), std::string(60, 'c')},
    };
    for (const Case& c : cases) EXPECT_EQ(captionDisplayName(c.text), c.name) << c.text;
}

TEST_F(Captions, AddCaptionAtChoosesALayerCutsAtTheNextAndRefusesATakenFrame) {
    // No caption layer yet: "Captions" is made.
    const int first = vm.addCaptionAt(100, -1, "New caption");
    ASSERT_NE(first, 0);
    const int layer = layerNamed("Captions");
    ASSERT_GE(layer, 0);
    const Clip* c = vm.timeline.findClip(first);
    EXPECT_TRUE(c->caption);
    EXPECT_EQ(c->length, 50);  // 2 s at 25 fps
    EXPECT_EQ(c->color, 0xff2a8ac8);
    EXPECT_EQ(c->name, "New caption");
    EXPECT_EQ(vm.selection, std::vector<int>{first});
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, 8);

    // 10 frames before the next caption: a 10-frame caption.
    const int before = vm.addCaptionAt(90, layer, "x");
    ASSERT_NE(before, 0);
    EXPECT_EQ(vm.timeline.findClip(before)->length, 10);
    // A negative frame starts at 0.
    const int atZero = vm.addCaptionAt(-5, layer, "y");
    EXPECT_EQ(vm.timeline.findClip(atZero)->start, 0);

    // Inside a caption, or at its start: refused, the undo step stays.
    const size_t steps = vm.history.undoStates.size();
    for (int64_t frame : {int64_t{100}, int64_t{120}}) {
        vm.statusText.clear();
        EXPECT_EQ(vm.addCaptionAt(frame, layer, "z"), 0);
        EXPECT_EQ(vm.statusText, "There is already a caption here");
    }
    EXPECT_EQ(vm.history.undoStates.size(), steps + 2);

    // Layer choice: a video track index falls back to the selected caption layer, then the first.
    const int second = vm.timeline.addTrack("Other", kTrackCaptions);
    vm.selectedTrackId = vm.timeline.tracks[static_cast<size_t>(second)].id;
    const int onSelected = vm.addCaptionAt(500, layerNamed("V1"), "s");
    int32_t where = -1;
    vm.timeline.findClip(onSelected, &where);
    EXPECT_EQ(where, layerNamed("Other"));
    EXPECT_EQ(vm.selectedTrackId, 0);
    const int onFirst = vm.addCaptionAt(700, -1, "t");
    vm.timeline.findClip(onFirst, &where);
    EXPECT_EQ(where, vm.timeline.trackOfKind(kTrackCaptions));
}

TEST_F(Captions, ImportIntoAnEmptyLayerOrANewOneWithOverlapsAndOneFrameCues) {
    const std::string srt = writeSrt("Talk.srt",
                                     "1\n00:00:01,000 --> 00:00:03,000\n{\\an8}First\n\n"
                                     "2\n00:00:02,000 --> 00:00:04,000\nOverlaps\n\n"
                                     "3\n00:00:02,500 --> 00:00:03,500\nOverlaps both\n\n"
                                     "4\n00:00:05,000 --> 00:00:05,010\nShort\n");
    // An empty caption layer takes the cues.
    const int empty = vm.timeline.addTrack("Mine", kTrackCaptions);
    vm.timeline.tracks[static_cast<size_t>(empty)].style.marginX = 17;
    const size_t stepsBefore = vm.history.undoStates.size();
    vm.importSubtitleFile(srt, empty);
    EXPECT_EQ(vm.history.undoStates.size(), stepsBefore + 1);
    EXPECT_EQ(vm.statusText, "Imported 3 captions from Talk (1 overlapping cues skipped)");
    const Track& mine = vm.timeline.tracks[static_cast<size_t>(layerNamed("Mine"))];
    ASSERT_EQ(mine.clips.size(), 2u);
    EXPECT_EQ(mine.clips[0].start, 25);
    EXPECT_EQ(mine.clips[0].length, 50);
    EXPECT_EQ(mine.clips[0].anchor, 1);
    EXPECT_EQ(mine.clips[0].text, "First");
    EXPECT_EQ(mine.clips[1].start, 125);
    EXPECT_EQ(mine.clips[1].length, 1);  // shorter than a frame
    const int overflow = layerNamed("Talk (2)");
    ASSERT_GE(overflow, 0);
    const Track& second = vm.timeline.tracks[static_cast<size_t>(overflow)];
    ASSERT_EQ(second.clips.size(), 1u);
    EXPECT_EQ(second.clips[0].text, "Overlaps");
    EXPECT_EQ(second.style.marginX, 17);
    EXPECT_EQ(vm.selectedTrackId, mine.id);
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, 9);
    EXPECT_TRUE(vm.selection.empty());

    // A layer that holds captions already, or no index: a new layer named after the file.
    const size_t layers = vm.timeline.tracks.size();
    vm.importSubtitleFile(writeSrt("Other.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n"), layerNamed("Mine"));
    EXPECT_EQ(vm.timeline.tracks.size(), layers + 1);
    EXPECT_GE(layerNamed("Other"), 0);
    EXPECT_EQ(vm.statusText, "Imported 1 captions from Other");
}

// Cues whose times give no frame within the timeline's range (2^40 frames)
// are skipped and counted with the cues the reader could not read.
TEST_F(Captions, CuesBeyondTheTimelinesFramesAreSkippedAndCounted) {
    const std::string mixed = writeSrt("Far.srt",
                                       "1\n00:00:01,000 --> 00:00:02,000\nNear\n\n"
                                       "2\n00:00:03,000 --> 1000000000000\nBeyond the frames\n\n"
                                       "3\n43980465111:00 --> 43980465112:00\nStarts beyond\n\n"
                                       "4\n00:00:04,000 --> 9999999999999999:00:00,000\nUnreadable\n\n"
                                       "5\n00:00:05,000 --> 00:00:06,000\nAlso near\n");
    vm.importSubtitleFile(mixed, -1);
    EXPECT_EQ(vm.statusText, "Imported 2 captions from Far (3 unreadable cues skipped)");
    const Track& far = vm.timeline.tracks[static_cast<size_t>(layerNamed("Far"))];
    ASSERT_EQ(far.clips.size(), 2u);
    EXPECT_EQ(far.clips[0].text, "Near");
    EXPECT_EQ(far.clips[1].start, 125);
    EXPECT_EQ(far.clips[1].length, 25);

    // An end at an infinite time (400 digits of hours) and one near 10^21 s
    // give no frame.
    vm.importSubtitleFile(writeSrt("Endless.srt", "1\n00:00:01,000 --> 00:00:02,000\nGood\n\n"
                                                  "2\n00:00:03,000 --> " + std::string(400, '9') +
                                                      ":00:00,000\nInfinite\n\n"
                                                  "3\n00:00:04,000 --> 1000000000000000000000\nFar\n"),
                          -1);
    EXPECT_EQ(vm.statusText, "Imported 1 captions from Endless (2 unreadable cues skipped)");
    ASSERT_GE(layerNamed("Endless"), 0);
    EXPECT_EQ(vm.timeline.tracks[static_cast<size_t>(layerNamed("Endless"))].clips.size(), 1u);

    // Only cues that cannot be placed: nothing changes.
    const std::string before = vm.projectJson();
    const size_t steps = vm.history.undoStates.size();
    vm.importSubtitleFile(writeSrt("Gone.srt", "1\n00:00:01,000 --> 1000000000000\nBeyond\n"), -1);
    EXPECT_EQ(vm.statusText, "Imported 0 captions from Gone (1 unreadable cues skipped)");
    EXPECT_EQ(layerNamed("Gone"), -1);
    EXPECT_EQ(vm.history.undoStates.size(), steps);
    EXPECT_EQ(vm.projectJson(), before);

    // A cue ending 9999999999999999 hours in: the reader refuses its time.
    vm.importSubtitleFile(writeSrt("Forever.srt", "1\n00:00:01,000 --> 9999999999999999:00:00,000\nforever\n"), -1);
    EXPECT_EQ(vm.statusText,
              "Forever: no subtitle cues found (expected lines like 00:00:01,000 --> 00:00:03,000)");
    EXPECT_EQ(vm.projectJson(), before);
}

TEST_F(Captions, UnreadableFilesChangeNothing) {
    const std::string before = vm.projectJson();
    vm.importSubtitleFile((files.path() / "missing.srt").string(), -1);
    EXPECT_EQ(vm.statusText, "missing: cannot open the file");
    vm.importSubtitleFile(writeSrt("junk.srt", "hello\n"), -1);
    EXPECT_EQ(vm.statusText,
              "junk: no subtitle cues found (expected lines like 00:00:01,000 --> 00:00:03,000)");
    EXPECT_EQ(vm.projectJson(), before);
    EXPECT_TRUE(vm.history.undoStates.empty());

    // An inactive editor is entered by a good file.
    VideoMode idle;
    idle.importSubtitleFile(writeSrt("ok.srt", "00:00:01,000 --> 00:00:02,000\nA\n"), -1);
    EXPECT_TRUE(idle.active);
}

TEST_F(Captions, SavingALayerAsSubRipReadsBackToTheFrame) {
    ui_test::FakeDialogTool dialog;
    // The stand-in dialog tool needs no X server, only the sign that one exists.
    setenv("DISPLAY", ":0", 0);
    vm.timeline.frameRate = FrameRate{30000, 1001};
    const int layer = vm.timeline.addTrack("Speech", kTrackCaptions);
    for (int64_t start : {int64_t{0}, int64_t{50}, int64_t{1000}}) {
        Clip c;
        c.caption = true;
        c.text = "Cue at " + std::to_string(start);
        c.length = start == 50 ? 1 : 47;
        vm.timeline.addClip(layer, c, start);
    }

    // The upper-case extension gets ".srt" after it.
    const std::string typed = (files.path() / "out.SRT").string();
    dialog.answer(typed);
    vm.exportSubtitles(layer);
    EXPECT_EQ(vm.statusText, "Saved 3 captions to " + typed + ".srt");
    EXPECT_NE(dialog.log().find("Speech.srt"), std::string::npos);
    std::vector<SubtitleCue> cues;
    ASSERT_TRUE(readSubtitleFile(typed + ".srt", cues));
    ASSERT_EQ(cues.size(), 3u);
    const Track speech = vm.timeline.tracks[static_cast<size_t>(layer)];  // a copy: imports add tracks
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(std::llround(cues[i].start * vm.timeline.fps()), speech.clips[i].start);
        EXPECT_EQ(std::llround(cues[i].end * vm.timeline.fps()), speech.clips[i].start + speech.clips[i].length);
        EXPECT_EQ(cues[i].text, speech.clips[i].text);
    }
    // Importing the file gives the same clips on a new layer.
    vm.importSubtitleFile(typed + ".srt", -1);
    const Track& again = vm.timeline.tracks[static_cast<size_t>(layerNamed("out.SRT"))];
    ASSERT_EQ(again.clips.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.clips[i].start, speech.clips[i].start);
        EXPECT_EQ(again.clips[i].length, speech.clips[i].length);
    }

    // A path ending in ".srt" is kept; a write that fails says so.
    const std::string plain = (files.path() / "plain.srt").string();
    dialog.answer(plain);
    vm.exportSubtitles(layer);
    EXPECT_EQ(vm.statusText, "Saved 3 captions to " + plain);
    const std::string blocked = (files.path() / "nowhere" / "x.srt").string();
    dialog.answer(blocked);
    vm.exportSubtitles(layer);
    EXPECT_EQ(vm.statusText, "Could not write " + blocked + ": No such file or directory");

    // Cancel ends silently; a layer without captions opens no dialog; a bad index does nothing.
    dialog.answer("");
    vm.statusText = "before";
    vm.exportSubtitles(layer);
    EXPECT_EQ(vm.statusText, "before");
    const std::string logBefore = dialog.log();
    vm.exportSubtitles(layerNamed("V1"));
    EXPECT_EQ(vm.statusText, "This layer has no captions");
    EXPECT_EQ(dialog.log(), logBefore);
    vm.exportSubtitles(99);
    EXPECT_EQ(vm.statusText, "This layer has no captions");

    // The open dialog imports what it is given.
    dialog.answer(plain);
    vm.openSubtitleDialog(-1);
    EXPECT_EQ(vm.statusText, "Imported 3 captions from plain");
}

}  // namespace
