/*
 * Feeds one input of arbitrary bytes to a reader of the program, chosen by name from the table at
 * the end. Refused input simply returns. Some functions just call the reader and drop the result,
 * while others write the accepted record, read that text again and abort the process when it is
 * refused or has lost something. Readers that need a path get the bytes through a temporary file
 * or a scratch folder, and those that use the preference folder run with XDG_DATA_HOME pointing
 * into that scratch folder. Objects are made anew for each call, so one input does not depend on
 * the one before.
 */
#include "fuzz/fuzz_entries.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "film/builder/chart_fit.h"
#include "film/builder/datasheet_profile.h"
#include "film/builder/profile_writers.h"
#include "film/builder/scan_curves.h"
#include "film/builder/trace.h"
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
#include "graphics/factories.h"
#include "graphics/clip_masks.h"
#include "graphics/graphics_json.h"
#include "lens/lens_database.h"
#include "lens/xml_reader.h"
#include "media/media_probe.h"
#include "media/speech_cues.h"
#include "media/subtitle_file.h"
#include "media/transcribe_job.h"
#include "media/zip_reader.h"
#include "pipeline/post_fx.h"
#include "pipeline/shader_param_parser.h"
#include "pipeline/tones_file.h"
#include "platform/json_numbers.h"
#include "render/style/text_style.h"
#include "render/text/font.h"
#include "render/text/font_guard.h"
#include "render/text/text_layout.h"
#include "scripting/css_sheet.h"
#include "scripting/python_runner.h"
#include "timeline/caption_style.h"
#include "timeline/keys/ease_presets.h"
#include "timeline/timeline_json.h"
#include "video_ui/captions/caption_looks.h"
#include "video_ui/speech/speech_settings.h"
#include "video_ui/video_mode.h"

using nlohmann::json;

namespace {

// A finding: a document we read and saved does not read again.
[[noreturn]] void savedDocumentDoesNotOpen(const char* reader, const std::string& why) {
    // The message goes out first because abort ends the process at once. No destructors run, so
    // the temporary file or scratch folder of that input stays on disk.
    std::fprintf(stderr, "%s: the saved document does not open again: %s\n", reader, why.c_str());
    std::abort();
}

// The input as a file, for readers that take a path: one file per process,
// rewritten for every input.
class InputFile {
public:
    InputFile(const uint8_t* data, size_t size, const char* extension) {
        const char* folder = std::getenv("TMPDIR");
        // The process id keeps parallel processes apart. Two objects alive in one process need
        // different extensions, or they would share one file.
        path = std::string(folder && *folder ? folder : "/tmp") + "/oxtaline-fuzz-" + std::to_string(getpid()) + extension;
        // A file that cannot be opened is passed over silently; the reader under test then meets
        // whatever is at the path.
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            // With size 0 the data pointer may be null, as in filmPreset; the file is still
            // created, empty.
            if (size > 0) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
    ~InputFile() { unlink(path.c_str()); }
    // A copy would remove the file while the other object still names it.
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    std::string path;
};

// A private folder for readers that write beside their input or into the
// preference folder: made anew for each input and removed with everything in
// it. With `dataHome` the preference folder (XDG_DATA_HOME) points into it
// while the object lives, so no input ever reaches the user's own settings.
class ScratchFolder {
public:
    explicit ScratchFolder(bool dataHome = false) {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/oxtaline-fuzz-XXXXXX";
        // mkdtemp replaces the X's inside the string itself, so the real name is taken from
        // `pattern` after the call. On failure `path` stays empty.
        if (mkdtemp(pattern.data())) path = pattern;
        if (dataHome && !path.empty()) {
            // The old value is copied into a string before setenv, which may invalidate the
            // pointer getenv returned.
            if (const char* old = std::getenv("XDG_DATA_HOME")) previousDataHome = old;
            setenv("XDG_DATA_HOME", path.c_str(), 1);
            pointsDataHome = true;
        }
    }
    ~ScratchFolder() {
        if (pointsDataHome) {
            // The optional tells a variable that was set but empty from one that was not set, so
            // both states are restored exactly.
            if (previousDataHome) setenv("XDG_DATA_HOME", previousDataHome->c_str(), 1);
            else unsetenv("XDG_DATA_HOME");
        }
        std::error_code error;
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
    // A copy would delete the folder and restore the environment a second time.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        if (FILE* f = std::fopen(file(name).c_str(), "wb")) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }

    std::string path;

private:
    bool pointsDataHome = false;
    std::optional<std::string> previousDataHome;
};

// Built from pointer and length, so zero bytes inside the input are kept instead of ending the
// text.
std::string textOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

bool parse(const uint8_t* data, size_t size, json& out) {
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // line turns into false.
    out = json::parse(data, data + size, nullptr, false);
    return !out.is_discarded();
}

// Reads a document with `read` (which may raise the JSON library's error, as
// every document reader does for a wrong type); when it reads, the record is
// written with `write`, saved as a file's text and read again.
template <class Record, class Read, class Write>
void roundTrip(const char* reader, const uint8_t* data, size_t size, Read read, Write write) {
    json document;
    // Input that is not JSON is an ordinary refusal, not a finding.
    if (!parse(data, size, document)) return;
    Record record{};
    try {
        if (!read(document, record)) return;
    } catch (const json::exception&) {
        // An exception on the first reading is a refusal too; the same exception on the second
        // reading below is a finding.
        return;
    }
    // The replace handler swaps invalid UTF-8 in the record's strings for the replacement
    // character. The default handler would throw here, outside both try blocks.
    const std::string text = jsonFileText(write(record), 1, json::error_handler_t::replace);
    json again;
    if (!parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), again))
        savedDocumentDoesNotOpen(reader, "not JSON");
    // A fresh record, so nothing from the first reading can fill in for a value missing from the
    // saved text. What is checked is that the text is accepted, not that both records are equal.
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
    // Success and error text are both ignored: the input passes when the call returns.
    readTiffBytes({data, size}, image, error);
}

void decodeStb(const uint8_t* data, size_t size) {
    (void)decodePictureBytes({data, size}, nullptr);
    // The same bytes go through both the picture decoder and the depth decoder, whatever the first
    // one made of them.
    DepthMap map;
    decodeDepthPicture(data, size, map);
}

// The readers that take a path read the file into memory first: their byte
// entries are given the input itself (the caller may have placed it where a
// read past its end faults), then the path as the program passes it.
void exifReader(const uint8_t* data, size_t size) {
    ImageData image;
    readExifBytes(data, size, image);
    InputFile file(data, size, ".jpg");
    readExifStrings(file.path, image);
}

void depthMaps(const uint8_t* data, size_t size) {
    // One map serves all four calls, so a later reader may find what an earlier one left in it.
    DepthMap map;
    readDepthFromPhotoBytes(data, size, map);
    decodeDepthPicture(data, size, map);
    InputFile file(data, size, ".jpg");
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
    // The grade reader's call gives no verdict here, so the lambda returns true itself and a JSON
    // exception is the one way to refuse. The clip, clip mask, graphics, text style and caption
    // style entries work alike.
    roundTrip<GradeState>(
        "grade", data, size, [](const json& j, GradeState& g) { gradeFromJsonValue(j, g); return true; },
        [](const GradeState& g) { return gradeToJsonValue(g); });
}

void timelineJson(const uint8_t* data, size_t size) {
    // Here the reader's own result decides; a false on the first reading ends the run, a false on
    // the second is a finding.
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
    // Overwrites the input file under the same path, so the reading below sees what was saved and
    // not the original bytes.
    if (!writeProjectFile(file.path, project, &error)) return;  // text that is not UTF-8 is refused, not saved
    ProjectFile back;
    if (!readProjectFile(file.path, back, &error)) savedDocumentDoesNotOpen("project", error);
}

void filmPreset(const uint8_t* data, size_t size) {
    InputFile file(data, size, ".filmpreset");
    FilmSettings film;
    std::string name, error;
    if (!readFilmPreset(file.path, film, name, &error)) return;
    // Created empty to reserve a second path and to have it removed at the end. The different
    // extension matters: the process id is the same as in `file`, which is still alive.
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
    // The id and path are mere labels. A refused profile is a normal outcome, so neither the
    // result nor `error` is looked at.
    readFilmStock(document, "fuzz", "fuzz.json", stock, error);
}

void filmPack(const uint8_t* data, size_t size) {
    // A new library for each input, so no stocks from an earlier pack are present.
    FilmLibrary library;
    std::string error;
    library.loadPack(data, size, error);
}

void shaderParams(const uint8_t* data, size_t size) {
    (void)parseShaderParams(std::string(reinterpret_cast<const char*>(data), size));
}

// The input plays the report text; the media name is a label and no such file is made here.
void ffprobeJson(const uint8_t* data, size_t size) {
    (void)mediaInfoFromReport("fuzz.mov", std::string(reinterpret_cast<const char*>(data), size));
}

// SubRip and WebVTT: read, written as SubRip and read again (the reader
// keeps only cues that a save can carry, so none may be lost), then imported
// as captions.
void subtitleFile(const uint8_t* data, size_t size) {
    std::vector<SubtitleCue> cues;
    std::string error;
    if (!parseSubtitleText(textOf(data, size), cues, &error)) return;
    std::vector<SubtitleCue> back;
    const bool readsAgain = parseSubtitleText(buildSrtText(cues), back, &error);
    // More cues than before are accepted, fewer are not. When the first reading gave none, there
    // is nothing to lose and the second result does not matter.
    if (!cues.empty() && (!readsAgain || back.size() < cues.size()))
        savedDocumentDoesNotOpen("subtitles", readsAgain ? "cues lost" : error);

    // Declared before `video` on purpose: locals are destroyed in reverse order, so the video
    // object is gone before the preference folder is switched back and deleted.
    ScratchFolder scratch(true);
    scratch.write("captions.srt", textOf(data, size));
    VideoMode video;
    video.importSubtitleFile(scratch.file("captions.srt"), -1);
}

void cssSheet(const uint8_t* data, size_t size) {
    CssSheet sheet;
    sheet.parse(textOf(data, size));
    // Two clips of different kinds give the sheet's rules something to apply to: a text clip with
    // two classes and a shape without any.
    Timeline timeline;
    Clip title;
    title.name = "Title";
    title.classes = "title big";
    title.length = 100;
    title.gfx = makeTextGraphics(1920, 1080, "Hello", false);
    Clip box;
    box.name = "Box";
    box.length = 100;
    box.gfx = makeShapeGraphics(1920, 1080, kShapeRectangle);
    // Each clip gets a track of its own, made for that clip's kind.
    for (const Clip& clip : {title, box}) timeline.addClip(timeline.addTrack("T", clip.trackKind()), clip, 0);
    std::string log;
    // For clips 100 frames long, these are the first frame, one inside and the last, counted from
    // 0.
    for (int64_t frame : {0, 13, 99}) (void)sheet.evaluate(timeline, frame, &log);
}

// The face reader and the font check, then what the typesetting engine asks
// of a font that passes: glyph outlines and kerning.
void fontFace(const uint8_t* data, size_t size) {
    tyv::FontFaceInfo info;
    (void)tyv::readFontFaceInfo(data, size, info);
    // The first call read the input in place. From here on the work is done on the font's own
    // copy, so the bytes the glyph library is set up with live as long as the font.
    auto font = std::make_shared<tyv::Font>();
    font->bytes.assign(data, data + size);
    // The order matters: face data first, then the glyph library, then the metrics. A font that
    // fails either of the first two gets no outline or kerning calls.
    if (!tyv::readFontFaceInfo(font->bytes.data(), font->bytes.size(), font->face)) return;
    if (!tyv::initGlyphLibrary(font->info, font->bytes.data(), font->bytes.size())) return;
    font->loaded = true;
    tyv::resolveFontMetrics(*font);
    TextStyle style;
    style.kerning = true;
    tyv::LayoutContext context;
    context.style = &style;
    context.font = font;
    context.em = 40.0f;
    // Code points from one to three bytes wide: 0xe9 is an accented Latin letter, 0x4e2d a Chinese
    // character, and 0x1f600 lies above 0xFFFF, out of reach of a 16-bit character lookup.
    const uint32_t letters[] = {'A', 'V', 'a', 'g', '0', 0xe9, 0x4e2d, 0x1f600};
    tyv::OutlineMatrix matrix;
    matrix.a = matrix.d = 0.05f;
    for (uint32_t a : letters) {
        tyv::GlyphContours contours;
        tyv::glyphOutlines(font.get(), tyv::glyphIndexOf(font.get(), a), matrix, 0.25f, contours);
        // All 8 * 8 = 64 ordered pairs, since the kerning of A before V need not equal that of V
        // before A.
        for (uint32_t b : letters) {
            StyledChar first, second;
            first.codePoint = a;
            second.codePoint = b;
            (void)tyv::kerningAdvance(context, first, second);
        }
    }
    // The first glyphs by index are reached even when the character lookup leads to none of them.
    // The count comes from the font, so it is capped at 64 to bound the time; zero or less runs no
    // loop.
    const int32_t glyphs = std::min(font->info.numGlyphs, 64);
    for (int32_t glyph = 0; glyph < glyphs; ++glyph) {
        tyv::GlyphContours contours;
        tyv::glyphOutlines(font.get(), glyph, matrix, 0.25f, contours);
    }
}

// One XML file, and a folder of it read as the lens database.
void lensDatabase(const uint8_t* data, size_t size) {
    XmlNode root;
    (void)parseXml(textOf(data, size), root);
    // Loading from the folder follows even when the direct parse has failed, so both ways of
    // reading see every input.
    ScratchFolder scratch;
    scratch.write("lenses.xml", textOf(data, size));
    LensDatabase database;
    loadLensDatabaseFrom(database, {scratch.path});
}

// The component download's unpacking, into a folder of its own.
void zipReader(const uint8_t* data, size_t size) {
    ScratchFolder scratch;
    scratch.write("archive.zip", textOf(data, size));
    // The archive lies beside the destination folder, not in it. Both are inside the scratch
    // folder and go away with it.
    const std::string destination = scratch.file("out") + "/";
    std::error_code ignored;
    std::filesystem::create_directory(scratch.file("out"), ignored);
    std::string error;
    unzipFfmpeg(scratch.file("archive.zip"), destination, error);
}

// The video part of the project file: read, saved and read again.
void videoProject(const uint8_t* data, size_t size) {
    ScratchFolder scratch(true);
    std::string error;
    VideoMode video;
    if (!video.loadProject(textOf(data, size), error)) return;
    const std::string saved = video.projectJson();
    // A second object, so state left from the first load cannot hide something missing in the
    // saved text. Acceptance is what counts; the contents are not compared.
    VideoMode again;
    if (!again.loadProject(saved, error)) savedDocumentDoesNotOpen("video project", error);
}

// The input as both "video_settings.json" and "export_presets.json": read,
// saved and read again to the same values.
void videoSettings(const uint8_t* data, size_t size) {
    // Must exist before the two paths below are asked for, so that they are worked out with the
    // preference folder redirected.
    ScratchFolder scratch(true);
    const std::string text = textOf(data, size);
    const auto write = [&](const std::string& path) {
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    };
    write(videoSettingsPath());
    write(exportPresetsPath());
    // Both files are loaded before either is saved, because saving overwrites the input.
    VideoMode video;
    video.loadSettings();
    video.loadExportPresets();
    video.saveSettings();
    video.saveExportPresets();
    if (!video.statusText.empty()) return;  // not saved (the message says why)
    VideoMode again;
    again.loadSettings();
    again.loadExportPresets();
    // Settings are compared by value, four of them; the export presets below by their number
    // alone.
    if (again.playback.previewDiv != video.playback.previewDiv ||
        again.timelineWindow.magnet != video.timelineWindow.magnet ||
        again.timelineWindow.gridFrames != video.timelineWindow.gridFrames || again.audioPreview != video.audioPreview)
        savedDocumentDoesNotOpen("video settings", "values changed");
    if (again.exportDialog.userPresets.size() != video.exportDialog.userPresets.size())
        savedDocumentDoesNotOpen("export presets", "presets lost");
}

// Compares field by field, so a field added to SpeechSettings goes unchecked until it is listed
// here.
bool sameSpeechSettings(const SpeechSettings& a, const SpeechSettings& b) {
    return a.dir == b.dir && a.model == b.model && a.language == b.language && a.translate == b.translate &&
           a.maxChars == b.maxChars && a.maxLines == b.maxLines && a.wordStyle == b.wordStyle;
}

// "speech_settings.json": the speech window's fields hold what the reader
// took from the file; saved and read again to the same values.
void speechSettingsFile(const uint8_t* data, size_t size) {
    ScratchFolder scratch(true);
    const std::string text = textOf(data, size);
    if (FILE* f = std::fopen(speechSettingsPath().c_str(), "wb")) {
        if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    VideoMode video;
    // Starts from the window's own values, so a setting the reader leaves alone is equal on both
    // sides of the comparison below.
    SpeechSettings read = video.speechSettings();
    if (!readSpeechSettings(text, read)) return;
    video.loadSpeechSettings();
    const SpeechSettings shown = video.speechSettings();
    if (!sameSpeechSettings(shown, read)) {
        // Has its own message because this differs from a failed save: nothing has been written
        // yet, the window itself disagrees with the reader.
        std::fprintf(stderr, "speech settings: the window does not hold what was read\n");
        std::abort();
    }
    if (!writeSpeechSettings(speechSettingsPath(), shown)) return;  // not UTF-8: not saved
    // Starts from plain defaults and not from `shown`, so a value missing from the saved file
    // shows up as a difference unless it happens to equal the default.
    SpeechSettings again;
    const std::string saved = readTextFile(speechSettingsPath());
    if (!readSpeechSettings(saved, again)) savedDocumentDoesNotOpen("speech settings", "no JSON object");
    if (!sameSpeechSettings(again, shown)) savedDocumentDoesNotOpen("speech settings", "values changed");
}

// "caption_styles.json": read, saved and read again to as many looks.
void captionLooksFile(const uint8_t* data, size_t size) {
    // The preference folder need not be redirected, as the readers are given the full path.
    ScratchFolder scratch;
    scratch.write("caption_styles.json", textOf(data, size));
    const std::vector<CaptionStyle> looks = readCaptionLooks(scratch.file("caption_styles.json"));
    // No looks means nothing was accepted, so there is nothing to save and count.
    if (looks.empty()) return;
    scratch.write("saved.json", captionLooksText(looks));
    if (readCaptionLooks(scratch.file("saved.json")).size() != looks.size())
        savedDocumentDoesNotOpen("caption looks", "looks lost");
}

void whisperResult(const uint8_t* data, size_t size) {
    std::vector<TimedWord> words;
    std::string language, error;
    if (!parseWhisperResult(textOf(data, size), &words, &language, &error)) return;
    // Puts the words in time order before cues are built from them. The sort is not stable: words
    // with the same start may come in any order.
    std::sort(words.begin(), words.end(), [](const TimedWord& a, const TimedWord& b) { return a.start < b.start; });
    (void)wordsToCues(words, TranscribeOptions());
}

// The input as the datasheet tab's tables (up to eleven, apart at blank
// lines): the datasheet profile, the scan curves of the same points, and the
// chart fit of their numbers taken six at a time as patch pairs; each profile
// written is read back by the film library.
void profileBuilder(const uint8_t* data, size_t size) {
    const std::string text = textOf(data, size);
    // One empty table to begin with, so back() is valid even for empty input.
    std::vector<std::string> tables(1);
    for (size_t at = 0; at < text.size(); ++at) {
        // A line feed directly followed by another, or by CR LF, ends a table. In "1,2\n\n3,4" the
        // first line feed closes the first table and the second one opens the next.
        const bool blankLine = text[at] == '\n' && at + 1 < text.size() &&
                               (text[at + 1] == '\n' || (text[at + 1] == '\r' && at + 2 < text.size() && text[at + 2] == '\n'));
        tables.back() += text[at];
        // The limit keeps the index into draft.traces below kTraceSlots; once it is reached, the
        // rest of the text stays in the last table.
        if (blankLine && tables.size() < size_t(kTraceSlots)) tables.emplace_back();
    }
    ScratchFolder scratch;
    DatasheetDraft draft;
    draft.name = "Fuzz stock";
    std::vector<float> numbers;
    std::vector<DensitySample> samples;
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::string name = "table" + std::to_string(i) + ".csv";
        scratch.write(name, tables[i]);
        std::string error;
        Trace& trace = draft.traces[i];
        if (!readNumericTable(scratch.file(name), trace, error)) continue;
        // The points are collected before tidyTrace changes the trace, so the scan curves and the
        // chart fit see the numbers as read.
        for (size_t j = 0; j < trace.xs.size(); ++j) {
            numbers.push_back(trace.xs[j]);
            numbers.push_back(trace.ys[j]);
            // One y value makes three slightly different densities: 1.0 becomes 1.0, 0.9 and 1.1.
            samples.push_back({trace.xs[j], trace.ys[j], trace.ys[j] * 0.9f, trace.ys[j] * 1.1f});
        }
        tidyTrace(trace);
    }
    std::array<Trace, 3> curves;
    // `samples` is moved from and not used again; the curves themselves are not checked.
    curvesFromSamples(std::move(samples), curves);

    const auto readsBack = [&](const json& doc, const char* what) {
        std::string error;
        const std::string path = scratch.file("profile.json");
        // A profile that cannot be written is no finding; one that was written and is then refused
        // is.
        if (!writeJsonFile(path, doc, error)) return;
        FilmStock stock;
        if (!loadFilmStockFile(path, stock, error)) savedDocumentDoesNotOpen(what, error);
    };
    draft.fillGenericData();
    json profile;
    std::string error;
    if (writeDatasheetProfile(draft, profile, error)) readsBack(profile, "datasheet profile");

    // A chart holds at most a few hundred patches, each colour measured from
    // a picture (0 to 1).
    std::vector<PatchPair> pairs;
    const auto measured = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Numbers alternate x and y, so three table rows make one pair: x0, y0, x1 are the reference
    // and y1, x2, y2 the film. A rest of fewer than six numbers is dropped, and 300 pairs use up
    // 900 rows.
    for (size_t at = 0; at + 6 <= numbers.size() && pairs.size() < 300; at += 6) {
        PatchPair pair;
        for (int c = 0; c < 3; ++c) {
            pair.reference[c] = measured(numbers[at + size_t(c)]);
            pair.film[c] = measured(numbers[at + 3 + size_t(c)]);
        }
        pairs.push_back(pair);
    }
    ChartFit fit;
    // Without a fit there is no table to bake, so the run ends here.
    if (!fitColourChart(pairs, 0.01f, fit, error)) return;
    // Nine steps per axis keep the baked table small, 9 * 9 * 9 = 729 colours.
    constexpr int kTable = 9;
    std::vector<float> table;
    fit.bakeLut(kTable, table);
    readsBack(writeChartFitProfile("Fuzz chart", "Fuzz", "Colour", "", fit, table, kTable), "chart profile");
}

// A .glsl file as a custom effect: its parameters, the wrapped source of each
// pass, and the grade holding it saved and read again.
void glslShader(const uint8_t* data, size_t size) {
    const std::string code = textOf(data, size);
    ShaderEffect effect;
    effect.name = "fuzz";
    effect.code = code;
    // The same text serves as main code and as a buffer, so both are wrapped below, with 0 and 1
    // as their pass arguments.
    effect.buffers.push_back(code);
    syncShaderParams(effect);
    (void)wrapCustomShaderSource(effect.code, 0);
    (void)wrapCustomShaderSource(effect.buffers.front(), 1);
    // The starting point is a record built here and not a parsed document, so roundTrip does not
    // fit and its steps are done by hand.
    GradeState grade;
    grade.effects.shaders.push_back(effect);
    const std::string saved = jsonFileText(gradeToJsonValue(grade), 1, json::error_handler_t::replace);
    json again;
    if (!parse(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), again))
        savedDocumentDoesNotOpen("grade with a shader", "not JSON");
    GradeState back;
    try {
        gradeFromJsonValue(again, back);
    } catch (const json::exception& e) {
        savedDocumentDoesNotOpen("grade with a shader", e.what());
    }
    // Being accepted is not enough: a reader that dropped the shader would still succeed, so the
    // count is checked too.
    if (back.effects.shaders.size() != 1) savedDocumentDoesNotOpen("grade with a shader", "shader lost");
}

// The error and the out file of a Python run.
void pythonExchange(const uint8_t* data, size_t size) {
    const std::string text = textOf(data, size);
    (void)pythonErrorText(text);
    float progress = 0;
    (void)pythonProgressOf(text, progress);
    // Two handlers are needed because the JSON library's exception does not derive from
    // std::runtime_error. Both count as refusals; another exception type would leave the function.
    try {
        (void)readPythonOutput(text);
    } catch (const json::exception&) {
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

const std::vector<FuzzTarget>& fuzzTargets() {
    // Built on the first call and kept until the program ends, so the pointers findFuzzTarget
    // hands out stay valid.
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
        {"subtitle_file", subtitleFile},
        {"css_sheet", cssSheet},
        {"font_face", fontFace},
        {"lens_database", lensDatabase},
        {"zip_reader", zipReader},
        {"video_project", videoProject},
        {"video_settings", videoSettings},
        {"speech_settings", speechSettingsFile},
        {"caption_looks", captionLooksFile},
        {"whisper_result", whisperResult},
        {"profile_builder", profileBuilder},
        {"glsl_shader", glslShader},
        {"python_exchange", pythonExchange},
    };
    return targets;
}

const FuzzTarget* findFuzzTarget(std::string_view name) {
    // Names must match exactly, including case; an unknown name gives null, which the caller has
    // to check.
    for (const FuzzTarget& target : fuzzTargets())
        if (name == target.name) return &target;
    return nullptr;
}
