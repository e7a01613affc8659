#pragma once

#include "imaging/core/Parameter.h"
#include "imaging/core/PixelType.h"
#include "imaging/opencl/OCLMemoryPool.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

class HostImageParameter;

// An image whose pixels live in a device buffer; the description fields mirror HostImageParameter's.
class CLMemImageParameter : public Parameter
{
public:
    CLMemImageParameter() = default;
    explicit CLMemImageParameter(std::string parameterName) : Parameter(std::move(parameterName)) {}
    ~CLMemImageParameter() override
    {
        hostData.reset();
        buffer.reset();
    }

    // Takes the name and description of a host image; hostData keeps its pixels alive.
    void describeAs(const HostImageParameter& host);
    // Takes the description (not the buffer) of another device image.
    void describeAs(const CLMemImageParameter& other);

    boost::shared_ptr<OpenCL::OCLMemoryPool::BUFFER> buffer;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t stride = 0;
    std::uint64_t numChannels = 0;
    std::uint64_t bitDepth = 0;
    PixelType pixelType = PixelType(0);
    std::uint64_t pixelSize = 0;
    std::uint64_t bufferSize = 0;
    boost::shared_ptr<void> hostData;
};

} // namespace ZarnImageProcessing
