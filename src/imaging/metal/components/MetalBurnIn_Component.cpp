/*
 * Binds the burn-in settings, renderer and log texts to the shared overlay stamping, which does
 * the checking, drawing and blending. The buffer and overlay image of the last stamp stay
 * referenced in the component's members.
 */
#include "imaging/metal/components/MetalBurnIn_Component.h"

#include "imaging/cpu/BurnIn_Component.h"
#include "imaging/cpu/blit/RegionDrawBurnIn.h"
#include "imaging/metal/components/MetalOverlayStamp.h"

namespace ZarnImageProcessing {

namespace {

const MetalOverlayStamp::Texts kBurnInTexts{
    "=== BurnIn: ", "=== BurnIn: Unable to update Burn In frame. %s\n", "BurnIn", "Applied Burn In"};

} // namespace

MetalBurnIn_Component::MetalBurnIn_Component(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void MetalBurnIn_Component::setup(const Blit::BurnIn_Settings& value)
{
    // The settings member is public, so a caller may pass it back in; that case needs no copy.
    if (&value != &settings)
        settings = value;
}

std::string MetalBurnIn_Component::blit_kernel_name(PixelType type)
{
    return MetalOverlayStamp::blitKernelName(type, kBurnInTexts.prefix);
}

bool MetalBurnIn_Component::processMetal()
{
    // When the settings do not show on this frame, the input itself becomes the result and the run
    // succeeds.
    return MetalOverlayStamp::stamp<Blit::RegionDrawBurnIn>(
        *this, settings, BurnIn_Component::showsOnFrame(settings), kBurnInTexts, m_frameBuffer, m_overlay);
}

} // namespace ZarnImageProcessing
