/*
 * Builds the high-pass effect from the shared blur helpers: sample kind, blur, intermediate, then
 * two encoded passes and the commit. Inputs the helpers cannot handle end the run before a command
 * buffer is created.
 */
#include "imaging/metal/components/HighPass_MetalComponent.h"

#include "imaging/metal/components/DetailComponentSupport.h"

#include <sstream>

namespace ZarnImageProcessing {

HighPass_MetalComponent::HighPass_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void HighPass_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType, float radius)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_radius = radius;
}

std::string HighPass_MetalComponent::details()
{
    std::ostringstream text;
    text << m_radius;
    return text.str();
}

bool HighPass_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    const metaldetail::SampleKind kind = metaldetail::sampleKind(input->pixelType);
    if (!kind.suffix)
        return false;
    const metaldetail::RadiusBlur blur =
        metaldetail::radiusBlur(*this, m_radius, *input, "=== Insufficient memory for High Pass Effect mask");
    // This test has to come before the one for the kernel: a pass-through blur has a null kernel
    // too, and would otherwise be taken for a failure.
    if (blur.passThrough)
        return metaldetail::passThrough(*this, input);
    if (!blur.kernel)
        return false;
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, "HighPass Result Image");
    const Metal::Context::BufferRef blurred = metaldetail::intermediate(*this, *input);
    const std::string suffix = kind.suffix;
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "High Pass"));
    // The row pass gets the sample maximum to invert against; the blend pass gets the mid level
    // and the maximum. For 8-bit samples these are 255, then 127.5 and 255.
    metaldetail::blurThenBlend(*this, commands.get(), *input, blurred, *result, blur,
                               "gaussian_blur_inverted_kernel" + suffix, {kind.maximum},
                               "highPass_blurAndBlendY_kernel" + suffix, {kind.maximum * 0.5f, kind.maximum});
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
