#pragma once

#include <cstdint>

// What a frame request tells the timeline about the export it serves: the encoder kind picks the node that
// compresses the frame. The encoders derive their contexts from it.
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
