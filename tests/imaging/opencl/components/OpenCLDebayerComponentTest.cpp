// The debayer component's own rules, and the road of a raw frame: the raw decode source's hand-off,
// uploaded and debayered on the shared PoCL context, must give the bits of the library's CPU decode.
#include "OCLComponentFixture.h"

#include "decode/Context.h"
#include "decode/DecodeTestSupport.h"
#include "decode/sdk/ZARNCL.h"
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"
#include "imaging/opencl/OpenCLDebayerComponent.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <chrono>
#include <cstring>
#include <thread>

using namespace ocltest;

namespace {

TEST(OpenCLDebayerComponentTest, AsksForHalfFloatsOnlyForTheHalfTypes)
{
    EXPECT_EQ(OpenCLDebayerComponent::jobPixelType(PixelType_RBHF), K7QSDK::PixelRBHF);
    EXPECT_EQ(OpenCLDebayerComponent::jobPixelType(PixelType_RBHA), K7QSDK::PixelRBHA);
    for (PixelType other : {PixelType_RB6I, PixelType_BGR8, PixelType_RGBA})
        EXPECT_EQ(OpenCLDebayerComponent::jobPixelType(other), K7QSDK::PixelRB6I);
}

TEST(OpenCLDebayerComponentTest, NoDeviceImageAndNoLibraryAreFailuresWithTheirCodes)
{
    REQUIRE_OPENCL(cl);
    Context processing(0);
    K7QSDK::ImageProcessingSettings settings;
    OpenCLDebayerComponent component(&processing, cl);
    component.setup(false, K7QSDK::VideoDecodeMode(0), settings, PixelType_RB6I);

    // Straight into the derived step with only a host image: code 9.
    component.addParameter(randomImage(PixelType_RB6I, 8, 4, 1));
    try {
        component.processOpenCL();
        FAIL() << "no exception";
    } catch (const OpenCLException& error) {
        EXPECT_EQ(error.code, ImageProcCS_InvalidImage);
    }
    component.clearParameters();
    try {
        component.processOpenCL();
        FAIL() << "no exception";
    } catch (const OpenCLException& error) {
        EXPECT_EQ(error.code, ImageProcCS_NotReady);
    }

    // Uploaded, but without the library's debayer the frame fails instead of handing on an empty image.
    OpenCL::Context::deleteZARNCL();
    if (OpenCL::Context::getZARNCL() && OpenCL::Context::getZARNCL()->handle())
        GTEST_SKIP() << "the raw-clip library is loaded";
    EXPECT_THROW(run(component, {{randomImage(PixelType_RB6I, 8, 4, 1)}}), OpenCLException);
    EXPECT_TRUE(component.results.empty());
}

// A generated clip decoded by the raw decode source into RW6P hand-offs, and the library's debayer object
// made after the SDK is bound (the shared context may have made one before, without the library).
class OpenCLDebayerFrameTest : public ::testing::Test
{
protected:
    OpenCLDebayerFrameTest()
        : decoding(boost::bind(&CpuMemoryPool::getAuto, processing.memoryPool.get(), boost::placeholders::_1,
                               boost::placeholders::_2))
    {
    }

    void SetUp() override
    {
        REQUIRE_SDK();
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
        OpenCL::Context::deleteZARNCL();
        OpenCL::Context::initZARNCL(pellix::test::sharedCacheFolder());
        ASSERT_TRUE(OpenCL::Context::getZARNCL()->handle()) << "ZARNCL did not load from K7QSDKPATH";
        clip = std::make_unique<decodetest::GeneratedClip>(96, 64, 2);
        ASSERT_EQ(clip->clip.Status(), 0);
        ASSERT_EQ(clip->clip.GetClipImageProcessingSettings(asShot), 0);
        graded = asShot;
        graded.Kelvin = 4300;
        graded.Saturation = 1.4f;
        graded.Contrast = 0.2f;
        graded.ColorSpace = K7QSDK::ColorSpaceRec2020;
        graded.GammaCurve = K7QSDK::GammaSRGB;
        graded.ImagePipelineMode = 1; // half floats are only made for graded output
        K7Q::ContextOptions options;
        options.asyncDecodeCount = 1;
        ASSERT_TRUE(decoding.initialize(options));
    }

    void TearDown() override { decoding.shutdown(); }

    boost::shared_ptr<HostImageParameter> rawFrame(unsigned long frame, K7QSDK::VideoDecodeMode mode)
    {
        auto source = boost::make_shared<ImageSource_Software_K7Q_Component>(&processing, &decoding);
        if (!source->setup(mode, K7QSDK::PixelRW6P, &clip->clip, frame, 0, nullptr, nullptr, nullptr, false,
                           false, false, "debayer", nullptr, nullptr) ||
            !source->process())
            return {};
        return firstHost(source->results);
    }

    std::vector<unsigned char> cpuDecode(unsigned long frame, K7QSDK::VideoDecodeMode mode,
                                         K7QSDK::VideoPixelType type,
                                         K7QSDK::ImageProcessingSettings settings)
    {
        return decodetest::decodeDirectly(clip->clip, frame, mode, type, &settings);
    }

    // The bytes of a device image, read on a stream of this thread.
    std::vector<unsigned char> deviceBytes(const CLMemImageParameter& image, std::size_t count)
    {
        std::vector<unsigned char> out(count);
        const OpenCL::StreamId stream = cl->streamIds().getStreamIdForThisThread();
        EXPECT_EQ(cl->readBuffer(image.buffer, out.data(), count, stream), CL_SUCCESS);
        cl->streamIds().releaseThisThread();
        return out;
    }

    Context processing{0};
    K7Q::Context decoding;
    OpenCL::Context* cl = nullptr;
    std::unique_ptr<decodetest::GeneratedClip> clip;
    K7QSDK::ImageProcessingSettings asShot, graded;
};

TEST_F(OpenCLDebayerFrameTest, DebayeredFramesEqualTheLibrarysCpuDecodeBitForBit)
{
    struct Case
    {
        const char* what;
        K7QSDK::VideoDecodeMode mode;
        PixelType outputType; // of the component; the job is asked for RB6I unless it is a half type
        K7QSDK::VideoPixelType referenceType;
        bool graded;
        bool copyToHost;
    } const cases[] = {
        {"full, 16-bit, as shot", K7QSDK::ModeDFRP, PixelType_RB6I, K7QSDK::PixelRB6I, false, true},
        {"half, 16-bit, graded", K7QSDK::ModeDHRG, PixelType_RB6I, K7QSDK::PixelRB6I, true, true},
        {"full, half floats, graded", K7QSDK::ModeDFRP, PixelType_RBHF, K7QSDK::PixelRBHF, true, true},
        {"quarter, linear AP0 halves", K7QSDK::ModeDQRG, PixelType_RBHA, K7QSDK::PixelRBHA, true, true},
        {"kept on the device for an 8-bit chain", K7QSDK::ModeDFRP, PixelType_BGR8, K7QSDK::PixelRB6I, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        K7QSDK::ImageProcessingSettings& settings = c.graded ? graded : asShot;
        const std::vector<unsigned char> want = cpuDecode(1, c.mode, c.referenceType, settings);
        ASSERT_FALSE(want.empty());
        auto raw = rawFrame(1, c.mode);
        ASSERT_TRUE(raw && raw->buffer);
        ASSERT_EQ(raw->pixelType, PixelType_RW6P);

        OpenCLDebayerComponent component(&processing, cl);
        component.setup(c.copyToHost, c.mode, settings, c.outputType);
        const ParameterSet results = run(component, {{raw}});
        ASSERT_EQ(results.size(), 1u);
        std::vector<unsigned char> got;
        std::uint64_t width = 0, height = 0, stride = 0;
        if (c.copyToHost) {
            auto host = firstHost(results);
            ASSERT_TRUE(host);
            ASSERT_GE(host->bufferSize, want.size());
            const auto* bytes = static_cast<const unsigned char*>(host->buffer.get());
            got.assign(bytes, bytes + want.size());
            width = host->width, height = host->height, stride = host->stride;
        } else {
            // The frame's resource has been released, so the pending write has landed.
            auto device = boost::dynamic_pointer_cast<CLMemImageParameter>(results[0]);
            ASSERT_TRUE(device && device->buffer);
            ASSERT_EQ(device->bufferSize, want.size());
            got = deviceBytes(*device, want.size());
            width = device->width, height = device->height, stride = device->stride;
            EXPECT_EQ(device->pixelType, PixelType_RB6I);
        }
        EXPECT_EQ(width, raw->width);
        EXPECT_EQ(height, raw->height);
        EXPECT_EQ(stride, raw->width * 6);
        EXPECT_EQ(width * height * 6, want.size());
        EXPECT_TRUE(got == want);
    }
    // The looks differ, so equal bits mean the debayer applied the settings it was given.
    EXPECT_NE(cpuDecode(1, K7QSDK::ModeDFRP, K7QSDK::PixelRB6I, asShot),
              cpuDecode(1, K7QSDK::ModeDFRP, K7QSDK::PixelRB6I, graded));
}

TEST_F(OpenCLDebayerFrameTest, OnlyTheFirstDeviceImageIsDebayered)
{
    auto first = rawFrame(0, K7QSDK::ModeDFRP);
    auto second = rawFrame(1, K7QSDK::ModeDFRP);
    ASSERT_TRUE(first && second);
    OpenCLDebayerComponent component(&processing, cl);
    component.setup(true, K7QSDK::ModeDFRP, asShot, PixelType_RB6I);
    const ParameterSet results = run(component, {{first}, {second}});
    ASSERT_EQ(results.size(), 1u);
    auto host = firstHost(results);
    ASSERT_TRUE(host);
    const std::vector<unsigned char> want = cpuDecode(0, K7QSDK::ModeDFRP, K7QSDK::PixelRB6I, asShot);
    ASSERT_GE(host->bufferSize, want.size());
    EXPECT_EQ(std::memcmp(host->buffer.get(), want.data(), want.size()), 0);
}

// Holds back every later command of an in-order queue until opened; opens at the latest when it goes, so
// that a failed check leaves nothing waiting.
struct UserEventGate
{
    explicit UserEventGate(cl_context context) { event = clCreateUserEvent(context, nullptr); }
    ~UserEventGate()
    {
        if (!event)
            return;
        open();
        clReleaseEvent(event);
    }
    void open()
    {
        if (!opened)
            clSetUserEventStatus(event, CL_COMPLETE);
        opened = true;
    }
    cl_event event = nullptr;
    bool opened = false;
};

// The debayer's write is held behind a user event on the frame's queue; while it is pending, another user
// of the pool asks for a buffer of the output's shape and fills it. Releasing the frame must wait for the
// write before it gives the output buffer back, so that buffer is never handed out with a write to come.
TEST_F(OpenCLDebayerFrameTest, ReleaseWaitsForThePendingDebayerBeforeGivingItsBuffersBack)
{
    auto raw = rawFrame(0, K7QSDK::ModeDFRP);
    ASSERT_TRUE(raw && raw->buffer);
    auto resource = boost::make_shared<OCLResource>(*cl);
    resource->initialize(OpenCL::NoStream);
    ASSERT_NE(resource->streamId, OpenCL::NoStream);
    const cl_command_queue queue = cl->stream_command_queue(resource->streamId);

    // Uploaded before the queue is held (the base's upload is a blocking write).
    cl_int status = CL_SUCCESS;
    auto uploaded = boost::make_shared<CLMemImageParameter>();
    uploaded->describeAs(*raw);
    uploaded->hostData = raw->buffer;
    uploaded->buffer =
        cl->createBuffer(CL_MEM_READ_WRITE, raw->bufferSize, nullptr, resource->streamId, status);
    ASSERT_TRUE(uploaded->buffer);
    ASSERT_EQ(cl->writeBuffer(uploaded->buffer, raw->buffer.get(), raw->bufferSize, resource->streamId),
              CL_SUCCESS);

    UserEventGate gate(cl->getOpenCLContext());
    ASSERT_TRUE(gate.event);
    ASSERT_EQ(clEnqueueMarkerWithWaitList(queue, 1, &gate.event, nullptr), CL_SUCCESS);

    std::uint64_t outputSize = 0;
    cl_mem output = nullptr;
    {
        OpenCLDebayerComponent component(&processing, cl);
        component.setup(false, K7QSDK::ModeDFRP, asShot, PixelType_RB6I);
        component.addParameters({uploaded});
        ResourceList available{resource}, produced;
        ASSERT_TRUE(component.process(available, produced));
        EXPECT_TRUE(produced.empty()) << "the frame's resource was given";
        ASSERT_TRUE(resource->debayerJob);
        auto result = boost::dynamic_pointer_cast<CLMemImageParameter>(component.results.at(0));
        outputSize = result->buffer->size();
        output = result->buffer->clMem();
    } // the frame's resource now holds the only handle of the output buffer
    uploaded.reset();

    cl_command_queue other = clCreateCommandQueue(cl->getOpenCLContext(), cl->device().deviceId, 0, &status);
    ASSERT_EQ(status, CL_SUCCESS);
    std::thread frameEnd([&] { resource->release(); });
    // Time for a release that gave the buffers back first to do so; a correct one is waiting for the write.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    OpenCL::Context::BufferRef taken =
        cl->createBuffer(CL_MEM_READ_WRITE, outputSize, nullptr, OpenCL::NoStream, status);
    const std::vector<unsigned char> guard(outputSize, 0xA5);
    const bool filled = taken && clEnqueueWriteBuffer(other, taken->clMem(), CL_TRUE, 0, outputSize,
                                                      guard.data(), 0, nullptr, nullptr) == CL_SUCCESS;
    gate.open();
    frameEnd.join();

    ASSERT_TRUE(filled);
    EXPECT_NE(taken->clMem(), output) << "the output buffer went back while its write was pending";
    std::vector<unsigned char> after(outputSize);
    ASSERT_EQ(
        clEnqueueReadBuffer(other, taken->clMem(), CL_TRUE, 0, outputSize, after.data(), 0, nullptr, nullptr),
        CL_SUCCESS);
    EXPECT_TRUE(after == guard) << "the debayer's write landed in another user's buffer";
    EXPECT_TRUE(resource->isReleased);
    EXPECT_EQ(resource->debayerJob, nullptr);
    EXPECT_TRUE(resource->buffers.empty());
    clReleaseCommandQueue(other);
}

} // namespace
