/*
 * Checks that formatTimecode turns a frame count and rate into signed HH:MM:SS:FF text, and that
 * parseTimecode reads such text, and looser forms, back into frames. A parse gets the rate and the
 * current frame, which a signed entry is counted from, and writes its result only on success. The
 * last test runs one into the other, so a format change has to suit both.
 */
#include <limits>

#include <gtest/gtest.h>

#include "timeline/keys/timecode.h"

TEST(Timecode, Formats) {
    struct Case { int64_t frame; double fps; const char* text; };
    // Frames are counted at the rounded rate: 1799 at 29.97 is 59 * 30 + 29. Rates that would
    // round to 0 count as 1 fps, so 61 frames read as 61 seconds. The hours field widens past two
    // digits, and the int64 limits format without overflow.
    const Case cases[] = {
        {0, 25, "00:00:00:00"},
        {-30, 25, "-00:00:01:05"},
        {1799, 29.97, "00:00:59:29"},
        {1799, 30000.0 / 1001.0, "00:00:59:29"},
        {9000000, 25, "100:00:00:00"},
        {61, 0, "00:01:01:00"},
        {61, 0.4, "00:01:01:00"},
        {90061 * 24 + 5, 23.976, "25:01:01:05"},
        {std::numeric_limits<int64_t>::min(), 25, "-102481911520608:37:12:08"},
        {std::numeric_limits<int64_t>::max(), 25, "102481911520608:37:12:07"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatTimecode(c.frame, c.fps), c.text) << c.frame << " @ " << c.fps;
}

TEST(Timecode, ParsesEveryForm) {
    struct Case { const char* text; double fps; int64_t current; int64_t want; };
    // Seconds use the exact rate and round to a frame: 12.5 * 29.97 = 374.6 gives 375, and "-0.5s"
    // from 100 goes back 13 frames to 87. Fields are not capped, so "0:90:00" is 90 seconds.
    const Case cases[] = {
        {"00:01:12:05", 25, 0, 1805},
        {"1:12:05", 25, 0, 1805},
        {"250", 25, 0, 250},
        {"12.5s", 25, 0, 313},
        {"2S", 25, 0, 50},
        {"12.5s", 29.97, 0, 375},
        {"0:0:12:15", 29.97, 0, 375},
        {"+10", 25, 100, 110},
        {"-10", 25, 100, 90},
        {"+1:00", 25, 100, 125},
        {"-0.5s", 25, 100, 87},
        {"-200", 25, 100, -100},
        {" 1 : 00 ", 25, 0, 25},
        {"1;00", 25, 0, 25},
        {"0:1.12", 25, 0, 37},
        {"1:", 25, 0, 25},
        {"::", 25, 0, 0},
        {"0:90:00", 25, 0, 2250},
        {"0:0:40", 25, 0, 40},
        {"250abc", 25, 0, 250},
        {"1.00", 25, 0, 1},
        {"1:30s", 25, 0, 25},
        {"-1:00:00:00", 24, 0, -86400},
        {"\t+\n5", 25, 7, 12},
    };
    for (const Case& c : cases) {
        int64_t got = -12345;
        EXPECT_TRUE(parseTimecode(c.text, c.fps, c.current, got)) << c.text;
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(Timecode, FailuresLeaveTheResultAlone) {
    const char* bad[] = {"", "   ", "+", "s", "abc", "x:10", "1:2:3:4:5", "-x",
                         // overflow and non-finite values fail instead of wrapping
                         "99999999999999999999", "+9223372036854775807", "9223372036854775807:00",
                         "1e300s", "infs", "nans", "-infs", "100000000000000000:0:0:0", "0:0:1:9223372036854775807"};
    for (const char* text : bad) {
        int64_t result = 42;
        EXPECT_FALSE(parseTimecode(text, 25, 1, result)) << text;
        EXPECT_EQ(result, 42) << text;
    }
    int64_t result = 0;
    // The text is valid here; it is the sum with the current frame that leaves the int64 range.
    EXPECT_FALSE(parseTimecode("-1", 25, std::numeric_limits<int64_t>::min(), result));
    EXPECT_TRUE(parseTimecode("9223372036854775807", 25, 0, result));
    EXPECT_EQ(result, std::numeric_limits<int64_t>::max());
}

TEST(Timecode, FormattedTextParsesBack) {
    for (int64_t f : {int64_t{0}, int64_t{1}, int64_t{1805}, int64_t{-1805}, int64_t{9000000}}) {
        int64_t back = 0;
        ASSERT_TRUE(parseTimecode(formatTimecode(f, 25), 25, 0, back));
        // A negative timecode reads as an offset back from frame 0.
        EXPECT_EQ(back, f);
    }
}
