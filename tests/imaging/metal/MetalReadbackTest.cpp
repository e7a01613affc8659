// The read-back step: every output type against the CPU converters, the sizes it reports, and its
// refusals.
#include "MetalTestSupport.h"
#include "decode/DecodeTestSupport.h"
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
#include "imaging/metal/MetalTransferComponent.h"
#include "platform/metal/DispatchRecorder.h"

#include <Imath/half.h>

#include <functional>
#include <memory>

namespace {

using namespace metaltest;


// Sends Metal images through the transfer step and checks the pixels, sizes and failures that come
// back. readBack() runs one MetalTransferComponent with conversion on and answers the results, in
// host memory or left on the device as asked. Pixels are held against the CPU converters or
// against arithmetic in the test, sizes and dispatch shapes against fixed numbers. The refusals
// differ in outcome: an unreadable source leaves the results as they were, while a target that
// cannot be made leaves none. The targets listed here have a CPU converter to compare with.
const PixelType kCpuTwinTargets[] = {PixelType_BGR8, PixelType_BRA8, PixelType_BGRA, PixelType_DP0B,
                                     PixelType_r210, PixelType_RGBA, PixelType_ARGB, PixelType_422I,
                                     PixelType_v210, PixelType_420P};

struct ReadbackFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(e.enabled); }

    // The source through a transfer component with conversion on.
    ParameterSet readBack(const ParameterSet& input, std::uint32_t target, bool toHost)
    {
        MetalTransferComponent transfer(&processing, &e.metal);
        // The target comes in as a plain integer so that tests can ask for values that no pixel
        // type has.
        transfer.setup(toHost, static_cast<PixelType>(target));
        transfer.convertResults = true;
        ParameterSet out;
        // The chain's verdict is dropped. Callers judge by the results, which are empty after a
        // failed run.
        runChain({&transfer}, input, out);
        return out;
    }

    Context processing{0};
    EnabledContext e;
};

TEST_F(ReadbackFixture, EveryOutputTypeEqualsTheCpuConverterBitForBit)
{
    // Odd sizes reach the edge cases of the packers: a pixel without a pair, a 4:2:0 column and row
    // without a block, a v210 row that is not a whole group.
    for (auto [w, h] : {std::pair<std::uint64_t, std::uint64_t>{37, 11}, {64, 16}, {1, 1}}) {
        // Three 16-bit samples make 6 bytes a pixel. The seed follows from the size, so each size
        // has its own pixels and every run repeats them.
        const std::vector<unsigned char> rgb = randomBytes(w * h * 6, unsigned(w * 131 + h));
        for (PixelType target : kCpuTwinTargets)
            for (bool toHost : {true, false}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " target " +
                             std::to_string(target) + (toHost ? " to host" : " on the device"));
                auto cpu = cpuConverter(&processing, target);
                // The CPU converter and the Metal source are fed the same bytes, so any difference
                // comes from the conversion.
                cpu->addParameters({hostImage(PixelType_RB6I, w, h, 6, rgb)});
                ASSERT_TRUE(cpu->process());
                auto want = boost::dynamic_pointer_cast<HostImageParameter>(cpu->results.at(0));
                ASSERT_TRUE(want);

                const ParameterSet out =
                    readBack({metalImage(e.metal, PixelType_RB6I, w, h, 6, rgb)}, target, toHost);
                ASSERT_EQ(out.size(), 1u);
                // Host and device images are separate classes, so their sizes are gathered here
                // and the checks below serve both.
                std::uint64_t stride = 0, pixelSize = 0, bufferSize = 0;
                if (toHost) {
                    auto host = boost::dynamic_pointer_cast<HostImageParameter>(out[0]);
                    ASSERT_TRUE(host);
                    EXPECT_EQ(host->pixelType, target);
                    EXPECT_EQ(host->numChannels, want->numChannels);
                    // Where the CPU converter leaves the depth at 0, the read-back reports 16.
                    EXPECT_EQ(host->bitDepth, want->bitDepth == 0 ? 16 : want->bitDepth);
                    stride = host->stride, pixelSize = host->pixelSize, bufferSize = host->bufferSize;
                    // A converted host buffer is rounded up to 4096 bytes, so even the 1x1 image
                    // reports at least one page.
                    EXPECT_EQ(bufferSize % 4096, 0u) << "whole pages";
                } else {
                    auto device = boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
                    ASSERT_TRUE(device);
                    EXPECT_EQ(device->pixelType, target);
                    stride = device->stride, pixelSize = device->pixelSize, bufferSize = device->bufferSize;
                    // On the device there is no rounding, and the length equals the CPU
                    // converter's exactly.
                    EXPECT_EQ(bufferSize, want->bufferSize);
                }
                EXPECT_EQ(stride, want->stride);
                // The Y'CbCr layouts report their own pixel sizes (8 for 4:2:0, 48 for v210).
                if (target != PixelType_420P && target != PixelType_v210) {
                    EXPECT_EQ(pixelSize, want->pixelSize);
                }
                // This has to hold before the comparison reads that many bytes. Page padding
                // behind them is not compared.
                ASSERT_GE(bufferSize, want->bufferSize);
                const auto* p = static_cast<const unsigned char*>(want->buffer.get());
                EXPECT_TRUE(bytesOf(out[0], want->bufferSize) ==
                            std::vector<unsigned char>(p, p + want->bufferSize));
            }
    }
}

TEST_F(ReadbackFixture, SizesOfAFullHdFrame)
{
    const std::uint64_t w = 1920, h = 1080;
    // A flat fill is enough, since this test looks at sizes and dispatches and not at pixels.
    const std::vector<unsigned char> rgb(w * h * 6, 0x40);
    struct Case
    {
        PixelType target;
        // For v210, 6 pixels take 16 bytes: 1920 / 6 is 320 groups, 320 x 16 is a stride of 5120,
        // and 1080 rows make 5,529,600 bytes, already 1350 whole pages. For 4:2:0, 1.5 bytes a
        // pixel give 3,110,400 bytes, or 759.4 pages, rounded up to 760.
        std::uint64_t bytes, stride, pixelSize;
    } const cases[] = {
        {PixelType_BRA8, 8294400, 7680, 4},
        {PixelType_v210, 5529600, 5120, 48},
        {PixelType_420P, 3112960, 2880, 8},  // 3,110,400 bytes in whole pages
        {PixelType_422I, 4149248, 3840, 16}, // 4,147,200 bytes in whole pages
    };
    MTL::DispatchRecorder recorder(e.metal.getDevice());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // The recorder lives across all cases, so it is emptied to make the indexes below start
        // with this run.
        recorder.clear();
        const ParameterSet out =
            readBack({metalImage(e.metal, PixelType_RB6I, w, h, 6, rgb)}, c.target, true);
        ASSERT_EQ(out.size(), 1u);
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(out[0]);
        ASSERT_TRUE(host);
        EXPECT_EQ(host->bufferSize, c.bytes);
        EXPECT_EQ(host->stride, c.stride);
        EXPECT_EQ(host->pixelSize, c.pixelSize);
        const auto dispatches = recorder.dispatches();
        ASSERT_FALSE(dispatches.empty());
        if (c.target == PixelType_v210) {
            ASSERT_EQ(dispatches.size(), 2u);
            // One thread packs one 6-pixel group. In threadgroups of 16 by 16, 320 threads need 20
            // groups and 1080 rows need 67.5, rounded up to 68.
            EXPECT_EQ(dispatches[1].threadgroups, MTL::Size(20, 68, 1)) << "320 x 1080 threads";
        }
        if (c.target == PixelType_422I) {
            ASSERT_EQ(dispatches.size(), 2u);
            // One thread handles two pixels: 64,800 groups of 16 are 1,036,800 threads, half of
            // the 2,073,600 pixels.
            EXPECT_EQ(dispatches[1].threadgroups, MTL::Size(64800, 1, 1));
            EXPECT_EQ(dispatches[1].threadsPerThreadgroup, MTL::Size(16, 1, 1));
        }
    }
}

TEST_F(ReadbackFixture, AnImageAlreadyOfTheTargetIsCopiedAsItIs)
{
    const std::vector<unsigned char> rgb = randomBytes(5 * 3 * 6, 21);
    MTL::DispatchRecorder recorder(e.metal.getDevice());
    // The source's own type and the value 0xFFFF0000 are both expected to give a plain copy.
    for (std::uint32_t target : {std::uint32_t(PixelType_RB6I), 0xFFFF0000u}) {
        SCOPED_TRACE(target);
        auto source = metalImage(e.metal, PixelType_RB6I, 5, 3, 6, rgb);
        const ParameterSet out = readBack({source}, target, true);
        ASSERT_EQ(out.size(), 1u);
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(out[0]);
        ASSERT_TRUE(host);
        EXPECT_EQ(host->pixelType, PixelType_RB6I);
        // A plain copy keeps the exact length, 5 x 3 x 6 = 90 bytes, unlike converted results,
        // which fill whole pages.
        EXPECT_EQ(host->bufferSize, rgb.size());
        EXPECT_EQ(host->stride, 30u);
        EXPECT_TRUE(bytesOf(host, rgb.size()) == rgb);
    }
    // Checked after the loop, so it covers both targets.
    EXPECT_TRUE(recorder.dispatches().empty()) << "no kernel runs";
}

TEST_F(ReadbackFixture, HalfTargetsConvertSixteenBitSourcesAndCopyHalfOnes)
{
    const std::uint64_t w = 6, h = 2;
    const std::vector<unsigned char> rgb = randomBytes(w * h * 6, 22);
    const ParameterSet out =
        readBack({metalImage(e.metal, PixelType_RB6I, w, h, 6, rgb)}, PixelType_RBHF, true);
    ASSERT_EQ(out.size(), 1u);
    const std::vector<unsigned char> got = bytesOf(out[0], rgb.size());
    // The loop below copies from this vector by offset, so its length has to be settled first.
    ASSERT_EQ(got.size(), rgb.size());
    for (std::size_t i = 0; i < w * h * 3; ++i) {
        std::uint16_t sample, half;
        // The samples lie in byte vectors, and memcpy reads them as 16-bit values without
        // alignment or aliasing trouble.
        std::memcpy(&sample, rgb.data() + 2 * i, 2);
        std::memcpy(&half, got.data() + 2 * i, 2);
        // The bit patterns must match exactly. A sample of 65535 becomes 1.0, or 0x3C00, and 32768
        // becomes 0.5000076, which rounds to 0.5, or 0x3800.
        ASSERT_EQ(half, Imath::half(float(sample) / 65535.0f).bits()) << i;
    }
    // Half floats bound for the other half type are copied byte for byte.
    const ParameterSet copied =
        readBack({metalImage(e.metal, PixelType_RBHF, w, h, 6, rgb)}, PixelType_RBHA, true);
    ASSERT_EQ(copied.size(), 1u);
    // The random bytes need not be sensible half floats. Equality shows they are passed on without
    // being interpreted as numbers.
    EXPECT_TRUE(bytesOf(copied[0], rgb.size()) == rgb);
}

TEST_F(ReadbackFixture, RefusalsOfSourceAndTarget)
{
    decodetest::LogCapture log;
    // A source it cannot read: logged, the results stay as they were.
    auto strange = metalImage(e.metal, PixelType_BGRA, 2, 2, 3, randomBytes(12, 23));
    ParameterSet out = readBack({strange}, PixelType_BRA8, true);
    ASSERT_EQ(out.size(), 1u);
    // The result is the very object that went in, still a Metal image and not a host copy.
    EXPECT_EQ(out[0], strange);
    EXPECT_TRUE(log.contains("Unsupported pixel type for transferring back to host (1)"));
    EXPECT_EQ(log.levelOf("Unsupported pixel type for transferring back to host (1)"), 4);

    // A target it cannot make fails the run with the message, logged by the base.
    out =
        readBack({metalImage(e.metal, PixelType_RB6I, 2, 2, 6, randomBytes(24, 24))}, 0x0FFF0001u + 1, true);
    // Here the result set is empty, unlike the unreadable source above, whose image stays in it.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("Unsupported destination pixel type for transferring back to host (2)"));
    // The error itself carries status 7, before any command buffer is made.
    {
        // process() is called directly instead of through runChain, so that the exception itself
        // reaches the test with its status.
        MetalTransferComponent transfer(&processing, &e.metal);
        transfer.setup(true, static_cast<PixelType>(0x0FFF0001u));
        transfer.convertResults = true;
        // Without the chain, the stream resource has to be made, initialised and attached by hand,
        // and released again below.
        auto stream = boost::make_shared<MetalResource>(&e.metal);
        stream->initialize(0);
        transfer.resource = stream;
        transfer.streamIndex = stream->streamIndex;
        transfer.addParameters({metalImage(e.metal, PixelType_BRA8, 2, 2, 4, randomBytes(16, 29))});
        MTL::DispatchRecorder recorder(e.metal.getDevice());
        try {
            transfer.process();
            // Reached only if process() returns normally, which would mean the target was
            // accepted.
            ADD_FAILURE() << "no exception";
        } catch (const MetalException& error) {
            EXPECT_EQ(error.status, ImageProcCS_PixelTypeConversionError);
            EXPECT_EQ(error.error, 0);
        }
        // Both a normal return and the caught exception arrive here, so the stream is released
        // either way.
        stream->release();
        EXPECT_TRUE(recorder.records().empty());
    }

    // 12-bit output: announced, then the kernel the library lacks fails the run.
    out = readBack({metalImage(e.metal, PixelType_RB6I, 2, 2, 6, randomBytes(24, 25))}, PixelType_BR12, true);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("BGR12 conversion is not implemented."));
    EXPECT_TRUE(log.contains("Error getting kernel RGB16_To_BGR12"));
    // The stream is not held up by the conversion's command buffer.
    auto after = e.metal.createCommandBuffer(0, "after");
    // Command buffers of one queue run in the order they were enqueued, so one left enqueued but
    // never committed would block this one. Such a block would show as the wait below not
    // returning, not as a failed check.
    after->commit();
    after->waitUntilCompleted();
    EXPECT_EQ(after->status(), MTL::CommandBufferStatus::Completed);
}

TEST_F(ReadbackFixture, HostResultsKeepTheirPlaceAndAnyDeviceSourceGoesThroughTheYuvPass)
{
    // A component whose results hold a host image before its Metal image.
    class Mixed : public MetalComponent
    {
    public:
        using MetalComponent::MetalComponent;
        // Only the results are set here. The conversion that follows comes from the MetalComponent
        // base, so it serves any derived component and not just the transfer one.
        bool processMetal() override
        {
            results.push_back(host);
            results.push_back(getOneImageParameter());
            return true;
        }
        boost::shared_ptr<HostImageParameter> host;
    } mixed(&processing, &e.metal);
    // Its type differs from the BRA8 target on purpose for the check below, where it must come out
    // as the same object, unconverted.
    mixed.host = hostImage(PixelType_BGR8, 2, 2, 3, randomBytes(12, 26));
    mixed.setup(true, PixelType_BRA8);
    mixed.convertResults = true;
    ParameterSet out;
    ASSERT_TRUE(runChain({&mixed}, {metalImage(e.metal, PixelType_RB6I, 4, 2, 6, randomBytes(48, 27))}, out));
    // The order of the results must survive the read-back: the host image stays at index 0 and the
    // converted image takes the place of its source at index 1.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], mixed.host);
    auto converted = boost::dynamic_pointer_cast<HostImageParameter>(out[1]);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->pixelType, PixelType_BRA8);

    MTL::DispatchRecorder recorder(e.metal.getDevice());
    // BRA8 to v210: the 16-bit Y'CbCr pass runs first, whatever the source.
    // Its buffer is too short for 16-bit samples: the kernel refuses to read past it, and the run fails
    // instead of handing on unwritten memory.
    recorder.clear();
    decodetest::LogCapture log;
    // 4 x 2 pixels of 4 bytes are 32 bytes, while three 16-bit samples for each pixel would take
    // 48.
    out = readBack({metalImage(e.metal, PixelType_BRA8, 4, 2, 4, randomBytes(32, 28))}, PixelType_v210, true);
    const auto dispatches = recorder.dispatches();
    ASSERT_FALSE(dispatches.empty());
    // Only the first dispatch is checked, since this test is about which pass comes first and how
    // the run ends.
    EXPECT_EQ(dispatches[0].function, "RGB16_To_YUV444");
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("Pixel conversion failed"));
}

} // namespace
