// The Metal colour-space conversion and restricted range against their CPU twins, their kernel names
// and arguments, and their pass-throughs and refusals.
#include "../cpu/TwinImages.h"
#include "MetalTestSupport.h"

#include "imaging/core/LogCapture.h"
#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"
#include "imaging/cpu/RestrictedRange_Component.h"
#include "imaging/metal/components/ColorspaceConversion_MetalComponent.h"
#include "imaging/metal/components/RestrictedRange_MetalComponent.h"
#include "platform/metal/DispatchRecorder.h"

namespace {

using namespace metaltest;
using Gamut = pixel::ColorSpaceGamut;
using Gamma = pixel::ColorSpaceGamma;
using pixel::ColorSpace;

// Each test compares two routes for one input: the CPU twin reads the host image, while the Metal
// side goes through device(), run() and sameBytes(). Components hold pointers to both contexts, so
// they live as locals of the test bodies and are gone before the fixture's members.
struct ColourSpaceFixture : ::testing::Test
{
    // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
    // with a context that did not come up.
    void SetUp() override { ASSERT_TRUE(e.enabled); }

    // Copies the host image into a Metal image of the same type, size and pixel size. The host
    // image is left alone, so one random input can feed both twins.
    boost::shared_ptr<MetalMemImageParameter> device(const HostImageParameter& host)
    {
        const auto* p = static_cast<const unsigned char*>(host.buffer.get());
        auto image = metalImage(e.metal, host.pixelType, host.width, host.height, host.pixelSize,
                                std::vector<unsigned char>(p, p + host.bufferSize));
        // metalImage takes no channel count, so it is carried over by hand to keep the device
        // image's description equal to the host's.
        image->numChannels = host.numChannels;
        return image;
    }

    // The component's one result after a run, and the dispatches it made.
    boost::shared_ptr<MetalMemImageParameter> run(MetalComponent& component,
                                                  const boost::shared_ptr<MetalMemImageParameter>& input,
                                                  std::vector<MTL::CommandRecord>* dispatches = nullptr)
    {
        // The recorder has to exist before the chain runs, and its list is copied out below
        // because the recorder ends with this function.
        MTL::DispatchRecorder recorder(e.metal.getDevice());
        ParameterSet out;
        const bool ok = runChain({&component}, {input}, out);
        // Copied before the result check, so a caller also gets the dispatches of a run that
        // failed.
        if (dispatches)
            *dispatches = recorder.dispatches();
        // Null stands for a failed run, for a result count other than one and, through the cast
        // below, for a result that is no Metal image. A test that expects a refusal therefore
        // looks at the log as well.
        if (!ok || out.size() != 1)
            return {};
        return boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
    }

    // The CPU buffer sets the length of the comparison, so the whole buffer counts and not only a
    // sample of pixels. A null GPU image, which is how run() reports failure, compares as unequal
    // instead of being read.
    static bool sameBytes(const HostImageParameter& cpu, const boost::shared_ptr<MetalMemImageParameter>& gpu)
    {
        if (!gpu)
            return false;
        const auto* p = static_cast<const unsigned char*>(cpu.buffer.get());
        return bytesOf(gpu, cpu.bufferSize) == std::vector<unsigned char>(p, p + cpu.bufferSize);
    }

    Context processing{2};
    EnabledContext e;
};

TEST_F(ColourSpaceFixture, ConversionsEqualTheCpuTwinBitForBit)
{
    // The last pair changes the gamut value as well as the gamma, so by the rule in
    // KernelNamesFollowTheColourSpaces it belongs to the combined kernel, like the third.
    const std::pair<ColorSpace, ColorSpace> conversions[] = {
        {{Gamut::REC709, Gamma::GAMMA22}, {Gamut::REC709, Gamma::REC709}}, // gamma only
        {{Gamut::YCBCR, Gamma::LINEAR}, {Gamut::REC709, Gamma::LINEAR}},   // gamut only
        {{Gamut::REC709, Gamma::LINEAR}, {Gamut::YCBCR, Gamma::REC709}},   // both
        {{Gamut::REC709, Gamma::SRGB}, {Gamut::REC709, Gamma::LINEAR}},    // the sRGB curve, both ways
        {{Gamut::REC709, Gamma::REC709}, {Gamut::SRGB, Gamma::SRGB}},
    };
    // Two types, two sizes and five pairs give 20 comparisons. 37 and 23 are odd, so they do not
    // fill whole groups of threads: in groups of 16, a width of 37 needs three groups covering 48,
    // and the surplus must not disturb the image. 1920 is a multiple of 16.
    for (PixelType type : {PixelType_BGR8, PixelType_RB6I})
        for (auto [w, h] : {std::pair<std::uint64_t, std::uint64_t>{37, 23}, {1920, 8}})
            for (const auto& [from, to] : conversions) {
                SCOPED_TRACE(from.name() + " to " + to.name() + " " + std::to_string(w));
                auto input = gradingtest::randomImage(type, w, h, 5);
                auto cpu = boost::make_shared<ColorspaceConversion_SoftwareComponent>(&processing);
                // The CPU twin is told the pixel type here, while the Metal component's setup gets
                // only the two colour spaces and takes the type from the image it is given.
                cpu->setup(type, from, to);
                auto want = gradingtest::run(*cpu, input);
                // Must be fatal, because want is dereferenced in the comparison below.
                ASSERT_TRUE(want);
                ColorspaceConversion_MetalComponent gpu(&processing, &e.metal);
                gpu.setup(from, to);
                EXPECT_TRUE(sameBytes(*want, run(gpu, device(*input))));
            }
}

// The kernel follows from which halves of the two colour spaces differ. Gamma NONE counts as
// LINEAR: SRGB/NONE to REC709/LINEAR differs in both enum values, yet only the gamut kernel is
// expected, since there is no curve to undo.
TEST_F(ColourSpaceFixture, KernelNamesFollowTheColourSpaces)
{
    struct Case
    {
        ColorSpace from, to;
        const char* kernel;
    } const cases[] = {
        {{Gamut::REC709, Gamma::SRGB}, {Gamut::REC709, Gamma::REC709}, "gamma_conversion_kernel"},
        {{Gamut::SRGB, Gamma::LINEAR}, {Gamut::REC709, Gamma::LINEAR}, "gamut_conversion_kernel"},
        {{Gamut::SRGB, Gamma::NONE}, {Gamut::REC709, Gamma::LINEAR}, "gamut_conversion_kernel"},
        {{Gamut::SRGB, Gamma::LINEAR}, {Gamut::REC709, Gamma::REC709}, "gamma_and_gamut_conversion_kernel"},
        {{Gamut::SRGB, Gamma::GAMMA22}, {Gamut::REC709, Gamma::LINEAR}, "gamma_and_gamut_conversion_kernel"},
    };
    for (const Case& c : cases) {
        ColorspaceConversion_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(c.from, c.to);
        EXPECT_EQ(gpu.getKernelName(), c.kernel) << c.from.name() << " to " << c.to.name();
        // Both values are checked after setup alone, before the component has seen an image, so
        // they cannot depend on the input's type.
        EXPECT_EQ(gpu.outputPixelType, PixelType_RB6I);
        EXPECT_FALSE(gpu.transferToHost);
    }
}

TEST_F(ColourSpaceFixture, ConversionArgumentsCarryTheCodesAndTheSampleMaximum)
{
    const ColorSpace from{Gamut::REC709, Gamma::GAMMA22}, to{Gamut::YCBCR, Gamma::REC709};
    // The maximum is the largest sample of the input type: 2^8 - 1 = 255 for 8 bits and 2^16 - 1 =
    // 65535 for 16 bits. Setup is the same for both, so the value has to come from the image.
    for (auto [type, maximum] : {std::pair{PixelType_BGR8, 255.0f}, {PixelType_RB6I, 65535.0f}}) {
        ColorspaceConversion_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(from, to);
        std::vector<MTL::CommandRecord> d;
        ASSERT_TRUE(run(gpu, device(*gradingtest::randomImage(type, 8, 4, 1)), &d));
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].commandBufferLabel, "ColorSpace Convert");
        EXPECT_EQ(d[0].argument<std::int32_t>(4), 3);
        EXPECT_EQ(d[0].argument<std::int32_t>(5), 3);
        EXPECT_EQ(d[0].argument<float>(6), maximum);
        // Indices 7 to 10 hold source gamut, source gamma, target gamut and target gamma, in that
        // order. All four are plain integers, so a swap would raise no type error; the enum values
        // are checked one by one for that reason.
        EXPECT_EQ(d[0].argument<std::int32_t>(7), int(Gamut::REC709));
        EXPECT_EQ(d[0].argument<std::int32_t>(8), int(Gamma::GAMMA22));
        EXPECT_EQ(d[0].argument<std::int32_t>(9), int(Gamut::YCBCR));
        EXPECT_EQ(d[0].argument<std::int32_t>(10), int(Gamma::REC709));
    }
}

TEST_F(ColourSpaceFixture, EqualColourSpacesShareTheBufferAndRefuseOtherTypes)
{
    const ColorSpace space{Gamut::REC709, Gamma::REC709};
    ColorspaceConversion_MetalComponent gpu(&processing, &e.metal);
    gpu.setup(space, space);
    auto input = device(*gradingtest::randomImage(PixelType_RB6I, 8, 4, 2));
    std::vector<MTL::CommandRecord> d;
    auto out = run(gpu, input, &d);
    ASSERT_TRUE(out);
    // Compares the buffer objects, not their contents: a copy with equal bytes would fail here.
    // The empty dispatch list below shows that the GPU was given no work either.
    EXPECT_EQ(out->buffer, input->buffer);
    EXPECT_EQ(out->name, input->name);
    EXPECT_TRUE(d.empty());

    LogCapture log;
    auto half = device(*gradingtest::randomImage(PixelType_RBHF, 8, 4, 2));
    // This component is still set up with equal colour spaces, so the type is checked even when
    // there is nothing to convert. An unsupported image does not slip through on the pass-through
    // path.
    EXPECT_FALSE(run(gpu, half));
    EXPECT_GE(log.count("Unsupported pixel type to image."), 1);
}

TEST_F(ColourSpaceFixture, RestrictedRangeEqualsTheCpuTwin)
{
    for (PixelType type : {PixelType_BGR8, PixelType_RB6I})
        for (auto [w, h] : {std::pair<std::uint64_t, std::uint64_t>{37, 23}, {1920, 8}}) {
            auto input = gradingtest::randomImage(type, w, h, 9);
            auto cpu = boost::make_shared<RestrictedRange_Component>(&processing);
            // The CPU twin is driven by hand: parameters first, then process(), and only after it
            // succeeded is results.at(0) read.
            cpu->addParameters({input});
            ASSERT_TRUE(cpu->process());
            auto want = boost::dynamic_pointer_cast<HostImageParameter>(cpu->results.at(0));
            ASSERT_TRUE(want);
            RestrictedRange_MetalComponent gpu(&processing, &e.metal);
            // Unlike the colour-space component, this one takes the pixel type in setup, so it has
            // to match the type of the image handed to run().
            gpu.setup(false, type);
            EXPECT_TRUE(sameBytes(*want, run(gpu, device(*input)))) << type << " " << w;
        }
}

TEST_F(ColourSpaceFixture, RestrictedRangeArgumentsAndMessages)
{
    LogCapture log;
    RestrictedRange_MetalComponent gpu(&processing, &e.metal);
    gpu.setup(false, PixelType_RGBA);
    // Black and full scale, whose results are known from the range: 0 becomes 4096, and 65535 ×
    // 0.85546875 + 4096 is about 60159.1. The tolerance of 1 around 60160 below leaves room for
    // that rounding.
    const std::vector<std::uint16_t> rgba = {0, 65535, 32768, 65535};
    auto image = gradingtest::image(PixelType_RGBA, 1, 1, rgba, 4);
    std::vector<MTL::CommandRecord> d;
    auto out = run(gpu, device(*image), &d);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->name, "Restricted Range Result Image");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].function, "restricted_range_kernel_ushort");
    EXPECT_EQ(d[0].argument<float>(4), 4096.0f);
    // The scale is (60160 - 4096) / 65536 = 56064 / 65536 = 0.85546875, which a float holds
    // exactly, so plain equality is enough. The log message below shows the same value rounded to
    // six decimals.
    EXPECT_EQ(d[0].argument<float>(5), 0.85546875f);
    EXPECT_EQ(d[0].argument<std::int32_t>(6), 4);
    const auto bytes = bytesOf(out, 8);
    std::uint16_t s[4];
    std::memcpy(s, bytes.data(), 8);
    EXPECT_EQ(s[0], 4096);
    EXPECT_NEAR(s[1], 60160, 1);
    EXPECT_GE(log.count("Min: 4096.000000\nMax: 60160.000000\nRange: 0.855469"), 1);

    auto half = device(*gradingtest::randomImage(PixelType_RBHF, 4, 2, 3));
    RestrictedRange_MetalComponent pass(&processing, &e.metal);
    pass.setup(false, PixelType_RBHF);
    // The very same image object must come back, not merely one that shares its buffer.
    EXPECT_EQ(run(pass, half), half);

    auto floats = device(*gradingtest::randomImage(PixelType_RB6I, 4, 2, 3));
    // Only the label changes; the bytes are still 16-bit samples. That is enough because the
    // component must refuse by type, before the pixels matter.
    floats->pixelType = PixelType_RGBF;
    RestrictedRange_MetalComponent refuse(&processing, &e.metal);
    refuse.setup(false, PixelType_RGBF);
    EXPECT_FALSE(run(refuse, floats));
    EXPECT_GE(log.count("Unsupported pixel type for SMPTE Restricted Range"), 1);
}

TEST_F(ColourSpaceFixture, PackedTenBitWordsKeepTheirLayout)
{
    // Full-scale R, black G, mid B in one word of each packing.
    auto word = [](std::uint32_t r, std::uint32_t g, std::uint32_t b, int shift) {
        // With shift 20 red takes bits 20 to 29, green 10 to 19 and blue 0 to 9. With shift 22
        // every field sits two bits higher and the lowest two bits stay zero.
        return r << shift | g << (shift - 10) | b << (shift - 20);
    };
    for (auto [type, shift] : {std::pair{PixelType_r210, 20}, {PixelType_DP0B, 22}}) {
        const std::uint32_t v = word(1023, 0, 512, shift);
        // The word is stored with its most significant byte first, whatever the host's byte order,
        // and is put together again the same way below.
        const std::vector<unsigned char> bytes = {std::uint8_t(v >> 24), std::uint8_t(v >> 16),
                                                  std::uint8_t(v >> 8), std::uint8_t(v)};
        RestrictedRange_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, type);
        auto out = run(gpu, metalImage(e.metal, type, 1, 1, 4, bytes));
        ASSERT_TRUE(out);
        const auto o = bytesOf(out, 4);
        const std::uint32_t got =
            std::uint32_t(o[0]) << 24 | std::uint32_t(o[1]) << 16 | std::uint32_t(o[2]) << 8 | o[3];
        // In ten bits the offset is 4096 / 64 = 64. So 1023 × 0.85546875 + 64 = 939.1 gives 939, 0
        // gives 64, and 512 × 0.85546875 + 64 is exactly 502. The whole word is compared, so the
        // two unused bits of the shifted packing must come back as zero.
        EXPECT_EQ(got, word(939, 64, 502, shift)) << type;
    }
}

} // namespace
