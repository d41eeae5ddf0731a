// What the export dialog's drawing files share: text fields over strings,
// edited in a buffer of a fixed size, the settings sections and the import of
// one preset value.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "imgui.h"

class VideoMode;
struct Timeline;

// A text field over a string, holding at most bytes - 1 bytes (never a split
// character); the string changes on every edit. True when it changed.
bool stringField(const char* label, std::string& text, size_t bytes, const char* hint = nullptr,
                 ImGuiInputTextFlags flags = 0);

// The sections of the settings region, from "Range" to "Metadata".
void drawExportSections(VideoMode& vm, const Timeline& exported);

// Appends one of the user's presets from an imported value: an object (its
// "settings", or the object itself), named by its "name" or "Imported
// preset". Its output path is dropped and its extra ffmpeg options are held
// apart until the user accepts them; options holding a control character,
// which no field shows whole, are dropped and *optionsDropped (when given) is
// set. False for a value that is not an object; a "name" that is not text
// raises the JSON library's type error.
bool addImportedExportPreset(VideoMode& vm, const nlohmann::json& value, bool* optionsDropped = nullptr);
