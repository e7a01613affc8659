// OpenColorIO's CPU processor as the reference of the half-frame grading tests (CPU and OpenCL), with the
// frame, the grades and the tables both sides apply.
#pragma once

#include "GradingTestImages.h"
#include "imaging/core/DemosaicCache.h"

#include <OpenColorIO/OpenColorIO.h>
#include <boost/array.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace ocioreference {

namespace OCIO = OCIO_NAMESPACE;

constexpr float kTolerance = 1e-3f;
constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 64;

// A 0..1 half frame: the worked pixel of the CDL, the corners of the cube, then random pixels.
inline std::vector<Imath::half> halfFrame()
{
    std::mt19937 random(19);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Imath::half> samples =
        gradingtest::halves({0.87f, 0.01f, 0.97f, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1});
    while (samples.size() < static_cast<std::size_t>(kFrameWidth * kFrameHeight * 3))
        samples.emplace_back(unit(random));
    return samples;
}

inline boost::shared_ptr<ZarnImageProcessing::HostImageParameter> halfImage(const std::vector<Imath::half>& s)
{
    return gradingtest::image(ZarnImageProcessing::PixelType_RBHF, kFrameWidth, kFrameHeight, s);
}

// OpenColorIO's result for the same frame, in float.
inline std::vector<float> ocioResult(const OCIO::ConstTransformRcPtr& transform,
                                     const std::vector<Imath::half>& in)
{
    std::vector<float> pixels(in.begin(), in.end());
    auto processor = OCIO::Config::CreateRaw()->getProcessor(transform)->getDefaultCPUProcessor();
    OCIO::PackedImageDesc desc(pixels.data(), long(pixels.size() / 3), 1, 3);
    processor->apply(desc);
    return pixels;
}

inline ::testing::AssertionResult agrees(const ZarnImageProcessing::HostImageParameter& out,
                                         const std::vector<float>& expected)
{
    const auto got = gradingtest::samplesOf<Imath::half>(out);
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!(std::fabs(float(got[i]) - expected[i]) <= kTolerance))
            return ::testing::AssertionFailure()
                   << "sample " << i << ": " << float(got[i]) << ", OpenColorIO " << expected[i];
    return ::testing::AssertionSuccess();
}

// One CDL with every channel graded and a saturation below 1.
struct Grade
{
    boost::array<float, 3> slope{1.1f, 0.9f, 1.25f}, offset{0.02f, -0.01f, 0.05f}, power{1.2f, 0.8f, 1.05f};
    float saturation = 0.85f;

    OCIO::TransformRcPtr transform() const
    {
        auto cdl = OCIO::CDLTransform::Create();
        const double s[3] = {slope[0], slope[1], slope[2]}, o[3] = {offset[0], offset[1], offset[2]},
                     p[3] = {power[0], power[1], power[2]};
        cdl->setStyle(OCIO::CDL_ASC);
        cdl->setSlope(s);
        cdl->setOffset(o);
        cdl->setPower(p);
        cdl->setSat(saturation);
        return cdl;
    }
};

// Smooth curves below 1 that are not the identity, 4096 entries, as a loaded store and for OpenColorIO.
struct Curves
{
    static constexpr int n = 4096;
    boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> store =
        boost::make_shared<ZarnImageProcessing::LUT1DCacheStore>();
    OCIO::Lut1DTransformRcPtr lut = OCIO::Lut1DTransform::Create(n, false);

    Curves()
    {
        store->entryCount = n;
        store->table = boost::shared_ptr<float>(new float[3 * n], [](float* p) { delete[] p; });
        lut->setInterpolation(OCIO::INTERP_LINEAR);
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i) / static_cast<float>(n - 1);
            float v[3];
            for (int c = 0; c < 3; ++c)
                store->table.get()[c * n + i] = v[c] = 0.05f + 0.9f * std::pow(x, 0.6f + 0.3f * float(c));
            lut->setValue(i, v[0], v[1], v[2]);
        }
        store->loaded = true;
    }
};

// A 33-point lattice far from the identity (channels crossing), red fastest, written as a .cube file and
// kept with `channels` floats per entry (3 for the CPU table, 4 for the device lattice).
struct Cube
{
    static constexpr int m = 33;
    std::string path;

    explicit Cube(std::string file) : path(std::move(file))
    {
        std::ofstream cube(path);
        cube << "TITLE \"half grade\"\nLUT_3D_SIZE " << m << "\n";
        cube.precision(9);
        forEach([&](const float* v) { cube << v[0] << ' ' << v[1] << ' ' << v[2] << '\n'; });
    }

    boost::shared_ptr<float> table(int channels) const
    {
        boost::shared_ptr<float> out(new float[channels * m * m * m], [](float* p) { delete[] p; });
        float* p = out.get();
        forEach([&](const float* v) {
            for (int k = 0; k < channels; ++k)
                *p++ = k < 3 ? v[k] : 1.0f;
        });
        return out;
    }

    OCIO::TransformRcPtr transform() const
    {
        auto file = OCIO::FileTransform::Create();
        file->setSrc(path.c_str());
        file->setInterpolation(OCIO::INTERP_LINEAR);
        return file;
    }

private:
    template <typename F> static void forEach(F f)
    {
        for (int b = 0; b < m; ++b)
            for (int g = 0; g < m; ++g)
                for (int r = 0; r < m; ++r) {
                    const float x = r / float(m - 1), y = g / float(m - 1), z = b / float(m - 1);
                    const float v[3] = {0.1f + 0.6f * x * x + 0.2f * y, 0.8f * std::sqrt(y) + 0.1f * z,
                                        0.05f + 0.5f * z + 0.3f * x * y};
                    f(v);
                }
    }
};

} // namespace ocioreference
