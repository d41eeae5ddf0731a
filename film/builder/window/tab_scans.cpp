// The curves from scans tab: grey-card brackets at known exposure offsets or
// one step-wedge scan, measured into density against log exposure, sent to
// the datasheet tab's curve slots or exported as three CSV files.
#include <algorithm>
#include <cmath>

#include "film/builder/profile_writers.h"
#include "film/builder/window/profile_builder.h"
#include "grade/image_paths.h"
#include "imgui.h"

// Lets the user mark areas on film scans by dragging and turns the marked areas into three density
// curves. tabScans draws the controls each frame and then calls drawScanCanvas, which stores the
// dragged rectangles and the step line that measureScans later reads. measureScans fills `samples`
// and builds `scanCurves` from them. sendCurvesToDatasheet and exportScanCurves read `scanCurves`
// without measuring again, so marks or settings changed after the last measurement have no effect
// on what they deliver.
std::string scanCurveBase(const std::string& path) {
    // The match is case-sensitive and needs at least one character before the extension:
    // "out/curves.csv" gives "out/curves", while "curves.CSV" and a bare ".csv" come back whole.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".csv") == 0) return path.substr(0, path.size() - 4);
    return path;
}

void ProfileBuilder::addScans(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        ScanEntry entry;
        // A file that does not load is skipped, and the rest of the selection is still added.
        if (!loadImage(entry.image, path, true)) continue;
        // Loading only ever ticks the setting. It is shared by all scans and the wedge, so one
        // linear file switches the decoding of every scan until the user unticks it.
        if (entry.image.linear) scanIsLinear = true;
        scans.push_back(std::move(entry));
    }
    // Selects the first scan only when nothing was selected, so adding more files does not move
    // the user's selection.
    if (selectedScan == -1 && !scans.empty()) selectedScan = 0;
}

void ProfileBuilder::removeScan(int index) {
    if (index < 0 || index >= static_cast<int>(scans.size())) return;
    releaseImage(scans[index].image);
    scans.erase(scans.begin() + index);
    // Keeps the index inside the shortened list. Removing the only scan gives min(0, -1) = -1, the
    // "nothing selected" value that addScans looks for.
    selectedScan = std::min(selectedScan, static_cast<int>(scans.size()) - 1);
}

// Both methods reduce to the same step: average a box, compare it with a reference and add one
// sample at a known log exposure. A scan that lacks a mark is left out and the others are still
// measured, so the status can report a point count and a problem together. `error` holds one
// message, the last one set.
void ProfileBuilder::measureScans() {
    samples.clear();
    std::string error;
    auto white = [&](const ScanEntry& s) -> std::array<float, 3> {
        // With reference mode 1 the scan's own values are measured against full white and no clear
        // area is needed. Otherwise the clear area is read with the same linear setting as the
        // patch, so that both sides of the ratio are on one scale.
        if (referenceMode == 1) return {1, 1, 1};
        return sampleImageBox(s.image, s.clearRect[0], s.clearRect[1], s.clearRect[2], s.clearRect[3], scanIsLinear);
    };
    auto addSample = [&](float logE, const std::array<float, 3>& grey, const std::array<float, 3>& ref) {
        DensitySample sample;
        sample.logE = logE;
        float d[3];
        densityFromRatio(grey.data(), ref.data(), d);
        sample.r = d[0];
        sample.g = d[1];
        sample.b = d[2];
        samples.push_back(sample);
    };
    if (scanMethod == 0) {
        for (const ScanEntry& s : scans) {
            if (!s.hasPatch) {
                error = "every scan needs a grey patch";
                continue;
            }
            // Without this check white() would sample a clear rectangle that nobody has drawn.
            if (referenceMode == 0 && !s.hasClearArea) {
                error = "clear area missing";
                continue;
            }
            const auto grey =
                sampleImageBox(s.image, s.patchRect[0], s.patchRect[1], s.patchRect[2], s.patchRect[3], scanIsLinear);
            // One EV is a factor of two in exposure, and log10(2) is 0.30103, so a frame at +2 EV
            // lands at log E 0.602 and one at -1 EV at -0.301. Each bracket is compared with the
            // clear area of its own scan, not with a common one.
            addSample(s.ev * 0.30103f, grey, white(s));
        }
    } else if (wedge.image.loaded() && stepLineSet) {
        if (referenceMode == 0 && !wedge.hasClearArea) {
            error = "clear area missing";
        } else {
            // All steps lie in one image, so the reference is sampled once, before the loop.
            const auto ref = white(wedge);
            for (int i = 0; i < wedgeSteps; ++i) {
                // Spaces the box centres evenly with the first and last exactly on the ends of the
                // line: with 21 steps and x running from 100 to 500, step i = 5 has t = 0.25 and
                // cx = 200. The test for fewer than two steps avoids a division by zero.
                const float t = wedgeSteps < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(wedgeSteps - 1);
                const float cx = stepLine[0] + t * (stepLine[2] - stepLine[0]);
                const float cy = stepLine[1] + t * (stepLine[3] - stepLine[1]);
                const auto grey =
                    sampleImageBox(wedge.image, cx - sampleBox, cy - sampleBox, cx + sampleBox, cy + sampleBox,
                                   scanIsLinear);
                // A denser tablet step passes less light, so log E falls as the density rises, and
                // j counts steps upward from the lightest one at log E 0. With 21 steps of 0.15
                // and the densest first, i = 0 gives j = 20 and log E -3.0, and i = 20 gives log E
                // 0. Only differences in log E are known here; the zero point is arbitrary.
                const int j = firstStepDensest ? wedgeSteps - 1 - i : i;
                addSample(-static_cast<float>(j) * densityPerStep, grey, ref);
            }
        }
    } else {
        error = "load a wedge scan and drag the step line";
    }
    // The curve builder is given a copy to consume, so `samples` keeps the measured order for the
    // table and the point count below.
    std::vector<DensitySample> copy = samples;
    curvesFromSamples(std::move(copy), scanCurves);
    const std::string text = "Measured " + std::to_string(samples.size()) + " points";
    if (error.empty()) setStatus(text, false);
    else setStatus(text + " - " + error, true);
}

// Overwrites the draft's curve slots and marks them as no longer generic. Nothing is saved here;
// the user finishes the profile on the other tab.
void ProfileBuilder::sendCurvesToDatasheet() {
    if (draft.blackAndWhite) {
        Trace mean;
        const Trace& r = scanCurves[0];
        for (size_t i = 0; i < r.xs.size(); ++i) {
            // Points are paired by index and take their x from the red curve. Where green or blue
            // is shorter, red stands in for it: red 0.6, green 0.9 and no blue give (0.6 + 0.9 +
            // 0.6) / 3 = 0.7.
            const float g = i < scanCurves[1].ys.size() ? scanCurves[1].ys[i] : r.ys[i];
            const float b = i < scanCurves[2].ys.size() ? scanCurves[2].ys[i] : r.ys[i];
            mean.xs.push_back(r.xs[i]);
            mean.ys.push_back((r.ys[i] + g + b) / 3.0f);
        }
        // A black-and-white draft gets the mean in the red slot alone; the green and blue slots
        // keep what they held.
        draft.traces[CurveR] = std::move(mean);
        draft.genericData[CurveR] = false;
    } else {
        // The slots are addressed as CurveR + c, so the green and blue slots must directly follow
        // the red one, in the order of `scanCurves`.
        for (int c = 0; c < 3; ++c) {
            draft.traces[CurveR + c] = scanCurves[c];
            draft.genericData[CurveR + c] = false;
        }
    }
    // A method text that is already there is kept.
    if (draft.method.empty()) draft.method = "curves measured from scans";
    setStatus("Curves sent to tab 1. Add sensitivity/dyes there (or fill generic) and save.", false);
}

void ProfileBuilder::exportScanCurves(const std::string& path) {
    const std::string base = scanCurveBase(path);
    static const char* const kSuffix[3] = {"_r", "_g", "_b"};
    std::string lastError;
    // All three files are tried even when one fails, so a failure can leave some of them written.
    // The status then shows the last error instead of the success text.
    for (int c = 0; c < 3; ++c) {
        std::string error;
        if (!writeCurveCsv(base + kSuffix[c] + ".csv", scanCurves[c], error)) lastError = error;
    }
    if (lastError.empty()) setStatus("Wrote " + base + "_r/_g/_b.csv", false);
    else setStatus(lastError, true);
}

void ProfileBuilder::tabScans() {
    ImGui::BeginChild("##scleft", ImVec2(360, 0), ImGuiChildFlags_Border);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - 130);
    ImGui::TextWrapped("Measure characteristic curves from your own scans. Scan the developed film as a plain "
                       "transmission scan (NOT inverted by the scanner software, no auto exposure/colour).");
    ImGui::Separator();
    ImGui::RadioButton("Exposure brackets", &scanMethod, 0);
    ImGui::SameLine();
    ImGui::RadioButton("Step wedge", &scanMethod, 1);
    helpMarker("Brackets: frames of a grey card shot at known EV offsets.\nStep wedge: one scan of a film "
               "contact-exposed through a calibrated step tablet (e.g. 21 steps, 0.15 density each).");
    ImGui::Checkbox("Scan is linear (raw)", &scanIsLinear);
    helpMarker("Tick for linear scanner output (e.g. VueScan raw / DNG). Otherwise the scan is treated as "
               "sRGB-encoded.");
    static const char* const kReference[2] = {"Clear area / light source (drag it)", "White = 1.0"};
    ImGui::Combo("Reference (100%)", &referenceMode, kReference, 2);
    ImGui::Separator();

    if (scanMethod == 1) {
        if (ImGui::Button("Load wedge scan...")) {
            openFile("Images", allImageExtensionList(), [this](const std::string& path) {
                // A linear wedge ticks the shared setting, as addScans does. The step line is
                // dropped after every attempt, successful or not, because its coordinates belong
                // to the image it was drawn on; measuring then waits for a new drag.
                if (loadImage(wedge.image, path, true) && wedge.image.linear) scanIsLinear = true;
                stepLineSet = false;
            });
        }
        // A slider's limits do not bind a value typed into it with Ctrl+click, so the code that
        // spaces the steps still has to cope with fewer than two.
        ImGui::SliderInt("Steps", &wedgeSteps, 2, 41, "%d");
        ImGui::InputFloat("Density / step", &densityPerStep, 0.01f, 0.05f, "%.3f");
        ImGui::Checkbox("First step is densest", &firstStepDensest);
        ImGui::SliderFloat("Sample box (px)", &sampleBox, 2.0f, 40.0f, "%.0f");
    } else {
        if (ImGui::Button("Add scans..."))
            openFiles("Images", allImageExtensionList(),
                      [this](const std::vector<std::string>& paths) { addScans(paths); });
        for (int i = 0; i < static_cast<int>(scans.size()); ++i) {
            // The "EV" and "x" labels repeat on every row; the row index keeps their ImGui ids
            // apart.
            ImGui::PushID(i);
            ScanEntry& s = scans[i];
            std::string label = fileStem(s.image.path);
            if (!s.hasPatch) label += "  (no patch)";
            if (ImGui::Selectable(label.c_str(), selectedScan == i, 0, ImVec2(200, 0))) selectedScan = i;
            ImGui::SameLine(210);
            ImGui::SetNextItemWidth(70);
            ImGui::InputFloat("EV", &s.ev, 0.5f, 1.0f, "%+.1f");
            ImGui::SameLine();
            const bool remove = ImGui::SmallButton("x");
            // The id is popped before the removal, so that leaving the loop early keeps ImGui's id
            // stack balanced.
            ImGui::PopID();
            if (remove) {
                removeScan(i);
                // After the erase `s` no longer refers to this row and the later rows have moved
                // down, so the loop stops and the list is drawn in full on the next frame.
                break;
            }
        }
    }

    ImGui::Separator();
    ImGui::TextDisabled("Drag on the image to set:");
    ImGui::RadioButton(scanMethod == 1 ? "Step line (first -> last)" : "Grey patch", &dragTarget, 0);
    ImGui::SameLine();
    ImGui::BeginDisabled(referenceMode == 1);
    ImGui::RadioButton("Clear area", &dragTarget, 1);
    ImGui::EndDisabled();
    if (scanMethod == 0 && selectedScan >= 0 && selectedScan < static_cast<int>(scans.size())) {
        if (ImGui::Button("Copy patch/clear area to all scans", ImVec2(-1, 0))) {
            // Gathers the marks alone in a fresh entry, so the image is not copied and the loop
            // below does not copy a rectangle onto itself when it reaches the selected scan. The
            // flags travel too: copying from a scan without a patch removes the patch from all the
            // others. Rectangles are copied as plain image coordinates, without scaling to another
            // scan's size.
            const ScanEntry from = [&] {
                ScanEntry marks;
                const ScanEntry& s = scans[selectedScan];
                marks.hasPatch = s.hasPatch;
                marks.hasClearArea = s.hasClearArea;
                std::copy(s.patchRect, s.patchRect + 4, marks.patchRect);
                std::copy(s.clearRect, s.clearRect + 4, marks.clearRect);
                return marks;
            }();
            for (ScanEntry& s : scans) {
                s.hasPatch = from.hasPatch;
                s.hasClearArea = from.hasClearArea;
                std::copy(from.patchRect, from.patchRect + 4, s.patchRect);
                std::copy(from.clearRect, from.clearRect + 4, s.clearRect);
            }
        }
    }
    ImGui::Separator();
    // Measuring happens before the plot and the table are drawn, so both show the new result in
    // the same frame.
    if (ImGui::Button("Measure", ImVec2(-1, 28))) measureScans();
    {
        const Trace* curves[3] = {&scanCurves[0], &scanCurves[1], &scanCurves[2]};
        const uint32_t rgb[3] = {IM_COL32(230, 80, 80, 255), IM_COL32(80, 210, 90, 255), IM_COL32(90, 140, 240, 255)};
        const float size[2] = {344, 120};
        drawCurvePlot("density vs log E", curves, rgb, 3, size, false);
    }
    if (!samples.empty()) {
        // EndTable may only be called when BeginTable returned true, whereas EndChild has to be
        // called whatever BeginChild returned.
        if (ImGui::BeginTable("##pts", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY, ImVec2(0, 110))) {
            ImGui::TableSetupColumn("log E");
            ImGui::TableSetupColumn("D red");
            ImGui::TableSetupColumn("D green");
            ImGui::TableSetupColumn("D blue");
            ImGui::TableHeadersRow();
            for (const DensitySample& s : samples) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::Text("%.2f", static_cast<double>(s.logE));
                ImGui::TableNextColumn();
                ImGui::Text("%.3f", static_cast<double>(s.r));
                ImGui::TableNextColumn();
                ImGui::Text("%.3f", static_cast<double>(s.g));
                ImGui::TableNextColumn();
                ImGui::Text("%.3f", static_cast<double>(s.b));
            }
            ImGui::EndTable();
        }
        if (ImGui::Button("Send curves to tab 1 (Curve R/G/B)", ImVec2(-1, 0))) sendCurvesToDatasheet();
        if (ImGui::Button("Export CSV (R,G,B)...", ImVec2(-1, 0)))
            saveFile("CSV", "csv", "curves.csv", [this](const std::string& path) { exportScanCurves(path); });
    }
    drawStatus();
    ImGui::PopItemWidth();
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##scright", ImVec2(0, 0), ImGuiChildFlags_Border);
    drawScanCanvas();
    ImGui::EndChild();
}

// Draws the wedge or the selected scan, turns a mouse drag into marks and paints the marks over
// the image. Marks are kept in image coordinates, so they stay on the same picture detail when the
// view's scale or offset changes.
void ProfileBuilder::drawScanCanvas() {
    const bool wedgeShown = scanMethod == 1;
    ScanEntry* shown = nullptr;
    if (wedgeShown) shown = &wedge;
    else if (selectedScan >= 0 && selectedScan < static_cast<int>(scans.size())) shown = &scans[selectedScan];
    // Stands in when no scan is selected, so that the canvas is still drawn.
    BuilderImage empty;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float size[2] = {avail.x, avail.y};
    const CanvasView view = drawImageCanvas(shown ? shown->image : empty, size, "##scancv");
    if (!shown || !shown->image.loaded()) {
        // Ends a drag whose image has gone; otherwise it would carry on, from its old start point,
        // on the next image shown.
        dragging = false;
        return;
    }
    const float mx = view.mouse[0], my = view.mouse[1];
    // A drag has to start over the canvas, but the code below follows it until the button is
    // released, even when the pointer leaves the canvas.
    if (view.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        dragging = true;
        dragStart[0] = mx;
        dragStart[1] = my;
    }
    if (dragging) {
        // The corners are stored as start and current point, unsorted. The step line needs that
        // order, because its start is step 1; rectangles may therefore have their second corner
        // above or to the left of the first.
        const float rect[4] = {dragStart[0], dragStart[1], mx, my};
        if (wedgeShown && dragTarget == 0) {
            std::copy(rect, rect + 4, stepLine);
            stepLineSet = true;
        } else if (dragTarget == 1) {
            std::copy(rect, rect + 4, shown->clearRect);
            shown->hasClearArea = true;
        } else {
            std::copy(rect, rect + 4, shown->patchRect);
            shown->hasPatch = true;
        }
        // Tested after the mark is stored, so the position in the frame of the release still
        // counts.
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) dragging = false;
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c0(view.origin[0], view.origin[1]);
    const ImVec2 c1(c0.x + view.size[0], c0.y + view.size[1]);
    // Maps image coordinates to the screen: with the canvas at x = 380, an offset of 20 and a
    // scale of 0.5, image x = 100 is drawn at 450.
    auto screen = [&](float x, float y) {
        return ImVec2(c0.x + view.offset[0] + view.scale * x, c0.y + view.offset[1] + view.scale * y);
    };
    auto box = [&](const float r[4], ImU32 colour, float thickness) {
        // Sorts the corners for drawing, since a drag may run in any direction.
        dl->AddRect(screen(std::min(r[0], r[2]), std::min(r[1], r[3])), screen(std::max(r[0], r[2]), std::max(r[1], r[3])),
                    colour, 0.0f, 0, thickness);
    };
    dl->PushClipRect(c0, c1, true);
    if (!wedgeShown && shown->hasPatch) box(shown->patchRect, IM_COL32(255, 220, 0, 255), 2);
    if (shown->hasClearArea) {
        box(shown->clearRect, IM_COL32(0, 220, 255, 255), 2);
        dl->AddText(screen(shown->clearRect[0], shown->clearRect[1]), IM_COL32(0, 220, 255, 255), " clear");
    }
    if (wedgeShown && stepLineSet) {
        dl->AddLine(screen(stepLine[0], stepLine[1]), screen(stepLine[2], stepLine[3]), IM_COL32(255, 220, 0, 160), 1);
        for (int i = 0; i < wedgeSteps; ++i) {
            // The same spacing as in measureScans, so the squares show exactly the areas that will
            // be sampled. Change both together.
            const float t = wedgeSteps < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(wedgeSteps - 1);
            const float cx = stepLine[0] + t * (stepLine[2] - stepLine[0]);
            const float cy = stepLine[1] + t * (stepLine[3] - stepLine[1]);
            const float r[4] = {cx - sampleBox, cy - sampleBox, cx + sampleBox, cy + sampleBox};
            box(r, IM_COL32(255, 220, 0, 255), 1);
            // Numbering the two ends shows which way the line runs, which decides how "First step
            // is densest" applies.
            if (i == 0 || i == wedgeSteps - 1) {
                const std::string number = std::to_string(i + 1);
                dl->AddText(screen(r[2], r[1]), IM_COL32(255, 220, 0, 255), number.c_str());
            }
        }
    }
    dl->PopClipRect();
}
