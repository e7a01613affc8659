/*
 * Prepares the overlay's memory and routes a finished overlay to the compositor for the frame's
 * layout.
 */
#include "imaging/cpu/blit/OverlayBlend.h"

#include "imaging/cpu/blit/BlitRaster.h"

#include <algorithm>

namespace Blit {

unsigned short* clearedOverlay(std::vector<unsigned short>& store, const BlitSize& size)
{
    const std::size_t samples =
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4;
    // Clearing matters because zero alpha leaves frame pixels unchanged, while old samples would
    // show through. The store keeps ownership; the returned pointer holds until the vector
    // reallocates or is destroyed.
    if (store.size() != samples)
        store.assign(samples, 0);
    else
        std::fill(store.begin(), store.end(), 0);
    return store.data();
}

BlitStatus blendOverlay(const unsigned short* overlay, const BlitSize& size, const BlitPoint& position,
                        void* frame, BlitPixelType layout, unsigned long frameWidth,
                        unsigned long frameHeight)
{
    // The layout decides how the untyped frame pointer is read, so it must match the real buffer.
    // An unlisted value writes nothing.
    switch (layout) {
    case BGRA8:
        bitBlipARGB16toBGRA8(overlay, size, position, static_cast<unsigned char*>(frame), frameWidth,
                             frameHeight);
        return Success;
    case RGB16:
        bitBlipARGB16toRGB16(overlay, size, position, static_cast<unsigned short*>(frame), frameWidth,
                             frameHeight);
        return Success;
    case HALF:
        bitBlipARGB16toHALF(overlay, size, position, static_cast<unsigned short*>(frame), frameWidth,
                            frameHeight);
        return Success;
    }
    return InvalidPixelType;
}

} // namespace Blit
