#include "imaging/cpu/DetailSupport.h"

#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"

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

} // namespace ZarnImageProcessing::detail
