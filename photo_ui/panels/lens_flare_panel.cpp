/*
 * Draws the lens flare controls and holds the operations on the flare behind them: presets,
 * adding, removing and resetting lights, and finding lights in the picture. The main light lives
 * in the LensFlare itself and the extra lights in a vector, so a row number of 0 means the main
 * light and row n means lights[n - 1]. Keyframe paths name extra lights by their index, so code
 * that removes or replaces lights must remap those paths before it changes the vector. Detection
 * grabs a small copy of the picture, gathers bright pixels into regions and turns the strongest
 * into lights.
 */
#include "photo_ui/panels/lens_flare_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "imgui.h"
#include "photo_ui/panels/look_widgets.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "timeline/param_path.h"

namespace {

void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

void caption(const char* text) {
    ImGui::SetCursorPosX(panelMargin());
    ImGui::TextColored(grey(141), "%s", text);
}

// Entry n is the label of preset n in applyFlarePreset, so both must keep the same order.
const char* const kPresetNames[kFlarePresetCount] = {"Sun (6 blades)", "Anamorphic blue streak", "Vintage warm ghosts",
                                                     "Star",           "From the highlights only", "Subtle"};
const char* const kBlendNames[] = {"Screen", "Add"};

// Selects how a row prints its value. The stored value and the slider range are not affected.
enum class Text { kPercent, kFixed1, kFixed2, kInt, kHundredths };

std::string valueText(Text kind, float v) {
    switch (kind) {
    case Text::kPercent: return formatPercent(v);
    case Text::kFixed1: return formatFixed1(v);
    case Text::kFixed2: return formatFixed2(v);
    case Text::kInt: return formatInt(v);
    // For values too small for two decimals: a thickness of 0.004 is shown as 0.40.
    case Text::kHundredths: return formatFixed2(v * 100);
    }
    return {};
}

struct FlareRow {
    const char* caption;
    const char* id;
    const char* key;  // keyframe path after the prefix; null for plain rows
    // The reset value is used only by rows with a key. Plain rows pass 0, which does not stand for
    // their default.
    float min, max, reset;
    Text text;
};

bool drawRow(const FlareRow& row, float* v, const std::string& prefix) {
    const std::string text = valueText(row.text, *v);
    // The prefix and key together form the path under which the value is keyframed, for example
    // "flare." and "rays" give "flare.rays". Changing either one would cut existing keyframes off
    // from their value.
    if (row.key) return keyframeSlider(row.id, prefix + row.key, row.caption, text, v, row.min, row.max, row.reset);
    return sliderRow(row.caption, row.id, text, v, row.min, row.max);
}

// An int field edited as a float and stored rounded.
bool wholeRow(const char* caption, const char* id, int& field, float min, float max) {
    // The slider needs a float, so it edits a copy that starts from the stored whole number on
    // each frame.
    float v = static_cast<float>(field);
    panelLabel(caption, std::to_string(field));
    const bool moved = panelSlider(id, &v, min, max);
    endPanelRow();
    if (!moved) return false;
    // Rounded to the nearest number, so 5.6 becomes 6, where a plain cast would give 5. A move is
    // reported even if it rounds back to the same number.
    field = static_cast<int>(std::lround(v));
    return true;
}

bool swatchEditor(const char* label, std::array<float, 3>& colour) {
    ImGui::SetCursorPosX(panelMargin());
    const bool changed = ImGui::ColorEdit3(label, colour.data(), ImGuiColorEditFlags_NoInputs);
    down(6);
    return changed;
}

// The values of the selected light, bound to the main light's fields or to
// those of one extra light.
struct LightFields {
    // These point into the flare, so writing through them edits it directly. Pointers to an extra
    // light become invalid as soon as the lights vector grows, shrinks or is replaced.
    float *x, *y, *intensity, *size, *star, *ghosts, *streak;
    std::array<float, 3>* colour;
};

// Lets the same rows edit any light, although the main light keeps its values in differently named
// fields. The order of the initialisers must match the struct. The row must lie between 0 and the
// number of extra lights.
LightFields fieldsOf(LensFlare& f, int row) {
    if (row == 0) return {&f.x, &f.y, &f.intensity, &f.mainSize, &f.mainStar, &f.mainGhosts, &f.mainStreak, &f.color};
    FlareLight& l = f.lights[static_cast<size_t>(row - 1)];
    return {&l.x, &l.y, &l.intensity, &l.size, &l.star, &l.ghosts, &l.streak, &l.color};
}

// Lists the lights, applies removal, adding and detection, and only then draws the rows of the
// selected light, so those rows always work on the list as it stands after the buttons.
bool drawLightsSection(GradePanelState& state, GradeState& grade, int pictureWidth, int pictureHeight, float full) {
    LensFlare& flare = grade.effects.flare;
    const float margin = panelMargin();
    const int extra = static_cast<int>(flare.lights.size());
    // Falls back to the main light, which always exists, when the saved selection has no matching
    // light.
    if (flare.selectedLight < 0 || flare.selectedLight > extra) flare.selectedLight = 0;
    bool changed = false;

    // Removal waits until the list is drawn. Erasing inside the loop would shift the remaining
    // lights under the row numbers still to come.
    int removal = -1;
    for (int row = 0; row <= extra; ++row) {
        // The rows reuse labels such as "##lon" and "x", so each needs its own ID scope for ImGui
        // to tell them apart.
        ImGui::PushID(5000 + row);
        ImGui::SetCursorPosX(margin);
        if (row == 0) {
            // A local that is always ticked and disabled: the main light has no switch of its own
            // here and goes off only with all the placed lights.
            bool on = true;
            ImGui::BeginDisabled();
            ImGui::Checkbox("##lon", &on);
            ImGui::EndDisabled();
        } else {
            changed |= ImGui::Checkbox("##lon", &flare.lights[static_cast<size_t>(row - 1)].on);
        }
        ImGui::SameLine();
        const LightFields light = fieldsOf(flare, row);
        const std::array<float, 3>& c = *light.colour;
        ImGui::ColorButton("##lc", ImVec4(c[0], c[1], c[2], 1), ImGuiColorEditFlags_NoTooltip, ImVec2(14, 14));
        ImGui::SameLine();
        char text[64];
        if (row == 0)
            std::snprintf(text, sizeof text, "Main light  (%.2f)", static_cast<double>(flare.intensity));
        else
            std::snprintf(text, sizeof text, "Light %d  (%.2f)", row + 1, static_cast<double>(*light.intensity));
        if (ImGui::Selectable(text, row == flare.selectedLight, 0, ImVec2(full - 80, 0))) flare.selectedLight = row;
        if (row > 0) {
            ImGui::SameLine(0, 4);
            if (choiceButton("x", 22, false)) removal = row - 1;
        }
        ImGui::PopID();
    }
    // Runs before the rows below read the selection, because removing a light can lower it.
    if (removal >= 0) {
        removeFlareLight(flare, removal);
        changed = true;
    }

    down(4);
    ImGui::SetCursorPosX(margin);
    const float half = full / 2 - 2;
    // Reads the size again, not the earlier count, so a removal in this frame frees a place at
    // once.
    ImGui::BeginDisabled(static_cast<int>(flare.lights.size()) >= kMaxExtraFlareLights);
    if (choiceButton("+ ADD LIGHT", half, false)) {
        addFlareLight(flare);
        changed = true;
    }
    ImGui::EndDisabled();
    ImGui::SameLine(0, 4);
    if (flatButton("DETECT LIGHTS", ImVec2(half, 24), true)) {
        const int n = detectLights(flare, pictureWidth, pictureHeight, grade.crop);
        // Finding nothing leaves the flare as it was, so only a positive count is an edit. The
        // status text is set in both cases.
        state.flareStatus = lightsFoundText(n);
        changed |= n > 0;
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Puts a light on each of the brightest spots of the picture (up to 8), as bright as the spot");
    if (!state.flareStatus.empty()) panelNote(state.flareStatus);

    down(8);
    // Read again here, since adding, removing and detecting each set the selection.
    const int row = flare.selectedLight;
    const std::string title = row == 0 ? std::string("MAIN LIGHT") : "LIGHT " + std::to_string(row + 1);
    caption(title.c_str());
    down(4);
    // Labels count from 1 with the main light first, while paths count the extra lights from 0.
    // Row 2 is titled "LIGHT 3", edits lights[1] and is keyframed under "flare.L1.".
    const std::string prefix = row == 0 ? std::string("flare.") : "flare.L" + std::to_string(row - 1) + ".";
    // Fetched only now, because pointers taken before the buttons ran could refer to lights that
    // have since moved or gone.
    const LightFields light = fieldsOf(flare, row);
    // The positions are fractions of the frame. The range goes half a frame past each edge so that
    // a light can sit outside the picture.
    const FlareRow positionRows[] = {
        {"POSITION X", "##fx", "x", -0.5f, 1.5f, 0.72f, Text::kFixed2},
        {"POSITION Y", "##fy", "y", -0.5f, 1.5f, 0.28f, Text::kFixed2},
        {"BRIGHTNESS", "##fi", "intensity", 0, 3, 1, Text::kFixed2},
    };
    float* positionFields[] = {light.x, light.y, light.intensity};
    for (int i = 0; i < 3; ++i) changed |= drawRow(positionRows[i], positionFields[i], prefix);
    changed |= swatchEditor("Light colour", *light.colour);
    const FlareRow scaleRows[] = {
        {"GLOW SIZE", "##fls", "size", 0.1f, 4, 1, Text::kPercent},
        {"ITS STARBURST", "##flst", nullptr, 0, 2, 0, Text::kPercent},
        {"ITS GHOSTS", "##flgh", nullptr, 0, 2, 0, Text::kPercent},
        {"ITS STREAK", "##flsk", nullptr, 0, 2, 0, Text::kPercent},
    };
    // Must stay in the same order as scaleRows, because the loop pairs them by index.
    float* scaleFields[] = {light.size, light.star, light.ghosts, light.streak};
    for (int i = 0; i < 4; ++i) changed |= drawRow(scaleRows[i], scaleFields[i], prefix);
    panelNote("Starburst, ghosts and streak come from the lens (below) and are shared by all lights; these scale them "
             "for this light.  Ghosts need a strong light.");
    return changed;
}

// These values are shared by every light. The per-light rows above only scale them, so raising a
// light's ghosts has no effect while the shared ghosts are at 0.
bool drawLensSection(LensFlare& f) {
    bool changed = false;
    const auto section = [](const char* title) {
        down(6);
        caption(title);
        down(4);
    };
    section("LENS: CORE GLOW");
    changed |= drawRow({"GLOW SIZE", "##fg", "glowSize", 0.005f, 0.5f, 0.08f, Text::kFixed2}, &f.glowSize, "flare.");
    section("LENS: STARBURST (aperture blades, diffraction)");
    changed |= drawRow({"RAYS", "##fr", "rays", 0, 2, 0.5f, Text::kPercent}, &f.rays, "flare.");
    changed |= wholeRow("BLADES", "##fb", f.blades, 3, 16);
    // With an even count the spikes of opposite blade edges fall on top of each other: 6 blades
    // give 6 rays, while 5 blades give 10.
    panelNote("Even blade counts give that many rays, odd counts twice as many.");
    changed |= drawRow({"RAY LENGTH", "##frl", "rayLength", 0.05f, 2, 0.45f, Text::kFixed2}, &f.rayLength, "flare.");
    changed |= drawRow({"RAY ROTATION", "##frr", "rayRot", 0, 180, 15, Text::kFixed1}, &f.rayRot, "flare.");
    section("HALO");
    changed |= drawRow({"HALO", "##fh", "halo", 0, 2, 0.35f, Text::kPercent}, &f.halo, "flare.");
    changed |= drawRow({"HALO RADIUS", "##fhr", nullptr, 0.02f, 1.2f, 0, Text::kFixed2}, &f.haloRadius, "flare.");
    changed |= drawRow({"HALO WIDTH", "##fhw", nullptr, 0.005f, 0.3f, 0, Text::kFixed2}, &f.haloWidth, "flare.");
    section("GHOSTS (reflections in the lens)");
    changed |= drawRow({"GHOSTS", "##fgh", "ghosts", 0, 2, 0.6f, Text::kPercent}, &f.ghosts, "flare.");
    changed |= wholeRow("COUNT", "##fgc", f.ghostCount, 0, 12);
    changed |= drawRow({"SPREAD", "##fgs", nullptr, 0.2f, 2.5f, 0, Text::kFixed2}, &f.ghostSpread, "flare.");
    changed |= drawRow({"SIZE", "##fgz", nullptr, 0.01f, 0.3f, 0, Text::kFixed2}, &f.ghostSize, "flare.");
    changed |= drawRow({"COLOUR FRINGES", "##fgch", nullptr, 0, 2, 0, Text::kPercent}, &f.ghostChroma, "flare.");
    changed |= drawRow({"SHAPE (ROUND - BLADES)", "##fap", nullptr, 0, 1, 0, Text::kPercent}, &f.aperture, "flare.");
    changed |= drawRow({"DIM OUTSIDE THE FRAME", "##fdo", nullptr, 0, 1, 0, Text::kPercent}, &f.dimOutside, "flare.");
    section("ANAMORPHIC STREAK");
    changed |= drawRow({"STREAK", "##fst", "streak", 0, 2, 0.4f, Text::kPercent}, &f.streak, "flare.");
    changed |= drawRow({"LENGTH", "##fsl", nullptr, 0.05f, 3, 0, Text::kFixed2}, &f.streakLength, "flare.");
    changed |= drawRow({"THICKNESS", "##fsth", nullptr, 0.001f, 0.05f, 0, Text::kHundredths}, &f.streakThickness,
                       "flare.");
    changed |= swatchEditor("Streak colour", f.streakColor);
    return changed;
}

// The highlight flare has its own strengths but shares the streak colour and the starburst shape
// with the lens section.
bool drawHighlightSection(LensFlare& f) {
    bool changed = false;
    changed |= drawRow({"THRESHOLD", "##fit", "imgThreshold", 0.3f, 0.99f, 0.8f, Text::kPercent}, &f.imgThreshold,
                       "flare.");
    changed |= drawRow({"GHOSTS", "##fig", nullptr, 0, 2, 0, Text::kPercent}, &f.imgGhosts, "flare.");
    changed |= drawRow({"HALO", "##fih", nullptr, 0, 2, 0, Text::kPercent}, &f.imgHalo, "flare.");
    changed |= drawRow({"STREAKS", "##fis", nullptr, 0, 2, 0, Text::kPercent}, &f.imgStreak, "flare.");
    changed |= drawRow({"STARBURST ON EACH HIGHLIGHT", "##fib", nullptr, 0, 2, 0, Text::kPercent}, &f.imgStarburst,
                       "flare.");
    panelNote("The starburst uses the lens's blades, ray length and rotation (Lights section).");
    // The lens section already shows this colour while the placed lights are on, so it is offered
    // here only when that section is hidden. The ##2 gives this swatch a different ID from that
    // one.
    if (!f.source) changed |= swatchEditor("Streak colour##2", f.streakColor);
    return changed;
}

// One bright region of the analysis grid.
struct LightBlob {
    // The position sums are weighted by brightness and divided by sumW, while the colour sums are
    // plain and divided by count.
    double sumX = 0, sumY = 0, sumW = 0;
    double sumR = 0, sumG = 0, sumB = 0;
    float peak = 0;
    int count = 0;
    // The square root keeps area from outweighing brightness: 100 pixels with a peak of 0.9 score
    // 9, and 4 pixels at full brightness score 2.
    double score() const { return std::sqrt(static_cast<double>(count)) * peak; }
};

}  // namespace

// Returns an empty text for a number out of range, so callers need not check first.
const char* flarePresetName(int preset) {
    return preset >= 0 && preset < kFlarePresetCount ? kPresetNames[preset] : "";
}

// Starts from a default flare so that nothing from the previous look remains, then restores the
// placement and sets what the preset changes. Blend mode and film order return to their defaults
// too.
void applyFlarePreset(LensFlare& flare, int preset) {
    if (preset < 0 || preset >= kFlarePresetCount) return;
    LensFlare kept = std::move(flare);
    flare = LensFlare();
    flare.on = true;
    flare.x = kept.x;
    flare.y = kept.y;
    // The extra lights keep their number and order, so keyframe paths that refer to them by index
    // still fit and need no remapping.
    flare.lights = std::move(kept.lights);
    flare.selectedLight = kept.selectedLight;
    LensFlare& f = flare;
    switch (preset) {
    case 1:
        f.aperture = 0, f.rays = 0.15f, f.ghosts = 0.45f, f.ghostCount = 5, f.streak = 1, f.streakLength = 1.6f;
        f.streakThickness = 0.004f, f.color = {0.75f, 0.85f, 1}, f.streakColor = {0.25f, 0.55f, 1}, f.halo = 0.15f;
        f.blades = 8;
        break;
    case 2:
        f.blades = 5, f.ghosts = 0.9f, f.ghostCount = 8, f.ghostChroma = 1, f.halo = 0.5f, f.rays = 0.3f;
        f.color = {1, 0.75f, 0.45f}, f.streak = 0;
        break;
    case 3: f.rays = 1, f.rayLength = 0.6f, f.ghosts = 0.15f, f.halo = 0, f.streak = 0, f.glowSize = 0.04f, f.blades = 8; break;
    case 4:
        // The only preset that turns the placed lights off. They stay in the list and come back
        // when "Lights" is ticked.
        f.source = false, f.fromImage = true, f.imgGhosts = 0.6f, f.imgHalo = 0.35f, f.imgStreak = 0.25f;
        f.imgStarburst = 0.6f;
        break;
    case 5: f.intensity = 0.6f, f.ghosts = 0.35f, f.rays = 0.2f, f.halo = 0.2f, f.streak = 0.15f, f.glowSize = 0.12f; break;
    // Preset 0 ends here: it is the default flare, switched on.
    default: break;
    }
}

std::string lightsFoundText(int count) {
    if (count <= 0) return "No light bright enough was found (try a lower THRESHOLD below)";
    return std::to_string(count) + (count == 1 ? " light found in the picture" : " lights found in the picture");
}

void addFlareLight(LensFlare& flare) {
    // The button is disabled at the limit, but the function also guards itself for other callers.
    if (static_cast<int>(flare.lights.size()) >= kMaxExtraFlareLights) return;
    FlareLight light;
    light.on = true;
    light.intensity = 0.7f;
    light.color = flare.color;
    // Placed beside the main light so that the two do not overlap: a main light at 0.72, 0.28
    // gives 0.47, 0.48. The clamp keeps the new light inside the frame, so a main light at x = 0.1
    // gives 0.05.
    light.x = std::clamp(flare.x - 0.25f, 0.05f, 0.95f);
    light.y = std::clamp(flare.y + 0.2f, 0.05f, 0.95f);
    light.size = light.star = light.ghosts = light.streak = 1;
    flare.lights.push_back(light);
    // The new size is the row of the light just added, because row 0 is the main light. Appending
    // leaves the indices of the other lights, and so their keyframe paths, unchanged.
    flare.selectedLight = static_cast<int>(flare.lights.size());
}

void removeFlareLight(LensFlare& flare, int index) {
    const int count = static_cast<int>(flare.lights.size());
    if (index < 0 || index >= count) return;
    // Done before the erase, with the old count. After removing light 1 of three, the light at
    // index 2 moves to index 1, and its keyframes must follow it there.
    remapFlareLightPaths(indexMapForRemove(count, index));
    flare.lights.erase(flare.lights.begin() + index);
    // After the erase, count - 1 extra lights are left, which is also the highest valid row. With
    // three lights and row 3 selected, the selection becomes 2.
    flare.selectedLight = std::min(flare.selectedLight, count - 1);
}

namespace {

// Maps every extra light to -1, meaning it no longer exists. It takes the number of lights from
// the flare, so it must run before the list is cleared.
void dropAllLightPaths(const LensFlare& flare) {
    if (flare.lights.empty()) return;
    remapFlareLightPaths(std::vector<int>(flare.lights.size(), -1));
}

}  // namespace

void resetFlare(LensFlare& flare) {
    // Without this, keyframes of the old lights would attach themselves to new lights that later
    // get the same indices.
    dropAllLightPaths(flare);
    flare = LensFlare();
}

// Expects rows of W pixels with four bytes each and ignores alpha. It returns the number of lights
// placed, counting the main one, and leaves the flare untouched when it returns 0.
int detectLightsInPixels(LensFlare& flare, const std::vector<uint8_t>& rgba, int W, int H, const CropSettings& crop) {
    const size_t cells = static_cast<size_t>(W) * static_cast<size_t>(H);
    // Rejects empty sizes and a buffer too short for them before any pixel is read.
    if (W < 1 || H < 1 || rgba.size() < cells * 4) return 0;
    std::vector<float> v(cells);
    for (size_t i = 0; i < cells; ++i) {
        const float r = rgba[i * 4] / 255.0f, g = rgba[i * 4 + 1] / 255.0f, b = rgba[i * 4 + 2] / 255.0f;
        // Half strongest channel and half luminance, so that strongly coloured lights are not
        // missed: pure blue gets about 0.54, where luminance alone would give 0.07.
        v[i] = 0.5f * std::max({r, g, b}) + 0.5f * (0.2126f * r + 0.7152f * g + 0.0722f * b);
    }
    // Detection does not go below 0.5, even though the highlight slider reaches down to 0.3.
    const float T = std::clamp(flare.imgThreshold, 0.5f, 0.99f);
    std::vector<uint8_t> visited(cells, 0);
    std::vector<LightBlob> blobs;
    std::vector<int> stack;
    // For a grid of 320 x 213 pixels this is 11360.
    const int sixth = static_cast<int>(cells / 6);
    for (int y0 = 0; y0 < H; ++y0)
        for (int x0 = 0; x0 < W; ++x0) {
            const int start = y0 * W + x0;
            // Each unvisited bright pixel starts a region, and the fill below marks everything
            // connected to it, so a region is found once.
            if (visited[static_cast<size_t>(start)] || v[static_cast<size_t>(start)] < T) continue;
            LightBlob blob;
            visited[static_cast<size_t>(start)] = 1;
            // An explicit stack replaces recursion, which could go as deep as the number of pixels
            // in a large bright sky.
            stack.assign(1, start);
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                const int x = p % W, y = p / W;
                const float value = v[static_cast<size_t>(p)];
                // Pixels well above the threshold pull the centre towards them. The added 0.02
                // gives a pixel exactly at the threshold some weight too, so sumW cannot be zero.
                const double w = static_cast<double>(value - T) + 0.02;
                ++blob.count;
                blob.sumW += w;
                // Half a pixel is added to use the pixel's centre, so a region filling the whole
                // width centres on exactly 0.5.
                blob.sumX += w * (x + 0.5);
                blob.sumY += w * (y + 0.5);
                blob.sumR += rgba[static_cast<size_t>(p) * 4];
                blob.sumG += rgba[static_cast<size_t>(p) * 4 + 1];
                blob.sumB += rgba[static_cast<size_t>(p) * 4 + 2];
                blob.peak = std::max(blob.peak, value);
                const int nx[4] = {x + 1, x - 1, x, x};
                const int ny[4] = {y, y, y + 1, y - 1};
                for (int k = 0; k < 4; ++k) {
                    // Checked on x and y before the index is formed; otherwise a step right from
                    // the last column would land on the next row.
                    if (nx[k] < 0 || nx[k] >= W || ny[k] < 0 || ny[k] >= H) continue;
                    const int q = ny[k] * W + nx[k];
                    if (visited[static_cast<size_t>(q)] || v[static_cast<size_t>(q)] < T) continue;
                    // Marked when pushed, not when popped, so that a pixel reached from several
                    // neighbours is counted once.
                    visited[static_cast<size_t>(q)] = 1;
                    stack.push_back(q);
                }
            }
            // A region larger than a sixth of the picture is the sky or a white wall, not a light.
            if (blob.count >= 2 && blob.count < sixth) blobs.push_back(blob);
        }
    if (blobs.empty()) return 0;
    // Brightest first, because the first region becomes the main light. The stable sort keeps
    // equal scores in scan order, so the same picture gives the same lights.
    std::stable_sort(blobs.begin(), blobs.end(),
                     [](const LightBlob& a, const LightBlob& b) { return a.score() > b.score(); });
    if (blobs.size() > 8) blobs.resize(8);

    // From here on the old lights are replaced, so their keyframes go first. The earlier returns
    // leave both lights and keyframes alone.
    dropAllLightPaths(flare);
    flare.lights.clear();
    // The highest score is above zero, as each region kept has at least two pixels at or above the
    // threshold, so the division below is well defined.
    const double S = blobs.front().score();
    for (size_t i = 0; i < blobs.size(); ++i) {
        const LightBlob& b = blobs[i];
        float x = static_cast<float>(b.sumX / b.sumW / W);
        float y = static_cast<float>(b.sumY / b.sumW / H);
        if (crop.active) {
            // Converts from the full picture to the cropped frame: with a crop from 0.25 and 0.5
            // wide, x = 0.6 becomes 0.7. A light outside the crop lands outside 0 to 1. The lower
            // limit on the width prevents a division by zero.
            x = (x - crop.x) / std::max(0.01f, crop.w);
            y = (y - crop.y) / std::max(0.01f, crop.h);
        }
        // Relative to the strongest region: that one gets 1.1, and one with half its score gets
        // 0.65.
        const float intensity = static_cast<float>(0.9 * b.score() / S + 0.2);
        float c[3] = {static_cast<float>(b.sumR / b.count / 255), static_cast<float>(b.sumG / b.count / 255),
                      static_cast<float>(b.sumB / b.count / 255)};
        // The small floor avoids dividing by zero for a black average.
        const float m = std::max({c[0], c[1], c[2], 0.001f});
        // Scales the strongest channel to 1 and mixes half with white, so only a tint is left: an
        // average of 200, 100, 50 becomes 1, 0.75, 0.625.
        const std::array<float, 3> colour = {c[0] * 0.5f / m + 0.5f, c[1] * 0.5f / m + 0.5f, c[2] * 0.5f / m + 0.5f};
        if (i == 0) {
            flare.x = x, flare.y = y, flare.intensity = intensity, flare.color = colour;
            continue;
        }
        FlareLight light;
        light.on = true;
        light.x = x, light.y = y, light.intensity = intensity, light.color = colour;
        light.size = light.star = light.ghosts = light.streak = 1;
        flare.lights.push_back(light);
    }
    // Turns on the flare and its placed lights, so the result is visible even if either was off.
    flare.on = flare.source = true;
    flare.selectedLight = 0;
    return static_cast<int>(blobs.size());
}

int detectLights(LensFlare& flare, int pictureWidth, int pictureHeight, const CropSettings& crop) {
    const CanvasToolState& tools = canvasToolState();
    // Without a hook to grab the picture, or before its size is known, the result is the same as
    // finding no light.
    if (!tools.grabPicture || pictureWidth < 1 || pictureHeight < 1) return 0;
    const int W = 320;
    // Keeps the picture's proportions at a width of 320: 6000 x 4000 gives 320 x 213. Very wide
    // pictures still get 8 rows.
    const int H = std::max(8, static_cast<int>(std::lround(static_cast<double>(pictureHeight) * W / pictureWidth)));
    std::vector<uint8_t> rgba;
    if (!tools.grabPicture(rgba, W, H)) return 0;
    return detectLightsInPixels(flare, rgba, W, H, crop);
}

bool drawLensFlarePanel(GradePanelState& state, GradeState& grade, int pictureWidth, int pictureHeight) {
    if (!panelHeader("LENS FLARE & STREAKS", false)) return false;
    // Set on each frame in which the panel is open, for the canvas tools to read. A closed panel
    // has already returned and does not touch it.
    canvasToolState().flarePanelOpen = true;
    startPanelBody();
    LensFlare& flare = grade.effects.flare;
    const float margin = panelMargin();
    const float full = ImGui::GetWindowWidth() - 2 * margin;
    bool changed = false;

    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("On##flare", &flare.on);
    ImGui::SameLine();
    // A negative result means nothing was picked in this frame. A chosen preset is applied at
    // once, so the controls below already show its values.
    if (const int preset = presetsCombo("##flarepre", full - 60, kPresetNames, kFlarePresetCount); preset >= 0) {
        applyFlarePreset(flare, preset);
        changed = true;
    }
    ImGui::SetCursorPosX(margin);
    ImGui::SetNextItemWidth(full / 2);
    changed |= ImGui::Combo("Blend##flare", &flare.blend, kBlendNames, IM_ARRAYSIZE(kBlendNames));
    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("Through the film##flare", &flare.beforeFilm);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("On: the flare is recorded by the film, so Film emulation (and grain) act on it.\n"
                          "Off: laid over the finished picture.");
    down(4);
    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("Lights", &flare.source);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Flares from lights you place (drag their crosshairs in the viewer).  Every light makes its "
                          "own flare through the same lens.");
    // Tested after the checkbox, so the section opens or closes in the same frame as the click.
    if (flare.source) {
        changed |= drawLightsSection(state, grade, pictureWidth, pictureHeight, full);
        changed |= drawLensSection(flare);
    }
    down(6);
    ImGui::SetCursorPosX(margin);
    changed |= ImGui::Checkbox("From the picture's highlights", &flare.fromImage);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Ghosts, halo and streaks made from the bright parts of the picture itself (follows the "
                          "light in video)");
    if (flare.fromImage) changed |= drawHighlightSection(flare);
    down(6);
    if (wideButton("RESET##flare")) {
        // Goes through resetFlare and not a plain assignment, so that the keyframes of the extra
        // lights are dropped along with them.
        resetFlare(flare);
        changed = true;
    }
    panelSeparator();
    return changed;
}
