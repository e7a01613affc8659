// What the encoder nodes share: the image they compress (the first host image among their inputs, none when
// that one holds no pixels) and the one-channel description of the compressed frame they hand on.
#pragma once

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/Parameter.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

namespace ZarnImageProcessing {

inline boost::shared_ptr<HostImageParameter> encoderInput(std::vector<ParameterSet> const& sets)
{
    for (auto const& set : sets)
        for (auto const& parameter : set)
            if (auto image = boost::dynamic_pointer_cast<HostImageParameter>(parameter))
                return image->buffer ? image : nullptr;
    return nullptr;
}

inline void describeCompressedFrame(HostImageParameter& output, HostImageParameter const& input,
                                    std::uint32_t pixelType, std::uint64_t size)
{
    output.width = input.width;
    output.height = input.height;
    output.stride = 1;
    output.numChannels = 1;
    output.bitDepth = 8;
    output.pixelType = PixelType(pixelType);
    output.pixelSize = 4;
    output.bufferSize = size;
}

} // namespace ZarnImageProcessing
