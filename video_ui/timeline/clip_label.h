// The text of a clip block in the track area: the clip's name followed by its
// badges (speed or ramp, reverse, grade, mask, matte, composition, parent,
// own caption style, muted sound), at most 255 bytes, never ending inside a
// character.
#pragma once

#include <string>

struct Clip;

constexpr size_t kClipLabelMax = 255;

std::string clipLabel(const Clip& clip);
// The badges alone, in the order they follow the name.
std::string clipBadges(const Clip& clip);
