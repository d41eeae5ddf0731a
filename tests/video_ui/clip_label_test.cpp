// The clip label of the track area: every badge alone and all together in
// their order, the adjustment badges by the grade's effects whatever the
// graded flag says, and the 255-byte limit that never splits a character.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "photo_ui/effects/effect_groups.h"
#include "timeline/clip.h"
#include "video_ui/timeline/clip_label.h"

namespace {

// Everything but the name keeps its default, so a test shows only the fields that matter to it.
Clip named(const std::string& name) {
    Clip c;
    c.name = name;
    return c;
}

}  // namespace

// Each row changes a freshly made clip, so no row can influence the next, and its `what` text
// names the row when a check fails.
TEST(ClipLabel, EveryBadgeAlone) {
    struct Case {
        const char* what;
        std::function<void(Clip&)> set;
        const char* badges;
    };
    // Several rows pair a condition with its counter-case: own style gives a badge on a caption
    // but none on a video clip, and muted needs hasAudio as well. Speeds are shortened to two
    // digits, so 1.234 reads 1.2x, while 1.0005 is just 0.0005 away from 1 and gives no badge.
    const Case cases[] = {
        {"plain", [](Clip&) {}, ""},
        {"ramp", [](Clip& c) { c.ramp = true; }, " [ramp]"},
        {"ramp wins over speed", [](Clip& c) { c.ramp = true, c.speed = 2; }, " [ramp]"},
        {"double speed", [](Clip& c) { c.speed = 2; }, " [2x]"},
        {"half speed", [](Clip& c) { c.speed = 0.5f; }, " [0.5x]"},
        {"two significant digits", [](Clip& c) { c.speed = 1.234f; }, " [1.2x]"},
        {"speed within 0.001 of 1", [](Clip& c) { c.speed = 1.0005f; }, ""},
        {"reverse", [](Clip& c) { c.reverse = true; }, " [rev]"},
        {"graded video clip", [](Clip& c) { c.graded = true; }, " [fx]"},
        {"graded audio clip", [](Clip& c) { c.graded = true, c.audio = true; }, ""},
        {"graded caption", [](Clip& c) { c.graded = true, c.caption = true; }, ""},
        {"mask shape", [](Clip& c) { c.maskShape = 1; }, " [mask]"},
        {"masks", [](Clip& c) { c.masks.emplace_back(); }, " [mask]"},
        {"matte", [](Clip& c) { c.matte = 3; }, " [matte]"},
        {"composition", [](Clip& c) { c.comp = 4; }, " [comp]"},
        {"parent", [](Clip& c) { c.parent = 9; }, " [linked]"},
        {"caption with its own style", [](Clip& c) { c.caption = true, c.ownStyle = true; }, " [own style]"},
        {"own style on a video clip", [](Clip& c) { c.ownStyle = true; }, ""},
        {"muted with sound", [](Clip& c) { c.muted = true, c.hasAudio = true; }, " [muted]"},
        {"muted without sound", [](Clip& c) { c.muted = true; }, ""},
    };
    for (const Case& k : cases) {
        Clip c = named("Shot");
        k.set(c);
        // A badge string brings its own leading space, which is why the label is simply the name
        // with the badges appended.
        EXPECT_EQ(clipBadges(c), k.badges) << k.what;
        EXPECT_EQ(clipLabel(c), std::string("Shot") + k.badges) << k.what;
    }
}

TEST(ClipLabel, AdjustmentBadgesFollowTheGradeNotTheGradedFlag) {
    for (const bool graded : {false, true}) {
        Clip c = named("Adjust");
        c.adjustment = true;
        c.graded = graded;
        // The expected text depends on a fresh grade having no effects, so the test stops here if
        // that default ever changes.
        ASSERT_FALSE(gradeHasEffects(*c.grade));
        EXPECT_EQ(clipLabel(c), "Adjust [no grade yet]") << graded;
        // The grade is read through * and changed through write(); one setting away from its
        // default is enough to turn the badge into [adjusts].
        c.grade.write().temp = 12.0f;
        ASSERT_TRUE(gradeHasEffects(*c.grade));
        EXPECT_EQ(clipLabel(c), "Adjust [adjusts]") << graded;
    }
}

TEST(ClipLabel, AllBadgesInOrderAndTheLengthLimit) {
    Clip c = named("All");
    c.speed = 2;
    c.reverse = true;
    c.adjustment = true;
    c.maskShape = 2;
    c.matte = 1;
    c.comp = 3;
    c.parent = 5;
    c.muted = true;
    c.hasAudio = true;
    // Ramp and own style are absent: ramp would replace the speed badge, and own style needs a
    // caption. The second clip covers those two.
    EXPECT_EQ(clipLabel(c), "All [2x] [rev] [no grade yet] [mask] [matte] [comp] [linked] [muted]");
    Clip caption = named("Words");
    caption.caption = true;
    caption.ownStyle = true;
    caption.ramp = true;
    caption.parent = 2;
    EXPECT_EQ(clipLabel(caption), "Words [ramp] [linked] [own style]");

    // At most 255 bytes: a long name loses its badges first, then its end.
    Clip longName = named(std::string(300, 'a'));
    longName.reverse = true;
    EXPECT_EQ(clipLabel(longName), std::string(255, 'a'));
    Clip nearly = named(std::string(250, 'b'));
    nearly.reverse = true;  // " [rev]" is 6 bytes: one too many
    EXPECT_EQ(clipLabel(nearly), std::string(250, 'b') + " [rev");
    Clip exact = named(std::string(249, 'c'));
    exact.reverse = true;
    // 249 + 6 is exactly 255, so the whole badge still fits.
    EXPECT_EQ(clipLabel(exact), std::string(249, 'c') + " [rev]");
    // A two-byte character across the limit is left out whole.
    Clip accented = named(std::string(254, 'd') + "\xC3\xA9");
    // 254 + 2 is 256 bytes. A plain cut at 255 would keep the first byte of the character alone,
    // which is invalid UTF-8, so the label ends at 254.
    EXPECT_EQ(clipLabel(accented), std::string(254, 'd'));
    Clip fits = named(std::string(253, 'd') + "\xC3\xA9");
    EXPECT_EQ(clipLabel(fits), std::string(253, 'd') + "\xC3\xA9");
}
