// The demo stocks of the built-in pack, read from the repository, and small
// stocks made in code for tests that need exact numbers.
#pragma once

#include <string>

#include "film/film_stock.h"

// Reads film/stocks/<id>.json; fails the calling test when it does not read.
FilmStock demoStock(const std::string& id);

// A three-layer stock with one straight-line curve per layer (slope `gamma`
// from logE -3 to 1, starting at density `dmin`), flat sensitivities and
// Gaussian dyes: the simplest stock the spectral model accepts.
FilmStock straightStock(FilmStockType type, float gamma, float dmin);
