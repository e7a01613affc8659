// The OpenCL restricted range: worked values per layout, pass-through of halves, refusals, the CPU twin.
#include "GeometryFixture.h"
#include "LogCapture.h"

#include "imaging/cpu/RestrictedRange_Component.h"
#include "imaging/opencl/RestrictedRange_OCLComponent.h"

using namespace geometrytest;

namespace {

// Holds the borrowed device context and a processing context that outlives the components made in
// apply. Without a device, SetUp skips the test before its body runs.
class RestrictedRangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
    }
    // Builds a new component for each frame and sets it up with the frame's own pixel type, so no
    // state passes between the calls of one test.
    Outcome apply(const boost::shared_ptr<HostImageParameter>& input)
    {
        RestrictedRange_OCLComponent range(&processing, cl);
        range.setup(false, input->pixelType);
        return run(range, *cl, input);
    }
    Context processing{0};
    OpenCL::Context* cl = nullptr;
};

// The expected values follow v * 219 / 255 + 16 with the fraction dropped: 128 gives 125.9 and is
// stored as 125, and 1 gives 16.86 and is stored as 16. Alpha is treated like a colour, so an
// opaque 255 becomes 235.
TEST_F(RestrictedRangeTest, EightBitSamplesIncludingAlpha)
{
    const Outcome bgr = apply(image<std::uint8_t>(PixelType_BGR8, 2, 1, 3, {0, 255, 128, 1, 2, 254}));
    ASSERT_TRUE(bgr.ok);
    EXPECT_EQ(bgr.device()->name, "Restricted Range Result Image");
    EXPECT_EQ(bgr.samples<std::uint8_t>(), (std::vector<std::uint8_t>{16, 235, 125, 16, 17, 234}));
    const Outcome bgra = apply(image<std::uint8_t>(PixelType_BRA8, 1, 1, 4, {0, 128, 255, 255}));
    ASSERT_TRUE(bgra.ok);
    EXPECT_EQ(bgra.samples<std::uint8_t>(), (std::vector<std::uint8_t>{16, 125, 235, 235}));
}

// These values match v * 219 / 256 + 4096 with the fraction dropped: 32768 gives 28032 + 4096 =
// 32128, and 65535 gives 56063 + 4096 = 60159, one below 235 * 256.
TEST_F(RestrictedRangeTest, SixteenBitSamplesIncludingAlpha)
{
    const Outcome rgb = apply(image<std::uint16_t>(PixelType_RB6I, 1, 1, 3, {32768, 0, 65535}));
    ASSERT_TRUE(rgb.ok);
    EXPECT_EQ(rgb.samples<std::uint16_t>(), (std::vector<std::uint16_t>{32128, 4096, 60159}));
    const Outcome rgba = apply(image<std::uint16_t>(PixelType_RGBA, 1, 1, 4, {65535, 0, 32768, 65535}));
    ASSERT_TRUE(rgba.ok);
    EXPECT_EQ(rgba.samples<std::uint16_t>(), (std::vector<std::uint16_t>{60159, 4096, 32128, 60159}));
}

// Swaps the four bytes, which yields big-endian storage on a little-endian host. The tests compose
// words in host order first and swap last.
std::uint32_t bigEndian(std::uint32_t w)
{
    return __builtin_bswap32(w);
}

// The results match v * 876 / 1024 + 64 with the fraction dropped: 512 gives 438 + 64 = 502, 1023
// gives 939 and 1 stays at 64.
TEST_F(RestrictedRangeTest, TenBitWordsKeepTheirLayout)
{
    struct Case
    {
        PixelType type;
        // Position of the blue field. With shift 2 the fields start at bits 22, 12 and 2, leaving
        // the two low bits unused; with shift 0 they start at 20, 10 and 0, leaving the two high
        // bits unused. Whole words are compared, so the unused bits must come back as zero.
        int shift;
    };
    for (const Case c : {Case{PixelType_DP0B, 2}, Case{PixelType_r210, 0}}) {
        auto word = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
            return bigEndian((r << (c.shift + 20)) | (g << (c.shift + 10)) | (b << c.shift));
        };
        auto input = image<std::uint32_t>(c.type, 2, 1, 1, {word(1023, 1023, 1023), word(0, 512, 1)});
        input->numChannels = 3;
        input->bitDepth = 10;
        const Outcome out = apply(input);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.samples<std::uint32_t>(),
                  (std::vector<std::uint32_t>{word(939, 939, 939), word(64, 502, 64)}));
    }
}

// The value 0x3c00 is 1.0 as a half and must come back unchanged. The log is cumulative, so the
// check that no conversion was announced has to stand before the later runs.
TEST_F(RestrictedRangeTest, HalvesPassAndOtherTypesAreRefused)
{
    pellix::test::LogCapture log;
    auto half = image<std::uint16_t>(PixelType_RBHF, 1, 1, 3, {0x3c00, 0, 0});
    const Outcome passed = apply(half);
    ASSERT_TRUE(passed.ok);
    ASSERT_EQ(passed.results.size(), 1u);
    EXPECT_EQ(passed.samples<std::uint16_t>(), (std::vector<std::uint16_t>{0x3c00, 0, 0}));
    EXPECT_FALSE(log.contains("Applying SMPTE"));

    auto floats = image<float>(PixelType(0x42524146), 1, 1, 4, {0.5f, 0.5f, 0.5f, 1.0f}); // BRAF
    EXPECT_FALSE(apply(floats).ok);
    EXPECT_TRUE(log.contains("Unsupported pixel type for SMPTE Restricted Range"));

    RestrictedRange_OCLComponent lonely(&processing, cl);
    // With no inputs required and none added, processOpenCL is called directly and must notice the
    // missing frame itself.
    lonely.requiredInputs = 0;
    EXPECT_FALSE(lonely.processOpenCL());
    EXPECT_TRUE(log.contains("Not enough parameters to OCL effect"));
}

// Both sides must agree exactly, with no tolerance, so the kernel has to drop fractions just as
// the CPU code does. The bit depth selects the sample type in which the buffers are read.
TEST_F(RestrictedRangeTest, AgreesWithTheCpuTwin)
{
    for (const auto& input : {image(PixelType_BGR8, 37, 11, 3, ramp<std::uint8_t>(37 * 11 * 3, 2, 256)),
                              image(PixelType_RB6I, 37, 11, 3, ramp<std::uint16_t>(37 * 11 * 3, 4, 65536))}) {
        RestrictedRange_Component cpu(&processing);
        cpu.addParameters({input});
        ASSERT_TRUE(cpu.process());
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(cpu.results.front());
        const Outcome out = apply(input);
        ASSERT_TRUE(out.ok);
        if (input->bitDepth == 8)
            EXPECT_EQ(out.samples<std::uint8_t>(), hostSamples<std::uint8_t>(*host));
        else
            EXPECT_EQ(out.samples<std::uint16_t>(), hostSamples<std::uint16_t>(*host));
    }
}

} // namespace
