// The built-in safe-area table and the rectangles of presets and references.
#include "gfx_ui/layout/guide_presets.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// Keeps a fixed table of preset rows and turns a row, the margins or a custom area into a
// rectangle on a W x H frame. The table is built on first use and then kept, lookups hand out
// pointers into it, and guidePresetRect reads a row's four floats according to the row's kind.
// referenceRect chooses between margins, custom areas and presets, and falls back to the whole
// frame when a choice names nothing.
constexpr std::array<uint8_t, 4> kYellow{255, 216, 64, 255}, kBlue{64, 208, 255, 255}, kGreen{112, 224, 96, 255},
    kOrange{255, 144, 48, 255}, kViolet{192, 112, 255, 255}, kRed{255, 80, 80, 255}, kGrey{224, 224, 224, 255};

const char* const kBroadcast = "Broadcast HD / UHD";
const char* const kLegacy = "Legacy SD (CRT era)";
const char* const kCinema = "Cinema / frame lines";
const char* const kSocial = "Social vertical video (approximate)";

// The ids are what the settings store in safeOn and distSafe, so renaming one makes a saved choice
// find no row. The three lambdas differ in what they put into l, t, r and b, and the kind they set
// has to match.
std::vector<GuidePreset> buildPresets() {
    // One fraction goes to all four edges, so the share kept is 1 - 2f: 0.035 leaves 93%, 0.05
    // leaves 90%.
    const auto inset = [](const char* id, const char* group, const char* label, const char* text, float f,
                          std::array<uint8_t, 4> colour) {
        return GuidePreset{id, group, label, text, kGuideInset, f, f, f, f, colour};
    };
    // The ratio travels in l; t, r and b stay 0 because guidePresetRect does not read them for
    // this kind.
    const auto aspect = [](const char* id, const char* group, const char* label, const char* text, float ratio,
                           std::array<uint8_t, 4> colour) {
        return GuidePreset{id, group, label, text, kGuideAspect, ratio, 0, 0, 0, colour};
    };
    const auto app = [](const char* id, const char* label, const char* text, float l, float t, float r, float b,
                        std::array<uint8_t, 4> colour) {
        return GuidePreset{id, kSocial, label, text, kGuidePixelInset, l, t, r, b, colour};
    };
    return {
        inset("st2046_action", kBroadcast, "Action safe 93%",
              "SMPTE ST 2046-1 / EBU R 95: 93% of the width and height, centred", 0.035f, kYellow),
        inset("st2046_title", kBroadcast, "Title / graphics safe 90%",
              "SMPTE ST 2046-1 / EBU R 95: 90% of the width and height, centred", 0.05f, kBlue),
        inset("caption_80", kBroadcast, "Caption safe 80%",
              "SMPTE RP 218 (kept for CEA-708 closed captions): 80% of the width and height", 0.1f, kGreen),
        aspect("protect_43", kBroadcast, "4:3 centre-cut area", "What a 4:3 centre cut of the 16:9 picture keeps",
               4.0f / 3.0f, kOrange),
        aspect("protect_149", kBroadcast, "14:9 centre-cut area", "What a 14:9 centre cut of the 16:9 picture keeps",
               14.0f / 9.0f, kOrange),
        inset("sd_action", kLegacy, "Action safe 90%",
              "Older recommendations for CRT overscan: 90% of the width and height", 0.05f, kYellow),
        inset("sd_title", kLegacy, "Title safe 80%",
              "Older recommendations for CRT overscan: 80% of the width and height", 0.1f, kBlue),
        aspect("ar_133", kCinema, "1.33:1 (4:3)", "Academy-era / 4:3 frame", 1.333f, kViolet),
        aspect("ar_143", kCinema, "1.43:1 (IMAX)", "IMAX film frame", 1.43f, kViolet),
        aspect("ar_166", kCinema, "1.66:1", "European widescreen", 1.66f, kViolet),
        aspect("ar_178", kCinema, "1.78:1 (16:9)", "HD / UHD television", 16.0f / 9.0f, kViolet),
        aspect("ar_185", kCinema, "1.85:1 (flat)", "DCI flat: 1998 x 1080 in a 2K container", 1.85f, kViolet),
        aspect("ar_190", kCinema, "1.90:1 (DCI full)", "DCI full container: 2048 x 1080", 2048.0f / 1080.0f,
               kViolet),
        aspect("ar_200", kCinema, "2.00:1", "18:9 / Univisium", 2.0f, kViolet),
        aspect("ar_220", kCinema, "2.20:1", "70 mm", 2.2f, kViolet),
        aspect("ar_235", kCinema, "2.35:1", "Anamorphic (older)", 2.35f, kViolet),
        aspect("ar_239", kCinema, "2.39:1 (scope)", "DCI scope: 2048 x 858 in a 2K container", 2048.0f / 858.0f,
               kViolet),
        aspect("ar_276", kCinema, "2.76:1", "Ultra Panavision 70", 2.76f, kViolet),
        aspect("ar_916", kCinema, "9:16 (vertical)", "A vertical crop of a horizontal frame", 0.5625f, kViolet),
        aspect("ar_45", kCinema, "4:5 (feed)", "A 4:5 feed crop", 0.8f, kViolet),
        aspect("ar_11", kCinema, "1:1 (square)", "A square crop", 1.0f, kViolet),
        app("ig_reels", "Instagram Reels", "Interface: ~210 px top, ~310 px bottom, ~84 px right of 1080 x 1920", 0,
            210, 84, 310, kRed),
        app("ig_stories", "Instagram / Facebook Stories", "Interface: ~250 px top and bottom of 1080 x 1920", 0, 250,
            0, 250, kRed),
        app("tiktok", "TikTok",
            "Interface: ~108 px top, ~320 px bottom, ~60 px left, ~120 px right of 1080 x 1920", 60, 108, 120, 320,
            kRed),
        app("yt_shorts", "YouTube Shorts", "Interface: ~120 px top, ~300 px bottom, ~96 px right of 1080 x 1920", 0,
            120, 96, 300, kRed),
        app("fb_reels", "Facebook Reels", "Interface: ~100 px top, ~300 px bottom, ~60 px right of 1080 x 1920", 0,
            100, 60, 300, kRed),
        app("social_all", "All apps (common safe zone)",
            "Safe on every app: ~900 x 1340 centred (90 px sides, 260 px top, 320 px bottom)", 90, 260, 90, 320,
            kGrey),
    };
}

// The index after "custom:": an optional sign and leading digits, 0 without
// digits; held to the int range so a long number stays defined.
long long customIndex(const std::string& text, size_t at) {
    bool negative = false;
    // The sign is stepped over only when present, so the digit loop starts right after it.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long long value = 0;
    // Stops at the first character that is not a digit, so "12ab" gives 12. The cast is needed
    // because isdigit is undefined for negative char values. Capping after each digit keeps value
    // * 10 + 9 well inside 64 bits however long the text is.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<long long>(value * 10 + (text[at] - '0'), INT_MAX);
    return negative ? -value : value;
}

}  // namespace

// "custom:2" gives 2, "custom:" gives 0 and "custom:-7" is raised to -1, so a caller has one
// negative value to test for.
long long customSafeAreaIndex(const std::string& safeId) {
    static const std::string prefix = "custom:";
    // compare cuts the range to the text's length, so an id shorter than the prefix is simply
    // unequal.
    if (safeId.compare(0, prefix.size(), prefix) != 0) return -1;
    return std::max(customIndex(safeId, prefix.size()), -1LL);
}

const std::vector<GuidePreset>& guidePresets() {
    // A function-local static is initialised once, even with several threads calling. The vector
    // is const, so pointers from findGuidePreset stay good while the program runs.
    static const std::vector<GuidePreset> presets = buildPresets();
    return presets;
}

const GuidePreset* findGuidePreset(const std::string& id) {
    for (const GuidePreset& p : guidePresets())
        if (id == p.id) return &p;
    return nullptr;
}

// The four results are corners (left, top, right, bottom), not a position with a size, so right
// and bottom insets are subtracted from W and H.
CanvasRect guidePresetRect(const GuidePreset& p, float W, float H) {
    switch (p.kind) {
    case kGuideInset:
        return {W * p.l, H * p.t, W - W * p.r, H - H * p.b};
    case kGuideAspect: {
        // The floor keeps the division by a below away from zero.
        const float a = std::max(p.l, 0.01f);
        // A ratio at least as wide as the frame keeps the full width and centres the height: 2.0
        // on 1920 x 1080 is 960 high, from y 60 to 1020. A narrower one keeps the full height: 4:3
        // is 1440 wide, from x 240 to 1680.
        if (a >= W / H) return {0, (H - W / a) / 2, W, (H + W / a) / 2};
        return {(W - a * H) / 2, 0, (W + a * H) / 2, H};
    }
    case kGuidePixelInset:
        // Width and height scale separately. On 540 x 960, insets of 60, 108, 120 and 320 become
        // 30, 54, 60 and 160, giving corners 30, 54, 480, 800.
        return {W / 1080 * p.l, H / 1920 * p.t, W - W / 1080 * p.r, H - H / 1920 * p.b};
    default:
        return {0, 0, W, H};
    }
}

CanvasRect referenceRect(const GuideSettings& guides, float W, float H, int kind, const std::string& safeId) {
    const CanvasRect frame{0, 0, W, H};
    if (kind == 1) return guides.marginRect(W, H);
    if (kind != 2) return frame;
    // The 7 is the length of "custom:" and must stay in step with the prefix in
    // customSafeAreaIndex.
    if (safeId.compare(0, 7, "custom:") == 0) {
        const long long i = customSafeAreaIndex(safeId);
        // The range test runs on the wide type before the cast, so -1 or an index past the end
        // reaches the frame below instead of the vector.
        if (i >= 0 && i < static_cast<long long>(guides.custom.size()))
            return guides.custom[static_cast<size_t>(i)].rect(W, H);
        return frame;
    }
    if (const GuidePreset* p = findGuidePreset(safeId)) return guidePresetRect(*p, W, H);
    return frame;
}
