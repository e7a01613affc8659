/*
 * Converts between frame counts and time-code text at a whole-number rate, without drop-frame
 * correction. Above 30 fps both directions count pairs at half the rate, and parsing returns the
 * pair's first frame whichever separators it meets.
 */
#include "k7q/Timecode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace k7q {

namespace {

// 23.976 gives 24 and 59.94 gives 60; a result of zero or less becomes 24, so callers never divide
// by zero.
int64_t roundedRate(double rate)
{
    const int64_t c = std::llround(rate);
    return c <= 0 ? 24 : c;
}

} // namespace

std::string timecodeText(int64_t frames, double rate)
{
    int64_t c = roundedRate(rate);
    bool doubleRate = false;
    int field = 0;
    if (c > 30) {
        doubleRate = true;
        field = (frames % 2 == 1) ? 1 : 0;
        frames /= 2;
        c /= 2;
    }
    if (frames >= c * 86400) {
        frames %= c * 86400;
    }
    const int64_t hours = frames / (c * 3600);
    const int64_t r1 = frames - hours * 3600 * c;
    const int64_t minutes = r1 / (c * 60);
    const int64_t r2 = r1 - minutes * 60 * c;
    const int64_t seconds = r2 / c;
    const int64_t ff = r2 - seconds * c;
    const char sep = doubleRate && field == 0 ? '.' : ':';
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld%c%02lld%c%02lld%c%02lld", (long long)hours, sep,
                  (long long)minutes, sep, (long long)seconds, sep, (long long)ff);
    return buf;
}

bool parseTimecode(const std::string& text, double rate, int64_t& frames)
{
    int parts[4];
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // Rejects missing digits, negatives and fields over two characters; "7" passes.
        if (end == p || v < 0 || end - p > 2) {
            return false;
        }
        parts[i] = int(v);
        p = end;
        if (i < 3) {
            if (*p != ':' && *p != ';' && *p != '.') {
                return false;
            }
            ++p;
        }
    }
    // Above 30 fps the text counts frame pairs.
    const int64_t rounded = roundedRate(rate);
    const int64_t c = rounded > 30 ? rounded / 2 : rounded;
    if (*p != '\0' || parts[0] > 23 || parts[1] > 59 || parts[2] > 59 || parts[3] >= c) {
        return false;
    }
    // Written only after every check, so a failed parse leaves `frames` untouched.
    frames = ((int64_t(parts[0]) * 60 + parts[1]) * 60 + parts[2]) * c + parts[3];
    if (rounded > 30) {
        frames *= 2;
    }
    return true;
}

} // namespace k7q
