/*
 * Stamps a watermark onto the frame by handing its settings and device objects to the shared
 * overlay stamper.
 */
#include "imaging/opencl/OCLWatermark_Component.h"

#include "imaging/cpu/blit/RegionDrawWatermark.h"
#include "imaging/opencl/OCLOverlayStamp.h"
#include "imaging/opencl/kernels/FilterKernels.h"

namespace ZarnImageProcessing {

OCLWatermark_Component::OCLWatermark_Component(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureFilterKernels(*openclContext->store());
}

void OCLWatermark_Component::setup(const Blit::Watermark_Settings& value)
{
    // Passing the component's own settings back is a no-op instead of a self-assignment.
    if (&value != &settings)
        settings = value;
}

bool OCLWatermark_Component::processOpenCL()
{
    static const OCLOverlayStamp::Texts texts{
        "=== Watermark: ", "=== Watermark: Unable to update Watermark frame. %s\n", "Applied Watermark"};
    // The buffer and image are members passed along, so what the stamper stores in them outlasts
    // this call.
    return OCLOverlayStamp::stamp<Blit::RegionDrawWatermark>(*this, settings, true, texts, inputBuffer,
                                                             overlayImage);
}

} // namespace ZarnImageProcessing
