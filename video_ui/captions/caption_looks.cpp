// The built-in caption looks and "caption_styles.json", the user's saved looks.
#include "video_ui/captions/caption_looks.h"

#include <fstream>

#include "platform/json_numbers.h"
#include "platform/pref_file_path.h"
#include "video_ui/video_mode.h"

namespace {

// Every built-in look starts as a default-constructed style, so a value a recipe below does not
// set follows the defaults of CaptionStyle and TextStyle; changing a default there changes these
// looks too.
CaptionStyle look(const char* name) {
    CaptionStyle style;
    style.name = name;
    return style;
}

// Each block fills its own local style, with t as a reference into it. push_back stores a copy, so
// every change has to come before it. The order of the blocks is the order of the returned list.
std::vector<CaptionStyle> buildLooks() {
    std::vector<CaptionStyle> looks;
    looks.push_back(look("Boxed"));
    {
        CaptionStyle s = look("Outline");
        TextStyle& t = s.textStyle;
        t.background = false;
        t.weight = 600;
        t.strokeWidth = 3.5f;
        t.strokeColor = {0, 0, 0, 1};
        t.textShadow = true;
        t.textShadowColor = {0, 0, 0, 0.55f};
        t.textShadowBlur = 6;
        t.textShadowOffsetY = 2;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Soft shadow");
        TextStyle& t = s.textStyle;
        t.background = false;
        t.weight = 500;
        t.textShadow = true;
        t.textShadowColor = {0, 0, 0, 0.9f};
        t.textShadowBlur = 10;
        t.textShadowOffsetY = 2;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Line boxes");
        TextStyle& t = s.textStyle;
        // With one box per line, the edges are taken from the cap height and the baseline instead
        // of the em box, so the equal paddings of 12 look even around capitals; descenders reach
        // into the lower padding.
        t.boxPerLine = true;
        t.backgroundColor = {0, 0, 0, 0.85f};
        t.paddingX = 12;
        t.paddingY = 12;
        t.borderRadius = 3;
        t.lineSpacing = 1.42f;
        t.boxTopRef = kLineCapHeight;
        t.boxBottomRef = kLineBaseline;
        t.opticalMargin = true;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Bold caps");
        TextStyle& t = s.textStyle;
        t.background = false;
        // 1 is the UPPERCASE row of the "Case" combo in the style controls.
        t.textTransform = 1;
        t.weight = 700;
        t.charSpace = 0.04f;
        // The size of 34 is then the height of the capitals, not the em: a font with capitals of
        // 0.7 em gets an em of about 48.6 px.
        t.heightReference = kHeightCap;
        t.size = 34;
        t.strokeWidth = 4;
        t.color = {1, 0.92f, 0.2f, 1};
        t.lineSpacing = 1.2f;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Lower third");
        // Anchors count row by row through a 3 x 3 grid, so 6 is the first place of the third row,
        // the bottom left.
        s.anchor = 6;
        s.marginX = 6;
        s.marginY = 9;
        s.maxWidth = 55;
        s.fadeIn = 0.2f;
        s.fadeOut = 0.2f;
        TextStyle& t = s.textStyle;
        t.alignment = 0;
        t.balance = false;
        t.backgroundColor = {0.06f, 0.38f, 1, 0.92f};
        t.paddingX = 22;
        t.paddingY = 12;
        t.borderRadius = 0;
        t.weight = 600;
        t.shadow = true;
        t.shadowColor = {0, 0, 0, 0.45f};
        t.shadowBlur = 18;
        t.shadowOffsetY = 6;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Karaoke colour");
        TextStyle& t = s.textStyle;
        t.background = false;
        t.weight = 700;
        t.strokeWidth = 4;
        t.wordFx = true;
        t.wordColor = {1, 0.86f, 0.2f, 1};
        // With no animation time the word's progress is 1 from its first moment, so the colour
        // switches instead of easing in.
        t.wordAnimTime = 0;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Pop word");
        s.maxWidth = 60;
        TextStyle& t = s.textStyle;
        t.background = false;
        t.weight = 700;
        t.strokeWidth = 4;
        t.textTransform = 1;
        t.wordFx = true;
        t.wordColor = {0.35f, 1, 0.45f, 1};
        t.wordScale = 1.22f;
        t.wordAnimTime = 0.16f;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Jumping word");
        TextStyle& t = s.textStyle;
        t.background = false;
        t.weight = 700;
        t.strokeWidth = 3.5f;
        t.wordFx = true;
        t.wordColorSet = true;
        t.wordColor = {1, 0.45f, 0.75f, 1};
        t.wordRise = 14;
        t.wordAnimTime = 0.22f;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Word box");
        TextStyle& t = s.textStyle;
        t.background = false;
        t.weight = 700;
        t.textShadow = true;
        t.textShadowBlur = 8;
        t.wordFx = true;
        // The spoken word keeps the text colour and is marked by its box alone.
        t.wordColorSet = false;
        t.wordBox = true;
        t.wordBoxColor = {0.06f, 0.38f, 1, 1};
        t.wordAnimTime = 0.1f;
        t.lineSpacing = 1.4f;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Word by word");
        TextStyle& t = s.textStyle;
        t.background = false;
        t.weight = 700;
        t.strokeWidth = 4;
        t.wordFx = true;
        t.wordColorSet = false;
        // Words still to come are fully transparent, so the caption fills up as it is spoken.
        t.wordFutureOpacity = 0;
        t.wordScale = 1.12f;
        t.wordAnimTime = 0.14f;
        looks.push_back(s);
    }
    {
        CaptionStyle s = look("Top note");
        // The middle place of the top row.
        s.anchor = 1;
        TextStyle& t = s.textStyle;
        t.size = 34;
        t.italic = true;
        t.backgroundColor = {0, 0, 0, 0.45f};
        looks.push_back(s);
    }
    return looks;
}

}  // namespace

const std::vector<CaptionStyle>& captionLooks() {
    // Built by the first call and kept until the program ends, so the reference stays valid; the
    // list is const, and a caller that wants to change a look must copy it.
    static const std::vector<CaptionStyle> looks = buildLooks();
    return looks;
}

std::string captionStylesPath() { return prefFilePath("caption_styles.json"); }

// A file that cannot be opened, as before the first save, gives an empty list and no error.
std::vector<CaptionStyle> readCaptionLooks(const std::string& path) {
    std::vector<CaptionStyle> looks;
    std::ifstream in(path, std::ios::binary);
    if (!in) return looks;
    try {
        // The arguments switch exceptions on and comments off. The whole text is parsed before a
        // look is read, so a syntax error leaves the list empty, while a bad element further on
        // keeps the looks before it.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, true, false);
        // The style is added only after it was read in full, so an element that throws leaves no
        // half-filled look behind.
        auto readOne = [&](const nlohmann::json& element) {
            CaptionStyle style;
            captionStyleFromJson(element, style);
            looks.push_back(std::move(style));
        };
        // Iterating an object visits its values and drops the keys.
        if (j.is_array() || j.is_object()) {
            for (const nlohmann::json& element : j) readOne(element);
        } else if (!j.is_null()) {
            // A lone number, string or boolean is tried as a single look; a file holding just null
            // gives none.
            readOne(j);
        }
    } catch (const nlohmann::json::exception&) {
        // The looks read before the fault stay.
    }
    return looks;
}

std::string captionLooksText(const std::vector<CaptionStyle>& looks) {
    // Made an array explicitly because a default json value is null: an empty list is then written
    // as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const CaptionStyle& style : looks) list.push_back(captionStyleToJson(style));
    return jsonFileText(list, 1);
}

// Reads the file once. The flag is set before the reading, so a missing or broken file is not
// tried again, and later calls cannot overwrite looks changed in memory.
void VideoMode::loadSavedLooks() {
    if (captionWindows.savedLooksLoaded) return;
    captionWindows.savedLooksLoaded = true;
    captionWindows.savedLooks = readCaptionLooks(captionStylesPath());
}

// Writes the whole list from memory, not just the changed look, so loadSavedLooks has to run first
// or the looks known only to the file are lost.
void VideoMode::saveSavedLooks() { saveEditorFile(captionStylesPath(), captionLooksText(captionWindows.savedLooks)); }
