#pragma once
// A frame a device keeps for sending later; it owns a copy of the caller's bytes, so the caller's
// buffer may be reused at once.
#include "frames/sdi/SDITimecode.h"

#include <cstdint>
#include <memory>

namespace ZarnSDI {

class SDIFrame
{
public:
    SDIFrame(uint32_t frameNumber, void const* bytes, uint32_t bufferSize, SDITimecode timecode);
    virtual ~SDIFrame();
    SDIFrame(SDIFrame const&) = delete;
    SDIFrame& operator=(SDIFrame const&) = delete;

    uint32_t frameNumber() const { return mFrameNumber; }
    uint8_t const* imageBuffer() const { return mImageBuffer.get(); }
    uint32_t bufferSize() const { return mBufferSize; }
    SDITimecode timecode() const { return mTimecode; }

private:
    uint32_t const mFrameNumber;
    std::unique_ptr<uint8_t[]> mImageBuffer;
    uint32_t const mBufferSize;
    SDITimecode const mTimecode;
};

} // namespace ZarnSDI
