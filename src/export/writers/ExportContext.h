#pragma once

#include <cstdint>

// Stand-in until the frame exporters are built: what a frame request tells the timeline about the export it
// serves. Only the encoder kind is read there.
class ExportContext
{
public:
    enum EncoderKind : std::int32_t
    {
        ProRes = 0,
        DNx = 1,
        NoEncoder = -1
    };

    virtual ~ExportContext() = default;

    EncoderKind encoderKind = NoEncoder;
};
