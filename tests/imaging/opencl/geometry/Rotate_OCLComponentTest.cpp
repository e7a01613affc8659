// The OpenCL rotate: angle normalisation, the three turns on a small frame, kernels per layout, the CPU twin.
#include "GeometryFixture.h"
#include "LogCapture.h"

#include "imaging/cpu/Rotate_Component.h"
#include "imaging/opencl/Rotate_OCLComponent.h"

using namespace geometrytest;

namespace {

// Whole turns are removed first, for negative angles too: -450 + 720 = 270 and 450 - 360 = 90.
// What is left must be exactly a quarter, half or three-quarter turn. Both 45 and 721, which
// leaves 1, become 0, and 0 means no rotation.
TEST(Rotate_OCLComponentTest, AnglesAreNormalisedToQuarterTurns)
{
    struct Case
    {
        int requested, stored;
    };
    for (const Case c :
         {Case{90, 90}, Case{-270, 90}, Case{180, 180}, Case{-180, 180}, Case{270, 270}, Case{-90, 270},
          Case{360, 0}, Case{45, 0}, Case{450, 90}, Case{-450, 270}, Case{0, 0}, Case{721, 0}})
        EXPECT_EQ(Rotate_OCLComponent::normalise(c.requested), c.stored) << c.requested;
    Rotate_OCLComponent rotate(nullptr, nullptr);
    // Needs no device. The details text shows 270 for a requested -90, so setup stores the
    // normalised angle.
    rotate.setup(false, -90, PixelType_BGR8);
    EXPECT_EQ(rotate.details(), "Rotate by 270 degrees.");
}

// Two layouts share a depth of 16 bits, so the pixel type has to separate half from unsigned
// short. At 32 bits the float kernel is chosen even with a pixel type of 0.
TEST(Rotate_OCLComponentTest, KernelsFollowBitDepthAndType)
{
    EXPECT_EQ(Rotate_OCLComponent::kernelName(16, PixelType_RBHF, 90), "rotate_90_half");
    EXPECT_EQ(Rotate_OCLComponent::kernelName(16, PixelType_RB6I, 90), "rotate_90_unsigned_short");
    EXPECT_EQ(Rotate_OCLComponent::kernelName(8, PixelType_BGR8, 180), "rotate_180_unsigned_char");
    EXPECT_EQ(Rotate_OCLComponent::kernelName(32, PixelType(0), 270), "rotate_270_float");
    EXPECT_EQ(Rotate_OCLComponent::kernelName(10, PixelType_r210, 90), "");
    EXPECT_EQ(Rotate_OCLComponent::kernelName(8, PixelType_BGR8, 0), "");
}

// The source rows are 1 2 3 4 and 5 6 7 8. A turn of 90 is clockwise: the left column read
// upwards, 5 1, becomes the top row. A turn of 270 puts the right column read downwards, 4 8, on
// top, and 180 reverses the whole sequence.
TEST(Rotate_OCLComponentTest, TurnsAFourByTwoFrame)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    // Pixels a..h as single-sample values 1..8 of a BGR8 frame (each pixel's three samples alike).
    std::vector<std::uint8_t> samples;
    for (std::uint8_t v = 1; v <= 8; ++v)
        samples.insert(samples.end(), {v, v, v});
    struct Case
    {
        int degrees;
        // Expected output width. Quarter turns swap the sides, so 4 x 2 becomes 2 wide with a
        // 6-byte stride, while 180 keeps 4 and 12 bytes.
        std::uint64_t width;
        std::vector<std::uint8_t> pixels;
    };
    for (const Case& c : {Case{90, 2, {5, 1, 6, 2, 7, 3, 8, 4}}, Case{270, 2, {4, 8, 3, 7, 2, 6, 1, 5}},
                          Case{180, 4, {8, 7, 6, 5, 4, 3, 2, 1}}}) {
        Rotate_OCLComponent rotate(&processing, cl);
        rotate.setup(false, c.degrees, PixelType_BGR8);
        const Outcome out = run(rotate, *cl, image(PixelType_BGR8, 4, 2, 3, samples));
        ASSERT_TRUE(out.ok) << c.degrees;
        EXPECT_EQ(out.device()->name, "Rotated Image");
        EXPECT_EQ(out.device()->width, c.width);
        EXPECT_EQ(out.device()->stride, c.width * 3);
        const auto got = out.samples<std::uint8_t>();
        std::vector<std::uint8_t> firsts;
        // Takes the first of the three equal samples of each pixel, reducing 24 samples to the 8
        // values listed in the case.
        for (std::size_t i = 0; i < got.size(); i += 3)
            firsts.push_back(got[i]);
        EXPECT_EQ(firsts, c.pixels) << c.degrees;
    }
}

TEST(Rotate_OCLComponentTest, ZeroHandsTheInputOnAndTenBitIsRefused)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    const auto input = image<std::uint8_t>(PixelType_BGR8, 1, 1, 3, {1, 2, 3});
    Rotate_OCLComponent still(&processing, cl);
    // A full turn normalises to 0, so the input object itself is handed on. The pointer comparison
    // below would fail for a copy with equal pixels.
    still.setup(false, 360, PixelType_BGR8);
    const Outcome same = run(still, *cl, input);
    ASSERT_TRUE(same.ok);
    ASSERT_EQ(same.results.size(), 1u);
    EXPECT_EQ(same.results.front(), input);

    pellix::test::LogCapture log;
    auto packed = image<std::uint32_t>(PixelType_r210, 2, 1, 1, {0, 0});
    // The frame was built as one 32-bit word per pixel. Its depth and channel count are set by
    // hand so that the component sees 10-bit data, for which it has no kernel.
    packed->bitDepth = 10;
    packed->numChannels = 3;
    Rotate_OCLComponent rotate(&processing, cl);
    rotate.setup(false, 90, PixelType_r210);
    EXPECT_FALSE(run(rotate, *cl, packed).ok);
    EXPECT_TRUE(log.contains("Failed to find appropriate kernel."));
}

// Rotation moves samples without computing new ones, so the outputs must match exactly. The odd,
// unequal sides of 37 x 11 expose swapped dimensions: the width becomes 11 for 90 and 270 and
// stays 37 for 180.
TEST(Rotate_OCLComponentTest, AgreesWithTheCpuTwin)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    const auto samples = ramp<std::uint16_t>(37 * 11 * 3, 9, 65536);
    for (int degrees : {90, 180, 270}) {
        const auto input = image(PixelType_RB6I, 37, 11, 3, samples);
        Rotate_Component cpu(&processing);
        cpu.setup(degrees);
        // The CPU side gets its own image object built from the same samples, separate from the
        // one the GPU side is given.
        cpu.addParameters({image(PixelType_RB6I, 37, 11, 3, samples)});
        ASSERT_TRUE(cpu.process());
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(cpu.results.front());
        Rotate_OCLComponent gpu(&processing, cl);
        gpu.setup(false, degrees, PixelType_RB6I);
        const Outcome out = run(gpu, *cl, input);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.device()->width, host->width);
        EXPECT_EQ(out.samples<std::uint16_t>(), hostSamples<std::uint16_t>(*host)) << degrees;
    }
}

} // namespace
