// The inspector's Key & Track tab in the real App under its own X server: its
// sections by clip kind, the keyer controls by type, the tracker's corner
// placement, samples line, clearing and follower list, and the corner pin
// buttons; each edit checked in the clip and its undo list.
#include <string>
#include <vector>

#include "tests/ui/key_track_fixture.h"

namespace {

using key_track_ui::KeyTrackTab;
using key_track_ui::mediaClip;

TEST_F(KeyTrackTab, SectionsByClipKind) {
    const int media = place(mediaClip("beach"), 0);
    showTabOf(media);
    EXPECT_TRUE(vm.inspectorState.keyTrackTabShown);
    EXPECT_TRUE(seen("Key (green screen, luma, HSL qualifier)"));
    EXPECT_TRUE(seen("Motion tracking"));
    EXPECT_TRUE(seen("Corner pin (perspective)"));
    EXPECT_TRUE(seen("Drag the box(es) onto details with contrast"));

    Clip null;
    null.gfx.write().kind = kGraphicsNull;
    const int layer = place(null, 200);
    showTabOf(layer);
    EXPECT_TRUE(vm.inspectorState.keyTrackTabShown);
    EXPECT_FALSE(seen("Motion tracking"));
    // The corner pin section opens by default when it is the only one.
    EXPECT_NE(control("Corner pin###keytrack", "Corner pin this clip"), nullptr);

    // Another tab in front: the flag is cleared.
    vm.inspectorState.inspectorTabRequest = 1;
    driver.step(3);
    EXPECT_FALSE(vm.inspectorState.keyTrackTabShown);
}

TEST_F(KeyTrackTab, KeyerControlsByTypeWithUndo) {
    const int id = place(mediaClip("screen"), 0);
    showTabOf(id);
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressIn("Key & Track", "Blue"));
    EXPECT_FLOAT_EQ(clip(id).key.color[2], 0.85f);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(pressIn("Key & Track", "Green"));
    EXPECT_FLOAT_EQ(clip(id).key.color[1], 0.75f);
    EXPECT_TRUE(seen("Pick the backdrop colour from the viewer"));
    ASSERT_TRUE(pressIn("Key & Track", "Pick the backdrop colour from the viewer"));
    EXPECT_TRUE(vm.trackerUi.pickingKeyColour);
    EXPECT_TRUE(seen("Click the backdrop in the viewer..."));
    vm.trackerUi.pickingKeyColour = false;

    ASSERT_TRUE(pickIn("Key & Track", "Type", "Luma key (brightness)"));
    EXPECT_EQ(clip(id).key.type, 1);
    EXPECT_TRUE(seen("Keys the brightness range (e.g. a black or white background)."));
    ASSERT_TRUE(pickIn("Key & Track", "Type", "HSL qualifier"));
    EXPECT_EQ(clip(id).key.type, 2);
    EXPECT_TRUE(seen("Pick the colour from the viewer"));
    EXPECT_TRUE(seen("Saturation"));
    EXPECT_TRUE(seen("Brightness"));

    // The selected clip is the grade's target, so the editor marks it graded:
    // a grade-only key then needs no hint.
    clip(id).key.on = true;
    clip(id).key.mode = 1;
    driver.step(2);
    ASSERT_TRUE(clip(id).graded);
    EXPECT_FALSE(seen("Grade the clip (sidebar) to see the effect."));
    ASSERT_TRUE(vm.undo());
    driver.step(2);
}

TEST_F(KeyTrackTab, FourCornersSamplesLineClearAndFollowers) {
    const int id = place(mediaClip("wall"), 0);
    Clip sound;
    sound.audio = true;
    sound.name = "sound";
    place(sound, 0);
    const int other = place(mediaClip("poster"), 100);
    showTabOf(id);
    ASSERT_TRUE(pickIn("Key & Track", "##tmode", "Four corners: a flat surface (perspective)"));
    const ClipTracker& t = clip(id).tracker;
    EXPECT_EQ(t.mode, 2);
    EXPECT_NEAR(t.px[1], 0.5675f, 1e-5);
    EXPECT_NEAR(t.py[1], 0.5f, 1e-6);
    EXPECT_NEAR(t.px[2], 0.5675f, 1e-5);
    EXPECT_NEAR(t.py[2], 0.62f, 1e-6);
    EXPECT_NEAR(t.px[3], 0.5f, 1e-6);
    EXPECT_NEAR(t.py[3], 0.62f, 1e-6);
    EXPECT_TRUE(seen("Put the four boxes on four corners"));

    // With samples, switching back and forth moves nothing.
    clip(id).tracker.pts = {TrackSample{10, {}, {}, 1.0f}, TrackSample{40, {}, {}, 0.8f}};
    clip(id).tracker.ref = 10;
    clip(id).tracker.px[1] = 0.9f;
    ASSERT_TRUE(pickIn("Key & Track", "##tmode", "One point: position"));
    ASSERT_TRUE(pickIn("Key & Track", "##tmode", "Four corners: a flat surface (perspective)"));
    EXPECT_FLOAT_EQ(clip(id).tracker.px[1], 0.9f);
    EXPECT_TRUE(seen("Tracked: frames 10 - 40 of the clip (2 frames, reference 10)"));

    ASSERT_TRUE(pickIn("Key & Track", "##ttarget", "Another layer (follows / corner pin)"));
    EXPECT_EQ(vm.trackerUi.trackApplyTarget, 4);
    vm.trackerUi.trackFollowLayer = 9999;  // a stale id
    driver.step(2);
    EXPECT_TRUE(seen("Pick a layer..."));
    ASSERT_TRUE(pressIn("Key & Track", "##tother"));
    std::vector<std::string> entries;
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        if (it.window.rfind("##Combo", 0) == 0 && it.label.rfind("##", 0) != 0) entries.push_back(it.label);
    EXPECT_EQ(entries, std::vector<std::string>{"poster"});
    ASSERT_TRUE(choose("poster"));
    EXPECT_EQ(vm.trackerUi.trackFollowLayer, other);
    EXPECT_TRUE(seen("Four corners: the layer's corners are pinned onto the plane"));

    const size_t steps = undoSteps();
    ASSERT_TRUE(pressIn("Key & Track", "Clear the track"));
    EXPECT_TRUE(clip(id).tracker.pts.empty());
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(KeyTrackTab, CornerPinButtons) {
    const int id = place(mediaClip("frame"), 20, 1);
    vm.playhead = 50;  // past the one-frame clip: keys land on frame 0
    showTabOf(id);
    ASSERT_TRUE(seen("Corner pin (perspective)"));
    ASSERT_TRUE(pressIn("Key & Track", "Corner pin (perspective)"));
    ASSERT_TRUE(pressIn("Key & Track", "Corner pin this clip"));
    EXPECT_TRUE(clip(id).pinOn);
    EXPECT_TRUE(seen("Drag the yellow corners in the viewer.  A four-corner track"));
    clip(id).pin[3].v = 7;
    ASSERT_TRUE(pressIn("Key & Track", "Animate the corners (key here)"));
    for (const KeyTrack& k : clip(id).pin) {
        ASSERT_EQ(k.keys.size(), 1u);
        EXPECT_EQ(k.keys[0].frame, 0);
        EXPECT_EQ(k.keys[0].ease, kEaseInOut);
    }
    EXPECT_FLOAT_EQ(clip(id).pin[3].keys[0].value, 7);
    EXPECT_NE(control("Key & Track", "Key all corners here"), nullptr);
    ASSERT_TRUE(pressIn("Key & Track", "Reset the corners"));
    for (const KeyTrack& k : clip(id).pin) {
        EXPECT_TRUE(k.keys.empty());
        EXPECT_EQ(k.v, 0);
    }
}

}  // namespace
