// MASKS & LOCAL ADJUSTMENTS: the mask list with thumbnails, renaming, the
// mask menu and drag and drop, the parts of the selected mask, the grid of
// new mask kinds, the overlay and pin settings, and below them the selected
// part's controls and the mask's adjustments (mask_part_controls.h).
#pragma once

#include "grade/records/grade_state.h"
#include "imgui.h"
#include "photo_ui/panels/grade_panel_state.h"

// Draws the panel; true when the grade changed in this frame.
bool drawMasksPanel(GradePanelState& ps, GradeState& grade, int pictureWidth, int pictureHeight);

// Adds a new part of the kind and operation to the mask at maskIndex, or to a
// new mask when maskIndex is negative, and selects it; false (nothing added)
// only when a Sky part found no sky.
bool addMaskPart(GradePanelState& ps, LocalAdjustments& local, int maskIndex, int kind, int op, int pictureWidth,
                 int pictureHeight);

// The eight kind buttons, four to a row; the kind clicked in this frame, 8 when none.
int maskToolGrid(const char* id, float width);
// The icon of a part kind centred on c; nothing for a kind above 7.
void drawMaskKindIcon(ImDrawList* list, ImVec2 c, float size, int kind, ImU32 colour);
// "Linear", "Radial", ... for kinds 0 to 7, "?" otherwise.
const char* maskKindShortName(int kind);

// The list changes a frame of the panel collects, applied after all rows in
// this order: mask move, duplicate, part move, part deletion, mask deletion.
// Each renames the clip's keyframe paths by its index map first. An index
// that names no entry skips its change. -1 means none.
struct MaskListEdits {
    int moveFrom = -1, moveTo = -1;
    int duplicate = -1;
    bool duplicateInverted = false;
    int partMoveFrom = -1, partMoveTo = -1;  // inside the selected mask
    int partDelete = -1;
    int maskDelete = -1;
};
// True when any change was applied.
bool applyMaskListEdits(LocalAdjustments& local, const MaskListEdits& edits);

// The overlay colour's next RGB of red, green, blue, white (any other colour
// steps to red); the opacity stays.
void stepOverlayColour(float rgba[4]);
