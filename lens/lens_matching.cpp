/*
 * Picks a database lens for a picture and turns its calibrations into the numbers the grade's lens
 * block stores. Names are compared as normalised text and token sets, which gives an index into
 * `lenses`. lensProfileCoefficients takes such an index, interpolates each kind of calibration at
 * the picture's focal length, and rescales the radii from the calibration camera to the picture's
 * crop. It also stores the index and display name in the block, and findLensIndex uses that pair
 * to find the lens again when the index no longer fits.
 */
#include "lens/lens_matching.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

constexpr double kFullFrameDiagonalMm = 43.2666;

// Lets "canon" agree with "canon inc." whichever side is longer. An empty string is a prefix of
// everything, so a camera without a maker agrees with any maker.
bool prefixEither(const std::string& a, const std::string& b) {
    return a.starts_with(b) || b.starts_with(a);
}

// An unknown focal length or a lens without a range passes, so missing data does not rule a lens
// out. The 0.6 mm slack allows for rounded focal lengths: an 18-55 zoom accepts about 17.4 to
// 55.6.
bool passesFocalTest(const LensRecord& lens, float focal) {
    if (!(focal > 0) || !(lens.focalMax > 0)) return true;
    return lens.focalMin - 0.6f <= focal && focal <= lens.focalMax + 0.6f;
}

bool startsWithDigit(const std::string& token) { return !token.empty() && token[0] >= '0' && token[0] <= '9'; }

// The bracketing entries of `focal` in a list sorted by focal, and the weight of the upper one.
struct Bracket {
    size_t lower = 0, upper = 0;
    double t = 0;
};

// Clamps to the first or last entry instead of extrapolating. With focals 18, 35 and 55, a focal
// of 24 gives lower 0, upper 1 and t = 6/17, about 0.35. The entries must be in ascending order.
template <typename FocalOf>
Bracket bracketFocal(size_t count, double focal, FocalOf focalOf) {
    Bracket b;
    // The count is tested first because focalOf(0) would read past an empty list. The zero indices
    // returned then must not be used on that list.
    if (count == 0 || focal <= focalOf(0)) return b;
    if (focal >= focalOf(count - 1)) {
        b.lower = b.upper = count - 1;
        return b;
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        const double lo = focalOf(i), hi = focalOf(i + 1);
        if (lo <= focal && focal <= hi) {
            b.lower = i;
            b.upper = i + 1;
            b.t = hi - lo > 0 ? (focal - lo) / (hi - lo) : 0;
            return b;
        }
    }
    // A NaN focal fails every comparison and ends here, on the first entry.
    return b;
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

// A camera's model matches the picture's model, or the picture's maker and
// model together: RAW decoders give the model without the maker ("Canon",
// "EOS 30D") where the lens data names the body "Canon EOS 30D". A camera whose
// maker agrees is preferred (the first of the list), one of the same model
// before one that needed the maker; else the last that matched the model alone.
const CameraRecord* LensDatabase::findCamera(std::string_view maker, std::string_view model) const {
    if (model.empty()) return nullptr;
    const std::string wantModel = normalizeLensName(model);
    const std::string wantMaker = normalizeLensName(maker);
    const std::string makerAndModel = wantMaker.empty() ? wantModel : wantMaker + " " + wantModel;
    // These point into `cameras`, so the result is good only while that container stays unchanged.
    const CameraRecord* withMaker = nullptr;
    const CameraRecord* modelOnly = nullptr;
    const CameraRecord* modelOnlyWithMaker = nullptr;
    for (const CameraRecord& camera : cameras) {
        const std::string cameraModel = normalizeLensName(camera.model);
        const bool sameModel = cameraModel == wantModel;
        if (!sameModel && cameraModel != makerAndModel) continue;
        // With no wanted maker, makerAndModel equals wantModel, so the first camera of that model
        // is returned at once.
        if (wantMaker.empty() || prefixEither(normalizeLensName(camera.maker), wantMaker)) {
            if (sameModel) return &camera;
            if (!withMaker) withMaker = &camera;
        } else {
            (sameModel ? modelOnly : modelOnlyWithMaker) = &camera;
        }
    }
    if (withMaker) return withMaker;
    return modelOnly ? modelOnly : modelOnlyWithMaker;
}

// The database value wins; otherwise the two focal lengths give it, as 75 mm equivalent over 50 mm
// real gives 1.5. With neither, the camera counts as full frame.
float LensDatabase::cropFactorFor(const LensCameraData& camera) const {
    if (const CameraRecord* found = findCamera(camera.make, camera.model)) return found->cropFactor;
    if (camera.focal35 > 0 && camera.focal > 0) return camera.focal35 / camera.focal;
    return 1.0f;
}

bool lensTextNamesALens(std::string_view lens) { return !lens.empty() && normalizeLensName(lens) != "unknown"; }

int matchCameraLens(const LensDatabase& database, const LensCameraData& camera, std::string_view mount) {
    const float focal = camera.focal;
    if (!lensTextNamesALens(camera.lens)) {
        if (mount.empty()) return -1;
        // Without a name there is nothing to score, so the first lens in database order with this
        // mount and a fitting focal range is taken.
        for (size_t i = 0; i < database.lenses.size(); ++i) {
            const LensRecord& lens = database.lenses[i];
            if (lens.mount == mount && passesFocalTest(lens, focal)) return static_cast<int>(i);
        }
        return -1;
    }
    // The maker joins the query because a lens model may carry it as a token, and an unmatched
    // token lowers the score.
    const std::vector<std::string> queryTokens = lensNameTokens(camera.lens + " " + camera.make);
    const std::set<std::string> query(queryTokens.begin(), queryTokens.end());
    // Kept apart from the maker, so that a digit in the maker's name cannot reject a lens in the
    // second check below.
    const std::vector<std::string> lensStringTokens = lensNameTokens(camera.lens);
    int best = -1;
    double bestScore = 0;
    for (size_t i = 0; i < database.lenses.size(); ++i) {
        const LensRecord& lens = database.lenses[i];
        if (!passesFocalTest(lens, focal)) continue;
        const std::vector<std::string> tokens = lensNameTokens(lens.model);
        if (tokens.empty()) continue;
        int matched = 0;
        bool rejected = false;
        // Tokens that start with a digit, such as focal lengths, must be in the query, or the lens
        // is dropped. A missing word only lowers the score.
        for (const std::string& token : tokens) {
            if (query.contains(token)) {
                ++matched;
            } else if (startsWithDigit(token)) {
                rejected = true;
                break;
            }
        }
        if (rejected) continue;
        // The same rule the other way round: a number in the picture's lens text that the lens
        // model lacks also rejects it.
        for (const std::string& token : lensStringTokens) {
            if (startsWithDigit(token) && std::find(tokens.begin(), tokens.end(), token) == tokens.end()) {
                rejected = true;
                break;
            }
        }
        if (rejected) continue;
        // The share of the lens's tokens found, plus half the share of the query they cover. Two
        // of 4 lens tokens against a 5-token query give 0.5 + 0.2 = 0.7, which passes the 0.6
        // limit; one match gives 0.35, which does not. The max avoids dividing by zero when the
        // query has no tokens.
        double score = double(matched) / double(tokens.size()) +
                       0.5 * double(matched) / double(std::max<size_t>(1, query.size()));
        // Small enough to act mainly between close names, though it can also lift a score of 0.56
        // over the limit.
        if (!mount.empty() && lens.mount == mount) score += 0.05;
        // The strict comparison keeps the earlier lens on a tie.
        if (best < 0 || score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best >= 0 && bestScore >= 0.6 ? best : -1;
}

// Poly3 and PtLens have a centre scale other than 1 (1 - k1, or d). Measuring the radius after
// that scale makes the linear term 1, which is why each coefficient is divided by a power of it
// one higher than its own index. For k1 = -0.02 and s = 1, a[1] is -0.02 / 1.02^3, about -0.0188.
// The coefficient of r^n also takes s^n for the change of radius unit.
std::array<double, 4> convertDistortionCalibration(double s, const DistortionCalibration& entry) {
    // A model not handled below keeps these zeros, which mean no distortion.
    std::array<double, 4> a{0, 0, 0, 0};
    if (entry.model == kDistortionPoly3) {
        const double k1 = entry.c1;
        a[1] = k1 * s * s / std::pow(1 - k1, 3);
    } else if (entry.model == kDistortionPoly5) {
        a[1] = double(entry.c1) * s * s;
        a[3] = double(entry.c2) * s * s * s * s;
    } else if (entry.model == kDistortionPtLens) {
        // The entry lists the highest power first, so c1 ends in a[2] and c3 in a[0].
        const double pa = entry.c1, pb = entry.c2, pc = entry.c3;
        const double d = 1 - pa - pb - pc;
        a[0] = pc * s / (d * d);
        a[1] = pb * s * s / (d * d * d);
        a[2] = pa * s * s * s / (d * d * d * d);
    }
    return a;
}

std::array<double, 3> interpolateVignettingAtFocal(const std::vector<VignettingCalibration>& entries, float aperture,
                                                   float focal) {
    std::vector<VignettingCalibration> group;
    for (const auto& entry : entries) {
        // Exact comparison works because the caller passes a focal taken from these same entries.
        if (entry.focal == focal) group.push_back(entry);
    }
    if (group.empty()) return {0, 0, 0};
    std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.aperture < b.aperture; });
    const double target = aperture > 0 ? aperture : group.front().aperture;
    const auto values = [](const VignettingCalibration& v) { return std::array<double, 3>{v.k1, v.k2, v.k3}; };
    if (target <= group.front().aperture) return values(group.front());
    if (target >= group.back().aperture) return values(group.back());
    for (size_t i = 0; i + 1 < group.size(); ++i) {
        const double lo = group[i].aperture, hi = group[i + 1].aperture;
        if (lo <= target && target <= hi) {
            // Log2 of the aperture makes the steps even in stops: between f/2 and f/8, f/4 gets t
            // = 0.5, where a linear blend would give 1/3.
            const double logLo = std::log2(lo), logHi = std::log2(hi);
            const double t = logHi > logLo ? (std::log2(target) - logLo) / (logHi - logLo) : 0;
            const auto a = values(group[i]), b = values(group[i + 1]);
            return {mix(a[0], b[0], t), mix(a[1], b[1], t), mix(a[2], b[2], t)};
        }
    }
    return values(group.front());
}

bool lensProfileCoefficients(const LensDatabase& database, int index, float focalIn, float aperture, float cropIn,
                             LensCorrection& block) {
    if (index < 0 || index >= static_cast<int>(database.lenses.size())) return false;
    const LensRecord& lens = database.lenses[static_cast<size_t>(index)];
    // The floor keeps the divisions by c finite; a NaN crop also becomes 0.1.
    const double c = std::max(0.1f, cropIn);
    double f = focalIn;
    if (!(f > 0)) f = lens.focalMin > 0 ? lens.focalMin : 50.0;

    // h is the picture's half diagonal in mm and q half the short side of the calibration camera's
    // frame, the unit of its distortion radii. For crop 1 and aspect 1.5, q is 12 mm, so a
    // full-frame picture gets s = 21.6333 / 12, about 1.80.
    const double h = kFullFrameHalfDiagonalMm / c;
    const double q = 0.5 * (kFullFrameDiagonalMm / lens.cropFactor) / std::hypot(double(lens.aspectRatio), 1.0);
    const double s = h / q;
    // Vignetting radii are relative to the calibration frame's half diagonal, so their scale is
    // the ratio of crops. It is squared here because the terms are even powers: k1 takes m, k2 m^2
    // and k3 m^3. Calibrated at crop 1 and used at 1.5, m is about 0.44.
    const double m = (lens.cropFactor / c) * (lens.cropFactor / c);

    // Reset to neutral first, so a lens lacking one kind of calibration does not keep the previous
    // lens's values.
    block.profDist = {0, 0, 0, 0};
    block.profTcaR = {1, 0, 0};
    block.profTcaB = {1, 0, 0};
    block.profVig = {0, 0, 0};
    double g = f;

    if (!lens.distortion.empty()) {
        // Relies on the entries being in ascending focal order already; the vignetting focals, by
        // contrast, are sorted below.
        const Bracket b = bracketFocal(lens.distortion.size(), f, [&](size_t i) { return lens.distortion[i].focal; });
        const DistortionCalibration& lo = lens.distortion[b.lower];
        const DistortionCalibration& hi = lens.distortion[b.upper];
        // Each entry is converted before mixing, so neighbours of different models can still be
        // blended.
        const auto a = convertDistortionCalibration(s, lo), z = convertDistortionCalibration(s, hi);
        for (size_t i = 0; i < 4; ++i) block.profDist[i] = static_cast<float>(mix(a[i], z[i], b.t));
        if (lo.focal > 0 && hi.focal > 0) {
            const double realLo = lo.realFocal > 0 ? lo.realFocal : lo.focal;
            const double realHi = hi.realFocal > 0 ? hi.realFocal : hi.focal;
            // The ratio of real to nominal focal is blended, not the lengths: a 10 mm entry
            // measured at 10.5 contributes 1.05. Only the fisheye angle below uses g.
            g = f * mix(realLo / lo.focal, realHi / hi.focal, b.t);
        }
    }

    if (!lens.tca.empty()) {
        const Bracket b = bracketFocal(lens.tca.size(), f, [&](size_t i) { return lens.tca[i].focal; });
        // Red and blue alternate in the six terms: constant, linear, then quadratic. Models other
        // than poly3 supply just the constant factor.
        const auto terms = [](const TcaCalibration& t) {
            if (t.model == kTcaPoly3) return std::array<double, 6>{t.vr, t.vb, t.cr, t.cb, t.br, t.bb};
            return std::array<double, 6>{t.vr, t.vb, 0, 0, 0, 0};
        };
        const auto a = terms(lens.tca[b.lower]), z = terms(lens.tca[b.upper]);
        std::array<double, 6> v{};
        for (size_t i = 0; i < 6; ++i) v[i] = mix(a[i], z[i], b.t);
        block.profTcaR = {static_cast<float>(v[0]), static_cast<float>(v[2] * s), static_cast<float>(v[4] * s * s)};
        block.profTcaB = {static_cast<float>(v[1]), static_cast<float>(v[3] * s), static_cast<float>(v[5] * s * s)};
    }

    if (!lens.vignetting.empty()) {
        float farthest = lens.vignetting.front().distance;
        for (const auto& v : lens.vignetting) farthest = std::max(farthest, v.distance);
        std::vector<VignettingCalibration> kept;
        // Entries at nearer focus distances are dropped, so one focal and aperture are not mixed
        // across distances.
        for (const auto& v : lens.vignetting) {
            if (v.distance == farthest) kept.push_back(v);
        }
        // `kept` can repeat a focal once per aperture, so a sorted list without duplicates is
        // needed to bracket it. It is not empty, as the farthest entry itself is kept.
        std::vector<float> focals;
        for (const auto& v : kept) focals.push_back(v.focal);
        std::sort(focals.begin(), focals.end());
        focals.erase(std::unique(focals.begin(), focals.end()), focals.end());
        Bracket b = bracketFocal(focals.size(), f, [&](size_t i) { return double(focals[i]); });
        b.t = static_cast<float>(b.t);
        const auto a = interpolateVignettingAtFocal(kept, aperture, focals[b.lower]);
        const auto z = interpolateVignettingAtFocal(kept, aperture, focals[b.upper]);
        block.profVig = {static_cast<float>(mix(a[0], z[0], b.t) * m), static_cast<float>(mix(a[1], z[1], b.t) * m * m),
                         static_cast<float>(mix(a[2], z[2], b.t) * m * m * m)};
    }

    if (lens.type != kFisheyeNone) {
        block.fisheye = lens.type;
        // Image radius of the picture's corner per unit of focal length. Equidistant uses it
        // directly as the angle: 15 mm on full frame gives 1.442 rad, a diagonal field of about
        // 165 degrees.
        const double x = h / g;
        double angle = x;
        switch (lens.type) {
            case kFisheyeEquisolid: angle = 2 * std::asin(std::clamp(x / 2, -1.0, 1.0)); break;
            case kFisheyeStereographic: angle = 2 * std::atan(x / 2); break;
            case kFisheyeOrthographic: angle = std::asin(std::clamp(x, -1.0, 1.0)); break;
            default: break;
        }
        block.fisheyeFov = static_cast<float>(std::clamp(2 * angle * (180 / 3.14159265358979), 60.0, 360.0));
    } else if (block.profOn && block.lensIndex >= 0 && block.lensIndex < static_cast<int>(database.lenses.size()) &&
               database.lenses[static_cast<size_t>(block.lensIndex)].type != kFisheyeNone) {
        // Clears the fisheye only when the block's previous profile lens was one; a projection set
        // otherwise stays. This has to run before lensIndex is overwritten below.
        block.fisheye = kFisheyeNone;
    }

    block.profOn = true;
    block.lensIndex = index;
    block.profLens = lens.displayName();
    // Stores the focal after the fallback, since buildLensModel may derive the perspective focal
    // from it.
    block.profFocal = static_cast<float>(f);
    block.profAperture = aperture;
    block.profCrop = static_cast<float>(c);
    return true;
}

int findLensIndex(const LensCorrection& block, const LensDatabase& database) {
    if (block.profLens.empty()) return -1;
    const int cached = block.lensIndex;
    // The name is checked because the index may point at another lens once the database changes.
    // Among lenses sharing a display name, a valid cached index keeps the chosen one, where the
    // search would return the first.
    if (cached >= 0 && cached < static_cast<int>(database.lenses.size()) &&
        database.lenses[static_cast<size_t>(cached)].displayName() == block.profLens) {
        return cached;
    }
    for (size_t i = 0; i < database.lenses.size(); ++i) {
        if (database.lenses[i].displayName() == block.profLens) return static_cast<int>(i);
    }
    return -1;
}
