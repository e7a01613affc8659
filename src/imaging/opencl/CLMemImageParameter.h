#pragma once

#include "imaging/core/DeviceImageDescription.h"
#include "imaging/core/Parameter.h"
#include "imaging/opencl/OCLMemoryPool.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

class HostImageParameter;

// An image whose pixels live in a device buffer; the description is HostImageParameter's.
class CLMemImageParameter : public Parameter, public DeviceImageDescription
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
    boost::shared_ptr<void> hostData;
};

} // namespace ZarnImageProcessing
