// The longest text a text layer holds. A frame lays the whole text out, so
// its length bounds the frame's time and memory; every road that sets a
// layer's text (the Text field, scripts, project and preset files) holds it
// to this.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kTextLayerMostChars = 100000;

// How many bytes of text a layer holds: its first kTextLayerMostChars
// characters, and at most four bytes a character, never ending inside one.
size_t textLayerHeldBytes(std::string_view text);
// Cuts text to textLayerHeldBytes; true when it cut.
bool holdToTextLayerLength(std::string& text);

// What a cut says of the text to the user: "cut to its first 100,000
// characters, the most a layer holds".
std::string textLayerCutMessage();
