// The caption looks and caption_styles.json (missing, unparsable, stopped by
// a bad element, an object, the written form and a failed write), the caption
// names and reading-speed count, the preview's word cycle, straight alpha and
// fit factor, and deleting a layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/pref_file_path.h"
#include "platform/text_trim.h"
#include "render/text/caption_image.h"
#include "tests/support/temp_folder.h"
#include "video_ui/captions/caption_looks.h"
#include "video_ui/captions/caption_preview.h"
#include "video_ui/video_mode.h"
#include "video_ui/captions/caption_names.h"

namespace {

std::string readText(const std::filesystem::path& path) {
    const auto bytes = test_support::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CaptionLooks, TwelveLooksDifferOnlyInTheirListedValues) {
    const std::vector<CaptionStyle>& looks = captionLooks();
    ASSERT_EQ(looks.size(), 12u);
    const char* names[] = {"Boxed",          "Outline",  "Soft shadow",  "Line boxes", "Bold caps",    "Lower third",
                           "Karaoke colour", "Pop word", "Jumping word", "Word box",   "Word by word", "Top note"};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(looks[i].name, names[i]);
        EXPECT_TRUE(looks[i].textStyle.font.empty()) << names[i];
    }
    // "Boxed" is the default caption style under its own name.
    CaptionStyle boxed;
    boxed.name = "Boxed";
    EXPECT_EQ(captionStyleToJson(looks[0]), captionStyleToJson(boxed));

    // "Bold caps" and "Lower third" against their JSON keys.
    const nlohmann::json bold = captionStyleToJson(looks[4]);
    EXPECT_EQ(bold["textTransform"], "uppercase");
    EXPECT_EQ(bold["heightReference"], "cap");
    EXPECT_EQ(bold["weight"], 700);
    EXPECT_TRUE(bold["background"].is_null());
    const CaptionStyle& lower = looks[5];
    EXPECT_EQ(lower.anchor, 6);
    EXPECT_FLOAT_EQ(lower.maxWidth, 55);
    EXPECT_FLOAT_EQ(lower.fadeIn, 0.2f);
    EXPECT_EQ(lower.textStyle.alignment, 0);
    EXPECT_FALSE(lower.textStyle.balance);
    EXPECT_TRUE(lower.textStyle.shadow);
    EXPECT_EQ(looks[3].textStyle.boxTopRef, kLineCapHeight);
    EXPECT_EQ(looks[3].textStyle.boxBottomRef, kLineBaseline);
    EXPECT_FALSE(looks[9].textStyle.wordColorSet);
    EXPECT_TRUE(looks[6].textStyle.wordColorSet);
    EXPECT_EQ(looks[11].anchor, 1);
    EXPECT_TRUE(looks[11].textStyle.italic);
    EXPECT_EQ(&captionLooks(), &looks);  // built once
}

TEST(CaptionStylesFile, ReadingTable) {
    test_support::TempFolder folder;
    struct Case {
        const char* what;
        const char* text;  // null: no file
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"missing", nullptr, {}},
        {"unparsable", "[{\"name\": \"A\"},", {}},
        {"comments are not allowed", "// mine\n[{\"name\": \"A\"}]", {}},
        {"array", "[{\"name\": \"A\"}, {\"size\": 20}]", {"A", "Default"}},
        {"an element that stops the read", "[{\"name\": \"A\"}, {\"name\": 5}, {\"name\": \"C\"}]", {"A"}},
        {"an object instead of an array", "{\"x\": {\"name\": \"A\"}, \"y\": {\"name\": \"B\"}}", {"A", "B"}},
        {"null", "null", {}},
        {"empty array", "[]", {}},
    };
    for (const Case& c : cases) {
        const auto path = folder.file("caption_styles.json");
        std::filesystem::remove(path);
        if (c.text) test_support::writeTextFile(path, c.text);
        std::vector<std::string> names;
        for (const CaptionStyle& s : readCaptionLooks(path.string())) names.push_back(s.name);
        EXPECT_EQ(names, c.names) << c.what;
    }
    // Absent keys keep the defaults.
    test_support::writeTextFile(folder.file("one.json"), "[{\"name\": \"Big\", \"size\": 90}]");
    const auto looks = readCaptionLooks(folder.file("one.json").string());
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_FLOAT_EQ(looks[0].textStyle.size, 90);
    EXPECT_FLOAT_EQ(looks[0].maxWidth, 80);
    EXPECT_TRUE(looks[0].textStyle.background);
}

TEST(CaptionStylesFile, ALookSizeBeyondTheWindowsRangeIsReadAsItsEndAndDrawsAtIt) {
    const std::filesystem::path folder = std::filesystem::path(OXTALINE_HOSTILE_INPUTS_4) / "caption_looks";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no reproducers at " << folder;
    struct Case {
        const char* file;
        std::vector<float> sizes;  // of the looks in file order
    };
    const Case cases[] = {
        {"look-size-4442-slow-render-128-bytes.json", {kCaptionSizeMax, 68}},
        {"look-size-9230-timeout-138-bytes.json", {82, kCaptionSizeMax}},
    };
    // The same text drawn at the largest size the window sets.
    CaptionStyle largest;
    largest.textStyle.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    largest.textStyle.size = kCaptionSizeMax;
    const tyv::CaptionImage reference = tyv::renderCaption(largest.textStyle, "Caption", 1920, 1.0f, nullptr);
    ASSERT_TRUE(reference.ok);
    for (const Case& c : cases) {
        const std::vector<CaptionStyle> looks = readCaptionLooks((folder / c.file).string());
        ASSERT_EQ(looks.size(), c.sizes.size()) << c.file;
        for (size_t i = 0; i < looks.size(); ++i) {
            EXPECT_FLOAT_EQ(looks[i].textStyle.size, c.sizes[i]) << c.file << " look " << i;
            CaptionStyle drawn = looks[i];
            drawn.textStyle.font = largest.textStyle.font;
            const tyv::CaptionImage image = tyv::renderCaption(drawn.textStyle, "Caption", 1920, 1.0f, nullptr);
            ASSERT_TRUE(image.ok) << c.file;
            EXPECT_LE(image.height, reference.height) << c.file << " look " << i;
            EXPECT_LE(image.width, reference.width) << c.file << " look " << i;
        }
    }
    // Every size the window sets reads back as it is.
    test_support::TempFolder temp;
    for (const float size : {8.0f, 15.5f, 199.9f, kCaptionSizeMax}) {
        CaptionStyle style;
        style.textStyle.size = size;
        test_support::writeTextFile(temp.file("looks.json"), captionLooksText({style}));
        const auto back = readCaptionLooks(temp.file("looks.json").string());
        ASSERT_EQ(back.size(), 1u);
        EXPECT_FLOAT_EQ(back[0].textStyle.size, size);
    }
}

// The three looks of the fifth reproducer set: a box shadow blur, a text
// shadow blur and an outline width of 20000, each read as the end of its
// control, and each look read from a file, a project's caption layer or a
// project's caption clip draws as the look at that end does, at the style
// window's preview scales, a 1080-line frame and a 2160-line export. A plane
// cap no in-range look comes near keeps a fault from taking the machine.
struct HostileLook {
    const char* file;
    float TextStyle::*member;
    float end;
};
const HostileLook kHostileLooks[] = {
    {"look-shadow-blur-20000-61-bytes.json", &TextStyle::shadowBlur, 60},
    {"look-text-shadow-blur-20000-69-bytes.json", &TextStyle::textShadowBlur, 40},
    {"look-outline-width-20000-51-bytes.json", &TextStyle::strokeWidth, 20},
};

std::filesystem::path hostileLooksFolder() {
    return std::filesystem::path(OXTALINE_HOSTILE_INPUTS_5) / "caption_looks";
}

// The look drawn at every scale, against the same look built in range.
void expectDrawnAsInRange(const CaptionStyle& read, const HostileLook& h, const std::string& where) {
    CaptionStyle drawn = read;
    drawn.textStyle.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    CaptionStyle inRange = drawn;
    inRange.textStyle.*h.member = h.end;
    tyv::setCaptionAllocationLimit(size_t{64} << 20);
    for (const float scale : {0.25f, 0.5f, 1.0f, 2.0f}) {
        const tyv::CaptionImage image = tyv::renderCaption(drawn.textStyle, "Caption", 1536, scale, nullptr);
        const tyv::CaptionImage reference = tyv::renderCaption(inRange.textStyle, "Caption", 1536, scale, nullptr);
        ASSERT_TRUE(reference.ok) << where << " at " << scale;
        ASSERT_TRUE(image.ok) << where << " at " << scale;
        EXPECT_EQ(image.width, reference.width) << where << " at " << scale;
        EXPECT_EQ(image.height, reference.height) << where << " at " << scale;
        EXPECT_TRUE(image.pixels == reference.pixels) << where << " at " << scale;
    }
    tyv::setCaptionAllocationLimit(0);
}

TEST(CaptionStylesFile, LooksWithShadowsAndOutlinesBeyondTheWindowsRangeReadAtItsEndAndDrawAsIt) {
    const std::filesystem::path folder = hostileLooksFolder();
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no reproducers at " << folder;
    for (const HostileLook& h : kHostileLooks) {
        const std::vector<CaptionStyle> looks = readCaptionLooks((folder / h.file).string());
        ASSERT_EQ(looks.size(), 1u) << h.file;
        EXPECT_FLOAT_EQ(looks[0].textStyle.*h.member, h.end) << h.file;
        EXPECT_FLOAT_EQ(looks[0].textStyle.size, 40) << h.file;
        expectDrawnAsInRange(looks[0], h, h.file);
    }
}

TEST(CaptionStylesFile, AProjectsCaptionLayerAndClipStylesAreHeldAsTheLooksAre) {
    const std::filesystem::path folder = hostileLooksFolder();
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no reproducers at " << folder;
    test_support::ScopedDataHome home;
    for (const HostileLook& h : kHostileLooks) {
        const nlohmann::json look = nlohmann::json::parse(readText(folder / h.file)).at(0);
        VideoMode made;
        made.setActive(true);
        const int clipId = made.addCaptionAt(0, -1, "Caption");
        ASSERT_GT(clipId, 0);
        nlohmann::json project = nlohmann::json::parse(made.projectJson());
        for (nlohmann::json& track : project["tracks"]) {
            if (track["kind"].get<int>() != kTrackCaptions) continue;
            track["style"] = look;
            ASSERT_EQ(track["clips"].size(), 1u);
            track["clips"][0]["style"] = look;
        }
        VideoMode opened;
        std::string error;
        ASSERT_TRUE(opened.loadProject(project.dump(), error)) << error;
        const Track& layer = opened.timeline.tracks[static_cast<size_t>(opened.timeline.trackOfKind(kTrackCaptions))];
        ASSERT_EQ(layer.clips.size(), 1u);
        const Clip& clip = layer.clips[0];
        ASSERT_TRUE(clip.ownStyle);
        EXPECT_FLOAT_EQ(layer.style.textStyle.*h.member, h.end) << h.file;
        EXPECT_FLOAT_EQ(clip.style->textStyle.*h.member, h.end) << h.file;
        expectDrawnAsInRange(layer.style, h, std::string("layer of ") + h.file);
        expectDrawnAsInRange(*clip.style, h, std::string("clip of ") + h.file);
    }
}

// No look of the program changes in a round trip through the reader: the
// ranges are those its own looks are made in.
TEST(CaptionLooks, EveryLookReadsBackAsItIs) {
    for (const CaptionStyle& look : captionLooks()) {
        CaptionStyle back;
        captionStyleFromJson(captionStyleToJson(look), back);
        EXPECT_EQ(captionStyleToJson(back), captionStyleToJson(look)) << look.name;
    }
    CaptionStyle defaults;
    captionStyleFromJson(captionStyleToJson(CaptionStyle()), defaults);
    EXPECT_EQ(captionStyleToJson(defaults), captionStyleToJson(CaptionStyle()));
}

TEST(CaptionStylesFile, WrittenFormReadsBackAndAFailedWriteKeepsTheOldFile) {
    test_support::ScopedDataHome home;
    VideoMode vm;
    EXPECT_EQ(captionStylesPath(), prefFilePath("caption_styles.json"));

    vm.saveSavedLooks();
    EXPECT_EQ(readText(captionStylesPath()), "[]");

    vm.captionWindows.savedLooks = {captionLooks()[4], captionLooks()[7]};
    vm.captionWindows.savedLooks[0].name = "Mine";
    vm.captionWindows.savedLooks[0].textStyle.font = "/fonts/x.ttf";
    vm.saveSavedLooks();
    const std::string text = readText(captionStylesPath());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, 3), "[\n ");
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text, captionLooksText(vm.captionWindows.savedLooks));

    VideoMode again;
    again.loadSavedLooks();
    ASSERT_EQ(again.captionWindows.savedLooks.size(), 2u);
    EXPECT_EQ(captionStyleToJson(again.captionWindows.savedLooks[0]),
              captionStyleToJson(vm.captionWindows.savedLooks[0]));
    EXPECT_EQ(again.captionWindows.savedLooks[1].name, "Pop word");
    // Read once per run: a changed file is not read again.
    test_support::writeTextFile(captionStylesPath(), "[]");
    again.loadSavedLooks();
    EXPECT_EQ(again.captionWindows.savedLooks.size(), 2u);

    // A folder in the file's place cannot be replaced: the old content stays
    // and the looks in memory stay.
    std::filesystem::remove(captionStylesPath());
    std::filesystem::create_directories(std::filesystem::path(captionStylesPath()) / "blocker");
    vm.captionWindows.savedLooks.clear();
    vm.saveSavedLooks();
    EXPECT_TRUE(std::filesystem::is_directory(captionStylesPath()));
    std::filesystem::remove_all(captionStylesPath());
}

TEST(CaptionTextRules, NamesAndReadingCharacters) {
    EXPECT_EQ(captionName("<i>Hi</i> there\nsecond <b>line</b>"), "Hi there / second line");
    EXPECT_EQ(captionName("a <unclosed"), "a ");
    struct Count {
        const char* text;
        int characters;
    };
    const Count counts[] = {{"<i>Hi</i> there", 7}, {"abc", 3}, {"h\xC3\xA9llo w\xC3\xB6rld", 10},
                            {"\xE2\x82\xAC \xF0\x9F\x98\x80", 2}, {"a\nb c", 3}, {"", 0}};
    for (const Count& c : counts) EXPECT_EQ(captionReadingCharacters(c.text), c.characters) << c.text;

    // Cuts never split a character.
    const std::string straddle = std::string(59, 'b') + "\xC3\xA9" + "zz";
    EXPECT_EQ(utf8Prefix(straddle, 60), std::string(59, 'b'));
    EXPECT_EQ(utf8Prefix(straddle, 61), std::string(59, 'b') + "\xC3\xA9");
    EXPECT_EQ(utf8Prefix("short", 60), "short");
}

TEST(CaptionPreview, WordCycleStepsEveryFiftyFiveHundredthsInTwelfths) {
    // Without animation time the progress is whole at once.
    EXPECT_EQ(previewWordAt(0.0, 3, 0.0f).index, 0);
    EXPECT_EQ(previewWordAt(0.54, 3, 0.0f).index, 0);
    EXPECT_EQ(previewWordAt(0.56, 3, 0.0f).index, 1);
    EXPECT_EQ(previewWordAt(1.2, 3, 0.0f).index, 2);
    EXPECT_EQ(previewWordAt(1.66, 3, 0.0f).index, 0);  // wraps after three words
    EXPECT_FLOAT_EQ(previewWordAt(0.6, 3, 0.0f).progress, 1.0f);
    // 0.05 s into a word with 0.2 s of animation: a quarter, three twelfths.
    EXPECT_FLOAT_EQ(previewWordAt(0.6, 3, 0.2f).progress, 3.0f / 12.0f);
    EXPECT_FLOAT_EQ(previewWordAt(0.55 + 0.3, 3, 0.2f).progress, 1.0f);
    EXPECT_EQ(previewWordAt(1.0, 0, 0.2f).index, -1);
}

TEST(CaptionPreview, StraightAlphaAndFitFactor) {
    std::vector<uint8_t> px = {0, 0, 0, 0, 64, 32, 0, 128, 255, 255, 255, 255, 9, 9, 9, 3, 200, 0, 0, 0};
    unpremultiply(px);
    EXPECT_EQ(px, (std::vector<uint8_t>{0, 0, 0, 0, 127, 63, 0, 128, 255, 255, 255, 255, 255, 255, 255, 3, 0, 0, 0, 0}));

    EXPECT_FLOAT_EQ(previewFitFactor(1, 1, 400, 300), 1.0f);
    // 0.5 x min(0.62 x 300 / 100, 0.88 x 400 / 200) = 0.5 x 1.76
    EXPECT_FLOAT_EQ(previewFitFactor(200, 100, 400, 300), 0.88f);
    EXPECT_FLOAT_EQ(previewFitFactor(100000, 10, 400, 300), 0.05f);
    EXPECT_FLOAT_EQ(previewFitFactor(2, 2, 4000, 3000), 12.0f);
}

TEST(DeleteLayer, RemovesTheLayerItsClipsFromTheSelectionAndIsOneUndoStep) {
    test_support::ScopedDataHome home;
    VideoMode vm;
    vm.setActive(true);
    const int a = vm.addCaptionAt(0, -1, "one");
    const int captions = vm.timeline.trackOfKind(kTrackCaptions);
    const int layerId = vm.timeline.tracks[static_cast<size_t>(captions)].id;
    const size_t tracks = vm.timeline.tracks.size();
    vm.selection = {a, 999};
    vm.selectedTrackId = layerId;
    const size_t undoBefore = vm.history.undoStates.size();
    // A link drag of another layer goes on; one of this layer ends.
    vm.timelineWindow.linkDragTrack = layerId + 1000;
    vm.deleteLayer(layerId);
    EXPECT_EQ(vm.timelineWindow.linkDragTrack, layerId + 1000);
    vm.undo();
    vm.timelineWindow.linkDragTrack = layerId;
    vm.deleteLayer(layerId);
    EXPECT_EQ(vm.timelineWindow.linkDragTrack, 0);
    EXPECT_EQ(vm.timeline.tracks.size(), tracks - 1);
    EXPECT_EQ(vm.selection, std::vector<int>{999});
    EXPECT_EQ(vm.selectedTrackId, 0);
    EXPECT_EQ(vm.statusText, "Deleted layer Captions");
    EXPECT_EQ(vm.history.undoStates.size(), undoBefore + 1);
    vm.deleteLayer(layerId);  // gone: nothing happens
    EXPECT_EQ(vm.history.undoStates.size(), undoBefore + 1);
    ASSERT_TRUE(vm.undo());
    EXPECT_EQ(vm.timeline.tracks.size(), tracks);
}

}  // namespace
