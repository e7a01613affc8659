/*
 * Packs a time of day into RP188 register words and turns such words back into text. GetRP188Reg
 * checks the fields against the format's rate before it packs them, and decode checks them again
 * after unpacking. The format travels in DBB, because without the rate decode could not tell frame
 * numbers from frame-pair numbers.
 */
#include "platform/sdi/ntv2/CRP188.h"

#include <cstdio>

namespace {

constexpr uint32_t kDropFrameBit = 1u << 10;
// Above 30 fps the frame field counts frame pairs; this flag marks the second frame of the pair.
constexpr uint32_t kSecondFieldBit = 1u << 27;

// Puts the two decimal digits of a value at separate bit positions: 17 seconds with shifts 16 and
// 24 become 0x01070000. The value must be below 100.
uint32_t bcd(uint32_t value, int unitsShift, int tensShift)
{
    return (value % 10) << unitsShift | (value / 10) << tensShift;
}

// The tens mask keeps out the flags above the digit: bit 10 sits over the frame tens, bit 27 over
// the seconds tens.
uint32_t fromBcd(uint32_t word, int unitsShift, int tensShift, uint32_t tensMask)
{
    return (word >> unitsShift & 0xF) + 10 * (word >> tensShift & tensMask);
}

} // namespace

CRP188::CRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours, TimecodeFormat format)
    : mFrames(frames), mSeconds(seconds), mMinutes(minutes), mHours(hours), mFormat(format)
{
}

// Zero means no rate; it also answers values outside the enumeration, which decode may cast from
// the register's low byte.
uint32_t CRP188::framesPerSecond(TimecodeFormat format)
{
    switch (format) {
    case TimecodeFormat24fps:
        return 24;
    case TimecodeFormat25fps:
        return 25;
    case TimecodeFormat30fps:
    case TimecodeFormat30fpsDF:
        return 30;
    case TimecodeFormat48fps:
        return 48;
    case TimecodeFormat50fps:
        return 50;
    case TimecodeFormat60fps:
    case TimecodeFormat60fpsDF:
        return 60;
    case TimecodeFormatUnknown:
        break;
    }
    return 0;
}

bool CRP188::isDropFrame(TimecodeFormat format)
{
    return format == TimecodeFormat30fpsDF || format == TimecodeFormat60fpsDF;
}

bool CRP188::GetRP188Reg(RP188_STRUCT& reg) const
{
    uint32_t const fps = framesPerSecond(mFormat);
    // All checks come before the first write, so a refused time code leaves the caller's register
    // as it was.
    if (fps == 0 || mFrames >= fps || mSeconds >= 60 || mMinutes >= 60 || mHours >= 24) {
        return false;
    }
    bool const pairs = fps > 30;
    // Two bits hold frame tens up to 3, so 50 fps frame 47 is stored as pair 23 plus the
    // second-frame flag, and decode rebuilds 23 * 2 + 1.
    uint32_t const frameField = pairs ? mFrames / 2 : mFrames;
    reg.DBB = static_cast<uint32_t>(mFormat);
    reg.Low = bcd(frameField, 0, 8) | bcd(mSeconds, 16, 24);
    if (isDropFrame(mFormat)) {
        reg.Low |= kDropFrameBit;
    }
    if (pairs && mFrames % 2 == 1) {
        reg.Low |= kSecondFieldBit;
    }
    reg.High = bcd(mMinutes, 0, 8) | bcd(mHours, 16, 24);
    return true;
}

std::optional<std::string> CRP188::decode(RP188_STRUCT const& reg)
{
    auto const format = static_cast<TimecodeFormat>(reg.DBB & 0xFF);
    uint32_t const fps = framesPerSecond(format);
    if (fps == 0) {
        return std::nullopt;
    }
    uint32_t frames = fromBcd(reg.Low, 0, 8, 0x3);
    if (fps > 30) {
        frames = frames * 2 + ((reg.Low & kSecondFieldBit) ? 1 : 0);
    }
    uint32_t const seconds = fromBcd(reg.Low, 16, 24, 0x7);
    uint32_t const minutes = fromBcd(reg.High, 0, 8, 0x7);
    uint32_t const hours = fromBcd(reg.High, 16, 24, 0x3);
    // This check also limits each field to two digits, so the text takes 11 characters and fits
    // the buffer.
    if (frames >= fps || seconds >= 60 || minutes >= 60 || hours >= 24) {
        return std::nullopt;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", hours, minutes, seconds,
                  (reg.Low & kDropFrameBit) ? ';' : ':', frames);
    return std::string(text);
}
