// Half frames through the CDL and the LUT components against OpenColorIO's CPU processor: half samples are
// graded as they are, on the 0..1 scale of the rest of the graph.
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/LUT1D_Component.h"
#include "imaging/cpu/LUT3D_Component.h"

#include "GradingTestImages.h"
#include "imaging/core/DemosaicCache.h"
#include "support/TempDir.h"

#include <OpenColorIO/OpenColorIO.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

using namespace ZarnImageProcessing;
using namespace gradingtest;
namespace OCIO = OCIO_NAMESPACE;

namespace {

constexpr float kTolerance = 1e-3f;

// A 0..1 half frame: random pixels, the worked pixel of the CDL and the corners of the cube.
std::vector<Imath::half> halfFrame(int pixels)
{
    std::mt19937 random(19);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Imath::half> samples = halves({0.87f, 0.01f, 0.97f, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1});
    while (samples.size() < static_cast<std::size_t>(pixels) * 3)
        samples.emplace_back(unit(random));
    return samples;
}

// OpenColorIO's result for the same frame, in float.
std::vector<float> ocioResult(const OCIO::ConstTransformRcPtr& transform, const std::vector<Imath::half>& in)
{
    std::vector<float> pixels(in.begin(), in.end());
    auto processor = OCIO::Config::CreateRaw()->getProcessor(transform)->getDefaultCPUProcessor();
    OCIO::PackedImageDesc desc(pixels.data(), long(pixels.size() / 3), 1, 3);
    processor->apply(desc);
    return pixels;
}

void expectAgreement(const HostImageParameter& out, const std::vector<float>& expected)
{
    const auto got = samplesOf<Imath::half>(out);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(float(got[i]), expected[i], kTolerance) << "sample " << i;
}

TEST(HalfGradingOpenColorIoTest, CdlMatchesTheAscCdl)
{
    const boost::array<float, 3> slope{1.1f, 0.9f, 1.25f}, offset{0.02f, -0.01f, 0.05f},
        power{1.2f, 0.8f, 1.05f};
    const float saturation = 0.85f;
    Context context(3);
    auto component = boost::make_shared<CDL_Component>(&context);
    component->setup(slope, offset, power, saturation);
    const auto in = halfFrame(4096);
    auto out = run(*component, image(PixelType_RBHF, 64, 64, in));
    ASSERT_TRUE(out);

    auto cdl = OCIO::CDLTransform::Create();
    const double s[3] = {slope[0], slope[1], slope[2]}, o[3] = {offset[0], offset[1], offset[2]},
                 p[3] = {power[0], power[1], power[2]};
    cdl->setStyle(OCIO::CDL_ASC);
    cdl->setSlope(s);
    cdl->setOffset(o);
    cdl->setPower(p);
    cdl->setSat(saturation);
    expectAgreement(*out, ocioResult(cdl, in));
    // The worked pixel keeps its colour instead of blowing up to the top of the half range.
    const auto got = samplesOf<Imath::half>(*out);
    EXPECT_LT(float(got[0]), 1.0001f);
    EXPECT_GT(float(got[2]), 0.5f);
}

// Smooth curves below 1 that are not the identity.
float curve(int channel, float x)
{
    return 0.05f + 0.9f * std::pow(x, 0.6f + 0.3f * static_cast<float>(channel));
}

TEST(HalfGradingOpenColorIoTest, Lut1DMatchesTheSameTable)
{
    const int n = 4096;
    auto store = boost::make_shared<LUT1DCacheStore>();
    store->entryCount = n;
    store->table = boost::shared_ptr<float>(new float[3 * n], [](float* p) { delete[] p; });
    auto lut = OCIO::Lut1DTransform::Create(n, false);
    lut->setInterpolation(OCIO::INTERP_LINEAR);
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(n - 1);
        float v[3];
        for (int c = 0; c < 3; ++c)
            store->table.get()[c * n + i] = v[c] = curve(c, x);
        lut->setValue(i, v[0], v[1], v[2]);
    }
    store->loaded = true;
    Context context(3);
    auto component = boost::make_shared<LUT1D_Component>(&context);
    component->setup(store);
    const auto in = halfFrame(4096);
    auto out = run(*component, image(PixelType_RBHF, 64, 64, in));
    ASSERT_TRUE(out);
    // Positions span the entry count, not the count less one: a shift of one entry in 4096 at most.
    expectAgreement(*out, ocioResult(lut, in));
}

// The lattice value at (r, g, b), channels crossing so that the table is far from the identity.
void latticeValue(float r, float g, float b, float* out)
{
    out[0] = 0.1f + 0.6f * r * r + 0.2f * g;
    out[1] = 0.8f * std::sqrt(g) + 0.1f * b;
    out[2] = 0.05f + 0.5f * b + 0.3f * r * g;
}

TEST(HalfGradingOpenColorIoTest, Lut3DMatchesTheCubeFile)
{
    const int m = 33;
    pellix::test::TempDir dir;
    const std::string path = dir.file("grade.cube");
    auto* table = new float[3 * m * m * m];
    {
        std::ofstream cube(path);
        cube << "TITLE \"half grade\"\nLUT_3D_SIZE " << m << "\n";
        cube.precision(9);
        // Red fastest, as the component's table.
        for (int b = 0; b < m; ++b)
            for (int g = 0; g < m; ++g)
                for (int r = 0; r < m; ++r) {
                    float* v = table + 3 * (r + m * g + m * m * b);
                    latticeValue(r / float(m - 1), g / float(m - 1), b / float(m - 1), v);
                    cube << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
                }
    }
    Context context(3);
    auto component = boost::make_shared<LUT3D_Component>(&context);
    component->setup(boost::shared_ptr<void>(table, [](void* p) { delete[] static_cast<float*>(p); }), m);
    const auto in = halfFrame(4096);
    auto out = run(*component, image(PixelType_RBHF, 64, 64, in));
    ASSERT_TRUE(out);

    auto file = OCIO::FileTransform::Create();
    file->setSrc(path.c_str());
    file->setInterpolation(OCIO::INTERP_LINEAR);
    const auto expected = ocioResult(file, in);
    expectAgreement(*out, expected);
    // Not one constant: the corners keep their own values.
    const auto got = samplesOf<Imath::half>(*out);
    EXPECT_NE(float(got[3]), float(got[6]));
}

} // namespace
