// The encoders of the installed ffmpeg, asked for once per run, so the export
// command names only encoders that exist where it has a choice.
#pragma once

#include <string>
#include <vector>

// The encoder names from "ffmpeg -hide_banner -encoders", read on the first
// call; empty for the rest of the run when ffmpeg was missing or failed then.
// Main thread only.
const std::vector<std::string>& listEncoders();
// True when the list holds the name (exact case), or when the list is empty
// and nothing is known.
bool encoderAvailable(const std::string& name);
// The encoder names in the text ffmpeg prints for "-encoders": the second word
// of every line after the "------" separator.
std::vector<std::string> parseEncoderList(const std::string& text);
