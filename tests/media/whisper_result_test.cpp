// Reading whisper-cli's full JSON result into timed words.
#include <gtest/gtest.h>

#include "media/transcribe_job.h"

namespace {

struct Word {
    double start, end;
    std::string text;
};

std::vector<TimedWord> parse(const std::string& json, bool expectOk = true) {
    // The stale word exposes a parser that appends without clearing the list, since the word count
    // would then be one too high.
    std::vector<TimedWord> words = {{9, 9, "stale"}};
    std::string error;
    EXPECT_EQ(parseWhisperResult(json, &words, nullptr, &error), expectOk) << error;
    return words;
}

void expectWords(const std::vector<TimedWord>& got, const std::vector<Word>& expected) {
    // A differing count ends this helper here, so the loop below can't index past the end of
    // either list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, expected[i].text) << i;
        EXPECT_NEAR(got[i].start, expected[i].start, 1e-6) << i;
        EXPECT_NEAR(got[i].end, expected[i].end, 1e-6) << i;
    }
}

// Text and tokens are spliced in unescaped, so callers pass valid JSON content: a newline is
// written \\n in the C++ source to arrive as a JSON escape.
std::string segment(int from, int to, const std::string& tokens, const std::string& text = "") {
    return R"({"offsets":{"from":)" + std::to_string(from) + R"(,"to":)" + std::to_string(to) + R"(},"text":")" +
           text + R"(","tokens":[)" + tokens + "]}";
}

std::string token(const std::string& text, int from, int to) {
    return R"({"text":")" + text + R"(","offsets":{"from":)" + std::to_string(from) + R"(,"to":)" +
           std::to_string(to) + "}}";
}

std::string result(const std::string& segments) { return R"({"transcription":[)" + segments + "]}"; }

TEST(WhisperResult, TokensJoinIntoWordsAndSpecialTokensAreDropped) {
    // Hel opens a word at 0.1 and lo, having no leading space, joins it; lo's to of 250 lies
    // before its from of 300, and the word still ends at 0.3. The blank token adds no text, and
    // the tab before the exclamation mark starts no new word, so the mark extends world to 1.0.
    const auto words = parse(result(segment(0, 3000,
                                            token("[_BEG_]", 0, 0) + "," + token(" Hel", 100, 300) + "," +
                                                token("lo", 300, 250) + "," + token("<|endoftext|>", 400, 500) +
                                                "," + token(" world ", 500, 900) + "," + token("  ", 900, 950) +
                                                "," + token("\\t!\\r\\n", 950, 1000) + "," + R"("not an object")")));
    expectWords(words, {{0.1, 0.3, "Hello"}, {0.5, 1.0, "world!"}});
}

TEST(WhisperResult, UsableTokenTimesNeverRunBackwardsAndLastAtLeast20ms) {
    // Starts are kept in order, but overlaps stay: b begins at 1.4 although a runs until 1.5.
    const auto words = parse(result(segment(1000, 3000,
                                            token(" a", 500, 1500) + "," + token(" b", 1400, 1400) + "," +
                                                token(" c", 2000, 2500))));
    // a is raised to the segment's start; b, with from equal to to, still counts and gets 20 ms.
    expectWords(words, {{1.0, 1.5, "a"}, {1.4, 1.42, "b"}, {2.0, 2.5, "c"}});
}

TEST(WhisperResult, WordStartingBeforeThePreviousMovesToItAndZeroLengthGets20ms) {
    // two would start at 0.8, before one, so it moves to 1.0 and its 20 ms are counted from there,
    // giving an end of 1.02.
    const auto words = parse(result(segment(0, 3000,
                                            token(" one", 1000, 1500) + "," + token(" two", 800, 800) + "," +
                                                token(" three", 1600, 1600))));
    expectWords(words, {{1.0, 1.5, "one"}, {1.0, 1.02, "two"}, {1.6, 1.62, "three"}});
}

// The weights equal the character count plus 2. In the first case a gets 3/7 of 2 s, so it ends at
// 1 + 6/7 and bb fills the rest; in the second x gets 3/7 of 1 s, and the tokens' own time of 2 s
// is ignored.
TEST(WhisperResult, UnusableTimesAreSpreadOverTheSegmentByWeight) {
    // No tokens: the text is split; weights 3 and 4 over 1.0..3.0 s.
    expectWords(parse(result(segment(1000, 3000, "", " a  bb\\n"))), {{1.0, 1.0 + 6.0 / 7.0, "a"},
                                                                        {1.0 + 6.0 / 7.0, 3.0, "bb"}});
    // Tokens whose from equals their to make the times unusable.
    expectWords(parse(result(segment(0, 1000, token(" x", 2000, 2000) + "," + token(" yy", 2000, 2000)))),
                {{0.0, 3.0 / 7.0, "x"}, {3.0 / 7.0, 1.0, "yy"}});
}

TEST(WhisperResult, SegmentsWithoutSpanAreDroppedAndOthersKept) {
    const std::string noOffsets = R"({"text":" lost","tokens":[]})";
    // The first segment has equal ends, the second has no offsets, 17 is no object and the fourth
    // runs backwards. They are passed over without failing the whole result, so kept still
    // arrives.
    const auto words = parse(result(segment(2000, 2000, "", " gone") + "," + noOffsets + ",17," +
                                    segment(3000, 2000, "", " backwards") + "," + segment(0, 500, "", "kept")));
    expectWords(words, {{0.0, 0.5, "kept"}});
    EXPECT_TRUE(parse(result("")).empty());
}

// Offsets beyond what a cue time holds, or that are not numbers at all, spoil
// neither the result nor the words around them.
TEST(WhisperResult, HugeAndNonNumericOffsetsKeepTheOtherWords) {
    const std::string huge = R"({"text":" far","offsets":{"from":1e300,"to":2e300}})";
    const std::string before = R"({"text":" early","offsets":{"from":-1e300,"to":1200}})";
    const std::string named = R"({"text":" named","offsets":{"from":"1300","to":[1400]}})";
    const std::string unsignedBig = R"({"text":" big","offsets":{"from":18446744073709551615,"to":1.7e308}})";
    const auto words = parse(result(segment(1000, 3000, token(" good", 1000, 1100) + "," + before + "," + named +
                                                            "," + huge + "," + unsignedBig + "," +
                                                            token(" last", 2500, 2600))));
    // Non-numbers read as missing (-1); the rest are held to 2^53 ms, and
    // every word keeps a start no earlier than the one before it.
    const double limit = 9007199254740.992;
    // early is raised to the segment's start of 1.0. named has -1 for both ends, so it moves to
    // 1.0 and gets 20 ms. Once far stands at the limit, last can't keep its 2.5 and follows it
    // there.
    expectWords(words, {{1.0, 1.1, "good"},
                        {1.0, 1.2, "early"},
                        {1.0, 1.02, "named"},
                        {limit, limit + 0.02, "far"},
                        {limit, limit + 0.02, "big"},
                        {limit, limit + 0.02, "last"}});
    // A segment's own offsets go the same way: a huge end is held, a text one
    // reads as missing, and two ends held to the same bound leave no span.
    expectWords(parse(result(R"({"offsets":{"from":0,"to":1e300},"text":"wide"})")), {{0.0, limit, "wide"}});
    // The text "0" isn't converted to a number: from becomes -1 ms, hence -0.001 s.
    expectWords(parse(result(R"({"offsets":{"from":"0","to":1},"text":"kept"})")), {{-0.001, 0.001, "kept"}});
    EXPECT_TRUE(parse(result(R"({"offsets":{"from":-1e300,"to":-5e299},"text":"gone"})")).empty());
}

TEST(WhisperResult, RootKindsMessagesAndLanguage) {
    struct Case {
        std::string json;
        bool ok;
        std::string message;  // prefix of the error
    };
    // Valid JSON without a transcription array has its own message; broken JSON and values of the
    // wrong type, such as a numeric language, share the other.
    const std::vector<Case> cases = {
        {"[]", false, "no transcription in the result"},
        {"{}", false, "no transcription in the result"},
        {R"({"transcription":{}})", false, "no transcription in the result"},
        {"", false, "unreadable result: "},
        {"{\"transcription\":[", false, "unreadable result: "},
        {R"({"transcription":[{"offsets":{"from":0,"to":1000},"tokens":[{"text":5}]}]})", false,
         "unreadable result: "},
        {R"({"result":{"language":7},"transcription":[]})", false, "unreadable result: "},
        {R"({"transcription":[]})", true, ""},
    };
    for (const Case& c : cases) {
        std::vector<TimedWord> words = {{0, 1, "stale"}};
        std::string error, language = "old";
        EXPECT_EQ(parseWhisperResult(c.json, &words, &language, &error), c.ok) << c.json;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.json << " -> " << error;
        if (c.message == "unreadable result: ") {
            EXPECT_GT(error.size(), c.message.size()) << c.json;
        }
        EXPECT_TRUE(words.empty()) << c.json;
    }
    std::vector<TimedWord> words;
    std::string language = "old";
    // The error pointer may be null. A result object sets the language, or empties it when it
    // names none; a result that isn't an object leaves the old value.
    EXPECT_TRUE(parseWhisperResult(R"({"result":{"language":"de"},"transcription":[]})", &words, &language, nullptr));
    EXPECT_EQ(language, "de");
    EXPECT_TRUE(parseWhisperResult(R"({"result":{},"transcription":[]})", &words, &language, nullptr));
    EXPECT_EQ(language, "");
    language = "kept";
    EXPECT_TRUE(parseWhisperResult(R"({"result":5,"transcription":[]})", &words, &language, nullptr));
    EXPECT_EQ(language, "kept");
}

}  // namespace
