#pragma once

#include "imaging/core/ColorSpace.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

namespace OpenCL {
// The pooled OpenCL buffer; the OpenCL module names it OCLMemoryPool::BUFFER.
class OCLBuffer;
} // namespace OpenCL

namespace Effect {

using OCLBufferRef = boost::shared_ptr<OpenCL::OCLBuffer>;

// Buffers, geometry, colour spaces and crop window of the image an effect works on. A sample sits at
// (x + y * width) * pixel stride + channel * channel stride. A negative list index means the centre
// element (count / 2).
class ImageBufferSettings
{
public:
    ImageBufferSettings();

    // A window inside the clip frame, brought to source pixels; an invalid window becomes the whole
    // source and gives false.
    bool setCropWindow(int x, int y, int width, int height);

    void setSrcOCLBuffer(const OCLBufferRef& buffer, int index);
    OCLBufferRef srcOCLBuffer(int index) const;
    void setSrcOCLBuffers(const std::vector<OCLBufferRef>& buffers);
    const std::vector<OCLBufferRef>& srcOCLBuffers() const { return srcOCLBufferList; }
    void setDstOCLBuffer(const OCLBufferRef& buffer, int index);
    OCLBufferRef dstOCLBuffer(int index) const;
    void setDstOCLBuffers(const std::vector<OCLBufferRef>& buffers);
    const std::vector<OCLBufferRef>& dstOCLBuffers() const { return dstOCLBufferList; }
    // Same buffer object on both sides; false when either list is empty or the index is outside it.
    bool isOCLSrcEqualDst(int index) const;

    // The host buffer at the index (negative: the centre one); null for an empty list or a bad index.
    void* srcBuffer(int index = -1) const;
    void* dstBuffer(int index = -1) const;

    void displayValues() const;

    std::vector<void*> srcBuffers;
    std::vector<void*> dstBuffers;
    std::vector<OCLBufferRef> srcOCLBufferList;
    std::vector<OCLBufferRef> dstOCLBufferList;
    std::int32_t srcWidth = 0;
    std::int32_t srcHeight = 0;
    std::int32_t dstWidth = 0;
    std::int32_t dstHeight = 0;
    std::int32_t srcChannels = 0;
    std::int32_t dstChannels = 0;
    std::int32_t srcChannelStride = 0;
    std::int32_t dstChannelStride = 0;
    std::int32_t srcPixelStride = 0;
    std::int32_t dstPixelStride = 0;
    pixel::ColorSpace srcColorSpace{pixel::ColorSpaceGamut::SRGB, pixel::ColorSpaceGamma::SRGB};
    pixel::ColorSpace dstColorSpace{pixel::ColorSpaceGamut::SRGB, pixel::ColorSpaceGamma::SRGB};
    std::uint32_t conversionCode = 0;
    std::int32_t clipSourceWidth = 0;
    std::int32_t clipSourceHeight = 0;
    std::int32_t cropX = 0;
    std::int32_t cropY = 0;
    std::int32_t cropWidth = 0;
    std::int32_t cropHeight = 0;
};

} // namespace Effect
