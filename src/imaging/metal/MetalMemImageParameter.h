#pragma once

#include "imaging/core/DeviceImageDescription.h"
#include "imaging/core/Parameter.h"
#include "imaging/metal/MetalMemoryPool.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

// An image whose pixels live in a pooled Metal buffer; the description is HostImageParameter's.
// hostBuffer holds the pixels while they still lie in host memory (an undecoded frame).
class MetalMemImageParameter : public Parameter, public DeviceImageDescription
{
public:
    MetalMemImageParameter() = default;
    explicit MetalMemImageParameter(std::string parameterName) : Parameter(std::move(parameterName)) {}

    boost::shared_ptr<Metal::MemoryPool::BUFFER> buffer;
    boost::shared_ptr<void> hostBuffer;
};

} // namespace ZarnImageProcessing
