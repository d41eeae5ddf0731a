// Film look requests without GL: keys, reuse of baked looks, slots that keep
// their previous look, duplicates, least-recently-used eviction and status.
#include "app/film_looks.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A profile with the smallest table the fake textures accept: 2 * 2 * 2 * 3 = 24 values. The id is
// what settings refer to, while the source path goes into the key text.
FilmStock lutStock(const std::string& id) {
    FilmStock s;
    s.id = id;
    s.sourcePath = "/stocks/" + id + ".json";
    s.type = FilmStockType::Lut;
    s.lutSize = 2;
    s.lutData.assign(24, 0.5f);
    return s;
}

// Sets both switches, since a look needs `enabled` as well as `spectral.enabled`. An empty print
// name means a look without a print.
FilmSettings spectral(const std::string& negative, const std::string& print = std::string()) {
    FilmSettings f;
    f.enabled = true;
    f.spectral.enabled = true;
    f.spectral.negative = negative;
    f.spectral.print = print;
    return f;
}

// Fake textures: numbered from 100, deletions recorded.
struct Textures {
    // Also serves as a counter: `next` minus 100 is the number of textures made so far, which
    // waitForLooks relies on.
    unsigned next = 100;
    std::vector<unsigned> deleted;
    bool refuse = false;
    // The returned function points back to this object, which must outlive it. It answers 0 for no
    // texture when refusing or when the table is too short, and then leaves `next` alone.
    std::function<unsigned(const std::vector<float>&, int)> make() {
        return [this](const std::vector<float>& table, int size) -> unsigned {
            if (refuse || size < 2 || table.size() < static_cast<size_t>(size * size * size * 3)) return 0;
            return next++;
        };
    }
    std::function<void(unsigned)> drop() {
        return [this](unsigned t) { deleted.push_back(t); };
    }
};

// Polls until `count` more looks arrived (each bake is tiny).
void waitForLooks(FilmLookCache& cache, FilmLookBaker& baker, Textures& tex, size_t count) {
    // Counts from the present number, so looks that arrived earlier don't matter: with `next` at
    // 101 and one look awaited, the target is 102.
    const unsigned target = tex.next + static_cast<unsigned>(count);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tex.next < target && std::chrono::steady_clock::now() < deadline) {
        // Finished bakes reach the cache, and get their textures, through this call on the test's
        // own thread; sleeping alone would never move `next`.
        takeBakedLooks(cache, baker, tex.make(), tex.drop());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Equality also catches more looks than asked for. A failure here leaves this helper but not
    // the calling test, which runs on.
    ASSERT_EQ(tex.next, target) << "looks did not arrive";
}

// Library, cache, baker and textures for one test. Declared in this order, the baker is destroyed
// before the library whose profiles it was given.
struct Fixture {
    FilmLibrary library;
    FilmLookCache cache;
    FilmLookBaker baker;
    Textures tex;
    Fixture() {
        library.stocks = {lutStock("neg"), lutStock("other"), lutStock("print")};
        library.generation = 3;
    }
    FilmLookChoice use(int slot, const FilmSettings& film) {
        FilmBakeParams params;
        const FilmStock* n = nullptr;
        const FilmStock* p = nullptr;
        // Fills `params`, `n` and `p` besides returning the key, so it has to run before
        // useFilmLook.
        const uint64_t key = filmLookKey(film, library, params, n, p);
        // Must follow filmLookKey, which sets the size to 33. The size is no part of the key text,
        // so the key still fits, and a table of 2 keeps each bake short.
        params.tableSize = 2;
        return useFilmLook(cache, baker, slot, key, n, p, params);
    }
};

}  // namespace

TEST(FilmLookKey, NoLookWithoutASpectralNegative) {
    FilmLibrary library;
    library.stocks = {lutStock("neg")};
    FilmBakeParams params;
    // Pointers that are not null and never followed: they show that filmLookKey itself clears both
    // when there is no look.
    const FilmStock* n = reinterpret_cast<const FilmStock*>(1);
    const FilmStock* p = n;
    FilmSettings off = spectral("neg");
    off.enabled = false;
    FilmSettings spectralOff = spectral("neg");
    spectralOff.spectral.enabled = false;
    for (const FilmSettings& f : {off, spectralOff, spectral(""), spectral("missing")}) {
        EXPECT_EQ(filmLookKey(f, library, params, n, p), 0u);
        EXPECT_EQ(n, nullptr);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(FilmLookKey, TextAndHashFollowTheFilmValues) {
    FilmLibrary library;
    library.stocks = {lutStock("neg"), lutStock("print")};
    library.generation = 4;
    FilmSettings f = spectral("neg", "print");
    f.spectral.ev = 0.5f;
    f.spectral.printerR = -2;
    FilmBakeParams params;
    const FilmStock* n = nullptr;
    const FilmStock* p = nullptr;
    const uint64_t key = filmLookKey(f, library, params, n, p);
    ASSERT_NE(key, 0u);
    // The lowest bit is forced on, so a real key can't be 0, the value that means no look.
    EXPECT_EQ(key & 1, 1u);
    // The results point into the library's own list, so they hold as long as that list isn't
    // changed.
    EXPECT_EQ(n, &library.stocks[0]);
    EXPECT_EQ(p, &library.stocks[1]);
    EXPECT_FLOAT_EQ(params.ev, 0.5f);
    EXPECT_FLOAT_EQ(params.printerR, -2);
    EXPECT_FLOAT_EQ(params.interlayer, 0.25f);
    EXPECT_FLOAT_EQ(params.targetGrey, 0.13f);
    EXPECT_TRUE(params.autoBalance);
    EXPECT_EQ(params.tableSize, 33);
    // Both paths come first, then the values, such as 0.5 for `ev`, -2 for `printerR` and 0.25 for
    // `interlayer`, and the library generation 4 at the end. Target grey and table size are
    // absent, so they don't affect the key.
    EXPECT_EQ(filmLookKeyText(*n, p, params, library.generation),
              "/stocks/neg.json|/stocks/print.json|0.5|0|-2|0|0|0.25|0|4");

    // FNV-1a of that text with the lowest bit set.
    uint64_t h = 0xcbf29ce484222325ull;
    // The bytes are taken as unsigned, so a letter above 127 is not sign-extended before the
    // exclusive or. The product wraps at 64 bits.
    for (unsigned char c : filmLookKeyText(*n, p, params, 4)) h = (h ^ c) * 0x100000001b3ull;
    EXPECT_EQ(key, h | 1);

    // Each value, the print and the generation change the key; a missing print is left out.
    const uint64_t same = filmLookKey(f, library, params, n, p);
    EXPECT_EQ(same, key);
    FilmSettings g = f;
    g.spectral.printDensity = 0.25f;
    EXPECT_NE(filmLookKey(g, library, params, n, p), key);
    g = f;
    g.spectral.print = "gone";
    EXPECT_NE(filmLookKey(g, library, params, n, p), key);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(filmLookKeyText(*n, p, params, 4), "/stocks/neg.json||0.5|0|-2|0|0|0.25|0|4");
    // The same film settings get another key after the library is reloaded, which keeps looks
    // baked from older profile data from being found.
    library.generation = 5;
    EXPECT_NE(filmLookKey(f, library, params, n, p), key);
}

TEST(FilmLookKey, LongPathsAreHashedWhole) {
    FilmLibrary library;
    FilmStock a = lutStock("a"), b = lutStock("b");
    // Both paths share their first 901 characters, so a text cut to a shorter fixed length would
    // give the two profiles one key.
    a.sourcePath = std::string(900, 'x') + "/a.json";
    b.sourcePath = std::string(900, 'x') + "/b.json";
    library.stocks = {a, b};
    FilmBakeParams params;
    const FilmStock* n = nullptr;
    const FilmStock* p = nullptr;
    const uint64_t ka = filmLookKey(spectral("a"), library, params, n, p);
    EXPECT_EQ(filmLookKeyText(*n, p, params, 0).size(), a.sourcePath.size() + 20);  // "||0|0|0|0|0|0.25|0|0"
    const uint64_t kb = filmLookKey(spectral("b"), library, params, n, p);
    EXPECT_NE(ka, kb);
}

TEST(FilmLooks, SlotKeepsItsPreviousLookUntilTheNewOneIsBaked) {
    Fixture fx;
    FilmSettings first = spectral("neg");
    EXPECT_EQ(fx.use(-1, first).texture, 0u);  // asked, nothing to show yet
    waitForLooks(fx.cache, fx.baker, fx.tex, 1);
    const FilmLookChoice shown = fx.use(-1, first);
    EXPECT_EQ(shown.texture, 100u);
    EXPECT_EQ(shown.size, 2);

    FilmSettings second = first;
    second.spectral.ev = 1;
    EXPECT_EQ(fx.use(-1, second).texture, 100u);  // the old look stays while the new one bakes
    EXPECT_EQ(fx.use(-1, second).texture, 100u);  // asked only once
    waitForLooks(fx.cache, fx.baker, fx.tex, 1);
    EXPECT_EQ(fx.use(-1, second).texture, 101u);
    // Back to the earlier value: shown at once, nothing baked.
    EXPECT_EQ(fx.use(-1, first).texture, 100u);
    // Both looks stay in the cache, which is why going back needed no bake.
    EXPECT_EQ(fx.cache.bakedLooks.size(), 2u);
    // No look: key 0, nothing shown.
    EXPECT_EQ(fx.use(-1, spectral("")).texture, 0u);
    EXPECT_EQ(fx.use(-1, spectral("")).size, 0);
}

TEST(FilmLooks, SlotsWithTheSameLookShareOneEntry) {
    Fixture fx;
    const FilmSettings f = spectral("neg", "print");
    fx.use(3, f);
    fx.use(4, f);  // each slot sends its own request
    waitForLooks(fx.cache, fx.baker, fx.tex, 1);
    // The wait above ends with the first arrival; the pause lets the second bake finish so that
    // the next call can take it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    takeBakedLooks(fx.cache, fx.baker, fx.tex.make(), fx.tex.drop());
    EXPECT_EQ(fx.cache.bakedLooks.size(), 1u);  // the second bake was a duplicate
    EXPECT_EQ(fx.use(3, f).texture, fx.use(4, f).texture);
    // The duplicate was dropped before a texture was made for it, not made and then deleted.
    EXPECT_EQ(fx.tex.next, 101u);
}

TEST(FilmLooks, TheLeastRecentlyUsedLookIsEvicted) {
    Fixture fx;
    std::vector<FilmSettings> looks;
    // One look more than the 16 that the cache keeps.
    for (int i = 0; i < 17; ++i) {
        FilmSettings f = spectral("neg");
        f.spectral.ev = static_cast<float>(i);
        looks.push_back(f);
    }
    for (int i = 0; i < 16; ++i) {
        fx.use(i, looks[static_cast<size_t>(i)]);
        // Waiting for each bake before asking for the next ties the numbers together: look i gets
        // texture 100 + i.
        waitForLooks(fx.cache, fx.baker, fx.tex, 1);
    }
    ASSERT_EQ(fx.cache.bakedLooks.size(), 16u);
    EXPECT_EQ(fx.use(0, looks[0]).texture, 100u);  // the oldest inserted look, used again
    fx.use(16, looks[16]);
    waitForLooks(fx.cache, fx.baker, fx.tex, 1);
    EXPECT_EQ(fx.cache.bakedLooks.size(), 16u);
    EXPECT_EQ(fx.tex.deleted, (std::vector<unsigned>{101}));  // look 1 was used longest ago
    EXPECT_EQ(fx.use(0, looks[0]).texture, 100u);
    // Use doesn't reorder the list: look 0 was used last, yet the newest look is still at the
    // back. Recency is therefore kept apart from position, and after the eviction the textures run
    // 100, 102, 103 and so on to 116.
    EXPECT_EQ(fx.cache.bakedLooks.back().texture, 116u);
    EXPECT_EQ(fx.cache.bakedLooks[1].texture, 102u);  // order of the rest kept

    releaseBakedLooks(fx.cache, fx.tex.drop());
    EXPECT_TRUE(fx.cache.bakedLooks.empty());
    // One eviction and 16 releases account for all 17 textures made, 100 to 116.
    EXPECT_EQ(fx.tex.deleted.size(), 17u);
}

TEST(FilmLooks, ATableThatGivesNoTextureIsDroppedAndNotAskedAgain) {
    Fixture fx;
    fx.tex.refuse = true;
    const FilmSettings f = spectral("neg");
    fx.use(-1, f);
    // waitForLooks can't be used here, because a refused texture doesn't move `next`; a fixed
    // pause has to give the bake time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(takeBakedLooks(fx.cache, fx.baker, fx.tex.make(), fx.tex.drop()));
    EXPECT_TRUE(fx.cache.bakedLooks.empty());
    fx.tex.refuse = false;
    // Textures would work again now, so the cache staying empty shows that the slot remembers the
    // key it asked for and not whether a look came of it.
    fx.use(-1, f);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    takeBakedLooks(fx.cache, fx.baker, fx.tex.make(), fx.tex.drop());
    EXPECT_TRUE(fx.cache.bakedLooks.empty());  // same key, same slot: no new request
}

TEST(FilmLooks, StatusNamesAMissingProfileOrTheBakedDescription) {
    Fixture fx;
    EXPECT_EQ(filmLookStatusFor(fx.cache, spectral(""), fx.library), "");
    EXPECT_EQ(filmLookStatusFor(fx.cache, spectral("lost"), fx.library), "Profile not found: lost");
    FilmSettings off = spectral("lost");
    off.spectral.enabled = false;
    // With the spectral part switched off, a missing profile is not reported.
    EXPECT_EQ(filmLookStatusFor(fx.cache, off, fx.library), "");
    const FilmSettings f = spectral("neg");
    fx.use(-1, f);
    EXPECT_EQ(filmLookStatusFor(fx.cache, f, fx.library), "");
    waitForLooks(fx.cache, fx.baker, fx.tex, 1);
    EXPECT_EQ(filmLookStatusFor(fx.cache, f, fx.library), "measured look (LUT profile)");
    EXPECT_EQ(fx.use(-1, f).texture, 100u);
    // A rescan raises the generation: the key is new and the slot asks again.
    ++fx.library.generation;
    // The status goes by the key of the present settings, so the old look is still shown but no
    // longer described.
    EXPECT_EQ(filmLookStatusFor(fx.cache, f, fx.library), "");
    EXPECT_EQ(fx.use(-1, f).texture, 100u);
    // Asked-for and shown keys are held per slot, and they differ while a bake is under way.
    EXPECT_NE(fx.cache.requestedLooks[-1], fx.cache.shownLooks[-1]);
    waitForLooks(fx.cache, fx.baker, fx.tex, 1);
    // The same film values were baked a second time for the new generation, giving a new texture.
    EXPECT_EQ(fx.use(-1, f).texture, 101u);
}
