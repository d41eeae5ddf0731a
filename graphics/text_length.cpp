#include "graphics/text_length.h"

size_t textLayerHeldBytes(std::string_view text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Every byte but a continuation byte starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters > kTextLayerMostChars) return i;
    }
    const size_t end = 4 * kTextLayerMostChars;
    if (text.size() <= end) return text.size();
    // Back to the start of a character the cut would split: its first byte
    // lies at most three bytes back, as no character is longer than four.
    const auto continues = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    size_t start = end;
    while (start + 3 > end && continues(start)) --start;
    return continues(start) ? end : start;
}

bool holdToTextLayerLength(std::string& text) {
    const size_t held = textLayerHeldBytes(text);
    if (held == text.size()) return false;
    text.resize(held);
    return true;
}

std::string textLayerCutMessage() {
    // The bound with its thousands set apart: 100,000.
    std::string digits = std::to_string(kTextLayerMostChars), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return "cut to its first " + grouped + " characters, the most a layer holds";
}
