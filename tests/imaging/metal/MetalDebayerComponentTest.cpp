// The debayer component's own rules, and the road of a raw frame on the Metal path: the raw decode
// source's hand-off, debayered by ZARNMetal.so and read back to every output type, must give the bits of
// the library's CPU decode put through the CPU converters.
#include "imaging/metal/MetalDebayerComponent.h"
#include "MetalTestSupport.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "decode/sdk/ZARNMetal.h"
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"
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

#include "decode/DecodeTestSupport.h"

#include <boost/bind/bind.hpp>

namespace {

using namespace metaltest;

// Anything that is not a half type is developed as 16-bit RGB, whatever the final output is. The
// step to the target type belongs to the transfer component behind the debayer, as metalPath()
// shows.
TEST(MetalDebayerComponentTest, AsksForHalfFloatsOnlyForTheHalfTypes)
{
    EXPECT_EQ(MetalDebayerComponent::jobPixelType(PixelType_RBHF), PixelType_RBHF);
    EXPECT_EQ(MetalDebayerComponent::jobPixelType(PixelType_RBHA), PixelType_RBHA);
    for (PixelType other : {PixelType_RB6I, PixelType_BGR8, PixelType_RGBA})
        EXPECT_EQ(MetalDebayerComponent::jobPixelType(other), PixelType_RB6I);
}

TEST(MetalDebayerComponentTest, TheSettingsRecordIsCopiedWhole)
{
    Context processing(0);
    EnabledContext e;
    K7QSDK::ImageProcessingSettings settings;
    // A pattern in every byte makes a field that was left out show up; with default values a
    // forgotten field could match by chance. The cast to void* keeps the compiler from objecting
    // to memset on a class type.
    std::memset(static_cast<void*>(&settings), 0xA5, sizeof settings);
    MetalDebayerComponent component(&processing, &e.metal);
    component.setup(false, K7QSDK::VideoDecodeMode(3), settings, PixelType_RBHA);
    // Compares raw bytes, so fields this code does not know by name and any padding between them
    // must arrive as well.
    EXPECT_EQ(std::memcmp(&component.decodeSettings, &settings, 400), 0);
    EXPECT_EQ(component.decodeMode, K7QSDK::VideoDecodeMode(3));
    EXPECT_EQ(component.outputPixelType, PixelType_RBHA);
    // Abort before any run returns at once.
    component.abort();
    EXPECT_TRUE(component.wasAborted());
}

TEST(MetalDebayerComponentTest, MissingInputsFailWithTheirCodes)
{
    Context processing(0);
    EnabledContext e;
    ASSERT_TRUE(e.enabled);
    K7QSDK::ImageProcessingSettings settings;
    MetalDebayerComponent component(&processing, &e.metal);
    component.setup(false, K7QSDK::VideoDecodeMode(0), settings, PixelType_RB6I);
    try {
        // Called directly, because a run through process() reports a failure only as false, and
        // the status carried by the exception would be lost.
        component.processMetal();
        FAIL() << "no exception";
    } catch (const MetalException& error) {
        EXPECT_EQ(error.status, ImageProcCS_NotReady);
        EXPECT_EQ(error.error, -1);
    }
    // Now there is an image, 8 × 4 × 6 = 192 bytes, but it is already developed RGB and no raw
    // frame. The code changes from not ready to invalid image. The same component is used again,
    // so the first exception must leave it usable.
    component.addParameter(hostImage(PixelType_RB6I, 8, 4, 6, randomBytes(192, 1)));
    try {
        component.processMetal();
        FAIL() << "no exception";
    } catch (const MetalException& error) {
        EXPECT_EQ(error.status, ImageProcCS_InvalidImage);
    }
}

// A generated clip decoded by the raw decode source into RW6P hand-offs.
class MetalDebayerFrameTest : public ::testing::Test
{
protected:
    // The decoder gets its memory from the pool of the processing context. The binding holds a
    // plain pointer and owns nothing, so the pool must live longer than the decoder.
    MetalDebayerFrameTest()
        : decoding(boost::bind(&CpuMemoryPool::getAuto, processing.memoryPool.get(), boost::placeholders::_1,
                               boost::placeholders::_2))
    {
    }

    void SetUp() override
    {
        REQUIRE_SDK();
        ASSERT_TRUE(e.enabled);
        // The shared debayer object may have been made before the SDK was bound.
        Metal::Context::deleteZARNMetal();
        // Checked up front, so a library that does not load shows up here with its cause rather
        // than later as frames that fail to develop.
        ASSERT_TRUE(Metal::Context::getZARNMetal()->handle()) << "ZARNMetal did not load from K7QSDKPATH";
        // The tests ask for frames 0 and 1 of this clip, so it needs both.
        clip = std::make_unique<decodetest::GeneratedClip>(96, 64, 2);
        ASSERT_EQ(clip->clip.Status(), 0);
        ASSERT_EQ(clip->clip.GetClipImageProcessingSettings(asShot), 0);
        // Starts from the clip's own settings and then moves several of them. The CPU reference is
        // decoded with the same record, so a setting that got lost on the way to the GPU would
        // change the bits and fail the comparison.
        graded = asShot;
        graded.Kelvin = 4300;
        graded.Saturation = 1.4f;
        graded.Contrast = 0.2f;
        graded.ColorSpace = K7QSDK::ColorSpaceRec2020;
        graded.GammaCurve = K7QSDK::GammaSRGB;
        graded.ImagePipelineMode = 1;
        K7Q::ContextOptions options;
        options.asyncDecodeCount = 1;
        ASSERT_TRUE(decoding.initialize(options));
    }

    // The framework calls this even when SetUp failed, and LibraryFailuresHandOnNoFrame has
    // already shut the decoder down by then. So shutdown() is called here on a decoder that never
    // started, or for a second time.
    void TearDown() override { decoding.shutdown(); }

    // Runs the raw decode source for one frame and returns its hand-off. An empty pointer means
    // that setup or decode failed or that no host image came out, so callers check it before use.
    boost::shared_ptr<HostImageParameter> rawFrame(unsigned long frame, K7QSDK::VideoDecodeMode mode)
    {
        auto source = boost::make_shared<ImageSource_Software_K7Q_Component>(&processing, &decoding);
        if (!source->setup(mode, K7QSDK::PixelRW6P, &clip->clip, frame, 0, nullptr, nullptr, nullptr, false,
                           false, false, "debayer", nullptr, nullptr) ||
            !source->process())
            return {};
        // Picks the first result that is a host image, so other kinds of results may stand before
        // it.
        for (const auto& p : source->results)
            if (auto host = boost::dynamic_pointer_cast<HostImageParameter>(p))
                return host;
        return {};
    }

    // The raw frame in a Metal buffer of its own.
    boost::shared_ptr<MetalMemImageParameter> uploaded(const boost::shared_ptr<HostImageParameter>& raw)
    {
        // Copies bufferSize bytes and does not work the length out from width and height, because
        // the buffer holds the source's hand-off and its own size is what counts.
        const auto* p = static_cast<const unsigned char*>(raw->buffer.get());
        auto image = metalImage(e.metal, PixelType_RW6P, raw->width, raw->height, 2,
                                std::vector<unsigned char>(p, p + raw->bufferSize));
        return image;
    }

    // Debayer and read back, as the decode graph of a timeline frame does.
    ParameterSet metalPath(const boost::shared_ptr<HostImageParameter>& raw, K7QSDK::VideoDecodeMode mode,
                           const K7QSDK::ImageProcessingSettings& settings, PixelType debayerType,
                           std::uint32_t target, bool toHost)
    {
        MetalDebayerComponent debayer(&processing, &e.metal);
        debayer.setup(false, mode, settings, debayerType);
        // Lets the frame reach the debayer in host memory, without the base uploading it first.
        // The tests that use uploaded() leave this off.
        debayer.useGpuDecode(true);
        MetalTransferComponent output(&processing, &e.metal);
        output.setup(toHost, static_cast<PixelType>(target));
        // Without this the transfer component would hand on the debayer's Metal image as it is,
        // and neither the target type nor toHost would show in the result.
        output.convertResults = true;
        ParameterSet out;
        // The return value is not used: a failed chain leaves the list empty, and that is what
        // callers check.
        runChain({&debayer, &output}, {raw}, out);
        return out;
    }

    // The order of these members matters. The decoder is built with a pointer into processing's
    // pool, so processing must be declared first; members are destroyed in reverse, which ends the
    // decoder before the pool it draws on.
    Context processing{0};
    EnabledContext e;
    K7Q::Context decoding;
    std::unique_ptr<decodetest::GeneratedClip> clip;
    K7QSDK::ImageProcessingSettings asShot, graded;
};


TEST_F(MetalDebayerFrameTest, EveryTargetEqualsTheCpuDecodeThroughTheCpuConverters)
{
    // Width and height are taken from the raw frame for each mode, not from the clip, so the
    // checks hold whatever size a mode produces.
    for (K7QSDK::VideoDecodeMode mode : {K7QSDK::ModeDFRP, K7QSDK::ModeDHRG}) {
        auto raw = rawFrame(1, mode);
        ASSERT_TRUE(raw && raw->buffer);
        ASSERT_EQ(raw->pixelType, PixelType_RW6P);
        // The reference for everything below: the library's CPU decode of the same frame, mode and
        // settings, as 16-bit RGB. The CPU converters start from it, so a mismatch for one target
        // alone points at the conversion and not at the debayer.
        const std::vector<unsigned char> rgb16 =
            decodetest::decodeDirectly(clip->clip, 1, mode, K7QSDK::PixelRB6I, &graded);
        // Six bytes per pixel, with no padding between rows. If this failed, the host image built
        // from the bytes would not fit its description, so the test stops here.
        ASSERT_EQ(rgb16.size(), raw->width * raw->height * 6);
        auto cpuFrame = hostImage(PixelType_RB6I, raw->width, raw->height, 6, rgb16);

        // Straight back as 16-bit RGB, in host memory and on the device.
        for (bool toHost : {true, false}) {
            // The debayer type and the target are the same, so no conversion takes part and the
            // debayered bits are compared directly, once read back and once left on the device.
            const ParameterSet out = metalPath(raw, mode, graded, PixelType_RB6I, PixelType_RB6I, toHost);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_TRUE(bytesOf(out[0], rgb16.size()) == rgb16);
        }
        for (PixelType target :
             {PixelType_BGR8, PixelType_BRA8, PixelType_BGRA, PixelType_DP0B, PixelType_r210, PixelType_RGBA,
              PixelType_ARGB, PixelType_422I, PixelType_v210, PixelType_420P}) {
            SCOPED_TRACE(target);
            auto cpu = cpuConverter(&processing, target);
            cpu->addParameters({cpuFrame});
            ASSERT_TRUE(cpu->process());
            auto want = boost::dynamic_pointer_cast<HostImageParameter>(cpu->results.at(0));
            ASSERT_TRUE(want);
            // The same raw frame is developed again for each target, so neither the debayer nor
            // the transfer may change it.
            const ParameterSet out = metalPath(raw, mode, graded, PixelType_RB6I, target, true);
            ASSERT_EQ(out.size(), 1u);
            auto host = boost::dynamic_pointer_cast<HostImageParameter>(out[0]);
            ASSERT_TRUE(host);
            EXPECT_EQ(host->pixelType, target);
            EXPECT_EQ(host->width, want->width);
            // Checked before the bytes, because a different row length would shift all later rows
            // and make the byte comparison hard to read.
            EXPECT_EQ(host->stride, want->stride);
            const auto* p = static_cast<const unsigned char*>(want->buffer.get());
            // The length is that of the CPU converter's whole buffer, so if a format pads its
            // rows, the padding has to agree too.
            EXPECT_TRUE(bytesOf(host, want->bufferSize) ==
                        std::vector<unsigned char>(p, p + want->bufferSize));
        }
    }
}

TEST_F(MetalDebayerFrameTest, HalfFloatOutputIsLabelledAndEqualsTheLibrarysHalfDecode)
{
    for (PixelType half : {PixelType_RBHF, PixelType_RBHA}) {
        SCOPED_TRACE(half);
        auto raw = rawFrame(0, K7QSDK::ModeDFRP);
        ASSERT_TRUE(raw);
        // The cast relies on the library and the imaging code using the same codes for the half
        // types.
        const std::vector<unsigned char> want = decodetest::decodeDirectly(
            clip->clip, 0, K7QSDK::ModeDFRP, static_cast<K7QSDK::VideoPixelType>(half), &graded);
        MetalDebayerComponent debayer(&processing, &e.metal);
        debayer.setup(false, K7QSDK::ModeDFRP, graded, half);
        debayer.useGpuDecode(true);
        ParameterSet device;
        ASSERT_TRUE(runChain({&debayer}, {raw}, device));
        ASSERT_EQ(device.size(), 1u);
        auto image = boost::dynamic_pointer_cast<MetalMemImageParameter>(device[0]);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelType, half);
        // Both half types are expected with three channels of two bytes, 3 × 2 = 6, so the type
        // alone must not be used to conclude that there is a fourth channel.
        EXPECT_EQ(image->pixelSize, 6u);
        EXPECT_EQ(image->numChannels, 3u);
        EXPECT_TRUE(bytesOf(image, want.size()) == want);
        // Read back to the same type: copied as it is.
        const ParameterSet out = metalPath(raw, K7QSDK::ModeDFRP, graded, half, half, true);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(bytesOf(out[0], want.size()) == want);
    }
}

TEST_F(MetalDebayerFrameTest, ARawFrameInAMetalBufferDevelopsIntoTheCallersDestination)
{
    auto raw = rawFrame(1, K7QSDK::ModeDFRP);
    ASSERT_TRUE(raw);
    const std::vector<unsigned char> want =
        decodetest::decodeDirectly(clip->clip, 1, K7QSDK::ModeDFRP, K7QSDK::PixelRB6I, &asShot);
    MetalDebayerComponent debayer(&processing, &e.metal);
    // The output type asked for is 8-bit, but jobPixelType turns it into 16-bit RGB for the
    // debayer. That is why the destination has six bytes per pixel and the reference is decoded as
    // RB6I.
    debayer.setup(false, K7QSDK::ModeDFRP, asShot, PixelType_BGR8);
    // Filled with zeros, so the match below can only come from pixels written in this run.
    auto destination = metalImage(e.metal, PixelType_RB6I, raw->width, raw->height, 6,
                                  std::vector<unsigned char>(want.size(), 0));
    destination->name = "result_buffer";
    ParameterSet out;
    ASSERT_TRUE(runChain({&debayer}, {uploaded(raw), destination}, out));
    ASSERT_EQ(out.size(), 1u);
    // The result must be the caller's own image, not a new one with the same content.
    EXPECT_EQ(out[0], destination);
    EXPECT_TRUE(bytesOf(destination, want.size()) == want);
}

TEST_F(MetalDebayerFrameTest, LibraryFailuresHandOnNoFrame)
{
    decodetest::LogCapture log;
    // A frame that is no hand-off: the library cannot size it.
    auto bogus = hostImage(PixelType_RW6P, 96, 64, 2, randomBytes(8192, 3));
    ParameterSet out = metalPath(bogus, K7QSDK::ModeDFRP, graded, PixelType_RB6I, PixelType_RB6I, true);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("The Metal debayer cannot develop this frame."));

    // A destination too small for the frame: the debayer refuses, and no stale buffer goes on.
    auto raw = rawFrame(0, K7QSDK::ModeDFRP);
    ASSERT_TRUE(raw);
    MetalDebayerComponent debayer(&processing, &e.metal);
    debayer.setup(false, K7QSDK::ModeDFRP, graded, PixelType_RB6I);
    // 4 × 4 × 6 = 96 bytes. The image goes in as a destination by its name, just as in the test
    // above.
    auto small = metalImage(e.metal, PixelType_RB6I, 4, 4, 6, randomBytes(96, 4));
    small->name = "result_buffer";
    EXPECT_FALSE(runChain({&debayer}, {uploaded(raw), small}, out));
    // A destination that was refused must not turn up among the results, or the next component
    // would take its old bytes for a frame.
    EXPECT_TRUE(debayer.results.empty());
    EXPECT_TRUE(log.contains("The Metal debayer failed."));
    // The failure's status is 5, a kernel execution error.
    {
        // Repeats the failure without process() around it, to see the status. What the base would
        // set up is wired by hand: resource, stream index, destination and parameters.
        MetalDebayerComponent direct(&processing, &e.metal);
        direct.setup(false, K7QSDK::ModeDFRP, graded, PixelType_RB6I);
        auto stream = boost::make_shared<MetalResource>(&e.metal);
        // Must come before streamIndex is read below, since this is the call that takes a stream.
        stream->initialize(0);
        direct.resource = stream;
        direct.streamIndex = stream->streamIndex;
        direct.resultBuffer = small;
        direct.addParameters({uploaded(raw)});
        try {
            direct.processMetal();
            ADD_FAILURE() << "no exception";
        } catch (const MetalException& error) {
            EXPECT_EQ(error.status, ImageProcCS_KernelExecutionError);
        }
        // No chain ran here, so the stream has to be given back by the test.
        stream->release();
    }

    // Without the library's debayer object the frame fails with status 13. What the library made for this
    // test goes back to it first: a handle left open over the finalize is never freed.
    decoding.shutdown();
    // The clip belongs to the library as well, so it goes before the library is finalized, and so
    // does the debayer object on the next line.
    clip.reset();
    Metal::Context::deleteZARNMetal();
    K7QSDK::FinalizeSdk();
    MetalDebayerComponent unbound(&processing, &e.metal);
    unbound.setup(false, K7QSDK::ModeDFRP, graded, PixelType_RB6I);
    unbound.useGpuDecode(true);
    unbound.addParameter(raw);
    ResourceList resources;
    // This run fails as well and its return value is not used. It is needed to give the component
    // its stream and parameter sets, so that the direct call below gets as far as asking for the
    // library's debayer. One list serves both arguments, so the stream made here is released at
    // the end.
    unbound.process(resources, resources);
    try {
        unbound.processMetal();
        FAIL() << "no exception";
    } catch (const MetalException& error) {
        EXPECT_EQ(error.status, ImageProcCS_Error);
    }
    for (auto& r : resources)
        r->release();
    // The shared object was made again while the library was finalized. It is dropped so that a
    // later user makes a new one instead of getting this one without a handle.
    Metal::Context::deleteZARNMetal();
}

} // namespace
