/*
 * Hands tests a FilmStock, either loaded from the demo folder's JSON through loadFilmStockFile or
 * computed in memory.
 */
#include "tests/film/demo_stocks.h"

#include <cmath>

#include <gtest/gtest.h>

#include "film/film_library.h"

FilmStock demoStock(const std::string& id) {
    FilmStock stock;
    std::string error;
    const bool ok = loadFilmStockFile(std::string(OXTALINE_DEMO_STOCKS_DIR) + "/" + id + ".json", stock, error);
    // ASSERT_TRUE needs a void function, so a failed load is recorded here and the stock is still
    // returned.
    EXPECT_TRUE(ok) << id << ": " << error;
    return stock;
}

FilmStock straightStock(FilmStockType type, float gamma, float dmin) {
    FilmStock s;
    s.type = type;
    s.layers = 3;
    const float peaks[3] = {650, 545, 450};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < kSpectralSamples; ++j) {
            const float w = 380.0f + 5.0f * static_cast<float>(j);
            const float d = (w - peaks[i]) / 30.0f;
            s.sensitivity[i][j] = std::exp(-0.5f * d * d);
            s.dyes[i][j] = std::exp(-0.5f * d * d);
        }
    }
    s.hasDyes = true;
    s.logE = {-3.0f, 1.0f};
    // The curve spans 4 units of logE, so gamma 0.5 and dmin 0.1 give densities 0.1 to 2.1,
    // falling for reversal.
    for (int i = 0; i < 3; ++i) {
        if (type == FilmStockType::Reversal) s.density[i] = {dmin + 4.0f * gamma, dmin};
        else s.density[i] = {dmin, dmin + 4.0f * gamma};
    }
    return s;
}
