// The component base: stream binding, failures, read-back conversions against the CPU converters, and
// worked values of the components.
#include "OCLComponentFixture.h"
#include "imaging/opencl/OpenCLPassThrough.h"

#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/Hdr_SimpleBlend_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToBgr8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToBgra8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToR210_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb10_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgba16Swapped_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgba16_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToUYUV_Component.h"
#include "imaging/cpu/PixelTypeConvert_Tov210_Component.h"
#include "imaging/cpu/PixelTypeConvert_Toy420_Component.h"
#include "imaging/opencl/Alchemy_OCLComponent.h"
#include "imaging/opencl/CDL_OCLComponent.h"
#include "imaging/opencl/Flip_OCLComponent.h"
#include "imaging/opencl/Histogram_OCLComponent.h"
#include "imaging/opencl/LUT1D_OCLComponent.h"
#include "imaging/opencl/Levels_OCLComponent.h"
#include "imaging/opencl/OCLHdr_SimpleBlend_Component.h"
#include "imaging/opencl/OpenCLDeviceCache.h"

#include <cstring>

using namespace ocltest;

namespace {

// A component whose device step reports failure, used to see what the base class makes of a false
// return.
class FailingStep : public OpenCLComponent
{
public:
    using OpenCLComponent::OpenCLComponent;
    bool processOpenCL() override { return false; }
};

// Hands the uploaded device image on unchanged, so that the read-back alone is tested.
using PassThrough = pellix::test::OpenCLPassThrough;

// Holds the shared device and a processing context for tests that build their own components and
// inputs. Tests mostly go through run(), and call process() directly where the binding of streams
// or the untouched return value matters.
class OpenCLComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
    }

    void readBackMatches(const boost::shared_ptr<HostImageParameter>& input);

    Context processing{0};
    OpenCL::Context* cl = nullptr;
};

TEST_F(OpenCLComponentTest, NotReadyOrWithoutStreamReturnsFalseWithoutDeviceWork)
{
    // process() is called directly because run() would hand in sets through addParameters and so
    // bind a stream. addParameter alone supplies an image but no stream.
    PassThrough component(&processing, cl);
    EXPECT_FALSE(component.process()); // no sets, no stream
    component.addParameter(randomImage(PixelType_BGR8, 4, 4, 1));
    EXPECT_FALSE(component.process()); // no stream bound
    EXPECT_TRUE(component.results.empty());
}

TEST_F(OpenCLComponentTest, AFailingStepThrowsCode13AndTheNodeKeepsTheCode)
{
    FailingStep component(&processing, cl);
    try {
        // run() releases the produced resources and rethrows, so the component's exception arrives
        // here unchanged.
        run(component, {{randomImage(PixelType_BGR8, 4, 4, 1)}});
        FAIL() << "no exception";
    } catch (const OpenCLException& error) {
        EXPECT_STREQ(error.what(), "Failure within processOpenCL");
        EXPECT_EQ(error.code, ImageProcCS_Error);
    }
    // The code stays readable on the component after the exception has been handled.
    EXPECT_EQ(component.getStatusMajor(), ImageProcCS_Error);
}

TEST_F(OpenCLComponentTest, WithoutCopyToHostResultsStayOnTheDeviceAndOthersPassThrough)
{
    PassThrough component(&processing, cl);
    // The requested BGR8 differs from the RB6I input on purpose: with the host copy off the target
    // type causes no read-back, and the result is still a device image.
    component.setup(false, PixelType_BGR8);
    auto results = run(component, {{randomImage(PixelType_RB6I, 5, 3, 2)}});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(boost::dynamic_pointer_cast<CLMemImageParameter>(results[0]));
}

TEST_F(OpenCLComponentTest, ReadBackGivesTheBytesOfTheCpuConverters)
{
    // A fixed seed repeats the same samples in each run. The casts keep the low 16 or 8 bits of
    // each number, so the fourth channel gets arbitrary values as well.
    std::mt19937 random(3);
    std::vector<std::uint16_t> rgba(37 * 23 * 4);
    for (auto& v : rgba)
        v = static_cast<std::uint16_t>(random());
    std::vector<std::uint8_t> bgra(37 * 23 * 4);
    for (auto& v : bgra)
        v = static_cast<std::uint8_t>(random());
    // Odd and even sizes both occur because some targets pack pixels in groups. 4:2:2 pairs
    // columns, so a width of 37 leaves one over, and v210 packs six pixels together, so 37 leaves
    // one and 38 leaves two.
    const boost::shared_ptr<HostImageParameter> inputs[] = {
        randomImage(PixelType_RB6I, 37, 23, 3), randomImage(PixelType_RB6I, 38, 24, 4),
        gradingtest::image(PixelType_RGBA, 37, 23, rgba, 4),
        gradingtest::image(PixelType_BRA8, 37, 23, bgra, 4), randomImage(PixelType_BGR8, 37, 23, 5)};
    for (const auto& input : inputs) {
        SCOPED_TRACE(static_cast<std::uint32_t>(input->pixelType));
        readBackMatches(input);
    }
}

// Runs each CPU converter on the input and, where it yields the wanted type, requires the device
// read-back to give the same bytes. Targets that the CPU cannot reach from this input are passed
// over.
void OpenCLComponentTest::readBackMatches(const boost::shared_ptr<HostImageParameter>& input)
{
    // Pairs a read-back type with a factory for the CPU converter that defines the expected bytes.
    // A factory, not an instance, gives each input a fresh component.
    struct Case
    {
        PixelType target;
        std::function<boost::shared_ptr<ImageProcessingComponent>()> cpu;
    };
    const Case cases[] = {
        {PixelType_BGR8, [&] { return boost::make_shared<PixelTypeConvert_ToBgr8_Component>(&processing); }},
        {PixelType(fourCC("BGRA")),
         [&] { return boost::make_shared<PixelTypeConvert_ToRgb8_Component>(&processing); }},
        {PixelType_BRA8, [&] { return boost::make_shared<PixelTypeConvert_ToBgra8_Component>(&processing); }},
        {PixelType_RGBA,
         [&] { return boost::make_shared<PixelTypeConvert_ToRgba16_Component>(&processing); }},
        {PixelType_ARGB,
         [&] { return boost::make_shared<PixelTypeConvert_ToRgba16Swapped_Component>(&processing); }},
        {PixelType_r210, [&] { return boost::make_shared<PixelTypeConvert_ToR210_Component>(&processing); }},
        {PixelType_DP0B, [&] { return boost::make_shared<PixelTypeConvert_ToRgb10_Component>(&processing); }},
        {PixelType_422I, [&] { return boost::make_shared<PixelTypeConvert_ToUYUV_Component>(&processing); }},
        {PixelType_v210, [&] { return boost::make_shared<PixelTypeConvert_Tov210_Component>(&processing); }},
        {PixelType_420P, [&] { return boost::make_shared<PixelTypeConvert_Toy420_Component>(&processing); }},
    };
    // Counts the real comparisons, as the two skips below could otherwise let the loop end without
    // having checked anything.
    int compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto cpu = c.cpu();
        auto expected = gradingtest::run(*cpu, input);
        if (!expected)
            continue; // no CPU route from this type
        // A result in another type says nothing about this target, so it cannot serve as the
        // reference.
        if (expected->pixelType != c.target)
            continue;
        PassThrough component(&processing, cl);
        component.setup(true, c.target);
        auto converted = firstHost(run(component, {{input}}));
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->pixelType, c.target);
        // Equal strides are what makes the byte comparison below meaningful, since it runs over
        // the rows as one block.
        EXPECT_EQ(converted->stride, expected->stride);
        const std::uint64_t bytes = expected->stride * expected->height;
        // The read-back buffer is sized in whole 4096-byte pages, so its length may exceed the
        // expected bytes and only their range is compared.
        EXPECT_EQ(converted->bufferSize % 4096, 0u);
        EXPECT_EQ(std::memcmp(converted->buffer.get(), expected->buffer.get(), bytes), 0);
        ++compared;
    }
    // Every source type has at least one CPU route to compare with.
    EXPECT_GT(compared, 0);
}

TEST_F(OpenCLComponentTest, UnsupportedReadBackLeavesTheDeviceResultAndFails)
{
    PassThrough component(&processing, cl);
    component.setup(true, PixelType_BGR8);
    // Half results have no conversion kernels.
    EXPECT_TRUE(run(component, {{randomImage(PixelType_RBHF, 5, 3, 2)}}).empty());
    // run() returned an empty set because process returned false, so the component's own results
    // must be looked at to find the device image that stayed behind.
    ASSERT_EQ(component.results.size(), 1u);
    EXPECT_TRUE(boost::dynamic_pointer_cast<CLMemImageParameter>(component.results[0]));
}

// Worked values of the components, one 8-bit pixel each.
std::vector<std::uint8_t> onePixel(OpenCLComponent& component, std::vector<std::uint8_t> bgr)
{
    // Returns the pixel in memory order, blue first. Without a host result it returns an empty
    // vector, so the caller's comparison fails instead of reading through a null pointer.
    auto out = firstHost(run(component, {{gradingtest::flat<std::uint8_t>(PixelType_BGR8, 1, 1, bgr)}}));
    if (!out)
        return {};
    auto* p = static_cast<const std::uint8_t*>(out->buffer.get());
    return {p[0], p[1], p[2]};
}

TEST_F(OpenCLComponentTest, WorkedValuesOfAlchemyCdlAndLevels)
{
    Context& ctx = processing;
    Alchemy_OCLComponent alchemy(&ctx, cl);
    alchemy.setup(true, PixelType_BGR8, 1.0f);
    // R, G, B = 200, 100, 50 lie at bytes 2, 1, 0.
    EXPECT_EQ(onePixel(alchemy, {50, 100, 200}), (std::vector<std::uint8_t>{46, 94, 196}));
    // The sign sets the direction: for this pixel an amount of 1 lowers all three samples and -1
    // raises them, 50 going to 46 and 53.
    alchemy.setup(true, PixelType_BGR8, -1.0f);
    EXPECT_EQ(onePixel(alchemy, {50, 100, 200}), (std::vector<std::uint8_t>{53, 105, 203}));
    alchemy.setup(true, PixelType_BGR8, 0.25f);
    EXPECT_EQ(alchemy.details(), "0.25");

    CDL_OCLComponent cdl(&ctx, cl);
    const boost::array<float, 3> one{1, 1, 1}, zero{0, 0, 0};
    // Saturation 0 leaves only the luma. With the Rec. 709 weights, red 255 and green 128 give
    // 0.2126 * 255 + 0.7152 * 128 = 145.76, stored as 145 in all three channels.
    cdl.setup(true, PixelType_BGR8, one, zero, one, 0.0f);
    EXPECT_EQ(cdl.channelFlags(), (boost::array<cl_int, 3>{0, 0, 0}));
    EXPECT_EQ(onePixel(cdl, {0, 128, 255}), (std::vector<std::uint8_t>{145, 145, 145}));
    // The luma here is 117.65, and saturation 2 doubles each distance from it. Blue comes to 2 *
    // 50 - 117.65 = -17.65 and is clamped to 0, green to 82.35, stored as 82, and red to 282.35,
    // clamped to 255.
    cdl.setup(true, PixelType_BGR8, one, zero, one, 2.0f);
    EXPECT_EQ(onePixel(cdl, {50, 100, 200}), (std::vector<std::uint8_t>{0, 82, 255}));
    cdl.setup(true, PixelType_BGR8, {1, 1.5f, 1}, zero, one, 1.0f);
    // A flag is -1 for a channel whose slope, offset or power acts and 0 for a neutral one. Only
    // the second slope differs from 1 here, and saturation does not count.
    EXPECT_EQ(cdl.channelFlags(), (boost::array<cl_int, 3>{0, -1, 0}));

    Levels_OCLComponent levels(&ctx, cl);
    // The input range 64..192 is stretched to 0..255: 128 gives 64 / 128 * 255 = 127.5, stored as
    // 127, 64 gives 0, and 200 lies above the range and is clamped to 255.
    levels.setup(true, PixelType_BGR8, 7, 0, 255, 64, 192, 1.0f);
    EXPECT_EQ(onePixel(levels, {128, 64, 200}), (std::vector<std::uint8_t>{127, 0, 255}));
    // Here the output range is 16..235, so black lands on 16 whatever the gamma is.
    levels.setup(true, PixelType_BGR8, 7, 16, 235, 0, 255, 2.0f);
    EXPECT_EQ(onePixel(levels, {0, 0, 0}), (std::vector<std::uint8_t>{16, 16, 16}));
    // The details show the reciprocal of the gamma passed in, 0.5 for 2.0.
    EXPECT_NE(levels.details().find(" Input Gamma: 0.5\n"), std::string::npos);
}

TEST_F(OpenCLComponentTest, RefusedInputsFailTheStepInsteadOfHandingOnGarbage)
{
    // A second exposure smaller than the first would be read past its end.
    OCLHdr_SimpleBlend_Component blend(&processing, cl);
    blend.setup(Hdr_SimpleBlend_Component_Settings{});
    // run() clears earlier sets first, so the same component can be used again after a throw. Both
    // exposures must agree in size, which 8x8 and 8x4 do not, and in pixel type, which the next
    // check breaks.
    EXPECT_THROW(run(blend, {{randomImage(PixelType_RB6I, 8, 8, 1)}, {randomImage(PixelType_RB6I, 8, 4, 2)}}),
                 OpenCLException);
    EXPECT_THROW(run(blend, {{randomImage(PixelType_RBHF, 8, 8, 1)}, {randomImage(PixelType_RB6I, 8, 8, 2)}}),
                 OpenCLException);
    // Levels has no kernel for other types: no unwritten image leaves it.
    Levels_OCLComponent levels(&processing, cl);
    // Input and target are both RGBA, so no read-back conversion is involved and the refusal comes
    // from the component's own step.
    levels.setup(true, PixelType_RGBA, 7, 0, 255, 0, 255, 1.0f);
    std::vector<std::uint16_t> rgba(4 * 4 * 4, 1000);
    EXPECT_THROW(run(levels, {{gradingtest::image(PixelType_RGBA, 4, 4, rgba, 4)}}), OpenCLException);
    EXPECT_TRUE(levels.results.empty());
}

TEST_F(OpenCLComponentTest, HistogramBinsAndZeroCountsForOtherTypes)
{
    Histogram_OCLComponent histogram(&processing, cl);
    histogram.setup(true);
    // Two pixels in blue, green, red order: they share blue 10 and green 20 and differ only in
    // red, 30 and 31.
    auto out = firstHost(
        run(histogram, {{gradingtest::image<std::uint8_t>(PixelType_BGR8, 2, 1, {10, 20, 30, 10, 20, 31})}}));
    ASSERT_TRUE(out);
    const auto* bins = static_cast<const std::uint32_t*>(out->buffer.get());
    std::vector<std::uint32_t> expected(768, 0);
    // Red fills bins 0..255, green 256..511 and blue 512..767. The reds count once each, while
    // green 20 at bin 276 and blue 10 at bin 522 count twice.
    expected[30] = expected[31] = 1;
    expected[256 + 20] = expected[512 + 10] = 2;
    EXPECT_EQ(std::vector<std::uint32_t>(bins, bins + 768), expected);
    // A second run on pooled memory starts from zero too.
    out = firstHost(run(histogram, {{randomImage(PixelType_RB6I, 3, 3, 4)}}));
    // Unlike Levels, the histogram does not refuse a type it cannot count: it still delivers its
    // block, with all 768 counts zero.
    ASSERT_TRUE(out);
    bins = static_cast<const std::uint32_t*>(out->buffer.get());
    EXPECT_EQ(std::vector<std::uint32_t>(bins, bins + 768), std::vector<std::uint32_t>(768, 0));
}

TEST_F(OpenCLComponentTest, FlipKernelNamesSizesAndPassThrough)
{
    // The name joins the direction with the OpenCL sample type, which follows from the pixel type.
    // A combination without a kernel, such as RB6I with 10, gives an empty name.
    EXPECT_EQ(Flip_OCLComponent::kernelName(16, PixelType_RBHF, true, true), "flip_both_half");
    EXPECT_EQ(Flip_OCLComponent::kernelName(16, PixelType_RB6I, false, true), "flip_vertical_unsigned_short");
    EXPECT_EQ(Flip_OCLComponent::kernelName(10, PixelType_RB6I, true, false), "");
    EXPECT_EQ(Flip_OCLComponent::globalSize(1000, 256), 1232u);
    // 2073600 is 8100 * 256, already a multiple of the group size, and comes back unchanged.
    EXPECT_EQ(Flip_OCLComponent::globalSize(2073600, 256), 2073600u);
    Flip_OCLComponent flip(&processing, cl);
    flip.setup(false, PixelType_BGR8, false, false);
    auto input = randomImage(PixelType_BGR8, 3, 2, 5);
    // No stream is bound here, yet process succeeds: with neither direction set there is no device
    // work to do.
    flip.addParameter(input);
    EXPECT_TRUE(flip.process());
    ASSERT_EQ(flip.results.size(), 1u);
    // Compares pointers: the input object itself is handed on, not a copy of it.
    EXPECT_EQ(flip.results[0], input);
    EXPECT_EQ(flip.details(), "Flip Horizontal: false\nFlip Vertical: false\n");
}

TEST_F(OpenCLComponentTest, LutIndicesStayInsideTheTableForNegativeAndNanHalves)
{
    auto store = boost::make_shared<LUT1DCacheStore>();
    store->entryCount = 4;
    // Three planar curves of four entries, all rising from 0.1 to 0.4, so each result shows which
    // entry was read.
    store->table = boost::shared_ptr<float>(
        new float[12]{0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f},
        std::default_delete<float[]>());
    LUT1D_OCLComponent lut(&processing, cl);
    lut.setup(true, PixelType_RBHF, store);
    // The samples cover the three ways an index could leave the table: far below 0, not a number,
    // and above the largest finite half, 65504. The first two must read entry 0 and the last one
    // entry 3.
    auto out =
        firstHost(run(lut, {{gradingtest::image<Imath::half>(
                               PixelType_RBHF, 1, 1, gradingtest::halves({-100.0f, NAN, 70000.0f}))}}));
    ASSERT_TRUE(out);
    const auto* h = static_cast<const Imath::half*>(out->buffer.get());
    // Half samples are on the 0..1 scale, as on the CPU.
    EXPECT_FLOAT_EQ(float(h[0]), float(Imath::half(0.1f)));
    EXPECT_FLOAT_EQ(float(h[1]), float(Imath::half(0.1f)));
    // The expected value goes through half as well, because 0.4 has no exact half form and the
    // plain float would not match.
    EXPECT_FLOAT_EQ(float(h[2]), float(Imath::half(0.4f)));
}

TEST_F(OpenCLComponentTest, DeviceCacheUploadsOnceDropsTheOldestAndKeepsKeyOnlyKinds)
{
    // The cache holds at most 10 entries of a kind, a limit that the loop below exceeds by one.
    OpenCL::OpenCLDeviceCache cache(cl, 10);
    DemosaicCache host(10, processing.memoryPool.get());
    auto gauss = host.get(9, 1.5f);
    ASSERT_TRUE(gauss);
    auto first = cache.get(gauss, 0);
    ASSERT_TRUE(first);
    // Nine float weights of 4 bytes each make 36 bytes, the same length that is read back and
    // compared below.
    EXPECT_EQ(first->weights->size(), 36u);
    EXPECT_EQ(first->weights->memType(), std::uint64_t(CL_MEM_READ_ONLY));
    std::vector<float> read(9);
    ASSERT_EQ(cl->readBuffer(first->weights, read.data(), 36, 0), CL_SUCCESS);
    EXPECT_EQ(std::memcmp(read.data(), gauss->taps.get(), 36), 0);
    // Getting the same object again shows that nothing was uploaded a second time. A different
    // second argument makes a separate entry, which brings kind 3 to two.
    EXPECT_EQ(cache.get(gauss, 0), first);
    EXPECT_NE(cache.get(host.get(9, 2.0f), 0), first);
    EXPECT_EQ(cache.size(3), 2u);

    // Keeps the first store alive after the cache has dropped it. Its address then cannot be
    // reused by a later store, which makes the pointer comparison after the loop reliable.
    boost::shared_ptr<OpenCL::ScalarWeightsStore> oldest;
    // Eleven sizes, 100 to 110, go into room for ten, so the last one pushes out the first.
    for (int dst = 100; dst < 111; ++dst) {
        auto weights = host.getGpu(EffectsUtilities::Lanczos, nullptr, dst, 64, 1, 0.0f);
        ASSERT_TRUE(weights);
        auto stored = cache.get(weights, 0);
        ASSERT_TRUE(stored);
        if (dst == 100)
            oldest = stored;
        EXPECT_EQ(stored->weightImage->width, std::uint64_t(weights->taps));
        EXPECT_EQ(stored->indexImage->height, std::uint64_t(dst));
        // Using size 100 again on each pass does not save it: entries leave by the order in which
        // they came in, not by last use. When 110 enters, the original 100 is dropped and this
        // call stores a new one.
        cache.get(host.getGpu(EffectsUtilities::Lanczos, nullptr, 100, 64, 1, 0.0f),
                  0); // asked again in between
    }
    EXPECT_EQ(cache.size(6), 10u);
    EXPECT_NE(cache.get(host.getGpu(EffectsUtilities::Lanczos, nullptr, 100, 64, 1, 0.0f), 0), oldest);

    auto bell = cache.get(host.get(0.5f, 0.25f), 0);
    ASSERT_TRUE(bell);
    // The key is 8 bytes long, the size of the two float arguments.
    EXPECT_EQ(bell->key.size(), 8u);
    cache.clear();
    // Covers kinds 0 to 6, among them kinds 3 and 6, which were filled above.
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_EQ(cache.size(kind), 0u);
}

} // namespace
