/*
 * Copies the size and format fields of a host or device image onto a device image, through one
 * template for both overloads.
 */
#include "imaging/opencl/CLMemImageParameter.h"

#include "imaging/core/HostImageParameter.h"

namespace ZarnImageProcessing {

namespace {

// Host and device images carry the same description fields.
template <class Image> void copyDescription(CLMemImageParameter& to, const Image& from)
{
    // Name, buffer and hostData stay as they were; a caller that needs them sets them itself.
    to.width = from.width;
    to.height = from.height;
    to.stride = from.stride;
    to.numChannels = from.numChannels;
    to.bitDepth = from.bitDepth;
    to.pixelType = from.pixelType;
    to.pixelSize = from.pixelSize;
    to.bufferSize = from.bufferSize;
}

} // namespace

void CLMemImageParameter::describeAs(const HostImageParameter& host)
{
    copyDescription(*this, host);
}

void CLMemImageParameter::describeAs(const CLMemImageParameter& other)
{
    copyDescription(*this, other);
}

} // namespace ZarnImageProcessing
