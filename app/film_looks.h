// Film look requests on the main thread: each look is named by a 64-bit key,
// baked looks are reused while they are among the 16 used most recently, and
// every consumer slot keeps showing its previous look until the new one is
// baked. The texture calls are handed in, so the bookkeeping runs without GL.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "film/film_library.h"
#include "film/film_look_baker.h"
#include "grade/records/film_settings.h"

constexpr size_t kMaxBakedLooks = 16;

struct BakedLook {
    uint64_t key = 0;
    unsigned texture = 0;  // 3D texture of the table
    int size = 0;          // table edge
    int64_t stamp = 0;     // last use
    std::string description;
};

// The look the next render of a slot applies; 0 and 0 for none.
struct FilmLookChoice {
    unsigned texture = 0;
    int size = 0;
};

struct FilmLookCache {
    std::vector<BakedLook> bakedLooks;       // insertion order
    std::map<int, uint64_t> requestedLooks;  // slot -> key last asked of the baker
    std::map<int, uint64_t> shownLooks;      // slot -> key of the look last used
    int64_t lookUseCounter = 0;
};

// The text the key is hashed from: stock source paths, the spectral values and
// the library's generation.
std::string filmLookKeyText(const FilmStock& negative, const FilmStock* print, const FilmBakeParams& params,
                            int32_t generation);
// 0 (and null stocks) when the film block or its spectral model is off, no
// negative is set or it is not in the library. A print that is not found is
// left out (null, empty in the key).
uint64_t filmLookKey(const FilmSettings& film, const FilmLibrary& library, FilmBakeParams& params,
                     const FilmStock*& negative, const FilmStock*& print);

// The look for a slot's next render; asks the baker when the slot's key is new.
FilmLookChoice useFilmLook(FilmLookCache& cache, FilmLookBaker& baker, int slot, uint64_t key,
                           const FilmStock* negative, const FilmStock* print, const FilmBakeParams& params);

// Takes every finished bake, makes textures of new keys and evicts the least
// recently used looks beyond 16. True when a look was added (renders waiting
// for it must run again). `makeTexture` returns 0 for a table it refuses.
bool takeBakedLooks(FilmLookCache& cache, FilmLookBaker& baker,
                    const std::function<unsigned(const std::vector<float>& table, int size)>& makeTexture,
                    const std::function<void(unsigned texture)>& deleteTexture);

// The film panel's status for the grade being edited.
std::string filmLookStatusFor(const FilmLookCache& cache, const FilmSettings& film, const FilmLibrary& library);

// Shutdown: every texture deleted, the list emptied.
void releaseBakedLooks(FilmLookCache& cache, const std::function<void(unsigned texture)>& deleteTexture);
