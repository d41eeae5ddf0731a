#include "fuzz/fuzz_entries.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "film/film_library.h"
#include "film/film_profile.h"
#include "grade/cube_lut.h"
#include "grade/depth_map.h"
#include "grade/exif_reader.h"
#include "grade/film_preset.h"
#include "grade/grade_json.h"
#include "grade/image_decode.h"
#include "grade/project_file.h"
#include "grade/tiff_reader.h"
#include "graphics/anim_presets.h"
#include "graphics/clip_masks.h"
#include "graphics/graphics_json.h"
#include "media/media_probe.h"
#include "pipeline/shader_param_parser.h"
#include "pipeline/tones_file.h"
#include "platform/json_numbers.h"
#include "render/style/text_style.h"
#include "timeline/caption_style.h"
#include "timeline/keys/ease_presets.h"
#include "timeline/timeline_json.h"

using nlohmann::json;

namespace {

// A finding: a document we read and saved does not read again.
[[noreturn]] void savedDocumentDoesNotOpen(const char* reader, const std::string& why) {
    std::fprintf(stderr, "%s: the saved document does not open again: %s\n", reader, why.c_str());
    std::abort();
}

// The input as a file, for readers that take a path: one file per process,
// rewritten for every input.
class InputFile {
public:
    InputFile(const uint8_t* data, size_t size, const char* extension) {
        const char* folder = std::getenv("TMPDIR");
        path = std::string(folder && *folder ? folder : "/tmp") + "/oxtaline-fuzz-" + std::to_string(getpid()) + extension;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            if (size > 0) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
    ~InputFile() { unlink(path.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    std::string path;
};

bool parse(const uint8_t* data, size_t size, json& out) {
    out = json::parse(data, data + size, nullptr, false);
    return !out.is_discarded();
}

// Reads a document with `read` (which may raise the JSON library's error, as
// every document reader does for a wrong type); when it reads, the record is
// written with `write`, saved as a file's text and read again.
template <class Record, class Read, class Write>
void roundTrip(const char* reader, const uint8_t* data, size_t size, Read read, Write write) {
    json document;
    if (!parse(data, size, document)) return;
    Record record{};
    try {
        if (!read(document, record)) return;
    } catch (const json::exception&) {
        return;
    }
    const std::string text = jsonFileText(write(record), 1, json::error_handler_t::replace);
    json again;
    if (!parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), again))
        savedDocumentDoesNotOpen(reader, "not JSON");
    Record back{};
    try {
        if (!read(again, back)) savedDocumentDoesNotOpen(reader, "refused");
    } catch (const json::exception& e) {
        savedDocumentDoesNotOpen(reader, e.what());
    }
}

void tiffReader(const uint8_t* data, size_t size) {
    TiffImage image;
    std::string error;
    readTiffBytes(std::vector<uint8_t>(data, data + size), image, error);
}

void decodeStb(const uint8_t* data, size_t size) {
    (void)decodePictureBytes(std::vector<uint8_t>(data, data + size), nullptr);
    DepthMap map;
    decodeDepthPicture(data, size, map);
}

void exifReader(const uint8_t* data, size_t size) {
    InputFile file(data, size, ".jpg");
    ImageData image;
    readExifStrings(file.path, image);
}

void depthMaps(const uint8_t* data, size_t size) {
    InputFile file(data, size, ".jpg");
    DepthMap map;
    readDepthFromPhoto(file.path, map);
    readDepthMapFile(file.path, map);
}

void cubeLut(const uint8_t* data, size_t size) {
    InputFile file(data, size, ".cube");
    CubeTable table;
    std::string error;
    readCubeFile(file.path, table, error);
}

void gradeJson(const uint8_t* data, size_t size) {
    roundTrip<GradeState>(
        "grade", data, size, [](const json& j, GradeState& g) { gradeFromJsonValue(j, g); return true; },
        [](const GradeState& g) { return gradeToJsonValue(g); });
}

void timelineJson(const uint8_t* data, size_t size) {
    roundTrip<Timeline>(
        "timeline", data, size, [](const json& j, Timeline& t) { return timelineFromJson(j, t); },
        [](const Timeline& t) { return timelineToJson(t); });
}

void clipJson(const uint8_t* data, size_t size) {
    roundTrip<Clip>(
        "clip", data, size, [](const json& j, Clip& c) { clipFromJson(j, c); return true; },
        [](const Clip& c) { return clipToJson(c); });
}

void clipMasksJson(const uint8_t* data, size_t size) {
    roundTrip<std::vector<ClipMask>>(
        "clip masks", data, size, [](const json& j, std::vector<ClipMask>& m) { masksFromJson(j, m); return true; },
        [](const std::vector<ClipMask>& m) { return masksToJson(m); });
}

void graphicsJson(const uint8_t* data, size_t size) {
    roundTrip<Graphics>(
        "graphics", data, size, [](const json& j, Graphics& g) { graphicsFromJson(j, g); return true; },
        [](const Graphics& g) { return graphicsToJson(g); });
}

void textStyleJson(const uint8_t* data, size_t size) {
    roundTrip<TextStyle>(
        "text style", data, size, [](const json& j, TextStyle& s) { textStyleFromJson(j, s); return true; },
        [](const TextStyle& s) { return textStyleToJson(s); });
}

void captionStyleJson(const uint8_t* data, size_t size) {
    roundTrip<CaptionStyle>(
        "caption style", data, size, [](const json& j, CaptionStyle& s) { captionStyleFromJson(j, s); return true; },
        [](const CaptionStyle& s) { return captionStyleToJson(s); });
}

void easePreset(const uint8_t* data, size_t size) {
    roundTrip<EasePreset>(
        "ease preset", data, size, [](const json& j, EasePreset& p) { return easePresetFromJson(j, p); },
        [](const EasePreset& p) { return easePresetToJson(p); });
}

void animPreset(const uint8_t* data, size_t size) {
    roundTrip<AnimPreset>(
        "animation preset", data, size, [](const json& j, AnimPreset& p) { return animPresetFromJson(j, p); },
        [](const AnimPreset& p) { return animPresetToJson(p); });
}

void tonesFile(const uint8_t* data, size_t size) {
    roundTrip<ToneProfile>(
        "tones", data, size, [](const json& j, ToneProfile& p) { return toneProfileFromJsonValue(j, p); },
        [](const ToneProfile& p) { return toneProfileToJsonValue(p); });
}

void projectFile(const uint8_t* data, size_t size) {
    InputFile file(data, size, ".oxproj");
    ProjectFile project;
    std::string error;
    if (!readProjectFile(file.path, project, &error)) return;
    if (!writeProjectFile(file.path, project, &error)) return;  // text that is not UTF-8 is refused, not saved
    ProjectFile back;
    if (!readProjectFile(file.path, back, &error)) savedDocumentDoesNotOpen("project", error);
}

void filmPreset(const uint8_t* data, size_t size) {
    InputFile file(data, size, ".filmpreset");
    FilmSettings film;
    std::string name, error;
    if (!readFilmPreset(file.path, film, name, &error)) return;
    InputFile saved(nullptr, 0, ".saved.filmpreset");
    const std::string text = writeFilmPreset(film, name);
    if (FILE* f = std::fopen(saved.path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    FilmSettings back;
    if (!readFilmPreset(saved.path, back, name, &error)) savedDocumentDoesNotOpen("film preset", error);
}

void filmStock(const uint8_t* data, size_t size) {
    json document;
    if (!parse(data, size, document)) return;
    FilmStock stock;
    std::string error;
    readFilmStock(document, "fuzz", "fuzz.json", stock, error);
}

void filmPack(const uint8_t* data, size_t size) {
    FilmLibrary library;
    std::string error;
    library.loadPack(data, size, error);
}

void shaderParams(const uint8_t* data, size_t size) {
    (void)parseShaderParams(std::string(reinterpret_cast<const char*>(data), size));
}

void ffprobeJson(const uint8_t* data, size_t size) {
    (void)mediaInfoFromReport("fuzz.mov", std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace

const std::vector<FuzzTarget>& fuzzTargets() {
    static const std::vector<FuzzTarget> targets = {
        {"tiff_reader", tiffReader},
        {"decode_stb", decodeStb},
        {"exif_reader", exifReader},
        {"depth_map", depthMaps},
        {"cube_lut", cubeLut},
        {"grade_json", gradeJson},
        {"timeline_json", timelineJson},
        {"clip_json", clipJson},
        {"clip_masks_json", clipMasksJson},
        {"graphics_json", graphicsJson},
        {"text_style_json", textStyleJson},
        {"caption_style_json", captionStyleJson},
        {"ease_preset_json", easePreset},
        {"anim_preset_json", animPreset},
        {"tones_file", tonesFile},
        {"project_file", projectFile},
        {"film_preset", filmPreset},
        {"film_stock", filmStock},
        {"film_pack", filmPack},
        {"shader_params", shaderParams},
        {"ffprobe_json", ffprobeJson},
    };
    return targets;
}

const FuzzTarget* findFuzzTarget(std::string_view name) {
    for (const FuzzTarget& target : fuzzTargets())
        if (name == target.name) return &target;
    return nullptr;
}
