// The masks panel's logic without the interface: new masks and parts, the
// list edits with their keyframe renaming, the presets, FILL and CLEAR of
// brush bitmaps, the overlay colour steps and the thumbnail texture cache.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "photo_ui/panels/adj_presets.h"
#include "photo_ui/panels/mask_part_controls.h"
#include "photo_ui/panels/mask_thumbs.h"
#include "photo_ui/panels/masks_panel.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "timeline/param_path.h"

namespace {

// The mask holds one part of the given kind and leaves every other field at its default. The list
// tests tell masks apart by name alone, so this is enough to follow them through moves and copies.
Mask namedMask(const std::string& name, int kind = kMaskRadial) {
    Mask m;
    m.name = name;
    MaskPart p;
    p.type = kind;
    m.comps.push_back(p);
    return m;
}

// Key hooks that rename a fixed set of paths, as a clip's keyframe map would.
struct RenamingHooks {
    // The global hook pointer refers to this member, so it has to live as long as the hooks are
    // installed.
    GradeKeyHooks hooks;
    std::vector<std::string> paths;
    // Building the object installs it as the global key hooks. The lambda captures `this` and the
    // global points at `hooks`, so a copied or moved instance would leave both referring to the
    // first object. Keep one alive at a time, since the destructor sets the pointer to null and
    // does not bring back an earlier one.
    RenamingHooks(std::vector<std::string> start) : paths(std::move(start)) {
        hooks.renamePaths = [this](const std::function<std::string(const std::string&)>& rename) {
            std::vector<std::string> out;
            // An empty result from `rename` drops the path, which is how the keyframes of a
            // deleted mask or part disappear. The surviving paths keep their order, so tests can
            // compare whole vectors.
            for (const std::string& p : paths)
                if (std::string r = rename(p); !r.empty()) out.push_back(r);
            paths = out;
        };
        *gradeKeyHooks() = &hooks;
    }
    // Without this reset, the next edit made without hooks would call into a destroyed object.
    ~RenamingHooks() { *gradeKeyHooks() = nullptr; }
};

}  // namespace

// The canvas tool state is reached through a reference to a shared object, so what this test
// changes there outlives it. `ps` and `local` are fresh.
TEST(AddMaskPart, NamesExposureSelectionAndPlacing) {
    GradePanelState ps;
    LocalAdjustments local;
    CanvasToolState& tools = canvasToolState();
    ps.newMaskMenuOpen = true;

    // Index -1 asks for a new mask, while an index of an existing mask adds the part to that one,
    // as the last block does with 0.
    ASSERT_TRUE(addMaskPart(ps, local, -1, kMaskBrush, kMaskAdd, 320, 200));
    ASSERT_EQ(local.masks.size(), 1u);
    EXPECT_EQ(local.masks[0].name, "Brush 1");
    EXPECT_FLOAT_EQ(local.masks[0].adj.exposure, 0.3f);
    EXPECT_FALSE(local.masks[0].comps[0].brush);  // null until painted or filled
    EXPECT_FALSE(tools.placingGradient);
    EXPECT_FALSE(ps.newMaskMenuOpen);

    // Every mask whose name begins with the short name counts.
    local.masks.push_back(namedMask("Radial 1"));
    // This name has no number but still counts: two masks begin with "Radial", so the next one
    // becomes "Radial 3" and not "Radial 2".
    local.masks.push_back(namedMask("Radial sky"));
    ASSERT_TRUE(addMaskPart(ps, local, -1, kMaskRadial, kMaskAdd, 320, 200));
    EXPECT_EQ(local.masks.back().name, "Radial 3");
    // The list now holds Brush 1, Radial 1, Radial sky and the new mask, so the selection is index
    // 3.
    EXPECT_EQ(local.selectedMask, 3);
    EXPECT_EQ(local.selectedPart, 0);
    EXPECT_TRUE(tools.placingGradient);
    EXPECT_FLOAT_EQ(local.masks.back().comps[0].rx, 0.3f);

    // A part added to an existing mask is selected there.
    ASSERT_TRUE(addMaskPart(ps, local, 0, kMaskLinear, kMaskSubtract, 320, 200));
    // The selection leaves mask 3 for the mask that received the part, and the part index is 1
    // because the brush already sits at 0.
    EXPECT_EQ(local.selectedMask, 0);
    EXPECT_EQ(local.selectedPart, 1);
    EXPECT_EQ(local.masks[0].comps[1].op, kMaskSubtract);
    EXPECT_FLOAT_EQ(local.masks[0].comps[1].y1, 0.15f);
    // Put back by hand so that a later test using the shared tool state does not start in placing
    // mode.
    tools.placingGradient = false;
}

// A sky part is made only when a sky is found in the grabbed picture. Both ways of failing, no
// grabber and no smooth area, must return false and leave the mask list untouched.
TEST(AddMaskPart, SkyWithoutGrabberOrSkyAddsNothing) {
    GradePanelState ps;
    LocalAdjustments local;
    CanvasToolState& tools = canvasToolState();
    // Cleared first, as a grabber set elsewhere on the shared state would turn this into a
    // different case.
    tools.grabPicture = nullptr;
    EXPECT_FALSE(addMaskPart(ps, local, -1, kMaskSky, kMaskAdd, 320, 200));
    EXPECT_TRUE(local.masks.empty());
    EXPECT_EQ(ps.maskStatus,
              "No sky found: it needs a smooth, sky-coloured area touching the top of the picture.");

    // A picture of noise has no smooth area at the top; the grab is 480 wide.
    int asked = 0;
    // The lambda captures `asked` by reference and is stored in the shared state, so it must be
    // cleared before the test returns.
    tools.grabPicture = [&](std::vector<uint8_t>& rgba, int32_t w, int32_t h) {
        asked = h;
        EXPECT_EQ(w, 480);
        rgba.resize(static_cast<size_t>(w) * h * 4);
        uint32_t s = 1;
        // A linear congruential generator with a fixed seed gives the same noise on each run.
        // Unsigned overflow wraps by definition, and the top byte is used because the low bits of
        // such a generator repeat quickly.
        for (auto& b : rgba) b = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
        return true;
    };
    EXPECT_FALSE(addMaskPart(ps, local, -1, kMaskSky, kMaskAdd, 320, 200));
    // `asked` starts at 0, so this also proves that the grabber was called.
    EXPECT_EQ(asked, 300);  // round(480 x 200 / 320)
    EXPECT_TRUE(local.masks.empty());
    tools.grabPicture = nullptr;
}

// Each case applies one set of edits to the same three masks and checks four things together: the
// order of names, the selected row, the renamed keyframe paths and the returned flag.
TEST(MaskListEdits, OrderSelectionAndRenamedPaths) {
    // Edits change the list in place, so each case needs its own copy. Mask A is selected at the
    // start, which shows where the selection goes when another mask is edited.
    const auto three = [] {
        LocalAdjustments l;
        l.masks = {namedMask("A"), namedMask("B"), namedMask("C")};
        l.selectedMask = 0;
        return l;
    };
    struct Case {
        const char* what;
        MaskListEdits edits;
        std::vector<std::string> names;
        int selected;
        // A path missing from the expected list was dropped together with its mask. In the delete
        // case mask.1 goes and mask.2 becomes mask.1, so two paths remain.
        std::vector<std::string> paths;  // of mask.0.exposure, mask.1.exposure, mask.2.exposure
    };
    // `moveTo` is the row the mask ends up on. A leaves row 0, B and C close up to 0 and 1, and A
    // lands on 2.
    MaskListEdits move;
    move.moveFrom = 0, move.moveTo = 2;
    // The selection goes to the moved mask and does not stay with the one selected before: A was
    // selected, yet row 1, now C, is expected.
    MaskListEdits up;
    up.moveFrom = 2, up.moveTo = 1;
    // The copy goes in just below its source and is selected. Only masks after it shift, so mask.2
    // becomes mask.3, and no path names the copy at mask.2.
    MaskListEdits dup;
    dup.duplicate = 1;
    MaskListEdits dupInv;
    dupInv.duplicate = 0, dupInv.duplicateInverted = true;
    MaskListEdits del;
    del.maskDelete = 1;
    // Three rows make 3 the first index past the end; 5 lies further out and -2 is negative. Each
    // must be ignored without renaming a path.
    MaskListEdits stale;
    stale.moveFrom = 0, stale.moveTo = 3, stale.duplicate = 5, stale.maskDelete = -2;
    const Case cases[] = {
        {"drag 0 onto row 2", move, {"B", "C", "A"}, 2, {"mask.2.exposure", "mask.0.exposure", "mask.1.exposure"}},
        {"move up", up, {"A", "C", "B"}, 1, {"mask.0.exposure", "mask.2.exposure", "mask.1.exposure"}},
        {"duplicate", dup, {"A", "B", "B copy", "C"}, 2, {"mask.0.exposure", "mask.1.exposure", "mask.3.exposure"}},
        {"duplicate and invert", dupInv, {"A", "A (inverted)", "B", "C"}, 1,
         {"mask.0.exposure", "mask.2.exposure", "mask.3.exposure"}},
        {"delete", del, {"A", "C"}, 0, {"mask.0.exposure", "mask.1.exposure"}},
        {"stale indexes", stale, {"A", "B", "C"}, 0, {"mask.0.exposure", "mask.1.exposure", "mask.2.exposure"}},
    };
    for (const Case& c : cases) {
        // Built inside the loop so that each case starts from the same paths and the destructor
        // removes the hooks before the next one installs its own.
        RenamingHooks hooks({"mask.0.exposure", "mask.1.exposure", "mask.2.exposure"});
        LocalAdjustments l = three();
        const bool changed = applyMaskListEdits(l, c.edits);
        std::vector<std::string> names;
        for (const Mask& m : l.masks) names.push_back(m.name);
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(l.selectedMask, c.selected) << c.what;
        EXPECT_EQ(hooks.paths, c.paths) << c.what;
        // The expected flag is derived from the case's label, so rewording "stale indexes" in the
        // table means changing it here too.
        EXPECT_EQ(changed, std::string(c.what) != "stale indexes") << c.what;
    }

    // The inverted duplicate flips `invert` and shares the brush bitmaps.
    LocalAdjustments l;
    l.masks = {namedMask("Sky 1", kMaskSky)};
    l.masks[0].comps[0].brush = makeBrushData();
    MaskListEdits e;
    e.duplicate = 0, e.duplicateInverted = true;
    applyMaskListEdits(l, e);  // without hooks nothing is renamed and nothing fails
    ASSERT_EQ(l.masks.size(), 2u);
    EXPECT_EQ(l.masks[1].name, "Sky 1 (inverted)");
    EXPECT_TRUE(l.masks[1].invert);
    // This compares the handles and not the pixels, so a separate bitmap with equal content would
    // fail.
    EXPECT_EQ(l.masks[1].comps[0].brush, l.masks[0].comps[0].brush);

    // Deleting the last mask leaves no selection.
    LocalAdjustments one;
    one.masks = {namedMask("A")};
    one.selectedMask = 0;
    MaskListEdits last;
    last.maskDelete = 0;
    applyMaskListEdits(one, last);
    // Index 0 would point past the end of an empty list, so -1 stands for no selection.
    EXPECT_EQ(one.selectedMask, -1);
}

// Part edits carry no mask index and act on the selected mask, so mask 1 is selected and mask 0 is
// there to show that it stays untouched.
TEST(MaskListEdits, PartsMoveAndDeleteInsideTheSelectedMask) {
    LocalAdjustments l;
    l.masks = {namedMask("A"), namedMask("B")};
    for (int k : {kMaskLinear, kMaskBrush}) {
        MaskPart p;
        p.type = k;
        l.masks[1].comps.push_back(p);
    }  // B: Radial, Linear, Brush
    l.selectedMask = 1;
    l.selectedPart = 2;
    // One path belongs to the part that moves, one to a part that shifts to make room, and one to
    // the same part number in another mask, which must keep its name.
    RenamingHooks hooks({"mask.1.c0.rx", "mask.1.c2.amount", "mask.0.c0.rx"});
    MaskListEdits move;
    // Radial, Linear, Brush becomes Linear, Brush, Radial. Hence c0 turns into c2, and the brush's
    // c2 into c1.
    move.partMoveFrom = 0, move.partMoveTo = 2;
    EXPECT_TRUE(applyMaskListEdits(l, move));
    EXPECT_EQ(l.masks[1].comps[2].type, kMaskRadial);
    // The number is unchanged but the part is not: index 2 was the brush and is now the moved
    // radial part.
    EXPECT_EQ(l.selectedPart, 2);
    EXPECT_EQ(hooks.paths, (std::vector<std::string>{"mask.1.c2.rx", "mask.1.c1.amount", "mask.0.c0.rx"}));

    MaskListEdits del;
    // Deletes the radial part just moved. Its rx path is dropped, c1 lies below the gap and keeps
    // its name, and the selection falls back from 2 to 1, the last part left.
    del.partDelete = 2;
    EXPECT_TRUE(applyMaskListEdits(l, del));
    EXPECT_EQ(l.masks[1].comps.size(), 2u);
    EXPECT_EQ(l.selectedPart, 1);
    EXPECT_EQ(hooks.paths, (std::vector<std::string>{"mask.1.c1.amount", "mask.0.c0.rx"}));

    MaskListEdits same;
    // A part dropped on its own place counts as no change, so the caller gets false.
    same.partMoveFrom = 1, same.partMoveTo = 1;
    EXPECT_FALSE(applyMaskListEdits(l, same));
}

TEST(AdjPresets, FourteenInOrderBuiltOnce) {
    const auto& list = adjPresets();
    ASSERT_EQ(list.size(), 14u);
    // The same address on a second call means one shared list, and the size check after it would
    // catch entries being appended on each call.
    EXPECT_EQ(&adjPresets(), &list);
    EXPECT_EQ(adjPresets().size(), 14u);
    const char* names[] = {"Dodge (lighten)", "Burn (darken)",   "Darken sky",     "Clear haze",
                           "Soften skin",     "Iris enhance",    "Teeth whitening", "Pop colour",
                           "Warm up",         "Cool down",       "Shadows open",   "Highlights recover",
                           "Vignette (darken)", "Noise clean-up"};
    // Order matters here, as the checks below pick presets by position: 2 is the sky, 8 the
    // warm-up and 13 the noise clean-up.
    for (size_t i = 0; i < 14; ++i) EXPECT_STREQ(list[i].name, names[i]);
    const LocalAdjust& sky = list[2].values;
    EXPECT_FLOAT_EQ(sky.exposure, -0.6f);
    EXPECT_FLOAT_EQ(sky.highlights, -40);
    EXPECT_FLOAT_EQ(sky.saturation, 15);
    EXPECT_FLOAT_EQ(sky.dehaze, 20);
    EXPECT_FLOAT_EQ(sky.colorHue, 30);
    // Fields that a preset does not mention stay at 0.
    EXPECT_FLOAT_EQ(sky.contrast, 0);
    EXPECT_FLOAT_EQ(list[8].values.temp, 35);
    EXPECT_FLOAT_EQ(list[8].values.exposure, 0);
    EXPECT_FLOAT_EQ(list[13].values.noise, 60);
}

TEST(BrushFillAndClear, SizeRuleAndCopyOnWrite) {
    // 6000 x 4000 is scaled to a long side of 2048, giving 4000 x 2048 / 6000 = 1365 rows. 4 x 3
    // is raised to 8 on each side, which gives up the aspect ratio. 320 x 200 lies between the
    // limits and is kept.
    struct Size {
        int pw, ph, w, h;
    } sizes[] = {{6000, 4000, 2048, 1365}, {4, 3, 8, 8}, {320, 200, 320, 200}};
    for (const Size& s : sizes) {
        MaskPart part;
        part.type = kMaskBrush;
        EXPECT_FALSE(clearBrushPart(part));  // nothing to clear
        EXPECT_FALSE(part.brush);
        // Stops the test on failure, since the lines below dereference the bitmap.
        ASSERT_TRUE(fillBrushPart(part, s.pw, s.ph));
        EXPECT_EQ(part.brush->w, s.w) << s.pw;
        EXPECT_EQ(part.brush->h, s.h) << s.pw;
        EXPECT_EQ(part.brush->pixels, std::vector<uint8_t>(static_cast<size_t>(s.w) * s.h, 255));
        EXPECT_EQ(part.brush->serial, 1);
    }

    // A bitmap shared with a duplicate changes only in this part's copy.
    MaskPart a;
    a.type = kMaskBrush;
    fillBrushPart(a, 64, 32);
    // Copying a part copies the handle, so both parts refer to one bitmap until one of them is
    // edited.
    MaskPart b = a;
    ASSERT_EQ(a.brush, b.brush);
    ASSERT_TRUE(clearBrushPart(b));
    EXPECT_NE(a.brush, b.brush);
    EXPECT_EQ(a.brush->pixels[0], 255);
    EXPECT_EQ(b.brush->pixels[0], 0);
    // The private copy carries on from the shared bitmap's serial: 1 after the fill, 2 after the
    // clear.
    EXPECT_EQ(b.brush->serial, 2);
    MaskPart c = a;
    // Filling at the same size would write the same 255s, yet it must still detach from `a`, whose
    // serial stays at 1.
    fillBrushPart(c, 64, 32);
    EXPECT_NE(a.brush, c.brush);
    EXPECT_EQ(a.brush->serial, 1);
}

// Starting from red, five steps are taken through four colours, so the last two show the return to
// red and the start of a second round.
TEST(OverlayColour, StepsThroughFourColoursKeepingOpacity) {
    float c[4] = {1.0f, 0.18f, 0.12f, 0.4f};
    const float expected[5][3] = {{0.2f, 1, 0.3f}, {0.25f, 0.5f, 1}, {1, 1, 1}, {1, 0.18f, 0.12f}, {0.2f, 1, 0.3f}};
    for (const auto& e : expected) {
        stepOverlayColour(c);
        EXPECT_FLOAT_EQ(c[0], e[0]);
        EXPECT_FLOAT_EQ(c[1], e[1]);
        EXPECT_FLOAT_EQ(c[2], e[2]);
        EXPECT_FLOAT_EQ(c[3], 0.4f);
    }
    // A colour outside the four is followed by red, the start of the cycle, and keeps its own
    // opacity.
    float custom[4] = {0.5f, 0.5f, 0.5f, 0.7f};
    stepOverlayColour(custom);
    EXPECT_FLOAT_EQ(custom[0], 1.0f);
    EXPECT_FLOAT_EQ(custom[1], 0.18f);
    EXPECT_FLOAT_EQ(custom[3], 0.7f);
    float nearRed[4] = {1.005f, 0.175f, 0.9f, 1};  // recognised by R and G within 0.01
    stepOverlayColour(nearRed);
    EXPECT_FLOAT_EQ(nearRed[1], 1.0f);
}

TEST(MaskThumbTextures, UploadOnlyChangedBytesAndAgeOut) {
    GradePanelState ps;
    std::map<unsigned, std::vector<uint8_t>> textures;
    // Handles start at 1 because 0 tells the uploader to create a texture; any other value is
    // filled again in place.
    unsigned next = 1;
    int uploads = 0;
    std::vector<unsigned> deleted;
    ps.uploadMaskThumb = [&](unsigned tex, const std::vector<uint8_t>& rgba, int w, int h) {
        ++uploads;
        EXPECT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
        if (!tex) tex = next++;
        textures[tex] = rgba;
        return tex;
    };
    ps.deleteMaskThumb = [&](unsigned tex) { deleted.push_back(tex); };

    const std::vector<uint8_t> grey = {10, 20, 30};  // shorter than 2 x 2: the rest stays 0
    const unsigned t = ps.maskThumbTexture("m0", grey, 2, 2);
    EXPECT_EQ(uploads, 1);
    // Each grey byte becomes three equal channels with alpha 255. The fourth pixel has no source
    // byte and stays fully transparent.
    EXPECT_EQ(textures[t], (std::vector<uint8_t>{10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 0, 0, 0, 0}));
    EXPECT_EQ(ps.maskThumbTexture("m0", grey, 2, 2), t);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(ps.maskThumbTexture("m0", {1, 2, 3, 4}, 2, 2), t);  // same texture, new bytes
    EXPECT_EQ(uploads, 2);
    // The byte count is still 4, so only the change from 2 x 2 to 4 x 1 can trigger this upload.
    ps.maskThumbTexture("m0", {1, 2, 3, 4}, 4, 1);  // new size
    EXPECT_EQ(uploads, 3);

    // Not asked for during 120 frames of the open panel: deleted at the 121st.
    ps.maskThumbTexture("m0c0", grey, 2, 2);
    // Only m0 is asked for in each frame, so it stays fresh while m0c0 ages by one per turn and
    // stands at 120 when the loop ends.
    for (int f = 0; f < 120; ++f) {
        ++ps.maskFrame;
        ps.maskThumbTexture("m0", {1, 2, 3, 4}, 4, 1);
        releaseStaleMaskThumbs(ps);
    }
    // This also shows that the size change above did not delete a texture.
    EXPECT_TRUE(deleted.empty());
    ++ps.maskFrame;
    // m0 is not asked for in this frame either, but its age is just 1, so only m0c0 goes.
    releaseStaleMaskThumbs(ps);
    EXPECT_EQ(deleted.size(), 1u);
    EXPECT_EQ(ps.maskThumbs.count("m0c0"), 0u);
    EXPECT_EQ(ps.maskThumbs.count("m0"), 1u);

    releaseMaskThumbs(ps);
    EXPECT_EQ(deleted.size(), 2u);
    EXPECT_TRUE(ps.maskThumbs.empty());
}

// The kind's number is the index into the names, so renumbering the kinds would change the labels.
// Values just past either end give "?" and do not read outside the table.
TEST(MaskKindNames, ShortNames) {
    const char* names[] = {"Linear", "Radial", "Brush", "Luminance", "Colour", "Depth", "Whole", "Sky"};
    for (int k = 0; k < 8; ++k) EXPECT_STREQ(maskKindShortName(k), names[k]);
    EXPECT_STREQ(maskKindShortName(8), "?");
    EXPECT_STREQ(maskKindShortName(-1), "?");
}
