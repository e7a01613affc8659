/*
 * Feeds small host images through the pixel type converters and compares the bytes, the image
 * layout, the error text and the state left in the converter with expected values. Several tests
 * share one path: a factory from make() builds a converter on the fixture's context, an input is
 * added, process() runs, and the result or the captured error output is examined. Inputs must be
 * added before process(), and a capture must be started before the call whose output it checks.
 * The r210 converter reports to the log, the other converters to standard error, so refusals are
 * tested in two ways.
 */
#include "imaging/cpu/RgbOutputConverter.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/LogCapture.h"
#include "imaging/cpu/OutputTestImages.h"
#include "imaging/cpu/PixelTypeConvert_ToBgr8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToBgra8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToR210_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb10_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb16_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgba16Swapped_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgba16_Component.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ZarnImageProcessing;
using namespace outputtest;

namespace {

using Factory = std::function<std::unique_ptr<ImageProcessingComponent>(Context*)>;

// Wraps the construction of T in a callable, so that converters of different classes fit in one
// table column. Nothing is built until the callable gets a context, and each call gives a new
// converter that holds no earlier parameters or results.
template <typename T> Factory make()
{
    return [](Context* c) { return std::make_unique<T>(c); };
}

// Little-endian host samples as bytes, for inputs given as 16-bit samples.
std::vector<std::uint8_t> le16(std::initializer_list<std::uint16_t> samples)
{
    // The low byte goes first whatever the host, so 0x1234 becomes 0x34, 0x12. The big-endian ARGB
    // outputs are therefore written as plain byte lists in the tables and not through this helper.
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(s));
        bytes.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    return bytes;
}

// GoogleTest builds a new fixture for each test, so the context and its memory pool are not shared
// between tests and pool figures read in one test don't depend on another.
class RgbOutputConverterTest : public ::testing::Test
{
protected:
    // Converters receive a pointer to this member. They are locals of the test bodies, so they are
    // gone before the context is destroyed.
    Context context{0};

    // Adds the input as a parameter, processes once and hands back the result. A failed process()
    // gives a null pointer, so callers assert on the return value before they dereference it.
    boost::shared_ptr<HostImageParameter> run(ImageProcessingComponent& converter,
                                              boost::shared_ptr<HostImageParameter> input)
    {
        converter.addParameter(input);
        if (!converter.process())
            return {};
        return onlyResult(converter);
    }
};

} // namespace

// Goes through all 65536 inputs, because a rounding or shifting shortcut can agree with the
// quotient on most values and still differ on some. For example 32768 / 257 is 127.5 and must give
// 127, while 32896 is exactly 128 x 257 and gives 128.
TEST(RgbOutputSamplesTest, SixteenToEightBitsIsTheIntegerQuotientBy257)
{
    // The counter is wider than 16 bits on purpose: a std::uint16_t would wrap from 65535 to 0 and
    // the loop would not end.
    for (unsigned v = 0; v <= 65535; ++v)
        ASSERT_EQ(RgbOutputSamples::c8(static_cast<std::uint16_t>(v)), v / 257) << v;
}

// Converts one pixel per case and compares the raw output bytes, which pins channel order, byte
// order, bit packing and the fill value of an added alpha or leading word together.
TEST_F(RgbOutputConverterTest, ConvertsTheReferencePixels)
{
    struct Case
    {
        const char* what;
        Factory converter;
        PixelType input;
        // Bytes per input pixel. It must equal the length of the in list, since each image is a
        // single pixel.
        std::uint64_t inputPixelSize;
        std::vector<std::uint8_t> in;
        std::vector<std::uint8_t> out;
    };
    // The middle sample tells truncation from rounding: 32768 gives 127 in 8 bits, where rounding
    // would give 128. In 10 bits the expected value is 512.
    const std::vector<std::uint8_t> rb6i = le16({65535, 32768, 0});
    // Four different words, which become 0, 255, 128 and 1 in 8 bits, so the output shows which of
    // them a converter read. The BGR8 case expects 128, 255, 0, taken from w2, w1, w0, whereas the
    // RB6I case expects w1 to w3.
    const std::vector<std::uint8_t> rgba = le16({0, 65535, 32896, 257});
    // In the packed 10-bit cases the pixel is a big-endian 32-bit word. DP0B has red in the top
    // ten bits and two unused bits at the bottom: 1023, 512, 0 gives FF E0 00 00. r210 has the two
    // unused bits at the top, so the same pixel is shifted right by two and reads 3F F8 00 00. A
    // DP0B input ending in 03 must give the same r210 bytes, because its low two bits carry no
    // colour.
    const Case cases[] = {
        {"RB6I to BGR8", make<PixelTypeConvert_ToBgr8_Component>(), PixelType_RB6I, 6, rb6i, {0, 127, 255}},
        {"RB6I to BRA8",
         make<PixelTypeConvert_ToBgra8_Component>(),
         PixelType_RB6I,
         6,
         rb6i,
         {0, 127, 255, 255}},
        {"RB6I to RGB8", make<PixelTypeConvert_ToRgb8_Component>(), PixelType_RB6I, 6, rb6i, {255, 127, 0}},
        {"RB6I to DP0B",
         make<PixelTypeConvert_ToRgb10_Component>(),
         PixelType_RB6I,
         6,
         rb6i,
         {0xFF, 0xE0, 0, 0}},
        {"RB6I to r210",
         make<PixelTypeConvert_ToR210_Component>(),
         PixelType_RB6I,
         6,
         rb6i,
         {0x3F, 0xF8, 0, 0}},
        {"DP0B to r210",
         make<PixelTypeConvert_ToR210_Component>(),
         PixelType_DP0B,
         4,
         {0xFF, 0xE0, 0, 0},
         {0x3F, 0xF8, 0, 0}},
        {"DP0B low bits dropped",
         make<PixelTypeConvert_ToR210_Component>(),
         PixelType_DP0B,
         4,
         {0xFF, 0xE0, 0, 0x03},
         {0x3F, 0xF8, 0, 0}},
        {"RB6I to ARGB",
         make<PixelTypeConvert_ToRgba16Swapped_Component>(),
         PixelType_RB6I,
         6,
         le16({0x1234, 0, 0xFFFF}),
         {0xFF, 0xFF, 0x12, 0x34, 0, 0, 0xFF, 0xFF}},
        {"RB6I to RGBA", make<PixelTypeConvert_ToRgba16_Component>(), PixelType_RB6I, 6,
         le16({0x1234, 0, 0xFFFF}), le16({65535, 0x1234, 0, 0xFFFF})},
        {"BRA8 to BGR8",
         make<PixelTypeConvert_ToBgr8_Component>(),
         PixelType_BRA8,
         4,
         {10, 20, 30, 40},
         {10, 20, 30}},
        {"BRA8 to RGB8",
         make<PixelTypeConvert_ToRgb8_Component>(),
         PixelType_BRA8,
         4,
         {10, 20, 30, 40},
         {30, 20, 10}},
        {"BGR8 to BRA8",
         make<PixelTypeConvert_ToBgra8_Component>(),
         PixelType_BGR8,
         3,
         {10, 20, 30},
         {10, 20, 30, 255}},
        {"RGBA to BGR8 reads w0..w2",
         make<PixelTypeConvert_ToBgr8_Component>(),
         PixelType_RGBA,
         8,
         rgba,
         {128, 255, 0}},
        {"RGBA to RB6I reads w1..w3", make<PixelTypeConvert_ToRgb16_Component>(), PixelType_RGBA, 8, rgba,
         le16({65535, 32896, 257})},
        {"RGBA to ARGB replaces w0",
         make<PixelTypeConvert_ToRgba16Swapped_Component>(),
         PixelType_RGBA,
         8,
         le16({7, 0x0102, 0x0304, 0x0506}),
         {0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}},
        {"RGBA to DP0B reads w1..w3",
         make<PixelTypeConvert_ToRgb10_Component>(),
         PixelType_RGBA,
         8,
         le16({0, 65535, 0, 0}),
         {0xFF, 0xC0, 0, 0}},
        {"RGBA to r210 reads w1..w3",
         make<PixelTypeConvert_ToR210_Component>(),
         PixelType_RGBA,
         8,
         le16({0, 0, 0, 65535}),
         {0, 0, 0x03, 0xFF}},
    };
    for (const Case& c : cases) {
        auto converter = c.converter(&context);
        auto result = run(*converter, bytesImage(c.input, 1, 1, c.inputPixelSize, c.in));
        // An assertion and not an expectation, because the next line dereferences the result. The
        // label names the table row that failed.
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(bytesOf(*result), c.out) << c.what;
    }
}

// Compares whole rows with a plain per-pixel expansion, so an error where a group of four pixels
// meets the leftover pixels shows up. Width 11, for example, is two groups and three single
// pixels.
TEST_F(RgbOutputConverterTest, BgrRowsOfAnyLengthBecomeOpaqueBgraPixelForPixel)
{
    // Lengths around the four pixels the converter takes at once; every byte value in every position.
    for (std::uint64_t width : {1u, 3u, 4u, 5u, 8u, 11u, 86u}) {
        std::vector<std::uint8_t> in(3 * width), want;
        // 37 is odd, so 256 consecutive indices give 256 different bytes, and the 258 bytes of the
        // 86-pixel row contain each value. Adding the width makes the rows start differently:
        // width 5 begins 5, 42, 79.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = std::uint8_t(i * 37 + width);
        for (std::size_t p = 0; p < width; ++p)
            want.insert(want.end(), {in[3 * p], in[3 * p + 1], in[3 * p + 2], 255});
        auto converter = make<PixelTypeConvert_ToBgra8_Component>()(&context);
        auto result = run(*converter, bytesImage(PixelType_BGR8, width, 1, 3, in));
        ASSERT_TRUE(result) << width;
        EXPECT_EQ(bytesOf(*result), want) << width;
    }
}

// Checks the description of the output image and not its pixels: names, type, channel count,
// depth, and sizes without row padding. It also checks that a successful run leaves the converter
// with no input.
TEST_F(RgbOutputConverterTest, OutputImagesCarryTheLayoutOfTheirTarget)
{
    struct Case
    {
        Factory converter;
        PixelType target;
        // The two 16-bit targets expect a depth of 12, the value set on the input below, while the
        // 8-bit and 10-bit targets expect their own depth whatever the input says.
        std::uint64_t channels, bitDepth, pixelSize;
        const char* description;
        const char* friendlyName;
    };
    const Case cases[] = {
        {make<PixelTypeConvert_ToBgr8_Component>(), PixelType_BGR8, 3, 8, 3, "Converted to 8-bit BGR",
         "Convert PixelType to 8-bit BGR"},
        {make<PixelTypeConvert_ToBgra8_Component>(), PixelType_BRA8, 4, 8, 4, "Converted to 8-bit BGRA",
         "Convert PixelType to 8-bit BGRA"},
        {make<PixelTypeConvert_ToRgb8_Component>(), PixelType_BGRA, 3, 8, 3, "Converted to 8-bit RGB",
         "Convert PixelType to 8-bit RGB"},
        {make<PixelTypeConvert_ToRgba16_Component>(), PixelType_RGBA, 4, 12, 8, "Converted to 16-bit ARGB",
         "Convert PixelType to 16-bit ARGB"},
        {make<PixelTypeConvert_ToRgba16Swapped_Component>(), PixelType_ARGB, 4, 12, 8,
         "Converted to 16-bit ARGB Swapped", "Convert PixelType to 16-bit Swapped ARGB"},
        {make<PixelTypeConvert_ToRgb10_Component>(), PixelType_DP0B, 3, 10, 4, "Converted to 10-bit RGB",
         "Convert PixelType to 10-bit RGB"},
        {make<PixelTypeConvert_ToR210_Component>(), PixelType_r210, 3, 10, 4, "",
         "Convert PixelType to 10-bit r210"},
    };
    for (const Case& c : cases) {
        auto converter = c.converter(&context);
        EXPECT_EQ(converter->friendlyName(), c.friendlyName);
        EXPECT_EQ(converter->details(), "");
        // An odd width needs nothing special: 3 × 2 pixels, rows packed.
        auto input = samplesImage(PixelType_RB6I, 3, 2, 3, std::vector<std::uint16_t>(18, 40000));
        // Set to a value that differs from the depths of the 8-bit and 10-bit targets, so a
        // converter that wrongly copied or wrongly replaced the depth would be noticed.
        input->bitDepth = 12;
        auto result = run(*converter, input);
        ASSERT_TRUE(result) << c.friendlyName;
        EXPECT_EQ(result->name, c.description);
        EXPECT_EQ(result->pixelType, c.target);
        EXPECT_EQ(result->numChannels, c.channels);
        EXPECT_EQ(result->bitDepth, c.bitDepth);
        EXPECT_EQ(result->pixelSize, c.pixelSize);
        // Rows follow each other without alignment: three BGR8 pixels give a stride of 9, not 12,
        // and the two rows fill 18 bytes.
        EXPECT_EQ(result->stride, 3 * c.pixelSize);
        EXPECT_EQ(result->bufferSize, 6 * c.pixelSize);
        // Asks the pool for the size of the block itself, so the buffer must come from this
        // context's pool and match the size the image states.
        EXPECT_EQ(context.memoryPool->memsize(result->buffer.get()), 6 * c.pixelSize);
        // The base step released the input.
        EXPECT_FALSE(converter->isReady());
        EXPECT_TRUE(converter->parameterSets.empty());
    }
}

TEST_F(RgbOutputConverterTest, AnImageOfTheTargetTypePassesThroughAsTheSameObject)
{
    PixelTypeConvert_ToRgba16_Component converter(&context);
    auto input = samplesImage(PixelType_RGBA, 1, 1, 4, {1, 2, 3, 4});
    // Read after the input has been created, so that memory taken for the input is already in the
    // figure and a later difference can come only from the conversion.
    const unsigned long allocated = context.memoryPool->bytesAllocated();
    converter.addParameter(input);
    ASSERT_TRUE(converter.process());
    // Comparing shared pointers compares addresses, so a copy with equal pixels would fail here.
    EXPECT_EQ(onlyResult(converter), input);
    EXPECT_EQ(context.memoryPool->bytesAllocated(), allocated);
}

// Compares the whole captured text, so the final newline and the absence of further output are
// part of what is checked.
TEST_F(RgbOutputConverterTest, RefusalsGoToStandardErrorWithTheConvertersName)
{
    struct Case
    {
        Factory converter;
        PixelType input;
        const char* message;
    };
    const Case cases[] = {
        {make<PixelTypeConvert_ToBgr8_Component>(), PixelType_RBHF,
         "Pixel type RBHF not supported by this BGR8 conversion component.\n"},
        {make<PixelTypeConvert_ToRgb16_Component>(), PixelType_BGR8,
         "Pixel type BGR8 not supported by this RGB16 conversion component.\n"},
        {make<PixelTypeConvert_ToRgba16_Component>(), PixelType_RGBF,
         "Pixel type RGBF not supported by this RGBA16 conversion component.\n"},
        {make<PixelTypeConvert_ToRgba16Swapped_Component>(), PixelType_BGR8,
         "Pixel type BGR8 not supported by this RGBA16SWAP conversion component.\n"},
        {make<PixelTypeConvert_ToRgb10_Component>(), PixelType_r210,
         "Pixel type r210 not supported by this RGB10 conversion component.\n"},
        {make<PixelTypeConvert_ToRgb8_Component>(), PixelType_BGR8,
         "Pixel type BGR8 not supported by this RGB8 conversion component.\n"},
        {make<PixelTypeConvert_ToBgra8_Component>(), PixelType_DP0B,
         "Pixel type DP0B not supported by this BGRA8 conversion component.\n"},
    };
    for (const Case& c : cases) {
        auto converter = c.converter(&context);
        // One pixel of eight zero bytes serves all the cases, because the refusal depends on the
        // pixel type and not on the data.
        converter->addParameter(bytesImage(c.input, 1, 1, 8, std::vector<std::uint8_t>(8)));
        // GoogleTest allows one standard error capture at a time, so each one is closed by
        // GetCapturedStderr() before the next case starts.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(converter->process());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_TRUE(converter->results.empty());
        // A refused input stays held.
        EXPECT_TRUE(converter->isReady());
    }
}

// Gives the same faulty input to a BGR8 and an r210 converter. The first must write its short
// message to standard error, the second must log its own wording once and leave standard error
// empty.
TEST_F(RgbOutputConverterTest, InputFaultsAreReportedOnTheConvertersStream)
{
    struct Case
    {
        const char* what;
        // Called once for each of the two converters, so it has to build its input anew on each
        // call.
        std::function<void(ImageProcessingComponent&)> feed;
        const char* standardError;
        const char* logged;
    };
    // Returns a new image each time, since some cases damage the image before they add it.
    auto good = [] { return samplesImage(PixelType_RB6I, 1, 1, 3, {1, 2, 3}); };
    const Case cases[] = {
        {"two lists",
         [&](ImageProcessingComponent& c) {
             c.addParameter(good());
             c.addParameter(good());
         },
         "Bad number of parameters\n", "Invalid number of parameters"},
        {"no host image",
         [](ImageProcessingComponent& c) {
             c.addParameters({boost::make_shared<Parameter>("not an image")});
         },
         "Bad image parameter\n", "Bad Image Parameter"},
        {"empty list", [](ImageProcessingComponent& c) { c.addParameters({}); }, "Bad image parameter\n",
         "Bad Image Parameter"},
        {"no data",
         [&](ImageProcessingComponent& c) {
             auto image = good();
             // Drops the pixels but leaves width, height and the other fields as they were, so the
             // missing buffer itself has to be detected.
             image->buffer.reset();
             c.addParameter(image);
         },
         "Bad image\n", "Bad Image."},
        {"buffer shorter than its rows",
         [&](ImageProcessingComponent& c) {
             auto image = good();
             // Two RB6I pixels need 12 bytes, but the buffer was made from three samples, which is
             // 6 bytes.
             image->width = 2;
             c.addParameter(image);
         },
         "Bad image\n", "Bad Image."},
    };
    for (const Case& c : cases) {
        PixelTypeConvert_ToBgr8_Component bgr8(&context);
        c.feed(bgr8);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(bgr8.process()) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.standardError) << c.what;

        // Declared inside the loop, so each case counts messages in its own capture.
        LogCapture log;
        PixelTypeConvert_ToR210_Component r210(&context);
        c.feed(r210);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(r210.process()) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(log.count(c.logged), 1) << c.what;
    }
}

// The wording begins with "Pixel Type", with a capital T, unlike the messages that the other
// converters write to standard error.
TEST_F(RgbOutputConverterTest, R210RefusesOtherTypesInTheLog)
{
    LogCapture log;
    PixelTypeConvert_ToR210_Component converter(&context);
    converter.addParameter(bytesImage(PixelType_BGR8, 1, 1, 3, {1, 2, 3}));
    EXPECT_FALSE(converter.process());
    EXPECT_EQ(log.count("Pixel Type BGR8 not supported by this r210 conversion component."), 1);
}

// Both failures, processing without an input and failing to get an output block, are told to the
// caller through the false return value alone.
TEST_F(RgbOutputConverterTest, NotReadyAndExhaustedPoolFailSilently)
{
    PixelTypeConvert_ToBgr8_Component converter(&context);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(converter.process());

    // A frame far larger than any mapping the system grants: the pool gives no block.
    auto huge = claimingOversize(samplesImage(PixelType_RB6I, 1, 1, 3, {1, 2, 3}));
    converter.addParameter(huge);
    EXPECT_FALSE(converter.process());
    // The capture spans both process() calls, so neither may have written anything.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(converter.results.empty());
}
