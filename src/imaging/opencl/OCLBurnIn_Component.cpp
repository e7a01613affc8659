/*
 * Draws the burn-in overlay on the device by handing its settings, texts and buffers to the shared
 * OCLOverlayStamp routine, with RegionDrawBurnIn as the drawing type.
 */
#include "imaging/opencl/OCLBurnIn_Component.h"

#include "imaging/cpu/BurnIn_Component.h"
#include "imaging/cpu/blit/RegionDrawBurnIn.h"
#include "imaging/opencl/OCLOverlayStamp.h"
#include "imaging/opencl/kernels/FilterKernels.h"

namespace ZarnImageProcessing {

OCLBurnIn_Component::OCLBurnIn_Component(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // The filter kernels are put in the context's store before any frame is processed; without a
    // context or store this is skipped.
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureFilterKernels(*openclContext->store());
}

void OCLBurnIn_Component::setup(const Blit::BurnIn_Settings& value)
{
    // A caller may pass this component's own settings back; the copy is then skipped.
    if (&value != &settings)
        settings = value;
}

bool OCLBurnIn_Component::processOpenCL()
{
    static const OCLOverlayStamp::Texts texts{
        "=== BurnIn: ", "=== BurnIn: Unable to update Burn In frame. %s\n", "Applied Burn In"};
    // The CPU component's display rule, so that both draw on the same frames.
    return OCLOverlayStamp::stamp<Blit::RegionDrawBurnIn>(
        *this, settings, BurnIn_Component::showsOnFrame(settings), texts, inputBuffer, overlayImage);
}

} // namespace ZarnImageProcessing
