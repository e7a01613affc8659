#pragma once
// RP188 (SMPTE 12M) time code in the three-word register form the card embeds in its output.
#include "platform/sdi/ntv2/NTV2Enums.h"

#include <cstdint>
#include <optional>
#include <string>

struct RP188_STRUCT
{
    uint32_t DBB = 0;  // low byte: the time-code format, so that the card can read the value back
    uint32_t Low = 0;  // frames and seconds in BCD, drop-frame and field flags
    uint32_t High = 0; // minutes and hours in BCD
};

class CRP188
{
public:
    CRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours, TimecodeFormat format);

    // False when the format names no rate or a field is out of range for it.
    bool GetRP188Reg(RP188_STRUCT& reg) const;

    // "hh:mm:ss:ff" (";" before the frames when drop-frame) of a register value; none when it holds no
    // valid time code.
    static std::optional<std::string> decode(RP188_STRUCT const& reg);

    static uint32_t framesPerSecond(TimecodeFormat format);
    static bool isDropFrame(TimecodeFormat format);

private:
    uint32_t mFrames;
    uint32_t mSeconds;
    uint32_t mMinutes;
    uint32_t mHours;
    TimecodeFormat mFormat;
};
