/*
 * Reads and writes the film emulation settings as one JSON object with nested blocks for tone,
 * matrix, halation, spectral and print. Scalar keys are listed once per block in a lambda used in
 * both directions. Number arrays are treated apart, because a short array may replace only its
 * first elements while the scalars around it fall back to neutral. Reading therefore rebuilds each
 * present block with its old arrays carried over, then lays the arrays from the JSON on top.
 */
#include "grade/film_json.h"

#include "grade/json_fields.h"

using gradejson::json;

namespace {

constexpr auto toneFields = [](auto& t, auto&& f) {
    f("enabled", t.enabled);
    f("exposure", t.exposure);
    f("toe", t.toe);
    f("shoulder", t.shoulder);
};
// The matrix numbers are missing here on purpose: "values" is an array and goes through
// readLeadingFloats and floatArray.
constexpr auto matrixFields = [](auto& m, auto&& f) { f("enabled", m.enabled); };
constexpr auto halationFields = [](auto& h, auto&& f) {
    f("enabled", h.enabled);
    f("intensity", h.intensity);
    f("radius", h.radius);
    f("r", h.r);
    f("g", h.g);
    f("b", h.b);
};
constexpr auto spectralFields = [](auto& s, auto&& f) {
    f("enabled", s.enabled);
    f("negative", s.negative);
    f("print", s.print);
    f("ev", s.ev);
    f("printDensity", s.printDensity);
    f("printerR", s.printerR);
    f("printerG", s.printerG);
    f("printerB", s.printerB);
    f("interlayer", s.interlayer);
    f("mask", s.mask);
};
constexpr auto printFields = [](auto& p, auto&& f) {
    f("enabled", p.enabled);
    f("contrast", p.contrast);
    f("fade", p.fade);
    f("gamma", p.gamma);
    f("saturation", p.saturation);
};

// The arrays of a sub-block are not reset with its scalars.
template <class Block>
void keepArrays(Block&, const Block&) {}
// Overload resolution prefers these exact matches to the empty template, so a block type that
// gains an array needs its own overload or the array is reset with the scalars.
void keepArrays(FilmMatrix& to, const FilmMatrix& from) { to.values = from.values; }
void keepArrays(FilmPrint& to, const FilmPrint& from) {
    to.matrix = from.matrix;
    to.fadeTint = from.fadeTint;
}

// A present sub-object: its scalars start from their neutral values and take
// the present keys.
template <class Block, class FieldsFn>
void readSubBlock(const json& film, const char* key, Block& block, FieldsFn fields) {
    const auto it = film.find(key);
    // An absent block keeps its scalars too; the reset to neutral happens only when the key is
    // there.
    if (it == film.end()) return;
    gradejson::requireObject(*it);
    Block neutral;
    // Must run before the assignment below, which overwrites the only copy of the old arrays.
    keepArrays(neutral, block);
    block = std::move(neutral);
    gradejson::readFields(*it, block, fields);
}

}  // namespace

void readFilmSettings(const json& object, FilmSettings& film) {
    gradejson::requireObject(object);
    const gradejson::FieldReader read{object};
    read("enabled", film.enabled);
    // Cleared before reading, so an object without these keys ends with -1 rather than the index
    // of the film held before. "enabled" has no such reset and keeps its value when absent.
    film.presetIdx = -1;
    film.printStockIdx = -1;
    read("presetIdx", film.presetIdx);
    read("printStockIdx", film.printStockIdx);
    readSubBlock(object, "tone", film.tone, toneFields);
    readSubBlock(object, "matrix", film.matrix, matrixFields);
    readSubBlock(object, "halation", film.halation, halationFields);
    readSubBlock(object, "spectral", film.spectral, spectralFields);
    readSubBlock(object, "print", film.print, printFields);
    // The blocks were checked to be objects by readSubBlock, so only the inner key needs testing.
    // A "fadeTint" of one number changes the first component and keeps the others.
    if (const auto m = object.find("matrix"); m != object.end())
        if (const auto v = m->find("values"); v != m->end()) gradejson::readLeadingFloats(*v, film.matrix.values);
    if (const auto p = object.find("print"); p != object.end()) {
        if (const auto v = p->find("matrix"); v != p->end()) gradejson::readLeadingFloats(*v, film.print.matrix);
        if (const auto v = p->find("fadeTint"); v != p->end()) gradejson::readLeadingFloats(*v, film.print.fadeTint);
    }
}

// Writes every block in full, enabled or not, so switching a block off doesn't lose its settings
// in the saved text.
json writeFilmSettings(const FilmSettings& film) {
    json o = json::object();
    o["enabled"] = film.enabled;
    o["presetIdx"] = film.presetIdx;
    o["printStockIdx"] = film.printStockIdx;
    json tone = json::object(), matrix = json::object(), halation = json::object(), spectral = json::object(),
         print = json::object();
    gradejson::writeFields(tone, film.tone, toneFields);
    gradejson::writeFields(matrix, film.matrix, matrixFields);
    matrix["values"] = gradejson::floatArray(film.matrix.values);
    gradejson::writeFields(halation, film.halation, halationFields);
    gradejson::writeFields(spectral, film.spectral, spectralFields);
    gradejson::writeFields(print, film.print, printFields);
    print["matrix"] = gradejson::floatArray(film.print.matrix);
    print["fadeTint"] = gradejson::floatArray(film.print.fadeTint);
    o["tone"] = std::move(tone);
    o["matrix"] = std::move(matrix);
    o["halation"] = std::move(halation);
    o["spectral"] = std::move(spectral);
    o["print"] = std::move(print);
    return o;
}
