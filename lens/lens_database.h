// The lens database: camera bodies and lens calibrations read from a folder of
// lensfun XML files, the remembered folder choice ("lensfun.txt" in the
// preference folder), and the lens-name rules every comparison uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lens/lens_model.h"

struct CameraRecord {
    std::string maker, model, mount;
    float cropFactor = 1.0f;  // not clamped
};

struct DistortionCalibration {
    float focal = 0.0f;
    float realFocal = 0.0f;
    int model = 0;  // 1 poly3 (k1), 2 poly5 (k1, k2), 3 ptlens (a, b, c)
    float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
};

struct TcaCalibration {
    float focal = 0.0f;
    int model = 0;  // 1 linear (kr, kb in vr, vb), 2 poly3
    float vr = 1.0f, vb = 1.0f, cr = 0.0f, cb = 0.0f, br = 0.0f, bb = 0.0f;
};

// The "pa" model 1 + k1 r^2 + k2 r^4 + k3 r^6 at one focal, aperture and distance.
struct VignettingCalibration {
    float focal = 0.0f;
    float aperture = 0.0f;
    float distance = 1000.0f;
    float k1 = 0.0f, k2 = 0.0f, k3 = 0.0f;
};

enum DistortionModel : int { kDistortionPoly3 = 1, kDistortionPoly5 = 2, kDistortionPtLens = 3 };
enum TcaModel : int { kTcaLinear = 1, kTcaPoly3 = 2 };

struct LensRecord {
    std::string maker, model, mount;
    float cropFactor = 1.0f;   // of the camera the calibration was measured on, at least 0.1
    float aspectRatio = 1.5f;
    FisheyeProjection type = kFisheyeNone;
    float focalMin = 0.0f, focalMax = 0.0f;  // mm; both 0 without a known range
    std::vector<DistortionCalibration> distortion;  // by focal ascending
    std::vector<TcaCalibration> tca;                // by focal ascending
    std::vector<VignettingCalibration> vignetting;  // document order

    // The model alone when it already names the maker, else "maker model".
    std::string displayName() const;
    // The range from the model text ("18-55mm", "8mm"), else from the calibration focals.
    void parseFocalRange();
};

// The picture's camera data from its metadata; texts may be empty, numbers 0.
struct LensCameraData {
    std::string make, model, lens;
    float focal = 0.0f;    // mm
    float focal35 = 0.0f;  // 35 mm equivalent
    float aperture = 0.0f; // f-number
};

struct LensDatabase {
    bool loaded = false;
    std::string folder;               // the folder the lenses came from; empty when none
    std::vector<LensRecord> lenses;   // sorted by displayName
    std::vector<CameraRecord> cameras;
    int generation = 0;  // counts the loads, so callers can tell when to rebuild what they derived

    static LensDatabase& instance();

    // The camera of that model, preferring one whose maker agrees; null when none.
    const CameraRecord* findCamera(std::string_view maker, std::string_view model) const;
    // The found camera's crop factor, else focal35 / focal, else 1.
    float cropFactorFor(const LensCameraData& camera) const;
};

// Loads the database unless it is loaded already (or `force`).
void loadLensDatabase(bool force);
// Remembers the folder in "lensfun.txt" and reloads, whatever the write did.
void setLensDatabaseFolder(const std::string& folder);
// The folders tried, in order: the remembered one (and its db, data/db and
// version_2 subfolders), a "lensfun" folder beside the program (likewise), and
// the system's lensfun data.
std::vector<std::string> findLensDatabaseFolder();
std::string lensfunTxtPath();
std::string readLensfunTxt();
// Fills `database` from the first candidate folder that yields a lens.
void loadLensDatabaseFrom(LensDatabase& database, const std::vector<std::string>& candidates);

// "3:2" gives 1.5, "1.777" 1.777; 1.5 for anything unusable.
float parseAspectRatio(std::string_view text);
// Lower-case letter and number runs ("50mm" gives 50 and mm, "f/1.8" f and 1.8).
std::vector<std::string> lensNameTokens(std::string_view text);
std::string normalizeLensName(std::string_view text);

// The system's lensfun data, tried after the program's own candidates.
inline constexpr const char* kSystemLensfunFolder = "/usr/share/lensfun/version_1";
