/*
 * Turns caption markup into timing weights: numberWords sizes the list, and characters with a
 * negative word index add nothing.
 */
#include "timeline/keys/word_weights.h"

#include "render/markup/markup.h"

std::vector<float> wordWeights(const std::string& text) {
    std::vector<StyledChar> chars = parseMarkup(text);
    std::vector<float> weights(static_cast<size_t>(numberWords(chars)), 2.0f);
    for (const StyledChar& ch : chars)
        if (ch.word >= 0) weights[static_cast<size_t>(ch.word)] += 1.0f;
    return weights;
}
