/*
 * Fetches Gaussian weights from the context's cache and runs a component's two blur passes in
 * order. The passes share the caller's `pass`, `success` and scratch variables by reference.
 */
#include "imaging/cpu/DetailSupport.h"

#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing::detail {

boost::shared_ptr<Gauss1DKernelNormalized> gaussKernel(Context* context, int taps, float sigma)
{
    if (!context || !context->demosaicCache || taps < 1)
        return {};
    auto kernel = context->demosaicCache->get(taps, sigma);
    if (!kernel || !kernel->taps)
        return {};
    return kernel;
}

bool runBothPassesAndHandOn(ImageProcessingComponent& component, int& pass, std::atomic<bool>& success,
                            boost::shared_ptr<void>& scratch,
                            const boost::shared_ptr<HostImageParameter>& output)
{
    success = true;
    pass = 0;
    // Both calls pass the same arguments, so `pass` alone tells them apart and must be set before
    // each.
    component.parallelProcess(0, true);
    pass = 1;
    component.parallelProcess(0, true);
    // Released before the success test, so a failed run frees it too.
    scratch.reset();
    if (!success)
        return false;
    component.results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing::detail
