#pragma once

#include "imaging/cpu/GradingSupport.h"

#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {
class Context;
struct Gauss1DKernelNormalized;
} // namespace ZarnImageProcessing

// What the two-pass blur components (clarity, high pass, skin, unsharp mask) share.
namespace ZarnImageProcessing::detail {

// The normalised Gaussian of `taps` weights from the context's table cache; empty when the cache gives
// none or one without weights.
boost::shared_ptr<Gauss1DKernelNormalized> gaussKernel(Context* context, int taps, float sigma);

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
