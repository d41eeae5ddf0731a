// The COLOUR MATCH & TONES panel on the real App, with its dialogs answered
// by the stand-in dialog tool: matching to a picture and to a tones file,
// exporting tones, every failure text, the sliders, RE-ANALYSE, SAVE AS
// .CUBE with its strength blend, REMOVE MATCH, and the rendered picture's
// statistics moving towards the reference's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grade/cube_lut.h"
#include "photo_ui/panels/colour_match_panel.h"
#include "pipeline/colour_match.h"
#include "pipeline/colour_stats.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"

using ui_test::FrameText;
using ui_test::OpenedPicture;

namespace {

// A warm, contrasty ramp: the look to match to.
std::vector<uint8_t> warmPicture(int w, int h) {
    // Four bytes per pixel in RGBA order, with rows packed without padding, so a row takes w * 4
    // bytes, the stride handed to the PNG writer later.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Runs from 0 in the left column to 255 in the right one, the same on each row. The
            // division needs w to be at least 2.
            const int v = x * 255 / (w - 1);
            // Red is lifted and clipped while green and blue are scaled down, so the cast is warm
            // at every brightness: v = 128 gives 178, 96, 42. Red reaches 255 from v = 205 on,
            // which is why the sum is limited before the narrowing cast.
            p[0] = static_cast<uint8_t>(std::min(255, v + 50));
            p[1] = static_cast<uint8_t>(v * 3 / 4);
            p[2] = static_cast<uint8_t>(v / 3);
            p[3] = 255;
        }
    return px;
}

// One open picture with the panel showing, shared by the tests below. The members are initialised
// in declaration order, and app, match and status refer into the App that pic holds, so pic has to
// stay first. Tests read and write the live match through these references, not a copy.
struct Match {
    OpenedPicture pic;
    ui_test::FakeDialogTool dialogs;
    FrameText text;
    App& app = pic.app();
    ColourMatch& match = pic.app().grade.match;
    std::string& status = pic.app().gradePanels.matchStatus;

    Match() {
        EXPECT_TRUE(pic.openPanel("COLOUR MATCH & TONES"));
        pic.ui.step(2);
    }
    // Clicks a button whose dialog answers `path` (empty: cancelled) and lets
    // the dialog run between frames and the panel take its answer.
    bool choose(const char* button, const std::string& path) {
        // The answer has to be in place before the click, because the dialog tool may run as soon
        // as the button is pressed. Buttons without a dialog go through here too, with an empty
        // path.
        dialogs.answer(path);
        if (!pic.reveal(button) || !pic.ui.click("Controls", button)) return false;
        pic.ui.step(4);
        return true;
    }
    std::string file(const char* name) { return pic.folder.file(name).string(); }
    // Measures the picture as rendered with the present settings. The redraw flag and the frames
    // stepped come first, so that a change written straight into the grade or the match is in the
    // pixels before they are read back.
    ToneProfile gradedTones() {
        app.needsRedraw = true;
        pic.ui.step(3);
        ToneProfile t;
        const auto px = pic.graded();
        EXPECT_TRUE(gatherColourStats(px.data(), app.targetWidth, app.targetHeight, t));
        return t;
    }
};

// Sums the absolute differences of the two colour means over the three tonal ranges, six terms in
// all. Lightness is left out, so a change of tone or contrast counts only as far as it shifts
// those means. Six differences of 0.01 give 0.06.
float colourDistance(const ToneProfile& a, const ToneProfile& b) {
    float d = 0;
    for (int r = 0; r < 3; ++r) d += std::abs(a.meanA[r] - b.meanA[r]) + std::abs(a.meanB[r] - b.meanB[r]);
    return d;
}

}  // namespace

// The steps build on one another: the strength set to zero, the changed temperature and the kept
// reference all carry over to the checks after them.
TEST(ColourMatchPanel, MatchToAPictureMovesTheStatisticsTowardsIt) {
    Match t;
    ASSERT_TRUE(t.pic.session.started);
    // Before any reference only the three buttons and the status line show.
    EXPECT_EQ(t.pic.item("Match on##cm"), nullptr);
    ASSERT_NE(t.pic.item("##MATCH TO A PICTURE..."), nullptr) << t.pic.ui.listItems();

    const auto warm = warmPicture(200, 120);
    const std::string path = t.file("warm.png");
    stbi_write_png(path.c_str(), 200, 120, 4, warm.data(), 200 * 4);
    ToneProfile reference;
    // The reference is measured from the same pixels the PNG stores without loss, so it is
    // independent of the panel's own reading of the file.
    ASSERT_TRUE(gatherColourStats(warm.data(), 200, 120, reference));
    const ToneProfile before = t.gradedTones();

    ASSERT_TRUE(t.choose("##MATCH TO A PICTURE...", path));
    EXPECT_EQ(t.status, "Matched to warm.png");
    EXPECT_TRUE(t.match.on);
    EXPECT_TRUE(t.match.ref.valid && t.match.src.valid);
    EXPECT_EQ(t.match.ref.name, "warm.png");
    EXPECT_NE(t.dialogs.log().find("Images | *.jpg *.JPG *.jpeg"), std::string::npos) << t.dialogs.log();
    const ToneProfile after = t.gradedTones();
    // At least 40 percent of the colour distance must be closed: from 0.10 before, the result has
    // to be below 0.06. An exact hit is not expected.
    EXPECT_LT(colourDistance(after, reference), 0.6f * colourDistance(before, reference));
    EXPECT_TRUE(t.text.shows("REFERENCE"));
    EXPECT_TRUE(t.text.shows("THIS PICTURE"));
    EXPECT_TRUE(t.text.shows("Reference: warm.png   (shadows / mid-tones / highlights)"));
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("colour_match_panel.png")));

    // STRENGTH weakens the match on the picture.
    ASSERT_TRUE(t.pic.dragSlider("##cma", -400));
    // The drag goes far enough left to end at the slider's minimum, hence the exact zero. The
    // picture must then measure as it did before the match, within a small tolerance.
    t.pic.ui.step(2);
    EXPECT_FLOAT_EQ(t.match.amount, 0);
    EXPECT_NEAR(colourDistance(t.gradedTones(), before), 0, 0.02f);
    for (const char* slider : {"##cmt", "##cmc", "##cmk"}) EXPECT_TRUE(t.pic.dragSlider(slider, -30)) << slider;
    t.pic.ui.step(2);
    EXPECT_LT(t.match.tone, 0.7f);
    EXPECT_LT(t.match.colour, 1.0f);
    EXPECT_LT(t.match.contrast, 1.0f);

    // RE-ANALYSE measures the picture again after the grade changed.
    const ToneProfile oldSource = t.match.src;
    t.app.grade.temp = 40;
    ASSERT_TRUE(t.choose("##RE-ANALYSE THIS PICTURE", ""));
    EXPECT_EQ(t.status, "Re-analysed.");
    EXPECT_NE(t.match.src.meanB, oldSource.meanB);

    // A picture that does not decode.
    const std::string broken = t.file("broken.png");
    test_support::writeTextFile(broken, "not a picture");
    // A copy, since t.match is the live object and a reference to it would compare with itself
    // after the failed load.
    const ColourMatch kept = t.match;
    ASSERT_TRUE(t.choose("##MATCH TO A PICTURE...", broken));
    // Only the start of the message is compared; the reason after the colon comes from the
    // decoder.
    EXPECT_EQ(t.status.rfind("Could not read " + broken + ": ", 0), 0u) << t.status;
    EXPECT_EQ(t.match.ref.name, kept.ref.name);

    ASSERT_TRUE(t.choose("##REMOVE MATCH##cm", ""));
    EXPECT_FALSE(t.match.ref.valid);
    EXPECT_FALSE(t.match.on);
    EXPECT_TRUE(t.status.empty());
    EXPECT_EQ(t.pic.item("Match on##cm"), nullptr);
}

TEST(ColourMatchPanel, TonesFilesRoundTripAndFailures) {
    Match t;
    ASSERT_TRUE(t.pic.session.started);
    const std::string tones = t.file("mine.tones");
    ASSERT_TRUE(t.choose("##EXPORT TONES...", t.file("mine")));  // the extension is added
    EXPECT_EQ(t.status, "Tones saved: " + tones);
    EXPECT_NE(t.dialogs.log().find("look.tones"), std::string::npos);
    EXPECT_FALSE(t.match.ref.valid);  // exporting changes nothing

    ASSERT_TRUE(t.choose("##IMPORT TONES (.tones)...", tones));
    EXPECT_EQ(t.status, "Matched to mine.tones");  // its own name, given when exported
    EXPECT_TRUE(t.match.on);

    // A tones file without a name gets the file name.
    std::string text = test_support::readTextFile(tones);
    const size_t at = text.find("mine.tones");
    ASSERT_NE(at, std::string::npos);
    // Removes the 10 characters of the name and leaves the rest of the file intact, so it still
    // parses but carries an empty name.
    text.erase(at, 10);
    const std::string anonymous = t.file("anon.tones");
    test_support::writeTextFile(anonymous, text);
    ASSERT_TRUE(t.choose("##IMPORT TONES (.tones)...", anonymous));
    EXPECT_EQ(t.status, "Matched to anon.tones");

    const std::string garbage = t.file("garbage.tones");
    test_support::writeTextFile(garbage, "{ nope");
    ASSERT_TRUE(t.choose("##IMPORT TONES (.tones)...", garbage));
    EXPECT_EQ(t.status, "Not a tones file: " + garbage);
    ASSERT_TRUE(t.choose("##IMPORT TONES (.tones)...", t.file("missing.tones")));
    EXPECT_EQ(t.status, "Not a tones file: " + t.file("missing.tones"));

    // A failed write keeps the old file.
    const std::string before = test_support::readTextFile(tones);
    // A folder already standing at the chosen path makes the write fail even though its parent can
    // be written to.
    const std::string blocked = t.file("folder.tones");
    std::filesystem::create_directories(blocked);
    ASSERT_TRUE(t.choose("##EXPORT TONES...", blocked));
    EXPECT_EQ(t.status, "Could not write " + blocked + ": Is a directory");
    const std::string nowhere = tones + "/x.tones";  // under a file, not a folder
    ASSERT_TRUE(t.choose("##EXPORT TONES...", nowhere));
    EXPECT_EQ(t.status, "Could not write " + nowhere + ": Not a directory");
    EXPECT_EQ(test_support::readTextFile(tones), before);

    // A cancelled dialog changes nothing.
    const std::string lastStatus = t.status;
    ASSERT_TRUE(t.choose("##IMPORT TONES (.tones)...", ""));
    EXPECT_EQ(t.status, lastStatus);
}

TEST(ColourMatchPanel, SaveAsCubeBlendsByStrength) {
    Match t;
    ASSERT_TRUE(t.pic.session.started);
    const auto warm = warmPicture(200, 120);
    const std::string path = t.file("warm.png");
    stbi_write_png(path.c_str(), 200, 120, 4, warm.data(), 200 * 4);
    ASSERT_TRUE(t.choose("##MATCH TO A PICTURE...", path));
    ASSERT_TRUE(t.match.ref.valid);

    ASSERT_TRUE(t.choose("##SAVE AS .CUBE...", t.file("full.cube")));
    EXPECT_EQ(t.status, "LUT saved.");
    EXPECT_NE(t.dialogs.log().find("match.cube"), std::string::npos);
    CubeTable full;
    std::string error;
    ASSERT_TRUE(readCubeFile(t.file("full.cube"), full, error)) << error;
    ASSERT_EQ(full.size, 33);
    std::vector<float> baked;
    // The expected table comes from the same match at the same size, so the two line up value by
    // value.
    buildMatchTable(t.match, 33, baked);
    ASSERT_EQ(full.values.size(), baked.size());
    // Samples about 1,100 of the 107,811 values. As 97 is not a multiple of 3, the samples rotate
    // through red, green and blue.
    for (size_t i = 0; i < baked.size(); i += 97) EXPECT_NEAR(full.values[i], baked[i], 1e-4f) << i;

    // At zero strength the saved table must map each colour to itself.
    t.match.amount = 0;
    ASSERT_TRUE(t.choose("##SAVE AS .CUBE...", t.file("none.cube")));
    CubeTable identity;
    ASSERT_TRUE(readCubeFile(t.file("none.cube"), identity, error)) << error;
    for (int b = 0; b < 33; b += 8)
        for (int g = 0; g < 33; g += 8)
            for (int r = 0; r < 33; r += 4) {
                // Red varies fastest, then green, then blue, with three floats per entry. For r =
                // 4, g = 8, b = 0 the offset is 268 * 3 = 804, and the entry should read 0.125,
                // 0.25, 0.
                const float* e = &identity.values[((b * 33 + g) * 33 + r) * 3];
                EXPECT_NEAR(e[0], r / 32.0f, 1e-4f);
                EXPECT_NEAR(e[1], g / 32.0f, 1e-4f);
                EXPECT_NEAR(e[2], b / 32.0f, 1e-4f);
            }
    // Uses the cube file saved above as if it were a folder, so the path cannot be opened.
    ASSERT_TRUE(t.choose("##SAVE AS .CUBE...", t.file("full.cube") + "/m.cube"));
    EXPECT_EQ(t.status, "Cannot write file: Not a directory");
}
