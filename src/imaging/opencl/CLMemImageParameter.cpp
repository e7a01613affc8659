#include "imaging/opencl/CLMemImageParameter.h"

#include "imaging/core/HostImageParameter.h"

namespace ZarnImageProcessing {

void CLMemImageParameter::describeAs(const HostImageParameter& host)
{
    width = host.width;
    height = host.height;
    stride = host.stride;
    numChannels = host.numChannels;
    bitDepth = host.bitDepth;
    pixelType = host.pixelType;
    pixelSize = host.pixelSize;
    bufferSize = host.bufferSize;
}

void CLMemImageParameter::describeAs(const CLMemImageParameter& other)
{
    width = other.width;
    height = other.height;
    stride = other.stride;
    numChannels = other.numChannels;
    bitDepth = other.bitDepth;
    pixelType = other.pixelType;
    pixelSize = other.pixelSize;
    bufferSize = other.bufferSize;
}

} // namespace ZarnImageProcessing
