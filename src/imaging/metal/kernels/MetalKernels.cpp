/*
 * Runs the nine registration functions in turn behind one once flag, so concurrent callers wait;
 * if one throws, the next call starts the list over.
 */
#include "imaging/metal/kernels/MetalKernels.h"

#include <mutex>

namespace Metal {

void registerMetalKernels()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerReadbackKernels();
        registerGradingKernels();
        registerColourSpaceKernels();
        registerHistogramKernels();
        registerOverlayKernels();
        registerGeometryKernels();
        registerDetailKernels();
        registerResizeKernels();
        registerFilmGrainKernels();
    });
}

} // namespace Metal
