// The OpenCL stereo compositors against their CPU forms per pixel type, and their refusals.
#include "GeometryFixture.h"
#include "LogCapture.h"

#include "imaging/cpu/Stereo3d_AnaglyphHalfColor_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphOptimized_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphRedCyan_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphTrue_Component.h"
#include "imaging/cpu/Stereo3d_BlockInterleave_Component.h"
#include "imaging/cpu/Stereo3d_Difference_Component.h"
#include "imaging/cpu/Stereo3d_LinearInterleave_Component.h"
#include "imaging/cpu/Stereo3d_Overlay50_Component.h"
#include "imaging/cpu/Stereo3d_PixelInterleave_Component.h"
#include "imaging/cpu/Stereo3d_SideBySide_Component.h"
#include "imaging/cpu/Stereo3d_TopBottom_Component.h"
#include "imaging/opencl/OCLStereo3d_AnaglyphHalfColor_Component.h"
#include "imaging/opencl/OCLStereo3d_AnaglyphOptimized_Component.h"
#include "imaging/opencl/OCLStereo3d_AnaglyphRedCyan_Component.h"
#include "imaging/opencl/OCLStereo3d_AnaglyphTrue_Component.h"
#include "imaging/opencl/OCLStereo3d_BlockInterleave_Component.h"
#include "imaging/opencl/OCLStereo3d_Difference_Component.h"
#include "imaging/opencl/OCLStereo3d_LineInterleave_Component.h"
#include "imaging/opencl/OCLStereo3d_Overlay50_Component.h"
#include "imaging/opencl/OCLStereo3d_PixelInterleave_Component.h"
#include "imaging/opencl/OCLStereo3d_SideBySide_Component.h"
#include "imaging/opencl/OCLStereo3d_TopBottom_Component.h"

#include <Imath/half.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace geometrytest;

namespace {

// The two forms of one stereo mode, made fresh for each frame.
struct Mode
{
    const char* name;
    std::function<std::unique_ptr<ImageProcessingComponent>(Context*)> cpu;
    std::function<std::unique_ptr<OpenCLComponent>(Context*, OpenCL::Context*)> gpu;
    // Expected name of the OpenCL result; the CPU result's name is not compared.
    const char* resultName;
};

// Builds the two factories for a pair of component types. An order below 0, the default, means
// setup is not called and the component keeps its constructed state; 0 and above is passed to
// setup.
template <typename Cpu, typename Gpu> Mode mode(const char* name, const char* resultName, int order = -1)
{
    return {name,
            [order](Context* c) {
                auto component = std::make_unique<Cpu>(c);
                // Resolved at compile time because some modes have no setup that takes an int; a
                // plain if would still have to compile the call and fail for them.
                if constexpr (requires { component->setup(0); }) {
                    if (order >= 0)
                        component->setup(order);
                }
                return component;
            },
            [order](Context* c, OpenCL::Context* cl) {
                auto component = std::make_unique<Gpu>(c, cl);
                // Checked on Gpu independently of Cpu: an order reaches a form only if that form
                // itself has a matching setup, so both types of a pair given an order need one.
                if constexpr (requires { component->setup(0); }) {
                    if (order >= 0)
                        component->setup(order);
                }
                return component;
            },
            resultName};
}

// The table the twin test walks through; a mode is compared with its CPU form only if it is listed
// here. Line interleave and top-bottom appear twice, once for each order, with the same result
// name but different labels to tell them apart in failure messages.
std::vector<Mode> modes()
{
    return {
        mode<Stereo3d_AnaglyphRedCyan_Component, OCLStereo3d_AnaglyphRedCyan_Component>("red/cyan",
                                                                                        "Anaglyph Red Cyan"),
        mode<Stereo3d_AnaglyphOptimized_Component, OCLStereo3d_AnaglyphOptimized_Component>(
            "optimized", "Anaglyph Optimized"),
        mode<Stereo3d_AnaglyphHalfColor_Component, OCLStereo3d_AnaglyphHalfColor_Component>(
            "half colour", "AnaglyphHalfColor"),
        mode<Stereo3d_AnaglyphTrue_Component, OCLStereo3d_AnaglyphTrue_Component>("true", "Anaglyph True"),
        mode<Stereo3d_PixelInterleave_Component, OCLStereo3d_PixelInterleave_Component>("pixel interleave",
                                                                                        "Pixel Interleave"),
        mode<Stereo3d_BlockInterleave_Component, OCLStereo3d_BlockInterleave_Component>("block interleave",
                                                                                        "Block Interleave"),
        mode<Stereo3d_LinearInterleave_Component, OCLStereo3d_LineInterleave_Component>("line interleave 0",
                                                                                        "Line Interleave", 0),
        mode<Stereo3d_LinearInterleave_Component, OCLStereo3d_LineInterleave_Component>("line interleave 1",
                                                                                        "Line Interleave", 1),
        mode<Stereo3d_SideBySide_Component, OCLStereo3d_SideBySide_Component>("side by side", "Side by Side"),
        mode<Stereo3d_TopBottom_Component, OCLStereo3d_TopBottom_Component>("top-bottom 0", "Top Bottom", 0),
        mode<Stereo3d_TopBottom_Component, OCLStereo3d_TopBottom_Component>("top-bottom 1", "Top Bottom", 1),
        mode<Stereo3d_Difference_Component, OCLStereo3d_Difference_Component>("difference", "Difference"),
        mode<Stereo3d_Overlay50_Component, OCLStereo3d_Overlay50_Component>("overlay", "Overlay 50")};
}

// One eye's picture as three-channel noise that depends on the seed. The integer types use their
// whole code range, so sums and blends also meet the extremes.
boost::shared_ptr<HostImageParameter> eye(PixelType type, std::uint64_t w, std::uint64_t h, unsigned seed)
{
    const std::size_t n = w * h * 3;
    if (type == PixelType_BGR8)
        return image(type, w, h, 3, ramp<std::uint8_t>(n, seed, 256));
    if (type == PixelType_RB6I)
        return image(type, w, h, 3, ramp<std::uint16_t>(n, seed, 65536));
    // Halves run from 0 to 1.499 (1499 / 1000), so some samples lie above 1.0 and a form that
    // clips there would differ from one that does not.
    std::vector<Imath::half> s;
    for (std::uint16_t v : ramp<std::uint16_t>(n, seed, 1500))
        s.emplace_back(v / 1000.0f);
    return image(type, w, h, 3, s);
}

// Reads sample i, counted in samples and not in bytes, as a double in the type's own units: codes
// for integers, the plain value for halves. Any type other than BGR8 is taken as two bytes per
// sample, so i = 5 reads bytes 10 and 11.
double sampleOf(PixelType type, const std::uint8_t* bytes, std::size_t i)
{
    if (type == PixelType_BGR8)
        return bytes[i];
    std::uint16_t v;
    std::memcpy(&v, bytes + 2 * i, 2);
    if (type == PixelType_RB6I)
        return v;
    Imath::half h;
    // The two bytes are a half's bit pattern, not a number to convert: 0x3C00 has to become 1.0,
    // whereas assigning it as an integer would give 15360.
    h.setBits(v);
    return h;
}

class StereoTwinTest : public ::testing::TestWithParam<PixelType>
{
};

// Both forms get the same two frames, and the CPU result is the reference for size and samples.
// The OpenCL bytes were already copied to the host by run, so the comparison needs no device work.
TEST_P(StereoTwinTest, EveryModeAgreesWithItsCpuForm)
{
    OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    if (!cl)
        GTEST_SKIP() << "no OpenCL device";
    const PixelType type = GetParam();
    Context processing{0};
    // Both sides are odd, so halving the frame or cutting it into even blocks leaves a remainder,
    // where the two forms could round differently.
    const std::uint64_t w = 45, h = 41;
    // Different seeds make the eyes differ, so swapping them or using one twice shows up in modes
    // that treat the eyes differently.
    const auto left = eye(type, w, h, 1), right = eye(type, w, h, 2);
    for (const Mode& m : modes()) {
        auto cpu = m.cpu(&processing);
        // Each eye goes in as a parameter set of its own, left first; the OpenCL run below uses
        // the same order.
        cpu->addParameters({left});
        cpu->addParameters({right});
        ASSERT_TRUE(cpu->process()) << m.name;
        auto expected = boost::dynamic_pointer_cast<HostImageParameter>(cpu->results.front());
        auto gpu = m.gpu(&processing, cl);
        EXPECT_EQ(gpu->requiredInputs, 2u);
        const Outcome out = run(*gpu, *cl, std::vector<ParameterSet>{{left}, {right}});
        ASSERT_TRUE(out.ok) << m.name;
        ASSERT_EQ(out.results.size(), 1u) << m.name;
        EXPECT_EQ(out.device()->name, m.resultName);
        // Sizes are asserted before the loop because it indexes both buffers by the CPU result's
        // sample count.
        ASSERT_EQ(out.device()->width, expected->width) << m.name;
        ASSERT_EQ(out.device()->height, expected->height) << m.name;
        const std::size_t n = expected->width * expected->height * 3;
        const auto* want = static_cast<const std::uint8_t*>(expected->buffer.get());
        for (std::size_t i = 0; i < n; ++i) {
            const double a = sampleOf(type, want, i), b = sampleOf(type, out.bytes[0].data(), i);
            // Integers may differ by one code. Halves get 0.2 percent of the CPU value but at
            // least 0.001, the floor applying below 0.5: a value of 1.2 allows 0.0024, a value of
            // 0.1 allows 0.001. A NaN on either side fails the check, since the comparison is then
            // false.
            const double tolerance = type == PixelType_RBHF ? std::max(std::abs(a) * 2e-3, 1e-3) : 1.0;
            ASSERT_LE(std::abs(a - b), tolerance) << m.name << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, StereoTwinTest,
                         ::testing::Values(PixelType_BGR8, PixelType_RB6I, PixelType_RBHF));

// Covers two different endings for input a mode cannot handle: success with an empty result list,
// and failure. Callers therefore cannot take ok alone as proof of a picture.
TEST(OCLStereoCompositingTest, RefusalsAndQuietEmptyResults)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    auto four = [](unsigned seed) {
        return image(PixelType_BRA8, 4, 4, 4, ramp<std::uint8_t>(64, seed, 256));
    };
    // No kernel of the four-channel 8-bit layout: red/cyan succeeds with nothing, the ranged modes refuse.
    OCLStereo3d_AnaglyphRedCyan_Component redCyan(&processing, cl);
    const Outcome quiet = run(redCyan, *cl, std::vector<ParameterSet>{{four(1)}, {four(2)}});
    EXPECT_TRUE(quiet.ok);
    EXPECT_TRUE(quiet.results.empty());
    pellix::test::LogCapture log;
    OCLStereo3d_AnaglyphOptimized_Component optimized(&processing, cl);
    EXPECT_FALSE(run(optimized, *cl, std::vector<ParameterSet>{{four(1)}, {four(2)}}).ok);
    // Outcome only says that the run failed, by a false return or an exception; the log text ties
    // this failure to the pixel type.
    EXPECT_TRUE(log.contains("Unsupported pixel type to image."));

    OCLStereo3d_Overlay50_Component overlay(&processing, cl);
    // Four 16-bit channels, 2 x 2 x 4 = 16 samples. The same image serves as both eyes, so a size
    // mismatch cannot be the cause of the failure.
    const auto wide = image(PixelType_RGBA, 2, 2, 4, ramp<std::uint16_t>(16, 1, 65536));
    EXPECT_FALSE(run(overlay, *cl, std::vector<ParameterSet>{{wide}, {wide}}).ok);
    // A right eye smaller than the left one would be read past its end.
    OCLStereo3d_Difference_Component difference(&processing, cl);
    // The layout is one the twin test runs this mode with, and the widths match, so only the
    // height is at odds: the left eye has 8 x 8 x 3 = 192 bytes, the right one 8 x 4 x 3 = 96.
    EXPECT_FALSE(
        run(difference, *cl,
            std::vector<ParameterSet>{{eye(PixelType_BGR8, 8, 8, 1)}, {eye(PixelType_BGR8, 8, 4, 2)}})
            .ok);
    // One list only: not ready.
    OCLStereo3d_PixelInterleave_Component single(&processing, cl);
    // The single image is of a supported type, leaving the absent second set, against the two
    // required inputs, as the reason to fail.
    EXPECT_FALSE(run(single, *cl, std::vector<ParameterSet>{{eye(PixelType_BGR8, 2, 2, 1)}}).ok);
}

} // namespace
