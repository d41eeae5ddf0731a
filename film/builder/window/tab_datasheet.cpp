// The datasheet graphs tab: calibrate a datasheet page's axes, trace its
// curves by colour, correct them by hand, send them into the draft's slots
// and save the draft as a film stock profile.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "film/builder/profile_checks.h"
#include "film/builder/profile_writers.h"
#include "film/builder/window/profile_builder.h"
#include "film/film_library.h"
#include "grade/image_paths.h"
#include "imgui.h"

namespace {

// The type combo and the type saved in the profile share one index, typeIndex, so this list and
// kTypeStored must keep the same order and length. Entry 0 has to stay the negative, because other
// code here tests typeIndex against 0 to decide whether a viewing light applies.
const char* const kTypeNames[3] = {"Negative", "Print (positive film / paper)", "Reversal (slide)"};
const char* const kTypeStored[3] = {"negative", "print", "reversal"};
const char* const kExposingLights[6] = {"D55", "D65", "D50", "A", "3200K", "5500K"};
// Entry 0 is a placeholder for the combo. saveDatasheetProfile takes a name from this list only
// for index 1 and up, so real lights must come after it.
const char* const kViewingLights[4] = {"(default)", "D55", "D50", "D65"};

const ImVec4 kActiveTool(15 / 255.0f, 98 / 255.0f, 254 / 255.0f, 1.0f);

void greyHeading(const char* text) { ImGui::TextDisabled("%s", text); }

// A button that toggles `tool` on and off, drawn in the active colour while on.
bool toolButton(const char* label, GraphTool& current, GraphTool tool, float width = 0) {
    // The state is read once before the button is drawn, because a press changes `current`.
    // Testing it again for the pop could leave the style stack unbalanced.
    const bool active = current == tool;
    if (active) ImGui::PushStyleColor(ImGuiCol_Button, kActiveTool);
    const bool pressed = ImGui::Button(label, ImVec2(width, 0));
    if (active) ImGui::PopStyleColor();
    // Pressing the active tool's own button switches it off. Pressing another one replaces the
    // active tool, so at most one tool is ever on.
    if (pressed) current = active ? GraphTool::None : tool;
    return pressed;
}

}  // namespace

// Maps a page pixel to an axis value through two calibrated points. With 400 at pixel 100 and 700
// at pixel 500, pixel 300 gives t = 0.5 and the value 550. Pixels outside the two points
// extrapolate. The points may be in either order, which the Y axis relies on, since page rows grow
// downwards while values usually grow upwards.
float graphToData(float p, float pixel1, float pixel2, float value1, float value2, bool log) {
    // Two anchors on the same pixel define no scale, so the first value is returned instead of
    // dividing by zero.
    if (std::fabs(pixel2 - pixel1) < 0.000001f) return value1;
    const float t = (p - pixel1) / (pixel2 - pixel1);
    // Interpolates the exponents: halfway between 1 and 100 comes out as 10, not 50.5. If either
    // value is zero or negative it has no logarithm, and the linear formula below is used even
    // with the log box ticked.
    if (log && value1 > 0 && value2 > 0) {
        const float la = std::log10(value1), lb = std::log10(value2);
        return std::pow(10.0f, la + t * (lb - la));
    }
    return value1 + t * (value2 - value1);
}

// Rates how much a pixel looks like curve ink: the channel spread plus up to half a point for
// darkness. Pure red scores 1.0, black 0.5, mid grey about 0.25 and white 0, so coloured lines win
// over black ones, and both win over grid grey and paper.
float curvePixelScore(uint8_t r, uint8_t g, uint8_t b) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    return (mx - mn) / 255.0f + 0.5f * (1.0f - mx / 255.0f);
}

// Gates the '<- trace' buttons. Both points of both axes are needed because graphToData would
// otherwise work from positions nobody has placed.
bool ProfileBuilder::traceUsable() const {
    return trace.size() >= 2 && axisSet[0] && axisSet[1] && axisSet[2] && axisSet[3];
}

// Takes the best scoring pixel of the 5 by 5 block around the click, so a click slightly beside a
// thin line still finds its colour. The position is in page pixels. On equal scores the first
// pixel in row order is kept.
void ProfileBuilder::pickCurveColour(float x, float y) {
    // An empty image would give the clamps below an upper bound of -1, under their lower bound,
    // which std::clamp does not allow.
    if (graph.width <= 0 || graph.height <= 0) return;
    const int cx = std::clamp(static_cast<int>(x), 0, graph.width - 1);
    const int cy = std::clamp(static_cast<int>(y), 0, graph.height - 1);
    float best = -1e30f;
    const uint8_t* bestPixel = nullptr;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            // Near the page border the block is clamped, so edge pixels are simply looked at more
            // than once.
            const int px = std::clamp(cx + dx, 0, graph.width - 1);
            const int py = std::clamp(cy + dy, 0, graph.height - 1);
            const uint8_t* p = &graph.rgba[(static_cast<size_t>(py) * graph.width + px) * 4];
            const float score = curvePixelScore(p[0], p[1], p[2]);
            if (score > best) {
                best = score;
                bestPixel = p;
            }
        }
    for (int c = 0; c < 3; ++c) curveColour[c] = bestPixel[c] / 255.0f;
    // Enables the Auto-trace button, which stays disabled until a colour has been picked.
    curveColourPicked = true;
}

// Rebuilds the trace in three passes: mark the pixels near the picked colour, group them into
// vertical runs per sampled column, then follow one run from column to column, left to right.
// Earlier points, hand-made ones included, are dropped first, even when the size check then
// returns early.
void ProfileBuilder::autoTrace() {
    trace.clear();
    const int w = graph.width, h = graph.height;
    if (w <= 0 || h <= 0 || graph.rgba.size() < static_cast<size_t>(w) * h * 4) return;
    int x0 = 0, x1 = w - 1, y0 = 0, y1 = h - 1;
    if (plotAreaSet) {
        // The plot area may have been dragged in any direction and past the page edge, so its
        // corners are ordered and clamped here before they are used as pixel bounds.
        x0 = std::clamp(static_cast<int>(std::min(plotArea[0], plotArea[2])), 0, w - 1);
        x1 = std::clamp(static_cast<int>(std::max(plotArea[0], plotArea[2])), 0, w - 1);
        y0 = std::clamp(static_cast<int>(std::min(plotArea[1], plotArea[3])), 0, h - 1);
        y1 = std::clamp(static_cast<int>(std::max(plotArea[1], plotArea[3])), 0, h - 1);
    }
    // The colour test as squared distance in bytes, summed from one table per
    // channel: the same strict limit without a square root per pixel.
    const float limit = colourTolerance * 255.0f;
    // Colour distance is compared squared. A tolerance of 0.10 gives 25.5 and a limit of 650.25: a
    // pixel off by 20 and 15 in two channels sums to 625 and matches, while one off by 20 in both
    // sums to 800 and does not.
    const float limit2 = limit * limit;
    float squared[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            const float d = static_cast<float>(v) - curveColour[c] * 255.0f;
            squared[c][v] = d * d;
        }
    const int step = std::max(1, traceStep);
    // Both ends count when the step lands on them. From x0 = 10 to x1 = 20 with step 3 this gives
    // 4 columns: 10, 13, 16 and 19.
    const int columns = (x1 - x0) / step + 1;
    // The runs of every traced column, found row by row so the page is read
    // in memory order once.
    std::vector<int> openRun(static_cast<size_t>(columns), -1);
    // Each pair holds the first and last matching row of a run, both inclusive. Rows are scanned
    // downwards, so a column's runs are in top to bottom order.
    std::vector<std::vector<std::array<int, 2>>> runs(static_cast<size_t>(columns));
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* p = graph.rgba.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
        // The pixel pointer moves in step with k, so column k is always page column x0 + k * step.
        // The trace points below rebuild x from the same formula.
        for (int k = 0; k < columns; ++k, p += static_cast<size_t>(step) * 4) {
            const bool match = squared[0][p[0]] + squared[1][p[1]] + squared[2][p[2]] < limit2;
            int& start = openRun[static_cast<size_t>(k)];
            if (match) {
                if (start < 0) start = y;
            } else if (start >= 0) {
                // The current row is the first that no longer matches, so the run ended one row
                // above it.
                runs[static_cast<size_t>(k)].push_back({start, y - 1});
                start = -1;
            }
        }
    }
    // A run touching the bottom row never meets a non-matching pixel to close it, so it is closed
    // here at y1. Without this, a curve lying along the lower edge would be lost.
    for (int k = 0; k < columns; ++k)
        if (openRun[static_cast<size_t>(k)] >= 0) runs[static_cast<size_t>(k)].push_back({openRun[static_cast<size_t>(k)], y1});

    // The limit is 8% of the page height, not of the plot area: 80 rows on a page 1000 pixels
    // high.
    const float maxJump = 0.08f * static_cast<float>(h);
    bool havePrevious = false;
    float previous = 0;
    for (int k = 0; k < columns; ++k) {
        const std::vector<std::array<int, 2>>& column = runs[static_cast<size_t>(k)];
        if (column.empty()) continue;
        size_t chosen = 0;
        // With no earlier point to follow, the tallest run is taken, which prefers a solid stroke
        // to stray specks. Of runs covering rows 10 to 12 and 50 to 58, the second wins. Ties go
        // to the upper run.
        if (!havePrevious) {
            for (size_t i = 1; i < column.size(); ++i)
                if (column[i][1] - column[i][0] > column[chosen][1] - column[chosen][0]) chosen = i;
        } else {
            // Once started, the run whose middle is nearest the last accepted point wins, whatever
            // its height. This keeps the trace on its curve when lettering or another line of
            // similar colour shares the column.
            float bestDistance = 1e30f;
            for (size_t i = 0; i < column.size(); ++i) {
                const float d = std::fabs((column[i][0] + column[i][1]) / 2.0f - previous);
                if (d < bestDistance) {
                    bestDistance = d;
                    chosen = i;
                }
            }
        }
        const float middle = (column[chosen][0] + column[chosen][1]) / 2.0f;
        // A column whose nearest run is too far off adds no point and leaves `previous` alone. On
        // a 1000 pixel page with the last point at row 400, a run at 500 is skipped, and the next
        // column is still measured from 400, so one at 470 is accepted.
        if (havePrevious && std::fabs(middle - previous) > maxJump) continue;
        // The halves move from pixel index to pixel centre: rows 10 to 13 have the middle 11.5 and
        // give y = 12.0. Mouse positions on the canvas are continuous, so traced and clicked
        // points share one scale.
        trace.push_back({static_cast<float>(x0 + k * step) + 0.5f, middle + 0.5f});
        previous = middle;
        havePrevious = true;
    }
    setStatus("Traced " + std::to_string(trace.size()) + " points", false);
}

// Converts the pixel trace to axis values and replaces the slot's contents. It does not check the
// calibration itself: the button that leads here is disabled until traceUsable() holds. The pixel
// trace is kept, so it can be corrected and sent again.
void ProfileBuilder::sendTraceToSlot(int slot) {
    if (slot < 0 || slot >= kTraceSlots) return;
    Trace out;
    for (const auto& p : trace) {
        out.xs.push_back(graphToData(p[0], axisPixel[0], axisPixel[1], axisValue[0], axisValue[1], logX));
        out.ys.push_back(graphToData(p[1], axisPixel[2], axisPixel[3], axisValue[2], axisValue[3], logY));
    }
    tidyTrace(out);
    // The count is taken after tidying, so the status reports what the slot received, and before
    // the move, which leaves `out` without dependable contents.
    const size_t n = out.xs.size();
    draft.traces[slot] = std::move(out);
    // The slot now holds supplied data, so the mark that labels it generic in the slot list has to
    // go.
    draft.genericData[slot] = false;
    setStatus(std::string("Trace -> ") + traceName(slot) + " (" + std::to_string(n) + " points)", false);
}

void ProfileBuilder::importSlotCsv(int slot, const std::string& path) {
    if (slot < 0 || slot >= kTraceSlots) return;
    // Reading goes into a local trace first, so a file that fails to parse leaves the slot's old
    // data and its generic flag as they were.
    Trace read;
    std::string error;
    if (!readNumericTable(path, read, error)) {
        setStatus(error, true);
        return;
    }
    const size_t n = read.xs.size();
    draft.traces[slot] = std::move(read);
    draft.genericData[slot] = false;
    setStatus("Imported " + std::to_string(n) + " points into " + traceName(slot), false);
}

void ProfileBuilder::fillGenericSlots() {
    // The combo edits typeIndex only, so the draft's type is brought up to date before the shapes
    // are filled in. Otherwise the draft could still carry the type from an earlier save.
    draft.type = kTypeStored[std::clamp(typeIndex, 0, 2)];
    draft.fillGenericData();
    setStatus("Generic sensitivity/dye shapes filled in (flagged 'generic' in the profile's source).", false);
}

// Copies the widget state into the draft, then builds the document, checks it, writes it and
// rescans the library, in that order. A failed build or write returns early with an error status;
// the draft keeps the copied values, so the user can fix the input and save again.
void ProfileBuilder::saveDatasheetProfile() {
    draft.name = nameBuf;
    draft.manufacturer = manufacturerBuf;
    draft.category = categoryBuf;
    draft.type = kTypeStored[std::clamp(typeIndex, 0, 2)];
    draft.referenceIlluminant = kExposingLights[std::clamp(exposingLightIndex, 0, 5)];
    // A viewing light is stored only for types other than negative, and only if something past the
    // placeholder was chosen. The index survives a change of type: a light picked for a print is
    // ignored while the type is negative, and applies again on switching back.
    draft.viewingIlluminant =
        typeIndex != 0 && viewingLightIndex >= 1 ? kViewingLights[std::min(viewingLightIndex, 3)] : "";
    draft.document = documentBuf;
    draft.year = yearBuf;
    draft.pages = pagesBuf;
    draft.digitizedBy = digitizedByBuf;
    draft.method = "Oxtaline Film Profile Builder (image digitizing)";
    nlohmann::json doc;
    std::string error;
    if (!writeDatasheetProfile(draft, doc, error)) {
        setStatus("Cannot build: " + error, true);
        return;
    }
    // Warnings do not stop the save. The file is still written, and the status then shows their
    // number and the text of the first one.
    const std::vector<std::string> warnings = validateProfile(doc);
    // The file name comes from manufacturer and name alone, so changes to other fields do not
    // affect where the profile lands.
    const std::string path =
        FilmLibrary::instance().userFolder() + "/" + stockFileSlug(draft.manufacturer, draft.name) + ".json";
    if (!writeJsonFile(path, doc, error)) {
        setStatus(error, true);
        return;
    }
    // The rescan has to follow the write, so that the library can pick up the new file.
    rescanLibrary();
    std::string text = "Saved " + path;
    if (!warnings.empty())
        text += "  |  " + std::to_string(warnings.size()) + " warning(s): " + warnings.front();
    setStatus(text, !warnings.empty());
}

// Draws the whole tab anew each frame: profile fields, slots and previews in the left child, the
// graph tools and canvas in the right one. Clicks act on the shared members at once, so later
// widgets in the same frame already see the change.
void ProfileBuilder::tabDatasheet() {
    ImGui::BeginChild("##dsleft", ImVec2(360, 0), ImGuiChildFlags_Border);
    // Leaves 118 pixels beside each field for its label and help marker. The matching pop comes
    // before the slot table.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - 118);
    greyHeading("PROFILE");
    ImGui::InputText("Name", nameBuf, sizeof nameBuf);
    helpMarker("e.g. VISION Color Print Film 2383");
    ImGui::InputText("Manufacturer", manufacturerBuf, sizeof manufacturerBuf);
    ImGui::InputText("Category", categoryBuf, sizeof categoryBuf);
    helpMarker("Groups stocks in the menus, e.g. 'Motion picture print'");
    ImGui::Combo("Type", &typeIndex, kTypeNames, 3);
    ImGui::Checkbox("Black & white (one layer)", &draft.blackAndWhite);
    helpMarker("B&W: only the R slots are used (as the single 'k' layer).");
    ImGui::Combo("Exposing light", &exposingLightIndex, kExposingLights, 6);
    helpMarker("The light the datasheet's exposures assume: daylight stocks D55, tungsten stocks 3200K, print films "
               "the printer light (3200K).");
    if (typeIndex != 0) {
        ImGui::Combo("Viewing light", &viewingLightIndex, kViewingLights, 4);
        helpMarker("D55 ~ xenon projection, D50 for paper / light box.");
    }
    ImGui::Separator();
    greyHeading("SOURCE (provenance)");
    ImGui::InputText("Document", documentBuf, sizeof documentBuf);
    helpMarker("e.g. Kodak publication H-1-2383");
    ImGui::InputText("Year", yearBuf, sizeof yearBuf);
    ImGui::InputText("Pages", pagesBuf, sizeof pagesBuf);
    ImGui::InputText("Digitized by", digitizedByBuf, sizeof digitizedByBuf);
    ImGui::Separator();
    greyHeading("DATA");
    ImGui::Checkbox("Sensitivity is log", &draft.sensitivityIsLog);
    helpMarker("Kodak sheets plot LOG sensitivity. Untick if your values are linear relative sensitivity.");
    ImGui::SameLine();
    ImGui::Checkbox("Dyes normalised", &draft.dyesNormalized);
    ImGui::SliderFloat("Interlayer", &draft.interlayer, 0.0f, 0.8f, "%.2f");
    helpMarker("Model parameter (not in datasheets): DIR-coupler colour saturation. Tune by comparing to reference "
               "material.");
    ImGui::SliderFloat("Masking", &draft.mask, 0.0f, 1.0f, "%.2f");
    ImGui::Separator();
    greyHeading("SLOTS");
    ImGui::PopItemWidth();

    // A '<- trace' click is only noted inside the loop and carried out after the table has ended,
    // so it does not replace a slot's trace while the rows are being drawn.
    bool sendRequested = false;
    if (ImGui::BeginTable("##slots", 4, ImGuiTableFlags_RowBg)) {
        ImGui::TableSetupColumn("slot", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("trace", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("csv", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("clear", ImGuiTableColumnFlags_WidthFixed);
        // Maps the four black and white rows to slots, so row 2 shows slot 9. Colour mode shows
        // slots 0 to 9 directly, which makes slot 10 reachable in black and white only. Ticking
        // the box hides the other slots but does not clear them.
        static const int kBlackAndWhiteSlots[4] = {0, 3, 9, 10};
        const int rowCount = draft.blackAndWhite ? 4 : 10;
        for (int row = 0; row < rowCount; ++row) {
            const int slot = draft.blackAndWhite ? kBlackAndWhiteSlots[row] : row;
            // The rows repeat the same button labels, and ImGui derives a widget's identity from
            // its label, so the slot number is needed to tell them apart.
            ImGui::PushID(slot);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            const char* name = traceName(slot);
            if (draft.blackAndWhite && slot == 0) name = "Sensitivity (k)";
            if (draft.blackAndWhite && slot == 3) name = "Curve (k)";
            const Trace& t = draft.traces[slot];
            if (tracePresent(t))
                ImGui::Text("%s  %d%s", name, static_cast<int>(t.xs.size()), draft.genericData[slot] ? " (generic)" : "");
            else
                ImGui::TextDisabled("%s", name);
            ImGui::TableNextColumn();
            ImGui::BeginDisabled(!traceUsable());
            if (ImGui::SmallButton("<- trace")) {
                traceTargetSlot = slot;
                sendRequested = true;
            }
            ImGui::EndDisabled();
            ImGui::TableNextColumn();
            // The slot is captured by value, so the callback still fills the row that was clicked
            // after the loop has moved on.
            if (ImGui::SmallButton("CSV"))
                openFile("CSV", "csv,txt", [this, slot](const std::string& path) { importSlotCsv(slot, path); });
            ImGui::TableNextColumn();
            if (ImGui::SmallButton("x")) {
                draft.traces[slot].xs.clear();
                draft.traces[slot].ys.clear();
                draft.genericData[slot] = false;
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    if (sendRequested) {
        // Sending ends editing, so a later click on the canvas does not add to or erase from the
        // trace by accident.
        graphTool = GraphTool::None;
        sendTraceToSlot(traceTargetSlot);
    }

    ImGui::Separator();
    if (ImGui::Button("Fill missing spectral data with generic shapes", ImVec2(-1, 0))) fillGenericSlots();
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Lets you build a profile from measured curves alone\n(e.g. from tab 2). Colour rendering "
                          "will be approximate.");
    {
        const float small[2] = {112, 70};
        // The slot layout shows here: 0 to 2 sensitivities, 3 to 5 curves, 6 to 9 dyes. Black and
        // white passes a count of one for the first two plots, which leaves just slots 0 and 3.
        const int senseCount = draft.blackAndWhite ? 1 : 3;
        const Trace* sens[3] = {&draft.traces[0], &draft.traces[1], &draft.traces[2]};
        const Trace* curves[3] = {&draft.traces[3], &draft.traces[4], &draft.traces[5]};
        const Trace* dyes[4] = {&draft.traces[6], &draft.traces[7], &draft.traces[8], &draft.traces[9]};
        const uint32_t rgb[3] = {IM_COL32(230, 80, 80, 255), IM_COL32(80, 210, 90, 255), IM_COL32(90, 140, 240, 255)};
        const uint32_t dyeColours[4] = {IM_COL32(60, 200, 220, 255), IM_COL32(220, 80, 200, 255),
                                        IM_COL32(220, 210, 60, 255), IM_COL32(170, 170, 170, 255)};
        drawCurvePlot("sens", sens, rgb, senseCount, small, true);
        ImGui::SameLine(0, 4);
        drawCurvePlot("curves", curves, rgb, senseCount, small, false);
        ImGui::SameLine(0, 4);
        drawCurvePlot("dyes", dyes, dyeColours, 4, small, true);
    }
    if (ImGui::Button("Save profile", ImVec2(-1, 28))) saveDatasheetProfile();
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##dsright", ImVec2(0, 0), ImGuiChildFlags_Border);
    if (ImGui::Button("Load graph image...")) {
        openFile("Images", imageExtensionList(), [this](const std::string& path) {
            // The trace, axis points and plot area are in pixels of the old page and mean nothing
            // on a new one, so they are reset, but only once the load has succeeded. The typed
            // axis values, log boxes and picked colour stay, which helps when the next page has
            // similar axes.
            if (!loadImage(graph, path, false)) return;
            trace.clear();
            for (bool& placed : axisSet) placed = false;
            plotAreaSet = false;
        });
    }
    helpMarker("Export the datasheet page as PNG at 300-600 dpi (any PDF viewer) or take a screenshot. Curves "
               "extracted as CSV by another tool can be imported with the slot buttons.");
    ImGui::SameLine();
    ImGui::TextDisabled("|  wheel = zoom, right-drag = pan");

    static const char* const kAxisNames[4] = {"X1", "X2", "Y1", "Y2"};
    for (int i = 0; i < 4; ++i) {
        ImGui::PushID(i);
        if (i > 0) ImGui::SameLine(0, 10);
        // Relies on the four Place tools being consecutive in GraphTool, in the order X1, X2, Y1,
        // Y2. drawGraphCanvas reverses the same arithmetic to find the axis index.
        const GraphTool tool = static_cast<GraphTool>(static_cast<int>(GraphTool::PlaceX1) + i);
        std::string label = kAxisNames[i];
        // The star marks an axis point that has not been placed yet.
        if (!axisSet[i]) label += "*";
        toolButton(label.c_str(), graphTool, tool, 34);
        ImGui::SameLine(0, 2);
        ImGui::SetNextItemWidth(62);
        ImGui::InputFloat("##cv", &axisValue[i], 0, 0, "%.4g");
        ImGui::PopID();
    }
    ImGui::Checkbox("log X", &logX);
    ImGui::SameLine();
    ImGui::Checkbox("log Y", &logY);
    helpMarker("Click X1 then a point on the x axis whose value you know (e.g. the 400 nm tick), type its value. "
               "Same for X2, Y1, Y2. log X / log Y only for logarithmically SPACED axes (Kodak's log-sensitivity "
               "axis is linear).");
    toolButton("Plot area", graphTool, GraphTool::PlotArea);
    ImGui::SameLine();
    toolButton("Pick curve colour", graphTool, GraphTool::PickColour);
    ImGui::SameLine();
    ImGui::ColorButton("##pick", ImVec4(curveColour[0], curveColour[1], curveColour[2], 1),
                       ImGuiColorEditFlags_NoTooltip, ImVec2(20, 20));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90);
    ImGui::SliderFloat("tol", &colourTolerance, 0.02f, 0.5f, "%.2f");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(60);
    ImGui::SliderInt("step", &traceStep, 1, 10, "%d");

    ImGui::BeginDisabled(!graph.loaded() || !curveColourPicked);
    if (ImGui::Button("Auto-trace", ImVec2(100, 0))) autoTrace();
    ImGui::EndDisabled();
    ImGui::SameLine();
    toolButton("Add pts", graphTool, GraphTool::AddPoints);
    ImGui::SameLine();
    toolButton("Erase", graphTool, GraphTool::Erase);
    ImGui::SameLine();
    if (ImGui::Button("Clear trace")) trace.clear();

    // Keeps 110 pixels free below the canvas for the data plot and the workflow text.
    drawGraphCanvas(ImGui::GetContentRegionAvail().y - 110);

    const bool calibrated = axisSet[0] && axisSet[1] && axisSet[2] && axisSet[3];
    Trace inData;
    // Converted again each frame from the pixel trace, so correcting an axis value or a log box
    // updates the plot without retracing. The same conversion and tidying as in sendTraceToSlot
    // make this a preview of what a slot would receive.
    if (calibrated) {
        for (const auto& p : trace) {
            inData.xs.push_back(graphToData(p[0], axisPixel[0], axisPixel[1], axisValue[0], axisValue[1], logX));
            inData.ys.push_back(graphToData(p[1], axisPixel[2], axisPixel[3], axisValue[2], axisValue[3], logY));
        }
        tidyTrace(inData);
    }
    const Trace* plotted[1] = {&inData};
    const uint32_t yellow[1] = {IM_COL32(255, 255, 0, 255)};
    const float plotSize[2] = {300, 100};
    drawCurvePlot(calibrated ? "current trace (data units)" : "calibrate X1 X2 Y1 Y2 to see data units", plotted,
                  yellow, 1, plotSize, false);
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::TextWrapped("Workflow: load page image -> set X1/X2/Y1/Y2 on known ticks -> optionally draw the plot area "
                       "-> pick a curve's colour -> Auto-trace -> fix with Add/Erase -> press '<- trace' on the "
                       "matching slot. Repeat per curve.");
    drawStatus();
    ImGui::EndGroup();
    ImGui::EndChild();
}

// Draws the page, applies the active tool to the mouse, then paints the overlays. Input comes
// first, so the overlays already show this frame's change. Axis points, plot area and trace are
// all stored in page pixels, so zooming and panning do not disturb them.
void ProfileBuilder::drawGraphCanvas(float height) {
    const float size[2] = {ImGui::GetContentRegionAvail().x, height};
    const CanvasView view = drawImageCanvas(graph, size, "##graphcv");
    if (!graph.loaded()) return;
    const float mx = view.mouse[0], my = view.mouse[1];
    const bool clicked = view.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    if (clicked) {
        switch (graphTool) {
        case GraphTool::PlaceX1:
        case GraphTool::PlaceX2:
        case GraphTool::PlaceY1:
        case GraphTool::PlaceY2: {
            const int i = static_cast<int>(graphTool) - static_cast<int>(GraphTool::PlaceX1);
            // An X point keeps only the column and a Y point only the row, so the click need not
            // lie exactly on the axis line.
            axisPixel[i] = i < 2 ? mx : my;
            axisSet[i] = true;
            graphTool = GraphTool::None;
            break;
        }
        case GraphTool::PickColour:
            pickCurveColour(mx, my);
            graphTool = GraphTool::None;
            break;
        // Unlike the axis and colour tools, this one stays on after a click, so several points can
        // be added in a row.
        case GraphTool::AddPoints: trace.push_back({mx, my}); break;
        case GraphTool::PlotArea:
            // Both corners start at the click, and the drag code below then moves the second one.
            plotArea[0] = plotArea[2] = mx;
            plotArea[1] = plotArea[3] = my;
            plotAreaSet = plotAreaDragging = true;
            break;
        default: break;
        }
    }
    if (graphTool == GraphTool::Erase && view.hovered && ImGui::IsMouseDown(ImGuiMouseButton_Left) && view.scale > 0) {
        // The eraser keeps a radius of 6 screen pixels at any zoom: 3 page pixels at scale 2, 12
        // at scale 0.5. It works while the button is held, so points can be wiped away in one
        // stroke.
        const float radius = 6.0f / view.scale;
        trace.erase(std::remove_if(trace.begin(), trace.end(),
                                   [&](const std::array<float, 2>& p) {
                                       return std::hypot(p[0] - mx, p[1] - my) < radius;
                                   }),
                    trace.end());
    }
    // Not tied to the mouse being over the canvas, so a drag that leaves it still follows the
    // mouse and still ends on release.
    if (plotAreaDragging) {
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            plotArea[2] = mx;
            plotArea[3] = my;
        } else {
            plotAreaDragging = false;
            if (graphTool == GraphTool::PlotArea) graphTool = GraphTool::None;
        }
    }
    // Added points land at the end of the list, but the overlay joins neighbours in list order, so
    // the trace is put back in x order. The stable sort keeps points with equal x in the order
    // they were added.
    if (graphTool == GraphTool::AddPoints || graphTool == GraphTool::Erase)
        std::stable_sort(trace.begin(), trace.end(),
                         [](const std::array<float, 2>& a, const std::array<float, 2>& b) { return a[0] < b[0]; });

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c0(view.origin[0], view.origin[1]);
    const ImVec2 c1(c0.x + view.size[0], c0.y + view.size[1]);
    // Turns page pixels into screen pixels: with origin 100, offset 20 and scale 2, page x = 50
    // lands at screen x = 220.
    auto screen = [&](float x, float y) {
        return ImVec2(c0.x + view.offset[0] + view.scale * x, c0.y + view.offset[1] + view.scale * y);
    };
    // Zoomed or panned overlays can reach past the canvas, and the clip keeps them off the widgets
    // around it. It must be popped before the function ends.
    dl->PushClipRect(c0, c1, true);
    if (plotAreaSet) {
        dl->AddRect(screen(std::min(plotArea[0], plotArea[2]), std::min(plotArea[1], plotArea[3])),
                    screen(std::max(plotArea[0], plotArea[2]), std::max(plotArea[1], plotArea[3])),
                    IM_COL32(255, 200, 0, 200), 0.0f, 0, 1.5f);
    }
    const float pageTop = c0.y + view.offset[1], pageLeft = c0.x + view.offset[0];
    const float pageW = graph.width * view.scale, pageH = graph.height * view.scale;
    static const char* const kAxisNames[4] = {"X1", "X2", "Y1", "Y2"};
    for (int i = 0; i < 2; ++i) {
        if (!axisSet[i]) continue;
        const float sx = screen(axisPixel[i], 0).x;
        dl->AddLine(ImVec2(sx, pageTop), ImVec2(sx, pageTop + pageH), IM_COL32(255, 80, 200, 230));
        // The max keeps the label inside the canvas when the top of the page is panned out of
        // view. The Y labels do the same at the left edge.
        dl->AddText(ImVec2(sx + 3, std::max(c0.y, pageTop) + 3), IM_COL32(255, 80, 200, 230), kAxisNames[i]);
    }
    for (int i = 2; i < 4; ++i) {
        if (!axisSet[i]) continue;
        const float sy = screen(0, axisPixel[i]).y;
        dl->AddLine(ImVec2(pageLeft, sy), ImVec2(pageLeft + pageW, sy), IM_COL32(80, 220, 255, 230));
        dl->AddText(ImVec2(std::max(c0.x, pageLeft) + 3, sy - 15), IM_COL32(80, 220, 255, 230), kAxisNames[i]);
    }
    for (size_t i = 0; i < trace.size(); ++i) {
        const ImVec2 p = screen(trace[i][0], trace[i][1]);
        if (i > 0) dl->AddLine(screen(trace[i - 1][0], trace[i - 1][1]), p, IM_COL32(255, 255, 0, 120));
        dl->AddCircleFilled(p, 2.5f, IM_COL32(255, 255, 0, 230));
    }
    dl->PopClipRect();
    // Shows the axis values under the mouse once all four points are placed, which lets the user
    // check the calibration against a known tick before tracing.
    if (view.hovered && axisSet[0] && axisSet[1] && axisSet[2] && axisSet[3]) {
        const float dx = graphToData(mx, axisPixel[0], axisPixel[1], axisValue[0], axisValue[1], logX);
        const float dy = graphToData(my, axisPixel[2], axisPixel[3], axisValue[2], axisValue[3], logY);
        ImGui::SetTooltip("x %.4g   y %.4g", static_cast<double>(dx), static_cast<double>(dy));
    }
}
