// The program's grey interface theme.
#pragma once

struct ImGuiStyle;

// Starts from the library's dark style and applies our sizes and greys.
void applyTheme(ImGuiStyle& style);
