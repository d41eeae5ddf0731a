// All arithmetic on typed values is checked: a value that does not fit in 64
// bits, or a seconds value that is not finite, fails the parse instead of
// wrapping into a surprising frame.
#include "timeline/keys/timecode.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int64_t wholeRate(double fps) {
    double r = std::round(fps);  // halves away from zero
    if (!(r >= 1.0)) return 1;
    if (r > 1e15) return static_cast<int64_t>(1e15);
    return static_cast<int64_t>(r);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C library's base-10 reading: optional sign, digits, stop at the first
// other character. No digits, or out of range, fails.
bool readInteger(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str() || errno == ERANGE) return false;
    out = v;
    return true;
}

// Seconds times the rate, rounded; fails when not finite or out of range.
bool readSeconds(const std::string& s, double rate, int64_t& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double secs = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || errno == ERANGE) return false;
    double frames = std::round(secs * rate);
    if (!std::isfinite(frames) || frames >= 9223372036854775808.0 || frames < -9223372036854775808.0)
        return false;
    out = static_cast<int64_t>(frames);
    return true;
}

bool mulAdd(int64_t a, int64_t b, int64_t c, int64_t& out) {
    int64_t m;
    if (__builtin_mul_overflow(a, b, &m)) return false;
    return !__builtin_add_overflow(m, c, &out);
}

bool endsInS(const std::string& s) { return !s.empty() && (s.back() == 's' || s.back() == 'S'); }

bool parseFields(const std::string& s, int64_t rate, int64_t& out) {
    std::vector<std::string> fields(1);
    for (char c : s) {
        if (c == ':' || c == ';' || c == '.') fields.emplace_back();
        else fields.back() += c;
    }
    if (fields.size() < 2 || fields.size() > 4) return false;
    std::vector<int64_t> n;
    for (const std::string& f : fields) {
        int64_t v = 0;
        if (!f.empty() && !readInteger(f, v)) return false;
        n.push_back(v);
    }
    while (n.size() < 4) n.insert(n.begin(), 0);
    int64_t total;
    if (!mulAdd(n[0], 60, n[1], total)) return false;
    if (!mulAdd(total, 60, n[2], total)) return false;
    return mulAdd(total, rate, n[3], out);
}

bool parseCompact(const std::string& s, double fps, int64_t current, int64_t& out) {
    const int64_t rate = wholeRate(fps);
    if (s.empty()) return false;
    if (s[0] == '+' || s[0] == '-') {
        const std::string rest = s.substr(1);
        int64_t value = 0;
        if (endsInS(rest)) {
            if (!readSeconds(rest.substr(0, rest.size() - 1), fps, value)) return false;
        } else if (rest.find(':') != std::string::npos) {
            if (!parseCompact(rest, fps, 0, value)) return false;
        } else if (!readInteger(rest, value)) {
            return false;
        }
        return s[0] == '+' ? !__builtin_add_overflow(current, value, &out)
                           : !__builtin_sub_overflow(current, value, &out);
    }
    if (endsInS(s)) return readSeconds(s.substr(0, s.size() - 1), fps, out);
    if (s.find_first_of(":;") != std::string::npos) return parseFields(s, rate, out);
    return readInteger(s, out);
}

}  // namespace

std::string formatTimecode(int64_t frame, double fps) {
    const uint64_t rate = static_cast<uint64_t>(wholeRate(fps));
    // The magnitude is taken in unsigned arithmetic, so the most negative
    // frame has one too.
    uint64_t m = frame < 0 ? 0 - static_cast<uint64_t>(frame) : static_cast<uint64_t>(frame);
    uint64_t ff = m % rate, s = m / rate;
    uint64_t hh = s / 3600, mm = (s / 60) - 60 * hh, ss = s % 60;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64,
                  frame < 0 ? "-" : "", hh, mm, ss, ff);
    return buf;
}

bool parseTimecode(const std::string& text, double fps, int64_t currentFrame, int64_t& result) {
    std::string s;
    for (char c : text)
        if (!isBlank(c)) s += c;
    int64_t out = 0;
    if (!parseCompact(s, fps, currentFrame, out)) return false;
    result = out;
    return true;
}
