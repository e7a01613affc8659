#pragma once

// Stand-in until the Metal runtime is merged: an image parameter whose pixels live in a pooled Metal
// buffer, with the fields of the host image parameter.

#include "imaging/core/Parameter.h"
#include "imaging/metal/MemoryPool.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace ZarnImageProcessing {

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
    std::uint32_t pixelType = 0;
    std::uint64_t pixelSize = 0;
    std::uint64_t bufferSize = 0;
    boost::shared_ptr<void> hostBuffer;
};

} // namespace ZarnImageProcessing
