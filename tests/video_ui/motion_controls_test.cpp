// The preset filter of the Presets tab over a table of presets and filters.
#include <gtest/gtest.h>

#include "video_ui/motion/motion_controls.h"

namespace {

AnimPreset preset(const char* name, const char* category, const char* description) {
    AnimPreset p;
    p.name = name;
    p.category = category;
    p.description = description;
    return p;
}

TEST(PresetFilter, NameCategoryAndDescriptionJoinedBySpaces) {
    const AnimPreset fade = preset("Fade in", "Transform: in", "Opacity 0 -> 100 %");
    struct Case {
        const char* filter;  // already lower case, as the tab hands it over
        bool matches;
    };
    const Case cases[] = {
        {"", true},
        {"fade", true},
        {"transform:", true},
        {"100 %", true},
        {"in opacity", true},      // the category's last word, the description's first
        {"in transform", true},    // the name's last word, the category's first
        {"fade in transform: in opacity 0 -> 100 %", true},
        {"inopacity", false},
        {"Fade", false},           // the filter is matched as given: lower case
        {"slide", false},
        {"  fade", false},
    };
    for (const Case& c : cases) EXPECT_EQ(presetMatchesFilter(c.filter, fade), c.matches) << '"' << c.filter << '"';
    EXPECT_TRUE(presetMatchesFilter("ü", preset("Grün", "", ""))) << "bytes outside ASCII are compared as they are";
    EXPECT_FALSE(presetMatchesFilter("a b", preset("a", "", "b"))) << "two spaces where the category is empty";
    EXPECT_TRUE(presetMatchesFilter("a  b", preset("a", "", "b")));
}

}  // namespace
