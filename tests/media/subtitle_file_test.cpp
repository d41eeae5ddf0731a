/*
 * Checks subtitle text on its way from bytes to cues and back: decoding, reading of times, cue
 * grammar, writing, and the round trip through both. Most tests walk a table of cases held in
 * memory and name the failing case in the message. Those that need real files work in a temporary
 * folder of their own. Reader and writer are checked against each other as well as against fixed
 * texts, so a change to the format on one side has to be matched on the other.
 */
#include "media/subtitle_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Drops the reader's result, so a caller sees a file without cues only as an empty list and has to
// check the size before indexing.
std::vector<SubtitleCue> parse(std::string_view bytes, std::string* error = nullptr) {
    std::vector<SubtitleCue> cues;
    parseSubtitleText(bytes, cues, error);
    return cues;
}

// Puts the byte-order mark first and then splits each unit by hand: 0xD83D becomes 3D D8 in
// little-endian and D8 3D in big-endian. Units are not checked for pairing, which lets the cases
// build broken surrogates.
std::string utf16(const std::vector<uint16_t>& units, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (uint16_t u : units) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

}  // namespace

TEST(SubtitleDecoding, ByteOrderMarksEncodingsAndBrokenSurrogates) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    // U+1F600 is D83D DE00 in UTF-16.
    const std::vector<uint16_t> smile = {'h', 0xE9, 0xD83D, 0xDE00, '!'};
    // One byte sequence that is not valid UTF-8 turns the whole text into Windows-1252: in
    // "a\xE2\x82" the two last bytes become U+00E2 and U+201A, five bytes of UTF-8 in all. Some
    // literals are split in two because a hex escape takes in every hex digit after it, so "\xFE"
    // followed directly by an a would be read as one longer number.
    const Case cases[] = {
        {"UTF-8 mark dropped", "\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"},
        {"UTF-16 little-endian with an astral character", utf16(smile, false), "h\xC3\xA9\xF0\x9F\x98\x80!"},
        {"UTF-16 big-endian with an astral character", utf16(smile, true), "h\xC3\xA9\xF0\x9F\x98\x80!"},
        {"UTF-16 trailing odd byte ignored", utf16({'a', 'b'}, false) + "x", "ab"},
        {"UTF-16 under four bytes is empty", "\xFF\xFE" "a", ""},
        {"lone high surrogate keeps the unit after it", utf16({0xD800, 'a'}, false), "\xEF\xBF\xBD" "a"},
        {"lone low surrogate", utf16({'a', 0xDC00}, true), "a\xEF\xBF\xBD"},
        {"high surrogate at the end", utf16({'a', 0xDBFF}, false), "a\xEF\xBF\xBD"},
        {"valid UTF-8 unchanged", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
        {"empty", "", ""},
        {"Windows-1252 euro and e-acute", "\x80 caf\xE9", "\xE2\x82\xAC caf\xC3\xA9"},
        {"Windows-1252 unassigned bytes keep their number", "\x81\x8D\x8F\x90\x9D",
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"UTF-8 cut off at the end reads as Windows-1252", "a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeSubtitleText(c.bytes), c.text) << c.what;
}

TEST(SubtitleTime, AcceptedAndRefusedForms) {
    struct Case {
        const char* text;
        bool ok;
        double seconds;
    };
    // Parts count from the right as seconds, minutes and hours, and an empty part is zero: "1::5"
    // is 1 * 3600 + 0 * 60 + 5 = 3605. A fourth part is refused, while a second dot or a blank
    // after the number just ends the reading, so "1.2.3" gives 1.2.
    const Case cases[] = {
        {"00:00:01,000", true, 1.0},     {"01:02:05.250", true, 3725.25}, {"02:03.5", true, 123.5},
        {"  12.5\t", true, 12.5},        {"7", true, 7.0},               {"100:00:00,000", true, 360000.0},
        {"00:00:02,500 align:start", true, 2.5}, {"1::5", true, 3605.0}, {"-1", false, 0},
        {"", false, 0},                  {"  ", false, 0},               {"x1", false, 0},
        {"1:2:3:4", false, 0},           {"1.2.3", true, 1.2},
    };
    for (const Case& c : cases) {
        // No case expects -99, so a call that reports success without storing a time fails the
        // comparison below.
        double s = -99;
        EXPECT_EQ(parseSubtitleTime(c.text, s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(s, c.seconds, 1e-9) << c.text;
        }
    }
}

// Each part of a time is the number the C library reads from it, to the last
// bit, whether it is short (read directly) or long (read by strtod).
TEST(SubtitleTime, PartsReadAsTheCLibraryReadsThem) {
    // The lengths matter here. The digits of "9007199254.7409921" taken as one whole number lie
    // beyond 2^53, where a double no longer holds every integer, so a shortcut through such a
    // number could lose the last bit.
    const char* const parts[] = {"0.123", "5.123", "59.999", "0.1", "1.7", "12.345678901234", "123456789012",
                                 "1234567890.123456", "0.0000000000000001", "9007199254.7409921", "3.14159265358979",
                                 "007.250", "1.", ".5", "4.2.9"};
    for (const char* part : parts) {
        double s = -1;
        // The second condition lets ".5" be refused without ending the test; each of the other
        // parts must be read.
        ASSERT_TRUE(parseSubtitleTime(part, s) || part[0] == '.') << part;
        if (part[0] == '.') continue;  // a time starts with a digit
        EXPECT_EQ(s, std::strtod(part, nullptr)) << part;
        double withMinutes = -1;
        ASSERT_TRUE(parseSubtitleTime(std::string("2:") + part, withMinutes));
        // The sum is formed as one product plus one addition, 2 * 60 + 59.999 for example. The
        // comparison is exact, so a reader that adds the parts in another order may differ in the
        // last bit and fail.
        EXPECT_EQ(withMinutes, 2 * 60.0 + std::strtod(part, nullptr)) << part;
        // A comma stands for the dot, on the short and the long path alike.
        std::string comma = part;
        // Only the first dot is replaced: "4.2.9" becomes "4,2.9" and must still stop at the
        // second separator, giving 4.2.
        if (const size_t dot = comma.find('.'); dot != std::string::npos) comma[dot] = ',';
        double withComma = -1;
        ASSERT_TRUE(parseSubtitleTime(comma, withComma));
        EXPECT_EQ(withComma, s) << comma;
    }
}

TEST(SubtitleGrammar, LineEndsNumbersHeadersAndArrows) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<double, std::string>> cues;
    };
    // A number line is dropped only when a timing line follows it. In the case with the year,
    // "1999" is followed by "2" and stays text, while "2" stands right before a timing line and
    // goes. Text after a blank line belongs to no cue until the next timing line, which is why "B
    // stray" and the "C" after an empty cue disappear.
    const Case cases[] = {
        {"CR LF with a byte-order mark", "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\nthere\r\n\r\n"
                                          "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n",
         {{1.0, "Hello\nthere"}, {3.0, "Bye"}}},
        {"a line of blanks ends the cue", "00:00:01,000 --> 00:00:02,000\nA\n \t\nB stray\n",
         {{1.0, "A"}}},
        {"no blank lines between cues; a year stays text",
         "1\n00:00:01,000 --> 00:00:02,000\nIn\n1999\n2\n00:00:03,000 --> 00:00:04,000\nNext\n",
         {{1.0, "In\n1999"}, {3.0, "Next"}}},
        {"WebVTT header, identifiers, short times and settings",
         "WEBVTT\n\nNOTE a comment\n\nintro\n00:01.000 --> 00:02.500 align:start position:10%\nHi\n\n"
         "00:03.000 --> 00:04.000\n<i>There</i>\n",
         {{1.0, "Hi"}, {3.0, "<i>There</i>"}}},
        {"arrow without blanks, trailing blanks on lines", "00:00:01,000-->00:00:02,000   \nX  \n", {{1.0, "X"}}},
        {"unreadable times, empty text and zero length are dropped",
         "ab --> 00:00:02,000\nA\n\n00:00:05,000 --> 00:00:05,000\nB\n\n00:00:06,000 --> 00:00:07,000\n\nC\n\n"
         "00:00:08,000 --> 00:00:09,000\nD",
         {{8.0, "D"}}},
        {"a timing line ends the text before it", "00:00:01,000 --> 00:00:02,000\nA\n00:00:03,000 --> 00:00:04,000\nB\n",
         {{1.0, "A"}, {3.0, "B"}}},
        {"stable sort by start", "00:00:05,000 --> 00:00:06,000\nlate\n\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"
                                 "00:00:01,000 --> 00:00:03,000\nsecond\n",
         {{1.0, "first"}, {1.0, "second"}, {5.0, "late"}}},
    };
    for (const Case& c : cases) {
        const auto cues = parse(c.file);
        // A wrong count has to end the test here, since the loop below indexes both lists by the
        // same number.
        ASSERT_EQ(cues.size(), c.cues.size()) << c.what;
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_DOUBLE_EQ(cues[i].start, c.cues[i].first) << c.what;
            EXPECT_EQ(cues[i].text, c.cues[i].second) << c.what;
        }
    }
    // The table compares only starts and texts, so the end time is checked here, with settings
    // after it that must not become part of the time.
    const auto vtt = parse("WEBVTT\n\n00:01.000 --> 00:02.500 align:start\nHi\n");
    ASSERT_EQ(vtt.size(), 1u);
    EXPECT_DOUBLE_EQ(vtt[0].end, 2.5);
}

TEST(SubtitleGrammar, PositionsAndStylingTags) {
    struct Case {
        const char* body;
        int32_t position;
        const char* text;
    };
    // The \an tags number the places from 1 at the bottom left, while the positions expected here
    // fit a grid of three by three counted from 0 at the top left: 8 becomes 1, 9 becomes 2, 5
    // becomes 4 and 1 becomes 6. Without a usable tag the position is -1. A brace that is not
    // closed stays as text, even after other tags in the same line were removed.
    const Case cases[] = {
        {"{\\an8}Top words", 1, "Top words"},
        // The tag goes, and so does the empty line it leaves (an empty line
        // ends a cue, so a saved file could not keep it).
        {"{\\an8}\nTop line", 1, "Top line"},
        {"Left {\\b1}\t\nright{\\b0}", -1, "Left\nright"},  // nor blanks at a line's end
        {"  {\\an8}\n  indented", 1, "  indented"},         // a blank line start stays
        {"{\\an5}Middle", 4, "Middle"},
        {"{\\an0}Zero", -1, "Zero"},
        {"{\\an1}x", 6, "x"},
        {"{\\an9}x", 2, "x"},
        {"{\\i1}word{\\i0}", -1, "word"},
        {"<i>word</i>", -1, "<i>word</i>"},
        {"keep {\\b1 no close", -1, "keep {\\b1 no close"},
        {"a{\\b1}b{\\b0} {\\c", -1, "ab {\\c"},
    };
    for (const Case& c : cases) {
        const auto cues = parse(std::string("00:00:01,000 --> 00:00:02,000\n") + c.body + "\n");
        ASSERT_EQ(cues.size(), 1u) << c.body;
        EXPECT_EQ(cues[0].position, c.position) << c.body;
        EXPECT_EQ(cues[0].text, c.text) << c.body;
    }
    // A text of tags only is empty afterwards and dropped.
    EXPECT_TRUE(parse("00:00:01,000 --> 00:00:02,000\n{\\an8}\n").empty());
}

TEST(SubtitleGrammar, MessagesAndClearedList) {
    // The list starts with an old cue, so the test can tell a list that was emptied on failure
    // from one that was left alone.
    std::vector<SubtitleCue> cues = {SubtitleCue{1, 2, "old", -1}};
    std::string error;
    EXPECT_FALSE(parseSubtitleText("just some text\n", cues, &error));
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(error, "no subtitle cues found (expected lines like 00:00:01,000 --> 00:00:03,000)");
    EXPECT_FALSE(parseSubtitleText("", cues));  // no error text asked for

    test_support::TempFolder folder;
    // Filled again because the failed parse above emptied it; the file that cannot be opened must
    // clear it too.
    cues = {SubtitleCue{1, 2, "old", -1}};
    EXPECT_FALSE(readSubtitleFile((folder.path() / "missing.srt").string(), cues, &error));
    EXPECT_EQ(error, "cannot open the file");
    EXPECT_TRUE(cues.empty());
}

TEST(SubtitleWriting, TimesCleaningAndNumbering) {
    struct TimeCase {
        double seconds;
        const char* text;
    };
    // Times are rounded to the nearest millisecond, not cut: 0.0004 s gives 0 ms and 0.0005 s
    // gives 1 ms. Negative times become zero, and hours grow past two digits when needed.
    const TimeCase times[] = {{1.0, "00:00:01,000"}, {3.5, "00:00:03,500"}, {0.0004, "00:00:00,000"},
                              {0.0005, "00:00:00,001"}, {3725.25, "01:02:05,250"}, {-3, "00:00:00,000"},
                              {360000.0, "100:00:00,000"}};
    for (const TimeCase& t : times) EXPECT_EQ(formatSrtTime(t.seconds), t.text) << t.seconds;

    // Empty lines inside a text have to go, because a reader would take them as the end of the
    // cue. The second cue has nothing left after that and is left out.
    const std::vector<SubtitleCue> cues = {
        {1.0, 2.0, "\n\nA\n\n\nB\n", 4},
        {2.0, 3.0, "\n\n\n", -1},
        {3.5, 4.0, "C\r\nD", -1},
    };
    // Numbers are given to written cues only, so "C" gets 2 although it is third in the list.
    EXPECT_EQ(buildSrtText(cues), "1\n00:00:01,000 --> 00:00:02,000\nA\nB\n\n2\n00:00:03,500 --> 00:00:04,000\nC\nD\n\n");
    EXPECT_EQ(buildSrtText({}), "");
    EXPECT_EQ(buildSrtText({{1, 2, "\n", -1}}), "");
}

TEST(SubtitleWriting, WrittenFileReadsBackAndAFailedWriteKeepsTheOldFile) {
    test_support::TempFolder folder;
    const std::string path = (folder.path() / "out.srt").string();
    const std::vector<SubtitleCue> cues = {
        {0.04, 1.2345, "Gr\xC3\xBC\xC3\x9F" "e\nzwei", 7}, {61.5, 62.0, "<i>b</i>", -1}, {3600.001, 3601.999, "c", -1}};
    ASSERT_TRUE(writeSrtFile(path, cues));
    const std::string bytes = test_support::readTextFile(path);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");

    std::vector<SubtitleCue> back;
    ASSERT_TRUE(readSubtitleFile(path, back));
    ASSERT_EQ(back.size(), cues.size());
    // The file keeps three decimals, so a time such as 1.2345 cannot come back in full; both sides
    // are compared as whole milliseconds.
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(std::llround(back[i].start * 1000), std::llround(cues[i].start * 1000));
        EXPECT_EQ(std::llround(back[i].end * 1000), std::llround(cues[i].end * 1000));
        EXPECT_EQ(back[i].text, cues[i].text);
        // The position is not written to the file, so the 7 of the first cue reads back as -1.
        EXPECT_EQ(back[i].position, -1);
    }

    // The target is a folder: nothing can replace it, and the writer says so.
    const auto blocked = folder.path() / "blocked.srt";
    std::filesystem::create_directory(blocked);
    EXPECT_FALSE(writeSrtFile(blocked.string(), cues));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // The parent folders do not exist, and the writer must report that as a failure.
    EXPECT_FALSE(writeSrtFile((folder.path() / "no" / "such" / "x.srt").string(), cues));
}

TEST(SubtitleWriting, FfmpegsWebVttOfOurSubRipReadsBackToTheSameCues) {
    test_support::TempFolder folder;
    const std::string srt = (folder.path() / "in.srt").string();
    const std::string vtt = (folder.path() / "out.vtt").string();
    const std::vector<SubtitleCue> cues = {{0.5, 1.75, "One", -1}, {2.0, 4.25, "Two\nlines", -1}, {65.125, 66.0, "Three", -1}};
    ASSERT_TRUE(writeSrtFile(srt, cues));
    // The conversion gives the reader a WebVTT file that this project's own writer did not
    // produce, so an error shared by reader and writer cannot hide.
    media_test::makeMedia({"-i", srt, vtt});
    std::vector<SubtitleCue> back;
    ASSERT_TRUE(readSubtitleFile(vtt, back));
    ASSERT_EQ(back.size(), cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
        // The times above are whole milliseconds and fit the format exactly; the tolerance is half
        // a millisecond, so a shift by a single one fails.
        EXPECT_NEAR(back[i].start, cues[i].start, 0.0005);
        EXPECT_NEAR(back[i].end, cues[i].end, 0.0005);
        EXPECT_EQ(back[i].text, cues[i].text);
    }
}

// Times no writer can give back are refused by the reader, and every time the
// writer writes reads again: it is held to 0 .. 2^53 ms.
TEST(SubtitleTimeBounds, WrittenTimesReadAgainAndTimesBeyondTheBoundAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    // Written out, the bound is 2501999792 * 3600 + 59 * 60 + 0.992 seconds, the text expected for
    // every larger value below.
    const double bound = 9007199254740.992;  // 2^53 ms in seconds
    struct Case {
        double written;
        const char* text;
        double readBack;
    };
    // Values above the bound, infinity included, are held to it; negative values and NaN are
    // written as zero.
    const Case cases[] = {
        {0.0, "00:00:00,000", 0.0},
        {0.001, "00:00:00,001", 0.001},
        {36000.0, "10:00:00,000", 36000.0},
        {9.3e15, "2501999792:59:00,992", bound},
        {1e18, "2501999792:59:00,992", bound},
        {1e300, "2501999792:59:00,992", bound},
        {inf, "2501999792:59:00,992", bound},
        {std::nan(""), "00:00:00,000", 0.0},
        {-inf, "00:00:00,000", 0.0},
        {-2.5, "00:00:00,000", 0.0},
    };
    for (const Case& c : cases) {
        const std::string text = formatSrtTime(c.written);
        EXPECT_EQ(text, c.text) << c.written;
        double back = -1;
        ASSERT_TRUE(parseSubtitleTime(text, back)) << text;
        // Close to the bound neighbouring doubles lie 1/512 s apart, about 0.00195, so the
        // tolerance cannot be tighter than roughly one such step.
        EXPECT_NEAR(back, c.readBack, 0.002) << text;
    }

    // Hours are not limited in digits, but values past the bound, or past
    // what a double holds, are refused.
    const std::string nines(350, '9');
    // The fourth text is 2 ms past the bound and not 1 ms, because a time ending in ,993 rounds to
    // the same double as the bound itself. The 350 nines exceed the largest double, about 1.8e308,
    // so they test overflow and not just the comparison with the bound.
    for (const std::string& refused : {std::string("99999999999999999999:00:00,000"), nines + ":00:00,000", nines,
                                       std::string("2501999792:59:00,994"), std::string("9007199254741")}) {
        double s = -1;
        EXPECT_FALSE(parseSubtitleTime(refused, s)) << refused.substr(0, 40);
        // A refused time leaves the caller's variable as it was.
        EXPECT_EQ(s, -1) << refused.substr(0, 40);
    }
    double s = -1;
    // The bound itself is still accepted, which the writer relies on when it holds larger times to
    // it.
    EXPECT_TRUE(parseSubtitleTime("2501999792:59:00,992", s));
    EXPECT_TRUE(parseSubtitleTime("9007199254740", s));
}

TEST(SubtitleTimeBounds, AnUnreadableCueIsSkippedAndCountedTheRestRead) {
    const std::string file =
        "1\n00:00:01,000 --> 00:00:02,000\nFirst\n\n"
        "2\n00:00:03,000 --> 99999999999999999999:00:00,000\nNever ends\n\n"
        "3\n00:00:04,000 --> 00:00:05,000\n{\\an8} \n\n"  // only a blank once the tag goes
        "4\n" + std::string(350, '9') + " --> 00:00:06,000\nNever starts\n\n"
        "5\n00:00:07,000 --> 00:00:08,000\nLast\n";
    std::vector<SubtitleCue> cues;
    int skipped = -1;
    // Three of the five cues are lost: the second ends past the bound, the third has only a blank
    // left, and the fourth starts with a number too large for a double. The call still succeeds
    // because two cues remain.
    ASSERT_TRUE(parseSubtitleText(file, cues, nullptr, &skipped));
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, "First");
    EXPECT_EQ(cues[1].text, "Last");
    EXPECT_EQ(skipped, 3);

    // Empty text, no length and unreadable times all count; a file without a
    // single timing line skips none.
    ASSERT_TRUE(parseSubtitleText("ab --> 00:00:02,000\nA\n\n00:00:05,000 --> 00:00:05,000\nB\n\n"
                                  "00:00:06,000 --> 00:00:07,000\n\nC\n\n00:00:08,000 --> 00:00:09,000\nD",
                                  cues, nullptr, &skipped));
    // The three are the unreadable start, the cue without length and the cue without text. The
    // stray "C" has no timing line and is not counted.
    EXPECT_EQ(skipped, 3);
    EXPECT_FALSE(parseSubtitleText("hello\n", cues, nullptr, &skipped));
    // The variable still held 3 from the call before, so the count is reset by each call, even one
    // that finds nothing.
    EXPECT_EQ(skipped, 0);
    test_support::TempFolder folder;
    // Set to -1 so that the 0 expected below can only come from the call, although the file could
    // not be opened.
    skipped = -1;
    EXPECT_FALSE(readSubtitleFile((folder.path() / "missing.srt").string(), cues, nullptr, &skipped));
    EXPECT_EQ(skipped, 0);
}

// Read, written and read again, a file gives the same cues: texts that tags
// leave blank, times a millisecond apart or less, lines that turn into timing
// lines once their tags go.
TEST(SubtitleRoundTrip, ReadWrittenAndReadAgainGivesTheSameCues) {
    struct Case {
        const char* what;
        std::string file;
        size_t cues;  // as read the first time
    };
    // Removing a tag can create a line that means something else on the next read: "-{\i1}->"
    // becomes "-->". The first read must therefore end the cue's text there, leaving "Said" and
    // dropping "lost", or the written file would read back differently.
    const Case cases[] = {
        {"a cue that is a blank once its tag goes", "1\n00:00:01,000 --> 00:00:02,000\n {\\an8}\n", 0},
        {"a blank cue among others",
         "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\n\t{\\b1}\n{\\b0}  \n\n"
         "3\n00:00:05,000 --> 00:00:06,000\nC\n",
         2},
        {"a tag line in the middle and blanks at a line's end",
         "00:00:01,000 --> 00:00:02,000\nTop {\\i1}\n{\\an8}\nBottom\n", 1},
        {"an arrow made by removing a tag",
         "00:00:01,000 --> 00:00:02,000\nSaid\n-{\\i1}->\nlost\n\n00:00:03,000 --> 00:00:04,000\nB\n", 2},
        {"a whole timing line made by removing a tag",
         "00:00:01,000 --> 00:00:02,000\nA\n{\\x}00:00:05,000 --> 00:00:06,000\n{\\x}9\n", 1},
        {"a cue shorter than a millisecond", "0.0001 --> 0.0004\nTiny\n\n1.0004 --> 1.0006\nSmall\n", 2},
        {"a cue at the largest time", "2501999792:59:00,991 --> 2501999792:59:00,992\nLate\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SubtitleCue> first, again;
        // The result is not checked because the first case holds no cues; the count below covers
        // both outcomes.
        parseSubtitleText(c.file, first);
        ASSERT_EQ(first.size(), c.cues);
        const std::string written = buildSrtText(first);
        parseSubtitleText(written, again);
        ASSERT_EQ(again.size(), first.size()) << written;
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(again[i].text, first[i].text);
            EXPECT_NEAR(again[i].start, first[i].start, 0.001);
            EXPECT_NEAR(again[i].end, first[i].end, 0.001);
            // Rounding alone would turn 0.0001 --> 0.0004 into 0 --> 0, which the reader drops, so
            // the written cue needs a length of at least one millisecond.
            EXPECT_LT(again[i].start, again[i].end);
        }
        // And once more: what the writer wrote is what it writes again.
        EXPECT_EQ(buildSrtText(again), written);
    }

    // The texts the first read gives.
    std::vector<SubtitleCue> cues;
    // Once the tags go, "Top " loses the blank at its end and the line that held only {\an8}
    // vanishes, so the two remaining lines become neighbours.
    parseSubtitleText("00:00:01,000 --> 00:00:02,000\nTop {\\i1}\n{\\an8}\nBottom\n", cues);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].text, "Top\nBottom");
    parseSubtitleText("00:00:01,000 --> 00:00:02,000\nSaid\n-{\\i1}->\nlost\n", cues);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].text, "Said");
    // A sub-millisecond cue is written a millisecond long.
    EXPECT_EQ(buildSrtText({{1.0001, 1.0002, "x", -1}}), "1\n00:00:01,000 --> 00:00:01,001\nx\n\n");
    // Both times are held to the bound and would be equal. The end cannot move further up, so the
    // start is written one millisecond earlier, ,991 before ,992.
    EXPECT_EQ(buildSrtText({{1e300, std::numeric_limits<double>::infinity(), "x", -1}}),
              "1\n2501999792:59:00,991 --> 2501999792:59:00,992\nx\n\n");
    // Cues that were never in order stay as they were given.
    EXPECT_EQ(buildSrtText({{2.0, 1.0, "x", -1}}), "1\n00:00:02,000 --> 00:00:01,000\nx\n\n");
}
