/*
 * Allocates bufferSize bytes and fills them from the caller; with null bytes the buffer exists but
 * its contents are indeterminate.
 */
#include "frames/sdi/SDIFrame.h"

#include <cstring>

namespace ZarnSDI {

SDIFrame::SDIFrame(uint32_t frameNumber, void const* bytes, uint32_t bufferSize, SDITimecode timecode)
    : mFrameNumber(frameNumber), mImageBuffer(new uint8_t[bufferSize]), mBufferSize(bufferSize),
      mTimecode(timecode)
{
    if (bytes && bufferSize > 0) {
        std::memcpy(mImageBuffer.get(), bytes, bufferSize);
    }
}

SDIFrame::~SDIFrame() = default;

} // namespace ZarnSDI
