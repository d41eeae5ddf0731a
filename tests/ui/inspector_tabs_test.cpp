// The layer and caption inspectors in the real App, hosted in a test window of
// their own: names with one undo step, opacity, volume and the lock,
// adjustment links, the caption list, its buttons and the deferred "Delete
// layer"; the caption text field's sync, the reading speed, navigation,
// splitting, word times, own style, position, keyframed sliders and fades.
#include <algorithm>
#include <filesystem>

#include "media/subtitle_file.h"
#include "tests/ui/inspector_front_tab.h"
#include "tests/ui/caption_ui_fixture.h"
#include "tests/ui/fake_dialog.h"

using caption_ui::hasText;

namespace {

constexpr const char* kWin = "Inspector test";

class Inspectors : public caption_ui::CaptionWindows {
protected:
    void inspectLayer(int trackId) {
        hosted = [this, trackId] {
            if (Track* track = vm.timeline.findTrack(trackId)) vm.inspectorLayer(*track);
        };
        driver.step(2);
    }
    void inspectCaption(int clipId) {
        hosted = [this, clipId] {
            if (Clip* clip = vm.timeline.findClip(clipId)) vm.inspectorCaption(*clip);
        };
        driver.step(2);
    }
    int trackIdOfKind(int kind) { return vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kind))].id; }
    Track& track(int id) { return *vm.timeline.findTrack(id); }
};

TEST_F(Inspectors, LayerNameOpacityVisibilityAndLock) {
    const int video = trackIdOfKind(kTrackVideo);
    inspectLayer(video);
    EXPECT_TRUE(hasText("Video layer, 0 clip(s)")) << ui_log::lastFrameText();

    // Typing is one undo step, taken when the field is entered; a long name
    // is never cut by the field.
    const std::string longName(300, 'n');
    track(video).name = longName;
    driver.step(2);
    size_t steps = undoSteps();
    ASSERT_TRUE(press(kWin, "Name"));
    driver.pressKey(ImGuiKey_End);
    driver.type("xyz");
    driver.pressKey(ImGuiKey_Enter);
    driver.step(2);
    EXPECT_EQ(track(video).name, longName + "xyz");
    EXPECT_EQ(undoSteps(), steps + 1);

    steps = undoSteps();
    ASSERT_TRUE(dragOn(kWin, "Opacity", ImVec2(-100, 0)));
    EXPECT_LT(track(video).opacity, 1.0f);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(press(kWin, "Visible"));
    EXPECT_FALSE(track(video).visible);
    EXPECT_EQ(undoSteps(), steps + 2);
    ASSERT_TRUE(press(kWin, "Locked"));
    EXPECT_TRUE(track(video).locked);
    EXPECT_EQ(undoSteps(), steps + 2);  // the lock takes no undo step

    // An audio layer: volume up to 200 %, mute, no visibility box.
    const int audio = trackIdOfKind(kTrackAudio);
    inspectLayer(audio);
    EXPECT_EQ(item(kWin, "Visible"), nullptr);
    EXPECT_EQ(item(kWin, "Opacity"), nullptr);
    ASSERT_TRUE(typeInto(kWin, "Volume", "180"));
    EXPECT_FLOAT_EQ(track(audio).gain, 1.8f);
    ASSERT_TRUE(press(kWin, "Mute"));
    EXPECT_TRUE(track(audio).mute);
    EXPECT_TRUE(hasText("Audio layers hold sound files"));
    const ui_log::Item* mute = item(kWin, "Mute");
    const ui_log::Item* locked = item(kWin, "Locked");
    ASSERT_TRUE(mute && locked);
    EXPECT_GT(locked->y0, mute->y1);  // after the help text
}

TEST_F(Inspectors, AdjustmentLinksWithDetach) {
    vm.addAdjustmentLayer();
    const int adjustment = vm.timeline.tracks.back().id;
    const int video = trackIdOfKind(kTrackVideo);
    inspectLayer(adjustment);
    EXPECT_TRUE(hasText("Adjustment layer, 1 clip(s)"));
    EXPECT_TRUE(hasText("No linked layers: this adjustment layer grades every layer below it."));

    track(video).parent = adjustment;
    driver.step(2);
    EXPECT_TRUE(hasText("Only these layers are graded by it (shown dimmed)."));
    EXPECT_TRUE(hasText(track(video).name));
    size_t steps = undoSteps();
    ASSERT_TRUE(driver.click(kWin, "Detach"));
    driver.step(2);
    EXPECT_EQ(track(video).parent, 0);
    EXPECT_EQ(undoSteps(), steps + 1);

    track(video).parent = adjustment;
    inspectLayer(video);
    EXPECT_TRUE(hasText("Linked to " + track(adjustment).name));
    ASSERT_TRUE(driver.click(kWin, "Detach"));
    driver.step(2);
    EXPECT_EQ(track(video).parent, 0);
    EXPECT_TRUE(hasText("Not linked to an adjustment layer"));
    track(video).parent = 9999;  // names no track
    driver.step(2);
    EXPECT_TRUE(hasText("Not linked to an adjustment layer"));
}

TEST_F(Inspectors, CaptionListButtonsAndDeferredDelete) {
    const int first = caption(0, "Alpha <i>one</i>\nline");
    const int second = caption(100, "Bravo");
    const int third = caption(200, "Charlie");
    const int layer = trackIdOfKind(kTrackCaptions);
    vm.playhead = 110;
    inspectLayer(layer);
    EXPECT_TRUE(hasText("00:00:00:00  Alpha one / line")) << ui_log::lastFrameText();

    // The row under the playhead is drawn in its own text colour, and only it.
    const ui_log::Item* bravo = driver.find("", "00:00:04:00  Bravo");
    ASSERT_NE(bravo, nullptr);
    const ImGuiWindow* cues = ImGui::FindWindowByName(bravo->window.c_str());
    ASSERT_NE(cues, nullptr);
    float top = 1e9f, bottom = -1e9f;
    for (const ImDrawVert& v : cues->DrawList->VtxBuffer) {
        if (v.col != IM_COL32(255, 210, 90, 255)) continue;
        top = std::min(top, v.pos.y);
        bottom = std::max(bottom, v.pos.y);
    }
    EXPECT_GE(top, bravo->y0 - 1);
    EXPECT_LE(bottom, bravo->y1 + 1);

    // A click on a row picks its caption and shows the Caption tab.
    vm.inspectorState.inspectorTabRequest = -1;
    ASSERT_TRUE(driver.click("", "00:00:08:00  Charlie"));
    driver.step(2);
    EXPECT_EQ(vm.selection, std::vector<int>{third});
    driver.step(2);  // the timeline window's inspector honours the request
    EXPECT_EQ(vm.inspectorState.inspectorTabRequest, -1);
    EXPECT_EQ(frontInspectorTab(), "Caption");
    EXPECT_EQ(vm.playhead, 200);
    EXPECT_FALSE(vm.playback.playing);
    (void)first;
    (void)second;

    ASSERT_TRUE(press(kWin, "Style editor..."));
    EXPECT_TRUE(vm.captionWindows.captionStyleOpen);
    EXPECT_EQ(vm.captionWindows.styleScope, 0);

    vm.playhead = 300;
    ASSERT_TRUE(press(kWin, "+ Caption at playhead"));
    ASSERT_EQ(track(layer).clips.size(), 4u);
    EXPECT_EQ(track(layer).clips.back().text, "New caption");
    EXPECT_EQ(track(layer).clips.back().start, 300);

    // Export and import through the dialog tool.
    ui_test::FakeDialogTool dialog;
    test_support::TempFolder files;
    const auto srt = files.file("out.srt");
    dialog.answer(srt.string());
    ASSERT_TRUE(press(kWin, "Export .srt..."));
    driver.step(3);
    ASSERT_TRUE(std::filesystem::exists(srt));
    const auto written = test_support::readFile(srt);
    EXPECT_NE(std::string(written.begin(), written.end()).find("Charlie"), std::string::npos);
    test_support::writeTextFile(files.file("in.srt"), "1\n00:01:00,000 --> 00:01:02,000\nImported line\n");
    dialog.answer(files.file("in.srt").string());
    ASSERT_TRUE(press(kWin, "Import..."));
    driver.step(3);
    bool imported = false;
    for (const Track& t : vm.timeline.tracks)
        for (const Clip& c : t.clips) imported = imported || c.text == "Imported line";
    EXPECT_TRUE(imported);

    // "Delete layer" runs between frames, through the App's task list.
    vm.selection = {third};
    ASSERT_TRUE(press(kWin, "Delete layer"));
    driver.step(2);
    EXPECT_EQ(vm.timeline.findTrack(layer), nullptr);
    EXPECT_TRUE(vm.selection.empty());
    EXPECT_EQ(vm.statusText.rfind("Deleted layer ", 0), 0u) << vm.statusText;
}

TEST_F(Inspectors, CaptionListBuildsOnlyVisibleRows) {
    const int layer = vm.timeline.addTrack("Many", kTrackCaptions);
    for (int i = 0; i < 600; ++i) {
        Clip clip;
        clip.caption = true;
        clip.text = std::string(250, static_cast<char>('a' + i % 26)) + "\xC3\xA9";
        clip.length = 10;
        vm.timeline.addClip(layer, clip, i * 10);
    }
    // The text log turns the list clipper off: this frame is drawn without it.
    ui_log::captureText(false);
    inspectLayer(vm.timeline.tracks[static_cast<size_t>(layer)].id);
    int rows = 0;
    for (const ui_log::Item& it : ui_log::lastFrameItems()) {
        if (it.window.find("##cues") == std::string::npos || it.label == it.window) continue;
        ++rows;
        EXPECT_LE(it.label.size(), 199u);
        EXPECT_NE(static_cast<unsigned char>(it.label.back()) & 0xC0, 0x80u);  // never half a character
    }
    EXPECT_GT(rows, 3);
    EXPECT_LT(rows, 100);
}

TEST_F(Inspectors, CaptionTextNameAndReadingSpeed) {
    const int id = caption(0, "Hello world");
    inspectCaption(id);
    Clip* clip = vm.timeline.findClip(id);
    EXPECT_TRUE(hasText("00:00:00:00  ->  00:00:02:00   (2.00 s)")) << ui_log::lastFrameText();

    size_t steps = undoSteps();
    ASSERT_TRUE(press(kWin, "##captext"));
    driver.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    driver.type("\n<b>again</b>");
    driver.step(2);
    clip = vm.timeline.findClip(id);
    EXPECT_EQ(clip->text, "Hello world\n<b>again</b>");
    EXPECT_EQ(clip->name, "Hello world / again");
    EXPECT_EQ(undoSteps(), steps + 1);

    // A change from elsewhere while typing does not overwrite the field...
    clip->text = "from elsewhere";
    driver.step(2);
    driver.type("!");
    driver.step(2);
    EXPECT_EQ(vm.timeline.findClip(id)->text, "Hello world\n<b>again</b>!");
    // ...and comes in once the field is left.
    hosted = nullptr;
    driver.step(2);
    inspectCaption(id);
    vm.timeline.findClip(id)->text = "from elsewhere";
    driver.step(3);
    EXPECT_EQ(vm.inspectorState.captionTextBuffer, "from elsewhere");

    // A 1-frame caption of three characters reads at 60 per second (0.05 s floor).
    clip = vm.timeline.findClip(id);
    clip->length = 1;
    clip->text = "<i>a</i> b c";
    driver.step(3);
    EXPECT_TRUE(hasText("60 characters per second (fast to read)")) << ui_log::lastFrameText();
    clip->length = 50;
    driver.step(2);
    EXPECT_TRUE(hasText("2 characters per second"));
    EXPECT_FALSE(hasText("fast to read"));

    // A long caption is never cut by the field; names stop at 60 bytes on a character boundary.
    std::string longText;
    for (int i = 0; i < 3000; ++i) longText += "\xC3\xA9";
    clip->text = longText;
    driver.step(3);
    ASSERT_TRUE(press(kWin, "##captext"));
    driver.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
    driver.type("z");
    driver.step(2);
    clip = vm.timeline.findClip(id);
    EXPECT_EQ(clip->text, longText + "z");
    EXPECT_EQ(clip->name, std::string(longText, 0, 60));
}

TEST_F(Inspectors, CaptionNavigationSplitWordTimesAndLook) {
    const int a = caption(0, "First one");
    const int b = caption(100, "Second one");
    const int c = caption(200, "Third");
    inspectCaption(b);

    ASSERT_TRUE(press(kWin, "< Previous"));
    EXPECT_EQ(vm.selection, std::vector<int>{a});
    EXPECT_EQ(vm.playhead, 0);
    ASSERT_TRUE(press(kWin, "Next >"));
    EXPECT_EQ(vm.selection, std::vector<int>{c});
    EXPECT_EQ(vm.playhead, 200);
    inspectCaption(c);
    const size_t steps = undoSteps();
    ASSERT_TRUE(press(kWin, "Next >"));  // disabled: nothing after the last
    EXPECT_EQ(vm.selection, std::vector<int>{c});

    // Split only inside the caption.
    vm.playhead = 200;
    ASSERT_TRUE(press(kWin, "Split at playhead"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(vm.timeline.findClip(c)->length, 50);
    vm.playhead = 220;
    ASSERT_TRUE(press(kWin, "Split at playhead"));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(vm.timeline.findClip(c)->length, 20);

    // Word times from speech recognition, until the word count changes.
    inspectCaption(b);
    vm.timeline.findClip(b)->words = {0.0f, 0.8f};
    driver.step(2);
    EXPECT_TRUE(hasText("Word times: from speech recognition"));
    ASSERT_TRUE(press(kWin, "Spread evenly"));
    EXPECT_TRUE(vm.timeline.findClip(b)->words.empty());
    EXPECT_TRUE(hasText("Word times: spread over the caption by word length"));
    EXPECT_EQ(item(kWin, "Spread evenly"), nullptr);

    // Its own style: a copy of the layer's on; kept but unused off.
    captionLayer().style.textStyle.size = 71;
    ASSERT_TRUE(press(kWin, "This caption has its own style"));
    EXPECT_TRUE(vm.timeline.findClip(b)->ownStyle);
    EXPECT_FLOAT_EQ(vm.timeline.findClip(b)->style->textStyle.size, 71);
    EXPECT_EQ(vm.captionWindows.styleScope, 1);
    captionLayer().style.textStyle.size = 30;
    ASSERT_TRUE(press(kWin, "This caption has its own style"));
    EXPECT_FALSE(vm.timeline.findClip(b)->ownStyle);
    EXPECT_FLOAT_EQ(vm.timeline.findClip(b)->style->textStyle.size, 71);
    EXPECT_EQ(vm.captionWindows.styleScope, 0);
    ASSERT_TRUE(press(kWin, "Open the style editor"));
    EXPECT_TRUE(vm.captionWindows.captionStyleOpen);

    // Position.
    ASSERT_TRUE(pick(kWin, "Position", "Top left"));
    EXPECT_EQ(vm.timeline.findClip(b)->anchor, 0);
    ASSERT_TRUE(pick(kWin, "Position", "From the style"));
    EXPECT_EQ(vm.timeline.findClip(b)->anchor, -1);

    // Fades: clamped to the clip's length.
    ASSERT_TRUE(typeInto(kWin, "Fade in", "9999"));
    EXPECT_EQ(vm.timeline.findClip(b)->fadeIn, 50);
    ASSERT_TRUE(typeInto(kWin, "Fade out", "7"));
    EXPECT_EQ(vm.timeline.findClip(b)->fadeOut, 7);
}

TEST_F(Inspectors, KeyframedSliders) {
    const int id = caption(100, "Keyed");
    inspectCaption(id);
    vm.playhead = 110;
    driver.step(2);
    auto size = [&]() -> KeyTrack& { return vm.timeline.findClip(id)->params[kParamScale]; };
    // Items under the slider's pushed param number.
    auto paramItem = [&](int param, const char* label) -> const ui_log::Item* {
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (it.window != kWin) continue;
            const ImGuiID scope = ImHashData(&param, sizeof param, ImHashStr(it.window.c_str()));
            if (it.id == ImHashStr(label, 0, scope)) return &it;
        }
        return nullptr;
    };
    auto typeSize = [&](const char* value) { return typeAt(paramItem(kParamScale, "Size"), value); };

    // Without keys the slider changes the value and adds no key.
    size_t steps = undoSteps();
    ASSERT_TRUE(typeSize("150"));
    EXPECT_TRUE(size().keys.empty());
    EXPECT_FLOAT_EQ(size().v, 1.5f);
    EXPECT_EQ(undoSteps(), steps + 1);

    // The key button adds a key at the clip frame of the playhead, then removes it.
    auto keyButton = [&](int param) { return paramItem(param, "##key"); };
    auto clickKey = [&](int param, int button) {
        const ui_log::Item* it = keyButton(param);
        ASSERT_NE(it, nullptr);
        driver.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        driver.mouseDown(button);
        driver.mouseUp(button);
        driver.step(2);
    };
    steps = undoSteps();
    clickKey(kParamScale, 0);
    ASSERT_EQ(size().keys.size(), 1u);
    EXPECT_EQ(size().keys[0].frame, 10);
    EXPECT_EQ(undoSteps(), steps + 1);
    // With a key elsewhere, a drag at another frame adds a key there.
    vm.playhead = 130;
    driver.step(2);
    ASSERT_TRUE(typeSize("250"));
    ASSERT_EQ(size().keys.size(), 2u);
    EXPECT_FLOAT_EQ(size().valueAt(30), 2.5f);
    // "Remove all keyframes" keeps the value at the playhead.
    vm.playhead = 120;
    driver.step(2);
    const float here = size().valueAt(20);
    clickKey(kParamScale, 1);
    ASSERT_TRUE(driver.click("", "Remove all keyframes"));
    driver.step(2);
    EXPECT_TRUE(size().keys.empty());
    EXPECT_FLOAT_EQ(size().v, here);
    // A playhead before the clip keys its first frame.
    vm.playhead = 0;
    driver.step(2);
    clickKey(kParamOpacity, 0);
    ASSERT_EQ(vm.timeline.findClip(id)->params[kParamOpacity].keys.size(), 1u);
    EXPECT_EQ(vm.timeline.findClip(id)->params[kParamOpacity].keys[0].frame, 0);
}

}  // namespace
