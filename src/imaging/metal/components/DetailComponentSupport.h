#pragma once

#include "imaging/metal/MetalComponent.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace ZarnImageProcessing {
struct Gauss1DKernelNormalized;
} // namespace ZarnImageProcessing

// What the Metal blur components (clarity, high pass, skin, unsharp mask) share.
namespace ZarnImageProcessing::metaldetail {

// The kernel suffix ("_uchar", "_ushort", "_half") and the largest sample value of a detail input; a null
// suffix, after the level-4 message, for a type without kernels.
struct SampleKind
{
    const char* suffix = nullptr;
    float maximum = 0.0f;
};
SampleKind sampleKind(PixelType type);

// The Gaussian weights and the intermediate buffer of one blur, or an empty kernel after the component's
// level-1 message.
struct Blur
{
    boost::shared_ptr<Gauss1DKernelNormalized> kernel;
    int radius = 0;
    std::uint64_t bytes() const;
};
Blur gaussian(MetalComponent& component, int taps, float sigma, int radius, const char* failure);

// The blur of a radius (high pass, unsharp mask), limited to the image with the level-2 message; an empty
// kernel with `passThrough` set where fewer than three taps fit or the blur has no width.
struct RadiusBlur : Blur
{
    bool passThrough = false;
};
RadiusBlur radiusBlur(MetalComponent& component, float radius, const MetalMemImageParameter& image,
                      const char* failure);

// Four floats per pixel.
Metal::Context::BufferRef intermediate(MetalComponent& component, const MetalMemImageParameter& image);

// The weights by value (in a buffer past the platform's inline limit) and their threadgroup memory.
MetalComponent::KernelHelper& weights(MetalComponent& component, MetalComponent::KernelHelper& kernel,
                                      const Blur& blur);

// The two passes clarity, high pass and unsharp mask share, encoded on `commands`: the row blur of the
// input into `blurred` (input, intermediate, width, height, radius, then `rowValues`), then the column pass
// that blurs `blurred` and blends it with the input into `result` (input, intermediate, result, width,
// height, radius, then `blendValues`); both take the weights and run over the whole image.
void blurThenBlend(MetalComponent& component, const MTL::CommandBufferPtr& commands,
                   const MetalMemImageParameter& input, const Metal::Context::BufferRef& blurred,
                   const MetalMemImageParameter& result, const Blur& blur, const std::string& rowKernel,
                   std::initializer_list<float> rowValues, const std::string& blendKernel,
                   std::initializer_list<float> blendValues);

// Hands the input on as the result, for a blur too narrow to change anything.
bool passThrough(MetalComponent& component, const boost::shared_ptr<MetalMemImageParameter>& input);

} // namespace ZarnImageProcessing::metaldetail
