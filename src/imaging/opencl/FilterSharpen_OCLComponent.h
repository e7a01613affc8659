#pragma once

#include "imaging/opencl/OpenCLComponent.h"

#include <cstdint>
#include <string>

namespace Effect {
class Caches;
} // namespace Effect

namespace OpenCL {
class CLStore;
} // namespace OpenCL

namespace ZarnImageProcessing {

enum FilterSharpenType : std::int32_t
{
    Average = 0,
    Binomial = 1
};

// The sharpen filter on the device: a separable average or binomial blur, and the frame overlaid with its
// detail layer (frame minus blur, about mid grey); vertical strips with generated row and column passes.
class FilterSharpen_OCLComponent : public OpenCLComponent
{
public:
    FilterSharpen_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Filter Sharpen OpenCL"; }
    std::string details() override;
    using OpenCLComponent::setup;
    void setup(Effect::Caches* caches, std::uint32_t colorConversion, bool copyResultsToHost,
               PixelType pixelType, FilterSharpenType filterType, float radius, float amount);
    bool processOpenCL() override;

    // The mask width of a radius for a width × height frame: 2⌊radius + ½⌋ + 1, at least 3, limited to the
    // largest odd width that fits the smaller side (`limited` then set). Below 3 the frame is too small.
    static int maskWidth(float radius, std::uint64_t width, std::uint64_t height, bool& limited);
    // The column pass (blur and blend) for a mask width: built in for unroll 0, else generated once.
    static std::string FilterSharpen_kernel_name(OpenCL::CLStore& store, int unroll, int width,
                                                 const float* mask);

    Effect::Caches* caches = nullptr;
    std::uint32_t colorConversion = 0;
    FilterSharpenType filterType = Average;
    float radius = 0.0f;
    float amount = 0.0f;
};

} // namespace ZarnImageProcessing
