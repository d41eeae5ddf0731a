// The number fields of the video editor's windows: besides Ctrl+click, a
// double click on a slider turns it into a field that takes a typed number,
// as the interface library's drag fields do by themselves.
#pragma once

// Call right after a slider: when a double click pressed it in this frame,
// it becomes a number field from the next frame on, all its text selected.
void typeNumberOnDoubleClick();
