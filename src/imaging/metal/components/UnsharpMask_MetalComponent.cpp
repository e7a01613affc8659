/*
 * Sharpens a frame by blurring it and blending each sample with its blurred value. setup stores
 * the three settings; processMetal turns the radius into a blur, the amount into a strength and
 * the threshold into a level on the sample type's scale. A row pass fills a float intermediate,
 * and a column pass finishes the blur and blends it with the source in one step.
 */
#include "imaging/metal/components/UnsharpMask_MetalComponent.h"

#include "imaging/cpu/DetailFormulas.h"
#include "imaging/metal/components/DetailComponentSupport.h"

#include <sstream>

namespace ZarnImageProcessing {

UnsharpMask_MetalComponent::UnsharpMask_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void UnsharpMask_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType, float amount,
                                       float radius, float threshold)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_amount = amount;
    m_radius = radius;
    m_threshold = threshold;
}

std::string UnsharpMask_MetalComponent::details()
{
    std::ostringstream text;
    text << m_amount << ',' << m_radius << ',' << m_threshold;
    return text.str();
}

bool UnsharpMask_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    const metaldetail::SampleKind kind = metaldetail::sampleKind(input->pixelType);
    if (!kind.suffix)
        return false;
    const metaldetail::RadiusBlur blur =
        metaldetail::radiusBlur(*this, m_radius, *input, "=== Insufficient memory for USM Effect mask");
    // Tested before the kernel, so a blur that asks for pass-through is never taken for a failed
    // one.
    if (blur.passThrough)
        return metaldetail::passThrough(*this, input);
    if (!blur.kernel)
        return false;
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, "Unsharp Mask Result Image");
    const Metal::Context::BufferRef blurred = metaldetail::intermediate(*this, *input);
    const std::string suffix = kind.suffix;
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Unsharp Mask"));
    // The row kernel takes no extra values, hence the empty list, and finds its weights at index
    // 5. The blend kernel reads strength, level and maximum at 6, 7 and 8 and its weights at 9, so
    // the order in the braces is fixed.
    metaldetail::blurThenBlend(*this, commands.get(), *input, blurred, *result, blur,
                               "gaussian_blur_kernel" + suffix, {},
                               "unsharpMask_blurAndBlendY_kernel" + suffix,
                               {formulas::unsharpStrength(m_amount),
                                formulas::unsharpLevel(m_threshold, kind.maximum), kind.maximum});
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
