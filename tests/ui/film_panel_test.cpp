// FILM EMULATION on the real App: the camera and print stock picks write the
// film and grain fields of the built-in tables, the stage switches, sliders
// and RESET FILM edit the film block, preset files go through the file
// dialogs, and the spectral section lists the film library, follows the
// chosen stocks and shows the baker's status of the grade being edited.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "film/film_library.h"
#include "grade/film_preset.h"
#include "photo_ui/panels/film_panel.h"
#include "photo_ui/panels/film_presets.h"
#include "tests/ui/fake_dialog.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"

using ui_test::FrameText;
using ui_test::OpenedPicture;
namespace fs = std::filesystem;

namespace {

// The built pack in the working folder, so the App's library holds its demo
// stocks, and a picture open with FILM EMULATION unfolded.
struct FilmFixture {
    test_support::TempFolder work;
    // Members are built in declaration order, so this initialiser runs once work exists and before
    // cwd and pic. The flag itself carries no news: copy_file throws when it cannot copy, and then
    // the fixture is never built.
    bool packCopied = [this] {
        fs::copy_file(OXTALINE_BUILT_PACK, work.file("filmstocks.enc"));
        return true;
    }();
    // Has to stand between the copy and pic. The App inside pic then starts with the pack already
    // in its folder, and because destruction runs the other way round, pic is gone before the
    // folder is.
    test_support::ScopedWorkingFolder cwd{work.path()};
    OpenedPicture pic;
    FrameText text;
    App& app = pic.app();
    // A reference into the App's own grade, so the tests see what the panel writes at once.
    // Assigning a whole FilmSettings through it replaces the value in place and leaves the
    // reference good.
    FilmSettings& film = pic.app().grade.film;

    FilmFixture() { pic.openPanel("FILM EMULATION"); pic.ui.step(2); }
    // Gives false when the control cannot be revealed or clicked, so callers wrap it in
    // ASSERT_TRUE. The two frames after the click let the panel act on it before a test reads the
    // grade.
    bool click(const char* label) {
        // Panels further down the column can change height from one frame to
        // the next, which moves a scrolled column: let it settle first.
        pic.ui.step(2);
        if (!pic.reveal(label) || !pic.ui.click("Controls", label)) return false;
        pic.ui.step(2);
        return true;
    }
    // Rebuilds the label of a list entry: ImGui shows the text before ## and uses the rest for the
    // id. Entry 3 ends in "##fs3", so two stocks of the same name would still be told apart. The
    // index must lie inside the table.
    std::string cameraEntry(int i) { return std::string("  ") + cameraStockPresets[i].name + "##fs" + std::to_string(i); }
    std::string printEntry(int i) { return std::string("  ") + printStockPresets[i].name + "##ps" + std::to_string(i); }
};

// Compares a grade with row i of the camera table. printIdx is read only when printChosen is true,
// so the caller may pass the same index in both rounds.
void expectCameraStock(const GradeState& g, int i, bool printChosen, int printIdx) {
    const CameraStockPreset& p = cameraStockPresets[i];
    const FilmSettings& f = g.film;
    EXPECT_TRUE(f.enabled);
    EXPECT_EQ(f.presetIdx, i);
    EXPECT_TRUE(f.tone.enabled && f.matrix.enabled && f.halation.enabled);
    // These are exact comparisons of floats: a pick has to copy the table's numbers unchanged,
    // with no slider rounding or clamping on the way.
    EXPECT_EQ(f.tone.exposure, p.exposure);
    EXPECT_EQ(f.tone.toe, p.toe);
    EXPECT_EQ(f.tone.shoulder, p.shoulder);
    EXPECT_EQ(f.matrix.values, p.matrix);
    EXPECT_EQ(f.halation.intensity, p.halIntensity);
    EXPECT_EQ(f.halation.radius, p.halRadius);
    EXPECT_EQ(f.halation.r, p.halR);
    EXPECT_EQ(f.halation.g, p.halG);
    EXPECT_EQ(f.halation.b, p.halB);
    // The grain size lies in the grade's grain block, outside the film settings, so replacing or
    // resetting only the film block does not touch it.
    EXPECT_EQ(g.grain.grainSizeUM, p.grainUM);
    // A chosen print stock outranks the camera stock. Picking another camera must leave all print
    // fields at the print row's values and must not bring in that camera's own print contrast and
    // fade.
    if (printChosen) {
        const PrintStockPreset& q = printStockPresets[printIdx];
        EXPECT_EQ(f.printStockIdx, printIdx);
        EXPECT_EQ(f.print.contrast, q.contrast);
        EXPECT_EQ(f.print.fade, q.fade);
        EXPECT_EQ(f.print.gamma, q.gamma);
        EXPECT_EQ(f.print.saturation, q.saturation);
        EXPECT_EQ(f.print.matrix, q.matrix);
        EXPECT_EQ(f.print.fadeTint, q.fadeTint);
    } else {
        // With no print stock the print stage still runs: contrast and fade come from the camera
        // row, and the other fields take the neutral print, which is gamma 1.1, saturation 1, an
        // identity matrix and a white fade tint.
        EXPECT_EQ(f.printStockIdx, -1);
        EXPECT_TRUE(f.print.enabled);
        EXPECT_EQ(f.print.contrast, p.printContrast);
        EXPECT_EQ(f.print.fade, p.printFade);
        EXPECT_EQ(f.print.gamma, 1.1f);
        EXPECT_EQ(f.print.saturation, 1.0f);
        EXPECT_EQ(f.print.matrix, kIdentity3);
        EXPECT_EQ(f.print.fadeTint, (std::array<float, 3>{1, 1, 1}));
    }
}

}  // namespace

TEST(FilmPanel, EveryCameraStockWithAndWithoutAPrintStock) {
    FilmFixture t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.text.shows("None")) << t.text.text();
    EXPECT_EQ(t.pic.ui.find("Controls", "##Tone ON##ton"), nullptr) << "no stage controls while the film block is off";
    EXPECT_NE(t.pic.ui.find("Controls", "##Spectral OFF##spon"), nullptr) << "the spectral section still is";
    // Taken before the first pick, while the film block is off, to serve as the untouched picture
    // that the first stock is compared with.
    const auto plain = t.pic.graded();
    // The round without a print stock has to come first: a print stock, once picked, stays chosen
    // through all later camera picks, which is just what the second round checks.
    for (int withPrint = 0; withPrint < 2; ++withPrint) {
        if (withPrint) {
            ASSERT_TRUE(t.pic.pick("##printstock", t.printEntry(2).c_str()));
        }
        for (int i = 0; i < kCameraStockCount; ++i) {
            SCOPED_TRACE(cameraStockPresets[i].name);
            ASSERT_TRUE(t.pic.pick("##filmstock", t.cameraEntry(i).c_str())) << t.pic.ui.listItems();
            expectCameraStock(t.app.grade, i, withPrint, 2);
            t.pic.ui.step();
            char line[128];
            // The grain size is rounded for display, so 12.4 would read "grain 12 um". The line is
            // built from the table and not from the grade, which ties the shown text to the stock
            // that was picked.
            std::snprintf(line, sizeof line, "%s  |  grain %.0f um", cameraStockPresets[i].category,
                          static_cast<double>(cameraStockPresets[i].grainUM));
            EXPECT_TRUE(t.text.shows(line)) << t.text.text();
            EXPECT_TRUE(t.text.shows(cameraStockPresets[i].name));
            // One comparison is enough to show that the look acts on the picture. It is made at
            // the very first pick, where the film block has just gone from off to on.
            if (i == 0 && !withPrint) {
                EXPECT_NE(t.pic.graded(), plain) << "the parametric look reaches the preview";
            }
        }
    }
    // The open list shows each category once, before its first stock.
    ASSERT_TRUE(t.pic.reveal("##filmstock"));
    ASSERT_TRUE(t.pic.clickItem("##filmstock"));
    t.pic.ui.step(3);
    EXPECT_TRUE(t.text.shows("None (film off)"));
    EXPECT_TRUE(t.text.shows("Kodak Colour Negative"));
    // A second click on the combo closes the list again, so the test does not end with a popup
    // open.
    ASSERT_TRUE(t.pic.clickItem("##filmstock"));
    t.pic.ui.step(2);
}

TEST(FilmPanel, PrintStocksAndTheNeutralPrint) {
    FilmFixture t;
    ASSERT_TRUE(t.pic.session.started);
    for (int i = 0; i < kPrintStockCount; ++i) {
        SCOPED_TRACE(printStockPresets[i].name);
        // Clears what the row before wrote, in the App's own grade. Each print stock then has to
        // switch on the film block and its print stage and fill in every field by itself.
        t.film = FilmSettings();
        ASSERT_TRUE(t.pic.pick("##printstock", t.printEntry(i).c_str()));
        const PrintStockPreset& q = printStockPresets[i];
        EXPECT_TRUE(t.film.enabled && t.film.print.enabled);
        EXPECT_EQ(t.film.printStockIdx, i);
        EXPECT_EQ(t.film.print.gamma, q.gamma);
        EXPECT_EQ(t.film.print.contrast, q.contrast);
        EXPECT_EQ(t.film.print.saturation, q.saturation);
        EXPECT_EQ(t.film.print.fade, q.fade);
        EXPECT_EQ(t.film.print.fadeTint, q.fadeTint);
        EXPECT_EQ(t.film.print.matrix, q.matrix);
        t.pic.ui.step();
        // The closed combo shows the chosen stock's name. The frame before this check is needed
        // because the text is read from what was last drawn.
        EXPECT_TRUE(t.text.shows(q.name));
    }
    // Without a print stock: the camera stock's contrast and fade, else 1 and 0.02.
    ASSERT_TRUE(t.pic.pick("##printstock", "None (scan / neutral print)"));
    // The loop reset the film block before its last pick, so no camera stock is chosen here and
    // the fallback numbers apply, not those of a camera row.
    EXPECT_EQ(t.film.printStockIdx, -1);
    EXPECT_EQ(t.film.print.contrast, 1.0f);
    EXPECT_EQ(t.film.print.fade, 0.02f);
    t.pic.ui.step();
    EXPECT_TRUE(t.text.shows("None (scan / neutral print)"));
    ASSERT_TRUE(t.pic.pick("##filmstock", t.cameraEntry(3).c_str()));
    ASSERT_TRUE(t.pic.pick("##printstock", t.printEntry(6).c_str()));
    // Print row 6 has saturation 0, a value far from neutral. The return to 1 below therefore
    // proves that the neutral print overwrites the field and does not merely keep it.
    EXPECT_EQ(t.film.print.saturation, 0.0f);
    ASSERT_TRUE(t.pic.pick("##printstock", "None (scan / neutral print)"));
    // 1.05 and 0 are the print contrast and fade of camera row 3, picked above. They are written
    // out here, so a change to that row in the table has to be made here too.
    EXPECT_EQ(t.film.print.contrast, 1.05f);
    EXPECT_EQ(t.film.print.fade, 0.0f);
    EXPECT_EQ(t.film.print.saturation, 1.0f);
    EXPECT_EQ(t.film.print.gamma, 1.1f);
    // "None (film off)" switches the block off and forgets the camera stock.
    ASSERT_TRUE(t.pic.pick("##filmstock", "None (film off)"));
    EXPECT_FALSE(t.film.enabled);
    EXPECT_EQ(t.film.presetIdx, -1);
}

TEST(FilmPanel, SwitchesSlidersAndResetFilm) {
    FilmFixture t;
    ASSERT_TRUE(t.pic.session.started);
    // In ImGui the id comes from the part starting at ###, so a button can change its caption and
    // stay the same widget. The test still has to name the caption now in use.
    ASSERT_TRUE(t.click("##DISABLED###feon")) << t.pic.ui.listItems();
    EXPECT_TRUE(t.film.enabled);
    // Switching the block on by hand chooses no stock: the index stays at -1, and because the
    // block is now on the list says "Custom" and not "None".
    EXPECT_EQ(t.film.presetIdx, -1);
    EXPECT_TRUE(t.text.shows("Custom"));
    struct Switch {
        const char* on;
        const char* off;
        // Hands out a reference into the settings passed in. The lambdas below must spell out the
        // bool& return type: without it they would return a plain bool, which cannot be turned
        // into a bool&.
        std::function<bool&(FilmSettings&)> field;
    };
    const Switch switches[] = {
        {"##Tone ON##ton", "##Tone OFF##ton", [](FilmSettings& f) -> bool& { return f.tone.enabled; }},
        {"##Halation ON##hon", "##Halation OFF##hon", [](FilmSettings& f) -> bool& { return f.halation.enabled; }},
        {"##Print ON##pon", "##Print OFF##pon", [](FilmSettings& f) -> bool& { return f.print.enabled; }},
    };
    // The label names the present state, so the ON button is pressed to switch a stage off, after
    // which only the OFF label exists. Each stage ends switched on again, ready for the slider
    // loop.
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.on);
        ASSERT_TRUE(t.click(s.on));
        EXPECT_FALSE(s.field(t.film));
        ASSERT_TRUE(t.click(s.off));
        EXPECT_TRUE(s.field(t.film));
    }
    struct Slider {
        const char* id;
        std::function<float(const FilmSettings&)> field;
        // Drag distance in pixels; its sign also says which way the value is expected to move.
        float dx;
    };
    const Slider sliders[] = {
        {"##fmexp", [](const FilmSettings& f) { return f.tone.exposure; }, 40},
        {"##fmtoe", [](const FilmSettings& f) { return f.tone.toe; }, 40},
        {"##fmsh", [](const FilmSettings& f) { return f.tone.shoulder; }, -40},
        {"##fmhi", [](const FilmSettings& f) { return f.halation.intensity; }, 40},
        {"##fmhr", [](const FilmSettings& f) { return f.halation.radius; }, 40},
        {"##fmhR", [](const FilmSettings& f) { return f.halation.r; }, 40},
        {"##fmhG", [](const FilmSettings& f) { return f.halation.g; }, 40},
        {"##fmhB", [](const FilmSettings& f) { return f.halation.b; }, 40},
        {"##fmpc", [](const FilmSettings& f) { return f.print.contrast; }, 40},
        {"##fmpf", [](const FilmSettings& f) { return f.print.fade; }, 40},
        {"##fmpg", [](const FilmSettings& f) { return f.print.gamma; }, 40},
        {"##fmps", [](const FilmSettings& f) { return f.print.saturation; }, 40},
    };
    for (const Slider& s : sliders) {
        SCOPED_TRACE(s.id);
        const float before = s.field(t.film);
        // Cleared before every drag, so that the flag read afterwards can only come from this
        // slider and not from one dragged earlier.
        t.app.modified = false;
        ASSERT_TRUE(t.pic.dragSlider(s.id, s.dx));
        // Compares two booleans: a drag of 40 must raise the value, while the shoulder's drag of
        // -40 must not.
        EXPECT_EQ(s.field(t.film) > before, s.dx > 0) << before << " -> " << s.field(t.film);
        EXPECT_TRUE(t.app.modified);
    }
    t.pic.ui.step();
    EXPECT_TRUE(t.text.shows("FADE / DMIN")) << t.text.text();
    // Gives RESET FILM a print stock index and a full set of print fields to undo, on top of the
    // dragged sliders and the switched-on block.
    ASSERT_TRUE(t.pic.pick("##printstock", t.printEntry(1).c_str()));
    ASSERT_TRUE(t.click("##RESET FILM##filmrst"));
    // Expected values come from a freshly built FilmSettings, so the test follows any change to
    // those defaults. Only the identity matrix, the two -1 indexes and the switches are spelled
    // out.
    const FilmSettings defaults;
    EXPECT_FALSE(t.film.enabled);
    EXPECT_EQ(t.film.tone.exposure, defaults.tone.exposure);
    EXPECT_EQ(t.film.halation.radius, defaults.halation.radius);
    EXPECT_EQ(t.film.print.contrast, defaults.print.contrast);
    EXPECT_EQ(t.film.print.matrix, kIdentity3);
    EXPECT_EQ(t.film.printStockIdx, -1);
    EXPECT_EQ(t.film.presetIdx, -1);
    EXPECT_FALSE(t.film.spectral.enabled);
}

TEST(FilmPanel, PresetFilesThroughTheDialogs) {
    // Declared before the fixture: the search path is changed before the App exists, and the old
    // one is put back only after the App is gone. Child processes inherit the changed path and so
    // find the script first.
    ui_test::FakeDialogTool dialog;
    FilmFixture t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.pick("##filmstock", t.cameraEntry(15).c_str()));
    const fs::path file = t.work.file("mine.filmpreset");

    // A cancelled save writes nothing and says nothing.
    dialog.answer("");
    // Emptied first, because an empty text after the click is the proof that a cancelled dialog
    // reported nothing.
    t.app.statusText.clear();
    ASSERT_TRUE(t.click("##EXPORT .filmpreset##fex"));
    t.pic.ui.step(2);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(t.app.statusText, "");
    // The script logs each argument on a line of its own, so the log shows that the suggested file
    // name and the extension filter really reached the dialog.
    EXPECT_NE(dialog.log().find("preset.filmpreset"), std::string::npos) << dialog.log();
    EXPECT_NE(dialog.log().find("*.filmpreset"), std::string::npos) << dialog.log();

    dialog.answer(file.string());
    ASSERT_TRUE(t.click("##EXPORT .filmpreset##fex"));
    t.pic.ui.step(2);
    EXPECT_EQ(t.app.statusText, "Film preset exported.");
    FilmSettings read;
    std::string name, error;
    // Reads the file back through the preset reader and does not compare its text, so the layout
    // of the file may change as long as the values survive.
    ASSERT_TRUE(readFilmPreset(file.string(), read, name, &error)) << error;
    // The name in the file is looked up from the chosen stock's index, here row 15. The step
    // further down with index 40 shows what happens when the lookup has no row.
    EXPECT_EQ(name, "CineStill 800T");
    // Exact again: the floats must come back from the file without losing a digit.
    EXPECT_EQ(read.tone.exposure, t.film.tone.exposure);
    EXPECT_EQ(read.halation.intensity, t.film.halation.intensity);
    EXPECT_EQ(read.matrix.values, t.film.matrix.values);

    // A name typed without the extension gets it.
    dialog.answer(t.work.file("typed").string());
    // The answer is a path without an extension. Exactly one file may result, typed.filmpreset;
    // the bare name must not appear next to it.
    ASSERT_TRUE(t.click("##EXPORT .filmpreset##fex"));
    t.pic.ui.step(2);
    EXPECT_TRUE(fs::exists(t.work.file("typed.filmpreset")));
    EXPECT_FALSE(fs::exists(t.work.file("typed")));
    // The script reads its answer file at every start, so an answer serves all later dialogs until
    // it is replaced. This one sends the next export over the file written first.
    dialog.answer(file.string());

    // A preset index from a file past the table is named "Custom".
    t.film.presetIdx = 40;
    // The pointer leaves the button first: a third press on the very same spot
    // right after the last two did not always reach the button.
    t.pic.ui.moveTo(ImVec2(150, 400));
    t.pic.ui.step(2);
    t.app.statusText.clear();
    // The column scrolls to the button here: let the scroll settle before the click.
    ASSERT_TRUE(t.pic.reveal("##EXPORT .filmpreset##fex"));
    t.pic.ui.step(3);
    ASSERT_TRUE(t.click("##EXPORT .filmpreset##fex"));
    // The dialog is a child process: wait for its answer rather than a fixed number of frames.
    for (int i = 0; i < 300 && t.app.statusText.empty(); ++i) t.pic.ui.step();
    ASSERT_TRUE(readFilmPreset(file.string(), read, name, &error)) << error;
    // The same file held the stock's name from the first export, so reading "Custom" also proves
    // that the file was written again and that the test is not looking at the old one.
    EXPECT_EQ(name, "Custom");

    // A write that fails says why and never reports success.
    dialog.answer((file / "inside a file.filmpreset").string());
    // The answer lies below mine.filmpreset, which is a regular file and not a folder, so the file
    // cannot be created there, whatever rights the test runs with.
    ASSERT_TRUE(t.click("##EXPORT .filmpreset##fex"));
    t.pic.ui.step(2);
    // rfind with start 0 can match only at the beginning, which makes this a test for the prefix.
    // The reason behind it is left open.
    EXPECT_EQ(t.app.statusText.rfind("Film preset not exported: ", 0), 0u) << t.app.statusText;

    // Import replaces the film block; a damaged file changes nothing.
    t.film = FilmSettings();
    // Everything else in the block is back at its defaults, so the exposure found after the import
    // has to come from the file.
    t.film.enabled = true;
    dialog.answer(file.string());
    ASSERT_TRUE(t.click("##IMPORT .filmpreset##fim"));
    t.pic.ui.step(2);
    EXPECT_EQ(t.app.statusText, "Imported: Custom");
    // Before the last good export only the index was changed, to 40. The tone values in the file
    // are therefore still those of row 15, though the preset is called "Custom".
    EXPECT_EQ(t.film.tone.exposure, cameraStockPresets[15].exposure);
    const fs::path damaged = t.work.file("damaged.filmpreset");
    // The text breaks off after a key, so it cannot be parsed as a whole. The import has to notice
    // this before it touches the grade.
    test_support::writeTextFile(damaged, "{\"version\": 2, \"tone\": ");
    dialog.answer(damaged.string());
    const float exposure = t.film.tone.exposure;
    ASSERT_TRUE(t.click("##IMPORT .filmpreset##fim"));
    t.pic.ui.step(2);
    EXPECT_EQ(t.app.statusText.rfind("Import failed: ", 0), 0u) << t.app.statusText;
    // A bare prefix would pass the check above; this one asks for a reason after it.
    EXPECT_GT(t.app.statusText.size(), std::string("Import failed: ").size());
    EXPECT_EQ(t.film.tone.exposure, exposure);
    dialog.answer("");
    t.app.statusText.clear();
    // Set by hand so that a cancelled dialog which still imported or reset something would be
    // noticed.
    t.film.tone.exposure = 1.5f;
    ASSERT_TRUE(t.click("##IMPORT .filmpreset##fim"));
    t.pic.ui.step(2);
    EXPECT_EQ(t.film.tone.exposure, 1.5f);
    EXPECT_EQ(t.app.statusText, "");
}


namespace {

// A measured-look profile of the user's own: no category, maker "Synthetic".
const char* kUserProfile =
    R"({"format": "oxtaline-filmstock", "type": "lut", "name": "Mine", "manufacturer": "Synthetic", "source": {"synthetic": true},
        "lut": {"size": 2, "data": [0,0,0,1,0,0,0,1,0,1,1,0,0,0,1,1,0,1,0,1,1,1,1,1]}})";

// The base is built first, so the App is running by the time the library and film references here
// are bound.
struct SpectralFixture : FilmFixture {
    FilmLibrary& library = FilmLibrary::instance();
    FilmSpectral& spectral = film.spectral;

    // Builds the label under which a stock stands in either list, for example "  Mine
    // (synthetic)##mine". The id must be one the library holds: the index is cast to size_t, so a
    // negative one would point far outside the vector.
    std::string entry(const std::string& id) {
        const FilmStock& s = library.stocks[static_cast<size_t>(library.indexOf(id))];
        return "  " + filmStockLabel(s) + (s.synthetic ? "  (synthetic)" : "") + "##" + id;
    }
    // False means that the entry could not be picked. The case loop below uses this as an answer,
    // to learn whether the print list opens at all.
    bool choose(const char* combo, const std::string& id) { return pic.pick(combo, entry(id).c_str()); }
    // The button's label contains the number of stocks and so changes with the library; it is
    // found by its fixed beginning. The pointer leads into the items of the last frame, so callers
    // copy the label before they step on.
    const ui_log::Item* rescanButton() {
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.label.rfind("##RESCAN (", 0) == 0) return &item;
        return nullptr;
    }
    fs::path userFolder() { return fs::path(preferenceFolder()) / "filmstocks"; }
    // Waits for the look being baked: its status lines move the buttons below them.
    void settle() {
        // The loop is bounded, so a bake that never ends cannot hang the test; it then goes on
        // without an error of its own. The three extra frames let the layout follow the changed
        // status lines.
        for (int i = 0; i < 5000 && app.filmLookBaker.isBusy(); ++i) pic.ui.step();
        pic.ui.step(3);
    }
};

}  // namespace

TEST(SpectralSection, SwitchingOnTakesTheFirstCaptureStockAndKeepsAChosenOne) {
    SpectralFixture t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_FALSE(t.library.stocks.empty());
    // Keeps only the first match in library order. Print stocks are skipped, as they cannot take
    // the place of the film in the camera.
    const FilmStock* first = nullptr;
    for (const FilmStock& s : t.library.stocks)
        if (!first && s.type != FilmStockType::Print) first = &s;
    ASSERT_TRUE(first);
    // The built-in pack starts with a colour negative, so a colour grade stays in colour.
    EXPECT_EQ(first->id, "demo_colour_negative");
    EXPECT_EQ(first->type, FilmStockType::Negative);
    ASSERT_TRUE(t.click("##Spectral OFF##spon")) << t.pic.ui.listItems();
    EXPECT_TRUE(t.spectral.enabled);
    EXPECT_TRUE(t.film.enabled);
    EXPECT_EQ(t.spectral.negative, first->id);
    // Choosing a stock also copies its interlayer and mask values into the grade, where the
    // sliders can then change them without touching the library.
    EXPECT_EQ(t.spectral.interlayer, first->interlayer);
    EXPECT_EQ(t.spectral.mask, first->mask);
    // A stock other than the first capture stock, so finding it again after switching off and on
    // shows that the default is filled in only when nothing has been chosen.
    ASSERT_TRUE(t.choose("##specneg", "demo_reversal"));
    ASSERT_TRUE(t.click("##Spectral ON##spon"));
    EXPECT_FALSE(t.spectral.enabled);
    EXPECT_EQ(t.pic.ui.find("Controls", "##spev"), nullptr);
    ASSERT_TRUE(t.click("##Spectral OFF##spon"));
    EXPECT_EQ(t.spectral.negative, "demo_reversal");
    // The tooltip no longer points at a helper that is not there.
    ASSERT_TRUE(t.pic.ui.hover("Controls", "##Spectral ON##spon"));
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("from manufacturer datasheets.")) << t.text.text();
    EXPECT_FALSE(t.text.shows("film_digitizer"));
}

TEST(SpectralSection, ListsFollowTheLibraryAndTheChosenStock) {
    SpectralFixture t;
    ASSERT_TRUE(t.pic.session.started);
    test_support::writeTextFile(t.userFolder() / "mine.json", kUserProfile);
    ASSERT_TRUE(t.click("##Spectral OFF##spon"));
    t.settle();
    ASSERT_TRUE(t.rescanButton());
    const std::string rescan = t.rescanButton()->label;
    // Counted after the profile was written but before the rescan. With 5 stocks here the button
    // reads "RESCAN (5)", and the rescan has to bring exactly one more.
    const size_t packStocks = t.library.stocks.size();
    EXPECT_EQ(rescan, "##RESCAN (" + std::to_string(packStocks) + ")##sprescan");
    ASSERT_TRUE(t.pic.reveal(rescan.c_str()));
    ASSERT_TRUE(t.pic.ui.click("Controls", rescan));
    t.pic.ui.step(2);
    ASSERT_EQ(t.library.stocks.size(), packStocks + 1) << t.userFolder() << " " << t.library.folders.front()
                                                       << (t.library.loadErrors.empty() ? "" : t.library.loadErrors.front());
    EXPECT_GE(t.library.indexOf("demo_colour_negative"), 0) << "the pack's stocks stay";
    ASSERT_GE(t.library.indexOf("mine"), 0);
    // The label now holds the new count, so the string saved before the rescan no longer names the
    // button and it has to be looked up again.
    ASSERT_TRUE(t.rescanButton());
    EXPECT_EQ(t.rescanButton()->label, "##RESCAN (" + std::to_string(packStocks + 1) + ")##sprescan");

    // The capture list: every stock but the prints, by category, synthetic ones marked.
    ASSERT_TRUE(t.pic.reveal("##specneg") && t.pic.clickItem("##specneg"));
    t.pic.ui.step(2);
    // Checks every stock in both directions: capture stocks must be in the list, prints must not.
    // A category is looked for only when the stock has one; those without are covered by
    // "Uncategorised" below.
    for (const FilmStock& s : t.library.stocks) {
        SCOPED_TRACE(s.id);
        const bool listed = t.pic.ui.find("", t.entry(s.id)) != nullptr;
        EXPECT_EQ(listed, s.type != FilmStockType::Print);
        if (listed && !s.category.empty()) {
            EXPECT_TRUE(t.text.shows(s.category));
        }
    }
    EXPECT_TRUE(t.text.shows("Uncategorised"));
    EXPECT_EQ(t.entry("mine"), "  Mine  (synthetic)##mine") << "the Synthetic maker is left out";
    EXPECT_EQ(t.entry("demo_reversal"), "  Oxtaline Demo Reversal 100  (synthetic)##demo_reversal");
    ASSERT_TRUE(t.pic.clickItem("##specneg"));
    t.pic.ui.step(2);

    struct Case {
        const char* id;
        bool printUsable;
        const char* line;  // the reversal or B&W line, or none
        bool threeLayers;
    };
    // The colour negative has to come last: the checks after the loop read the print stock picked
    // for it and drag the printer sliders that go with it.
    const Case cases[] = {
        {"demo_reversal", false, "Reversal film is viewed directly", true},
        {"demo_bw_negative", false, "B&W: scanned (print not used)", false},
        {"demo_measured_look", false, "B&W: scanned (print not used)", true},
        {"demo_colour_negative", true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(t.choose("##specneg", c.id));
        const FilmStock& s = t.library.stocks[static_cast<size_t>(t.library.indexOf(c.id))];
        EXPECT_EQ(t.spectral.negative, c.id);
        EXPECT_EQ(t.spectral.interlayer, s.interlayer);
        EXPECT_EQ(t.spectral.mask, s.mask);
        t.pic.ui.step();
        if (c.line) {
            EXPECT_TRUE(t.text.shows(c.line)) << t.text.text();
        }
        // Really tests only the colour negative, which must not show the reversal line. The other
        // cases search for a text that the panel does not show, so the check passes for them.
        EXPECT_FALSE(t.text.shows(c.printUsable ? "Reversal film" : "zzz"));
        // The interlayer and mask sliders exist only for stocks with three layers; a stock with a
        // single layer, such as the black and white negative, has neither.
        EXPECT_EQ(t.pic.item("##spil") != nullptr, s.layers == 3);
        EXPECT_EQ(t.pic.item("##spmk") != nullptr, s.layers == 3);
        EXPECT_TRUE(t.text.shows("Synthetic demo data - not a real stock. Digitize a datasheet to get a real one."));
        EXPECT_TRUE(t.text.shows("Source: " + s.document)) << t.text.text();
        // The print list opens only for a colour negative.
        EXPECT_EQ(t.choose("##specprint", "demo_colour_print"), c.printUsable);
        EXPECT_EQ(t.pic.ui.find("", t.entry("demo_colour_print")), nullptr) << "the list is closed";
    }
    EXPECT_EQ(t.spectral.print, "demo_colour_print");
    t.pic.ui.step();
    EXPECT_TRUE(t.text.shows("Oxtaline Demo Colour Print")) << t.text.text();

    // Printer lights stay whole numbers; the other sliders move freely.
    struct Slider {
        const char* id;
        float FilmSpectral::*field;
        bool whole;
    };
    const Slider sliders[] = {{"##spev", &FilmSpectral::ev, false},          {"##sppd", &FilmSpectral::printDensity, false},
                              {"##spr", &FilmSpectral::printerR, true},      {"##spg", &FilmSpectral::printerG, true},
                              {"##spb", &FilmSpectral::printerB, true},      {"##spil", &FilmSpectral::interlayer, false},
                              {"##spmk", &FilmSpectral::mask, false}};
    for (const Slider& s : sliders) {
        SCOPED_TRACE(s.id);
        const float before = t.spectral.*s.field;
        ASSERT_TRUE(t.pic.dragSlider(s.id, 37));
        const float after = t.spectral.*s.field;
        EXPECT_GT(after, before);
        if (s.whole) {
            // Rounding a whole number changes nothing, so 3 passes, while 3.4 would round to 3 and
            // fail.
            EXPECT_EQ(after, std::round(after));
        }
    }
    t.pic.ui.step();
    char ev[32];
    // The plus flag always prints a sign, so an exposure of 1.25 reads "+1.25 EV".
    std::snprintf(ev, sizeof ev, "%+.2f EV", static_cast<double>(t.spectral.ev));
    EXPECT_TRUE(t.text.shows(ev)) << t.text.text();

    // A stock id the library does not hold stays in the grade and shows as missing.
    t.spectral.negative = "gone_stock";
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("missing: gone_stock")) << t.text.text();
    EXPECT_EQ(t.spectral.negative, "gone_stock");
    // Without a stock to describe, the section drops its printing sliders but leaves the id alone,
    // so the grade works again once the stock is back in the library.
    EXPECT_EQ(t.pic.item("##sppd"), nullptr);

    // The BUILD PROFILE tooltip lists the folders and the load errors.
    test_support::writeTextFile(t.userFolder() / "broken.json", "{ not json");
    t.settle();
    // Read afresh because the count in the label has changed since the first rescan, and only
    // after settle(), when the button no longer moves.
    const std::string rescanAgain = t.rescanButton()->label;
    ASSERT_TRUE(t.pic.reveal(rescanAgain.c_str()));
    ASSERT_TRUE(t.pic.ui.click("Controls", rescanAgain));
    t.pic.ui.step(2);
    ASSERT_FALSE(t.library.loadErrors.empty());
    t.settle();
    ASSERT_TRUE(t.pic.reveal("##BUILD PROFILE...##spbuild"));
    ASSERT_TRUE(t.pic.ui.hover("Controls", "##BUILD PROFILE...##spbuild"));
    t.pic.ui.step(2);
    EXPECT_TRUE(t.text.shows("Folders:"));
    for (const std::string& folder : t.library.folders) EXPECT_TRUE(t.text.shows("  " + folder)) << folder;
    EXPECT_TRUE(t.text.shows("error: " + t.library.loadErrors.front())) << t.text.text();
    // The button opens the Film Profile Builder.
    EXPECT_FALSE(t.app.showProfileBuilder);
    ASSERT_TRUE(t.pic.ui.click("Controls", "##BUILD PROFILE...##spbuild"));
    t.pic.ui.step(2);
    EXPECT_TRUE(t.app.showProfileBuilder);
    EXPECT_NE(t.pic.ui.find("Film Profile Builder", "Load graph image..."), nullptr);

    // A stock the builder saves is one to choose here after its rescan.
    t.app.showProfileBuilder = false;  // it would cover the Controls column
    ProfileBuilder& builder = t.app.profileBuilder;
    // The three colour slots get the same rising four-point curve. This writes straight into the
    // builder's draft, with no graph image and no clicks.
    for (int slot : {CurveR, CurveG, CurveB})
        builder.draft.traces[slot] = Trace{{-3, -2, -1, 0}, {0.2f, 0.6f, 1.3f, 2.1f}};
    builder.fillGenericSlots();
    std::snprintf(builder.nameBuf, sizeof builder.nameBuf, "Built Negative");
    builder.saveDatasheetProfile();
    ASSERT_EQ(builder.status.rfind("Saved ", 0), 0u) << builder.status;
    std::string id;
    // The id is not known beforehand, so the stock is searched by the name just typed. No RESCAN
    // is pressed in between: saving has to bring the new stock into the library by itself.
    for (const FilmStock& s : t.library.stocks)
        if (s.name == "Built Negative") id = s.id;
    ASSERT_FALSE(id.empty());
    t.settle();
    ASSERT_TRUE(t.choose("##specneg", id)) << t.pic.ui.listItems();
    EXPECT_EQ(t.spectral.negative, id);
}

TEST(SpectralSection, TheBakedLookArrivesWithItsStatus) {
    SpectralFixture t;
    ASSERT_TRUE(t.pic.session.started);
    const auto before = t.pic.graded();
    ASSERT_TRUE(t.click("##Spectral OFF##spon"));
    ASSERT_TRUE(t.choose("##specneg", "demo_colour_negative"));
    ASSERT_TRUE(t.choose("##specprint", "demo_colour_print"));
    // Being idle is not enough to stop on, because the bake may not have begun in the first
    // frames; a status text shows that it has run. The frame limit keeps a stuck bake from hanging
    // the test.
    for (int i = 0; i < 2000 && (t.app.filmLookBaker.isBusy() || t.app.filmLookStatus.empty()); ++i) t.pic.ui.step();
    const auto baked = t.pic.graded();
    EXPECT_FALSE(t.app.filmLookStatus.empty());
    EXPECT_NE(baked, before) << "the baked look reaches the preview";

    // A new exposure is a new look; the bake is held until the section has said so.
    std::atomic<bool> hold{true};
    // Runs on the baker's side and waits there while the test goes on drawing frames, which is why
    // hold is atomic. The hook keeps a reference to that local variable.
    t.app.filmLookBaker.beforeBake = [&hold](const BakeJob&) {
        while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    t.spectral.ev = 1.0f;
    // The exposure was written straight into the grade and not by a slider, so the redraw has to
    // be asked for here.
    t.app.needsRedraw = true;
    const std::string rescan = t.rescanButton()->label;
    ASSERT_TRUE(t.pic.reveal(rescan.c_str()));
    bool sawBaking = false;
    for (int i = 0; i < 200 && !sawBaking; ++i) {
        t.pic.ui.step();
        sawBaking = t.text.shows("Baking... ");
    }
    // Taken while the hook still holds the bake back, so this must be the old look and not a
    // half-finished or missing one.
    const auto whileBaking = t.pic.graded();
    hold = false;
    for (int i = 0; i < 2000 && (t.app.filmLookBaker.isBusy() || t.app.filmLookStatus.empty()); ++i)
        t.pic.ui.step();
    // The baker is idle by now. The hook refers to the local hold and so must be removed before
    // this function returns.
    t.app.filmLookBaker.beforeBake = nullptr;
    ASSERT_FALSE(t.app.filmLookStatus.empty());
    t.pic.ui.step(3);
    EXPECT_TRUE(sawBaking) << "the section says while the look is baked";
    EXPECT_EQ(whileBaking, baked) << "the previous look stays until the new one is baked";
    EXPECT_TRUE(t.text.shows(t.app.filmLookStatus)) << t.text.text();
    EXPECT_FALSE(t.text.shows("Baking... "));
    EXPECT_NE(t.pic.graded(), baked) << "the new look replaces it";
}

TEST(SpectralSection, AStackLayerShowsItsOwnStatusAndNewProjectForgetsIt) {
    SpectralFixture t;
    ASSERT_TRUE(t.pic.session.started);
    t.app.addImagesToStack({(t.pic.folder.path() / "ramp.png").string()});
    // The picture does not have to be in the stack when the call returns, so the test steps until
    // it is there, for 200 frames at most.
    for (int i = 0; i < 200 && t.app.stack.images.empty(); ++i) t.pic.ui.step();
    ASSERT_EQ(t.app.stack.images.size(), 1u);
    // Points into the vector of stack images, so it is good only while no image is added or
    // removed.
    FilmSettings& layer = t.app.stack.images[0].grade.film;
    layer.enabled = layer.spectral.enabled = true;
    layer.spectral.negative = "gone_stock";
    // The selection decides whose status is shown: 0 is this layer, -1 goes back to the grade of
    // the photo itself.
    t.app.stack.selected = 0;
    t.pic.ui.step(3);
    EXPECT_EQ(t.app.filmLookStatus, "Profile not found: gone_stock");
    EXPECT_EQ(t.app.gradePanels.filmStatus, t.app.filmLookStatus);
    t.app.stack.selected = -1;
    t.pic.ui.step(3);
    EXPECT_EQ(t.app.filmLookStatus, "") << "the photo grade has no spectral look";
    t.app.stack.selected = 0;
    t.pic.ui.step(2);
    ASSERT_FALSE(t.app.filmLookStatus.empty());
    // Checked without stepping a frame, so newProject() itself has to clear the status; the next
    // update would come too late.
    t.app.newProject();
    EXPECT_EQ(t.app.filmLookStatus, "");
}

TEST(FilmPanel, ScreenshotsForReview) {
    SpectralFixture t;
    ASSERT_TRUE(t.pic.session.started);
    ASSERT_TRUE(t.pic.pick("##filmstock", t.cameraEntry(1).c_str()));
    // Scrolls until the header is at most 80 pixels below the top of the work area. The pointer is
    // put over the column first, as the wheel acts on what lies under it, and the header is looked
    // up anew in every round because it moves.
    const auto topOfPanel = [&] {
        for (int i = 0; i < 60; ++i) {
            const ui_log::Item* header = t.pic.ui.find("Controls", "FILM EMULATION");
            if (!header || header->y0 <= t.app.workTop + 80) break;
            t.pic.ui.moveTo(ImVec2(150, 400));
            t.pic.ui.wheel(-0.5f);
            t.pic.ui.step();
        }
        t.pic.ui.step(3);
    };
    topOfPanel();
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("panel_film_emulation.png")));
    ASSERT_TRUE(t.click("##Spectral OFF##spon"));
    ASSERT_TRUE(t.choose("##specneg", "demo_colour_negative"));
    ASSERT_TRUE(t.choose("##specprint", "demo_colour_print"));
    // Waits for the bake so that the picture shows the finished look and its status, not the
    // passing "Baking..." text.
    for (int i = 0; i < 2000 && (t.app.filmLookBaker.isBusy() || t.app.filmLookStatus.empty()); ++i) t.pic.ui.step();
    topOfPanel();
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("panel_film_emulation_spectral.png")));
    // The lower half: sliders, stages and preset buttons.
    ASSERT_TRUE(t.pic.reveal("##RESET FILM##filmrst"));
    t.pic.ui.step(2);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("panel_film_emulation_spectral_lower.png")));
    ASSERT_TRUE(t.pic.reveal("##filmstock") && t.pic.clickItem("##filmstock"));
    t.pic.ui.step(3);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("panel_film_emulation_camera_list.png")));
}
