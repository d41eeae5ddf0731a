// The built-in caption looks and the file of the user's own looks.
#pragma once

#include <string>
#include <vector>

#include "timeline/caption_style.h"

// The twelve looks of the "Looks" list, each a default caption style with a
// few values changed; built on first use. Their font path is empty, so
// applying one keeps the font the style already had.
const std::vector<CaptionStyle>& captionLooks();

// "caption_styles.json" in the preference folder.
std::string captionStylesPath();

// The looks of a caption styles file: the elements of an array (or the values
// of an object), each read over a default caption style; a parse error or an
// element that is no style ends the reading, keeping what came before.
std::vector<CaptionStyle> readCaptionLooks(const std::string& path);
// The file text: an array with an indent of one space, no trailing newline.
std::string captionLooksText(const std::vector<CaptionStyle>& looks);
