/*
 * Supplies the default caption look, turns a CaptionStyle into one flat JSON object and back, and
 * holds its numbers to their ranges. Reading lays the stored keys over the style passed in and
 * ends with the holding step, so the ranges apply to what was read and to what was already there.
 * Writing stores the fields as they are, without holding them.
 */
#include "timeline/caption_style.h"

#include <algorithm>

TextStyle CaptionStyle::captionTextStyle() {
    TextStyle t;
    t.size = 46.0f;
    t.weight = 500;
    t.color = Rgba{1.0f, 1.0f, 1.0f, 1.0f};
    t.lineSpacing = 1.25f;
    t.alignment = 1;
    t.background = true;
    t.backgroundColor = Rgba{0.0f, 0.0f, 0.0f, 0.62f};
    t.paddingX = 16.0f;
    t.paddingY = 8.0f;
    t.borderRadius = 6.0f;
    t.balance = true;
    return t;
}

const char* captionAnchorName(int32_t anchor) {
    static const char* const kNames[] = {"Top left",    "Top centre",  "Top right",
                                         "Middle left", "Centre",      "Middle right",
                                         "Bottom left", "Bottom centre", "Bottom right"};
    // An anchor outside the table, such as a clip's -1 for following the style, gets the default
    // position's name instead of an index past the array.
    return anchor >= 0 && anchor <= 8 ? kNames[anchor] : "Bottom centre";
}

nlohmann::json captionStyleToJson(const CaptionStyle& s) {
    nlohmann::json j = textStyleToJson(s.textStyle);
    j["name"] = s.name;
    j["anchor"] = s.anchor;
    j["marginX"] = static_cast<double>(s.marginX);
    j["marginY"] = static_cast<double>(s.marginY);
    j["maxWidth"] = static_cast<double>(s.maxWidth);
    j["fadeIn"] = static_cast<double>(s.fadeIn);
    j["fadeOut"] = static_cast<double>(s.fadeOut);
    return j;
}

void holdCaptionStyle(CaptionStyle& s) {
    TextStyle& t = s.textStyle;
    // Taken before the loop, because the range starts at 8 and would turn 0, which means no fixed
    // line height, into 8. With 0 stored, the loop gives 8 and the check below puts 0 back; 5 is
    // above 0 and stays at 8.
    const float leading = t.leading;
    for (const CaptionTextNumber& n : kCaptionTextNumbers) t.*n.member = n.range.hold(t.*n.member);
    if (!(leading > 0)) t.leading = 0;  // no fixed line height: the line spacing applies
    constexpr CaptionRange channel{0, 1};
    for (Rgba* c : {&t.color, &t.backgroundColor, &t.borderColor, &t.shadowColor, &t.highlightColor,
                    &t.underlineColor, &t.strikethroughColor, &t.strokeColor, &t.textShadowColor, &t.wordColor,
                    &t.wordBoxColor, &t.wordPastColor})
        for (float* v : {&c->r, &c->g, &c->b, &c->a}) *v = channel.hold(*v);
    s.marginX = kCaptionMarginRange.hold(s.marginX);
    s.marginY = kCaptionMarginRange.hold(s.marginY);
    s.maxWidth = kCaptionMaxWidthRange.hold(s.maxWidth);
    s.fadeIn = kCaptionFadeRange.hold(s.fadeIn);
    s.fadeOut = kCaptionFadeRange.hold(s.fadeOut);
}

void captionStyleFromJson(const nlohmann::json& j, CaptionStyle& s) {
    textStyleFromJson(j, s.textStyle);
    auto read = [&](const char* key, auto& field) {
        auto it = j.find(key);
        if (it != j.end()) field = it->template get<std::remove_reference_t<decltype(field)>>();
    };
    read("name", s.name);
    auto anchor = j.find("anchor");
    // Clamped here because holdCaptionStyle leaves the anchor alone; 12 becomes 8.
    if (anchor != j.end()) s.anchor = std::clamp(anchor->get<int32_t>(), 0, 8);
    read("marginX", s.marginX);
    read("marginY", s.marginY);
    read("maxWidth", s.maxWidth);
    read("fadeIn", s.fadeIn);
    read("fadeOut", s.fadeOut);
    holdCaptionStyle(s);
}
