/*
 * Draws the panel that fits a picture to a reference and carries out its actions. A button asks
 * for a file dialog under a key, and takeDialogAnswers picks up the answer under that key in a
 * later frame, before anything is drawn. A match is a pair of tone profiles in the grade: ref from
 * a picture or tones file, src measured from the current picture through measureTones. Outcomes
 * are reported in matchStatus, and edits to the grade through the returned bool.
 */
#include "photo_ui/panels/colour_match_panel.h"

#include <algorithm>
#include <cmath>

#include "grade/cube_lut.h"
#include "grade/image_decode.h"
#include "imgui.h"
#include "photo_ui/panels/panel_dialogs.h"
#include "photo_ui/panels/look_widgets.h"
#include "photo_ui/panels/panel_widgets.h"
#include "pipeline/colour_match.h"
#include "pipeline/colour_stats.h"
#include "pipeline/tones_file.h"
#include "platform/safe_write.h"

namespace {

// Samples per axis: the table holds 33 x 33 x 33 = 35937 entries of three floats. saveCube has to
// give the LUT block the same size the table was built with.
constexpr int kCubeSize = 33;
const file_dialog::Filter kImages{"Images", "jpg,jpeg,png,tif,tiff,bmp,tga,webp,cr2,cr3,nef,arw,dng,raf,orf,rw2"};
const file_dialog::Filter kTones{"Colour tones", "tones"};
const file_dialog::Filter kCube{"3D LUT", "cube"};

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

bool matchButton(const char* label, float width) { return flatButton(label, ImVec2(width, 26), false); }

// What the panel's actions share in one frame.
struct MatchContext {
    GradePanelState& state;
    ColourMatch& match;
    int width, height;
    bool changed = false;

    // Measures into a local first, so a failed measurement leaves the existing match untouched. It
    // asks for the base picture only, while exportTones measures the picture as graded.
    void matchToProfile(const ToneProfile& reference) {
        ToneProfile measured;
        if (!state.measureTones(measured, width, height, true)) {
            state.matchStatus = "Could not read the current picture.";
            return;
        }
        match.ref = reference;
        match.src = measured;
        match.on = true;
        changed = true;
        state.matchStatus = "Matched to " + reference.name;
    }

    // Answers of the dialogs that ran since the last frame.
    void takeDialogAnswers() {
        // An empty path means there is no answer. The keys must equal those passed to askToOpen
        // and askToSave in drawColourMatchPanel, or the chosen file is never acted on.
        if (std::string path = takeAnswer(state, "match.picture"); !path.empty()) matchPicture(path);
        if (std::string path = takeAnswer(state, "match.import"); !path.empty()) importTones(path);
        if (std::string path = takeAnswer(state, "match.export"); !path.empty()) exportTones(path);
        if (std::string path = takeAnswer(state, "match.cube"); !path.empty()) saveCube(path);
    }

    void matchPicture(const std::string& path) {
        const ImageData image = decodeImage(path, nullptr);
        ToneProfile reference;
        if (image.ok && gatherColourStats(image.pixels.data(), image.width, image.height, reference)) {
            reference.name = nameAfterLastSeparator(path);
            matchToProfile(reference);
            return;
        }
        state.matchStatus = "Could not read " + path + (image.error.empty() ? "" : ": " + image.error);
    }

    void importTones(const std::string& path) {
        std::string text;
        ToneProfile reference;
        if (!readWholeFile(path, text) || !toneProfileFromJson(text, reference)) {
            state.matchStatus = "Not a tones file: " + path;
            return;
        }
        // A tones file without a name of its own is shown under its file name.
        if (reference.name.empty()) reference.name = nameAfterLastSeparator(path);
        matchToProfile(reference);
    }

    // Measures again after the dialog is answered, so the saved tones are those of the picture at
    // that moment, not at the button press.
    void exportTones(const std::string& path) {
        ToneProfile tones;
        if (!state.measureTones(tones, width, height, false)) {
            state.matchStatus = "Could not read the current picture.";
            return;
        }
        tones.name = nameAfterLastSeparator(path);
        std::string reason;
        state.matchStatus = writeFileReplacing(path, toneProfileToJson(tones), &reason) == WriteResult::kWritten
                                ? "Tones saved: " + path
                                : "Could not write " + path + ": " + reason;
    }

    void saveCube(const std::string& path) {
        LutSettings block;
        block.table = matchCubeTable(match);
        block.size = kCubeSize;
        std::string error;
        state.matchStatus = writeLutFile(path, block, error) ? "LUT saved." : error;
    }
};

}  // namespace

// Renders the picture 400 pixels wide in its own proportions and gathers the statistics from that:
// 6000 x 4000 becomes 400 x 267. Very wide pictures get at least 8 rows, so 8000 x 100 gives 8
// instead of 5. The first check also keeps a zero width out of the division.
bool GradePanelState::measureTones(ToneProfile& out, int pictureWidth, int pictureHeight, bool baseOnly) {
    if (!renderPicture || pictureWidth < 1 || pictureHeight < 1) return false;
    const int w = 400;
    const int h = std::max(8, static_cast<int>(std::lround(static_cast<double>(pictureHeight) * w / pictureWidth)));
    std::vector<uint8_t> rgba;
    // Four bytes per pixel are needed; a shorter buffer is refused before gatherColourStats gets
    // its bare pointer.
    if (!renderPicture(rgba, w, h, baseOnly) || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
    return gatherColourStats(rgba.data(), w, h, out);
}

// Builds the match table and, below full strength, blends each entry with the colour it stands
// for, so an amount of 0 gives a table that changes nothing.
std::vector<float> matchCubeTable(const ColourMatch& match) {
    std::vector<float> table;
    buildMatchTable(match, kCubeSize, table);
    if (match.amount >= 1) return table;
    const float n = kCubeSize - 1;
    for (int b = 0; b < kCubeSize; ++b)
        for (int g = 0; g < kCubeSize; ++g)
            for (int r = 0; r < kCubeSize; ++r) {
                // Red runs fastest, then green, then blue: r 1, g 2, b 3 is entry 3 * 1089 + 2 *
                // 33 + 1 = 3334, starting at float 10002.
                float* e = &table[(static_cast<size_t>(b) * kCubeSize * kCubeSize + g * kCubeSize + r) * 3];
                const int index[3] = {r, g, b};
                // index / n is the unchanged colour. With index 16 it is 16 / 32 = 0.5, so a table
                // value of 0.7 at amount 0.25 becomes 0.2 * 0.25 + 0.5 = 0.55.
                for (int c = 0; c < 3; ++c) e[c] = (e[c] - index[c] / n) * match.amount + index[c] / n;
            }
    return table;
}

void drawToneSwatchRow(float width, const char* caption, const ToneProfile& profile) {
    const float margin = panelMargin();
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "%s", caption);
    ImGui::SameLine(margin + 92);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float swatch = (width - 92) / 3 - 2;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (int range = 0; range < 3; ++range) {
        float c[3];
        toneSwatchColour(profile, range, c);
        const ImVec2 p0(at.x + range * (swatch + 2), at.y);
        draw->AddRectFilled(p0, ImVec2(p0.x + swatch, p0.y + 16), ImGui::GetColorU32(ImVec4(c[0], c[1], c[2], 1)));
    }
    // Rectangles added to the draw list take no layout space, so this reserves the row for them.
    ImGui::Dummy(ImVec2(width - 92, 18));
}

bool drawColourMatchPanel(GradePanelState& state, GradeState& grade, int pictureWidth, int pictureHeight) {
    // The context refers to grade.match itself, so a match made from a dialog answer is already in
    // the grade when the controls are drawn.
    MatchContext context{state, grade.match, pictureWidth, pictureHeight};
    context.takeDialogAnswers();
    // A dialog answer may have changed the grade even when the body is not drawn, so the flag is
    // returned here too.
    if (!panelHeader("COLOUR MATCH & TONES", false)) return context.changed;
    startPanelBody();
    ColourMatch& match = grade.match;
    const float margin = panelMargin();
    const float full = ImGui::GetWindowWidth() - 2 * margin;

    panelNote("Match the colours and tones of this picture to a reference picture, or to tones saved from another "
             "picture.");
    down(4);
    ImGui::SetCursorPosX(margin);
    if (matchButton("MATCH TO A PICTURE...", full)) askToOpen(state, "match.picture", kImages);
    itemTooltip("Pick a picture whose look you want: its brightness distribution and its colours\n"
                "in the shadows, mid-tones and highlights are carried over to this one");
    ImGui::SetCursorPosX(margin);
    const float half = full / 2 - 2;
    if (matchButton("IMPORT TONES (.tones)...", half)) askToOpen(state, "match.import", kTones);
    ImGui::SameLine(0, 4);
    if (matchButton("EXPORT TONES...", half)) {
        ToneProfile probe;
        // A trial measurement comes first, so no save dialog opens for a picture that cannot be
        // measured.
        if (state.measureTones(probe, pictureWidth, pictureHeight, false))
            askToSave(state, "match.export", kTones, "look.tones");
        else
            state.matchStatus = "Could not read the current picture.";
    }
    itemTooltip("Saves the colour tones of this picture as graded, to match other pictures to it later");
    if (!state.matchStatus.empty()) panelNote(state.matchStatus);

    if (match.ref.valid) {
        down(6);
        ImGui::SetCursorPosX(margin);
        context.changed |= ImGui::Checkbox("Match on##cm", &match.on);
        drawToneSwatchRow(full, "REFERENCE", match.ref);
        drawToneSwatchRow(full, "THIS PICTURE", match.src);
        panelNote("Reference: " + match.ref.name + "   (shadows / mid-tones / highlights)");
        down(4);
        // With |= the slider call always runs; a short-circuiting || would leave out the remaining
        // rows once something had changed.
        context.changed |= sliderRow("STRENGTH", "##cma", formatPercent(match.amount), &match.amount, 0, 1);
        context.changed |= sliderRow("TONES (BRIGHTNESS)", "##cmt", formatPercent(match.tone), &match.tone, 0, 1);
        context.changed |= sliderRow("COLOUR", "##cmc", formatPercent(match.colour), &match.colour, 0, 1);
        context.changed |= sliderRow("SATURATION SPREAD", "##cmk", formatPercent(match.contrast), &match.contrast, 0, 1);
        ImGui::SetCursorPosX(margin);
        if (matchButton("RE-ANALYSE THIS PICTURE", full)) {
            ToneProfile measured;
            if (state.measureTones(measured, pictureWidth, pictureHeight, true)) {
                // Only the measurement of this picture is replaced; the reference and the slider
                // values stay.
                match.src = measured;
                state.matchStatus = "Re-analysed.";
                context.changed = true;
            }
        }
        itemTooltip("After changing the grade (or for another clip using this match): measures the picture again");
        ImGui::SetCursorPosX(margin);
        if (matchButton("SAVE AS .CUBE...", full)) askToSave(state, "match.cube", kCube, "match.cube");
        itemTooltip("The match as a 3D LUT for other programs (DaVinci Resolve, Premiere, Photoshop...)");
        down(4);
        if (wideButton("REMOVE MATCH##cm")) {
            // Assigns through the reference, so the profiles and the strengths in the grade are
            // reset together.
            match = ColourMatch();
            state.matchStatus.clear();
            context.changed = true;
        }
    }
    panelSeparator();
    return context.changed;
}
