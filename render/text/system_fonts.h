// The fonts installed on the machine, for the font pickers: every .ttf, .otf
// and .ttc file under the registered font folders and the system's and the
// user's font folders, named by the full name in its name table.
// Main thread only.
#pragma once

#include <string>
#include <vector>

namespace tyv {

struct SystemFont {
    std::string name;  // shown in pickers
    std::string path;  // UTF-8
};

// The folders a scan walks, in order: the registered font folders, then
// /usr/share/fonts, /usr/local/share/fonts, $XDG_DATA_HOME/fonts (else
// ~/.local/share/fonts) and ~/.fonts.
std::vector<std::string> fontScanFolders();

// The installed-font list sorted by name (byte-wise, case-folded), built on the
// first call and again whenever `rescan` is true. The reference stays valid
// until the next rebuild. The scan ends once the list holds more than 4000.
const std::vector<SystemFont>& scanSystemFonts(bool rescan);
// Marks the list as not built: the next scanSystemFonts builds it, whatever
// its `rescan` says (see resetFontState).
void forgetSystemFonts();

// The full name (else the family) of a font file, reading only its table
// directory and name table; empty when there is none or a read fails.
std::string readFontFullName(const std::string& path);

}  // namespace tyv
