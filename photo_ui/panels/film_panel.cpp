/*
 * Draws the film controls and writes them into the grade's FilmSettings. The panel runs the main
 * switch, the two preset combos, the spectral section and then the parametric stages, and passes
 * up whether something changed. The spectral section works on the shared FilmLibrary, where the
 * grade refers to stocks by id, while the preset combos use table indices. File export, import and
 * the profile builder are reached through callbacks in the panel state.
 */
#include "photo_ui/panels/film_panel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "film/film_library.h"
#include "imgui.h"
#include "photo_ui/panels/film_presets.h"
#include "photo_ui/panels/panel_widgets.h"

namespace {

// Measured from the current ImGui window on each call, so it follows a resized panel.
float fullWidth() { return ImGui::GetWindowWidth() - 2.0f * panelMargin(); }
void down(float pixels) { ImGui::Dummy(ImVec2(0, pixels)); }

void caption(const char* text) {
    down(6);
    ImGui::SetCursorPosX(panelMargin());
    ImGui::TextColored(grey(141), "%s", text);
    down(2);
}

std::string printf1(const char* format, float v) {
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<double>(v));
    return text;
}

// The value is passed on as a double, so the format needs one floating-point placeholder, as in
// "%+.2f EV".
bool filmSlider(const char* label, const char* id, const char* format, float* v, float min, float max) {
    return sliderRow(label, id, printf1(format, *v), v, min, max);
}

// A full-width on/off capsButton: green when on.
bool onOffButton(const char* label, bool on, float height, ImVec4 hover) {
    // Reports the press without touching the flag; the caller flips it. The hover colour serves
    // for the pressed state too, so the button does not change colour again while it is held.
    ImGui::SetCursorPosX(panelMargin());
    ImGui::PushStyleColor(ImGuiCol_Button, on ? rgb8(38, 158, 70) : grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hover);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, hover);
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    const bool pressed = capsButton(label, ImVec2(fullWidth(), height));
    ImGui::PopStyleColor(4);
    return pressed;
}

bool sectionButton(const char* label, bool on) { return onOffButton(label, on, 20, grey(57)); }

// A pair of dark buttons side by side, each half the width less 2 pixels.
void darkButtonPair(const char* left, const char* right, float height, bool& leftPressed, bool& rightPressed,
                    bool* rightHovered = nullptr) {
    // The 4 pixels taken off are the gap pushed as ItemSpacing below: a content width of 304 gives
    // 150 + 4 + 150.
    const float w = (fullWidth() - 4.0f) / 2.0f;
    ImGui::SetCursorPosX(panelMargin());
    ImGui::PushStyleColor(ImGuiCol_Button, grey(38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(57));
    ImGui::PushStyleColor(ImGuiCol_Text, grey(198));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    leftPressed = capsButton(left, ImVec2(w, height));
    ImGui::SameLine();
    rightPressed = capsButton(right, ImVec2(w, height));
    // IsItemHovered refers to the last item, so it has to follow the right button directly.
    if (rightHovered) *rightHovered = ImGui::IsItemHovered();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
}

void separatorTitle(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, grey(120));
    ImGui::SeparatorText(text);
    ImGui::PopStyleColor();
}

// Works on the whole grade, because applying a preset takes the grade and not just its film
// record. The preview reads "None" while film is off, the preset's name for an index inside the
// table, and "Custom" for film that is on without a known preset.
bool cameraStockCombo(GradeState& grade) {
    FilmSettings& film = grade.film;
    const bool known = film.presetIdx >= 0 && film.presetIdx < kCameraStockCount;
    const char* preview = !film.enabled ? "None" : known ? cameraStockPresets[film.presetIdx].name : "Custom";
    bool changed = false;
    ImGui::SetCursorPosX(panelMargin());
    ImGui::SetNextItemWidth(fullWidth());
    pushComboStyle();
    if (ImGui::BeginCombo("##filmstock", preview, ImGuiComboFlags_HeightLarge)) {
        if (ImGui::Selectable("None (film off)", !film.enabled)) {
            // "None" clears the same flag as the panel's main switch, so it turns off the film
            // emulation as a whole and not just the stock.
            film.enabled = false;
            film.presetIdx = -1;
            changed = true;
        }
        const char* category = nullptr;
        for (int i = 0; i < kCameraStockCount; ++i) {
            const CameraStockPreset& p = cameraStockPresets[i];
            // A title appears where the category differs from the previous row's, so presets of
            // one category must stand together in the table or the title repeats. The texts are
            // compared, since equal texts may have different addresses.
            if (!category || std::string(category) != p.category) separatorTitle(p.category);
            category = p.category;
            char label[96];
            // The index after ## keeps two rows apart even if their names are equal.
            std::snprintf(label, sizeof label, "  %s##fs%d", p.name, i);
            const bool selected = film.enabled && film.presetIdx == i;
            if (ImGui::Selectable(label, selected)) {
                applyCameraStockPreset(grade, i);
                changed = true;
            }
            if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    // Popped outside the if because the style was pushed before BeginCombo, which returns false
    // while the list is closed.
    ImGui::PopStyleColor(6);
    ImGui::PopStyleVar(2);
    return changed;
}

// An index outside the table, -1 included, previews as "None". Choices go through setPrintStock
// instead of writing the index here.
bool printStockCombo(FilmSettings& film) {
    const bool known = film.printStockIdx >= 0 && film.printStockIdx < kPrintStockCount;
    const char* none = "None (scan / neutral print)";
    bool changed = false;
    ImGui::SetCursorPosX(panelMargin());
    ImGui::SetNextItemWidth(fullWidth());
    pushComboStyle();
    if (ImGui::BeginCombo("##printstock", known ? printStockPresets[film.printStockIdx].name : none,
                          ImGuiComboFlags_HeightLarge)) {
        if (ImGui::Selectable(none, film.printStockIdx < 0)) {
            setPrintStock(film, -1);
            changed = true;
        }
        for (int i = 0; i < kPrintStockCount; ++i) {
            if (i == 0) separatorTitle("Motion picture print");
            // The table's order carries the grouping: entries before kFirstPaperStock appear under
            // the motion picture title and the rest under this one.
            if (i == kFirstPaperStock) separatorTitle("Photographic paper / B&W");
            char label[96];
            std::snprintf(label, sizeof label, "  %s##ps%d", printStockPresets[i].name, i);
            if (ImGui::Selectable(label, film.printStockIdx == i)) {
                setPrintStock(film, i);
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    ImGui::PopStyleColor(6);
    ImGui::PopStyleVar(2);
    return changed;
}

// A stage's caption and switch; true when the switch flipped.
bool stageSwitch(const char* captionText, const char* onLabel, const char* offLabel, bool& enabled) {
    caption(captionText);
    // The flag flips after the button is drawn, so its text and colour follow on the next frame,
    // while the caller's test of the flag shows or hides the sliders in this one.
    const bool flipped = sectionButton(enabled ? onLabel : offLabel, enabled);
    if (flipped) enabled = !enabled;
    down(4);
    return flipped;
}

// A stage that is off hides its sliders but keeps its values, so switching it on again brings back
// the earlier setting.
bool parametricStages(GradePanelState& state, FilmSettings& film) {
    bool changed = stageSwitch("TONE", "Tone ON##ton", "Tone OFF##ton", film.tone.enabled);
    if (film.tone.enabled) {
        changed |= filmSlider("EXPOSURE", "##fmexp", "%.2f", &film.tone.exposure, 0.5f, 2);
        changed |= filmSlider("TOE", "##fmtoe", "%.2f", &film.tone.toe, 0.3f, 2);
        changed |= filmSlider("SHOULDER", "##fmsh", "%.2f", &film.tone.shoulder, 0.5f, 2.5f);
    }
    FilmHalation& hal = film.halation;
    changed |= stageSwitch("HALATION", "Halation ON##hon", "Halation OFF##hon", hal.enabled);
    if (hal.enabled) {
        changed |= filmSlider("INTENSITY", "##fmhi", "%.2f", &hal.intensity, 0, 1);
        changed |= filmSlider("RADIUS", "##fmhr", "%.1f", &hal.radius, 1, 24);
        changed |= filmSlider("RED BIAS", "##fmhR", "%.2f", &hal.r, 0, 2);
        changed |= filmSlider("GREEN BIAS", "##fmhG", "%.2f", &hal.g, 0, 2);
        changed |= filmSlider("BLUE BIAS", "##fmhB", "%.2f", &hal.b, 0, 2);
    }
    FilmPrint& print = film.print;
    changed |= stageSwitch("PRINT EMULATION", "Print ON##pon", "Print OFF##pon", print.enabled);
    if (print.enabled) {
        changed |= filmSlider("CONTRAST", "##fmpc", "%.2f", &print.contrast, 0.5f, 2);
        changed |= filmSlider("FADE / DMIN", "##fmpf", "%.3f", &print.fade, 0, 0.12f);
        changed |= filmSlider("PRINT GAMMA", "##fmpg", "%.2f", &print.gamma, 0.7f, 1.5f);
        changed |= filmSlider("PRINT SATURATION", "##fmps", "%.2f", &print.saturation, 0, 1.6f);
    }
    down(4);
    // Preset files go through the App's dialogs; neither is a change of the panel.
    bool exportPressed = false, importPressed = false;
    darkButtonPair("EXPORT .filmpreset##fex", "IMPORT .filmpreset##fim", 22, exportPressed, importPressed);
    // A callback that is not set makes the press do nothing.
    if (exportPressed && state.exportFilmPreset) state.exportFilmPreset();
    if (importPressed && state.importFilmPreset) state.importFilmPreset();
    down(4);
    if (wideButton("RESET FILM##filmrst")) {
        // Replaces the whole record, including the stock choices and the spectral settings, not
        // just the stages drawn above.
        film = FilmSettings();
        changed = true;
    }
    return changed;
}

}  // namespace

// Leaves six colours and two style variables on ImGui's stacks. Each caller has to pop exactly
// that many after its combo, whether the list was open or not; a change of the counts here must be
// carried to all of them.
void pushComboStyle() {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, rgb8(38, 38, 38));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, rgb8(57, 57, 57));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, rgb8(28, 28, 28));
    ImGui::PushStyleColor(ImGuiCol_Header, rgb8(57, 57, 57));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, rgb8(70, 70, 70));
    ImGui::PushStyleColor(ImGuiCol_Text, rgb8(214, 214, 214));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
}

// The manufacturer is put in front unless it is empty or "Synthetic": a manufacturer "Lab" with a
// name "200" gives "Lab 200".
std::string filmStockLabel(const FilmStock& stock) {
    if (stock.manufacturer.empty() || stock.manufacturer == "Synthetic") return stock.name;
    return stock.manufacturer + " " + stock.name;
}

bool drawFilmEmulationPanel(GradePanelState& state, GradeState& grade) {
    if (!panelHeader("FILM EMULATION", false)) return false;
    startPanelBody();
    FilmSettings& film = grade.film;
    bool changed = false;
    // With three hashes ImGui takes the id from the ### part alone, so the button keeps its
    // identity while its text changes between the two states.
    if (onOffButton(film.enabled ? "ENABLED###feon" : "DISABLED###feon", film.enabled, 26, rgb8(70, 180, 90))) {
        film.enabled = !film.enabled;
        changed = true;
    }
    caption("CAMERA STOCK");
    changed |= cameraStockCombo(grade);
    // Checked after the combo, so the line already describes a preset picked in this call. The
    // range test protects the table access for film without a preset.
    if (film.enabled && film.presetIdx >= 0 && film.presetIdx < kCameraStockCount) {
        const CameraStockPreset& p = cameraStockPresets[film.presetIdx];
        ImGui::SetCursorPosX(panelMargin());
        ImGui::TextColored(grey(90), "%s  |  grain %.0f um", p.category, static_cast<double>(p.grainUM));
    }
    caption("PRINT STOCK");
    changed |= printStockCombo(film);
    // Drawn even while film is off. It must come before the next test, because switching the
    // spectral simulation on also enables film and the stages then appear in the same call.
    changed |= drawSpectralProfilesSection(state, grade);
    if (film.enabled) changed |= parametricStages(state, film);
    panelSeparator();
    return changed;
}

// Runs from the switch to the capture stock, whose type and layer count decide which controls
// follow, and ends with the library buttons. Returns true for a rescan as well as for an edited
// setting.
bool drawSpectralProfilesSection(GradePanelState& state, GradeState& grade) {
    FilmLibrary& library = FilmLibrary::instance();
    FilmSpectral& spectral = grade.film.spectral;
    const float margin = panelMargin();
    const float width = fullWidth();
    bool changed = false;

    down(8);
    ImGui::SetCursorPosX(margin);
    ImGui::TextColored(grey(141), "SPECTRAL  (DATASHEET PROFILES)");
    down(2);
    if (sectionButton(spectral.enabled ? "Spectral ON##spon" : "Spectral OFF##spon", spectral.enabled)) {
        spectral.enabled = !spectral.enabled;
        if (spectral.enabled) {
            grade.film.enabled = true;
            // The simulation needs a capture stock, so a first switch-on takes the first library
            // entry that is not a print, with its interlayer and mask strengths. An id chosen
            // earlier stays, together with the strengths set for it. A library without capture
            // stocks leaves the id empty.
            if (spectral.negative.empty()) {
                for (const FilmStock& stock : library.stocks) {
                    if (stock.type == FilmStockType::Print) continue;
                    spectral.negative = stock.id;
                    spectral.interlayer = stock.interlayer;
                    spectral.mask = stock.mask;
                    break;
                }
            }
        }
        changed = true;
    }
    // Belongs to the switch as the last item drawn; a widget placed in between would take over the
    // tooltip.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Physically based negative -> print simulation from spectral\n"
                          "sensitivity, characteristic curves and dye spectra digitized\n"
                          "from manufacturer datasheets.\n"
                          "Replaces the parametric tone / matrix / print stages.");
    // While the simulation is off the rest is left out, the RESCAN and BUILD PROFILE buttons
    // included.
    if (!spectral.enabled) return changed;

    // The stock choice over the library: capture stocks (prints false) or prints.
    const auto filmStockCombo = [&](const char* id, std::string& stockId, bool prints, bool allowNone,
                                    const char* noneLabel) {
        // The choice is stored as an id, so it survives a rescan that changes the order of the
        // library. An id the library does not hold is shown as "missing: " plus the id and stays
        // in the grade until another stock is picked.
        const int found = library.indexOf(stockId);
        const std::string preview = found >= 0       ? filmStockLabel(library.stocks[static_cast<size_t>(found)])
                                    : stockId.empty() ? std::string(noneLabel)
                                                      : "missing: " + stockId;
        bool picked = false;
        ImGui::SetCursorPosX(margin);
        ImGui::SetNextItemWidth(width);
        pushComboStyle();
        if (ImGui::BeginCombo(id, preview.c_str(), ImGuiComboFlags_HeightLarge)) {
            if (allowNone && ImGui::Selectable(noneLabel, stockId.empty())) {
                stockId.clear();
                picked = true;
            }
            bool first = true;
            std::string category;
            for (const FilmStock& stock : library.stocks) {
                // One loop serves both lists: prints true keeps the print stocks, false keeps the
                // others, so negative, reversal and black-and-white film share the capture list.
                if ((stock.type == FilmStockType::Print) != prints) continue;
                // The first flag is needed for a leading stock without a category: its empty text
                // equals the initial one, and "Uncategorised" would not be drawn.
                if (first || stock.category != category)
                    separatorTitle(stock.category.empty() ? "Uncategorised" : stock.category.c_str());
                first = false;
                category = stock.category;
                const std::string label = "  " + filmStockLabel(stock) + (stock.synthetic ? "  (synthetic)" : "") +
                                          "##" + stock.id;
                if (ImGui::Selectable(label.c_str(), stock.id == stockId)) {
                    stockId = stock.id;
                    // Picking a capture stock replaces both strengths with the stock's own,
                    // including values set with the sliders. Picking a print leaves them alone.
                    if (!prints) {
                        spectral.interlayer = stock.interlayer;
                        spectral.mask = stock.mask;
                    }
                    picked = true;
                }
                if (ImGui::IsItemHovered() && !stock.document.empty())
                    ImGui::SetTooltip("Source: %s", stock.document.c_str());
            }
            ImGui::EndCombo();
        }
        ImGui::PopStyleColor(6);
        ImGui::PopStyleVar(2);
        return picked;
    };

    if (library.stocks.empty()) {
        ImGui::SetCursorPosX(margin);
        ImGui::PushTextWrapPos(margin + width);
        ImGui::TextColored(rgb8(200, 150, 60),
                           "No profiles found. Put *.json stock profiles in a 'filmstocks' folder next to the "
                           "program.");
        ImGui::PopTextWrapPos();
    } else {
        caption("CAPTURE STOCK  (negative / reversal)");
        changed |= filmStockCombo("##specneg", spectral.negative, false, false, "None");
        // Looked up after the combo, so a stock picked in this call already decides the controls
        // below. The pointer leads into library.stocks and must not be used after the reload at
        // the end of the function.
        const int captureIndex = library.indexOf(spectral.negative);
        const FilmStock* capture = captureIndex >= 0 ? &library.stocks[static_cast<size_t>(captureIndex)] : nullptr;
        const bool colourNegative = capture && capture->type == FilmStockType::Negative;
        caption("PRINT STOCK");
        // A print applies to a colour negative alone. For other film, or when no stock is found,
        // the combo is disabled but the stored print id is kept, so returning to a negative brings
        // it back.
        ImGui::BeginDisabled(!colourNegative);
        changed |= filmStockCombo("##specprint", spectral.print, true, true, "None (scan / invert)");
        ImGui::EndDisabled();
        if (capture && !colourNegative) {
            ImGui::SetCursorPosX(margin);
            ImGui::TextColored(grey(90), "%s",
                               capture->type == FilmStockType::Reversal ? "Reversal film is viewed directly"
                                                                        : "B&W: scanned (print not used)");
        }
        down(4);
        changed |= filmSlider("EXPOSURE", "##spev", "%+.2f EV", &spectral.ev, -3, 3);
        // The printing controls need both a colour negative and a print; without a print there is
        // nothing for the printer lights to expose.
        if (colourNegative && !spectral.print.empty()) {
            changed |= filmSlider("PRINT EXPOSURE (stops)", "##sppd", "%+.2f", &spectral.printDensity, -2, 2);
            // Printer lights move in whole points.
            const auto printerLight = [&](const char* label, const char* id, float& v) {
                if (!filmSlider(label, id, "%+.0f", &v, -12, 12)) return false;
                // Rounded after a change alone: a drag to 3.4 is stored as 3, while an untouched
                // value stays as it is.
                v = std::round(v);
                return true;
            };
            changed |= printerLight("PRINTER LIGHT R (points)", "##spr", spectral.printerR);
            changed |= printerLight("PRINTER LIGHT G (points)", "##spg", spectral.printerG);
            changed |= printerLight("PRINTER LIGHT B (points)", "##spb", spectral.printerB);
        }
        // The layer count decides here, not the type, so a three-layer reversal film gets these
        // sliders too.
        if (capture && capture->layers == 3) {
            changed |= filmSlider("INTERLAYER (DIR)", "##spil", "%.2f", &spectral.interlayer, 0, 0.8f);
            changed |= filmSlider("MASKING (experimental)", "##spmk", "%.2f", &spectral.mask, 0, 1);
        }
        const int printIndex = library.indexOf(spectral.print);
        // A synthetic print counts just when it is in use; one remembered behind the disabled
        // combo does not bring up the warning.
        const bool syntheticPrint =
            colourNegative && printIndex >= 0 && library.stocks[static_cast<size_t>(printIndex)].synthetic;
        // Wraps the warning, the status and the source at the right margin; the position is
        // relative to the window, hence margin plus width.
        ImGui::PushTextWrapPos(margin + width);
        if ((capture && capture->synthetic) || syntheticPrint) {
            ImGui::SetCursorPosX(margin);
            ImGui::TextColored(rgb8(220, 150, 50),
                               "Synthetic demo data - not a real stock. Digitize a datasheet to get a real one.");
        }
        ImGui::SetCursorPosX(margin);
        ImGui::TextColored(grey(90), "%s%s", state.filmBaking ? "Baking... " : "", state.filmStatus.c_str());
        if (capture && !capture->document.empty()) {
            ImGui::SetCursorPosX(margin);
            ImGui::TextColored(grey(90), "Source: %s", capture->document.c_str());
        }
        ImGui::PopTextWrapPos();
    }

    down(4);
    char rescan[48];
    std::snprintf(rescan, sizeof rescan, "RESCAN (%d)##sprescan", static_cast<int>(library.stocks.size()));
    bool rescanPressed = false, buildPressed = false, buildHovered = false;
    darkButtonPair(rescan, "BUILD PROFILE...##spbuild", 20, rescanPressed, buildPressed, &buildHovered);
    if (buildHovered) {
        // Lists the folders searched and the errors of the last load, so a profile that failed to
        // load can be traced from the tooltip.
        std::string tip = "Folders:";
        for (const std::string& folder : library.folders) tip += "\n  " + folder;
        for (const std::string& error : library.loadErrors) tip += "\nerror: " + error;
        ImGui::SetTooltip("%s", tip.c_str());
    }
    if (rescanPressed) {
        // A copy: the reload replaces the folder list it reads.
        const std::vector<std::string> folders = library.folders;
        reloadFilmLibrary(library, folders);
        // Counts as a change although the grade holds the same ids, as the profiles behind them
        // may now differ.
        changed = true;
    }
    if (buildPressed && state.openProfileBuilder) state.openProfileBuilder();
    return changed;
}
