/*
 * Stamps and checks the header in front of a raw mosaic, and describes an accepted buffer without
 * copying its samples.
 */
#include "k7q/RawHandoff.h"

#include <cstring>

namespace k7q {

void RawHandoff::writeHeader(void* buffer, const RawHandoffHeader& h)
{
    // The struct covers 80 of the 4096 bytes, so the rest is cleared here.
    std::memset(buffer, 0, kHeaderSize);
    RawHandoffHeader copy = h;
    copy.magic = kMagic;
    std::memcpy(buffer, &copy, sizeof copy);
}

bool RawHandoff::read(const void* buffer, uint64_t size, RawHandoffHeader& h, MosaicView& mosaic,
                      SensorModel& sensor)
{
    if (!buffer || size < kHeaderSize)
        return false;
    std::memcpy(&h, buffer, sizeof h);
    // Bounding both sides first keeps sizeFor at most 2^33 plus the header, far from 64-bit
    // overflow.
    if (h.magic != kMagic || h.version != 1 || h.width == 0 || h.height == 0 || h.width > 65536 ||
        h.height > 65536 || h.cfa > 4 || size < sizeFor(h.width, h.height))
        return false;
    // Points into `buffer`, which must outlive the view.
    mosaic.samples = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(buffer) + kHeaderSize);
    mosaic.width = int(h.width);
    mosaic.height = int(h.height);
    mosaic.stride = h.width;
    mosaic.cfa = Cfa(h.cfa);
    mosaic.black = h.black;
    mosaic.white = h.white;
    sensor.response = {h.response[0], h.response[1], h.response[2]};
    sensor.saturationLinear = h.saturationLinear;
    sensor.isoCalibration = h.isoCalibration;
    return true;
}

} // namespace k7q
