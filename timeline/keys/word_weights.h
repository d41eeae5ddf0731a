// Timing weights of the words of a caption: the caption word timing spreads a
// caption's words over its clip by these weights when no speech-recognised
// times fit. The text is read as subtitle markup (tags, override blocks and
// entities removed), so the weights count only what is shown.
#pragma once

#include <string>
#include <vector>

// One weight per word, 2 plus the word's character count; empty when the text
// has no word. Words are separated by tab, line break, space and no-break space.
std::vector<float> wordWeights(const std::string& text);
