#pragma once

#include <atomic>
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

    // The export was stopped: an encoder gives up the frames it has not finished, so that the stop does not
    // wait for every frame already on its way.
    void stop() { mStopped.store(true); }
    bool isStopped() const { return mStopped.load(); }

    EncoderKind encoderKind = NoEncoder;

private:
    std::atomic<bool> mStopped{false};
};
