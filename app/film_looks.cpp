/*
 * Connects film settings to baked lookup textures through a cache keyed by a hash of everything
 * that shapes the look. filmLookKey resolves the stocks and makes the key, and useFilmLook answers
 * from the cache or asks the baker. takeBakedLooks later collects the finished tables, makes
 * textures and evicts the least recently used. Until a new look arrives, a slot goes on showing
 * its previous one if that is still cached.
 */
#include "app/film_looks.h"

#include <algorithm>
#include <cstdio>

// Lists every input of the bake, so a change to one of them gives another key. The generation is
// included so that keys change with it even when paths and values stay the same.
std::string filmLookKeyText(const FilmStock& negative, const FilmStock* print, const FilmBakeParams& params,
                            int32_t generation) {
    const char* printPath = print ? print->sourcePath.c_str() : "";
    const auto format = [&](char* out, size_t size) {
        return std::snprintf(out, size, "%s|%s|%g|%g|%g|%g|%g|%g|%g|%d", negative.sourcePath.c_str(), printPath,
                             static_cast<double>(params.ev), static_cast<double>(params.printDensity),
                             static_cast<double>(params.printerR), static_cast<double>(params.printerG),
                             static_cast<double>(params.printerB), static_cast<double>(params.interlayer),
                             static_cast<double>(params.mask), static_cast<int>(generation));
    };
    // Sized first, so long stock paths are hashed whole instead of cut off.
    const int length = format(nullptr, 0);
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    // snprintf also writes a terminator, hence the extra byte; it lands on the string's own.
    format(text.data(), text.size() + 1);
    return text;
}

namespace {

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // Setting the lowest bit leaves 0 free to mean "no look".
    return h | 1;  // a real key is never 0
}

// The pointer leads into the vector, so it holds only until a look is added or erased.
BakedLook* findLook(FilmLookCache& cache, uint64_t key) {
    for (BakedLook& look : cache.bakedLooks)
        if (look.key == key) return &look;
    return nullptr;
}

FilmLookChoice choiceOf(const BakedLook& look) { return {look.texture, look.texture ? look.size : 0}; }

}  // namespace

// Returns 0 when film is off or the negative is unset or unknown. An unknown print is treated as
// no print. The stock pointers lead into library.stocks and must not be kept across a reload.
uint64_t filmLookKey(const FilmSettings& film, const FilmLibrary& library, FilmBakeParams& params,
                     const FilmStock*& negative, const FilmStock*& print) {
    negative = nullptr;
    print = nullptr;
    const FilmSpectral& s = film.spectral;
    if (!film.enabled || !s.enabled || s.negative.empty()) return 0;
    const int n = library.indexOf(s.negative);
    if (n < 0) return 0;
    negative = &library.stocks[static_cast<size_t>(n)];
    if (!s.print.empty()) {
        const int p = library.indexOf(s.print);
        if (p >= 0) print = &library.stocks[static_cast<size_t>(p)];
    }
    params = FilmBakeParams();
    params.ev = s.ev;
    params.printerR = s.printerR;
    params.printerG = s.printerG;
    params.printerB = s.printerB;
    params.printDensity = s.printDensity;
    params.interlayer = s.interlayer;
    params.mask = s.mask;
    return fnv1a(filmLookKeyText(*negative, print, params, library.generation));
}

FilmLookChoice useFilmLook(FilmLookCache& cache, FilmLookBaker& baker, int slot, uint64_t key,
                           const FilmStock* negative, const FilmStock* print, const FilmBakeParams& params) {
    if (key == 0 || !negative) return {};
    if (BakedLook* look = findLook(cache, key)) {
        // Marks the look as just used, which protects it from eviction in takeBakedLooks.
        look->stamp = ++cache.lookUseCounter;
        cache.shownLooks[slot] = key;
        return choiceOf(*look);
    }
    auto requested = cache.requestedLooks.find(slot);
    // Asks the baker once per slot and key. Without this check each call during a bake would send
    // the same request again.
    if (requested == cache.requestedLooks.end() || requested->second != key) {
        baker.request(slot, *negative, print, params, key);
        cache.requestedLooks[slot] = key;
    }
    // Until the new look arrives the slot keeps what it showed.
    const auto shown = cache.shownLooks.find(slot);
    // The previous look may have been evicted meanwhile, so its key is looked up again; if it is
    // gone, the empty choice is returned.
    if (shown != cache.shownLooks.end())
        if (BakedLook* previous = findLook(cache, shown->second)) return choiceOf(*previous);
    return {};
}

bool takeBakedLooks(FilmLookCache& cache, FilmLookBaker& baker,
                    const std::function<unsigned(const std::vector<float>& table, int size)>& makeTexture,
                    const std::function<void(unsigned texture)>& deleteTexture) {
    bool added = false;
    BakeResult result;
    // Drains every finished bake, not just one, so results do not pile up between calls.
    while (baker.poll(result)) {
        if (findLook(cache, result.key)) continue;  // a duplicate of a look another slot asked for
        // A new look gets the newest stamp, so the eviction below removes older ones first.
        const int64_t stamp = ++cache.lookUseCounter;
        const unsigned texture = makeTexture(result.table, result.size);
        // A failed texture is not cached, so no entry stands for a look that cannot be drawn.
        if (!texture) continue;
        cache.bakedLooks.push_back({result.key, texture, result.size, stamp, std::move(result.description)});
        added = true;
    }
    // Drops the look with the smallest stamp until the limit holds: of stamps 4, 9 and 7, the look
    // with 4 goes first.
    while (cache.bakedLooks.size() > kMaxBakedLooks) {
        const auto oldest = std::min_element(cache.bakedLooks.begin(), cache.bakedLooks.end(),
                                             [](const BakedLook& a, const BakedLook& b) { return a.stamp < b.stamp; });
        deleteTexture(oldest->texture);
        cache.bakedLooks.erase(oldest);
    }
    return added;
}

std::string filmLookStatusFor(const FilmLookCache& cache, const FilmSettings& film, const FilmLibrary& library) {
    const FilmSpectral& s = film.spectral;
    // Tested before the key, because filmLookKey returns 0 both for a missing profile and for film
    // that is switched off.
    if (film.enabled && s.enabled && !s.negative.empty() && library.indexOf(s.negative) < 0)
        return "Profile not found: " + s.negative;
    FilmBakeParams params;
    const FilmStock* negative = nullptr;
    const FilmStock* print = nullptr;
    const uint64_t key = filmLookKey(film, library, params, negative, print);
    if (key == 0) return std::string();
    for (const BakedLook& look : cache.bakedLooks)
        if (look.key == key) return look.description;
    // The key is valid but its look is not in the cache, so there is no description to show yet.
    return std::string();
}

void releaseBakedLooks(FilmLookCache& cache, const std::function<void(unsigned texture)>& deleteTexture) {
    for (const BakedLook& look : cache.bakedLooks)
        if (look.texture) deleteTexture(look.texture);
    cache.bakedLooks.clear();
}
