#include "media/subtitle_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "media/components.h"
#include "media/utf8.h"
#include "platform/safe_write.h"

namespace {

constexpr const char* kNoCues = "no subtitle cues found (expected lines like 00:00:01,000 --> 00:00:03,000)";

// Code points of the Windows-1252 bytes 80..9F; the five unassigned bytes keep
// their own number.
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    if (bytes.size() < 4) return out;
    std::vector<uint32_t> units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool lowNext = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (high && lowNext) {
            appendUtf8((u - 0xD800) * 0x400 + (units[i + 1] - 0xDC00) + 0x10000, out);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A lone surrogate cannot be written as UTF-8; the unit after a lone
            // high surrogate is read on its own.
            appendUtf8(0xFFFD, out);
        } else {
            appendUtf8(u, out);
        }
    }
    return out;
}

bool isWellFormedUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII, eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            uint64_t eight;
            std::memcpy(&eight, bytes.data() + i, 8);
            if ((eight & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t follow = 0;
        if (lead < 0x80) follow = 0;
        else if ((lead & 0xE0) == 0xC0) follow = 1;
        else if ((lead & 0xF0) == 0xE0) follow = 2;
        else if ((lead & 0xF8) == 0xF0) follow = 3;
        else return false;
        if (i + follow >= bytes.size() && follow > 0) return false;
        for (size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

std::string_view trimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
    return s.substr(0, n);
}

bool isTimingLine(std::string_view line) { return line.size() >= 3 && line.find("-->") != std::string_view::npos; }

bool isCueNumber(std::string_view line) {
    return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return (c >= '0' && c <= '9') || c == ' '; });
}

// The value of the longest number at the start of a text of digits and dots
// (a comma counts as a dot), as strtod reads it in the C locale. Up to 15
// digits the digits and the power of ten are exact doubles, so their quotient
// is the correctly rounded value strtod gives, without its cost or a copy of
// the text; longer numbers go to strtod.
double decimalPrefixValue(std::string_view number) {
    uint64_t mantissa = 0;
    int digits = 0, fractionDigits = 0;
    bool dot = false;
    for (char c : number) {
        if (c == '.' || c == ',') {
            if (dot) break;
            dot = true;
            continue;
        }
        if (++digits > 15) {
            std::string text(number);
            std::replace(text.begin(), text.end(), ',', '.');
            return std::strtod(text.c_str(), nullptr);
        }
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        if (dot) ++fractionDigits;
    }
    static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return static_cast<double>(mantissa) / kPowers[fractionDigits];
}

// The keypad digit after "{\an" as a grid cell, row by row from the top left.
int32_t positionOfKeypadDigit(char digit) {
    constexpr std::array<int32_t, 9> kCell = {6, 7, 8, 3, 4, 5, 0, 1, 2};
    return digit >= '1' && digit <= '9' ? kCell[static_cast<size_t>(digit - '1')] : -1;
}

// Times are held to 2^53 milliseconds (about 285,000 years): every whole
// millisecond up to there is exact in a double, and the reader's arithmetic on
// the written hours, minutes and seconds stays within it.
constexpr double kMaxMilliseconds = 9007199254740992.0;
constexpr long long kMaxWholeMilliseconds = 9007199254740992LL;

// The time as written: whole milliseconds in 0 .. 2^53; NaN and negative
// times give 0.
long long srtMilliseconds(double seconds) {
    const double ms = seconds * 1000.0;
    if (!(ms > 0.0)) return 0;
    return std::llround(std::min(ms, kMaxMilliseconds));
}

// The text as the SubRip writer writes it and the reader takes it back: a
// line's trailing spaces and tabs are no part of it (every line is read so),
// empty lines go (an empty line ends a cue), and a line that reads as a timing
// line ends the text (in a file it would start a cue of its own). Styling tags
// removed from a line can leave any of these behind.
void keepWhatReadsBack(std::string& text) {
    std::string kept;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = trimRight(std::string_view(text).substr(at, end - at));
        if (isTimingLine(line)) break;
        if (!line.empty()) {
            if (!kept.empty()) kept += '\n';
            kept += line;
        }
        at = end + 1;
    }
    text = std::move(kept);
}

// True when a tag was removed.
bool removeStylingTags(std::string& text) {
    bool removed = false;
    while (text.size() > 1) {
        const size_t open = text.find("{\\");
        if (open == std::string::npos) break;
        const size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        text.erase(open, close - open + 1);
        removed = true;
    }
    return removed;
}

std::string textOfMilliseconds(long long ms) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60,
                  ms % 1000);
    return buf;
}

}  // namespace

std::string decodeSubtitleText(std::string_view bytes) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return decodeUtf16(bytes, false);
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return decodeUtf16(bytes, true);
    if (isWellFormedUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = at(i);
        appendUtf8(b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : b, out);
    }
    return out;
}

bool parseSubtitleTime(std::string_view text, double& seconds) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    // The numbers stand between colons; the first other character ends the time.
    std::array<double, 2> slots{};
    int filled = 0;
    size_t numberStart = 0, stop = text.size();
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if ((c >= '0' && c <= '9') || c == '.' || c == ',') continue;
        if (c != ':') {
            stop = k;
            break;
        }
        if (filled == 2) return false;
        slots[static_cast<size_t>(filled++)] = decimalPrefixValue(text.substr(numberStart, k - numberStart));
        numberStart = k + 1;
    }
    const double last = decimalPrefixValue(text.substr(numberStart, stop - numberStart));
    double value = last;
    if (filled == 2) value = slots[0] * 3600.0 + slots[1] * 60.0 + last;
    else if (filled == 1) value = slots[0] * 60.0 + last;
    // Hours are not limited in digits, but a time no writer can give back (or
    // no double can hold) is refused.
    if (!(value * 1000.0 <= kMaxMilliseconds)) return false;
    seconds = value;
    return true;
}

bool parseSubtitleText(std::string_view bytes, std::vector<SubtitleCue>& cues, std::string* error, int* skipped) {
    std::string text = decodeSubtitleText(bytes);
    // Carriage returns count for nothing wherever they stand.
    if (text.find('\r') != std::string::npos) text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // The lines, right-trimmed, as views into the decoded text.
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 16 + 1);
    const std::string_view all(text);
    for (size_t at = 0;;) {
        const size_t end = all.find('\n', at);
        lines.push_back(trimRight(all.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }

    cues.clear();
    cues.reserve(lines.size() / 3 + 1); // a cue takes three lines at least: number, timing, text
    int dropped = 0;
    size_t i = 0;
    while (i < lines.size()) {
        const std::string_view line = lines[i++];
        if (!isTimingLine(line)) continue;
        const size_t arrow = line.find("-->");
        SubtitleCue cue;
        if (!parseSubtitleTime(line.substr(0, arrow), cue.start) || !parseSubtitleTime(line.substr(arrow + 3), cue.end)) {
            ++dropped;
            continue;
        }
        std::string body;
        while (i < lines.size()) {
            const std::string_view next = lines[i];
            if (next.empty() || isTimingLine(next)) break;
            if (isCueNumber(next) && i + 1 < lines.size() && isTimingLine(lines[i + 1])) break;
            if (!body.empty()) body += '\n';
            body += next;
            ++i;
        }
        if (body.size() > 3) {
            const size_t tag = body.find("{\\an");
            if (tag != std::string::npos && tag + 4 < body.size()) cue.position = positionOfKeypadDigit(body[tag + 4]);
        }
        // The lines were read right-trimmed, none empty and none a timing
        // line; only removed tags can break that.
        if (removeStylingTags(body)) keepWhatReadsBack(body);
        cue.text = std::move(body);
        if (cue.start < cue.end && !cue.text.empty()) cues.push_back(std::move(cue));
        else ++dropped;
    }
    if (skipped) *skipped = dropped;
    const auto byStart = [](const SubtitleCue& a, const SubtitleCue& b) { return a.start < b.start; };
    if (!std::is_sorted(cues.begin(), cues.end(), byStart)) std::stable_sort(cues.begin(), cues.end(), byStart);
    if (cues.empty()) {
        if (error) *error = kNoCues;
        return false;
    }
    return true;
}

bool readSubtitleFile(const std::string& path, std::vector<SubtitleCue>& cues, std::string* error, int* skipped) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary | std::ios::ate);
    if (!in) {
        cues.clear();
        if (skipped) *skipped = 0;
        if (error) *error = "cannot open the file";
        return false;
    }
    std::string bytes(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return parseSubtitleText(bytes, cues, error, skipped);
}

std::string formatSrtTime(double seconds) { return textOfMilliseconds(srtMilliseconds(seconds)); }

std::string buildSrtText(const std::vector<SubtitleCue>& cues) {
    std::string out;
    int number = 1;
    for (const SubtitleCue& cue : cues) {
        std::string clean;
        for (char c : cue.text) {
            if (c == '\r') continue;
            if (c == '\n' && (clean.empty() || clean.back() == '\n')) continue;
            clean += c;
        }
        while (!clean.empty() && clean.back() == '\n') clean.pop_back();
        if (clean.empty()) continue;
        out += std::to_string(number++);
        out += '\n';
        // A cue shorter than a millisecond would be written with equal times,
        // which no reader keeps: it gets the one millisecond.
        long long start = srtMilliseconds(cue.start), end = srtMilliseconds(cue.end);
        if (cue.start < cue.end && cue.end > 0.0 && start == end) {
            if (end < kMaxWholeMilliseconds) ++end;
            else --start;
        }
        out += textOfMilliseconds(start) + " --> " + textOfMilliseconds(end) + '\n';
        out += clean;
        out += "\n\n";
    }
    return out;
}

bool writeSrtFile(const std::string& path, const std::vector<SubtitleCue>& cues, std::string* reason) {
    return writeFileReplacing(path, buildSrtText(cues), reason) == WriteResult::kWritten;
}
