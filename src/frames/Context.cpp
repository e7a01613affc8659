/*
 * Asks the OpenCL context first and Metal second; a null or disabled context falls through, so the
 * CPU needs no context.
 */
#include "frames/Context.h"

#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"

namespace TOVA {

ProcessingEngine processingEngine(Context const& context)
{
    if (context.openCLContext && context.openCLContext->isEnabled())
        return ProcessingEngine::OpenCL;
    if (context.metalContext && context.metalContext->isEnabled())
        return ProcessingEngine::Metal;
    return ProcessingEngine::Cpu;
}

} // namespace TOVA
