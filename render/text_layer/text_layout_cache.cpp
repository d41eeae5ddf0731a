// The measuring layouts of text layers, remembered by their inputs.
#include "render/text_layer/text_layout_cache.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/text/font_cache.h"
#include "render/text_layer/text_layer.h"

namespace {

constexpr size_t kMostLayouts = 8;
constexpr size_t kMostGlyphs = 200000;

uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The numbers layoutTextClip reads, compared bit for bit (a NaN matches the
// same NaN, and -0 is not +0: equal bits always lay out alike).
using Settings = std::array<uint32_t, 9>;

Settings settingsAt(const GfxText& text, double frame) {
    return {bitsOf(text.sizeScale.sampleAt(frame)),
            bitsOf(text.tracking.sampleAt(frame)),
            bitsOf(text.boxW.sampleAt(frame)),
            bitsOf(text.boxH.sampleAt(frame)),
            bitsOf(text.lineSpacingAdd.sampleAt(frame)),
            bitsOf(text.minFit),
            static_cast<uint32_t>(text.boxMode),
            static_cast<uint32_t>(text.vAlign),
            static_cast<uint32_t>(text.boxAnchor)};
}

struct Entry {
    Settings settings{};
    std::string text;
    TextStyle style;
    std::string defaultFont;  // the font the style falls back on
    std::shared_ptr<MeasuredTextLayout> measured;
    uint64_t lastUse = 0;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> cache;
    return cache;
}
uint64_t uses = 0;

// The least recently used go while too many layouts or glyphs are held; the
// newest (the one just made) stays whatever its size.
void trim() {
    std::vector<Entry>& cache = entries();
    const auto glyphs = [&] {
        size_t n = 0;
        for (const Entry& e : cache) n += e.measured->layout.glyphs.size();
        return n;
    };
    while (cache.size() > 1 && (cache.size() > kMostLayouts || glyphs() > kMostGlyphs)) {
        auto oldest = std::min_element(cache.begin(), cache.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        cache.erase(oldest);
    }
}

}  // namespace

std::shared_ptr<MeasuredTextLayout> measuredTextLayout(const GfxText& text, double frame) {
    const Settings settings = settingsAt(text, frame);
    const std::string defaultFont = tyv::defaultFontPath();
    for (Entry& e : entries()) {
        // The cheap fields first; the text, which may be long, last.
        if (e.settings == settings && e.text.size() == text.text.size() && e.defaultFont == defaultFont &&
            e.style == text.style && e.text == text.text) {
            e.lastUse = ++uses;
            return e.measured;
        }
    }
    auto measured = std::make_shared<MeasuredTextLayout>();
    measured->ok = layoutTextClip(text, frame, measured->layout);
    entries().push_back({settings, text.text, text.style, defaultFont, measured, ++uses});
    trim();
    return measured;
}

size_t measuredTextLayoutCount() { return entries().size(); }

void clearMeasuredTextLayouts() { entries().clear(); }
