/*
 * Counts a frame in two passes on one command buffer: the first fills a separate block of counters
 * for each chunk of pixels, the second sums the blocks into the result. The separate blocks keep
 * chunks from writing to the same counters.
 */
#include "imaging/metal/components/Histogram_MetalComponent.h"

#include <boost/make_shared.hpp>

namespace ZarnImageProcessing {

Histogram_MetalComponent::Histogram_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void Histogram_MetalComponent::setup(bool copyResultsToHost)
{
    MetalComponent::setup(copyResultsToHost, kHistogramType);
    // The frame cache reads the counts from a host parameter named "Histogram": the read-back copies the
    // result there byte for byte (same pixel type).
    convertResults = copyResultsToHost;
}

bool Histogram_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    auto result = boost::make_shared<MetalMemImageParameter>("Histogram");
    result->pixelType = kHistogramType;
    result->bufferSize = kResultBytes;
    result->buffer = allocateBuffer(kResultBytes, nullptr);

    // Types other than these two keep the plain kernel name, without a suffix.
    std::string kernel = "histogram_2_kernel";
    if (input->pixelType == PixelType_BGR8)
        kernel += "_uchar";
    else if (input->pixelType == PixelType_RB6I)
        kernel += "_ushort";
    const auto pixels = static_cast<std::int32_t>(input->width * input->height);
    // Rounds up so that a partial last chunk is counted: 1000 pixels give 4 chunks, the last with
    // 232 pixels.
    const auto chunks = static_cast<std::uint32_t>((std::uint64_t(pixels) + kChunkPixels - 1) / kChunkPixels);
    // At least one block, so that an empty frame still gathers zeros.
    Metal::Context::BufferRef partial =
        allocateBuffer(std::max<std::uint64_t>(chunks, 1) * kResultBytes, nullptr);

    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Histogram"));
    // The block count here must match the size of the partial buffer, 3072 bytes a block.
    KernelHelper(*this, commands.get(), kernel)
        .arg(input->buffer)
        .arg(partial)
        .arg(pixels)
        .setGlobalSize(std::max<std::uint32_t>(chunks, 1))
        .setLocalSize(256)
        .enqueue();
    // Encoded second because it reads the partial counts. Three times 256 matches the result's 768
    // counters.
    KernelHelper(*this, commands.get(), "histogram_2_gather_kernel")
        .arg(partial)
        .arg(result->buffer)
        .arg(pixels)
        .setGlobalSize(3)
        .setLocalSize(256)
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
