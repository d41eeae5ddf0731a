// The process-wide list of film stocks the user can choose: profiles from the
// "filmstocks" folders and the stocks of the built-in pack "filmstocks.enc".
// Main thread only; it has no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "film/film_stock.h"

class FilmLibrary {
public:
    static FilmLibrary& instance();

    // Index of the first stock with this id, -1 when there is none.
    int indexOf(const std::string& id) const;
    // Replaces the stocks with the profiles of these folders (first folder,
    // then first file in path order, wins an id); one line of `loadErrors` per
    // file that fails.
    void scanFolders(const std::vector<std::string>& folders);
    // The folder new profiles are saved into (created when none exists).
    std::string userFolder() const;
    // Replaces the stocks with those of a built-in pack held in memory.
    bool loadPack(const uint8_t* bytes, size_t size, std::string& error);

    std::vector<FilmStock> stocks;        // load order, unique ids
    std::vector<std::string> loadErrors;  // "<name>: <message>" per failed file or entry
    std::vector<std::string> folders;     // folders of the last scan
    int32_t generation = 0;               // raised by every load; part of every film-look key
};

bool loadFilmStockFile(const std::string& path, FilmStock& out, std::string& error);
// The preference folder's, the program folder's and the working folder's "filmstocks".
std::vector<std::string> filmstockFolders();
// The built-in pack beside the program, in the preference folder or in the
// working folder; empty when there is none.
std::string findFilmLibraryFile();
// Finds and loads the built-in pack into the process-wide library.
bool loadFilmLibraryFile(std::string& error);
// Folder of the executable with a trailing "/", empty when unknown.
std::string programFolder();
// The user's preference folder with a trailing "/" (created), empty when unknown.
std::string preferenceFolder();

// Start-up and "Rescan Film Profiles": the folders' profiles and the pack's
// stocks together in one library (a folder profile shadows a pack stock of the
// same id), both error lists kept, the folder list kept, `generation` raised
// once. `packPath` empty: the pack is looked for with findFilmLibraryFile.
void reloadFilmLibrary(FilmLibrary& library, const std::vector<std::string>& folders,
                       const std::string& packPath = std::string());
