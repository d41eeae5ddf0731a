// File dialogs of the grading panels: a panel asks for a file, the dialog
// runs between frames through the state's `runBetweenFrames`, and the chosen
// path waits in `dialogAnswers` until the panel takes it.
#pragma once

#include <string>
#include <vector>

#include "photo_ui/panels/grade_panel_state.h"
#include "platform/file_dialog.h"

// An open dialog with one filter.
void askToOpen(GradePanelState& state, const std::string& purpose, const file_dialog::Filter& filter);
// A save dialog suggesting `name`; the filter's first extension is added to a
// chosen path without it, unless a file of that name exists already.
void askToSave(GradePanelState& state, const std::string& purpose, const file_dialog::Filter& filter,
               const std::string& name);
// The path chosen for `purpose`, removed from the waiting answers; empty when none.
std::string takeAnswer(GradePanelState& state, const std::string& purpose);

// The part of a path after its last "/" or "\" (the whole path when it has none).
std::string nameAfterLastSeparator(const std::string& path);
// The whole file as bytes in a string; false when it cannot be opened.
bool readWholeFile(const std::string& path, std::string& text);
