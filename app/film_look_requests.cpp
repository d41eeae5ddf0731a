// The App's film look requests: the glue between the grade, the film library,
// the baker thread and the baked-look textures.
#include <glad/gl.h>

#include "app/app.h"
#include "pipeline/pipeline.h"

namespace {
void deleteTexture(unsigned texture) { glDeleteTextures(1, &texture); }
}  // namespace

FilmLookChoice App::requestFilmLook(const GradeState& rendered, int slot) {
    FilmBakeParams params;
    const FilmStock* negative = nullptr;
    const FilmStock* print = nullptr;
    const uint64_t key = filmLookKey(rendered.film, FilmLibrary::instance(), params, negative, print);
    return useFilmLook(filmLooks, filmLookBaker, slot, key, negative, print, params);
}

bool App::applyBakedLooks() {
    const bool added = takeBakedLooks(filmLooks, filmLookBaker, createLutTexture, deleteTexture);
    if (added) needsRedraw = true;
    // The status of the grade being edited: a stack layer shows its own look.
    filmLookStatus = filmLookStatusFor(filmLooks, gradeTarget()->film, FilmLibrary::instance());
    return added;
}

void App::releaseFilmLookTextures() { releaseBakedLooks(filmLooks, deleteTexture); }

void App::loadFilmProfiles() { reloadFilmLibrary(FilmLibrary::instance(), filmstockFolders()); }

void App::rescanFilmProfiles() {
    FilmLibrary& library = FilmLibrary::instance();
    reloadFilmLibrary(library, library.folders);
    needsRedraw = true;
}
