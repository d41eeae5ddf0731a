// Words grouped into caption cues.
#include <gtest/gtest.h>

#include "media/speech_cues.h"

namespace {

TranscribeOptions optionsWith(int chars, int lines, float duration = 6.0f, float pause = 0.6f) {
    TranscribeOptions options;
    options.maxChars = chars;
    options.maxLines = lines;
    options.maxDuration = duration;
    options.maxPause = pause;
    return options;
}

std::vector<std::string> texts(const std::vector<SpeechCue>& cues) {
    std::vector<std::string> out;
    for (const SpeechCue& cue : cues) out.push_back(cue.text);
    return out;
}

// Words back to back, each lasting 0.1 s.
std::vector<TimedWord> backToBack(const std::vector<std::string>& words) {
    std::vector<TimedWord> out;
    double at = 0;
    for (const std::string& word : words) {
        out.push_back({at, at + 0.1, word});
        at += 0.1;
    }
    return out;
}

TEST(WordsToCues, CapacityUsesTheFloorsAndCountsCodePoints) {
    const std::string forty(40, 'a'), fortyThree(43, 'b');
    EXPECT_EQ(texts(wordsToCues(backToBack({forty, fortyThree, "c"}), optionsWith(42, 2))),
              (std::vector<std::string>{forty + " " + fortyThree, "c"}));
    // maxChars 5 counts as 8 and maxLines 0 as 1: "abc" + " " + "defg" = 8 fits, one more does not.
    EXPECT_EQ(texts(wordsToCues(backToBack({"abc", "defg", "h"}), optionsWith(5, 0))),
              (std::vector<std::string>{"abc defg", "h"}));
    // "größe" is 5 characters though 7 bytes: "größe" + " " + "xy" = 8.
    EXPECT_EQ(texts(wordsToCues(backToBack({"größe", "xy", "z"}), optionsWith(8, 1))),
              (std::vector<std::string>{"größe xy", "z"}));
    // A word longer than the capacity forms its own cue.
    const std::string huge(100, 'h');
    EXPECT_EQ(texts(wordsToCues(backToBack({"a", huge, "b"}), optionsWith(42, 2))),
              (std::vector<std::string>{"a", huge, "b"}));
    EXPECT_TRUE(wordsToCues({}, optionsWith(42, 2)).empty());
}

TEST(WordsToCues, SentenceEndsACueOnlyOnceItIsMoreThanHalfFull) {
    // C = 16, half = 8.
    EXPECT_EQ(texts(wordsToCues(backToBack({"Hi.", "there"}), optionsWith(8, 2))),
              (std::vector<std::string>{"Hi. there"}));
    EXPECT_EQ(texts(wordsToCues(backToBack({"Well", "then.", "Go"}), optionsWith(8, 2))),
              (std::vector<std::string>{"Well then.", "Go"}));  // 10 > 8
    EXPECT_EQ(texts(wordsToCues(backToBack({"We", "then?", "Go"}), optionsWith(8, 2))),
              (std::vector<std::string>{"We then? Go"}));  // 8 is not more than half
    EXPECT_EQ(texts(wordsToCues(backToBack({"Wel", "then!", "Go"}), optionsWith(8, 2))),
              (std::vector<std::string>{"Wel then!", "Go"}));
}

TEST(WordsToCues, PauseAndDurationLimits) {
    // A gap of exactly 0.6 s keeps the word; 0.61 s starts a new cue.
    const auto kept = wordsToCues({{0.0, 1.0, "a"}, {1.6, 2.0, "b"}}, optionsWith(42, 2));
    EXPECT_EQ(texts(kept), (std::vector<std::string>{"a b"}));
    const auto split = wordsToCues({{0.0, 1.0, "a"}, {1.61, 2.0, "b"}}, optionsWith(42, 2));
    EXPECT_EQ(texts(split), (std::vector<std::string>{"a", "b"}));
    // Duration: the word's end measured from the cue's start.
    const auto longCue = wordsToCues({{0.0, 1.0, "a"}, {1.0, 2.0, "b"}, {2.0, 3.01, "c"}}, optionsWith(42, 2, 3.0f));
    EXPECT_EQ(texts(longCue), (std::vector<std::string>{"a b", "c"}));
}

TEST(WordsToCues, ClosingEndsLingerWithoutRunningIntoTheNextCueUnlessSpeechOverlaps) {
    // A long pause: the first cue ends 0.12 s after its word.
    auto cues = wordsToCues({{0.0, 0.4, "one"}, {2.0, 2.5, "two"}}, optionsWith(42, 2));
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_NEAR(cues[0].end, 0.52, 1e-9);
    EXPECT_NEAR(cues[1].end, 2.62, 1e-9);
    // A short gap closed by another limit: the end stops at the next word.
    cues = wordsToCues({{0.0, 1.0, "done."}, {1.05, 1.5, "next"}}, optionsWith(8, 1));
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_NEAR(cues[0].end, 1.05, 1e-9);
    // Overlapping speech: a word at 1.00 after a cue ending at 1.05 closes it at 1.17.
    cues = wordsToCues({{0.0, 1.05, "aaaaaaaa"}, {1.0, 1.5, "b"}}, optionsWith(8, 1));
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_NEAR(cues[0].end, 1.17, 1e-9);
    EXPECT_NEAR(cues[1].start, 1.0, 1e-9);
}

TEST(WordsToCues, WordOffsetsAreMeasuredFromTheCueStart) {
    const auto cues = wordsToCues({{10.0, 10.3, "one"}, {10.4, 10.8, "two"}, {10.9, 11.2, "three"}},
                                  optionsWith(42, 2));
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].text, "one two three");
    EXPECT_DOUBLE_EQ(cues[0].start, 10.0);
    ASSERT_EQ(cues[0].wordOffsets.size(), 3u);
    EXPECT_FLOAT_EQ(cues[0].wordOffsets[0], 0.0f);
    EXPECT_NEAR(cues[0].wordOffsets[1], 0.4f, 1e-5);
    EXPECT_NEAR(cues[0].wordOffsets[2], 0.9f, 1e-5);
    EXPECT_NEAR(cues[0].end, 11.32, 1e-9);
}

}  // namespace

TEST(WordsToCues, LimitsNearTheInt32RangeGroupAsTheRuleSays) {
    const std::vector<TimedWord> sentence =
        backToBack({"The", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog"});
    const std::vector<std::string> whole{"The quick brown fox jumps over the lazy dog"};
    struct Case {
        int chars, lines;
        std::vector<std::string> cues;
    } cases[] = {
        {42, 2, whole},
        {65536, 32768, whole},  // 2^31 characters: more than 32 bits hold
        {100000, 100000, whole},
        {2147483647, 2, whole},
        {8, 1, {"The", "quick", "brown", "fox", "jumps", "over the", "lazy dog"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(wordsToCues(sentence, optionsWith(c.chars, c.lines))), c.cues) << c.chars << " x " << c.lines;
}
