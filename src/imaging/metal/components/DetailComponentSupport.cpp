/*
 * Prepares and encodes the Gaussian blurs behind the Metal detail effects. A caller asks for the
 * sample kind, derives a blur from its taps or radius, allocates the intermediate buffer and then
 * has the row and blend passes encoded on its own command buffer, which it commits itself.
 * Problems are logged here and come back as a null suffix or a null kernel. The caller has to test
 * for both before encoding, because the encoding helpers dereference the kernel.
 */
#include "imaging/metal/components/DetailComponentSupport.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/cpu/DetailSupport.h"
#include "imaging/metal/components/ColourComponentSupport.h"

namespace ZarnImageProcessing::metaldetail {

namespace {

// The most that kernel arguments take by value on Metal.
constexpr std::uint64_t kInlineBytes = 4096;

} // namespace

SampleKind sampleKind(PixelType type)
{
    SampleKind kind;
    kind.suffix = metalcolour::kernelSuffix(type, metalcolour::SuffixForm::Short);
    if (!kind.suffix)
        Logger::Instance().log(4, "Unsupported pixel type to image.");
    else
        kind.maximum = metalcolour::sampleMaximum(type);
    return kind;
}

std::uint64_t Blur::bytes() const
{
    // Zero without a kernel; otherwise four bytes a tap, so 13 taps make 52 bytes.
    return kernel ? static_cast<std::uint64_t>(kernel->count) * sizeof(float) : 0;
}

Blur gaussian(MetalComponent& component, int taps, float sigma, int radius, const char* failure)
{
    Blur blur;
    blur.kernel = detail::gaussKernel(component.context, taps, sigma);
    blur.radius = radius;
    if (!blur.kernel)
        Logger::Instance().log(1, "%s", failure);
    return blur;
}

RadiusBlur radiusBlur(MetalComponent& component, float radius, const MetalMemImageParameter& image,
                      const char* failure)
{
    RadiusBlur blur;
    const formulas::RadiusKernel size = formulas::radiusKernel(radius, image.width, image.height);
    if (size.limited)
        Logger::Instance().log(
            2, "=== USM Effect:Radius cannot exceed the minimum of half the width or height.");
    // The negated test also catches a sigma that is not a number. Callers look at passThrough
    // before the kernel, since this case and a failed kernel both leave the pointer null.
    if (size.taps < 3 || !(size.sigma > 0.0f)) {
        blur.passThrough = true;
        return blur;
    }
    // Only the base part is assigned, so passThrough stays false and a null kernel then means
    // failure.
    static_cast<Blur&>(blur) = gaussian(component, size.taps, size.sigma, size.radius(), failure);
    return blur;
}

Metal::Context::BufferRef intermediate(MetalComponent& component, const MetalMemImageParameter& image)
{
    // A 1920 by 1080 image takes 33,177,600 bytes.
    return component.allocateBuffer(image.width * image.height * 16, nullptr);
}

MetalComponent::KernelHelper& weights(MetalComponent& component, MetalComponent::KernelHelper& kernel,
                                      const Blur& blur)
{
    const std::uint64_t bytes = blur.bytes();
    // At four bytes a weight, 1024 taps still go inline and 1025 need a buffer. The kernel must
    // not be null here.
    if (bytes <= kInlineBytes)
        kernel.bytes(blur.kernel->taps.get(), bytes);
    else
        kernel.arg(component.allocateBuffer(bytes, blur.kernel->taps.get()));
    return kernel.threadgroupMemory(0, bytes);
}

void blurThenBlend(MetalComponent& component, const MTL::CommandBufferPtr& commands,
                   const MetalMemImageParameter& input, const Metal::Context::BufferRef& blurred,
                   const MetalMemImageParameter& result, const Blur& blur, const std::string& rowKernel,
                   std::initializer_list<float> rowValues, const std::string& blendKernel,
                   std::initializer_list<float> blendValues)
{
    const auto width = static_cast<std::int32_t>(input.width);
    const auto height = static_cast<std::int32_t>(input.height);
    MetalComponent::KernelHelper rows(component, commands, rowKernel);
    rows.arg(input.buffer).arg(blurred).arg(width).arg(height).arg(std::int32_t(blur.radius));
    for (const float value : rowValues)
        rows.arg(value);
    // The blend pass reads what this pass writes to blurred, so the rows have to be encoded first.
    weights(component, rows, blur).setGlobalSize(std::uint32_t(width), std::uint32_t(height)).enqueue();
    MetalComponent::KernelHelper blend(component, commands, blendKernel);
    blend.arg(input.buffer)
        .arg(blurred)
        .arg(result.buffer)
        .arg(width)
        .arg(height)
        .arg(std::int32_t(blur.radius));
    for (const float value : blendValues)
        blend.arg(value);
    weights(component, blend, blur).setGlobalSize(std::uint32_t(width), std::uint32_t(height)).enqueue();
}

bool passThrough(MetalComponent& component, const boost::shared_ptr<MetalMemImageParameter>& input)
{
    component.results.push_back(input);
    return true;
}

} // namespace ZarnImageProcessing::metaldetail
