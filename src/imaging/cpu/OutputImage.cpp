/*
 * Sizes image buffers and builds output images for the CPU components. create() starts from
 * describedLike() and then attaches a pool block, while holdsPixels() uses packedBytes() to check
 * an existing image. Sizes count packed rows, so stride takes no part in them.
 */
#include "imaging/cpu/OutputImage.h"

#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/ImageProcCS.h"

#include <boost/make_shared.hpp>
#include <limits>

namespace ZarnImageProcessing::OutputImage {

bool packedBytes(const HostImageParameter& image, std::uint64_t& bytes)
{
    // The first product lands in bytes and feeds the second; bytes is meaningful only when this
    // returns true.
    return !__builtin_mul_overflow(image.width, image.height, &bytes) &&
           !__builtin_mul_overflow(bytes, image.pixelSize, &bytes);
}

bool holdsPixels(const HostImageParameter& image)
{
    std::uint64_t bytes = 0;
    return image.buffer && packedBytes(image, bytes) && (image.bufferSize == 0 || image.bufferSize >= bytes);
}

boost::shared_ptr<HostImageParameter> describedLike(const HostImageParameter& like, const std::string& name)
{
    auto image = boost::make_shared<HostImageParameter>(name);
    image->width = like.width;
    image->height = like.height;
    image->stride = like.stride;
    image->numChannels = like.numChannels;
    image->bitDepth = like.bitDepth;
    image->pixelType = like.pixelType;
    image->pixelSize = like.pixelSize;
    image->bufferSize = like.bufferSize;
    return image;
}

boost::shared_ptr<HostImageParameter> create(ImageProcessingComponent& component,
                                             const HostImageParameter& like, const std::string& name,
                                             std::uint64_t bytes)
{
    auto image = describedLike(like, name);
    if (component.context && component.context->memoryPool && bytes > 0 &&
        bytes <= std::numeric_limits<unsigned long>::max())
        image->buffer = component.context->memoryPool->getAuto(bytes, 16);
    // A missing context or pool and a request for 0 bytes end here too.
    if (!image->buffer) {
        component.setStatusMajor(ImageProcCS_OutOfMemory);
        return {};
    }
    // bufferSize still holds the value from `like`; a caller that asked for another size must set
    // it, as Pad_Component does.
    return image;
}

} // namespace ZarnImageProcessing::OutputImage
