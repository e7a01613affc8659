// The Metal histogram against the CPU histogram, its dispatch sizes and its way back to the host.
#include "../cpu/TwinImages.h"
#include "MetalTestSupport.h"

#include "imaging/cpu/Histogram_SoftwareComponent.h"
#include "imaging/metal/components/Histogram_MetalComponent.h"
#include "platform/metal/DispatchRecorder.h"

namespace {

using namespace metaltest;

// Runs the Metal histogram over host frames and checks its counts against the CPU histogram,
// against counts known in advance, and through the dispatches that made them. Each test builds a
// frame and hands it to run(), which uploads it, drives the component through runChain and returns
// the results. The bins come back in one host image as 32-bit counts, 256 for each channel, one
// channel after the other.
struct HistogramFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(e.enabled); }

    ParameterSet run(Histogram_MetalComponent& histogram, const HostImageParameter& frame,
                     std::vector<MTL::CommandRecord>* dispatches = nullptr)
    {
        // The frame's bytes are copied for the upload, so the caller's frame can serve the CPU
        // histogram as well.
        const auto* p = static_cast<const unsigned char*>(frame.buffer.get());
        auto image = metalImage(e.metal, frame.pixelType, frame.width, frame.height, frame.pixelSize,
                                std::vector<unsigned char>(p, p + frame.bufferSize));
        MTL::DispatchRecorder recorder(e.metal.getDevice());
        ParameterSet out;
        // A fatal assertion needs a void function, so a failed chain is only noted here and the
        // callers check the number of results themselves.
        EXPECT_TRUE(runChain({&histogram}, {image}, out));
        if (dispatches)
            *dispatches = recorder.dispatches();
        return out;
    }

    Context processing{2};
    EnabledContext e;
};

TEST_F(HistogramFixture, CountsEqualTheCpuHistogramOnTheHost)
{
    // At 256 pixels to a chunk, 37x23 is 851 pixels and ends in a partial chunk, 1920x8 is 15360
    // pixels and fills 60 exactly, and 10x10 does not fill one.
    for (auto [w, h] : {std::pair<std::uint64_t, std::uint64_t>{37, 23}, {1920, 8}, {10, 10}}) {
        auto frame = gradingtest::randomImage(PixelType_BGR8, w, h, unsigned(w));
        auto cpu = boost::make_shared<Histogram_SoftwareComponent>(&processing);
        cpu->setup();
        auto want = gradingtest::run(*cpu, frame);
        ASSERT_TRUE(want);
        Histogram_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(true);
        const ParameterSet out = run(gpu, *frame);
        ASSERT_EQ(out.size(), 1u);
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(out[0]);
        ASSERT_TRUE(host) << "the counts reach host memory";
        EXPECT_EQ(host->name, "Histogram");
        EXPECT_EQ(host->pixelType, Histogram_MetalComponent::kHistogramType);
        ASSERT_GE(host->bufferSize, 3072u);
        // 3 channels of 256 bins of 4 bytes make 3072 bytes. The host buffer may be longer, so
        // only that part is compared.
        EXPECT_EQ(std::memcmp(host->buffer.get(), want->buffer.get(), 3072), 0) << w << "x" << h;
    }
}

TEST_F(HistogramFixture, ChunksAndThreadgroupsOfAFullHdFrame)
{
    struct Case
    {
        // 1920 x 1080 is 2,073,600 pixels, or 8100 chunks of 256. 8100 threads in groups of 256
        // need 31.6 groups, rounded up to 32.
        std::uint64_t w, h, chunks, groups;
    } const cases[] = {{1920, 1080, 8100, 32}, {10, 10, 1, 1}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> grey(c.w * c.h * 3, 7);
        auto frame = gradingtest::image(PixelType_BGR8, c.w, c.h, grey);
        Histogram_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(true);
        std::vector<MTL::CommandRecord> d;
        const ParameterSet out = run(gpu, *frame, &d);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].function, "histogram_2_kernel_uchar");
        EXPECT_EQ(d[0].commandBufferLabel, "Histogram");
        EXPECT_EQ(d[0].argument<std::int32_t>(2), std::int32_t(c.w * c.h));
        // Each chunk has a 3072-byte table of its own in this buffer.
        EXPECT_EQ(d[0].arguments.buffers[1].bufferLength, c.chunks * 3072);
        EXPECT_EQ(d[0].threadgroups.width, c.groups);
        EXPECT_EQ(d[0].threadsPerThreadgroup.width, 256u);
        EXPECT_EQ(d[1].function, "histogram_2_gather_kernel");
        EXPECT_EQ(d[1].threadgroups.width, 1u);
        EXPECT_EQ(d[1].threadsPerThreadgroup.width, 256u);
        // The gather pass must read the very buffer the counting pass wrote.
        EXPECT_EQ(d[1].bufferArgument(0), d[0].bufferArgument(1));
        ASSERT_EQ(out.size(), 1u);
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(out[0]);
        ASSERT_TRUE(host);
        // Every sample is 7, so bin 7 of each channel holds the whole pixel count.
        const auto* bins = static_cast<const std::uint32_t*>(host->buffer.get());
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(bins[256 * channel + 7], c.w * c.h);
    }
    Histogram_MetalComponent gpu(&processing, &e.metal);
    EXPECT_EQ(gpu.details(), "");
}

TEST_F(HistogramFixture, SixteenBitSamplesAreBinnedByTheirTopByte)
{
    // The two pixels are (0x1234, 0xFF00, 0x0001) and (0x12FF, 0x0100, 0x8000). The low byte is
    // dropped, not rounded: 0x12FF lands in bin 0x12 beside 0x1234, and 0x0001 in bin 0.
    auto frame = gradingtest::image<std::uint16_t>(PixelType_RB6I, 2, 1,
                                                   {0x1234, 0xFF00, 0x0001, 0x12FF, 0x0100, 0x8000});
    Histogram_MetalComponent gpu(&processing, &e.metal);
    gpu.setup(true);
    const ParameterSet out = run(gpu, *frame);
    ASSERT_EQ(out.size(), 1u);
    auto host = boost::dynamic_pointer_cast<HostImageParameter>(out[0]);
    ASSERT_TRUE(host);
    const auto* bins = static_cast<const std::uint32_t*>(host->buffer.get());
    EXPECT_EQ(bins[0x12], 2u);       // R
    EXPECT_EQ(bins[256 + 0xFF], 1u); // G
    EXPECT_EQ(bins[256 + 0x01], 1u);
    EXPECT_EQ(bins[512 + 0x00], 1u); // B
    EXPECT_EQ(bins[512 + 0x80], 1u);
}

} // namespace
