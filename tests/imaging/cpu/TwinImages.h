// Random frames and the comparison of a GPU component's result with its CPU twin's.
#pragma once

#include "GradingTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace gradingtest {

using ZarnImageProcessing::PixelType_BGR8;
using ZarnImageProcessing::PixelType_RB6I;

// Random samples of the pixel type's sample kind; halves spread over -2..70000 with a few at the extremes.
inline boost::shared_ptr<HostImageParameter> randomImage(PixelType type, std::uint64_t width,
                                                         std::uint64_t height, unsigned seed)
{
    std::mt19937 random(seed);
    const std::size_t n = width * height * 3;
    if (type == PixelType_BGR8) {
        std::vector<std::uint8_t> s(n);
        for (auto& v : s)
            v = static_cast<std::uint8_t>(random());
        return gradingtest::image(type, width, height, s);
    }
    if (type == PixelType_RB6I) {
        std::vector<std::uint16_t> s(n);
        for (auto& v : s)
            v = static_cast<std::uint16_t>(random());
        return gradingtest::image(type, width, height, s);
    }
    std::vector<Imath::half> s(n);
    std::uniform_real_distribution<float> unit(-0.05f, 1.2f);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = Imath::half(i % 97 == 0 ? 60000.0f : unit(random));
    return gradingtest::image(type, width, height, s);
}

// Whether every sample of b is within tolerance of a: codes for integers, relative (with a small absolute
// floor) for halves; equal infinities and two NaNs agree. Reports the first difference.
inline ::testing::AssertionResult samplesAgree(const HostImageParameter& a, const HostImageParameter& b,
                                               int codes, float relative = 1e-3f, double floor = 1e-4)
{
    const std::uint64_t n = a.width * a.height * a.numChannels;
    if (b.width != a.width || b.height != a.height)
        return ::testing::AssertionFailure() << "sizes differ";
    for (std::uint64_t i = 0; i < n; ++i) {
        double x, y, tolerance;
        if (a.pixelType == PixelType_BGR8) {
            x = static_cast<const std::uint8_t*>(a.buffer.get())[i];
            y = static_cast<const std::uint8_t*>(b.buffer.get())[i];
            tolerance = codes;
        } else if (a.pixelType == PixelType_RB6I) {
            x = static_cast<const std::uint16_t*>(a.buffer.get())[i];
            y = static_cast<const std::uint16_t*>(b.buffer.get())[i];
            tolerance = codes;
        } else {
            x = static_cast<const Imath::half*>(a.buffer.get())[i];
            y = static_cast<const Imath::half*>(b.buffer.get())[i];
            tolerance = codes == 0 ? 0.0 : std::max(std::abs(x) * relative, floor);
        }
        if (!(std::abs(x - y) <= tolerance) && !(std::isnan(x) && std::isnan(y)) && x != y)
            return ::testing::AssertionFailure() << "sample " << i << ": CPU " << x << ", GPU " << y;
    }
    return ::testing::AssertionSuccess();
}

} // namespace gradingtest
