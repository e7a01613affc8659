/*
 * Blurs the image with a Gaussian and blends the blurred copy with the input into a new result,
 * both in one command buffer. processMetal first settles the kernel variant and the blur size,
 * then gets the result, the weights and the intermediate buffer, and encodes last. An unsupported
 * type or missing weights return false with no result appended.
 */
#include "imaging/metal/components/Clarity_MetalComponent.h"

#include "imaging/cpu/DetailFormulas.h"
#include "imaging/metal/components/DetailComponentSupport.h"

#include <sstream>

namespace ZarnImageProcessing {

Clarity_MetalComponent::Clarity_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void Clarity_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType, float amount)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_amount = amount;
}

std::string Clarity_MetalComponent::details()
{
    std::ostringstream text;
    text << m_amount;
    return text.str();
}

bool Clarity_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    const metaldetail::SampleKind kind = metaldetail::sampleKind(input->pixelType);
    if (!kind.suffix)
        return false;
    // The blur is kept inside the smaller side; with no neighbour to blur with the frame stays as it is.
    const formulas::ClarityBlur size = formulas::clarityBlur(input->width, input->height, m_radiusFactor);
    // A Gaussian divides by sigma, so a zero sigma would give no usable weights; this test must
    // stay ahead of the call that builds them.
    if (size.radius < 1 || size.sigma <= 0.0f)
        return metaldetail::passThrough(*this, input);
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, "Clarity Result Image");
    const metaldetail::Blur blur = metaldetail::gaussian(*this, size.taps(), size.sigma, size.radius,
                                                         "=== Insufficient memory for Clarity Effect mask");
    if (!blur.kernel)
        return false;
    // The blur needs a buffer of its own, because the blend reads the untouched input as well as
    // the blurred copy.
    const Metal::Context::BufferRef blurred = metaldetail::intermediate(*this, *input);
    const std::string suffix = kind.suffix;
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Clarity"));
    // The blend kernel gets half the amount: an amount of 0.8 arrives as 0.4, next to the sample
    // maximum of the pixel type.
    metaldetail::blurThenBlend(*this, commands.get(), *input, blurred, *result, blur,
                               "gaussian_blur_kernel" + suffix, {}, "clarity_kernel" + suffix,
                               {m_amount * 0.5f, kind.maximum});
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
