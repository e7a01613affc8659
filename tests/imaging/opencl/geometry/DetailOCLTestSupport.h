// Frames and a sample-by-sample comparison for the OpenCL detail components against their CPU twins.
#pragma once

#include "GeometryFixture.h"

#include <Imath/half.h>

#include <cmath>

namespace geometrytest {

// A smooth gradient with noise, so that blurs and blends have detail to work on: 8-bit, 16-bit or half.
inline boost::shared_ptr<HostImageParameter> detailFrame(PixelType type, std::uint64_t w, std::uint64_t h,
                                                         unsigned seed)
{
    const std::size_t n = w * h * 3;
    const auto noise = ramp<std::uint16_t>(n, seed, 1000);
    auto level = [&](std::size_t i) {
        const std::size_t p = i / 3, x = p % w, y = p / w;
        return 0.15 + 0.5 * x / w + 0.2 * y / h + 0.15 * noise[i] / 1000.0;
    };
    if (type == PixelType_BGR8) {
        std::vector<std::uint8_t> s(n);
        for (std::size_t i = 0; i < n; ++i)
            s[i] = static_cast<std::uint8_t>(level(i) * 255);
        return image(type, w, h, 3, s);
    }
    if (type == PixelType_RB6I) {
        std::vector<std::uint16_t> s(n);
        for (std::size_t i = 0; i < n; ++i)
            s[i] = static_cast<std::uint16_t>(level(i) * 65535);
        return image(type, w, h, 3, s);
    }
    std::vector<Imath::half> s;
    for (std::size_t i = 0; i < n; ++i)
        s.emplace_back(static_cast<float>(level(i)));
    return image(type, w, h, 3, s);
}

// Every sample within `codes` (integers) or a relative 2e-3 with an absolute floor (halves); reports the
// first difference.
inline ::testing::AssertionResult agree(const HostImageParameter& cpu, const std::vector<std::uint8_t>& gpu,
                                        double codes, double halfFloor = 1e-3)
{
    const std::size_t n = cpu.width * cpu.height * 3;
    for (std::size_t i = 0; i < n; ++i) {
        double a, b, tolerance = codes;
        if (cpu.pixelType == PixelType_BGR8) {
            a = static_cast<const std::uint8_t*>(cpu.buffer.get())[i];
            b = gpu[i];
        } else if (cpu.pixelType == PixelType_RB6I) {
            a = static_cast<const std::uint16_t*>(cpu.buffer.get())[i];
            std::uint16_t v;
            std::memcpy(&v, gpu.data() + 2 * i, 2);
            b = v;
        } else {
            a = static_cast<const Imath::half*>(cpu.buffer.get())[i];
            Imath::half v;
            std::memcpy(&v, gpu.data() + 2 * i, 2);
            b = v;
            tolerance = std::max(std::abs(a) * 2e-3, halfFloor);
        }
        if (!(std::abs(a - b) <= tolerance))
            return ::testing::AssertionFailure() << "sample " << i << ": CPU " << a << ", OpenCL " << b;
    }
    return ::testing::AssertionSuccess();
}

} // namespace geometrytest
