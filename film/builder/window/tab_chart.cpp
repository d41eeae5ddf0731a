// The colour chart match tab: charts photographed on film (negatives are
// inverted against their base), paired with the built-in 24-patch reference
// or a digital photograph of the same chart, measured patch by patch and
// fitted into a measured look saved as a LUT film stock or a .cube file.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "film/builder/profile_writers.h"
#include "film/builder/srgb_transfer.h"
#include "film/builder/window/profile_builder.h"
#include "film/film_library.h"
#include "grade/image_paths.h"
#include "imgui.h"

// Entry i is paired with centre i from patchCentres, both in the fit and in the dots on the
// canvas, so the order of the entries matters as much as their values.
const float colorChecker24[24][3] = {
    {0.4537f, 0.3110f, 0.2549f}, {0.7734f, 0.5634f, 0.4966f}, {0.3562f, 0.4719f, 0.6088f},
    {0.3587f, 0.4246f, 0.2499f}, {0.5142f, 0.4982f, 0.6847f}, {0.3739f, 0.7402f, 0.6735f},
    {0.8787f, 0.4869f, 0.1893f}, {0.2688f, 0.3512f, 0.6559f}, {0.7737f, 0.3136f, 0.3728f},
    {0.3642f, 0.2266f, 0.4074f}, {0.6120f, 0.7336f, 0.2282f}, {0.8917f, 0.6326f, 0.1536f},
    {0.1558f, 0.2415f, 0.5695f}, {0.2376f, 0.5767f, 0.2750f}, {0.6987f, 0.2103f, 0.2225f},
    {0.9269f, 0.7824f, 0.0577f}, {0.7499f, 0.3091f, 0.5742f}, {0.0000f, 0.5207f, 0.6478f},
    {0.9451f, 0.9477f, 0.9233f}, {0.7885f, 0.7931f, 0.7885f}, {0.6324f, 0.6399f, 0.6384f},
    {0.4732f, 0.4741f, 0.4729f}, {0.3244f, 0.3296f, 0.3315f}, {0.1943f, 0.1948f, 0.1975f},
};

namespace {

// Indexed by lutSizeIndex, so the order must match the labels of the "LUT size" box in tabChart.
const int kLutSizes[3] = {17, 33, 65};

float distance(const ChartPoint& a, const ChartPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Numbers the corners clockwise from the top left, so that neighbouring numbers share an edge of
// the chart. Returns a reference, through which a drag writes the new position; an index outside
// 0..2 gives the bottom left.
ChartPoint& corner(ChartCorners& c, int i) {
    return i == 0 ? c.topLeft : i == 1 ? c.topRight : i == 2 ? c.bottomRight : c.bottomLeft;
}

// Takes a linear colour to the encoding of colorChecker24, so both sides of a pair are compared on
// one scale. The clamp matters for inverted negatives, where a single channel can pass 1 although
// the luminance is held to 0.9.
void encodeClamped(float c[3]) {
    for (int k = 0; k < 3; ++k) c[k] = std::clamp(srgbEncode(c[k]), 0.0f, 1.0f);
}

}  // namespace

// Uses the smaller patch spacing, measured along the left and top edges, so that the square box
// fits the tighter direction. A 600x400 chart of 4 rows and 6 columns has a spacing of 100; a
// sample size of 0.5 gives 25, a box 50 pixels wide. Rows and columns must not be zero.
float ProfileBuilder::patchHalfSize(const ChartCorners& c, int rows, int cols, float sampleSize) {
    const float pitch = std::min(distance(c.bottomLeft, c.topLeft) / static_cast<float>(rows),
                                 distance(c.topRight, c.topLeft) / static_cast<float>(cols));
    return 0.5f * sampleSize * pitch;
}

void ProfileBuilder::addChart() {
    chartPairs.emplace_back();
    selectedChart = static_cast<int>(chartPairs.size()) - 1;
    // The fit was made without this chart, so its results are hidden until the next one.
    fitValid = false;
}

void ProfileBuilder::removeChart(int index) {
    if (index < 0 || index >= static_cast<int>(chartPairs.size())) return;
    // Erasing the entry would not free its textures, so both are released first.
    releaseImage(chartPairs[index].film);
    releaseImage(chartPairs[index].reference);
    chartPairs.erase(chartPairs.begin() + index);
    // Keeps the selection inside the shorter list: with the last of three charts selected, 2
    // becomes 1. An emptied list gives -1, which means no selection.
    selectedChart = std::min(selectedChart, static_cast<int>(chartPairs.size()) - 1);
    fitValid = false;
}

// Rebuilds patchPairs from every chart, and one unprepared chart fails the whole run. Pairs of
// earlier charts may then remain in the list, so a caller must go by the return value and not by
// the list being empty.
bool ProfileBuilder::samplePatches(std::string& error) {
    patchPairs.clear();
    for (const ChartPair& chart : chartPairs) {
        if (!chart.film.loaded() || !chart.filmCornersPlaced) {
            error = "each chart needs a film image with its corners placed";
            return false;
        }
        // The built-in reference has exactly 24 colours, so its grid is fixed and the chart's own
        // rows and cols count only for a reference picture.
        int rows = 4, cols = 6;
        if (!chart.builtinReference) {
            if (!chart.reference.loaded() || !chart.referenceCornersPlaced) {
                error = "reference image missing or corners not placed";
                return false;
            }
            rows = chart.rows;
            cols = chart.cols;
        }
        std::vector<float> fx, fy, rx, ry;
        patchCentres(chart.filmCorners, rows, cols, fx, fy);
        if (!chart.builtinReference) patchCentres(chart.referenceCorners, rows, cols, rx, ry);
        const float filmHalf = patchHalfSize(chart.filmCorners, rows, cols, patchSampleSize);
        const float refHalf = patchHalfSize(chart.referenceCorners, rows, cols, patchSampleSize);
        std::vector<std::array<float, 3>> film(fx.size());
        // Sampled before any pairing because the inversion below needs all the patches of the
        // chart at once, for the base and for the brightest value.
        for (size_t i = 0; i < fx.size(); ++i)
            film[i] = sampleImageBox(chart.film, fx[i] - filmHalf, fy[i] - filmHalf, fx[i] + filmHalf,
                                     fy[i] + filmHalf, false);
        if (chart.negative) {
            std::array<float, 3> base = {chart.base[0], chart.base[1], chart.base[2]};
            // Without a picked base, the highest value of each channel stands in for it. The three
            // maxima may come from different patches.
            if (!chart.basePicked) {
                base = {0, 0, 0};
                for (const auto& c : film)
                    for (int k = 0; k < 3; ++k) base[k] = std::max(base[k], c[k]);
            }
            float brightest = 0;
            for (auto& c : film) {
                // A negative passes less light where the scene was brighter, so dividing the base
                // by the patch turns it round and cancels the tint of the base. With a base of 0.8
                // a patch of 0.2 becomes 4 and one of 0.8 becomes 1. The floor prevents a division
                // by zero.
                for (int k = 0; k < 3; ++k) c[k] = base[k] / std::max(c[k], 0.0001f);
                brightest = std::max(brightest, 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]);
            }
            // A black scan or a black picked base inverts to nothing: there is
            // no look to measure, and dividing by it would fit NaN colours.
            if (!(brightest > 0)) {
                patchPairs.clear();
                error = "the film patches are black";
                return false;
            }
            // Brings the chart's brightest luminance to 0.9, so a brightest patch of 4 gives a
            // factor of 0.225 and a patch of 1 ends at 0.225. One factor serves all three
            // channels, which keeps the colour ratios.
            const float scale = 0.9f / brightest;
            for (auto& c : film)
                for (int k = 0; k < 3; ++k) c[k] *= scale;
        }
        for (size_t i = 0; i < film.size(); ++i) {
            PatchPair pair;
            std::copy(film[i].begin(), film[i].end(), pair.film);
            encodeClamped(pair.film);
            if (chart.builtinReference) {
                // Copied as it stands, because the table is already encoded.
                std::copy(colorChecker24[i], colorChecker24[i] + 3, pair.reference);
            } else {
                // Sampled and encoded just like the film side, but never inverted, since
                // `negative` concerns the film scan alone.
                const auto ref = sampleImageBox(chart.reference, rx[i] - refHalf, ry[i] - refHalf, rx[i] + refHalf,
                                                ry[i] + refHalf, false);
                std::copy(ref.begin(), ref.end(), pair.reference);
                encodeClamped(pair.reference);
            }
            patchPairs.push_back(pair);
        }
    }
    if (patchPairs.empty()) {
        error = "add a chart pair first";
        return false;
    }
    return true;
}

// Measures every chart afresh before fitting, so changed corners, base or sample size take effect
// here. The fit is skipped when sampling fails, and both steps report through the same error text.
// A failure also hides an earlier good result, since patchPairs has been rebuilt by then.
void ProfileBuilder::fitChart() {
    std::string error;
    if (samplePatches(error) && fitColourChart(patchPairs, smoothing, fit, error)) {
        fitValid = true;
        char text[160];
        std::snprintf(text, sizeof text, "Fitted %d patches: dE76 identity %.2f -> model %.2f (max %.2f)",
                      fit.patchCount, static_cast<double>(fit.meanDeltaEIdentity),
                      static_cast<double>(fit.meanDeltaEModel), static_cast<double>(fit.maxDeltaEModel));
        setStatus(text, false);
        return;
    }
    fitValid = false;
    setStatus(error, true);
}

// Bakes the current fit, so it must run only while fitValid holds; its button is drawn under that
// condition.
void ProfileBuilder::saveChartProfile() {
    const std::string name = chartNameBuf;
    if (name.empty()) {
        setStatus("Enter a name first", true);
        return;
    }
    // The index is clamped because it reads a fixed array of three sizes.
    const int n = kLutSizes[std::clamp(lutSizeIndex, 0, 2)];
    std::vector<float> table;
    fit.bakeLut(n, table);
    const std::string manufacturer = chartManufacturerBuf;
    const nlohmann::json doc =
        writeChartFitProfile(name, manufacturer, "Measured looks", chartSourceBuf, fit, table, n);
    // The file name comes from manufacturer and name alone, so saving the same pair again leads to
    // the same path.
    const std::string path = FilmLibrary::instance().userFolder() + "/" + stockFileSlug(manufacturer, name) + ".json";
    std::string error;
    if (!writeJsonFile(path, doc, error)) {
        setStatus(error, true);
        return;
    }
    // Reloads the library only after the file was written, so that the new stock can be picked
    // without a restart.
    rescanLibrary();
    setStatus("Saved " + path + " (Film \u25B8 Spectral \u25B8 capture stock)", false);
}

// The size was chosen when the button was pressed, while the fit and the name are read when the
// dialog has returned a path.
void ProfileBuilder::exportChartLut(int lutSize, const std::string& path) {
    std::vector<float> table;
    fit.bakeLut(lutSize, table);
    std::string error;
    if (writeCubeLut(path, table, lutSize, chartNameBuf, error)) setStatus("Wrote " + path, false);
    else setStatus(error, true);
}

// Draws the controls on the left and the canvas on the right. The order matters: a new selection,
// a removed chart or reset corners on the left reach drawChartCanvas in the same frame.
void ProfileBuilder::tabChart() {
    ImGui::BeginChild("##chleft", ImVec2(360, 0), ImGuiChildFlags_Border);
    // Leaves 130 pixels to the right of each field, where ImGui puts the label.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - 130);
    ImGui::TextWrapped("Shoot a colour chart on the film (and optionally digitally under the same light), scan it, "
                       "place the chart corners, and fit a measured look. More charts / exposures = better fit.");
    if (ImGui::Button("Add chart", ImVec2(-1, 0))) addChart();
    for (int i = 0; i < static_cast<int>(chartPairs.size()); ++i) {
        // Every row has a button labelled "x", so the row number is needed to give each its own
        // identity.
        ImGui::PushID(i);
        const ChartPair& chart = chartPairs[i];
        char label[300];
        std::snprintf(label, sizeof label, "Chart %d: %s", i + 1,
                      chart.film.loaded() ? fileStem(chart.film.path).c_str() : "(no film image)");
        if (ImGui::Selectable(label, selectedChart == i, 0, ImVec2(310, 0))) selectedChart = i;
        ImGui::SameLine();
        const bool remove = ImGui::SmallButton("x");
        ImGui::PopID();
        // Acts after PopID so that the ID stack stays balanced, and leaves the loop because the
        // erase invalidates `chart` and shifts the rows that follow. The remaining rows come back
        // in the next frame.
        if (remove) {
            removeChart(i);
            break;
        }
    }

    // Checked again here because a removal above may have changed the selection or emptied the
    // list.
    if (selectedChart >= 0 && selectedChart < static_cast<int>(chartPairs.size())) {
        ChartPair& chart = chartPairs[selectedChart];
        const int index = selectedChart;
        ImGui::SeparatorText("Selected chart");
        if (ImGui::Button("Load film scan...", ImVec2(-1, 0))) {
            // Captures the index and not the reference, since the dialog may finish after
            // chartPairs has grown and moved its elements. The bound is tested when the path
            // arrives, as the list may have become shorter.
            openFile("Images", allImageExtensionList(), [this, index](const std::string& path) {
                if (index >= static_cast<int>(chartPairs.size())) return;
                if (loadImage(chartPairs[index].film, path, true)) {
                    // The old corners belong to the old picture; clearing the flag makes the
                    // canvas lay out default ones for the new size.
                    chartPairs[index].filmCornersPlaced = false;
                    chartCanvasShows = 0;
                }
            });
        }
        ImGui::Checkbox("Film scan is a negative (invert)", &chart.negative);
        if (chart.negative) {
            ImGui::SameLine();
            // The part after "###" fixes the button's identity while its visible text changes with
            // the mode.
            if (ImGui::SmallButton(pickingBase ? "click base...###pickbase" : "Pick base###pickbase")) {
                pickingBase = !pickingBase;
                // The base is picked on the film picture only, so the canvas switches to it.
                chartCanvasShows = 0;
            }
            helpMarker("Click the unexposed film edge (orange mask) so the inversion is relative to the base. Without "
                       "it, the lightest patch is used.");
        }
        ImGui::Checkbox("Reference: built-in ColorChecker 24", &chart.builtinReference);
        helpMarker("X-Rite ColorChecker Classic, post-Nov-2014 reference values (D65 sRGB). Untick to use your own "
                   "reference image (any chart: set rows/cols).");
        if (!chart.builtinReference) {
            if (ImGui::Button("Load reference image...", ImVec2(-1, 0))) {
                openFile("Images", allImageExtensionList(), [this, index](const std::string& path) {
                    if (index >= static_cast<int>(chartPairs.size())) return;
                    if (loadImage(chartPairs[index].reference, path, true)) {
                        chartPairs[index].referenceCornersPlaced = false;
                        // Shows the new reference at once, which also gives it its first corners.
                        chartCanvasShows = 1;
                    }
                });
            }
            ImGui::SetNextItemWidth(100);
            // The limits apply to typed values as well as to the step buttons. The lower one
            // matters most, because patchHalfSize divides by both counts.
            if (ImGui::InputInt("Rows", &chart.rows, 1, 100)) chart.rows = std::clamp(chart.rows, 1, 40);
            ImGui::SameLine();
            ImGui::SetNextItemWidth(100);
            if (ImGui::InputInt("Cols", &chart.cols, 1, 100)) chart.cols = std::clamp(chart.cols, 1, 40);
        }
        // The built-in reference has no picture to show, so the canvas falls back to the film when
        // the box is ticked while the reference is on view.
        if (chart.builtinReference) chartCanvasShows = 0;
        ImGui::TextDisabled("Canvas shows:");
        ImGui::SameLine();
        ImGui::RadioButton("film", &chartCanvasShows, 0);
        ImGui::SameLine();
        ImGui::BeginDisabled(chart.builtinReference);
        ImGui::RadioButton("reference", &chartCanvasShows, 1);
        ImGui::EndDisabled();
        // Only clears the flag of the picture on view; drawChartCanvas lays out the default
        // corners later in this frame.
        if (ImGui::Button("Reset corners", ImVec2(-1, 0))) {
            if (chartCanvasShows == 1) chart.referenceCornersPlaced = false;
            else chart.filmCornersPlaced = false;
        }
    }

    ImGui::SeparatorText("Fit");
    ImGui::SliderFloat("Patch sample size", &patchSampleSize, 0.2f, 0.9f, "%.2f");
    ImGui::SliderFloat("Smoothing", &smoothing, 0.001f, 0.5f, "%.3f", ImGuiSliderFlags_Logarithmic);
    helpMarker("Higher = smoother look that generalises better to colours not on the chart; lower = matches the "
               "patches more exactly.");
    static const char* const kLutNames[3] = {"17", "33", "65"};
    ImGui::Combo("LUT size", &lutSizeIndex, kLutNames, 3);
    if (ImGui::Button("Fit", ImVec2(-1, 28))) fitChart();

    if (fitValid) {
        // Shows the first 48 patches at most, which keeps the swatches to six rows however many
        // charts were fitted.
        const int n = std::min(static_cast<int>(patchPairs.size()), 48);
        ImGui::TextDisabled("reference | film | model (first %d patches)", n);
        const ImVec2 start = ImGui::GetCursorScreenPos();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        auto toByte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        for (int k = 0; k < n; ++k) {
            const PatchPair& pair = patchPairs[k];
            float model[3];
            // The model turns a reference colour into the film's version of it, so in a good fit
            // the second and third squares look alike.
            fit.apply(pair.reference, model);
            const float* colours[3] = {pair.reference, pair.film, model};
            // Nine cells to a row, 36 pixels apart. Three squares of 10 pixels leave a gap of 6
            // before the next cell.
            const ImVec2 cell(start.x + (k % 9) * 36.0f, start.y + (k / 9) * 14.0f);
            for (int s = 0; s < 3; ++s) {
                const ImVec2 a(cell.x + s * 10.0f, cell.y);
                dl->AddRectFilled(a, ImVec2(a.x + 10, a.y + 10),
                                  IM_COL32(toByte(colours[s][0]), toByte(colours[s][1]), toByte(colours[s][2]), 255));
            }
        }
        // The squares are painted without moving the layout cursor, so their space is reserved
        // here. The row count is rounded up: 24 patches give (24 + 8) / 9 = 3 rows, 42 pixels.
        ImGui::Dummy(ImVec2(340, static_cast<float>((n + 8) / 9) * 14.0f));
        ImGui::InputText("Name", chartNameBuf, sizeof chartNameBuf);
        ImGui::InputText("Manufacturer", chartManufacturerBuf, sizeof chartManufacturerBuf);
        ImGui::InputText("Source", chartSourceBuf, sizeof chartSourceBuf);
        helpMarker("What you shot and how, e.g. 'ColorChecker on Portra 400, Frontier SP-3000 scan, 2026-09'");
        if (ImGui::Button("Save as film profile", ImVec2(-1, 0))) saveChartProfile();
        if (ImGui::Button("Export .cube...", ImVec2(-1, 0))) {
            const std::string name = chartNameBuf[0] ? std::string(chartNameBuf) : std::string("film_look");
            // Fixed before the dialog opens, so a later change of the LUT size does not alter an
            // export already under way.
            const int size = kLutSizes[std::clamp(lutSizeIndex, 0, 2)];
            saveFile("Cube LUT", "cube", name + ".cube",
                     [this, size](const std::string& path) { exportChartLut(size, path); });
        }
    }
    drawStatus();
    ImGui::PopItemWidth();
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##chright", ImVec2(0, 0), ImGuiChildFlags_Border);
    drawChartCanvas();
    ImGui::EndChild();
}

// Shows the selected chart's film or reference picture with its corner handles and sample boxes,
// and turns left clicks into a base pick or a corner drag. The corners are kept in picture pixels,
// so zoom and pan do not disturb them.
void ProfileBuilder::drawChartCanvas() {
    ChartPair* chart = selectedChart >= 0 && selectedChart < static_cast<int>(chartPairs.size())
                           ? &chartPairs[selectedChart]
                           : nullptr;
    const bool showsReference = chart && chartCanvasShows == 1;
    // Lets the canvas draw its usual empty state when no chart is selected.
    BuilderImage empty;
    BuilderImage& image = !chart ? empty : showsReference ? chart->reference : chart->film;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float size[2] = {avail.x, avail.y};
    const CanvasView view = drawImageCanvas(image, size, "##chartcv");
    if (!chart || !image.loaded()) return;
    ChartCorners& corners = showsReference ? chart->referenceCorners : chart->filmCorners;
    bool& placed = showsReference ? chart->referenceCornersPlaced : chart->filmCornersPlaced;
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    // The first showing of a picture counts as placing its corners, a tenth in from each edge:
    // 3000x2000 gives 300, 200 to 2700, 1800. samplePatches refuses a picture whose flag is still
    // clear.
    if (!placed) {
        corners.topLeft = {0.1f * w, 0.1f * h};
        corners.topRight = {0.9f * w, 0.1f * h};
        corners.bottomRight = {0.9f * w, 0.9f * h};
        corners.bottomLeft = {0.1f * w, 0.9f * h};
        placed = true;
    }
    const float mx = view.mouse[0], my = view.mouse[1];
    auto screen = [&](float x, float y) {
        return ImVec2(view.origin[0] + view.offset[0] + view.scale * x, view.origin[1] + view.offset[1] + view.scale * y);
    };
    if (view.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        if (pickingBase && !showsReference) {
            // Four screen pixels turned into picture pixels: at scale 0.25 the reach is 16, a box
            // 32 pixels wide. The area under the cursor thus looks the same at any zoom.
            const float r = 4.0f / view.scale;
            const auto base = sampleImageBox(image, mx - r, my - r, mx + r, my + r, false);
            // Stored without encoding, because samplePatches divides it by film samples taken the
            // same way.
            std::copy(base.begin(), base.end(), chart->base);
            chart->basePicked = true;
            pickingBase = false;
            // The click that picks the base must not also move a corner.
            draggedCorner = -1;
        } else {
            // The corner is sought in screen pixels, so the reach of 14 stays the same however far
            // the picture is zoomed.
            const ImVec2 m = ImGui::GetIO().MousePos;
            float best = 0;
            draggedCorner = -1;
            for (int i = 0; i < 4; ++i) {
                const ChartPoint& c = corner(corners, i);
                const ImVec2 s = screen(c.x, c.y);
                const float d = std::hypot(s.x - m.x, s.y - m.y);
                // Distances within a hundredth of a pixel are a tie, which the
                // lower-numbered corner wins.
                if (d < 14.0f && (draggedCorner < 0 || d < best - 0.01f)) {
                    best = d;
                    draggedCorner = i;
                }
            }
        }
    }
    if (draggedCorner >= 0) {
        // Once grabbed, the corner follows the mouse even outside the canvas, and the clamp holds
        // it to the picture. It goes to the mouse position itself, so the grab alone may shift it,
        // and the fit is dropped in any case.
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            corner(corners, draggedCorner) = {std::clamp(mx, 0.0f, w), std::clamp(my, 0.0f, h)};
            fitValid = false;
        } else {
            draggedCorner = -1;
        }
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c0(view.origin[0], view.origin[1]);
    dl->PushClipRect(c0, ImVec2(c0.x + view.size[0], c0.y + view.size[1]), true);
    const ImU32 yellow = IM_COL32(255, 220, 0, 220);
    for (int i = 0; i < 4; ++i) {
        const ChartPoint& a = corner(corners, i);
        // The remainder takes corner 3 back to corner 0, which closes the outline.
        const ChartPoint& b = corner(corners, (i + 1) % 4);
        dl->AddLine(screen(a.x, a.y), screen(b.x, b.y), yellow, 1.5f);
    }
    static const char* const kCornerNames[4] = {"TL (patch 1)", "TR", "BR", "BL"};
    for (int i = 0; i < 4; ++i) {
        const ChartPoint& c = corner(corners, i);
        const ImVec2 s = screen(c.x, c.y);
        dl->AddCircleFilled(s, 6, IM_COL32(255, 220, 0, 255));
        dl->AddText(ImVec2(s.x + 8, s.y - 8), IM_COL32(255, 220, 0, 255), kCornerNames[i]);
    }
    // The same choice of grid as in samplePatches, so the boxes on screen are the areas that a fit
    // measures.
    const int rows = chart->builtinReference ? 4 : chart->rows;
    const int cols = chart->builtinReference ? 6 : chart->cols;
    std::vector<float> xs, ys;
    patchCentres(corners, rows, cols, xs, ys);
    const float half = patchHalfSize(corners, rows, cols, patchSampleSize);
    for (size_t i = 0; i < xs.size(); ++i) {
        // The boxes stay upright even when the chart lies at an angle, as do the areas passed to
        // sampleImageBox.
        dl->AddRect(screen(xs[i] - half, ys[i] - half), screen(xs[i] + half, ys[i] + half),
                    IM_COL32(255, 255, 255, 200), 0.0f, 0, 1.0f);
        // A dot of the expected colour on each patch lets the user see whether the corners are
        // turned or mirrored against the film. The bound keeps the index inside the table.
        if (!showsReference && chart->builtinReference && i < 24) {
            const float* c = colorChecker24[i];
            dl->AddCircleFilled(screen(xs[i], ys[i]), 4,
                                IM_COL32(static_cast<int>(c[0] * 255), static_cast<int>(c[1] * 255),
                                         static_cast<int>(c[2] * 255), 255));
        }
    }
    if (chart->negative && chart->basePicked)
        dl->AddText(ImVec2(c0.x + 8, c0.y + 8), IM_COL32(0, 220, 255, 255), "base picked");
    dl->PopClipRect();
}
