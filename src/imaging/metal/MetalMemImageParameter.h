#pragma once

#include "imaging/core/Parameter.h"
#include "imaging/core/PixelType.h"
#include "imaging/metal/MetalMemoryPool.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

// An image whose pixels live in a pooled Metal buffer; the description fields mirror HostImageParameter's.
// hostBuffer holds the pixels while they still lie in host memory (an undecoded frame).
class MetalMemImageParameter : public Parameter
{
public:
    MetalMemImageParameter() = default;
    explicit MetalMemImageParameter(std::string parameterName) : Parameter(std::move(parameterName)) {}

    boost::shared_ptr<Metal::MemoryPool::BUFFER> buffer;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t stride = 0;
    std::uint64_t numChannels = 0;
    std::uint64_t bitDepth = 0;
    PixelType pixelType = PixelType(0);
    std::uint64_t pixelSize = 0;
    std::uint64_t bufferSize = 0;
    boost::shared_ptr<void> hostBuffer;
};

} // namespace ZarnImageProcessing
