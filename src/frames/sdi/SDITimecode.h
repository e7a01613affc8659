#pragma once
// A time code handed to an output device with every frame.
#include <cstdint>
#include <string>

namespace ZarnSDI {

struct SDITimecode
{
    SDITimecode() = default;
    SDITimecode(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t frames)
        : hours(hours), minutes(minutes), seconds(seconds), frames(frames)
    {
    }
    // Four numbers split by any single non-blank character ("01:02:03:04", "01;02;03;04"); reading stops
    // at the first item that is missing or not a number, and the fields not read stay 0.
    explicit SDITimecode(std::string const& text);

    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t frames = 0;

    friend bool operator==(SDITimecode const&, SDITimecode const&) = default;
};

} // namespace ZarnSDI
