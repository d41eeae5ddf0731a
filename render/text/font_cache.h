// The process-wide font cache with its fallbacks, and the names the interface
// shows for a font path. A path is read and parsed once per run; a path that
// failed stays null for the rest of the run. Nothing is ever removed, so
// fonts and the metrics pointers handed out stay valid until exit.
//
// One mutex (the font mutex) guards the cache, the default font path and the
// font-folder list; loadFont holds it for the whole load, so concurrent
// requests for one path load it once. The fallback search, the installed-font
// list (system_fonts.h), fontDisplayName and fontMetricsOf are main-thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/text/font.h"

namespace tyv {

// The font of a file; null when the path is empty or the file is no usable
// font (only regular files up to 256 MiB are read).
std::shared_ptr<Font> loadFont(const std::string& path);

// The font of `path`, else the default font, else the first loadable installed
// font (searched for once per run); null only when none of them loads.
std::shared_ptr<Font> resolveFont(const std::string& path);

std::string defaultFontPath();
void setDefaultFontPath(const std::string& path);

// Appends a folder to the registered font folders unless the same text is
// there already; the next scan (scanSystemFonts(true), or the first) sees it.
void addFontFolder(const std::string& folder);
std::vector<std::string> registeredFontFolders();
// Replaces the registered font folders: a caller that registered folders for a
// while (a test) puts back the list it found.
void setFontFolders(std::vector<std::string> folders);

// The font state a run starts with: no registered folders, no default path,
// no fallback searched and no installed-font list built. Fonts already loaded
// stay cached, so the fonts and metrics pointers handed out stay valid. For
// tests, each of which expects the searches of a fresh run.
void resetFontState();

// The file name of a path without its last extension.
std::string pathStem(const std::string& path);

// The text pickers and labels show for a font path: the font's name, the stem
// with " (missing)", or "Default (name)" / "Default" for the empty path.
std::string fontDisplayName(const std::string& path);

// The metrics of resolveFont(path), or null when no font resolves.
const FontFileMetrics* fontMetricsOf(const std::string& path);

}  // namespace tyv
