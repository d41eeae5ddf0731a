/*
 * Loads camera and lens records from a folder of XML files into one shared LensDatabase and
 * supplies the name rules used for comparing lenses. loadLensDatabase asks findLensDatabaseFolder
 * for candidate folders, and loadLensDatabaseFrom reads them in order until one yields a lens,
 * then sorts the lenses by display name. Unreadable files and unknown calibration models are
 * skipped without a report. Each load replaces the record lists, so pointers into them do not
 * survive it; the generation counter tells callers that this happened.
 */
#include "lens/lens_database.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "lens/xml_reader.h"
#include "platform/pref_file_path.h"
#include "platform/safe_write.h"
#include "platform/text_trim.h"

namespace fs = std::filesystem;

namespace {

// A missing child and an empty one look the same to the callers, which then keep the record's
// default.
std::string childText(const XmlNode& node, std::string_view name) {
    const XmlNode* child = node.findChild(name);
    return child ? child->text : std::string();
}

// Matches exact text only; any other or missing type counts as no fisheye projection.
FisheyeProjection lensType(const std::string& text) {
    if (text == "fisheye") return kFisheyeEquidistant;
    if (text == "equisolid" || text == "fisheye_thoby") return kFisheyeEquisolid;
    if (text == "stereographic") return kFisheyeStereographic;
    if (text == "orthographic") return kFisheyeOrthographic;
    return kFisheyeNone;
}

// Appends to the lens, so several calibration elements in one lens add up.
void readCalibration(const XmlNode& calibration, LensRecord& lens) {
    for (const XmlNode& entry : calibration.children) {
        const auto modelIt = entry.attributes.find("model");
        // A missing model becomes an empty string, which matches none of the branches below, so
        // the entry is dropped.
        const std::string model = modelIt == entry.attributes.end() ? std::string() : modelIt->second;
        if (entry.name == "distortion") {
            DistortionCalibration d;
            d.focal = entry.attrFloat("focal", 0.0f);
            d.realFocal = entry.attrFloat("real-focal", 0.0f);
            if (model == "poly3") {
                d.model = kDistortionPoly3;
                d.c1 = entry.attrFloat("k1", 0.0f);
            } else if (model == "poly5") {
                d.model = kDistortionPoly5;
                d.c1 = entry.attrFloat("k1", 0.0f);
                d.c2 = entry.attrFloat("k2", 0.0f);
            } else if (model == "ptlens") {
                d.model = kDistortionPtLens;
                d.c1 = entry.attrFloat("a", 0.0f);
                d.c2 = entry.attrFloat("b", 0.0f);
                d.c3 = entry.attrFloat("c", 0.0f);
            } else {
                // Leaves before the push_back, so an unknown model never enters the list as a
                // half-filled record.
                continue;
            }
            lens.distortion.push_back(d);
        } else if (entry.name == "tca") {
            TcaCalibration t;
            t.focal = entry.attrFloat("focal", 0.0f);
            if (model == "linear") {
                t.model = kTcaLinear;
                // A missing factor defaults to 1, which leaves that colour's size unchanged.
                t.vr = entry.attrFloat("kr", 1.0f);
                t.vb = entry.attrFloat("kb", 1.0f);
            } else if (model == "poly3") {
                t.model = kTcaPoly3;
                t.vr = entry.attrFloat("vr", 1.0f);
                t.vb = entry.attrFloat("vb", 1.0f);
                t.cr = entry.attrFloat("cr", 0.0f);
                t.cb = entry.attrFloat("cb", 0.0f);
                t.br = entry.attrFloat("br", 0.0f);
                t.bb = entry.attrFloat("bb", 0.0f);
            } else {
                continue;
            }
            lens.tca.push_back(t);
        } else if (entry.name == "vignetting" && model == "pa") {
            VignettingCalibration v;
            v.focal = entry.attrFloat("focal", 0.0f);
            v.aperture = entry.attrFloat("aperture", 0.0f);
            v.distance = entry.attrFloat("distance", 1000.0f);
            v.k1 = entry.attrFloat("k1", 0.0f);
            v.k2 = entry.attrFloat("k2", 0.0f);
            v.k3 = entry.attrFloat("k3", 0.0f);
            lens.vignetting.push_back(v);
        }
    }
}

LensRecord readLens(const XmlNode& node) {
    LensRecord lens;
    lens.maker = childText(node, "maker");
    lens.model = childText(node, "model");
    lens.mount = childText(node, "mount");
    const std::string crop = childText(node, "cropfactor");
    // atof gives 0 for text it cannot read, and the floor turns that into 0.1 instead of a zero
    // crop factor.
    if (!crop.empty()) lens.cropFactor = std::max(0.1f, static_cast<float>(std::atof(crop.c_str())));
    const std::string aspect = childText(node, "aspect-ratio");
    if (!aspect.empty()) lens.aspectRatio = parseAspectRatio(aspect);
    lens.type = lensType(childText(node, "type"));
    for (const XmlNode& child : node.children) {
        if (child.name == "calibration") readCalibration(child, lens);
    }
    // Stable, so entries with the same focal length keep their document order.
    std::stable_sort(lens.distortion.begin(), lens.distortion.end(),
                     [](const auto& a, const auto& b) { return a.focal < b.focal; });
    std::stable_sort(lens.tca.begin(), lens.tca.end(), [](const auto& a, const auto& b) { return a.focal < b.focal; });
    // Must follow the calibration reading, because the range falls back to the calibration focals
    // when the model text has none.
    lens.parseFocalRange();
    return lens;
}

CameraRecord readCamera(const XmlNode& node) {
    CameraRecord camera;
    camera.maker = childText(node, "maker");
    camera.model = childText(node, "model");
    camera.mount = childText(node, "mount");
    const std::string crop = childText(node, "cropfactor");
    // Unlike a lens, a camera keeps whatever was read, so unreadable text gives 0 and users of the
    // value must allow for it.
    if (!crop.empty()) camera.cropFactor = static_cast<float>(std::atof(crop.c_str()));
    return camera;
}

const XmlNode* findDatabaseElement(const XmlNode& root) {
    const XmlNode* first = nullptr;
    for (const XmlNode& child : root.children) {
        if (child.name != "lensdatabase") continue;
        // An element without "lang" wins wherever it stands; otherwise the first one with it is
        // used. The result points into root and lives only as long as root does.
        if (!child.attributes.contains("lang")) return &child;
        if (!first) first = &child;
    }
    return first;
}

void readDatabaseFile(const fs::path& path, LensDatabase& database) {
    // Opening at the end lets tellg report the file size, so the whole file can be read in one
    // call.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return;
    const std::streamoff size = in.tellg();
    if (size < 0) return;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return;
    XmlNode root;
    // Nothing has been added to the database yet at this point, so a file that fails to parse
    // contributes no records.
    if (!parseXml(bytes, root)) return;
    const XmlNode* top = findDatabaseElement(root);
    if (!top) return;
    for (const XmlNode& child : top->children) {
        if (child.name == "camera") {
            CameraRecord camera = readCamera(child);
            if (!camera.model.empty()) database.cameras.push_back(std::move(camera));
        } else if (child.name == "lens") {
            LensRecord lens = readLens(child);
            // A lens without any calibration entry is still useful when its type names a fisheye
            // projection.
            const bool hasData = !lens.distortion.empty() || !lens.tca.empty() || !lens.vignetting.empty() ||
                                 lens.type != kFisheyeNone;
            if (!lens.model.empty() && hasData) database.lenses.push_back(std::move(lens));
        }
    }
}

// The ".xml" files directly in `folder`, sorted; an unreadable folder gives none.
std::vector<fs::path> xmlFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code forms report failures without throwing. If opening fails the loop never runs;
    // if a later step fails, the files found so far are kept.
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (it->path().extension().string() == ".xml") files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the load order, and with it the order of
    // lenses with equal names, repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// The base folder itself comes before its subfolders, so it wins if both hold lenses.
void appendCandidates(std::vector<std::string>& list, const std::string& base) {
    list.push_back(base);
    list.push_back(base + "/db");
    list.push_back(base + "/data/db");
    list.push_back(base + "/version_2");
}

// Plain ASCII test that, unlike std::isdigit, may be given a negative char.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

LensDatabase& LensDatabase::instance() {
    static LensDatabase database;
    return database;
}

void loadLensDatabaseFrom(LensDatabase& database, const std::vector<std::string>& candidates) {
    // Set before the search, so a search that finds nothing also counts as loaded and is not
    // repeated until a load is forced.
    database.loaded = true;
    database.lenses.clear();
    database.cameras.clear();
    database.folder.clear();
    for (const std::string& candidate : candidates) {
        const fs::path folder = fs::u8path(candidate);
        std::error_code error;
        if (!fs::is_directory(folder, error)) continue;
        const std::vector<fs::path> files = xmlFilesIn(folder);
        if (files.empty()) continue;
        for (const fs::path& file : files) readDatabaseFile(file, database);
        // The first folder with a lens ends the search; records from several folders are never
        // mixed.
        if (!database.lenses.empty()) {
            database.folder = candidate;
            break;
        }
        // Cameras from a folder without lenses are dropped, so they cannot end up beside the
        // lenses of a later one.
        database.cameras.clear();
    }
    // Sorted by display name, each name made once.
    std::vector<std::pair<std::string, size_t>> order;
    order.reserve(database.lenses.size());
    for (size_t i = 0; i < database.lenses.size(); ++i) order.emplace_back(database.lenses[i].displayName(), i);
    // Sorts small name and index pairs instead of whole records; equal names stay in load order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LensRecord> sorted;
    sorted.reserve(order.size());
    // Each index occurs once in the list, so no record is moved from twice.
    for (const auto& entry : order) sorted.push_back(std::move(database.lenses[entry.second]));
    database.lenses = std::move(sorted);
    // Counts empty loads too, since those also discard the earlier records.
    ++database.generation;
}

void loadLensDatabase(bool force) {
    LensDatabase& database = LensDatabase::instance();
    if (database.loaded && !force) return;
    loadLensDatabaseFrom(database, findLensDatabaseFolder());
}

std::string lensfunTxtPath() { return prefFilePath("lensfun.txt"); }

// Only the first line matters. A missing file and a blank line both give an empty string, meaning
// no chosen folder.
std::string readLensfunTxt() {
    std::ifstream in(fs::u8path(lensfunTxtPath()), std::ios::binary);
    if (!in) return {};
    std::string line;
    std::getline(in, line);
    return trimWhitespace(line);
}

void setLensDatabaseFolder(const std::string& folder) {
    // A failed write keeps the old choice; the reload happens either way.
    writeFileReplacing(lensfunTxtPath(), folder + "\n");
    // Forced, because the database is normally loaded already and the call would otherwise return
    // at once.
    loadLensDatabase(true);
}

std::vector<std::string> findLensDatabaseFolder() {
    std::vector<std::string> list;
    const std::string chosen = readLensfunTxt();
    if (!chosen.empty()) appendCandidates(list, chosen);
    // SDL hands over a string that the caller must free, or null. It ends with a path separator,
    // so "lensfun" can follow directly.
    if (char* base = SDL_GetBasePath()) {
        appendCandidates(list, std::string(base) + "lensfun");
        SDL_free(base);
    }
    list.push_back(kSystemLensfunFolder);
    return list;
}

float parseAspectRatio(std::string_view text) {
    const std::string value(text);
    const size_t colon = value.find(':');
    if (colon != std::string::npos) {
        // atof stops at the first character it cannot use: "3:2" gives 3 before the colon and 2
        // after it. "3:" gives 0 below, which the next line catches before the division.
        const double below = std::atof(value.c_str() + colon + 1);
        if (below <= 0) return 1.5f;
        return static_cast<float>(std::atof(value.c_str()) / below);
    }
    const double ratio = std::atof(value.c_str());
    return ratio > 0 ? static_cast<float>(ratio) : 1.5f;
}

// Walks the bytes and ends a token whenever the class changes or a separator appears. "18-55mm
// F3.5" gives 18, 55, mm, f and 3.5.
std::vector<std::string> lensNameTokens(std::string_view text) {
    enum Class { kNone, kLetter, kDigit };
    std::vector<std::string> tokens;
    std::string current;
    Class previous = kNone;
    // Strips trailing dots, so "2." and "2" become the same token, and adds nothing when the run
    // is empty.
    const auto endToken = [&] {
        while (!current.empty() && current.back() == '.') current.pop_back();
        if (!current.empty()) tokens.push_back(current);
        current.clear();
    };
    for (const char byte : text) {
        const unsigned char c = static_cast<unsigned char>(byte);
        Class kind = kNone;
        // Bytes from 128 up are neither letter nor digit, so non-ASCII characters act as
        // separators. A dot continues a number but never starts one.
        if (c < 128 && std::isalpha(c)) kind = kLetter;
        else if (isDigit(byte) || (byte == '.' && previous == kDigit)) kind = kDigit;
        if (kind == kNone) {
            endToken();
            previous = kNone;
            continue;
        }
        if (kind != previous && previous != kNone) endToken();
        current += static_cast<char>(std::tolower(c));
        previous = kind;
    }
    endToken();
    return tokens;
}

std::string normalizeLensName(std::string_view text) {
    std::string joined;
    // Rejoining with single spaces makes spelling variants equal: "EF-S 18-55mm" and "ef s 18 55
    // mm" both give "ef s 18 55 mm".
    for (const std::string& token : lensNameTokens(text)) {
        if (!joined.empty()) joined += ' ';
        joined += token;
    }
    return joined;
}

std::string LensRecord::displayName() const {
    // The exact prefix test settles the plain cases before the costlier normalised one, which also
    // catches differences in case and punctuation.
    if (maker.empty() || model.starts_with(maker)) return model;
    const std::string normalMaker = normalizeLensName(maker);
    // A maker without any ASCII letter or digit normalises to nothing and is left out of the name.
    if (normalMaker.empty() || normalizeLensName(model).starts_with(normalMaker)) return model;
    return maker + " " + model;
}

void LensRecord::parseFocalRange() {
    const char* text = model.c_str();
    const size_t length = model.size();
    for (size_t i = 0; i < length; ++i) {
        if (!isDigit(text[i])) continue;
        if (i > 0) {
            const char before = text[i - 1];
            // Skips places inside a number or after a dot, slash or dash, so the 8 of "f/2.8" and
            // the 55 of "18-55mm" do not start a number of their own.
            if (isDigit(before) || before == '.' || before == '/' || before == '-') continue;
        }
        char* end = nullptr;
        // For "18-55mm" this reads 18 and stops at the dash; the block below then reads 55. A
        // single "8mm" keeps high equal to low.
        const double low = std::strtod(text + i, &end);
        double high = low;
        if (*end == '-') {
            char* afterHigh = nullptr;
            const double value = std::strtod(end + 1, &afterHigh);
            // If no number follows the dash, end stays on it, the "mm" test fails and the scan
            // moves on.
            if (afterHigh != end + 1) {
                high = value;
                end = afterHigh;
            }
        }
        while (*end == ' ') ++end;
        // Only a number followed by "mm", with or without spaces between, is a focal length, so
        // apertures and version numbers are passed over.
        if (end[0] == 'm' && end[1] == 'm') {
            focalMin = static_cast<float>(low);
            focalMax = static_cast<float>(high);
            return;
        }
    }
    float smallest = 1e9f, largest = 0.0f;
    const auto take = [&](float focal) {
        smallest = std::min(smallest, focal);
        largest = std::max(largest, focal);
    };
    for (const auto& d : distortion) take(d.focal);
    for (const auto& t : tca) take(t.focal);
    for (const auto& v : vignetting) take(v.focal);
    // Without entries, or with focals of 0 only, largest stays 0 and the range is left alone, so
    // the starting value 1e9 is never stored.
    if (largest > 0) {
        focalMin = smallest;
        focalMax = largest;
    }
}
