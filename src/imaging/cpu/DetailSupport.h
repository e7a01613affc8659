#pragma once

#include "imaging/cpu/GradingSupport.h"

#include <boost/shared_ptr.hpp>

#include <atomic>

namespace ZarnImageProcessing {
class Context;
class ImageProcessingComponent;
struct Gauss1DKernelNormalized;
} // namespace ZarnImageProcessing

// What the two-pass blur components (clarity, high pass, skin, unsharp mask) share.
namespace ZarnImageProcessing::detail {

// The normalised Gaussian of `taps` weights from the context's table cache; empty when the cache gives
// none or one without weights.
boost::shared_ptr<Gauss1DKernelNormalized> gaussKernel(Context* context, int taps, float sigma);

// The horizontal pass (`pass` 0) and then the vertical pass (1) over every part, with `success` set first,
// then the scratch block is released; the output is handed on only when no part cleared `success`.
bool runBothPassesAndHandOn(ImageProcessingComponent& component, int& pass, std::atomic<bool>& success,
                            boost::shared_ptr<void>& scratch,
                            const boost::shared_ptr<HostImageParameter>& output);

// Calls f(x, y, c) for columns index, index + count, ... below width, every row, channels 0 to 2.
template <typename F>
inline void forEachColumnSample(int index, int count, std::uint64_t width, std::uint64_t height, F&& f)
{
    grading::forEachLine(index, count, width, [&](int x) {
        for (int y = 0; y < static_cast<int>(height); ++y)
            for (int c = 0; c < 3; ++c)
                f(x, y, c);
    });
}

} // namespace ZarnImageProcessing::detail
