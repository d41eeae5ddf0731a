/*
 * Draws the lens correction controls and writes each edit straight into the grade's
 * LensCorrection, returning whether the grade changed in this frame. The entry function loads the
 * lens database, builds one LensModel from the values as they stand at the start of the frame,
 * then runs the sections in order, so a warning or automatic value taken from the model trails an
 * edit by one frame. The sections share two things: the LensCorrection and the panel state, whose
 * lensStatus text carries the outcome of button actions to one line under the transform rows.
 * Buttons that analyse the picture fetch pixels through a hook in the panel state and report
 * through that same text when there is none.
 */
#include "photo_ui/panels/lens_correction_panel.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "lens/auto_upright.h"
#include "lens/ca_measure.h"
#include "lens/lens_database.h"
#include "lens/lens_matching.h"
#include "lens/lens_model.h"
#include "lens/line_segments.h"
#include "photo_ui/panels/panel_widgets.h"
#include "platform/file_dialog.h"

namespace {

// Limits how many matches are drawn, not how many lenses are searched: with an empty search box
// the list ends after the first 400 names, and typing words brings later ones within reach.
constexpr int kMaxListedLenses = 400;
// Both sides must reach this size, so a 200 x 50 picture is turned down as if there were none.
constexpr int kMinAnalysisSide = 64;

// The pattern must take exactly one double, since the value is passed through varargs. Text longer
// than 63 characters is cut off by snprintf.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Adds vertical space as an empty item. It becomes ImGui's last item, so hover or click tests for
// a control have to come before it.
void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

// Width between the left and right margins. It reads the current window, so inside an open combo
// it would measure the popup instead.
float contentWidth() { return ImGui::GetWindowWidth() - 2 * panelMargin(); }

void sectionTitle(const char* title) {
    down(4);
    ImGui::SetCursorPosX(panelMargin());
    ImGui::TextColored(grey(141), "%s", title);
    down(4);
}

// The wrap position is measured from the window's left edge and not from the cursor, which is why
// the margin is added to the width. The text goes through "%s" so that a percent sign in a lens
// name or message is not read as a format.
void wrappedText(ImVec4 colour, const std::string& text) {
    ImGui::SetCursorPosX(panelMargin());
    ImGui::PushTextWrapPos(panelMargin() + contentWidth());
    ImGui::TextColored(colour, "%s", text.c_str());
    ImGui::PopTextWrapPos();
}

void hint(const std::string& text) { wrappedText(grey(110), text); }

// Pushes two colours, and each caller must pop exactly two, also on the path where its combo stays
// closed.
void pushComboColours() {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, grey(38));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, grey(28));
}

// Copies the fields as they are, so empty names and zero numbers reach the matching code as
// unknown values.
LensCameraData cameraOf(const PanelPicture& picture) {
    LensCameraData camera;
    camera.make = picture.cameraMake;
    camera.model = picture.cameraModel;
    camera.lens = picture.lensModel;
    camera.focal = picture.focalLength;
    camera.focal35 = picture.focal35;
    camera.aperture = picture.aperture;
    return camera;
}

// One known item is enough. The aperture does not count, as an aperture alone says nothing about
// which camera or lens was used.
bool hasCameraData(const PanelPicture& picture) {
    return !picture.cameraMake.empty() || !picture.cameraModel.empty() || !picture.lensModel.empty() ||
           picture.focalLength > 0;
}

// An empty prefix matches every text, so callers that care must test for it first. The casts to
// unsigned char matter: std::tolower is undefined for negative values, which a plain char can hold
// for non-ASCII bytes.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// Works byte by byte, so letters outside ASCII are not reliably folded. Search words and lens
// names both pass through here and therefore still compare alike.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Splits at spaces only and drops empty pieces: "  Zoom 24-70 " gives "zoom" and "24-70". Blank
// text gives no words, which lensList treats as matching every lens.
std::vector<std::string> searchWords(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text;; ++p) {
        // The terminator is handled like a space so that the last word is stored before the loop
        // ends.
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) words.push_back(lowerCase(word));
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

// The analysis picture when there is one big enough; else the status text.
bool analysisPicture(GradePanelState& state, std::vector<uint8_t>& rgba, int& w, int& h) {
    // Cleared first so that a missing or failing hook cannot leave sizes from an earlier use. When
    // false comes back, callers must not use the pixels, even if the hook filled them.
    w = h = 0;
    if (state.picture.analysisPicture && state.picture.analysisPicture(rgba, w, h) && w >= kMinAnalysisSide &&
        h >= kMinAnalysisSide)
        return true;
    // Only failure writes the status. On success the caller sets it from its own result.
    state.lensStatus = state.picture.videoMode ? "No picture to analyse: put the playhead on the clip"
                                               : "No picture to analyse";
    return false;
}

// At least 1, so the lens model and the upright solve never get a zero or negative side before a
// picture is known.
double pictureWidth(const GradePanelState& state) { return std::max(1, state.picture.width); }
double pictureHeight(const GradePanelState& state) { return std::max(1, state.picture.height); }

// Picks a lens from the list: keeps the profile's focal, crop and aperture
// where they still make sense for the new lens.
void pickLens(const LensDatabase& db, int index, const GradePanelState& state, LensCorrection& lens) {
    // The index is not checked here; it must be a valid position in db.lenses.
    const LensRecord& record = db.lenses[static_cast<size_t>(index)];
    float focal = lens.profFocal;
    // A record with focalMax of 0 or less has no usable range, so no focal length counts as
    // outside it.
    const bool outside = record.focalMax > 0 && (focal < record.focalMin || focal > record.focalMax);
    // Example: the profile holds 50 mm and the new lens covers 70 to 200 mm. The 50 is dropped for
    // the picture's 85 mm, or for 70 mm when the picture gives no focal length. The negated test
    // also replaces a NaN.
    if (!(focal > 0) || outside) focal = state.picture.focalLength > 0 ? state.picture.focalLength : record.focalMin;
    // A crop factor from the profile is kept only while the profile is on, because it may have
    // been set by hand. Otherwise it is looked up again from the camera.
    const float crop = lens.profOn && lens.profCrop > 0 ? lens.profCrop : db.cropFactorFor(cameraOf(state.picture));
    const float aperture = lens.profAperture > 0 ? lens.profAperture : state.picture.aperture;
    lensProfileCoefficients(db, index, focal, aperture, crop, lens);
}

// The display names of the database's lenses, plain and lower-cased, made once per load.
struct LensNames {
    // Starts at -1 so that the first call normally differs from the database's generation and
    // fills the cache.
    int generation = -1;
    // Both vectors run parallel to db.lenses: entry i of each belongs to lens i.
    std::vector<std::string> names, lower;
};

// Building and lower-casing every name on every frame would be wasteful while the list is open.
// The returned reference is to a static, so a later call with a reloaded database changes what it
// shows.
const LensNames& lensNames(const LensDatabase& db) {
    static LensNames cache;
    // The size is compared as well as the generation, because lensList indexes the names with
    // positions from db.lenses and a shorter cache would be read past its end.
    if (cache.generation != db.generation || cache.names.size() != db.lenses.size()) {
        cache.generation = db.generation;
        cache.names.clear();
        cache.lower.clear();
        for (const LensRecord& lens : db.lenses) {
            cache.names.push_back(lens.displayName());
            cache.lower.push_back(lowerCase(cache.names.back()));
        }
    }
    return cache;
}

bool lensList(const LensDatabase& db, const GradePanelState& state, LensCorrection& lens) {
    // Static, so the search text survives closing the list and is shared by every picture.
    static char search[96] = "";
    bool changed = false;
    ImGui::SetCursorPosX(panelMargin());
    ImGui::SetNextItemWidth(contentWidth());
    pushComboColours();
    // The preview is the saved lens name and not a database entry, so a lens missing from this
    // database is still shown.
    const bool open = ImGui::BeginCombo("##lplens", lens.profLens.empty() ? "Choose lens..." : lens.profLens.c_str(),
                                        ImGuiComboFlags_HeightLarge);
    // Popped before the early return, so the style stack balances whether the combo is open or
    // closed. EndCombo, in contrast, may only be called when BeginCombo returned true.
    ImGui::PopStyleColor(2);
    if (!open) return false;
    // Runs only on the frame the popup opens. Taking the focus on every frame would keep pulling
    // it back to the search box.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    // -FLT_MIN reaches the right edge exactly; -1 would stop a pixel short and
    // shrink the self-sizing list by a pixel every frame, so it never settles.
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##lpfilt", "search: maker, model, focal...", search, sizeof search);
    const std::vector<std::string> words = searchWords(search);
    int listed = 0;
    const LensNames& names = lensNames(db);
    for (size_t i = 0; i < db.lenses.size() && listed < kMaxListedLenses; ++i) {
        const std::string& name = names.names[i];
        const std::string& lower = names.lower[i];
        // Every word must occur somewhere in the name, in any order: "70 zoom" finds "Zoom 24-70".
        // all_of is true for an empty word list, so a blank search lists everything.
        const bool matches = std::all_of(words.begin(), words.end(),
                                         [&](const std::string& w) { return lower.find(w) != std::string::npos; });
        if (!matches) continue;
        ++listed;
        // The part after ## is hidden but belongs to the ImGui ID. Adding the index keeps two
        // lenses with the same display name apart.
        const std::string label = name + "##lp" + std::to_string(i);
        if (ImGui::Selectable(label.c_str(), name == lens.profLens)) {
            pickLens(db, static_cast<int>(i), state, lens);
            changed = true;
        }
    }
    if (listed == 0) ImGui::TextDisabled("No lens matches");
    ImGui::EndCombo();
    return changed;
}

std::string cameraHint(const PanelPicture& picture) {
    std::string text;
    // Avoids naming the maker twice: maker "ACME" with model "Acme 7" prints "Acme 7", while model
    // "X7" prints "ACME X7".
    const bool showMaker = !picture.cameraMake.empty() && !startsWithNoCase(picture.cameraModel, picture.cameraMake);
    if (showMaker) text += picture.cameraMake + " ";
    text += picture.cameraModel;
    if (!picture.lensModel.empty()) text += ", " + picture.lensModel;
    char numbers[64];
    // The numbers are always appended, so an unknown focal length or aperture shows as 0.
    std::snprintf(numbers, sizeof numbers, ", %.0f mm f/%.1f", picture.focalLength, picture.aperture);
    return text + numbers;
}

// Expects an index that findLensIndex has just resolved. Moving a row recomputes the profile from
// the focal length, aperture and crop together, since the stored coefficients hold for one
// combination of the three.
bool profileRows(const LensDatabase& db, int index, LensCorrection& lens) {
    const LensRecord& record = db.lenses[static_cast<size_t>(index)];
    bool moved = false;
    // A prime lens has equal ends, so there is nothing to slide and the row is left out.
    if (record.focalMin < record.focalMax)
        moved |= sliderRow("FOCAL LENGTH", "##lpf", format("%.0f mm", lens.profFocal), &lens.profFocal, record.focalMin,
                           record.focalMax);
    if (!record.vignetting.empty()) {
        // Gives the slider a value within its range when the aperture is unknown. It is not
        // reported as a move, so merely opening the panel does not mark the grade as changed.
        if (!(lens.profAperture > 0)) lens.profAperture = 8;
        moved |= sliderRow("APERTURE (VIGNETTING)", "##lpa", format("f/%.1f", lens.profAperture), &lens.profAperture, 1,
                           22);
    }
    moved |= sliderRow("CAMERA CROP FACTOR", "##lpc", format("%.2f", lens.profCrop), &lens.profCrop, 0.5f, 8);
    // One recompute after all the rows, so the coefficients come from the values as they stand at
    // the end of this frame.
    if (moved) lensProfileCoefficients(db, index, lens.profFocal, lens.profAperture, lens.profCrop, lens);
    // Lists what the record has calibration data for, whether or not the profile is on or its
    // amounts are above zero.
    std::string corrects;
    if (!record.distortion.empty()) corrects += "distortion  ";
    if (!record.tca.empty()) corrects += "colour fringes  ";
    if (!record.vignetting.empty()) corrects += "vignetting  ";
    if (record.type != kFisheyeNone) corrects += "fisheye";
    hint("Corrects: " + (corrects.empty() ? std::string("nothing (no calibration)") : corrects));
    down(6);
    return moved;
}

// Without a database it offers only the folder choice. Otherwise AUTO FROM PHOTO or the list picks
// a lens, the saved choice is resolved to an index, and the rows for that lens and its amounts
// follow.
bool profileSection(GradePanelState& state, LensCorrection& lens) {
    LensDatabase& db = LensDatabase::instance();
    const float width = contentWidth();
    const float margin = panelMargin();
    if (db.lenses.empty()) {
        wrappedText(rgb8(214, 160, 80),
                    "No lens database found. Put the lensfun database (the XML files of its data/db folder) "
                    "in a folder called lensfun next to Oxtaline, or choose its folder.");
        down(4);
        ImGui::SetCursorPosX(margin);
        if (toggleButton("CHOOSE FOLDER...##lfdir", width, false)) {
            // Cancelling the dialog changes nothing. Choosing a folder is not an edit of the
            // grade, so this branch returns false either way.
            const file_dialog::Result chosen = file_dialog::pickFolder();
            if (chosen.chosen()) setLensDatabaseFolder(chosen.paths.front());
        }
        return false;
    }
    bool changed = false;
    const PanelPicture& picture = state.picture;
    const LensCameraData camera = cameraOf(picture);

    char counts[64];
    std::snprintf(counts, sizeof counts, "%d lenses, %d cameras", static_cast<int>(db.lenses.size()),
                  static_cast<int>(db.cameras.size()));
    hint(counts);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", db.folder.c_str());

    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("Enable profile##lpon", &lens.profOn);
    // The x position is measured from the window edge and puts the button over the right half:
    // with a margin of 10 and a width of 300 it starts at 160 and ends at 310.
    ImGui::SameLine(margin + width - width / 2);
    const bool withCamera = hasCameraData(picture);
    ImGui::BeginDisabled(!withCamera);
    if (toggleButton("AUTO FROM PHOTO##lpauto", width / 2, false)) {
        // Null for a camera the database does not know. Matching then goes on with an empty mount,
        // and the profile records the camera name from the picture.
        const CameraRecord* body = db.findCamera(camera.make, camera.model);
        const float crop = db.cropFactorFor(camera);
        const std::string mount = body ? body->mount : std::string();
        const int index = matchCameraLens(db, camera, mount);
        // The order matters: the coefficients are computed only for a valid index, and a lens that
        // was matched but could not be computed counts as no profile.
        if (index >= 0 && lensProfileCoefficients(db, index, camera.focal, camera.aperture, crop, lens)) {
            lens.profCamera = body ? body->model : camera.model;
            state.lensStatus = "Profile: " + lens.profLens;
            // Remembered only when the picture's lens text names no lens, so that the hint below
            // can say the match is a guess.
            state.guessedLens = lensTextNamesALens(camera.lens) ? std::string() : lens.profLens;
            changed = true;
        } else {
            state.lensStatus = "No profile for \"" + (camera.lens.empty() ? camera.model : camera.lens) +
                               "\" -- choose the lens below";
        }
    }
    ImGui::EndDisabled();
    if (withCamera) {
        hint(cameraHint(picture));
    } else if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        // The hover test refers to the disabled button, so no other item may be drawn between
        // them. ImGui ignores disabled items unless the flag is given.
        ImGui::SetTooltip("The picture has no camera data (EXIF); choose the lens below");
    }
    if (lensList(db, state, lens)) {
        // A lens picked by hand is no longer a guess, even if it is the same one AUTO FROM PHOTO
        // found.
        state.guessedLens.clear();
        changed = true;
    }
    // The name is compared as well, so the hint disappears when the profile changes by another
    // route, such as switching to another picture with its own correction.
    if (lens.profOn && !state.guessedLens.empty() && lens.profLens == state.guessedLens)
        hint("Guessed from the mount and the focal length; the picture names no lens.");

    // Resolved on every frame because an index is only a position in the database loaded now;
    // another database can place the same lens elsewhere.
    const int index = findLensIndex(lens, db);
    if (index >= 0) {
        // Storing the index is not reported as a change, since it follows from the saved lens and
        // the loaded database.
        lens.lensIndex = index;
        changed |= profileRows(db, index, lens);
    } else if (!lens.profLens.empty()) {
        hint("This lens is not in the database here; the saved correction still applies.");
    }
    // The amounts belong to the saved profile and not to the database entry, so they also appear
    // for a lens that is not found here.
    if (lens.profOn) {
        changed |= sliderRow("DISTORTION AMOUNT", "##lpda", format("%.0f%%", lens.profDistAmt), &lens.profDistAmt, 0, 200);
        changed |= sliderRow("CHROMATIC ABERRATION AMOUNT", "##lpca", format("%.0f%%", lens.profCaAmt), &lens.profCaAmt,
                             0, 200);
        changed |= sliderRow("VIGNETTING AMOUNT", "##lpva", format("%.0f%%", lens.profVigAmt), &lens.profVigAmt, 0, 200);
    }
    return changed;
}

// The model is only read, for the fold warning. The edits go into the correction and reach the
// model when it is next built.
bool manualSection(const LensModel& model, LensCorrection& lens) {
    bool changed = false;
    sectionTitle("DISTORTION (MANUAL)");
    hint("K1 < 0 removes barrel, > 0 pincushion. Radius 1 = image corner.");
    changed |= sliderRow("K1", "##dk1", format("%.3f", lens.k1), &lens.k1, -1, 1);
    changed |= sliderRow("K2", "##dk2", format("%.3f", lens.k2), &lens.k2, -1, 1);
    changed |= sliderRow("K3", "##dk3", format("%.3f", lens.k3), &lens.k3, -0.5f, 0.5f);
    changed |= sliderRow("P1 (TANGENTIAL)", "##dp1", format("%.4f", lens.p1), &lens.p1, -0.1f, 0.1f);
    changed |= sliderRow("P2 (TANGENTIAL)", "##dp2", format("%.4f", lens.p2), &lens.p2, -0.1f, 0.1f);
    changed |= sliderRow("OPTICAL CENTRE X", "##dcx", format("%.3f", lens.cx), &lens.cx, 0, 1);
    changed |= sliderRow("OPTICAL CENTRE Y", "##dcy", format("%.3f", lens.cy), &lens.cy, 0, 1);
    if (model.folds) {
        wrappedText(rgb8(230, 110, 90),
                    "The distortion folds back near the edges; the picture is held at the fold. Use less K1 / K2.");
    }
    static const char* const kFisheyeItems[] = {"Fisheye: off", "Fisheye: equidistant", "Fisheye: equisolid angle",
                                                "Fisheye: stereographic", "Fisheye: orthographic"};
    ImGui::SetCursorPosX(panelMargin());
    ImGui::SetNextItemWidth(contentWidth());
    pushComboColours();
    // Clamped before use because the value indexes the five items, and a saved grade could hold
    // any number. The order of kFisheyeItems fixes the meaning of each stored value.
    lens.fisheye = std::clamp(lens.fisheye, 0, 4);
    changed |= ImGui::Combo("##dfish", &lens.fisheye, kFisheyeItems, 5);
    ImGui::PopStyleColor(2);
    down(8);
    // Shown only with a fisheye mapping chosen. Switching the mapping off hides the angle but
    // keeps its value.
    if (lens.fisheye != 0)
        changed |= sliderRow("FISHEYE FIELD OF VIEW (DIAGONAL)", "##dfov", format("%.0f deg", lens.fisheyeFov),
                             &lens.fisheyeFov, 90, 240);
    return changed;
}

// The measurement writes into the same two fields as the manual sliders, so its result can be
// adjusted by hand afterwards.
bool aberrationSection(GradePanelState& state, LensCorrection& lens) {
    bool changed = false;
    const float width = contentWidth();
    sectionTitle("CHROMATIC ABERRATION");
    changed |= sliderRow("RED / CYAN", "##car", format("%+.3f%%", lens.caRed), &lens.caRed, -0.5f, 0.5f);
    changed |= sliderRow("BLUE / YELLOW", "##cab", format("%+.3f%%", lens.caBlue), &lens.caBlue, -0.5f, 0.5f);
    ImGui::SetCursorPosX(panelMargin());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    // Each button gives up 2 pixels to make room for the 4-pixel gap: a width of 300 splits into
    // 148 + 4 + 148.
    if (toggleButton("AUTO (MEASURE)##caauto", width / 2 - 2, false)) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (analysisPicture(state, rgba, w, h)) {
            std::string message;
            if (autoMeasureCA(lens, rgba.data(), w, h, lens.caRed, lens.caBlue, &message)) changed = true;
            // The message is shown on success and on failure alike, so a measurement that found
            // nothing still gives its reason.
            state.lensStatus = "Chromatic aberration: " + message;
        }
    }
    ImGui::SameLine();
    if (toggleButton("RESET##careset", width / 2 - 2, false)) {
        lens.caRed = lens.caBlue = 0;
        changed = true;
    }
    ImGui::PopStyleVar();
    down(8);
    changed |= sliderRow("DEFRINGE PURPLE", "##frp", format("%.0f", lens.fringePurple), &lens.fringePurple, 0, 100);
    // The hue limits matter only while the strength is above zero. Hiding the rows leaves the
    // limits as they were for when the strength is raised again.
    if (lens.fringePurple > 0) {
        changed |= sliderRow("  PURPLE HUE FROM", "##frpl", format("%.0f deg", lens.purpleHueLo), &lens.purpleHueLo, 180,
                             360);
        changed |= sliderRow("  PURPLE HUE TO", "##frph", format("%.0f deg", lens.purpleHueHi), &lens.purpleHueHi, 180,
                             360);
    }
    changed |= sliderRow("DEFRINGE GREEN", "##frg", format("%.0f", lens.fringeGreen), &lens.fringeGreen, 0, 100);
    if (lens.fringeGreen > 0) {
        changed |= sliderRow("  GREEN HUE FROM", "##frgl", format("%.0f deg", lens.greenHueLo), &lens.greenHueLo, 30, 210);
        changed |= sliderRow("  GREEN HUE TO", "##frgh", format("%.0f deg", lens.greenHueHi), &lens.greenHueHi, 30, 210);
    }
    sectionTitle("LENS VIGNETTING");
    changed |= sliderRow("AMOUNT", "##lva", format("%+.0f", lens.vigAmount), &lens.vigAmount, -100, 100);
    changed |= sliderRow("MIDPOINT", "##lvm", format("%.0f", lens.vigMidpoint), &lens.vigMidpoint, 0, 100);
    return changed;
}

// The guides as line segments for the guided solve.
std::vector<LineSegment> guideSegments(const LensCorrection& lens) {
    std::vector<LineSegment> segments;
    // Bounded by the array size too, so a count too large in a saved grade cannot read past the
    // guides.
    for (int i = 0; i < lens.guideCount && i < kMaxUprightGuides; ++i) {
        const UprightGuide& g = lens.guides[static_cast<size_t>(i)];
        // The last value gives the direction the guide should take, 2 for horizontal and 1 for
        // vertical. The 1.0 is the same for all guides, so none is preferred.
        segments.push_back({g.x1, g.y1, g.x2, g.y2, 1.0, g.horizontal ? 2 : 1});
    }
    return segments;
}

// OFF clears the three angles, GUIDED solves from the drawn guides, and the other modes solve from
// lines detected in the picture. All of them write to the vertical, horizontal and rotate fields
// that the transform sliders edit.
bool uprightButtons(GradePanelState& state, LensCorrection& lens) {
    static const char* const kNames[] = {"OFF", "AUTO", "LEVEL", "VERTICAL", "FULL", "GUIDED"};
    static const char* const kTips[] = {"No perspective correction",
                                        "Balanced level + perspective from the lines in the picture",
                                        "Level only (rotation)", "Level + converging verticals",
                                        "Level + vertical + horizontal perspective",
                                        "From the guides you draw on the picture"};
    bool changed = false;
    // Three buttons per row with two gaps of 4 pixels between them, hence the 8.
    const float buttonWidth = (contentWidth() - 8) / 3;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    // The mode number indexes the names and tips and is also the value stored in lens.upright, so
    // the order of both tables must follow the upright constants.
    for (int mode = 0; mode < 6; ++mode) {
        if (mode % 3 == 0) ImGui::SetCursorPosX(panelMargin());
        else ImGui::SameLine();
        char label[32];
        std::snprintf(label, sizeof label, "%s##up%d", kNames[mode], mode);
        const bool pressed = toggleButton(label, buttonWidth, lens.upright == mode);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kTips[mode]);
        if (!pressed) continue;
        if (mode == kUprightOff) {
            lens.vertical = lens.horizontal = lens.rotate = 0;
            lens.upright = kUprightOff;
            state.lensStatus.clear();
            changed = true;
        } else if (mode == kUprightGuided) {
            // Set before the solve and kept if it fails, unlike the automatic modes: the user
            // needs to be in this mode to draw or correct the guides.
            lens.upright = kUprightGuided;
            if (state.picture.clipSelected) state.clipAlone = true;
            if (lens.guideCount > 0) {
                std::string message;
                // The solver writes to temporaries, so a failed solve leaves the current angles
                // alone.
                float v = 0, h = 0, r = 0;
                if (autoUpright(lens, pictureWidth(state), pictureHeight(state), guideSegments(lens), kUprightGuided, v, h,
                                r, &message)) {
                    lens.vertical = v;
                    lens.horizontal = h;
                    lens.rotate = r;
                }
                state.lensStatus = message;
            } else {
                // With no guides yet, drawing starts at once, but only where the picture can be
                // edited with guides.
                lens.drawingGuides = state.picture.guideEditing;
                state.lensStatus = "Draw guides along lines that should be vertical or horizontal";
            }
            changed = true;
        } else {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            if (analysisPicture(state, rgba, w, h)) {
                const std::vector<LineSegment> segments = detectLineSegments(rgba.data(), w, h);
                std::string message;
                float v = 0, hz = 0, r = 0;
                if (autoUpright(lens, pictureWidth(state), pictureHeight(state), segments, mode, v, hz, r, &message)) {
                    lens.vertical = v;
                    lens.horizontal = hz;
                    lens.rotate = r;
                    // Stored only on success. A failed solve therefore leaves the previous mode
                    // lit, which still describes the angles in use.
                    lens.upright = mode;
                    changed = true;
                }
                state.lensStatus = message;
            }
        }
    }
    ImGui::PopStyleVar();
    down(8);
    return changed;
}

// Upright comes first because its result lands in the angles below, so the sliders already show
// the solved values in the same frame.
bool transformSection(GradePanelState& state, const LensModel& model, LensCorrection& lens) {
    bool changed = false;
    const float width = contentWidth();
    const float margin = panelMargin();
    sectionTitle("TRANSFORM / UPRIGHT");
    changed |= uprightButtons(state, lens);
    // Like sliderRow but with room for a tooltip, which must be tested right after the slider
    // while that is still the last item. PopItemWidth then closes the width that the label and
    // slider leave pushed.
    const auto tipped = [&](const char* caption, const char* id, const char* pattern, float* v, float lo, float hi,
                            const char* tip) {
        panelLabel(caption, format(pattern, *v));
        const bool moved = panelSlider(id, v, lo, hi);
        if (tip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
        ImGui::PopItemWidth();
        down(12);
        changed |= moved;
    };
    tipped("VERTICAL", "##tv", "%+.2f deg", &lens.vertical, -45, 45,
           "+ widens the top (buildings shot from below), - widens the bottom");
    tipped("HORIZONTAL", "##th", "%+.2f deg", &lens.horizontal, -45, 45, "+ makes the right side taller, - the left side");
    tipped("ROTATE", "##tr", "%+.2f deg", &lens.rotate, -45, 45, "+ turns clockwise");
    tipped("ASPECT", "##ta", "%+.0f", &lens.aspect, -100, 100, "+ wider, - taller (undo stretching from perspective correction)");
    // The slider works on a copy in percent, 1.25 being shown as 125. The stored scale is written
    // only when the slider moves, so drawing the row cannot disturb it through rounding.
    float scalePercent = lens.scale * 100;
    if (sliderRow("SCALE", "##ts", format("%.0f%%", scalePercent), &scalePercent, 25, 300)) {
        lens.scale = scalePercent / 100;
        changed = true;
    }
    changed |= sliderRow("X OFFSET", "##tx", format("%+.1f%%", lens.offX), &lens.offX, -50, 50);
    changed |= sliderRow("Y OFFSET", "##ty", format("%+.1f%%", lens.offY), &lens.offY, -50, 50);

    const double automatic = model.perspectiveFocal * kFullFrameHalfDiagonalMm;
    panelLabel("PERSPECTIVE FOCAL (35 MM EQUIV.)",
               lens.focal35 > 0 ? format("%.0f mm", lens.focal35) : format("auto (%.0f mm)", automatic));
    // A stored focal length of 0 means automatic. The slider gets a copy, so showing the automatic
    // value does not fix it; only dragging does.
    float shown = lens.focal35 > 0 ? lens.focal35 : static_cast<float>(automatic);
    if (panelSlider("##tf", &shown, 8, 200)) {
        lens.focal35 = shown;
        changed = true;
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Lens focal length used for the perspective (35 mm equivalent). Right-click: automatic");
    // Tests the slider, as the last item. A right-click when the value is already automatic
    // changes nothing and is not reported.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && lens.focal35 != 0) {
        lens.focal35 = 0;
        changed = true;
    }
    ImGui::PopItemWidth();
    down(12);

    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("Constrain (no empty edges)##tcon", &lens.constrain);
    // Shows how far the picture was enlarged to hide empty edges, and only when some geometric
    // correction is active.
    if (lens.constrain && model.geometryActive) {
        ImGui::SameLine();
        ImGui::TextDisabled("x%.2f", model.autoScale);
    }
    static const char* const kEdges[] = {"Edges: repeat edge pixels", "Edges: black"};
    static const char* const kResampling[] = {"Resampling: bilinear", "Resampling: bicubic"};
    pushComboColours();
    ImGui::SetCursorPosX(margin);
    ImGui::SetNextItemWidth(width);
    lens.edgeFill = std::clamp(lens.edgeFill, 0, 1);
    changed |= ImGui::Combo("##tedge", &lens.edgeFill, kEdges, 2);
    ImGui::SetCursorPosX(margin);
    ImGui::SetNextItemWidth(width);
    lens.resample = std::clamp(lens.resample, 0, 1);
    changed |= ImGui::Combo("##tres", &lens.resample, kResampling, 2);
    ImGui::PopStyleColor(2);
    // Messages from the sections above appear in the same frame. One set by the video section,
    // drawn later, appears on the next.
    if (!state.lensStatus.empty()) {
        down(4);
        wrappedText(rgb8(100, 180, 255), state.lensStatus);
    }
    return changed;
}

bool guidesSection(GradePanelState& state, LensCorrection& lens) {
    if (!state.picture.guideEditing) return false;
    bool changed = false;
    const float width = contentWidth();
    const bool clipViewAvailable = state.picture.clipSelected;
    sectionTitle("GUIDES & GRID");
    if (clipViewAvailable) {
        ImGui::SetCursorPosX(panelMargin());
        const char* label = state.clipAlone ? "CLIP VIEW: ON (CLICK FOR TIMELINE)##lcv" : "CLIP VIEW: OFF (SHOW CLIP ALONE)##lcv";
        if (toggleButton(label, width, state.clipAlone)) {
            // The clip view is a state of the panel and not part of the grade, so toggling it is
            // not reported as a change. Leaving it ends guide drawing, which needs the clip shown
            // alone.
            state.clipAlone = !state.clipAlone;
            if (!state.clipAlone) lens.drawingGuides = false;
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Shows the selected clip alone, full frame, so guides can be drawn on it");
        if (state.clipAlone && !state.picture.clipPictureReady)
            wrappedText(rgb8(214, 160, 80), "Put the playhead on the clip to see it.");
    }
    const float third = (width - 8) / 3;
    ImGui::SetCursorPosX(panelMargin());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    if (toggleButton("GRID##lgrid", third, lens.showGrid)) {
        lens.showGrid = !lens.showGrid;
        changed = true;
    }
    ImGui::SameLine();
    if (toggleButton("+ GUIDE##lgadd", third, lens.drawingGuides)) {
        lens.drawingGuides = !lens.drawingGuides;
        // Guides are placed on the clip's own picture, so starting to draw switches to that view.
        // As with the clip view, the drawing mode is not reported as an edit.
        if (lens.drawingGuides && clipViewAvailable) state.clipAlone = true;
    }
    ImGui::SameLine();
    if (toggleButton("CLEAR##lgclr", third, false)) {
        // Only removing existing guides is an edit; pressing CLEAR with none just stops drawing.
        // The angles solved from the guides stay as they are.
        if (lens.guideCount != 0) changed = true;
        lens.guideCount = 0;
        lens.drawingGuides = false;
    }
    ImGui::PopStyleVar();
    char text[256];
    std::snprintf(text, sizeof text,
                  "%d of %d guides. Drag along a line that should be vertical or horizontal (hold Shift to draw "
                  "several). Drag an end or the whole guide to adjust it; right-click it to delete.",
                  lens.guideCount, kMaxUprightGuides);
    down(4);
    hint(text);
    return changed;
}

bool videoSection(GradePanelState& state, LensCorrection& lens) {
    if (!state.picture.videoMode || !state.picture.clipSelected) return false;
    bool changed = false;
    const float width = contentWidth();
    sectionTitle("VIDEO");
    static const char* const kSqueezeNames[] = {"1.0x (spherical)", "1.25x", "1.33x", "1.5x",
                                                "1.55x",            "1.65x", "1.8x",  "2.0x"};
    // Runs parallel to kSqueezeNames, and the loop below relies on both having eight entries.
    static const float kSqueezes[] = {1, 1.25f, 1.33f, 1.5f, 1.55f, 1.65f, 1.8f, 2};
    ImGui::SetCursorPosX(panelMargin());
    ImGui::SetNextItemWidth(width);
    pushComboColours();
    const std::string preview = format("Anamorphic: %.2fx", lens.anamorphic);
    if (ImGui::BeginCombo("##lsq", preview.c_str())) {
        for (int i = 0; i < 8; ++i) {
            // Compared with a tolerance because the slider below can leave a float that is close
            // to a preset without being equal to it.
            if (ImGui::Selectable(kSqueezeNames[i], std::abs(lens.anamorphic - kSqueezes[i]) < 0.001f)) {
                lens.anamorphic = kSqueezes[i];
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    ImGui::PopStyleColor(2);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("De-squeeze footage shot with an anamorphic lens: the picture is shown this much wider");
    down(8);
    changed |= sliderRow("ANAMORPHIC SQUEEZE", "##lsqs", format("%.2fx", lens.anamorphic), &lens.anamorphic, 1, 2);
    hint("Video modes often use only part of the sensor: set the camera crop factor of the recording mode for lens "
         "profiles.");
    if (state.picture.applyToAllClips) {
        ImGui::SetCursorPosX(panelMargin());
        if (toggleButton("APPLY TO ALL CLIPS OF THIS FILE##lsame", width, false)) {
            // The count is the number of other clips changed, so 1 gives "1 other clip" and 0 or 2
            // gives "clips". This clip's own correction is unchanged, so the press is not reported
            // as an edit.
            const int count = state.picture.applyToAllClips();
            char text[96];
            std::snprintf(text, sizeof text, "Lens correction copied to %d other clip%s", count, count == 1 ? "" : "s");
            state.lensStatus = text;
        }
    }
    return changed;
}

}  // namespace

bool drawLensCorrectionPanel(GradePanelState& state, GradeState& grade) {
    // A closed panel ends here, so neither the database load nor the model is asked for until the
    // user opens it.
    if (!panelHeader("LENS CORRECTION", false)) return false;
    LensCorrection& lens = grade.dist;
    loadLensDatabase(false);
    const LensModel model = buildLensModel(lens, pictureWidth(state), pictureHeight(state));
    ImGui::SetCursorPosX(0);
    down(12);
    bool changed = false;
    sectionTitle("LENS PROFILE (LENSFUN)");
    // Uses |= and not ||, because || would skip drawing the remaining sections on any frame in
    // which an earlier one changed.
    changed |= profileSection(state, lens);
    changed |= manualSection(model, lens);
    changed |= aberrationSection(state, lens);
    changed |= transformSection(state, model, lens);
    changed |= guidesSection(state, lens);
    changed |= videoSection(state, lens);
    down(6);
    if (wideButton("RESET LENS CORRECTION##lreset")) {
        // The grid is a viewing aid and survives the reset. Everything else returns to its
        // defaults, including the profile and the guides.
        const bool grid = lens.showGrid;
        lens = LensCorrection{};
        lens.showGrid = grid;
        state.lensStatus.clear();
        changed = true;
    }
    panelSeparator();
    return changed;
}
