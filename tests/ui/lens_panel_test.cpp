// The LENS CORRECTION panel on the real App: the lens database found or chosen,
// AUTO FROM PHOTO on a JPEG whose EXIF names a camera and lens of Debian's
// lensfun data, the lens list and its search, the profile rows, the manual
// rows, chromatic-aberration measurement, the upright modes, RESET, and the
// preview showing the correction. Hints and tooltips are read from the text
// each frame rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "lens/lens_database.h"
#include "lens/lens_model.h"
#include "imgui_internal.h"
#include "stb_image_write.h"
#include "tests/grade/photo_fixture.h"
#include "tests/lens/synthetic_pictures.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;
namespace fs = std::filesystem;
namespace pf = photo_fixture;

namespace {

fs::path reviewFile(const std::string& name) {
    const fs::path folder = fs::path(OXTALINE_REVIEW_DIR);
    fs::create_directories(folder);
    return folder / name;
}

// A light RGB picture with a dark grid every 20 pixels.
pf::Bytes gridRgb(int w, int h) {
    pf::Bytes rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool line = x % 20 == 10 || y % 20 == 10;
            const uint8_t v = line ? 40 : static_cast<uint8_t>(150 + 80 * x / std::max(1, w - 1));
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = v;
            p[1] = v;
            p[2] = static_cast<uint8_t>(line ? 40 : 200);
        }
    return rgb;
}

// A photo whose EXIF names a body and a lens, with focal length and aperture.
pf::Bytes cameraJpeg(int w, int h, const std::string& make, const std::string& model, const std::string& lens,
                     uint32_t focal, uint32_t apertureTenths) {
    const pf::Bytes picture = pf::jpeg(w, h, gridRgb(w, h));
    std::vector<pf::ExifTag> tags = {{271, 2, make, 0, 1, false},
                                     {272, 2, model, 0, 1, false},
                                     {37386, 5, "", focal, 1, true},
                                     {33437, 5, "", apertureTenths, 10, true}};
    if (!lens.empty()) tags.push_back({42036, 2, lens, 0, 1, true});
    return pf::withSegments(picture, {pf::exifSegment(tags)});
}

struct LensPanel {
    // The lens database is loaded once a process, at the panel's first
    // drawing: each test's App starts without one, as the program does, and
    // not with the folder an earlier test chose.
    LensPanel() { forgetLensDatabase(); }
    ~LensPanel() { forgetLensDatabase(); }
    static void forgetLensDatabase() {
        LensDatabase& db = LensDatabase::instance();
        const int generation = db.generation;
        db = LensDatabase{};
        db.generation = generation;  // what was derived from the old one is made again
    }

    AppSession session;
    UiDriver ui{session.app};
    test_support::TempFolder folder;

    App& app() { return session.app; }
    LensCorrection& lens() { return session.app.grade.dist; }

    void open(const fs::path& file) {
        ui.step(2);
        app().openFile(file.string());
        for (int i = 0; i < 600 && (app().loader.busy || app().pipeline.sourceWidth == 0); ++i) {
            ui.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ui.step(3);
    }
    void openBytes(const std::string& name, const pf::Bytes& bytes) {
        test_support::writeFile(folder.file(name), bytes);
        open(folder.file(name));
    }
    void openPicture(const std::string& name, const RgbaPicture& p) {
        const fs::path file = folder.file(name);
        ASSERT_TRUE(stbi_write_png(file.c_str(), p.width, p.height, 4, p.pixels.data(), p.width * 4));
        open(file);
    }
    // An item of the Controls window by the label its widget was given; found
    // by its id, so also while it is scrolled out of view (when the log has no
    // label for it) and for combos, which report none.
    const ui_log::Item* item(const std::string& label) const {
        const ImGuiID id = ImHashStr(label.c_str(), 0, ImHashStr("Controls"));
        for (const auto& it : ui_log::lastFrameItems())
            if (it.id == id && it.window == "Controls") return &it;
        return nullptr;
    }
    // Scrolls the Controls window until the item is fully inside it.
    const ui_log::Item* reveal(const std::string& label) {
        for (int i = 0; i < 80; ++i) {
            const ui_log::Item* it = item(label);
            if (!it) return nullptr;
            const float bottom = app().workTop + app().workHeight;
            if (it->y0 >= app().workTop + 10 && it->y1 <= bottom - 4) return it;
            ui.moveTo(ImVec2(150, 400));
            ui.wheel(it->y0 < app().workTop + 10 ? 1.0f : -1.0f);
            ui.step();
        }
        return item(label);
    }
    static ImVec2 centre(const ui_log::Item& it) { return ImVec2((it.x0 + it.x1) / 2, (it.y0 + it.y1) / 2); }
    bool press(const std::string& label, int button = 0) {
        const ui_log::Item* it = reveal(label);
        if (!it) return false;
        ui.moveTo(centre(*it));
        ui.mouseDown(button);
        ui.mouseUp(button);
        ui.step(2);
        return true;
    }
    bool dragBy(const std::string& label, float dx) {
        const ui_log::Item* it = reveal(label);
        if (!it) return false;
        const ImVec2 start = centre(*it);
        ui.moveTo(start);
        ui.mouseDown(0);
        for (int i = 1; i <= 6; ++i) ui.moveTo(ImVec2(start.x + dx * i / 6, start.y));
        ui.mouseUp(0);
        ui.step(2);
        return true;
    }
    bool openPanel() {
        ui_log::captureText(true);
        return press("LENS CORRECTION");
    }
    // Whether the newest frame rendered the text (hints, notes and tooltips
    // are plain text, which the item log does not hold).
    static bool shows(const std::string& text) { return ui_log::lastFrameText().find(text) != std::string::npos; }
    // The database lenses the open lens list shows this frame, found by the
    // ids of their rows (rows scrolled out of the popup report no label).
    std::vector<int> listedLenses() const {
        std::vector<ImGuiID> ids;
        for (const auto& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo_", 0) == 0) ids.push_back(it.id);
        std::vector<int> listed;
        if (ids.empty()) return listed;
        const ImGuiID popup = ImHashStr("##Combo_00");
        const LensDatabase& db = LensDatabase::instance();
        for (size_t i = 0; i < db.lenses.size(); ++i) {
            const std::string label = db.lenses[i].displayName() + "##lp" + std::to_string(i);
            if (std::find(ids.begin(), ids.end(), ImHashStr(label.c_str(), 0, popup)) != ids.end())
                listed.push_back(static_cast<int>(i));
        }
        return listed;
    }
};

const char* kHandMadeDatabase = R"(<lensdatabase>
  <camera><maker>Hand</maker><model>Made</model><mount>HM</mount><cropfactor>1.5</cropfactor></camera>
  <lens><maker>Hand</maker><model>Hand 35mm f/2</model><mount>HM</mount>
    <calibration><distortion model="poly3" focal="35" k1="-0.01"/></calibration></lens>
</lensdatabase>)";

}  // namespace

TEST(LensPanel, NoDatabaseThenChooseFolder) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openBytes("a.jpg", cameraJpeg(96, 64, "Canon", "Canon EOS 5D Mark II", "EF50mm f/1.8 STM", 50, 25));
    // A database that found nothing, as on a system without lensfun data.
    LensDatabase& db = LensDatabase::instance();
    db = LensDatabase{};
    db.loaded = true;
    ASSERT_TRUE(panel.openPanel()) << panel.ui.listItems();
    ASSERT_NE(panel.reveal("##CHOOSE FOLDER...##lfdir"), nullptr) << panel.ui.listItems();
    EXPECT_EQ(panel.item("##AUTO FROM PHOTO##lpauto"), nullptr);

    ui_test::FakeDialogTool dialog;
    dialog.answer("");  // cancelled: nothing changes
    ASSERT_TRUE(panel.press("##CHOOSE FOLDER...##lfdir"));
    EXPECT_TRUE(db.lenses.empty());
    EXPECT_TRUE(panel.lens().profLens.empty());
    EXPECT_NE(dialog.log().find("--directory"), std::string::npos) << dialog.log();

    test_support::writeTextFile(panel.folder.file("db/hand.xml"), kHandMadeDatabase);
    dialog.answer(panel.folder.file("db").string());
    ASSERT_TRUE(panel.press("##CHOOSE FOLDER...##lfdir"));
    EXPECT_EQ(db.folder, panel.folder.file("db").string());
    ASSERT_EQ(db.lenses.size(), 1u);
    EXPECT_EQ(test_support::readTextFile(lensfunTxtPath()), panel.folder.file("db").string() + "\n");
    panel.ui.step(2);
    EXPECT_EQ(panel.item("##CHOOSE FOLDER...##lfdir"), nullptr);
    EXPECT_NE(panel.item("##AUTO FROM PHOTO##lpauto"), nullptr);
}

TEST(LensPanel, AutoFromPhotoFindsTheDebianProfile) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openBytes("canon.jpg", cameraJpeg(300, 200, "Canon", "Canon EOS 5D Mark II", "EF50mm f/1.8 STM", 50, 25));
    ASSERT_EQ(panel.app().lensModel, "EF50mm f/1.8 STM");
    ASSERT_TRUE(panel.openPanel());
    EXPECT_EQ(LensDatabase::instance().folder, kSystemLensfunFolder);  // loaded at the first drawing
    ASSERT_TRUE(panel.press("##AUTO FROM PHOTO##lpauto")) << panel.ui.listItems();
    LensCorrection& lens = panel.lens();
    EXPECT_TRUE(lens.profOn);
    EXPECT_EQ(lens.profLens, "Canon EF 50mm f/1.8 STM");
    EXPECT_EQ(panel.app().gradePanels.lensStatus, "Profile: Canon EF 50mm f/1.8 STM");
    EXPECT_EQ(lens.profCamera, "Canon EOS 5D Mark II");
    EXPECT_FLOAT_EQ(lens.profCrop, 1.0f);
    EXPECT_FLOAT_EQ(lens.profFocal, 50.0f);
    EXPECT_FLOAT_EQ(lens.profAperture, 2.5f);
    EXPECT_NE(lens.profDist[0], 0.0f);  // ptlens gives a linear term
    EXPECT_LT(lens.profVig[0], 0.0f);
    EXPECT_TRUE(panel.app().modified);
    panel.ui.step(2);
    // The profile rows: a fixed focal lens has no FOCAL LENGTH row; vignetting gives APERTURE.
    EXPECT_EQ(panel.item("##lpf"), nullptr);
    EXPECT_NE(panel.reveal("##lpa"), nullptr);
    EXPECT_NE(panel.reveal("##lpc"), nullptr);
    EXPECT_NE(panel.reveal("##lpda"), nullptr);
    EXPECT_NE(panel.reveal("##lpva"), nullptr);

    ASSERT_TRUE(panel.reveal("##AUTO FROM PHOTO##lpauto"));
    panel.ui.step(2);
    EXPECT_TRUE(panel.ui.saveScreenshot(reviewFile("lens_panel_profile.png")));

    // The hints: the database's counts, the camera named by the picture (the
    // model already names the maker), and what the chosen profile corrects.
    const LensDatabase& db = LensDatabase::instance();
    const std::string counts =
        std::to_string(db.lenses.size()) + " lenses, " + std::to_string(db.cameras.size()) + " cameras";
    EXPECT_TRUE(LensPanel::shows(counts)) << ui_log::lastFrameText();
    EXPECT_TRUE(LensPanel::shows("Canon EOS 5D Mark II, EF50mm f/1.8 STM, 50 mm f/2.5")) << ui_log::lastFrameText();
    const LensRecord& record = db.lenses[static_cast<size_t>(lens.lensIndex)];
    std::string corrects = "Corrects: ";
    if (!record.distortion.empty()) corrects += "distortion  ";
    if (!record.tca.empty()) corrects += "colour fringes  ";
    if (!record.vignetting.empty()) corrects += "vignetting  ";
    EXPECT_TRUE(LensPanel::shows(corrects)) << ui_log::lastFrameText();
    // The counts hint sits right above the profile switch; hovering it names the folder.
    const ui_log::Item* enable = panel.reveal("Enable profile##lpon");
    ASSERT_NE(enable, nullptr);
    panel.ui.moveTo(ImVec2(enable->x0 + 6, enable->y0 - 8));
    panel.ui.step(3);
    EXPECT_TRUE(LensPanel::shows(db.folder)) << ui_log::lastFrameText();

    // A saved profile whose lens this database lacks still applies, with a note.
    lens.profLens = "Imaginary 13mm f/0.7";
    panel.ui.step(2);
    EXPECT_TRUE(LensPanel::shows("This lens is not in the database here; the saved correction still applies."));
    lens.profLens = "Canon EF 50mm f/1.8 STM";
    panel.ui.step(2);

    // The crop factor row recomputes the profile.
    const auto before = lens.profVig;
    ASSERT_TRUE(panel.dragBy("##lpc", 40));
    panel.ui.step(2);
    EXPECT_GT(lens.profCrop, 1.0f);
    EXPECT_NE(lens.profVig, before);

}

TEST(LensPanel, NoProfileForAnUnknownLens) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openBytes("m.jpg", cameraJpeg(96, 64, "Nobody", "Box Camera", "Mystery 77mm f/9", 77, 90));
    ASSERT_TRUE(panel.openPanel());
    EXPECT_TRUE(LensPanel::shows("Box Camera, Mystery 77mm f/9, 77 mm f/9.0")) << ui_log::lastFrameText();
    ASSERT_TRUE(panel.press("##AUTO FROM PHOTO##lpauto"));
    EXPECT_EQ(panel.app().gradePanels.lensStatus, "No profile for \"Mystery 77mm f/9\" -- choose the lens below");
    EXPECT_TRUE(LensPanel::shows(panel.app().gradePanels.lensStatus));
    EXPECT_FALSE(panel.lens().profOn);
    EXPECT_TRUE(panel.lens().profLens.empty());
}

// A photo that names no lens gets the first lens of its body's mount that
// covers its focal length, and the panel says beside it that this is a guess
// until a lens is picked from the list or another picture is opened; a photo
// that names its lens gets no such note.
TEST(LensPanel, ALensChosenWithoutANameIsShownAsAGuess) {
    const std::string guess = "Guessed from the mount and the focal length; the picture names no lens.";
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openBytes("g.jpg", cameraJpeg(96, 64, "Canon", "Canon EOS 5D Mark II", "", 50, 25));
    ASSERT_TRUE(panel.openPanel());
    EXPECT_FALSE(LensPanel::shows(guess));
    ASSERT_TRUE(panel.press("##AUTO FROM PHOTO##lpauto"));
    LensCorrection& lens = panel.lens();
    ASSERT_TRUE(lens.profOn);
    const LensDatabase& db = LensDatabase::instance();
    const CameraRecord* body = db.findCamera("Canon", "Canon EOS 5D Mark II");
    ASSERT_NE(body, nullptr);
    const LensRecord& chosen = db.lenses[static_cast<size_t>(lens.lensIndex)];
    EXPECT_EQ(chosen.mount, body->mount);
    EXPECT_EQ(panel.app().gradePanels.lensStatus, "Profile: " + lens.profLens);
    panel.ui.step(2);
    EXPECT_TRUE(LensPanel::shows(guess)) << ui_log::lastFrameText();
    // The note follows the chosen lens, before the rows of its profile.
    const std::string& text = ui_log::lastFrameText();
    const std::string list = "{ " + lens.profLens + " }\n";  // the lens list, closed
    const size_t shown = text.find(list);
    ASSERT_NE(shown, std::string::npos) << text;
    EXPECT_EQ(text.find(guess), shown + list.size()) << text;

    // The next picture keeps the grade's profile, but the guess was about the
    // picture before.
    panel.openBytes("h.jpg", cameraJpeg(96, 64, "Canon", "Canon EOS 5D Mark II", "", 50, 25));
    EXPECT_TRUE(lens.profOn);
    EXPECT_FALSE(LensPanel::shows(guess)) << ui_log::lastFrameText();
    ASSERT_TRUE(panel.press("##AUTO FROM PHOTO##lpauto"));
    panel.ui.step(2);
    EXPECT_TRUE(LensPanel::shows(guess)) << ui_log::lastFrameText();

    // Picked from the list, the lens is the user's choice.
    ASSERT_TRUE(panel.press("##lplens"));
    panel.ui.step(2);
    panel.ui.type("50mm f/1.8 stm");
    panel.ui.step(3);
    const ui_log::Item* pick = nullptr;
    for (const auto& item : ui_log::lastFrameItems())
        if (item.label.rfind("Canon EF 50mm f/1.8 STM##lp", 0) == 0) pick = &item;
    ASSERT_NE(pick, nullptr) << panel.ui.listItems();
    ASSERT_TRUE(panel.ui.click("", pick->label));
    panel.ui.step(2);
    EXPECT_EQ(lens.profLens, "Canon EF 50mm f/1.8 STM");
    EXPECT_FALSE(LensPanel::shows(guess)) << ui_log::lastFrameText();

    // A photo that names its lens: no guess, whatever was shown before.
    panel.openBytes("n.jpg", cameraJpeg(96, 64, "Canon", "Canon EOS 5D Mark II", "EF50mm f/1.8 STM", 50, 25));
    ASSERT_TRUE(panel.press("##AUTO FROM PHOTO##lpauto"));
    EXPECT_EQ(panel.lens().profLens, "Canon EF 50mm f/1.8 STM");
    panel.ui.step(2);
    EXPECT_FALSE(LensPanel::shows(guess)) << ui_log::lastFrameText();
}

TEST(LensPanel, LensListSearchAndPicking) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openBytes("z.jpg", cameraJpeg(96, 64, "Nikon", "Nikon D750", "", 30, 40));
    ASSERT_TRUE(panel.openPanel());
    ASSERT_TRUE(panel.press("##lplens")) << panel.ui.listItems();
    panel.ui.step(2);
    ASSERT_NE(panel.ui.find("", "##lpfilt"), nullptr) << panel.ui.listItems();
    const LensDatabase& db = LensDatabase::instance();
    ASSERT_GT(db.lenses.size(), 400u);
    std::vector<int> all(400);
    for (int i = 0; i < 400; ++i) all[static_cast<size_t>(i)] = i;
    EXPECT_EQ(panel.listedLenses(), all);  // the whole list stops at 400

    panel.ui.type("sigma  35 art");
    panel.ui.step(3);
    std::vector<int> wanted;
    for (size_t i = 0; i < db.lenses.size(); ++i) {
        std::string lower = db.lenses[i].displayName();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("sigma") != std::string::npos && lower.find("35") != std::string::npos &&
            lower.find("art") != std::string::npos)
            wanted.push_back(static_cast<int>(i));
    }
    ASSERT_FALSE(wanted.empty());
    EXPECT_EQ(panel.listedLenses(), wanted);
    // The open list keeps its size: a window that changes from frame to frame
    // is drawn again every frame even while nothing happens.
    const ui_log::Item* field = panel.ui.find("", "##lpfilt");
    ASSERT_NE(field, nullptr);
    const float fieldRight = field->x1;
    panel.ui.step(10);
    field = panel.ui.find("", "##lpfilt");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->x1, fieldRight);
    EXPECT_TRUE(panel.ui.saveScreenshot(reviewFile("lens_panel_search.png")));

    // Picking a zoom whose range excludes the old focal takes the picture's.
    panel.ui.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    panel.ui.type("18-35mm");
    panel.ui.step(3);
    const ui_log::Item* zoom = nullptr;
    for (const auto& item : ui_log::lastFrameItems())
        if (item.label.find("18-35mm") != std::string::npos && item.label.find("##lp") != std::string::npos) {
            zoom = &item;
            break;
        }
    ASSERT_NE(zoom, nullptr) << panel.ui.listItems();
    const std::string label = zoom->label;
    ASSERT_TRUE(panel.ui.click("", label));
    panel.ui.step(2);
    LensCorrection& lens = panel.lens();
    EXPECT_TRUE(lens.profOn);
    EXPECT_EQ(lens.profLens + "##lp", label.substr(0, label.rfind("##lp") + 4));
    EXPECT_FLOAT_EQ(lens.profFocal, 30.0f);
    EXPECT_NE(panel.reveal("##lpf"), nullptr);  // a zoom has the FOCAL LENGTH row

    ASSERT_TRUE(panel.press("##lplens"));
    panel.ui.step(2);
    panel.ui.type("zzzz qqqq");
    panel.ui.step(3);
    EXPECT_TRUE(panel.listedLenses().empty());
    EXPECT_TRUE(LensPanel::shows("No lens matches")) << ui_log::lastFrameText();
}

TEST(LensPanel, ManualRowsFisheyeAndReset) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openBytes("p.jpg", pf::jpeg(120, 80, gridRgb(120, 80)));
    ASSERT_TRUE(panel.openPanel());
    // Without camera data AUTO FROM PHOTO is off and says why when hovered.
    const ui_log::Item* autoButton = panel.reveal("##AUTO FROM PHOTO##lpauto");
    ASSERT_NE(autoButton, nullptr);
    panel.ui.moveTo(LensPanel::centre(*autoButton));
    panel.ui.step(3);
    EXPECT_TRUE(LensPanel::shows("The picture has no camera data (EXIF); choose the lens below"))
        << ui_log::lastFrameText();
    for (const char* id : {"##dk1", "##dk2", "##dk3", "##dp1", "##dp2", "##dcx", "##dcy", "##car", "##cab", "##frp",
                           "##frg", "##lva", "##lvm", "##tv", "##th", "##tr", "##ta", "##ts", "##tx", "##ty", "##tf",
                           "##dfish", "##tedge", "##tres"})
        EXPECT_NE(panel.reveal(id), nullptr) << id;
    EXPECT_EQ(panel.item("##dfov"), nullptr);
    EXPECT_EQ(panel.item("##frpl"), nullptr);
    LensCorrection& lens = panel.lens();

    ASSERT_TRUE(panel.dragBy("##frp", 60));
    panel.ui.step(2);
    EXPECT_GT(lens.fringePurple, 0);
    EXPECT_NE(panel.reveal("##frpl"), nullptr);
    EXPECT_NE(panel.reveal("##frph"), nullptr);

    ASSERT_TRUE(panel.dragBy("##dk1", -60));
    EXPECT_LT(lens.k1, 0);
    // Strong barrel terms fold the mapping back before the corner.
    const std::string foldWarning =
        "The distortion folds back near the edges; the picture is held at the fold. Use less K1 / K2.";
    lens.k1 = -1;
    panel.ui.step(3);
    EXPECT_TRUE(LensPanel::shows(foldWarning)) << ui_log::lastFrameText();
    lens.k1 = -0.05f;
    panel.ui.step(3);
    EXPECT_FALSE(LensPanel::shows(foldWarning));
    // Constrain shows the scale that keeps the edges filled.
    lens.k1 = -0.3f;
    lens.k2 = 0;
    lens.constrain = true;
    panel.ui.step(3);
    const std::string shown = ui_log::lastFrameText();
    const size_t at = shown.find("Constrain (no empty edges)");
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_TRUE(std::regex_search(shown.substr(at, 40), std::regex("^Constrain \\(no empty edges\\) x[0-9]\\.[0-9]{2}\n")))
        << shown.substr(at, 80);
    lens.constrain = false;
    lens.fisheye = kFisheyeEquisolid;
    panel.ui.step(2);
    EXPECT_NE(panel.reveal("##dfov"), nullptr);

    // Perspective focal: automatic text until moved; a right click returns to automatic.
    ASSERT_TRUE(panel.dragBy("##tf", 30));
    EXPECT_GT(lens.focal35, 0);
    ASSERT_TRUE(panel.press("##tf", 1));
    EXPECT_EQ(lens.focal35, 0);

    lens.showGrid = true;
    lens.vertical = 4;
    panel.app().gradePanels.lensStatus = "something";
    ASSERT_TRUE(panel.press("##RESET LENS CORRECTION##lreset"));
    EXPECT_TRUE(lens.showGrid);
    EXPECT_EQ(lens.k1, 0);
    EXPECT_EQ(lens.vertical, 0);
    EXPECT_EQ(lens.fisheye, 0);
    EXPECT_EQ(lens.fringePurple, 0);
    EXPECT_TRUE(panel.app().gradePanels.lensStatus.empty());
}

TEST(LensPanel, ChromaticAberrationMeasured) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openPicture("rings.png", renderScaledRings(400, 300, 200, 150, 1.004, 0.997, 14));
    ASSERT_TRUE(panel.openPanel());
    ASSERT_TRUE(panel.press("##AUTO (MEASURE)##caauto"));
    LensCorrection& lens = panel.lens();
    EXPECT_NEAR(lens.caRed, 0.4, 0.05);
    EXPECT_NEAR(lens.caBlue, -0.3, 0.05);
    EXPECT_EQ(panel.app().gradePanels.lensStatus.rfind("Chromatic aberration: measured on ", 0), 0u)
        << panel.app().gradePanels.lensStatus;
    ASSERT_TRUE(panel.press("##RESET##careset"));
    EXPECT_EQ(lens.caRed, 0);
    EXPECT_EQ(lens.caBlue, 0);
}

TEST(LensPanel, NoPictureToAnalyseWhenTooSmall) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openBytes("thin.jpg", pf::jpeg(63, 500, gridRgb(63, 500)));
    ASSERT_TRUE(panel.openPanel());
    ASSERT_TRUE(panel.press("##AUTO (MEASURE)##caauto"));
    EXPECT_EQ(panel.app().gradePanels.lensStatus, "No picture to analyse");
    panel.app().gradePanels.lensStatus.clear();
    ASSERT_TRUE(panel.press("##AUTO##up1"));
    EXPECT_EQ(panel.app().gradePanels.lensStatus, "No picture to analyse");
    EXPECT_EQ(panel.lens().upright, 0);
}

TEST(LensPanel, UprightModes) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    LensCorrection tilted;
    tilted.vertical = 6;
    tilted.rotate = -2.5f;
    const RgbaPicture facade =
        renderBarsThroughModel(buildLensModel(tilted, 480, 360), 480, 360, facadeBars(5, 4), 5);
    panel.openPicture("facade.png", facade);
    ASSERT_TRUE(panel.openPanel());
    LensCorrection& lens = panel.lens();
    GradePanelState& state = panel.app().gradePanels;

    ASSERT_TRUE(panel.press("##LEVEL##up2"));
    EXPECT_EQ(lens.upright, 2);
    EXPECT_NEAR(lens.rotate, -2.5, 0.5) << state.lensStatus;
    EXPECT_FALSE(state.lensStatus.empty());
    ASSERT_TRUE(panel.press("##VERTICAL##up3"));
    EXPECT_EQ(lens.upright, 3);
    EXPECT_NEAR(lens.vertical, 6, 1.0) << state.lensStatus;
    for (const char* mode : {"##AUTO##up1", "##FULL##up4"}) {
        ASSERT_TRUE(panel.press(mode));
        EXPECT_NEAR(lens.vertical, 6, 1.0) << mode << " " << state.lensStatus;
        EXPECT_NEAR(lens.rotate, -2.5, 0.5) << mode;
    }
    EXPECT_EQ(lens.upright, 4);

    ASSERT_TRUE(panel.press("##OFF##up0"));
    EXPECT_EQ(lens.upright, 0);
    EXPECT_EQ(lens.vertical, 0);
    EXPECT_EQ(lens.rotate, 0);
    EXPECT_TRUE(state.lensStatus.empty());

    // GUIDED without guides starts drawing them; CLEAR ends it.
    ASSERT_TRUE(panel.press("##GUIDED##up5"));
    EXPECT_EQ(lens.upright, 5);
    EXPECT_TRUE(lens.drawingGuides);
    EXPECT_EQ(state.lensStatus, "Draw guides along lines that should be vertical or horizontal");
    ASSERT_TRUE(panel.press("##CLEAR##lgclr"));
    EXPECT_FALSE(lens.drawingGuides);

    // With guides along two of the facade's verticals the solve runs at once.
    const LensModel model = buildLensModel(tilted, 480, 360);
    const std::vector<Bar> bars = facadeBars(5, 4);
    for (int i = 0; i < 2; ++i) {
        double x1, y1, x2, y2;
        ASSERT_TRUE(model.outputToSource(bars[i].u1, bars[i].v1, 1, x1, y1));
        ASSERT_TRUE(model.outputToSource(bars[i].u2, bars[i].v2, 1, x2, y2));
        lens.guides[static_cast<size_t>(i)] = {float(x1), float(y1), float(x2), float(y2), false, true};
    }
    lens.guideCount = 2;
    ASSERT_TRUE(panel.press("##GUIDED##up5"));
    EXPECT_NEAR(lens.vertical, 6, 0.5) << state.lensStatus;
    EXPECT_NEAR(lens.rotate, -2.5, 0.5) << state.lensStatus;

    ASSERT_TRUE(panel.press("##GRID##lgrid"));
    EXPECT_TRUE(lens.showGrid);
    ASSERT_TRUE(panel.press("##+ GUIDE##lgadd"));
    EXPECT_TRUE(lens.drawingGuides);
}

TEST(LensPanel, PreviewShowsTheCorrection) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    // Straight bars seen through barrel distortion.
    LensCorrection barrel;
    barrel.k1 = -0.15f;
    const int w = 400, h = 300;
    const LensModel model = buildLensModel(barrel, w, h);
    const std::vector<Bar> bars = {{0.2, 0.05, 0.2, 0.95}, {0.05, 0.15, 0.95, 0.15}};
    panel.openPicture("barrel.png", renderBarsThroughModel(model, w, h, bars, 4));
    App& app = panel.app();
    const auto graded = [&] {
        auto px = test_support::readFramebufferRGBA8(app.gradedFbo, app.targetWidth, app.targetHeight);
        return px;  // rows bottom first
    };
    // The darkest column on a row, near the vertical bar.
    const auto barColumn = [&](const std::vector<uint8_t>& px, int row) {
        const int tw = app.targetWidth, th = app.targetHeight;
        const int y = th - 1 - row;
        int best = 0, bestValue = 1000;
        for (int x = 0; x < tw / 2; ++x) {
            const int v = px[(static_cast<size_t>(y) * tw + x) * 4 + 1];
            if (v < bestValue) {
                bestValue = v;
                best = x;
            }
        }
        return best;
    };
    ASSERT_GT(app.targetWidth, 0);
    const int th = app.targetHeight;
    auto before = graded();
    const int bentSpread = std::abs(barColumn(before, th / 2) - barColumn(before, th / 6));
    EXPECT_GT(bentSpread, 3);  // the uncorrected bar bends

    panel.lens() = barrel;
    app.modified = true;
    app.needsRedraw = true;
    panel.ui.step(6);
    auto after = graded();
    const int tw = app.targetWidth;
    const double expected = 0.2 * tw;
    for (const int row : {th / 6, th / 3, th / 2, 2 * th / 3, 5 * th / 6})
        EXPECT_NEAR(barColumn(after, row), expected, 2.5) << "row " << row;
}

TEST(LensPanel, NewProjectStartsThePanelsPerPictureStateAgain) {
    LensPanel panel;
    ASSERT_TRUE(panel.session.started);
    panel.openBytes("n.jpg", pf::jpeg(96, 64, gridRgb(96, 64)));
    GradePanelState& state = panel.app().gradePanels;
    state.curveDragPoint = 2;
    state.clipAlone = true;
    state.lensStatus = "Profile: something";
    panel.app().newProject();
    panel.ui.step(2);
    EXPECT_EQ(state.curveDragPoint, -1);
    EXPECT_FALSE(state.clipAlone);
    EXPECT_TRUE(state.lensStatus.empty());
}
