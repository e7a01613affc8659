/*
 * Supplies the steps that CPU grading components share around their pixel loops: checking the
 * buffer, allocating the output and scratch memory, running the parts and publishing the result.
 * Memory comes from the context's pool through scratchBlock. Parts report failure through one
 * shared atomic flag, which runAndHandOn sets before the run and tests after it.
 */
#include "imaging/cpu/GradingSupport.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/cpu/OutputImage.h"

#include <algorithm>
#include <cstring>

namespace ZarnImageProcessing::grading {

boost::shared_ptr<HostImageParameter> makeOutputImage(Context* context, const HostImageParameter& input,
                                                      bool keepName, const char* component)
{
    auto output = OutputImage::describedLike(input, keepName ? input.name : std::string());
    // An input with a buffer size of zero still yields an image, just without a buffer; an empty
    // pointer is returned only when the allocation fails.
    if (input.bufferSize > 0) {
        output->buffer = scratchBlock(context, input.bufferSize);
        if (!output->buffer) {
            Logger::Instance().log(3, "=== %s: insufficient memory for the output image (%llu bytes)",
                                   component, static_cast<unsigned long long>(input.bufferSize));
            return {};
        }
    }
    return output;
}

bool imageFits(const HostImageParameter& image, std::uint64_t samplesPerPixel, const char* component)
{
    // A 1920 x 1080 image with three 16-bit samples needs 1920 * 1080 * 3 * 2 = 12441600 bytes.
    const std::uint64_t sampleBytes = image.pixelType == PixelType_BGR8 ? 1 : 2;
    const std::uint64_t limit = ~std::uint64_t(0) / 4;
    bool fits =
        image.width <= limit && image.height <= limit && samplesPerPixel >= 3 && samplesPerPixel <= 16;
    if (fits) {
        const unsigned __int128 bytes =
            static_cast<unsigned __int128>(image.width) * image.height * samplesPerPixel * sampleBytes;
        fits = bytes <= image.bufferSize;
    }
    if (!fits)
        Logger::Instance().log(3, "=== %s: image of %llux%llu does not fit its buffer of %llu bytes",
                               component, static_cast<unsigned long long>(image.width),
                               static_cast<unsigned long long>(image.height),
                               static_cast<unsigned long long>(image.bufferSize));
    return fits;
}

void keepUnwrittenSamples(const HostImageParameter& input, HostImageParameter& output)
{
    // This has to run before the pixel loops, since it copies over the whole output and would undo
    // their work.
    if (input.numChannels > 3 && input.buffer && output.buffer)
        std::memcpy(output.buffer.get(), input.buffer.get(), std::min(input.bufferSize, output.bufferSize));
}

boost::shared_ptr<void> scratchBlock(Context* context, std::uint64_t bytes)
{
    if (!context || !context->memoryPool || bytes == 0)
        return {};
    return context->memoryPool->getAuto(static_cast<unsigned long>(bytes), 16);
}

bool runAndHandOn(ImageProcessingComponent& component, std::atomic<bool>& success,
                  const boost::shared_ptr<HostImageParameter>& output)
{
    // Setting the flag after the start could erase a failure already recorded by a part.
    success = true;
    component.parallelProcess(0, true);
    // On failure the results list is left as it was.
    if (!success)
        return false;
    component.results.push_back(output);
    return true;
}

void failUnsupportedType(std::atomic<bool>& success)
{
    Logger::Instance().log(4, "Unsupported pixel type to image.");
    // Parts only ever store false here, so the order in which several fail does not matter.
    success = false;
}

} // namespace ZarnImageProcessing::grading
