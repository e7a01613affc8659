/*
 * Binds the watermark settings, renderer and log texts to the shared overlay stamping, which does
 * the checking, drawing and blending. The buffer and overlay image of the last stamp stay
 * referenced in the component's members.
 */
#include "imaging/metal/components/MetalWatermark_Component.h"

#include "imaging/cpu/blit/RegionDrawWatermark.h"
#include "imaging/metal/components/MetalOverlayStamp.h"

namespace ZarnImageProcessing {

namespace {

const MetalOverlayStamp::Texts kWatermarkTexts{
    "=== Watermark: ", "=== Watermark: Unable to update Watermark frame. %s\n", "Watermark",
    "Applied Watermark"};

} // namespace

MetalWatermark_Component::MetalWatermark_Component(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void MetalWatermark_Component::setup(const Blit::Watermark_Settings& value)
{
    // The settings member is public, so a caller may pass it back in; that case needs no copy.
    if (&value != &settings)
        settings = value;
}

std::string MetalWatermark_Component::blit_kernel_name(PixelType type)
{
    return MetalOverlayStamp::blitKernelName(type, kWatermarkTexts.prefix);
}

bool MetalWatermark_Component::processMetal()
{
    // The constant true means the watermark has no per-frame condition: whether a frame is stamped
    // depends on its pixel type and on the renderer's status.
    return MetalOverlayStamp::stamp<Blit::RegionDrawWatermark>(*this, settings, true, kWatermarkTexts,
                                                               m_frameBuffer, m_overlay);
}

} // namespace ZarnImageProcessing
