/*
 * Supplies the default input bookkeeping of a graph component and the pixel-type tables. Parameter
 * sets arrive through addParameters, which counts them; isReady compares that count with the
 * required one, and clearParameters takes the sets and their count away again. Results are kept
 * apart from the inputs and have their own clearing call. None of these methods takes a lock.
 */
#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// The same context goes to the job base and into this class as a plain pointer, which is not
// deleted here.
ImageProcessingComponent::ImageProcessingComponent(Context* processingContext)
    : SubTaskJob(processingContext), context(processingContext)
{
}

ImageProcessingComponent::~ImageProcessingComponent()
{
    // Called non-virtually on purpose: a derived part is already gone here.
    ImageProcessingComponent::clearParameters();
    ImageProcessingComponent::clearResults();
}

bool ImageProcessingComponent::isReady()
{
    // Counts sets, not single parameters. With requiredInputs left at 0 the component is ready
    // without any input.
    return receivedInputs >= requiredInputs;
}

bool ImageProcessingComponent::process(const ResourceList&, ResourceList&)
{
    // The base version ignores both resource lists. The call is virtual, so a derived class that
    // needs no resources can override only the version without arguments.
    return process();
}

bool ImageProcessingComponent::process()
{
    clearParameters();
    return isReady();
}

void ImageProcessingComponent::addParameters(ParameterSet set)
{
    // A set counts as one input however many parameters it holds, even when it is empty.
    parameterSets.push_back(std::move(set));
    ++receivedInputs;
}

void ImageProcessingComponent::addParameter(boost::shared_ptr<Parameter> parameter)
{
    // Wraps the parameter in a set of its own, so two calls count as two inputs, while one set of
    // two counts as one.
    addParameters(ParameterSet{std::move(parameter)});
}

void ImageProcessingComponent::clearParameters()
{
    // Takes back one count for each stored set. The counter is unsigned and public, so the check
    // keeps it from wrapping below zero if it was changed elsewhere.
    for (auto& set : parameterSets) {
        set.clear();
        if (receivedInputs > 0)
            --receivedInputs;
    }
    parameterSets.clear();
}

void ImageProcessingComponent::clearResults()
{
    // Drops only this component's references; a result lives on while someone else still holds it.
    results.clear();
}

boost::shared_ptr<Resource> ImageProcessingComponent::getResource(const ResourceList& list,
                                                                  const std::string& resourceName) const
{
    // Null entries are skipped and the first match wins; without a match the caller gets an empty
    // pointer.
    for (const auto& resource : list)
        if (resource && resource->name() == resourceName)
            return resource;
    return boost::shared_ptr<Resource>();
}

namespace {

struct PixelLayout
{
    PixelType type;
    std::size_t channels;
    std::size_t bitsPerChannel;
    // Stored apart because it need not be channels times bits: DP0B has 3 x 10 = 30 bits of colour
    // but takes 32.
    std::size_t bitsPerPixel;
    bool planar;
};

// RW6P, RW2B and RW6B have no described layout and are left out on purpose.
constexpr PixelLayout kLayouts[] = {
    {PixelType_RB6P, 3, 16, 48, true},  {PixelType_RB6I, 3, 16, 48, false},
    {PixelType_BRA8, 4, 8, 32, false},  {PixelType_BRAF, 4, 32, 128, false},
    {PixelType_DP0B, 3, 10, 32, false}, {PixelType_BR12, 3, 12, 36, false},
    {PixelType_BGR8, 3, 8, 24, false},  {PixelType_RBHF, 3, 16, 48, false},
    {PixelType_RBHA, 3, 16, 48, false}, {PixelType_RGBA, 4, 16, 64, false},
    {PixelType_ARGB, 4, 16, 64, false}, {PixelType_r210, 3, 10, 32, false},
    {PixelType_RGBF, 3, 32, 96, false}, {PixelType_4446, 3, 16, 48, false},
    {PixelType_4447, 3, 16, 48, true},  {PixelType_v210, 3, 10, 30, false},
    {PixelType_4448, 3, 8, 24, false},  {PixelType_4449, 3, 8, 24, true},
    {PixelType_420P, 3, 8, 24, true},   {PixelType_422I, 3, 8, 24, false},
    {PixelType_BGRA, 3, 8, 24, false},
};

} // namespace

bool ImageProcessingComponent::PixelTypeInfo(PixelType type, std::size_t& channels,
                                             std::size_t& bitsPerChannel, std::size_t& bitsPerPixel,
                                             bool& planar)
{
    // Reset even for an unknown type, whereas the other three outputs then keep the caller's
    // values; check the return value before using them.
    planar = false;
    for (const auto& layout : kLayouts) {
        if (layout.type == type) {
            channels = layout.channels;
            bitsPerChannel = layout.bitsPerChannel;
            bitsPerPixel = layout.bitsPerPixel;
            planar = layout.planar;
            return true;
        }
    }
    return false;
}

std::vector<PixelType> ImageProcessingComponent::AllPixelTypes()
{
    // Includes RW6P, RW2B and RW6B, for which PixelTypeInfo returns false.
    return {PixelType_RB6P, PixelType_RB6I, PixelType_BRA8, PixelType_BRAF, PixelType_DP0B, PixelType_BR12,
            PixelType_BGR8, PixelType_RBHF, PixelType_RBHA, PixelType_RW6P, PixelType_RW2B, PixelType_RW6B,
            PixelType_RGBA, PixelType_ARGB, PixelType_r210, PixelType_RGBF, PixelType_4446, PixelType_4447,
            PixelType_v210, PixelType_4448, PixelType_4449, PixelType_420P, PixelType_422I};
}

std::vector<PixelType> ImageProcessingComponent::OutputPixelTypes()
{
    // The full list without BRAF, RW6P, RW2B and RW6B, so PixelTypeInfo knows a layout for each
    // type here.
    return {PixelType_RB6P, PixelType_RB6I, PixelType_BRA8, PixelType_DP0B, PixelType_BR12,
            PixelType_BGR8, PixelType_RBHF, PixelType_RBHA, PixelType_RGBA, PixelType_ARGB,
            PixelType_r210, PixelType_RGBF, PixelType_4446, PixelType_4447, PixelType_v210,
            PixelType_4448, PixelType_4449, PixelType_420P, PixelType_422I};
}

std::vector<PixelType> ImageProcessingComponent::ProcessingPixelTypes()
{
    // All four are interleaved with three channels, of 8 bits for BGR8 and 16 bits for the others.
    return {PixelType_BGR8, PixelType_RB6I, PixelType_RBHF, PixelType_RBHA};
}

std::vector<PixelType> ImageProcessingComponent::NativeDemosaicPixelTypes()
{
    return ProcessingPixelTypes();
}

} // namespace ZarnImageProcessing
