/*
 * Holds the two built-in stock tables and turns a pick from either into values on the grade. A
 * pick copies the row's numbers into the film block and records the row index, so that the row can
 * be found again later. Both kinds of pick share film.print: a chosen print stock owns it, and
 * otherwise it holds a neutral print with the camera stock's contrast and fade. That division
 * holds whichever of the two is picked first.
 */
#include "photo_ui/panels/film_presets.h"

// clang-format off
const std::array<CameraStockPreset, kCameraStockCount> cameraStockPresets = {{
    {"Portra 160", "Kodak Colour Negative", 1, 0.82f, 1.3f, {0.9798f, 0.0365f, 0.0037f, 0.0106f, 0.9858f, 0.0036f, 0.0105f, 0.0354f, 0.9441f}, 0.08f, 5, 1.1f, 0.5f, 0.3f, 0.88f, 0.01f, 6},
    {"Portra 400", "Kodak Colour Negative", 1.05f, 0.9f, 1.25f, {1.04f, 0, 0, 0, 1, 0, 0, 0.02f, 0.97f}, 0.18f, 8, 1.2f, 0.4f, 0.2f, 0.92f, 0.02f, 9},
    {"Portra 800", "Kodak Colour Negative", 1.15f, 0.95f, 1.15f, {1.0934f, -0.0303f, -0.0031f, -0.0085f, 1.0114f, -0.0029f, -0.0081f, -0.0272f, 0.9853f}, 0.32f, 10, 1.3f, 0.4f, 0.2f, 0.9f, 0.03f, 13},
    {"Ektar 100", "Kodak Colour Negative", 1, 0.88f, 1.45f, {1.2319f, -0.1652f, -0.0167f, -0.0468f, 1.0627f, -0.0159f, -0.0454f, -0.1526f, 1.168f}, 0.04f, 4, 1, 0.5f, 0.5f, 1.05f, 0, 5},
    {"Gold 200", "Kodak Colour Negative", 1.02f, 0.88f, 1.2f, {1.1374f, -0.0612f, -0.0062f, -0.0172f, 1.033f, -0.0058f, -0.0153f, -0.0515f, 0.9668f}, 0.1f, 7, 1.2f, 0.5f, 0.2f, 0.92f, 0.03f, 8},
    {"UltraMax 400", "Kodak Colour Negative", 1.03f, 0.92f, 1.25f, {1.1602f, -0.091f, -0.0092f, -0.0258f, 1.0445f, -0.0088f, -0.0235f, -0.079f, 1.0224f}, 0.12f, 7, 1.2f, 0.5f, 0.2f, 0.96f, 0.025f, 10},
    {"ColorPlus 200", "Kodak Colour Negative", 1.02f, 0.86f, 1.18f, {1.0531f, 0.0153f, 0.0015f, 0.0043f, 1.0042f, 0.0015f, 0.0039f, 0.013f, 0.8931f}, 0.1f, 7, 1.2f, 0.5f, 0.2f, 0.9f, 0.035f, 9},
    {"Vision3 50D", "Kodak Motion Picture", 1, 0.9f, 1.3f, {1.02f, 0, 0, 0, 1, 0, 0, 0, 0.99f}, 0.1f, 6, 1.3f, 0.4f, 0.2f, 0.95f, 0.01f, 4},
    {"Vision3 250D", "Kodak Motion Picture", 1.03f, 0.9f, 1.26f, {1.03f, 0, 0, 0, 1, 0, 0, 0, 0.98f}, 0.18f, 8, 1.3f, 0.4f, 0.2f, 0.95f, 0.015f, 7},
    {"Vision3 200T", "Kodak Motion Picture", 1.03f, 0.91f, 1.24f, {0.9843f, 0.0243f, 0.0114f, -0.0057f, 0.9943f, 0.0114f, 0.0243f, 0.0244f, 0.9613f}, 0.2f, 9, 1.3f, 0.4f, 0.2f, 0.95f, 0.015f, 7},
    {"Vision3 500T", "Kodak Motion Picture", 1.08f, 0.92f, 1.18f, {0.9764f, 0.0315f, 0.0422f, -0.0036f, 0.9915f, 0.0122f, 0.0362f, 0.0308f, 0.933f}, 0.28f, 10, 1.3f, 0.4f, 0.2f, 0.95f, 0.02f, 11},
    {"Double-X 5222", "Kodak Motion Picture", 1, 1.15f, 1.35f, {0.26f, 0.64f, 0.1f, 0.26f, 0.64f, 0.1f, 0.26f, 0.64f, 0.1f}, 0.12f, 7, 1, 1, 1, 1.15f, 0.005f, 15},
    {"Kodachrome 64", "Kodak Reversal", 1, 1.05f, 1.55f, {1.1964f, -0.1148f, -0.0216f, -0.0319f, 1.0627f, -0.0308f, -0.0319f, -0.1473f, 1.1992f}, 0.05f, 4.5f, 1.1f, 0.6f, 0.3f, 1.1f, 0, 5},
    {"Ektachrome E100", "Kodak Reversal", 1, 1.05f, 1.5f, {1.068f, -0.0708f, -0.0071f, -0.0213f, 1.0285f, -0.0072f, -0.0221f, -0.0744f, 1.1365f}, 0.04f, 4, 1, 0.6f, 0.5f, 1.08f, 0, 5},
    {"CineStill 50D", "CineStill", 1, 0.9f, 1.3f, {1.0361f, -0.0146f, -0.0015f, -0.0043f, 1.0057f, -0.0014f, -0.0042f, -0.0142f, 1.0084f}, 0.45f, 10, 1.4f, 0.3f, 0.2f, 0.97f, 0.01f, 4},
    {"CineStill 800T", "CineStill", 1.1f, 0.95f, 1.2f, {0.9646f, 0.034f, 0.0514f, 0.0043f, 0.9943f, 0.0014f, 0.0541f, 0.0337f, 0.9422f}, 0.55f, 12, 1.4f, 0.3f, 0.2f, 1, 0.03f, 13},
    {"Pro 400H", "Fujifilm Colour Negative", 1.08f, 0.82f, 1.35f, {0.9028f, 0.0701f, 0.0071f, 0.0215f, 0.9812f, 0.0073f, 0.0217f, 0.093f, 0.9254f}, 0.14f, 8, 1.2f, 0.4f, 0.2f, 0.88f, 0.035f, 9},
    {"Superia 400", "Fujifilm Colour Negative", 1.03f, 0.9f, 1.22f, {1.0368f, -0.0425f, -0.0043f, -0.0131f, 1.0476f, -0.0045f, -0.0128f, -0.0429f, 1.0557f}, 0.14f, 8, 1.2f, 0.4f, 0.2f, 0.95f, 0.02f, 10},
    {"Fujicolor C200", "Fujifilm Colour Negative", 1.02f, 0.88f, 1.22f, {0.99f, 0, 0, 0, 1.02f, 0, 0, 0, 1.01f}, 0.1f, 7, 1.2f, 0.4f, 0.2f, 0.93f, 0.025f, 9},
    {"Eterna 250D", "Fujifilm Motion Picture", 1.02f, 0.84f, 1.35f, {0.874f, 0.1144f, 0.0116f, 0.0344f, 0.964f, 0.0117f, 0.034f, 0.1144f, 0.8516f}, 0.14f, 8, 1.3f, 0.4f, 0.2f, 0.84f, 0.015f, 8},
    {"Eterna 500T", "Fujifilm Motion Picture", 1.06f, 0.86f, 1.3f, {0.8497f, 0.1274f, 0.0129f, 0.0387f, 0.9582f, 0.0131f, 0.0387f, 0.13f, 0.8413f}, 0.22f, 10, 1.3f, 0.4f, 0.2f, 0.84f, 0.02f, 11},
    {"Velvia 50", "Fujifilm Reversal", 1, 1, 1.6f, {1.2115f, -0.2103f, -0.0212f, -0.0657f, 1.118f, -0.0223f, -0.0663f, -0.2231f, 1.3295f}, 0.06f, 4.5f, 1, 0.6f, 0.4f, 1.15f, 0, 4},
    {"Provia 100F", "Fujifilm Reversal", 1, 0.92f, 1.35f, {1.0394f, -0.0358f, -0.0036f, -0.0107f, 1.0244f, -0.0036f, -0.0107f, -0.0361f, 1.0569f}, 0.07f, 5.5f, 1, 0.6f, 0.5f, 0.95f, 0.01f, 6},
    {"Astia 100F", "Fujifilm Reversal", 1, 0.88f, 1.3f, {1.01f, 0, 0, 0, 1, 0, 0, 0, 1}, 0.06f, 5, 1, 0.6f, 0.5f, 0.9f, 0.01f, 6},
    {"Tri-X 400", "Black & White", 1, 1.2f, 1.4f, {0.3f, 0.59f, 0.11f, 0.3f, 0.59f, 0.11f, 0.3f, 0.59f, 0.11f}, 0.15f, 7, 1, 1, 1, 1.2f, 0, 17},
    {"HP5 Plus", "Black & White", 1, 1.05f, 1.25f, {0.28f, 0.61f, 0.11f, 0.28f, 0.61f, 0.11f, 0.28f, 0.61f, 0.11f}, 0.2f, 8, 1, 1, 1, 1.05f, 0.01f, 14},
    {"T-Max 400", "Black & White", 1, 1.1f, 1.32f, {0.27f, 0.62f, 0.11f, 0.27f, 0.62f, 0.11f, 0.27f, 0.62f, 0.11f}, 0.1f, 6, 1, 1, 1, 1.1f, 0, 10},
    {"Delta 100", "Black & White", 1, 1.08f, 1.3f, {0.27f, 0.62f, 0.11f, 0.27f, 0.62f, 0.11f, 0.27f, 0.62f, 0.11f}, 0.06f, 5, 1, 1, 1, 1.05f, 0, 6},
    {"Acros 100 II", "Black & White", 1, 1.12f, 1.38f, {0.24f, 0.66f, 0.1f, 0.24f, 0.66f, 0.1f, 0.24f, 0.66f, 0.1f}, 0.05f, 5, 1, 1, 1, 1.1f, 0, 5},
    {"Delta 3200", "Black & White", 1.05f, 1.3f, 1.55f, {0.3f, 0.59f, 0.11f, 0.3f, 0.59f, 0.11f, 0.3f, 0.59f, 0.11f}, 0.55f, 14, 1, 1, 1, 1.35f, 0, 24},
}};

// Columns run gamma, contrast, saturation, fade, fade tint, matrix. A row's position is the index
// kept in printStockIdx, so moving a row makes an index already held in a grade select another
// stock. kFirstPaperStock also relies on the papers starting at row 4.
const std::array<PrintStockPreset, kPrintStockCount> printStockPresets = {{
    {"Kodak 2383", 1.12f, 1.18f, 1.08f, 0.01f, {0.55f, 0.9f, 1}, {1.02f, -0.01f, 0.01f, 0, 1, 0, -0.01f, 0, 1}},
    {"Kodak 2393", 1.16f, 1.25f, 1.14f, 0.008f, {0.6f, 0.9f, 1}, {1.03f, 0, 0, 0, 1, 0, 0, 0, 0.97f}},
    {"Fujifilm 3513DI", 1.1f, 1.12f, 1.02f, 0.012f, {0.8f, 1, 0.92f}, {0.99f, 0, 0, 0, 1.02f, 0, 0, 0, 1}},
    {"Fujifilm 3510", 1.14f, 1.2f, 1.06f, 0.01f, {0.75f, 1, 0.95f}, {1, 0, 0, 0, 1.01f, 0, 0, 0, 0.99f}},
    {"Kodak Endura Premier", 1.08f, 1.08f, 1.05f, 0.02f, {1, 1, 1}, {1.01f, 0, 0, 0, 1, 0, 0, 0, 0.99f}},
    {"Fuji Crystal Archive", 1.08f, 1.1f, 1.1f, 0.018f, {0.95f, 1, 1}, {0.99f, 0, 0, 0, 1.01f, 0, 0, 0, 1}},
    {"Kodak 2302 B&W", 1.12f, 1.2f, 0, 0.008f, {1, 1, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {"Ilford MG Warmtone", 1.1f, 1.1f, 0, 0.02f, {1, 0.93f, 0.8f}, {1.03f, 0, 0, 0, 1, 0, 0, 0, 0.92f}},
}};
// clang-format on

const std::vector<std::string>& filmPresetNames() {
    // Built once, on the first call, by copying the name column in table order, so a position in
    // this list is also a camera stock index. The returned reference stays valid for later calls.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const CameraStockPreset& p : cameraStockPresets) out.emplace_back(p.name);
        return out;
    }();
    return names;
}

std::string filmPresetFileName(const FilmSettings& film) {
    const std::vector<std::string>& names = filmPresetNames();
    // The range test has to come before the cast, since -1 would become a huge size_t. Index 0
    // gives "Portra 160", 29 gives "Delta 3200" and 30 gives "Custom".
    if (film.presetIdx < 0 || film.presetIdx >= static_cast<int>(names.size())) return "Custom";
    return names[static_cast<size_t>(film.presetIdx)];
}

namespace {

// The print stage a camera stock gives without a print stock: neutral print
// with the stock's own contrast and fade.
void neutralPrint(FilmPrint& print, float contrast, float fade) {
    // Writes the same six values that a print stock writes, so no tint, matrix or saturation of an
    // earlier print stock survives. A new value in PrintStockPreset needs its neutral counterpart
    // here. The enabled flag is left to the caller.
    print.contrast = contrast;
    print.fade = fade;
    print.gamma = 1.1f;
    print.saturation = 1.0f;
    print.matrix = kIdentity3;
    print.fadeTint = {1.0f, 1.0f, 1.0f};
}

}  // namespace

void applyCameraStockPreset(GradeState& grade, int index) {
    // An index outside the table leaves the grade untouched, whereas setPrintStock takes such an
    // index as a request to remove the print stock.
    if (index < 0 || index >= kCameraStockCount) return;
    const CameraStockPreset& p = cameraStockPresets[static_cast<size_t>(index)];
    FilmSettings& film = grade.film;
    film.enabled = true;
    // Kept beside the copied values because setPrintStock reads it later to bring back this
    // stock's print contrast and fade.
    film.presetIdx = index;
    film.tone.enabled = true;
    film.tone.exposure = p.exposure;
    film.tone.toe = p.toe;
    film.tone.shoulder = p.shoulder;
    film.matrix.enabled = true;
    film.matrix.values = p.matrix;
    film.halation.enabled = true;
    film.halation.intensity = p.halIntensity;
    film.halation.radius = p.halRadius;
    film.halation.r = p.halR;
    film.halation.g = p.halG;
    film.halation.b = p.halB;
    // With a print stock set, film.print already holds that stock's values and this row's print
    // contrast and fade are passed over. Velvia 50 picked over Kodak 2383 keeps contrast 1.18;
    // without a print stock it gets 1.15 and fade 0.
    if (film.printStockIdx < 0) {
        film.print.enabled = true;
        neutralPrint(film.print, p.printContrast, p.printFade);
    }
    // Grain lives outside the film block, and only its size follows the stock (17 for Tri-X 400).
    // The other grain settings stay as they were.
    grade.grain.grainSizeUM = p.grainUM;
}

// Replaces the print values as a whole, in both directions. With Portra 160 as the camera stock,
// index 0 gives gamma 1.12, contrast 1.18 and saturation 1.08; a following -1 gives gamma 1.1,
// contrast 0.88, saturation 1 and fade 0.01.
void setPrintStock(FilmSettings& film, int index) {
    if (index >= 0 && index < kPrintStockCount) {
        const PrintStockPreset& p = printStockPresets[static_cast<size_t>(index)];
        film.printStockIdx = index;
        // Both switches go on so that a print stock takes effect without a camera stock picked
        // first. The tone, matrix and halation stages are not touched.
        film.enabled = true;
        film.print.enabled = true;
        film.print.gamma = p.gamma;
        film.print.contrast = p.contrast;
        film.print.saturation = p.saturation;
        film.print.fade = p.fade;
        film.print.fadeTint = p.fadeTint;
        film.print.matrix = p.matrix;
        return;
    }
    // Any index outside the table is stored as -1, the value applyCameraStockPreset tests for with
    // "< 0". The enabled flags stay as they are on this path, so removing a print stock does not
    // switch on a film block that was off.
    film.printStockIdx = -1;
    // The camera row is read from the table again, since film.print was overwritten by the print
    // stock. When presetIdx names no built-in row, contrast 1 and fade 0.02 are used instead.
    if (film.presetIdx >= 0 && film.presetIdx < kCameraStockCount) {
        const CameraStockPreset& p = cameraStockPresets[static_cast<size_t>(film.presetIdx)];
        neutralPrint(film.print, p.printContrast, p.printFade);
    } else {
        neutralPrint(film.print, 1.0f, 0.02f);
    }
}
