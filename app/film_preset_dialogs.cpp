// The film panel's preset files through the system's file dialogs. They run
// between interface frames (the panel posts them).
#include <filesystem>

#include "app/app.h"
#include "grade/film_preset.h"
#include "grade/image_paths.h"
#include "photo_ui/panels/film_presets.h"
#include "platform/file_dialog.h"
#include "platform/safe_write.h"

void App::saveFilmPresetDialog() {
    const file_dialog::Result r = file_dialog::saveFile({{"Film Preset", "filmpreset"}}, {}, "preset.filmpreset");
    if (r.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = r.error;
    if (!r.chosen()) return;
    // The dialog tools do not add the filter's extension; it is added unless
    // that would replace a file the dialog did not ask about.
    std::string path = r.paths.front();
    std::error_code ec;
    if (fileExtensionLower(path) != "filmpreset" && !std::filesystem::exists(path + ".filmpreset", ec))
        path += ".filmpreset";
    const FilmSettings& film = gradeTarget()->film;
    const std::string text = writeFilmPreset(film, filmPresetFileName(film));
    std::string reason;
    if (writeFileReplacing(path, text, &reason) != WriteResult::kWritten) {
        statusText = "Film preset not exported: " + reason;
        return;
    }
    statusText = "Film preset exported.";
}

void App::openFilmPresetDialog() {
    const file_dialog::Result r = file_dialog::openFile({{"Film Preset", "filmpreset"}, {"JSON", "json"}});
    if (r.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = r.error;
    if (!r.chosen()) return;
    std::string name, error;
    if (readFilmPreset(r.paths.front(), gradeTarget()->film, name, &error)) {
        statusText = "Imported: " + name;
        modified = undoPending = true;
    } else {
        statusText = "Import failed: " + error;
    }
    needsRedraw = true;
}
