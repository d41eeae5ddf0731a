// CaptionStyle: the whole look of caption text (a full TextStyle plus where the
// box sits, how wide it grows and how it fades), with its flat JSON form used
// by caption tracks and clips, the caption-style presets and the clipboard.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "render/style/text_style.h"
#include "timeline/caption_style_ranges.h"

struct CaptionStyle {
    std::string name = "Default";
    TextStyle textStyle = captionTextStyle();
    int32_t anchor = 7;     // 3 x 3 grid read row by row: column anchor % 3, row anchor / 3
    float marginX = 5.0f;   // percent of the picture width
    float marginY = 6.0f;   // percent of the picture height
    float maxWidth = 80.0f; // percent of the picture width
    float fadeIn = 0.0f;    // seconds, for clips without a fade of their own
    float fadeOut = 0.0f;

    // The TextStyle defaults with the caption look laid over them.
    static TextStyle captionTextStyle();
};

// Display name of a caption anchor 0..8 ("Bottom centre" for 7).
const char* captionAnchorName(int32_t anchor);

// One flat object: every TextStyle key beside the seven caption keys.
nlohmann::json captionStyleToJson(const CaptionStyle& style);
// Reads into style in place; absent keys keep the field, and every number
// read is held to its range (caption_style_ranges.h). Wrong types raise the
// JSON library's type error, which the document readers catch.
void captionStyleFromJson(const nlohmann::json& j, CaptionStyle& style);
// Every number and colour channel of the style held to its range, in place.
void holdCaptionStyle(CaptionStyle& style);
