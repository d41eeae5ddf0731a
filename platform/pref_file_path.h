// Where per-user settings files live: the preference folder SDL gives for
// organisation and application "Oxtaline" ($XDG_DATA_HOME/Oxtaline/Oxtaline/).
#pragma once

#include <string>

// The full path of a file name in the preference folder; the bare name (so
// relative to the working folder) when SDL cannot give the folder.
std::string prefFilePath(const std::string& fileName);
