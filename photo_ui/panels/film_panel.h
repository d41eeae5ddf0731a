// The FILM EMULATION panel: the parametric look (camera stock and print stock
// presets, tone, halation and print stages, preset files) and its spectral
// section (capture and print stocks of the film library, exposure, printer
// lights, the baker's status). Each draw function returns true when it
// changed the grade this frame.
#pragma once

#include <string>

#include "film/film_stock.h"
#include "grade/records/grade_state.h"
#include "photo_ui/panels/grade_panel_state.h"

bool drawFilmEmulationPanel(GradePanelState& state, GradeState& grade);
bool drawSpectralProfilesSection(GradePanelState& state, GradeState& grade);

// Manufacturer and name, or the name alone for no or the "Synthetic" maker.
std::string filmStockLabel(const FilmStock& stock);
// The combo colours and spacings of the film panel; the caller pops six
// colours and two style variables after the combo.
void pushComboStyle();
