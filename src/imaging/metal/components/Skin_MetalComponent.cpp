/*
 * Smooths skin in four kernel passes on one command buffer. A wide blur of the source feeds a
 * high-pass mask, and a narrow blur of that mask feeds the blend with the source. Both rounds go
 * through the same lambda and share the intermediate blurA, so their order matters. The blur
 * weights and buffers are obtained before encoding starts, and a missing blur kernel ends the run
 * with no result added.
 */
#include "imaging/metal/components/Skin_MetalComponent.h"

#include "imaging/cpu/DetailFormulas.h"
#include "imaging/metal/components/DetailComponentSupport.h"

#include <sstream>

namespace ZarnImageProcessing {

namespace {

const char kSkinFailure[] = "=== Insufficient memory for Skin Effect mask";

} // namespace

Skin_MetalComponent::Skin_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void Skin_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType, float amount)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_amount = amount;
}

std::string Skin_MetalComponent::details()
{
    std::ostringstream text;
    text << m_amount;
    return text.str();
}

bool Skin_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    const metaldetail::SampleKind kind = metaldetail::sampleKind(input->pixelType);
    if (!kind.suffix)
        return false;
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, "Skin Result Image");
    // The tap count and the radius must agree: 2 * 7 + 1 = 15 here, and 2 * 2 + 1 = 5 for the
    // narrow blur.
    const metaldetail::Blur wide = metaldetail::gaussian(*this, 15, 6.027f, 7, kSkinFailure);
    if (!wide.kernel)
        return false;
    const metaldetail::Blur narrow = metaldetail::gaussian(*this, 5, 1.0f, 2, kSkinFailure);
    if (!narrow.kernel)
        return false;
    const Metal::Context::BufferRef blurA = metaldetail::intermediate(*this, *input);
    // Holds the mask in the source's own sample type, three samples per pixel, so the row blur can
    // read it like an image.
    const Metal::Context::BufferRef maskB = metaldetail::intermediate(*this, *input);
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    const std::string suffix = kind.suffix;
    const float strength = formulas::skinStrength(m_amount);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Skin Blend"));
    // Row blur of `from` into A, then the column pass of `kernel` from the source and A into `to`.
    auto passes = [&](const Metal::Context::BufferRef& from, const std::string& kernel,
                      const Metal::Context::BufferRef& to, const metaldetail::Blur& blur) {
        KernelHelper rows(*this, commands.get(), "gaussian_blur_kernel" + suffix);
        rows.arg(from).arg(blurA).arg(width).arg(height).arg(std::int32_t(blur.radius));
        metaldetail::weights(*this, rows, blur)
            .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
            .enqueue();
        KernelHelper columns(*this, commands.get(), kernel + suffix);
        // The source is bound here in both rounds, even when the rows were blurred from the mask.
        columns.arg(input->buffer)
            .arg(blurA)
            .arg(to)
            .arg(width)
            .arg(height)
            .arg(std::int32_t(blur.radius))
            .arg(strength)
            .arg(kind.maximum);
        // The weights follow eight other arguments and so land at index 8, where both column
        // kernels look. The mask kernel does not use strength, which is passed to keep that layout
        // the same.
        metaldetail::weights(*this, columns, blur)
            .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
            .enqueue();
    };
    passes(input->buffer, "skin_highPassY_kernel", maskB, wide);
    // Overwrites blurA with the blurred mask, so it has to follow the round that turns the wide
    // blur into maskB.
    passes(maskB, "skin_BlurAndBlendY_kernel", result->buffer, narrow);
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
