/*
 * Checks the way from a picture's camera and lens names to a body, a lens index and finally the
 * coefficients of a LensCorrection. Matching is tested first on small hand-built databases and
 * then on the installed lens data, where the mount of the body found is handed to the lens search.
 * The profile tests write lensfun's formulas out again and compare them with the block that
 * lensProfileCoefficients fills. The main difficulty there is units: lensfun measures distortion
 * radii against half the short side of the calibration sensor, while the block uses radii where
 * the picture's corner is 1.
 */
#include "lens/lens_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/support/temp_folder.h"

namespace {

// Loaded once, on the first call, and then shared as a constant by the tests that need real data.
// The explicit list bypasses any remembered folder, so a user's own choice cannot change the
// results.
const LensDatabase& debianDatabase() {
    static LensDatabase db = [] {
        LensDatabase loaded;
        loadLensDatabaseFrom(loaded, {kSystemLensfunFolder});
        return loaded;
    }();
    return db;
}

// Sets the focal range directly instead of parsing it from the name, so name and range can be
// chosen independently. The distortion entry has no coefficients and gives the lens some
// calibration.
LensRecord namedLens(const char* model, float lo = 0, float hi = 0, const char* mount = "") {
    LensRecord lens;
    lens.model = model;
    lens.mount = mount;
    lens.focalMin = lo;
    lens.focalMax = hi;
    lens.distortion.push_back({.focal = lo, .model = kDistortionPoly3});
    return lens;
}

LensCameraData cameraData(const char* make, const char* model, const char* lens, float focal) {
    LensCameraData data;
    data.make = make;
    data.model = model;
    data.lens = lens;
    data.focal = focal;
    return data;
}

TEST(CameraMatch, ModelMakerAndRebadgedBodies) {
    LensDatabase db;
    // The second and third bodies have the same model once case is ignored, so the maker alone can
    // tell them apart.
    db.cameras = {{"Canon", "Canon EOS 5D", "Canon EF", 1.0f},
                  {"Leica", "V-Lux 1", "L1", 2.0f},
                  {"Panasonic", "V-LUX 1", "P1", 3.0f},
                  {"", "Makerless", "", 4.0f}};
    EXPECT_EQ(db.findCamera("Canon", "Canon EOS 5D")->mount, "Canon EF");
    EXPECT_EQ(db.findCamera("CANON INC.", "canon eos-5d")->mount, "Canon EF");  // normalised, maker prefix
    // A missing maker does not rule a body out, so the model is enough here.
    EXPECT_EQ(db.findCamera("", "Canon EOS 5D")->mount, "Canon EF");
    EXPECT_EQ(db.findCamera("Panasonic", "V-Lux 1")->mount, "P1");
    EXPECT_EQ(db.findCamera("Someone", "V-Lux 1")->mount, "P1");  // model only: the last match
    EXPECT_EQ(db.findCamera("Anyone", "Makerless")->mount, "");
    // An empty model must not match a body, although the maker fits.
    EXPECT_EQ(db.findCamera("Canon", ""), nullptr);
    EXPECT_EQ(db.findCamera("Canon", "EOS 6D"), nullptr);

    // A known body's own crop factor is used. Without a body it is the ratio of the 35 mm
    // equivalent to the real focal length, here 30 / 20 = 1.5.
    EXPECT_FLOAT_EQ(db.cropFactorFor(cameraData("Leica", "V-Lux 1", "", 10)), 2.0f);
    LensCameraData unknown = cameraData("X", "Unknown body", "", 20);
    unknown.focal35 = 30;
    EXPECT_FLOAT_EQ(db.cropFactorFor(unknown), 1.5f);
    // With no focal length the ratio cannot be formed, so the result is 1.
    unknown.focal = 0;
    EXPECT_FLOAT_EQ(db.cropFactorFor(unknown), 1.0f);
}

// A picture's maker and model together match a body whose model names the
// maker: RAW decoders give the model alone. The same model with an agreeing
// maker is still preferred, then such a body, then the same model alone.
TEST(CameraMatch, MakerAndModelTogetherMatchABodyNamedWithItsMaker) {
    LensDatabase db;
    db.cameras = {{"Canon", "Canon EOS 30D", "Canon EF-S", 1.6f},
                  {"Other", "EOS 30D", "X", 2.0f},
                  {"Canon", "EOS 30D", "Y", 3.0f}};
    EXPECT_EQ(db.findCamera("Canon", "EOS 30D")->mount, "Y");              // the same model first
    EXPECT_EQ(db.findCamera("Canon", "Canon EOS 30D")->mount, "Canon EF-S");
    EXPECT_EQ(db.findCamera("", "EOS 30D")->mount, "X");                   // no maker: the model alone
    EXPECT_EQ(db.findCamera("Nikon", "EOS 30D")->mount, "Y");              // model only: the last match
    // Removes the Canon body named just "EOS 30D". Now "Canon" joined with "eos-30d" normalises to
    // "canon eos 30d", which equals the first body's model and beats the equal model of another
    // maker.
    db.cameras.pop_back();
    EXPECT_EQ(db.findCamera("Canon", "eos-30d")->mount, "Canon EF-S");  // a maker that agrees wins
    // Nikon joined with this model names no body here, so the model alone decides.
    EXPECT_EQ(db.findCamera("Nikon", "EOS 30D")->mount, "X");
    // Neither maker agrees with Canon, yet both models equal the joined name, so this reaches the
    // rule for maker and model alone.
    db.cameras = {{"Foo", "Canon EOS 30D", "F", 1.1f}, {"Bar", "Canon EOS 30D", "B", 1.2f}};
    EXPECT_EQ(db.findCamera("Canon", "EOS 30D")->mount, "B");  // maker and model alone: the last one
    // The joined name has to equal the whole model. "canon eos" is just the start of it and "canon
    // 30d" skips a word, so neither matches.
    EXPECT_EQ(db.findCamera("Canon", "EOS"), nullptr);
    EXPECT_EQ(db.findCamera("Canon", "30D"), nullptr);
}

// Maker and model as LibRaw gives them (the model without the maker) and as
// the EXIF block gives them, against the Debian lens data.
TEST(CameraMatch, RawAndExifNamesFindTheSameBody) {
    const LensDatabase& db = debianDatabase();
    // Rows come in pairs, the short RAW form and then the EXIF form, and both must lead to the
    // same body and crop factor.
    struct Case {
        const char* maker;
        const char* model;
        const char* body;
        float crop;
    } cases[] = {
        {"Canon", "EOS 30D", "Canon EOS 30D", 1.6f},
        {"Canon", "Canon EOS 30D", "Canon EOS 30D", 1.6f},
        {"Nikon", "D90", "Nikon D90", 1.523f},
        {"NIKON CORPORATION", "NIKON D90", "Nikon D90", 1.523f},
        {"Pentax", "K-5", "Pentax K-5", 1.526f},
        {"PENTAX Corporation", "PENTAX K-5", "Pentax K-5", 1.526f},
        {"Sony", "ILCE-7M3", "ILCE-7M3", 1.0f},
        {"SONY", "ILCE-7M3", "ILCE-7M3", 1.0f},
    };
    for (const Case& c : cases) {
        const CameraRecord* body = db.findCamera(c.maker, c.model);
        // Ends the test before a missing body is dereferenced below.
        ASSERT_NE(body, nullptr) << c.maker << " / " << c.model;
        EXPECT_EQ(body->model, c.body) << c.maker << " / " << c.model;
        EXPECT_FLOAT_EQ(db.cropFactorFor(cameraData(c.maker, c.model, "", 22)), c.crop) << c.maker << " / " << c.model;
    }
}

TEST(LensMatch, FocalTestHasSlack) {
    LensDatabase db;
    db.lenses = {namedLens("Kit 18-55mm", 18, 55, "M")};
    // The range 18 to 55 is widened a little at both ends: 17.4 and 55.6 still pass, while 17 and
    // 56 in the next loop do not. This allows for rounded focal lengths in picture data.
    for (const float focal : {55.5f, 17.5f, 55.6f, 17.4f}) {
        EXPECT_EQ(matchCameraLens(db, cameraData("", "", "", focal), "M"), 0) << focal;
    }
    for (const float focal : {56.0f, 17.0f}) {
        EXPECT_EQ(matchCameraLens(db, cameraData("", "", "", focal), "M"), -1) << focal;
    }
}

TEST(LensMatch, UnusableLensStringGoesByMountAndFocal) {
    LensDatabase db;
    // For a Canon EF picture at 50 mm the first lens has the wrong mount and the second the wrong
    // focal length. The last two both fit, and the earlier one, index 2, is taken.
    db.lenses = {namedLens("Other 50mm", 50, 50, "Nikon F"), namedLens("Wide 24mm", 24, 24, "Canon EF"),
                 namedLens("Normal 50mm", 50, 50, "Canon EF"), namedLens("Again 50mm", 50, 50, "Canon EF")};
    EXPECT_EQ(matchCameraLens(db, cameraData("Canon", "X", "UNKNOWN", 50), "Canon EF"), 2);
    EXPECT_EQ(matchCameraLens(db, cameraData("Canon", "X", "", 50), "Canon EF"), 2);
    // Without a usable lens name and without a mount, the focal length alone is too little to pick
    // a lens.
    EXPECT_EQ(matchCameraLens(db, cameraData("Canon", "X", "(unknown)", 50), ""), -1);
    // An empty database gives -1 as well, so callers must check the index before using it.
    EXPECT_EQ(matchCameraLens(LensDatabase{}, cameraData("Canon", "X", "", 50), "Canon EF"), -1);
}

TEST(LensMatch, ScoringRules) {
    LensDatabase db;
    db.lenses = {namedLens("50mm f/1.4", 50, 50), namedLens("50mm F1.8 II", 50, 50)};
    // 1.4 is missing from the picture's lens string: that lens is rejected.
    EXPECT_EQ(matchCameraLens(db, cameraData("", "", "50mm f/1.8", 50), ""), 1);
    // A number of the picture's lens string that the lens lacks rejects it too.
    EXPECT_EQ(matchCameraLens(db, cameraData("", "", "50mm f/1.8 2x", 50), ""), -1);

    // The worked score: 1.5, 1.55 with the mount; the earlier lens wins ties.
    LensDatabase ties;
    ties.lenses = {namedLens("Canon EF 50mm f/1.8 STM", 50, 50, "A"), namedLens("Canon EF 50mm f/1.8 STM", 50, 50, "B")};
    // "EF50mm" still matches "EF 50mm" because tokens split between letters and digits.
    EXPECT_EQ(matchCameraLens(ties, cameraData("Canon", "", "EF50mm f/1.8 STM", 50), ""), 0);
    // The mount adds 0.05, enough to break a tie between lenses of the same name but small beside
    // the score of the words.
    EXPECT_EQ(matchCameraLens(ties, cameraData("Canon", "", "EF50mm f/1.8 STM", 50), "B"), 1);

    // Threshold: n = 1 of 3 tokens with a query of 2 gives 1/3 + 1/4 (below 0.6); 2 of 3 passes.
    LensDatabase weak;
    // None of these names contains a number, so the rule on missing numbers stays out of the way
    // and the threshold alone decides.
    weak.lenses = {namedLens("Alpha Beta Gamma")};
    EXPECT_EQ(matchCameraLens(weak, cameraData("", "", "alpha delta", 0), ""), -1);
    // Two shared words give 2/3 + 2/4, about 1.17, well above 0.6.
    EXPECT_EQ(matchCameraLens(weak, cameraData("", "", "alpha beta", 0), ""), 0);
}

TEST(LensMatch, RealCameraAndLens) {
    const LensDatabase& db = debianDatabase();
    const CameraRecord* body = db.findCamera("Canon", "Canon EOS 5D Mark II");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mount, "Canon EF");
    // The lens string lacks the maker that the stored model begins with, and the mount comes from
    // the body found above.
    const int index = matchCameraLens(db, cameraData("Canon", "Canon EOS 5D Mark II", "EF50mm f/1.8 STM", 50), body->mount);
    ASSERT_GE(index, 0);
    EXPECT_EQ(db.lenses[static_cast<size_t>(index)].model, "Canon EF 50mm f/1.8 STM");
    EXPECT_EQ(db.lenses[static_cast<size_t>(index)].mount, "Canon EF");
}

// --- coefficients against lensfun's own model forms -------------------------

struct Scale {
    double s, h, m, lensCrop, crop;
};

Scale scaleFor(const LensRecord& lens, double crop) {
    // Half the diagonal of the picture's sensor, which shrinks as the crop factor grows.
    const double h = 21.6333 / crop;
    // Half the short side of the sensor the lens was calibrated on, from its diagonal and aspect
    // ratio. For crop 1 and aspect 1.5 this is 21.6333 / 1.8028 = 12, and a picture of crop 1 then
    // has s = 1.803.
    const double q = 0.5 * (43.2666 / lens.cropFactor) / std::hypot(double(lens.aspectRatio), 1.0);
    return {h / q, h, std::pow(lens.cropFactor / crop, 2), lens.cropFactor, crop};
}

// Returns the first match in the database's order, or -1. Callers assert on the result before they
// index with it.
int findLens(const LensDatabase& db, const std::function<bool(const LensRecord&)>& wanted) {
    for (size_t i = 0; i < db.lenses.size(); ++i) {
        if (wanted(db.lenses[i])) return static_cast<int>(i);
    }
    return -1;
}

// The block's polynomial has a fixed leading 1, so small radii are unchanged. Entry i multiplies
// the power i + 1 of the radius inside the bracket, which puts a poly3 term into entry 1.
double profileRadius(const LensCorrection& block, double r) {
    const auto& a = block.profDist;
    return r * (1 + a[0] * r + a[1] * r * r + a[2] * r * r * r + a[3] * r * r * r * r);
}

// lensfun's distorted radius of an undistorted normalised radius, and its linear term.
double lensfunDistortion(const DistortionCalibration& d, double ru, double* linear) {
    switch (d.model) {
        case kDistortionPoly3:
            *linear = 1 - d.c1;
            return ru * (1 - d.c1 + d.c1 * ru * ru);
        case kDistortionPoly5:
            *linear = 1;
            return ru * (1 + d.c1 * ru * ru + d.c2 * ru * ru * ru * ru);
        // Stands for ptlens, the third model the tests pass in. The linear term is what remains
        // after the three coefficients, so that radius 1 maps to itself.
        default: {
            const double dd = 1 - d.c1 - d.c2 - d.c3;
            *linear = dd;
            return ru * (d.c1 * ru * ru * ru + d.c2 * ru * ru + d.c3 * ru + dd);
        }
    }
}

TEST(LensProfile, DistortionOfEachModelReproducesLensfun) {
    const LensDatabase& db = debianDatabase();
    for (const int model : {int(kDistortionPoly3), int(kDistortionPoly5), int(kDistortionPtLens)}) {
        // Prefers a lens whose aspect ratio is not 1.5, so that a wrong use of the ratio in the
        // conversion would show up.
        const int index = findLens(db, [&](const LensRecord& l) {
            return l.type == kFisheyeNone && !l.distortion.empty() && l.distortion[0].model == model &&
                   l.aspectRatio != 1.5f;
        });
        // Falls back to a lens of any aspect ratio, because the installed data may have none of
        // the preferred kind for this model.
        const int any = index >= 0 ? index : findLens(db, [&](const LensRecord& l) {
            return !l.distortion.empty() && l.distortion[0].model == model;
        });
        ASSERT_GE(any, 0) << model;
        const LensRecord& lens = db.lenses[static_cast<size_t>(any)];
        const DistortionCalibration& entry = lens.distortion[0];
        for (const double crop : {1.0, 1.53, 2.0}) {
            LensCorrection block;
            // Asks for exactly the focal length of the first entry, so the result can be compared
            // with that entry's own formula.
            ASSERT_TRUE(lensProfileCoefficients(db, any, entry.focal, 0, float(crop), block));
            const Scale sc = scaleFor(lens, crop);
            for (double r = 0.1; r <= 1.0; r += 0.1) {
                double linear = 1;
                // Called just for the linear term, which does not depend on the radius passed in.
                lensfunDistortion(entry, 1, &linear);
                // The block's polynomial starts with 1 and lensfun's with the linear term, so the
                // radius is divided by that term first. The argument is worked out before the call
                // writes the same value to linear again.
                const double expected = lensfunDistortion(entry, sc.s * r / linear, &linear);
                // Both sides are in lensfun's units, so the tolerance is scaled by s as well.
                EXPECT_NEAR(sc.s * profileRadius(block, r), expected, 2e-5 * sc.s)
                    << lens.model << " crop " << crop << " r " << r;
            }
        }
    }
}

TEST(LensProfile, TcaOfEachModelReproducesLensfun) {
    const LensDatabase& db = debianDatabase();
    for (const int model : {int(kTcaLinear), int(kTcaPoly3)}) {
        // For poly3 a lens with a quadratic red term is wanted, since the r * r part would
        // otherwise go unchecked.
        const int index = findLens(db, [&](const LensRecord& l) {
            return !l.tca.empty() && l.tca[0].model == model && (model == kTcaLinear || l.tca[0].br != 0);
        });
        ASSERT_GE(index, 0) << model;
        const LensRecord& lens = db.lenses[static_cast<size_t>(index)];
        const TcaCalibration& t = lens.tca[0];
        LensCorrection block;
        ASSERT_TRUE(lensProfileCoefficients(db, index, t.focal, 0, 1.6f, block));
        const Scale sc = scaleFor(lens, 1.6);
        for (double r = 0.1; r <= 1.0; r += 0.1) {
            const double ru = sc.s * r;
            // This is a factor on the radius, not a radius, and the linear model is the same
            // factor everywhere.
            const double red = model == kTcaPoly3 ? t.vr + t.cr * ru + t.br * ru * ru : t.vr;
            const double blue = model == kTcaPoly3 ? t.vb + t.cb * ru + t.bb * ru * ru : t.vb;
            // The block is evaluated at r and lensfun at s * r, so its second and third
            // coefficients must already contain s and s squared.
            EXPECT_NEAR(block.profTcaR[0] + block.profTcaR[1] * r + block.profTcaR[2] * r * r, red, 1e-6) << lens.model;
            EXPECT_NEAR(block.profTcaB[0] + block.profTcaB[1] * r + block.profTcaB[2] * r * r, blue, 1e-6) << lens.model;
        }
    }
}

// Works for the block and for lensfun's pa model alike, as long as the radius is given in the
// units that k belongs to.
double vignette(const std::array<float, 3>& k, double r) {
    const double r2 = r * r;
    return 1 + k[0] * r2 + k[1] * r2 * r2 + k[2] * r2 * r2 * r2;
}

TEST(LensProfile, VignettingAtDistancesAndApertures) {
    const LensDatabase& db = debianDatabase();
    // The crop factor limit picks the full-frame calibration, should the same lens name also be
    // listed for smaller sensors.
    const int index = findLens(db, [](const LensRecord& l) { return l.model == "Canon EF 50mm f/1.8 STM" && l.cropFactor < 1.1f; });
    ASSERT_GE(index, 0);
    const LensRecord& lens = db.lenses[static_cast<size_t>(index)];
    const double crop = 1.6;
    const Scale sc = scaleFor(lens, crop);
    // Finds the entry by exact comparison, so it must be given an aperture that is really in the
    // data. A miss is reported as a failure and an empty entry lets the test run on.
    const auto farthestAt = [&](float aperture) {
        for (const auto& v : lens.vignetting) {
            if (v.aperture == aperture && v.distance == 1000) return v;
        }
        ADD_FAILURE() << "no entry at f/" << aperture;
        return VignettingCalibration{};
    };
    // Exactly at a measured aperture: lensfun's pa model at r Lcrop / c.
    for (const float aperture : {1.8f, 2.5f, 3.5f}) {
        const VignettingCalibration v = farthestAt(aperture);
        LensCorrection block;
        ASSERT_TRUE(lensProfileCoefficients(db, index, 50, aperture, float(crop), block));
        for (double r = 0.2; r <= 1.0; r += 0.2) {
            // Vignetting radii are relative to the corner of the calibration sensor. With a lens
            // crop of 1 and a picture crop of 1.6, the picture's corner lies at 0.625.
            const double rl = r * sc.lensCrop / crop;
            EXPECT_NEAR(vignette(block.profVig, r), vignette({v.k1, v.k2, v.k3}, rl), 1e-5) << aperture;
        }
    }
    // Between two apertures: interpolated in log2 of the f-number.
    const VignettingCalibration a = farthestAt(1.8f), b = farthestAt(2.5f);
    const double aperture = 2.1;
    // For 2.1 between 1.8 and 2.5 this is about 0.47, whereas a linear scale of f-numbers would
    // give 0.43.
    const double t = (std::log2(aperture) - std::log2(1.8f)) / (std::log2(2.5f) - std::log2(1.8f));
    // Called directly, so the result is still in the lens's own radii and can be compared with the
    // raw entries.
    const auto k = interpolateVignettingAtFocal(lens.vignetting, float(aperture), 50);
    EXPECT_NEAR(k[0], a.k1 + (b.k1 - a.k1) * t, 1e-4);
    EXPECT_NEAR(k[2], a.k3 + (b.k3 - a.k3) * t, 1e-4);
    // Aperture 0: the smallest measured aperture; profAperture stays 0.
    LensCorrection open;
    ASSERT_TRUE(lensProfileCoefficients(db, index, 50, 0, float(crop), open));
    EXPECT_EQ(open.profAperture, 0);
    LensCorrection widest;
    ASSERT_TRUE(lensProfileCoefficients(db, index, 50, 1.8f, float(crop), widest));
    EXPECT_EQ(open.profVig, widest.profVig);
}

TEST(LensProfile, FarthestDistanceOnlyAndFocalInterpolation) {
    LensDatabase db;
    LensRecord lens = namedLens("Zoom 20-40mm", 20, 40);
    // The real focal length of 19 differs from the nominal 20, which lets the check on profFocal
    // below tell which one is reported.
    lens.distortion = {{.focal = 20, .realFocal = 19, .model = kDistortionPoly3, .c1 = -0.02f},
                       {.focal = 40, .model = kDistortionPoly3, .c1 = 0.01f}};
    lens.tca = {{.focal = 20, .model = kTcaLinear, .vr = 1.001f, .vb = 0.999f},
                {.focal = 40, .model = kTcaLinear, .vr = 1.003f, .vb = 0.997f}};
    // The near entry has an extreme value, so any share of it in a result would be obvious.
    lens.vignetting = {{.focal = 20, .aperture = 4, .distance = 10, .k1 = -9},
                       {.focal = 20, .aperture = 4, .distance = 1000, .k1 = -0.2f},
                       {.focal = 40, .aperture = 4, .distance = 1000, .k1 = -0.4f}};
    lens.cropFactor = 1;
    lens.aspectRatio = 1.5f;
    db.lenses = {lens};
    const Scale sc = scaleFor(lens, 1);

    LensCorrection at20;
    ASSERT_TRUE(lensProfileCoefficients(db, 0, 20, 4, 1, at20));
    // With c1 = -0.02 the linear term is 1.02. Putting s * r / 1.02 into lensfun's formula leaves
    // s * r - 0.02 * (s * r)^3 / 1.02^3, and dividing by s * r gives this factor of r * r.
    EXPECT_NEAR(at20.profDist[1], -0.02 * sc.s * sc.s / std::pow(1.02, 3), 1e-6);
    EXPECT_NEAR(at20.profVig[0], -0.2, 1e-6);  // the distance 10 entry is never used

    LensCorrection mid;
    ASSERT_TRUE(lensProfileCoefficients(db, 0, 30, 4, 1, mid));
    const double a20 = -0.02 * sc.s * sc.s / std::pow(1.02, 3), a40 = 0.01 * sc.s * sc.s / std::pow(0.99, 3);
    // The mean is taken of the converted coefficients, not of c1 itself. Converting after
    // interpolation would give a different value, because the divisor depends on c1.
    EXPECT_NEAR(mid.profDist[1], (a20 + a40) / 2, 1e-6);
    EXPECT_NEAR(mid.profTcaR[0], 1.002, 1e-6);
    EXPECT_NEAR(mid.profTcaB[0], 0.998, 1e-6);
    EXPECT_NEAR(mid.profVig[0], -0.3, 1e-6);
    EXPECT_FLOAT_EQ(mid.profFocal, 30);  // the asked focal, not the real one

    LensCorrection beyond;
    // Past the last measured focal length the end value is held and not extrapolated.
    ASSERT_TRUE(lensProfileCoefficients(db, 0, 80, 4, 1, beyond));
    EXPECT_NEAR(beyond.profDist[1], a40, 1e-6);
    EXPECT_NEAR(beyond.profVig[0], -0.4, 1e-6);

    // Index errors change nothing; crop 0 is 0.1; focal 0 takes the lens's shortest.
    LensCorrection untouched;
    // The database has one lens, so 1 is the first index past its end.
    EXPECT_FALSE(lensProfileCoefficients(db, 1, 30, 4, 1, untouched));
    EXPECT_FALSE(lensProfileCoefficients(db, -1, 30, 4, 1, untouched));
    EXPECT_FALSE(untouched.profOn);
    LensCorrection defaults;
    ASSERT_TRUE(lensProfileCoefficients(db, 0, 0, 0, 0, defaults));
    EXPECT_FLOAT_EQ(defaults.profCrop, 0.1f);
    EXPECT_FLOAT_EQ(defaults.profFocal, 20);
    EXPECT_TRUE(defaults.profOn);
    EXPECT_EQ(defaults.lensIndex, 0);
    EXPECT_EQ(defaults.profLens, "Zoom 20-40mm");

    // With the shortest focal length unknown too, a request for focal length 0 falls back to 50.
    db.lenses[0].focalMin = db.lenses[0].focalMax = 0;
    LensCorrection fifty;
    ASSERT_TRUE(lensProfileCoefficients(db, 0, 0, 0, 1, fifty));
    EXPECT_FLOAT_EQ(fifty.profFocal, 50);
}

TEST(LensProfile, FisheyeTypeFieldOfViewAndSwitchingBack) {
    const LensDatabase& db = debianDatabase();
    // Needs a distortion entry as well as the type, because the expected angle is worked out from
    // that entry's focal lengths.
    const int fish = findLens(db, [](const LensRecord& l) { return l.type == kFisheyeEquisolid && !l.distortion.empty(); });
    const int normal = findLens(db, [](const LensRecord& l) { return l.type == kFisheyeNone; });
    ASSERT_GE(fish, 0);
    ASSERT_GE(normal, 0);
    const LensRecord& lens = db.lenses[static_cast<size_t>(fish)];
    const DistortionCalibration& entry = lens.distortion[0];
    LensCorrection block;
    ASSERT_TRUE(lensProfileCoefficients(db, fish, entry.focal, 0, 1.5f, block));
    EXPECT_EQ(block.fisheye, kFisheyeEquisolid);
    // Comes to the real focal length where the entry has one and to the nominal one otherwise.
    const double g = entry.focal * (entry.realFocal > 0 ? entry.realFocal / entry.focal : 1.0);
    const double x = (21.6333 / 1.5) / g;
    // An equisolid lens puts the angle a at the radius 2 g sin(a / 2), so the half angle is 2
    // asin(x / 2) and the field of view twice that. The minimum keeps asin within its domain when
    // the sensor is larger than the image circle.
    const double fov = 2 * 2 * std::asin(std::min(1.0, x / 2)) * 180 / 3.14159265358979;
    EXPECT_NEAR(block.fisheyeFov, std::clamp(fov, 60.0, 360.0), 1e-3);

    // A tiny sensor gives a narrow angle, clamped to 60 degrees.
    LensCorrection tiny;
    // Half the diagonal is about 2.7 here against a focal length of 200, so the computed angle is
    // far below the limit.
    ASSERT_TRUE(lensProfileCoefficients(db, fish, 200, 0, 8, tiny));
    EXPECT_FLOAT_EQ(tiny.fisheyeFov, 60);

    // The block still holds the fisheye that the previous profile set, and changing to a
    // rectilinear lens must take it away again.
    ASSERT_TRUE(lensProfileCoefficients(db, normal, 0, 0, 1, block));
    EXPECT_EQ(block.fisheye, kFisheyeNone);

    LensCorrection manual;
    manual.fisheye = kFisheyeStereographic;
    manual.fisheyeFov = 150;
    ASSERT_TRUE(lensProfileCoefficients(db, normal, 0, 0, 1, manual));
    // The second call starts from a block that already carries a rectilinear profile, and even
    // then the manual fisheye must not be mistaken for one left by a profile.
    ASSERT_TRUE(lensProfileCoefficients(db, normal, 0, 0, 1, manual));
    EXPECT_EQ(manual.fisheye, kFisheyeStereographic);  // a rectilinear profile leaves a manual choice alone
    EXPECT_FLOAT_EQ(manual.fisheyeFov, 150);
}

TEST(LensIndex, FoundByNameWithStaleCache) {
    LensDatabase db;
    db.lenses = {namedLens("A 10mm"), namedLens("B 20mm"), namedLens("B 20mm")};
    LensCorrection block;
    // A fresh block names no lens, so there is nothing to look for.
    EXPECT_EQ(findLensIndex(block, db), -1);
    block.profLens = "B 20mm";
    block.lensIndex = 2;
    EXPECT_EQ(findLensIndex(block, db), 2);  // same names: the cached one stays
    // The cached index now points to "A 10mm". The stored name decides, and the search returns its
    // first match.
    block.lensIndex = 0;
    EXPECT_EQ(findLensIndex(block, db), 1);
    // An index past the end must be caught before it is used to read a name.
    block.lensIndex = 7;
    EXPECT_EQ(findLensIndex(block, db), 1);
    block.profLens = "C";
    EXPECT_EQ(findLensIndex(block, db), -1);
}

}  // namespace
