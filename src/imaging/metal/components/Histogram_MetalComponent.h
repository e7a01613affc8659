#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// 256 bins per channel (R, G, B) of a frame, counted on the Metal device in chunks of 256 pixels and
// gathered into one 3072-byte result, "Histogram", which goes back to host memory.
class Histogram_MetalComponent : public MetalComponent
{
public:
    Histogram_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string classId() override { return "com.zarn.Histogram_MetalComponent"; }
    std::string friendlyName() override { return "Histogram Metal"; }
    std::string details() override { return ""; }
    using MetalComponent::setup;
    void setup(bool copyResultsToHost);
    bool processMetal() override;

    // "422P", the CPU histogram's type, so that its readers take either.
    static constexpr PixelType kHistogramType = PixelType(fourCC("422P"));
    static constexpr std::uint64_t kResultBytes = 768 * sizeof(std::uint32_t);
    static constexpr std::uint32_t kChunkPixels = 256;
};

} // namespace ZarnImageProcessing
