/*
 * Checks how lens data is found, read, filtered and remembered, and how lens names are broken down
 * for comparison. The loading tests write small XML files into temporary folders, load them
 * through an explicit candidate list or through findLensDatabaseFolder, and then look at the
 * resulting LensDatabase. Tests that depend on the remembered folder create a ScopedDataHome
 * before they touch lensfunTxtPath. Several tests expect the system lens data to be installed at
 * kSystemLensfunFolder, because the search ends there. The name tests at the end need no files.
 */
#include "lens/lens_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScopedDataHome;
using test_support::TempFolder;
using test_support::writeTextFile;

// Both crop factors are 0.05, below the 0.1 floor for lenses, so one file shows that the floor
// applies to the lens and not to the camera.
const char* kOneLens = R"(<?xml version="1.0"?>
<lensdatabase version="1">
  <camera><maker>Hand</maker><model>Made One</model><mount>HM</mount><cropfactor>0.05</cropfactor></camera>
  <lens><maker>Hand</maker><model>Hand 35mm f/2</model><mount>HM</mount><cropfactor>0.05</cropfactor>
    <calibration><distortion model="poly3" focal="35" k1="-0.01"/></calibration></lens>
</lensdatabase>)";

// Has a camera and no lens, so a folder holding just this file does not count as a lens database.
const char* kCamerasOnly = R"(<lensdatabase>
  <camera><maker>Only</maker><model>Body Without Lenses</model><mount>X</mount></camera>
</lensdatabase>)";

// Call this after a ScopedDataHome exists, as the tests here do, since it writes the file that the
// folder search reads.
void rememberFolder(const fs::path& folder) { writeTextFile(lensfunTxtPath(), folder.string() + "\n"); }

// Compares the stored model exactly, without normalising case or punctuation, so it can tell a
// translated model from the untranslated one.
bool hasCamera(const LensDatabase& db, const std::string& model) {
    return std::any_of(db.cameras.begin(), db.cameras.end(), [&](const auto& c) { return c.model == model; });
}

TEST(LensDatabaseLoad, SystemFolderIsFoundWithoutAChoice) {
    ScopedDataHome home;
    LensDatabase db;
    loadLensDatabaseFrom(db, findLensDatabaseFolder());
    EXPECT_TRUE(db.loaded);
    EXPECT_EQ(db.folder, kSystemLensfunFolder);
    EXPECT_GT(db.lenses.size(), 500u);
    EXPECT_GT(db.cameras.size(), 500u);
    EXPECT_TRUE(hasCamera(db, "Canon EOS 5D Mark II"));  // the untranslated model
    // The comparison is strict, so two neighbouring lenses may share a display name and still
    // count as sorted.
    EXPECT_TRUE(std::is_sorted(db.lenses.begin(), db.lenses.end(),
                               [](const auto& a, const auto& b) { return a.displayName() < b.displayName(); }));
    for (const LensRecord& lens : db.lenses) {
        ASSERT_FALSE(lens.model.empty());
        // A record is worth keeping if it has some calibration or if its type alone calls for a
        // fisheye projection.
        ASSERT_TRUE(!lens.distortion.empty() || !lens.tca.empty() || !lens.vignetting.empty() ||
                    lens.type != kFisheyeNone)
            << lens.model;
        ASSERT_GE(lens.cropFactor, 0.1f);
    }
}

TEST(LensDatabaseLoad, CandidateOrder) {
    ScopedDataHome home;
    rememberFolder("/some/where");
    const auto list = findLensDatabaseFolder();
    // Must be an assertion that stops the test, because the fixed indexes below would otherwise
    // read past a shorter list.
    ASSERT_GE(list.size(), 9u);
    // One remembered folder yields four candidates: itself, then db, data/db and version_2 below
    // it. They come first so that the user's choice wins over the other places.
    EXPECT_EQ(list[0], "/some/where");
    EXPECT_EQ(list[1], "/some/where/db");
    EXPECT_EQ(list[2], "/some/where/data/db");
    EXPECT_EQ(list[3], "/some/where/version_2");
    EXPECT_TRUE(list[4].ends_with("lensfun"));
    EXPECT_TRUE(list[5].ends_with("lensfun/db"));
    EXPECT_EQ(list.back(), kSystemLensfunFolder);
}

TEST(LensDatabaseLoad, RememberedFolderAndItsDbVariant) {
    ScopedDataHome home;
    TempFolder folder;
    // The XML lies in the db subfolder and not in the remembered folder itself, so the first
    // candidate gives nothing and the second one has to be tried.
    writeTextFile(folder.file("db/hand.xml"), kOneLens);
    writeTextFile(folder.file("db/ignored.XML"), kCamerasOnly);  // upper-case extension is not read
    // Padding and a second line check that the path is the first line with its surrounding blanks
    // removed.
    writeTextFile(lensfunTxtPath(), "  " + folder.path().string() + "  \nsecond line\n");
    EXPECT_EQ(readLensfunTxt(), folder.path().string());
    LensDatabase db;
    loadLensDatabaseFrom(db, findLensDatabaseFolder());
    // The folder reported is the candidate that gave the lenses, not the one that was remembered.
    EXPECT_EQ(db.folder, folder.path().string() + "/db");
    ASSERT_EQ(db.lenses.size(), 1u);
    ASSERT_EQ(db.cameras.size(), 1u);
    EXPECT_FLOAT_EQ(db.cameras[0].cropFactor, 0.05f);  // cameras are not clamped
    EXPECT_FLOAT_EQ(db.lenses[0].cropFactor, 0.1f);    // lenses are
    // This folder does have a lens, so its cameras are kept. The missing body therefore shows that
    // the upper-case file was not read.
    EXPECT_FALSE(hasCamera(db, "Body Without Lenses"));
}

TEST(LensDatabaseLoad, CamerasOfAFolderWithoutLensesAreDropped) {
    ScopedDataHome home;
    TempFolder folder;
    writeTextFile(folder.file("cams.xml"), kCamerasOnly);
    rememberFolder(folder.path());
    LensDatabase db;
    loadLensDatabaseFrom(db, findLensDatabaseFolder());
    // A readable folder without lenses does not end the search, and the next candidates are tried
    // down to the system folder.
    EXPECT_EQ(db.folder, kSystemLensfunFolder);
    EXPECT_FALSE(hasCamera(db, "Body Without Lenses"));
}

TEST(LensDatabaseLoad, NothingFound) {
    TempFolder folder;
    // The text stops in the middle of a tag, so the lens in it must not be taken over.
    writeTextFile(folder.file("broken.xml"), "<lensdatabase><lens><model>X 50mm</model><calibration><distortion");
    // A fisheye type would be enough to keep this lens, so its absence shows that the root
    // element's name was checked.
    writeTextFile(folder.file("other.xml"), "<notadatabase><lens><model>Y</model><type>fisheye</type></lens></notadatabase>");
    LensDatabase db;
    // The explicit list leaves out the system folder, so there is nothing to fall back on.
    loadLensDatabaseFrom(db, {folder.path().string(), "/no/such/folder"});
    // The flag means that a load has been done, not that it found lenses.
    EXPECT_TRUE(db.loaded);
    EXPECT_TRUE(db.lenses.empty());
    EXPECT_TRUE(db.cameras.empty());
    EXPECT_EQ(db.folder, "");
}

// A hand-made file nested 400,000 levels deep is read and released without
// recursion; the good file beside it still gives its lens.
TEST(LensDatabaseLoad, DeeplyNestedFileLeavesTheOthersLoading) {
    TempFolder folder;
    constexpr int kLevels = 400000;
    std::string deep = "<lensdatabase>";
    for (int i = 0; i < kLevels; ++i) deep += "<a>";
    for (int i = 0; i < kLevels; ++i) deep += "</a>";
    writeTextFile(folder.file("a-deep.xml"), deep + "</lensdatabase>");
    writeTextFile(folder.file("b-good.xml"), R"(<lensdatabase><lens><maker>Zeta</maker><model>Prime 35mm</model>
        <calibration><distortion model="poly3" focal="35" k1="-0.01"/></calibration></lens></lensdatabase>)");
    LensDatabase db;
    loadLensDatabaseFrom(db, {folder.path().string()});
    // Exactly one lens means that the deep file added none and did not end the reading of the
    // folder.
    ASSERT_EQ(db.lenses.size(), 1u);
    EXPECT_EQ(db.lenses[0].model, "Prime 35mm");
    EXPECT_EQ(db.folder, folder.path().string());
}

TEST(LensDatabaseLoad, RecordFieldsAndFiltering) {
    TempFolder folder;
    // The file has two root elements. The first has a lang attribute and its lens is skipped,
    // while the second is read. Among the second's lenses, the one without calibration or fisheye
    // type and the one with an empty model are dropped.
    writeTextFile(folder.file("a.xml"), R"(<lensdatabase lang="xx"><lens><model>Translated db</model><type>fisheye</type></lens></lensdatabase>
<lensdatabase>
 <mount><name>M</name></mount>
 <lens><maker>Zeta</maker><model>Zoom 18-55mm f/3.5-5.6</model><mount>M</mount><cropfactor>1.5</cropfactor>
   <aspect-ratio>4:3</aspect-ratio>
   <calibration>
     <distortion model="ptlens" focal="55" a="0.01" b="-0.02" c="0.03"/>
     <distortion model="poly5" focal="18" real-focal="17.5" k1="-0.1" k2="0.01"/>
     <distortion model="acm" focal="30" k1="1"/>
     <tca model="poly3" focal="30" vr="1.0002" cr="0.0001" br="-0.0002"/>
     <tca model="linear" focal="18" kr="1.001"/>
     <vignetting model="pa" focal="18" aperture="4" k1="-0.3"/>
     <vignetting model="acm" focal="18" aperture="4" k1="-0.3"/>
     <real-focal-length focal="18" real-focal="17"/>
   </calibration></lens>
 <lens><maker>Zeta</maker><model>No data 50mm</model></lens>
 <lens><maker>Zeta</maker><model>Fish 8mm f/3.5 Fisheye</model><type>fisheye</type></lens>
 <lens><model>Thoby</model><type>fisheye_thoby</type></lens>
 <lens><model>Odd type</model><type>panoramic</type><calibration><tca model="linear" focal="10" kr="1"/></calibration></lens>
 <lens><model></model><type>fisheye</type></lens>
</lensdatabase>)");
    LensDatabase db;
    loadLensDatabaseFrom(db, {folder.path().string()});
    std::vector<std::string> names;
    for (const auto& lens : db.lenses) names.push_back(lens.displayName());
    // Order is by display name, and a lens without a maker is listed by its model alone, so "Odd
    // type" and "Thoby" come before the Zeta lenses. The indexes used below rely on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Odd type", "Thoby", "Zeta Fish 8mm f/3.5 Fisheye",
                                               "Zeta Zoom 18-55mm f/3.5-5.6"}));
    const LensRecord& zoom = db.lenses[3];
    EXPECT_EQ(zoom.mount, "M");
    EXPECT_FLOAT_EQ(zoom.cropFactor, 1.5f);
    EXPECT_NEAR(zoom.aspectRatio, 4.0 / 3.0, 1e-6);
    EXPECT_EQ(zoom.type, kFisheyeNone);
    EXPECT_FLOAT_EQ(zoom.focalMin, 18);
    EXPECT_FLOAT_EQ(zoom.focalMax, 55);
    // The unsupported acm entry is dropped and the rest are sorted by focal length: 18 comes first
    // although the file lists 55 first.
    ASSERT_EQ(zoom.distortion.size(), 2u);
    EXPECT_EQ(zoom.distortion[0].model, kDistortionPoly5);
    // Taken from the distortion element's own attribute, 17.5, and not from the separate
    // real-focal-length element, which says 17.
    EXPECT_FLOAT_EQ(zoom.distortion[0].realFocal, 17.5f);
    EXPECT_FLOAT_EQ(zoom.distortion[0].c2, 0.01f);
    EXPECT_EQ(zoom.distortion[1].model, kDistortionPtLens);
    // The ptlens attributes a, b and c land in c1, c2 and c3.
    EXPECT_FLOAT_EQ(zoom.distortion[1].c3, 0.03f);
    ASSERT_EQ(zoom.tca.size(), 2u);
    EXPECT_EQ(zoom.tca[0].model, kTcaLinear);
    EXPECT_FLOAT_EQ(zoom.tca[0].vr, 1.001f);
    // The file gives no value for blue, and a missing factor must be 1, since 0 would collapse the
    // blue channel.
    EXPECT_FLOAT_EQ(zoom.tca[0].vb, 1.0f);
    EXPECT_FLOAT_EQ(zoom.tca[1].vb, 1.0f);
    EXPECT_FLOAT_EQ(zoom.tca[1].br, -0.0002f);
    ASSERT_EQ(zoom.vignetting.size(), 1u);
    // An entry without a distance counts as measured at 1000, the value that the farthest entries
    // carry.
    EXPECT_FLOAT_EQ(zoom.vignetting[0].distance, 1000);
    EXPECT_EQ(db.lenses[2].type, kFisheyeEquidistant);
    EXPECT_EQ(db.lenses[1].type, kFisheyeEquisolid);
    // An unknown type such as "panoramic" is read as no fisheye, and the lens stays because it has
    // a tca entry.
    EXPECT_EQ(db.lenses[0].type, kFisheyeNone);
}

TEST(LensDatabaseSetFolder, WritesTheChoiceAndReloads) {
    ScopedDataHome home;
    TempFolder folder;
    writeTextFile(folder.file("hand.xml"), kOneLens);
    // The reference is taken before the folder is set and read afterwards, so the reload must fill
    // the same object in place.
    LensDatabase& db = LensDatabase::instance();
    setLensDatabaseFolder(folder.path().string());
    EXPECT_EQ(test_support::readTextFile(lensfunTxtPath()), folder.path().string() + "\n");
    EXPECT_EQ(db.folder, folder.path().string());
    ASSERT_EQ(db.lenses.size(), 1u);
    // Later loads without force read nothing, even when the files went away.
    fs::remove(folder.file("hand.xml"));
    loadLensDatabase(false);
    EXPECT_EQ(db.lenses.size(), 1u);
    // The forced load finds the remembered folder empty by now and goes on to the system folder.
    loadLensDatabase(true);
    EXPECT_EQ(db.folder, kSystemLensfunFolder);
}

TEST(LensNames, AspectRatio) {
    const struct {
        // Either a ratio or a plain number is accepted. A zero, negative or empty value, or a zero
        // divisor as in 16:0, gives 1.5.
        const char* text;
        float ratio;
    } cases[] = {{"3:2", 1.5f}, {"4:3", 4.0f / 3.0f}, {"16:0", 1.5f}, {"1.777", 1.777f}, {"0", 1.5f}, {"", 1.5f},
                 {"-2", 1.5f}};
    for (const auto& c : cases) EXPECT_NEAR(parseAspectRatio(c.text), c.ratio, 1e-5) << c.text;
}

TEST(LensNames, TokensAndNormalForm) {
    // Tokens also split where digits meet letters, so "50mm" and "50 mm" give the same list.
    EXPECT_EQ(lensNameTokens("50mm f1.8"), (std::vector<std::string>{"50", "mm", "f", "1.8"}));
    // A dot stays only between digits: "2.8." loses the last one and "Mk.II" is split at it.
    EXPECT_EQ(lensNameTokens("Mk.II 2.8. f/4"), (std::vector<std::string>{"mk", "ii", "2.8", "f", "4"}));
    // The two bytes of the accented letter act as a separator. The hex escape ends before x
    // because x is not a hex digit.
    EXPECT_EQ(lensNameTokens("Zeiss\xC3\xA9x"), (std::vector<std::string>{"zeiss", "x"}));
    EXPECT_EQ(normalizeLensName("Canon EF-S 18-55mm f/3.5-5.6 IS II"), "canon ef s 18 55 mm f 3.5 5.6 is ii");
    EXPECT_EQ(normalizeLensName(" -- "), "");
}

TEST(LensNames, DisplayName) {
    // The maker is put in front unless the model already begins with it in any case. A maker with
    // no letters or digits, such as "--", is left out.
    const struct {
        const char* maker;
        const char* model;
        const char* shown;
    } cases[] = {
        {"Canon", "Canon EF 50mm f/1.8", "Canon EF 50mm f/1.8"},
        {"Sigma", "18-35mm F1.8 DC HSM", "Sigma 18-35mm F1.8 DC HSM"},
        {"Sigma", "sigma 24mm F1.4 DG", "sigma 24mm F1.4 DG"},
        {"", "Lens 1", "Lens 1"},
        {"--", "Lens 2", "Lens 2"},
    };
    for (const auto& c : cases) {
        LensRecord lens;
        lens.maker = c.maker;
        lens.model = c.model;
        EXPECT_EQ(lens.displayName(), c.shown);
    }
}

TEST(LensNames, FocalRange) {
    const struct {
        const char* model;
        float lo, hi;
    } cases[] = {
        {"Nikkor AF-S 18-55mm f/3.5-5.6G VR", 18, 55},
        {"Samyang 8mm f/3.5 Fisheye", 8, 8},
        {"Lens 24 mm", 24, 24},
        {"Lens f/2.8 50mm", 50, 50},
        {"Lens f/2.8mm", 10, 30},  // an f-number never counts: the range comes from the calibrations
        {"Plain", 10, 30},
    };
    for (const auto& c : cases) {
        LensRecord lens;
        lens.model = c.model;
        // The larger focal length sits in one list and the smaller in the other, so the fallback
        // range 10 to 30 comes out only if both lists are searched.
        lens.distortion.push_back({.focal = 30});
        lens.vignetting.push_back({.focal = 10});
        lens.parseFocalRange();
        EXPECT_FLOAT_EQ(lens.focalMin, c.lo) << c.model;
        EXPECT_FLOAT_EQ(lens.focalMax, c.hi) << c.model;
    }
    // With neither a number in the name nor a calibration, the range stays 0 to 0, which stands
    // for unknown.
    LensRecord none;
    none.model = "No numbers";
    none.parseFocalRange();
    EXPECT_EQ(none.focalMin, 0);
    EXPECT_EQ(none.focalMax, 0);
}

}  // namespace
