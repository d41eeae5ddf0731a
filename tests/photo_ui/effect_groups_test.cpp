/*
 * Exercises the effect groups of a grade: which ones differ from the defaults, and how they are
 * reset, copied, switched off and on, and pasted. A table with one change per group drives most
 * tests, so each operation is tried on every row. Switching off parks a group's values in a stash
 * and returns the group to its defaults, while the LUT only loses its switch; switching on
 * consumes the stash entry. The clipboard tests work on shared state, so each copies its own
 * content before it looks or pastes.
 */
#include "photo_ui/effects/effect_groups.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "grade/grade_json.h"
#include "photo_ui/effects/effect_clipboard.h"

namespace {

// One change per group that moves exactly one key of that group off its default.
struct GroupCase {
    // Row number in effectGroups() and also the bit number in the mask from activeEffectGroups:
    // group 8 is 1u << 8.
    int group;
    std::function<void(GradeState&)> change;
};

const std::vector<GroupCase>& groupCases() {
    // Keep the entries in group order, because the LUT test picks its case by position with
    // groupCases()[17].
    static const std::vector<GroupCase> cases = {
        {0, [](GradeState& g) { g.temp = 12.0f; }},
        {1, [](GradeState& g) { g.gammaB = 1.3f; }},
        {2, [](GradeState& g) { g.pzones[1].sat = 0.4f; }},
        {3, [](GradeState& g) { g.hsl[2].lum = -0.2f; }},
        {4, [](GradeState& g) { g.curveG = {{0, 10}, {128, 140}, {255, 255}}; }},
        {5, [](GradeState& g) { g.splitTone.hiSat = 30.0f; }},
        {6, [](GradeState& g) { g.vignette.strength = -0.5f; }},
        {7, [](GradeState& g) { g.crop.active = true; }},
        {8, [](GradeState& g) { g.grain.amount = 0.4f; }},
        {9, [](GradeState& g) { g.sharpen.amount = 0.7f; }},
        {10, [](GradeState& g) { g.filters.halationOn = true; }},
        {11, [](GradeState& g) { g.effects.local.masks.emplace_back(); }},
        {12, [](GradeState& g) { g.effects.leak.on = true; }},
        {13, [](GradeState& g) { g.effects.flare.on = true; }},
        {14, [](GradeState& g) {
             g.effects.shaders.emplace_back();
             // The copy test builds its source and its expected grade separately, so only a fixed
             // id lets their JSON compare equal.
             g.effects.shaders.back().uid = 77;  // a read gives a fresh id to 0
         }},
        {15, [](GradeState& g) { g.dist.profOn = true; }},
        {16, [](GradeState& g) { g.film.enabled = true; }},
        {17, [](GradeState& g) { g.lut = {true, 0.6f, "teal", "/looks/teal.cube", {0, 0, 0, 1, 1, 1}, 1}; }},
        {18, [](GradeState& g) { g.match.on = true; }},
    };
    return cases;
}

GradeState changed(const GroupCase& c) {
    GradeState g;
    c.change(g);
    return g;
}

// Two grades agree on every stored key and on the LUT block.
void expectSameGrade(const GradeState& a, const GradeState& b) {
    // Comparing the JSON covers all stored keys at once, so a stray change outside the group under
    // test shows up too.
    EXPECT_EQ(gradeToJsonValue(a), gradeToJsonValue(b));
    EXPECT_EQ(a.lut.table, b.lut.table);
}

TEST(EffectGroups, TableHasNineteenRowsAndOnlyTheLutRowIsLut) {
    ASSERT_EQ(effectGroups().size(), 19u);
    for (int i = 0; i < effectGroupCount; ++i) EXPECT_EQ(effectGroups()[i].isLut, i == lutEffectGroup) << i;
    EXPECT_STREQ(effectGroups()[8].label, "Grain");
    EXPECT_STREQ(effectGroups()[18].section, "Colour match & tones");
    // Every key but the two the writer leaves out is in the default grade JSON.
    for (const EffectGroup& row : effectGroups())
        for (const char* key : row.keys) {
            const std::string k = key;
            EXPECT_EQ(defaultGradeJson().contains(k), k != "vignettes" && k != "match") << k;
        }
}

TEST(EffectGroups, DefaultGradeHasNoActiveGroup) {
    const GradeState g;
    EXPECT_EQ(activeEffectGroups(g), 0u);
    EXPECT_FALSE(gradeHasEffects(g));
}

TEST(EffectGroups, OneChangedKeyMakesExactlyItsGroupActive) {
    // The loops over the cases stand for all groups only while there is one case per table row.
    ASSERT_EQ(groupCases().size(), 19u);
    for (const GroupCase& c : groupCases()) {
        const GradeState g = changed(c);
        // Comparing the whole mask, not just one bit, also catches a change that lights up a
        // second group.
        EXPECT_EQ(activeEffectGroups(g), 1u << c.group) << effectGroups()[c.group].label;
        EXPECT_TRUE(gradeHasEffects(g)) << c.group;
        for (int i = 0; i < effectGroupCount; ++i) EXPECT_EQ(effectGroupActive(g, i), i == c.group) << i;
    }
}

// A painted mask makes its group active whatever its pixels hold, and the test
// never compresses the bitmap (that would cost every painting frame).
TEST(EffectGroups, APaintedMaskIsActiveWithoutItsBitmapBeingEncoded) {
    GradeState g;
    Mask mask;
    MaskPart part;
    part.type = kMaskBrush;
    part.brush = makeBrushData();
    part.brush->w = 64;
    part.brush->h = 32;
    part.brush->pixels.assign(64 * 32, 0);
    // The mask gets a copy of the part, while the checks below look through the local part.brush;
    // this relies on both pointing to the same bitmap.
    mask.comps.push_back(part);
    g.effects.local.masks.push_back(mask);
    const uint32_t active = activeEffectGroups(g);
    EXPECT_NE(active, 0u);
    EXPECT_TRUE(gradeHasEffects(g));
    // The serial stays at -1 until the bitmap has been encoded once.
    EXPECT_EQ(part.brush->encodedSerial, -1) << "the bitmap was compressed";
    part.brush->pixels.assign(64 * 32, 255);
    // A new serial goes with the new pixels, as after another brush stroke; the active groups must
    // stay the same and still nothing may be encoded.
    ++part.brush->serial;
    EXPECT_EQ(activeEffectGroups(g), active);
    // The shift binds tighter than the &, so this reads bit i; the query for one group must agree
    // with the combined mask.
    for (int i = 0; i < effectGroupCount; ++i) EXPECT_EQ(effectGroupActive(g, i), (active >> i & 1u) != 0) << i;
    EXPECT_EQ(part.brush->encodedSerial, -1);
    EXPECT_TRUE(part.brush->encoded.empty());
}

TEST(EffectGroups, LeftOutKeysAndTheLutRule) {
    GradeState g;
    // The default grade JSON has no entry for this key, so there are no default values to compare
    // with and one untouched vignette already counts.
    g.vignettes.emplace_back();
    EXPECT_EQ(activeEffectGroups(g), 1u << 6);  // presence alone, even at default values
    g = {};
    g.match.ref.valid = true;
    EXPECT_EQ(activeEffectGroups(g), 1u << 18);

    // The LUT row counts as active only with both the switch and a path; the other fields are not
    // compared with their defaults.
    g = {};
    g.lut.path = "/looks/a.cube";
    EXPECT_FALSE(effectGroupActive(g, 17));  // a path without the switch
    g.lut = {};
    g.lut.active = true;
    EXPECT_FALSE(effectGroupActive(g, 17));  // the switch without a path
    g.lut.path = "/looks/a.cube";
    EXPECT_TRUE(effectGroupActive(g, 17));
    g.lut.strength = 0.2f;
    g.lut.active = false;
    EXPECT_EQ(activeEffectGroups(g), 0u);  // nothing else of the block counts
}

TEST(EffectGroups, NanNeverCountsAsDifferent) {
    GradeState g;
    g.temp = std::nanf("");
    EXPECT_FALSE(effectGroupActive(g, 0));
    g.tint = 3.0f;
    // The NaN is still in temp here, so it must not hide a real difference in another key of the
    // same group.
    EXPECT_TRUE(effectGroupActive(g, 0));
}

TEST(EffectGroups, ResetClearsTheBitForEveryGroup) {
    for (const GroupCase& c : groupCases()) {
        GradeState g = changed(c);
        g.gamma = 1.2f;  // an unrelated setting in group 1
        resetEffectGroup(g, c.group);
        EXPECT_FALSE(effectGroupActive(g, c.group)) << c.group;
        // For group 1 itself the reset takes gamma along with gammaB, so the value can only be
        // expected to survive in the other cases.
        if (c.group != 1) {
            EXPECT_FLOAT_EQ(g.gamma, 1.2f) << c.group;
        }
    }
}

TEST(EffectGroups, CopyMakesTheGroupEqualAndLeavesTheRestAlone) {
    for (const GroupCase& c : groupCases()) {
        const GradeState src = changed(c);
        GradeState dst;
        dst.grain.amount = 0.9f;
        dst.temp = -20.0f;
        // The expected grade is the target plus the one change. That holds because the two values
        // set above are the very keys that cases 8 and 0 overwrite; any other preset key of a
        // copied group would go back to its default and break the comparison.
        GradeState expected = dst;
        c.change(expected);
        copyEffectGroup(src, dst, c.group);
        expectSameGrade(dst, expected);
    }
    // Left-out keys travel back to their defaults too.
    GradeState dst;
    dst.vignettes.resize(2);
    dst.match.on = true;
    // The source has no vignettes to hand over, so the copy must clear the two in the target
    // instead of skipping the key.
    copyEffectGroup(GradeState{}, dst, 6);
    copyEffectGroup(GradeState{}, dst, 18);
    EXPECT_TRUE(dst.vignettes.empty());
    EXPECT_FALSE(dst.match.on);
    EXPECT_EQ(activeEffectGroups(dst), 0u);
}

TEST(EffectSwitch, OffThenOnRestoresEveryGroupAndEmptiesTheStash) {
    for (const GroupCase& c : groupCases()) {
        const GradeState before = changed(c);
        GradeState g = before;
        FxStash stash;
        setEffectEnabled(g, stash, c.group, false);
        // The entry itself records that the group is switched off, and switching on must remove it
        // again.
        EXPECT_EQ(stash.count(c.group), 1u) << c.group;
        EXPECT_FALSE(effectGroupActive(g, c.group)) << c.group;
        setEffectEnabled(g, stash, c.group, true);
        expectSameGrade(g, before);
        EXPECT_TRUE(stash.empty()) << c.group;
    }
}

TEST(EffectSwitch, EditWhileOffWinsAndTheParkedValuesAreDropped) {
    GradeState g;
    g.grain.amount = 0.4f;
    FxStash stash;
    setEffectEnabled(g, stash, 8, false);
    EXPECT_FLOAT_EQ(g.grain.amount, 0.0f);
    // Parked values come back only while the group is at its defaults. With 0.1 set by hand, the
    // parked 0.4 is discarded.
    g.grain.amount = 0.1f;
    setEffectEnabled(g, stash, 8, true);
    EXPECT_FLOAT_EQ(g.grain.amount, 0.1f);
    EXPECT_TRUE(stash.empty());
}

TEST(EffectSwitch, LutOffKeepsPathAndTableAndOnlyClearsTheSwitch) {
    GradeState g = changed(groupCases()[17]);
    FxStash stash;
    setEffectEnabled(g, stash, 17, false);
    EXPECT_FALSE(g.lut.active);
    EXPECT_EQ(g.lut.path, "/looks/teal.cube");
    EXPECT_EQ(g.lut.name, "teal");
    EXPECT_FLOAT_EQ(g.lut.strength, 0.6f);
    // The table stays in the grade while the LUT is off, so switching on needs no reload of the
    // file.
    EXPECT_EQ(g.lut.table.size(), 6u);
    ASSERT_EQ(stash.count(17), 1u);
    EXPECT_TRUE(stash[17].contains("lut"));
    // The path is parked under a key of its own beside the lut block.
    EXPECT_EQ(stash[17]["__lut_path"], "/looks/teal.cube");
    setEffectEnabled(g, stash, 17, true);
    EXPECT_TRUE(g.lut.active);
    EXPECT_TRUE(stash.empty());
}

TEST(EffectSwitch, DefaultGroupStillParksAndOnWithoutEntryDoesNothing) {
    GradeState g;
    FxStash stash;
    setEffectEnabled(g, stash, 8, false);
    ASSERT_EQ(stash.count(8), 1u);
    // A group already at its defaults is parked as well, so its entry holds the default grain
    // block.
    EXPECT_EQ(stash[8], nlohmann::json::object({{"grain", defaultGradeJson()["grain"]}}));
    g.grain.amount = 0.3f;
    setEffectEnabled(g, stash, 3, true);  // no entry for HSL
    EXPECT_FLOAT_EQ(g.grain.amount, 0.3f);
    EXPECT_EQ(stash.size(), 1u);
}

TEST(EffectSwitch, StashesOfEveryGroupSurviveTheirJsonForm) {
    GradeState g;
    for (const GroupCase& c : groupCases()) c.change(g);
    const GradeState before = g;
    FxStash stash;
    // All groups are parked from one grade, so an entry that touched keys of another group would
    // spoil the final comparison.
    for (int i = 0; i < effectGroupCount; ++i) setEffectEnabled(g, stash, i, false);
    EXPECT_EQ(activeEffectGroups(g), 0u);
    FxStash reread;
    // Going through text, not just a JSON value, also shows that numbers survive printing and
    // parsing unchanged.
    fxStashFromJson(nlohmann::json::parse(fxStashToJson(stash).dump()), reread);
    EXPECT_EQ(reread, stash);
    for (int i = 0; i < effectGroupCount; ++i) setEffectEnabled(g, reread, i, true);
    EXPECT_TRUE(reread.empty());
    expectSameGrade(g, before);
}

TEST(EffectSwitch, DamagedParkedEntryLeavesTheGradeAndIsDropped) {
    GradeState g;
    g.temp = 5.0f;  // outside the group: must survive
    FxStash stash;
    // Text where a number belongs makes the entry unreadable. Grain is at its defaults, so the
    // entry is really tried and not just dropped in favour of an edit.
    stash[8] = {{"grain", {{"amount", "lots"}}}};
    stash[0] = {{"temp", "warm"}};
    const GradeState before = g;
    setEffectEnabled(g, stash, 8, true);
    g.temp = 0.0f;  // group 0 now at its default, so its entry would be read
    setEffectEnabled(g, stash, 0, true);
    g.temp = 5.0f;
    expectSameGrade(g, before);
    EXPECT_TRUE(stash.empty());
}

TEST(EffectClipboard, DescriptionsCountAndNameAtMostThree) {
    const GradeState g;
    const struct {
        uint32_t mask;
        const char* text;
    } cases[] = {
        {1u << 8, "1 effect from beach (Grain)"},
        {(1u << 0) | (1u << 17), "2 effects from beach (White balance, LUT)"},
        {0b111, "3 effects from beach (White balance, Exposure & levels, Colour wheels)"},
        {0b111 | (1u << 8), "4 effects from beach (White balance, Exposure & levels, Colour wheels, ...)"},
    };
    for (const auto& c : cases) {
        // The mask alone decides what is copied: g is a default grade without active groups, yet
        // the clipboard fills up.
        copyEffectsToClipboard(g, c.mask, "beach");
        EXPECT_TRUE(effectClipboard().hasContent);
        EXPECT_EQ(effectClipboard().description, c.text);
    }
    // Sets bits 0 to 18, all nineteen groups; the 300-character source name forces the description
    // to be cut at 255.
    copyEffectsToClipboard(g, (1u << 19) - 1, std::string(300, 'n'));
    EXPECT_EQ(effectClipboard().description.size(), 255u);
}

TEST(EffectClipboard, PasteCopiesOnlyTheMaskedGroups) {
    GradeState src;
    src.grain.amount = 0.5f;
    src.temp = 20.0f;
    src.match.on = true;
    copyEffectsToClipboard(src, (1u << 8) | (1u << 18), "src");
    GradeState dst;
    dst.match.amount = 0.3f;
    FxStash stash{{8, nlohmann::json::object()}};
    // The result is the number of groups pasted, here Grain and the colour match.
    EXPECT_EQ(pasteEffects(dst), 2);
    EXPECT_FLOAT_EQ(dst.grain.amount, 0.5f);
    EXPECT_TRUE(dst.match.on);
    // The whole group is replaced, so the target's 0.3 gives way to the source's untouched default
    // of 1.
    EXPECT_FLOAT_EQ(dst.match.amount, 1.0f);
    EXPECT_FLOAT_EQ(dst.temp, 0.0f);

    // Copying with an empty mask clears the earlier content, so the next paste changes nothing and
    // returns 0.
    copyEffectsToClipboard(src, 0, "src");
    EXPECT_FALSE(effectClipboard().hasContent);
    GradeState untouched;
    EXPECT_EQ(pasteEffects(untouched), 0);
    expectSameGrade(untouched, GradeState{});
}

}  // namespace
