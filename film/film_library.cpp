// Loading film stocks from profile folders and from the built-in pack.
#include "film/film_library.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "film/film_profile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// An array of single characters has no closing zero, so sizeof gives exactly the six bytes to
// compare. In a pack they are followed by a four-byte entry count and then by the entries: name
// length, name, data length, JSON text.
const char kPackMagic[6] = {'V', 'Z', 'P', 'K', '1', '\n'};

// Builds the number byte by byte, lowest byte first, so neither the host's byte order nor the
// alignment of `p` matters: 2A 01 00 00 gives 42 + 256 = 298. The caller must have checked that
// four bytes remain.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// An empty file counts as a success with no bytes; loadPack then rejects it by its size.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

FilmLibrary& FilmLibrary::instance() {
    static FilmLibrary library;
    return library;
}

int FilmLibrary::indexOf(const std::string& id) const {
    for (size_t i = 0; i < stocks.size(); ++i)
        if (stocks[i].id == id) return static_cast<int>(i);
    return -1;
}

void FilmLibrary::scanFolders(const std::vector<std::string>& list) {
    stocks.clear();
    loadErrors.clear();
    // A caller may pass this library's own `folders` to scan them again; the list is then already
    // in place.
    if (&list != &folders) folders = list;
    ++generation;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // A folder that does not exist is normal and adds no line to the errors.
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        fs::directory_iterator it(folder, ec), end;
        // Iterating with an error code keeps an unreadable folder from throwing; the files found
        // up to that point are still loaded.
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code statusError;
            if (!it->is_regular_file(statusError) || statusError) continue;
            if (it->path().extension() == ".json") files.push_back(it->path());
        }
        // Directory order is unspecified, and the first file wins an id, so without the sort the
        // winner could differ between machines.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            FilmStock stock;
            std::string error;
            if (loadFilmStockFile(file.string(), stock, error)) {
                // A later profile with an id already taken is dropped without an error line.
                if (indexOf(stock.id) < 0) stocks.push_back(std::move(stock));
            } else {
                loadErrors.push_back(file.filename().string() + ": " + error);
            }
        }
    }
}

// Returns the first listed folder that exists, else tries to create the first of the list. The
// result of the creation is ignored, so the returned folder may still be missing and a save into
// it can fail.
std::string FilmLibrary::userFolder() const {
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) return folder;
    }
    const std::string folder = folders.empty() ? std::string("filmstocks") : folders.front();
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

bool FilmLibrary::loadPack(const uint8_t* bytes, size_t size, std::string& error) {
    stocks.clear();
    loadErrors.clear();
    folders.clear();
    ++generation;
    // Ten bytes are the magic and the count. The size is tested first, so `bytes` is not read for
    // a shorter or empty buffer. The library has already been emptied by then, so a rejected pack
    // leaves no stocks behind.
    if (size < 10 || std::memcmp(bytes, kPackMagic, sizeof kPackMagic) != 0) {
        error = "corrupt film container";
        return false;
    }
    const uint32_t count = readU32(bytes + 6);
    size_t pos = 10;
    for (uint32_t e = 0; e < count; ++e) {
        // Every length is compared with the bytes that remain, so no length in
        // the file can make a read run past the end.
        if (size - pos < 4) {
            error = "truncated film container";
            break;
        }
        const uint32_t nameLength = readU32(bytes + pos);
        pos += 4;
        if (size - pos < nameLength) {
            error = "truncated film container";
            break;
        }
        const std::string name(reinterpret_cast<const char*>(bytes + pos), nameLength);
        pos += nameLength;
        if (size - pos < 4) {
            error = "truncated film container";
            break;
        }
        const uint32_t dataLength = readU32(bytes + pos);
        pos += 4;
        if (size - pos < dataLength) {
            error = "truncated film container";
            break;
        }
        const char* data = reinterpret_cast<const char*>(bytes + pos);
        pos += dataLength;

        FilmStock stock;
        std::string entryError;
        bool ok = false;
        // The try block sits inside the loop, so bad JSON costs one entry and one error line;
        // `pos` has already moved on to the next entry.
        try {
            const json document = json::parse(data, data + dataLength);
            ok = readFilmStock(document, name, "enc:" + name, stock, entryError);
        } catch (const json::exception& ex) {
            entryError = ex.what();
        }
        if (ok) {
            if (indexOf(stock.id) < 0) stocks.push_back(std::move(stock));
        } else {
            loadErrors.push_back(name + ": " + entryError);
        }
    }
    // A cut-off pack keeps what it held, and the film panel says that it was cut off.
    if (error == "truncated film container") loadErrors.push_back("filmstocks.enc: truncated film container");
    // True also for a truncated pack or one with failed entries; false is kept for a bad header.
    return true;
}

bool loadFilmStockFile(const std::string& path, FilmStock& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return false;
    }
    json document;
    try {
        document = json::parse(in, nullptr, true, false);
    } catch (const json::exception& e) {
        error = e.what();
        return false;
    }
    // The file stem and path take the places that the entry name and "enc:" name have for a pack
    // entry.
    return readFilmStock(document, fs::path(path).stem().string(), path, out, error);
}

std::string programFolder() {
    // SDL hands over a string that the caller must free, so it is copied first. It ends with a
    // separator, which is why callers can append file names directly.
    char* base = SDL_GetBasePath();
    if (!base) return std::string();
    std::string folder(base);
    SDL_free(base);
    return folder;
}

std::string preferenceFolder() {
    // Both names become part of the folder's path, so changing either would make the program look
    // in a different folder from the one that holds the user's profiles.
    char* pref = SDL_GetPrefPath("Oxtaline", "Oxtaline");
    if (!pref) return std::string();
    std::string folder(pref);
    SDL_free(pref);
    return folder;
}

// The order is the priority, since scanFolders lets the first folder win an id: the user's own
// profiles come before those beside the program. When the working folder is also the program
// folder, its files are read twice and the repeated ids are dropped.
std::vector<std::string> filmstockFolders() {
    std::vector<std::string> list;
    const std::string pref = preferenceFolder();
    if (!pref.empty()) {
        std::error_code ec;
        fs::create_directories(pref + "filmstocks", ec);
        list.push_back(pref + "filmstocks");
    }
    const std::string program = programFolder();
    if (!program.empty()) list.push_back(program + "filmstocks");
    list.push_back("filmstocks");
    return list;
}

std::string findFilmLibraryFile() {
    std::vector<std::string> candidates;
    const std::string program = programFolder();
    if (!program.empty()) candidates.push_back(program + "filmstocks.enc");
    const std::string pref = preferenceFolder();
    if (!pref.empty()) candidates.push_back(pref + "filmstocks.enc");
    candidates.push_back("filmstocks.enc");
    for (const std::string& path : candidates) {
        std::error_code ec;
        // symlink_status does not follow links, so a broken link counts as found and ends the
        // search. Loading then reports that it cannot be read, instead of quietly taking a pack
        // from a later place.
        if (fs::exists(fs::symlink_status(path, ec))) return path;
    }
    return std::string();
}

namespace {

bool loadPackFile(FilmLibrary& library, const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes)) {
        error = "cannot read filmstocks.enc";
        return false;
    }
    return library.loadPack(bytes.data(), bytes.size(), error);
}

}  // namespace

// Replaces everything in the library, folder profiles and folder list included; reloadFilmLibrary
// is the call that keeps both sources.
bool loadFilmLibraryFile(std::string& error) {
    const std::string path = findFilmLibraryFile();
    if (path.empty()) {
        error = "filmstocks.enc not found";
        return false;
    }
    return loadPackFile(FilmLibrary::instance(), path, error);
}

void reloadFilmLibrary(FilmLibrary& library, const std::vector<std::string>& folders, const std::string& packPath) {
    const int32_t before = library.generation;
    library.scanFolders(folders);
    // The scan's results are moved aside because loadPack clears all three lists of the library.
    std::vector<FilmStock> merged = std::move(library.stocks);
    std::vector<std::string> errors = std::move(library.loadErrors);
    std::vector<std::string> scanned = std::move(library.folders);

    std::string error;
    const std::string path = packPath.empty() ? findFilmLibraryFile() : packPath;
    bool loaded = false;
    if (path.empty()) {
        error = "filmstocks.enc not found";
    } else {
        loaded = loadPackFile(library, path, error);
    }
    // An unreadable file returns before loadPack touches the library, while a bad header returns
    // after it has cleared it. Clearing here makes both end the same way: the folder profiles
    // remain, with one line for the pack.
    if (!loaded) {
        library.stocks.clear();
        library.loadErrors.clear();
        errors.push_back(error);
    }
    for (FilmStock& stock : library.stocks) {
        const bool shadowed = std::any_of(merged.begin(), merged.end(),
                                          [&](const FilmStock& s) { return s.id == stock.id; });
        // The id is compared before the stock is moved from, and folder profiles are already in
        // `merged`, so they win.
        if (!shadowed) merged.push_back(std::move(stock));
    }
    errors.insert(errors.end(), library.loadErrors.begin(), library.loadErrors.end());
    library.stocks = std::move(merged);
    library.loadErrors = std::move(errors);
    library.folders = std::move(scanned);
    // scanFolders and loadPack each raise the number, so from 7 it could stand at 8 or 9 here,
    // depending on whether the pack could be read. Setting it gives 8 in both cases.
    library.generation = before + 1;
}
