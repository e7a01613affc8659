#pragma once

#include "imaging/core/Parameter.h"
#include "imaging/core/PixelType.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

// A host image handed between components: pixel memory and its geometry. Made empty, filled in by the
// component that produces it.
class HostImageParameter : public Parameter
{
public:
    HostImageParameter() = default;
    explicit HostImageParameter(std::string parameterName) : Parameter(std::move(parameterName)) {}

    std::string about() const;

    boost::shared_ptr<void> buffer;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t stride = 0;
    std::uint64_t numChannels = 0;
    std::uint64_t bitDepth = 0;
    PixelType pixelType = PixelType(0);
    std::uint64_t pixelSize = 0;
    std::uint64_t bufferSize = 0;
};

} // namespace ZarnImageProcessing
