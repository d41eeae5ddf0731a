// Reading whisper-cli's full JSON result: tokens joined into words, special
// tokens dropped, and times either taken from the tokens or shared out over
// the segment by word length.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "media/transcribe_job.h"

namespace {

using json = nlohmann::json;

// Offsets are held to +-2^53 ms, the range a cue time can hold (and every whole
// millisecond in it is exact).
constexpr double kOffsetLimit = 9007199254740992.0;

// One offset member in whole milliseconds (truncated, as an integer reads);
// -1 when it is missing or not a number.
double offsetOf(const json& offsets, const char* key) {
    const auto member = offsets.find(key);
    if (member == offsets.end() || !member->is_number()) return -1;
    return std::trunc(std::clamp(member->get<double>(), -kOffsetLimit, kOffsetLimit));
}

// A member "from"/"to" of an "offsets" object in milliseconds, -1 when missing.
void readOffsets(const json& holder, double& from, double& to) {
    // Both stay -1 when there is no offsets object; equal values then fail the from < to tests of
    // the callers.
    from = -1;
    to = -1;
    auto offsets = holder.find("offsets");
    if (offsets == holder.end() || !offsets->is_object()) return;
    from = offsetOf(*offsets, "from");
    to = offsetOf(*offsets, "to");
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\n\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// rfind with position 0 can match only at the beginning, so the rest of the text is not searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Joins a segment's tokens into words. `usable` becomes true when at least one kept token has a
// real time span; otherwise the caller must ignore the words' times and share out the segment's.
std::vector<TimedWord> segmentWords(const json& segment, bool& usable) {
    std::vector<TimedWord> words;
    usable = false;
    auto tokens = segment.find("tokens");
    if (tokens != segment.end() && tokens->is_array()) {
        for (const json& token : *tokens) {
            if (!token.is_object()) continue;
            // A "text" that is not a string makes get throw, and parseWhisperResult then gives up
            // the whole result.
            const std::string text = token.contains("text") ? token.at("text").get<std::string>() : std::string();
            if (text.empty() || startsWith(text, "[_") || startsWith(text, "<|")) continue;
            double from, to;
            readOffsets(token, from, to);
            // A leading blank marks a new word: " Hel", "lo", " you" become "Hello" and "you". The
            // first kept token opens a word even without one, so words.back() below has an
            // element.
            const bool startsWord = text[0] == ' ' || words.empty();
            const std::string piece = trimmed(text);
            if (piece.empty()) continue;
            if (startsWord) {
                words.push_back({from / 1000.0, to / 1000.0, piece});
            } else {
                words.back().text += piece;
                // The max keeps a later token with a missing or earlier time from shortening the
                // word.
                words.back().end = std::max(words.back().end, to / 1000.0);
            }
            if (from >= 0 && from < to) usable = true;
        }
    }
    // With no word from the tokens, the segment's plain text is split at spaces and newlines, with
    // zero times for the caller to fill in.
    if (words.empty()) {
        const std::string text = segment.contains("text") ? segment.at("text").get<std::string>() : std::string();
        std::string piece;
        // The loop runs one step past the end so that the last word is pushed too.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == ' ' || text[i] == '\n') {
                if (!piece.empty()) words.push_back({0.0, 0.0, piece});
                piece.clear();
            } else {
                piece += text[i];
            }
        }
        usable = false;
    }
    return words;
}

}  // namespace

// Appends the words of each timed segment in order. `words` must not be null, and true can come
// with no words at all. `language` is left as it was when the JSON has no "result" object.
bool parseWhisperResult(const std::string& text, std::vector<TimedWord>* words, std::string* language,
                        std::string* error) {
    words->clear();
    try {
        const json root = json::parse(text);
        auto transcription = root.is_object() ? root.find("transcription") : root.end();
        if (!root.is_object() || transcription == root.end() || !transcription->is_array()) {
            if (error) *error = "no transcription in the result";
            return false;
        }
        if (language) {
            auto result = root.find("result");
            if (result != root.end() && result->is_object()) {
                *language = result->contains("language") ? result->at("language").get<std::string>() : std::string();
            }
        }
        for (const json& segment : *transcription) {
            if (!segment.is_object()) continue;
            double from, to;
            readOffsets(segment, from, to);
            bool usable = false;
            std::vector<TimedWord> found = segmentWords(segment, usable);
            const double o = from / 1000.0, t = to / 1000.0;
            // A segment without offsets has -1 for both ends and is dropped here, like one of zero
            // or negative length.
            if (o >= t || found.empty()) continue;
            if (usable) {
                // Starts are made non-decreasing and each word lasts at least 0.02 s. With u at
                // 1.2, a word of 1.0 to 1.1 becomes 1.2 to 1.22. An end may still pass the next
                // word's start.
                double u = std::max(o, 0.0);
                for (TimedWord& word : found) {
                    if (word.start < u) word.start = u;
                    if (word.end < word.start + 0.02) word.end = word.start + 0.02;
                    u = word.start;
                }
            } else {
                // Each word weighs its byte length plus 2, so short words still get a fair share.
                // "Hi" and "there" weigh 4 and 7; in a segment from 0 to 1.1 s they get 0 to 0.4
                // and 0.4 to 1.1.
                double total = 0;
                for (const TimedWord& word : found) total += double(word.text.size() + 2);
                double at = o;
                for (size_t i = 0; i < found.size(); ++i) {
                    found[i].start = at;
                    at += double(found[i].text.size() + 2) * (t - o) / total;
                    // The last word ends exactly at the segment's end, free of the rounding
                    // gathered in `at`.
                    found[i].end = i + 1 == found.size() ? t : at;
                }
            }
            words->insert(words->end(), found.begin(), found.end());
        }
        return true;
    } catch (const json::exception& failure) {
        // Words of segments read before the failure are dropped, so a failed call gives none.
        words->clear();
        if (error) *error = std::string("unreadable result: ") + failure.what();
        return false;
    }
}
