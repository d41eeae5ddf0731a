// Adding graphics layers at the playhead: a table over the kinds, frame rates,
// playheads and selected layers, the failure that takes its snapshot back,
// and the numbering of null layers.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "video_ui/video_mode.h"

namespace {

constexpr const char* kTextStatus = "Text layer added: type in the motion graphics editor, drag it in the viewer";
constexpr const char* kNullStatus = "Null layer added: pick it as Parent of other layers (Motion graphics > Layer)";
// The decimal notes read from the lowest byte up: 0xaa is 170, 0x6a is 106 and 0x3a is 58. The top
// byte is 0xff in all three colours.
constexpr uint32_t kTextColour = 0xff3a6aaa;   // 170, 106, 58
constexpr uint32_t kShapeColour = 0xff2a8a6a;  // 106, 138, 42
constexpr uint32_t kNullColour = 0xff707070;

// Which layer is selected when the layer is added.
enum class Selected { kNone, kEmptyVideo, kAudio, kAdjustmentLayer, kOccupiedVideo, kGone };

// Offers a timeline with an empty, an adjustment and an occupied video layer, so that a test can
// choose what the new layer meets.
class GraphicsLayers : public ::testing::Test {
protected:
    // Declared before vm, so it is set up before the VideoMode is built and outlives it.
    test_support::ScopedDataHome home;
    VideoMode vm;

    // Returns the track's id, not its index. The 0 for an unknown name is the same value
    // selectedTrackId uses for no selection, so a misspelt name would quietly test the unselected
    // case.
    int trackId(const std::string& name) {
        for (const Track& t : vm.timeline.tracks)
            if (t.name == name) return t.id;
        return 0;
    }
    // V1 stays empty, V2 holds an adjustment clip, "V3" a clip over 0..2000
    // (the timeline's duration).
    void prepare(Selected selected) {
        // Comes first because the lookups below expect layers named V1, V2 and A1 to exist by
        // then.
        vm.setActive(true);
        const int32_t v3 = vm.timeline.addTrack("V3", kTrackVideo);
        Clip media;
        // Also sets the end of the timeline, which decides how long a null becomes.
        media.length = 2000;
        vm.timeline.addClip(v3, media, 0);
        Clip adjustment;
        adjustment.adjustment = true;
        adjustment.length = 10;
        // addClip() wants an index while trackId() gives an id. The index is looked up only now,
        // after V3 was added, because adding a track can shift the others.
        vm.timeline.addClip(vm.timeline.trackIndex(trackId("V2")), adjustment, 0);
        switch (selected) {
            case Selected::kNone: vm.selectedTrackId = 0; break;
            case Selected::kEmptyVideo: vm.selectedTrackId = trackId("V1"); break;
            case Selected::kAudio: vm.selectedTrackId = trackId("A1"); break;
            case Selected::kAdjustmentLayer: vm.selectedTrackId = trackId("V2"); break;
            case Selected::kOccupiedVideo: vm.selectedTrackId = trackId("V3"); break;
            // An id that no track has, as when the selected layer was deleted.
            case Selected::kGone: vm.selectedTrackId = 9999; break;
        }
    }
};

TEST_F(GraphicsLayers, KindsRatesPlayheadsAndSelectedLayers) {
    // One row gives the input, then what the new clip, its layer and the editor must look like.
    struct Case {
        const char* name;
        int kind;
        FrameRate rate;
        int64_t playhead;
        Selected selected;
        int32_t graphicsKind;
        const char* clipName;
        uint32_t colour;
        // Five seconds in frames: 25 * 5 = 125, and 30000 / 1001 * 5 = 149.85, rounded to 150. A
        // rate with denominator 0 counts as if it were 1. A null instead runs to the end of the
        // timeline, 2000 - 100 = 1900, unless less than five seconds are left: at 1990 only 10
        // frames remain, so it gets 125.
        int64_t length;
        // The selected layer is used only if it is a video layer with room at the playhead and no
        // adjustment clip. Otherwise a new layer named Text, Shapes or Null is made.
        const char* track;  // the layer the clip lands on
        int tab;
        bool editorOpen;
        const char* status;
        // The value -1 means the row expects no shape, and the shape checks are skipped.
        int shapeType;
    };
    // In the adjustment row the playhead is at 500 while the adjustment clip on V2 covers only
    // frames 0 to 9. The spot is free, so it is the kind of layer that rules V2 out, not a lack of
    // room.
    const Case cases[] = {
        {"text, no selected layer", 0, {25, 1}, 0, Selected::kNone, kGraphicsText, "Your text", kTextColour, 125,
         "Text", 0, true, kTextStatus, -1},
        {"paragraph on the empty selected layer", 1, {30000, 1001}, 40, Selected::kEmptyVideo, kGraphicsText,
         "Paragraph text", kTextColour, 150, "V1", 0, true, kTextStatus, -1},
        {"text with an audio layer selected", 0, {25, 0}, 7, Selected::kAudio, kGraphicsText, "Your text", kTextColour,
         125, "Text", 0, true, kTextStatus, -1},
        {"text with an adjustment layer selected", 0, {24, 1}, 500, Selected::kAdjustmentLayer, kGraphicsText,
         "Your text", kTextColour, 120, "Text", 0, true, kTextStatus, -1},
        {"text where the selected layer is occupied", 0, {25, 1}, 100, Selected::kOccupiedVideo, kGraphicsText,
         "Your text", kTextColour, 125, "Text", 0, true, kTextStatus, -1},
        {"rectangle, the selected layer gone", 2, {25, 1}, 0, Selected::kGone, kGraphicsShape, "Rectangle",
         kShapeColour, 125, "Shapes", 4, true, "Shape layer added", kShapeRectangle},
        {"ellipse", 3, {50, 1}, 0, Selected::kEmptyVideo, kGraphicsShape, "Ellipse", kShapeColour, 250, "V1", 4, true,
         "Shape layer added", kShapeEllipse},
        {"polygon", 4, {25, 1}, 0, Selected::kNone, kGraphicsShape, "Polygon", kShapeColour, 125, "Shapes", 4, true,
         "Shape layer added", kShapePolygon},
        {"star", 5, {25, 1}, 0, Selected::kNone, kGraphicsShape, "Star", kShapeColour, 125, "Shapes", 4, true,
         "Shape layer added", kShapeStar},
        {"pen path", 6, {25, 1}, 0, Selected::kNone, kGraphicsShape, "Path", kShapeColour, 125, "Shapes", 4, true,
         "Shape layer added", kShapePath},
        {"a kind past the table is a path", 11, {25, 1}, 0, Selected::kNone, kGraphicsShape, "Path", kShapeColour, 125,
         "Shapes", 4, true, "Shape layer added", kShapePath},
        {"null reaching the end", 7, {25, 1}, 100, Selected::kNone, kGraphicsNull, "Null 1", kNullColour, 1900, "Null",
         5, false, kNullStatus, -1},
        {"null shorter than five seconds left", 7, {25, 1}, 1990, Selected::kEmptyVideo, kGraphicsNull, "Null 1",
         kNullColour, 125, "V1", 5, false, kNullStatus, -1},
    };
    for (const Case& c : cases) {
        VideoMode& m = vm;
        // The rows share one VideoMode, so each starts from a new timeline and no clips or layers
        // carry over.
        m.newDefaultTimeline();
        prepare(c.selected);
        m.timeline.frameRate = c.rate;
        m.timeline.width = 1280;
        m.timeline.height = 720;
        m.playhead = c.playhead;
        // From here to the mask, state is set to values the call must change, such as a selection
        // of 12345 and the editor flag opposite to the expected one. A reset that was forgotten
        // would then show.
        m.selection = {12345};
        m.gradeMaster = true;
        m.showGfxEditor = !c.editorOpen;
        m.canvasEdit.selectedShape = 3;
        m.canvasEdit.selectedMask = 2;
        // Counted after prepare(), which adds V3 itself; the checks below compare against these
        // numbers, not fixed totals.
        const size_t tracks = m.timeline.tracks.size();
        const size_t undo = m.history.undoStates.size();

        m.addGraphicsLayer(c.kind);

        ASSERT_EQ(m.selection.size(), 1u) << c.name;
        int32_t at = -1;
        // Also stores the index of the track holding the clip in at, which the layer checks use.
        const Clip* clip = m.timeline.findClip(m.selection[0], &at);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(m.timeline.tracks[static_cast<size_t>(at)].name, c.track) << c.name;
        EXPECT_EQ(m.timeline.tracks[static_cast<size_t>(at)].kind, kTrackVideo) << c.name;
        // The rfind() call tests for a leading V. V1 existed before, so no track is added, while
        // Text, Shapes and Null each mean one more.
        EXPECT_EQ(m.timeline.tracks.size(), tracks + (std::string(c.track).rfind('V', 0) == 0 ? 0 : 1)) << c.name;
        EXPECT_EQ(clip->gfx->kind, c.graphicsKind) << c.name;
        EXPECT_EQ(clip->name, c.clipName) << c.name;
        EXPECT_EQ(clip->color, c.colour) << c.name;
        EXPECT_TRUE(clip->still) << c.name;
        // A generated layer has no media file, so its source size is the frame size of the
        // timeline.
        EXPECT_EQ(clip->srcW, 1280) << c.name;
        EXPECT_EQ(clip->srcH, 720) << c.name;
        EXPECT_EQ(clip->start, c.playhead) << c.name;
        EXPECT_EQ(clip->length, c.length) << c.name;
        // The layer starts centred in the frame: 1280 / 2 = 640 and 720 / 2 = 360.
        EXPECT_FLOAT_EQ(clip->gfx->xf.posX.v, 640) << c.name;
        EXPECT_FLOAT_EQ(clip->gfx->xf.posY.v, 360) << c.name;
        if (c.shapeType >= 0) {
            ASSERT_EQ(clip->gfx->shapes.size(), 1u) << c.name;
            EXPECT_EQ(clip->gfx->shapes[0].type, c.shapeType) << c.name;
        }
        if (c.graphicsKind == kGraphicsText) {
            const bool paragraph = c.kind == 1;
            EXPECT_EQ(clip->gfx->text.boxMode, paragraph ? kBoxParagraph : kBoxPoint) << c.name;
            EXPECT_EQ(clip->gfx->text.text, paragraph ? "A paragraph text box: the lines wrap inside the box. Drag its "
                                                        "edges in the viewer to resize it."
                                                      : "Your text")
                << c.name;
        }
        // Making a new layer and putting the clip on it together cost a single undo step.
        EXPECT_EQ(m.history.undoStates.size(), undo + 1) << c.name;
        EXPECT_EQ(m.selectedTrackId, 0) << c.name;
        EXPECT_FALSE(m.gradeMaster) << c.name;
        EXPECT_EQ(m.showGfxEditor, c.editorOpen) << c.name;
        EXPECT_EQ(m.canvasEdit.selectedShape, 0) << c.name;
        EXPECT_EQ(m.canvasEdit.selectedMask, -1) << c.name;
        EXPECT_EQ(m.motionWindow.gfxTabRequest, c.tab) << c.name;
        EXPECT_EQ(m.statusText, c.status) << c.name;
        // Undo takes the layer away again.
        ASSERT_TRUE(m.undo()) << c.name;
        // Reads the selection after the undo, so undo() must leave an entry in it.
        EXPECT_EQ(m.timeline.findClip(m.selection[0]), nullptr) << c.name;
    }
}

TEST_F(GraphicsLayers, AnInactiveModeIsActivatedFirst) {
    ASSERT_FALSE(vm.active);
    vm.addGraphicsLayer(0);
    EXPECT_TRUE(vm.active);
    ASSERT_EQ(vm.selection.size(), 1u);
    EXPECT_NE(vm.timeline.findClip(vm.selection[0]), nullptr);
    // Activating the mode adds no undo state; the only one comes from the added layer.
    EXPECT_EQ(vm.history.undoStates.size(), 1u);
}

TEST_F(GraphicsLayers, AFailedAddTakesItsSnapshotBackAndKeepsTheLayerItMade) {
    prepare(Selected::kEmptyVideo);
    // Puts an older snapshot on the stack, so the size check below also notices a failure path
    // that removes more than its own.
    vm.pushUndo();
    // V1 is empty and selected but refuses the clip at -5, so the call goes on to make a Shapes
    // layer, which refuses it as well.
    vm.playhead = -5;  // no layer takes a clip before the start
    // This selection, the closed editor and tab request 8 are recognisable values that must
    // survive, since a failed add may not touch them.
    vm.selection = {77};
    vm.showGfxEditor = false;
    vm.motionWindow.gfxTabRequest = 8;
    const size_t undo = vm.history.undoStates.size();
    const size_t tracks = vm.timeline.tracks.size();
    vm.addGraphicsLayer(2);
    EXPECT_EQ(vm.statusText, "Could not add the layer");
    EXPECT_EQ(vm.history.undoStates.size(), undo);
    // The new layer stays although its snapshot is gone, so an undo after this does not go back to
    // a state of its own for it.
    ASSERT_EQ(vm.timeline.tracks.size(), tracks + 1);
    EXPECT_NE(trackId("Shapes"), 0);
    EXPECT_EQ(vm.selection, (std::vector<int>{77}));
    EXPECT_FALSE(vm.showGfxEditor);
    EXPECT_EQ(vm.motionWindow.gfxTabRequest, 8);
}

TEST_F(GraphicsLayers, NullsAreNumberedOverAllLayers) {
    prepare(Selected::kNone);
    // Opened before the first and the third call, so that the final check shows the null closing
    // the editor rather than finding it closed.
    vm.showGfxEditor = true;
    vm.addGraphicsLayer(7);
    // The second goes onto V1, the third onto a layer of its own.
    vm.playhead = 3000;
    // Has to be set again for each use, because a successful add resets the selected layer to 0.
    vm.selectedTrackId = trackId("V1");
    vm.addGraphicsLayer(7);
    vm.showGfxEditor = true;
    vm.addGraphicsLayer(7);
    ASSERT_EQ(vm.selection.size(), 1u);
    // The earlier nulls are on other layers, so a count within one layer would give a lower number
    // than 3.
    EXPECT_EQ(vm.timeline.findClip(vm.selection[0])->name, "Null 3");
    EXPECT_FALSE(vm.showGfxEditor);
    EXPECT_EQ(vm.motionWindow.gfxTabRequest, 5);
}

}  // namespace
