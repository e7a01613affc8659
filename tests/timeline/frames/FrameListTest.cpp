/*
 * Runs frame requests on small generated clips, from the request through the decode graph to the
 * finished image. The fixture holds the request, the clip and a timeline context; start() picks
 * the devices and must come before frameList(), which reads those members as they stand at the
 * call. Tests then wait for the images and read their state, text and pixels, or stop at the frame
 * context or the graph without running it. Several stop the graph pool first, so that a graph
 * stays queued while its image is aborted or the context goes down.
 */
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/kinds/ClipBase.h"
#include "clip/kinds/K7QClip.h"
#include "core/CapturedLog.h"
#include "decode/Context.h"
#include "decode/RawAsyncSoftwareDecoder.h"
#include "decode/SoftwareDecoder.h"
#include "decode/sdk/Sdk.h"
#include "frames/Context.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/core/GraphImageProcessorThread.h"
#include "imaging/core/GraphNode.h"
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "look/K7QClipLookSettings.h"
#include "timeline/DecodeGraph.h"
#include "timeline/ExportContext.h"
#include "timeline/FrameListBuilder.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace {

using TIMELINE::FrameListBuilder;

bool sdkReady()
{
    // A function static, so the SDK is initialised once per process and later calls only read the
    // stored code. An unset variable gives an empty folder rather than a null pointer.
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

// A side of -1 asks for no size of its own: it reaches the frame context as 0, and the image then
// comes out at the clip's size.
TOVA::frame_type frameType(int w, int h, ZarnImage::PixelType type = ZarnImage::BGR8)
{
    TOVA::frame_type out;
    out.pixelType = type;
    out.width = w;
    out.height = h;
    return out;
}

// Only the type code marks it as a still sequence, which is enough for the frame context to treat
// it as one.
class StillSequenceLike : public TOVA::ClipBase
{
public:
    int getClipType() const override { return 10; }
};

// A timeline context started as the main window starts it, with or without OpenCL (PoCL here).
class FrameListTest : public ::testing::Test
{
protected:
    // The timeline is not started here, because each test chooses its own devices and some replace
    // the clip first. The 32x16 output is half the 64x32 clip on each side, so a default request
    // includes a resize.
    void SetUp() override
    {
        ASSERT_TRUE(sdkReady());
        clip = openClip(pellix::test::tinySpec());
        request.mode = TOVA::Mode(1);
        request.resizeToOutput = true;
        request.outputs = {frameType(32, 16)};
    }
    void TearDown() override
    {
        // The clip goes before the context it was decoded with. The shutdown also runs after a
        // test that has already shut the timeline down, so a second call must do no harm.
        clip.reset();
        timeline.shutdown();
    }

    boost::shared_ptr<TOVA::K7QClip> openClip(k7q::ClipSpec const& spec, std::uint64_t frames = 3)
    {
        // Each call writes into the same folder of the fixture; a test that needs several clips
        // side by side must give each its own folder.
        std::string const path = pellix::test::makeK7QClip(dir.path(), spec, frames);
        auto opened = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
        // Not fatal, since gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(opened->is_loaded());
        opened->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        return opened;
    }

    // Call it once per test. The options and device selections have to be complete before init()
    // at the end receives them.
    void start(bool openCL, bool withMetal = false)
    {
        processing.simultaneousRenders = 2;
        processing.maxMemory = 256ull << 20;
        decode.asyncDecodeCount = 2;
        decode.openCLEnabled = openCL;
        // The suffix keeps the shift in 64 bits: 2048 << 20 is 2147483648, one more than a 32-bit
        // int can hold.
        processing.maxGpuMemory = 2048ull << 20;
        openCL_.queueCount = openCL ? 2 : 0;
        if (openCL)
            openCLSelection.push_back(OpenCLDeviceInfo());
        if (withMetal) {
            // The first device of the Metal layer's list, chosen as the preferences would.
            decode.metalEnabled = true;
            metal.numberOfCommandQueues = 2;
            // The device list is needed to make a selection before init(), so the pre-context
            // information is gathered first. With an empty list nothing is selected, and the Metal
            // test then fails at its check for an enabled context.
            timeline.metalContext->initPreContextInfo(false);
            for (auto const& device : timeline.metalContext->deviceList()) {
                MetalDeviceInfo chosen;
                chosen.deviceName = device.name;
                metalSelection.push_back(chosen);
                break;
            }
        }
        timeline.init(&processing, &decode, &openCL_, openCLSelection, &metal, metalSelection);
    }

    TOVA::FrameList frameList(std::int64_t clipFrame = 1)
    {
        return FrameListBuilder::build(timeline, request, clip, clipFrame, overlays);
    }

    // Waits for images that fail as well as for those that succeed, so the outcome must be checked
    // afterwards.
    static void waitAll(TOVA::FrameList const& list)
    {
        for (auto const& frame : list)
            frame.image->waitForAsync(-1);
    }

    // 16-bit samples; a device debayers and filters in single precision: within 1/256 of full scale.
    void expectDeviceFrameAgrees(std::vector<std::uint8_t> const& cpu,
                                 std::vector<std::uint8_t> const& device)
    {
        // Fatal, because the loop below indexes both buffers by the size of the first.
        ASSERT_EQ(device.size(), cpu.size());
        ASSERT_FALSE(cpu.empty());
        auto const* a = reinterpret_cast<std::uint16_t const*>(cpu.data());
        auto const* b = reinterpret_cast<std::uint16_t const*>(device.data());
        int worst = 0;
        for (std::size_t i = 0; i < cpu.size() / 2; ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        // A difference of 256 out of 65536 steps is one step of an 8-bit picture; 257 fails.
        EXPECT_LE(worst, 256);
        // Kept in the test report, so a growing difference can be seen while the test still
        // passes.
        RecordProperty("worstSampleDifference", worst);
    }

    static std::vector<std::uint8_t> pixels(TOVA::TovaZarnImage& image)
    {
        // The picture's bytes, without the buffer's rounding at the end.
        unsigned long size = 0;
        auto const* data = reinterpret_cast<std::uint8_t const*>(image.getDecodeBuffer(size));
        // The cast comes first so that the whole product is computed as size_t. For the 64x32 clip
        // in BGRA8 it is 64 * 32 * 4 * 1 = 8192 bytes.
        std::size_t const picture = std::size_t(image.getImageWidth()) * image.getImageHeight() *
                                    image.getNumChannels() * image.getBytesPerChannel();
        // No buffer, or one too short for the picture, gives an empty vector. Two such results
        // compare equal, so a test must also check the image's outcome or the size.
        if (!data || size < picture)
            return {};
        return std::vector<std::uint8_t>(data, data + picture);
    }

    // Declared first and so destroyed last: the folder is still there while the clip and the
    // timeline are torn down.
    pellix::test::TempDir dir;
    boost::shared_ptr<TOVA::K7QClip> clip;
    TimelineContext timeline;
    // init() takes the option structs by address. They live as long as the fixture, and TearDown()
    // shuts the timeline down before they go.
    ZarnImageProcessing::ContextOptions processing;
    K7Q::ContextOptions decode;
    OpenCL::ContextOptions openCL_;
    Metal::ContextOptions metal;
    std::vector<OpenCLDeviceInfo> openCLSelection;
    std::vector<MetalDeviceInfo> metalSelection;
    TIMELINE::frame_t request;
    TIMELINE::TimelineOverlays overlays;
};

TEST_F(FrameListTest, AutomaticModesFollowTheFirstOutputOfA4kClip)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 4096;
    spec.height = 2160;
    clip = openClip(spec, 1);
    start(false);
    struct Case
    {
        int w, h;
        bool fit;
        int mode;
    };
    // The mode divides the clip's sides, and the largest divisor that still covers the output is
    // taken. For 1920x1080, 4096 / 2 = 2048 covers 1920 but 4096 / 4 = 1024 does not, so the mode
    // is 2. With no size asked it is 16, and with a fit it is the clip's own default.
    Case const cases[] = {
        {1024, 540, false, 4}, {1920, 1080, false, 2}, {4096, 2160, false, 1},
        {256, 135, false, 16}, {-1, -1, false, 16},    {256, 135, true, int(clip->getDefaultFrameMode())},
    };
    request.mode = TOVA::Mode(-2);
    for (auto const& c : cases) {
        request.resizeToOutput = c.fit;
        // The second output must have no say: 64x64 alone would allow a far smaller decode than
        // the first output does.
        request.outputs = {frameType(c.w, c.h), frameType(64, 64)};
        TOVA::FrameContext fc;
        ASSERT_TRUE(FrameListBuilder::makeFrameContext(*timeline.clipContext, request, *clip, 0, fc));
        EXPECT_EQ(fc.mode, c.mode) << clip->frame_size().width() << " " << c.w << "x" << c.h << " fit "
                                   << c.fit;
    }
    TOVA::FrameContext fc;
    // A negative side becomes 0, not the huge value that converting -1 to an unsigned type would
    // give; the other side is kept.
    request.outputs = {frameType(-1, 540)};
    ASSERT_TRUE(FrameListBuilder::makeFrameContext(*timeline.clipContext, request, *clip, 0, fc));
    EXPECT_EQ(fc.outputs.at(0).width, 0u);
    EXPECT_EQ(fc.outputs.at(0).height, 540u);
}

TEST_F(FrameListTest, DecodeContextFromTheRequest)
{
    start(false);
    TOVA::FrameContext fc;
    request.outputs = {frameType(8, 8, ZarnImage::RGBHalfACES)};
    ASSERT_TRUE(FrameListBuilder::makeFrameContext(*timeline.clipContext, request, *clip, 2, fc));
    EXPECT_EQ(fc.decodePixelType(), ZarnImageProcessing::PixelType_RBHA);
    EXPECT_EQ(fc.frame, 2u);
    EXPECT_EQ(fc.debayerMode, 1);
    EXPECT_TRUE(fc.useCache());
    // Both outputs have the same type, yet the decode type falls back to 16-bit: the special type
    // is used here for a single output only.
    request.outputs.push_back(frameType(8, 8, ZarnImage::RGBHalfACES));
    request.requestType = TOVA::RequestThumbnail;
    ASSERT_TRUE(FrameListBuilder::makeFrameContext(*timeline.clipContext, request, *clip, 2, fc));
    EXPECT_EQ(fc.decodePixelType(), ZarnImageProcessing::PixelType_RB6I) << "two outputs";
    EXPECT_FALSE(fc.useCache()) << "thumbnails never use the cache";

    // Pixel-type codes both ways, and the stereo modes.
    EXPECT_EQ(FrameListBuilder::pixelTypeCode(ZarnImage::V210), ZarnImageProcessing::PixelType_v210);
    // A type without a code of its own maps to 16-bit RGB.
    EXPECT_EQ(FrameListBuilder::pixelTypeCode(ZarnImage::PixelType(40)), ZarnImageProcessing::PixelType_RB6I);
    // The listed types survive the way to a code and back; 13, 14 and 15 are left out of the
    // check.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16})
        EXPECT_EQ(FrameListBuilder::imagePixelType(FrameListBuilder::pixelTypeCode(ZarnImage::PixelType(n))),
                  n);
    // 9 and 17 are accepted and their neighbours 10 and 18 give 0, so the mapping is not a plain
    // offset.
    EXPECT_EQ(FrameListBuilder::decodeExport3dMode(9), 14);
    EXPECT_EQ(FrameListBuilder::decodeExport3dMode(10), 0);
    EXPECT_EQ(FrameListBuilder::decodeExport3dMode(17), 13);
    EXPECT_EQ(FrameListBuilder::decodeExport3dMode(18), 0);

    // A still sequence decodes at full size and never through the cache.
    StillSequenceLike stills;
    // Back to the default type, because a thumbnail request would turn the cache off by itself and
    // hide the effect of the clip. cacheableRequest stays true below: the request would allow the
    // cache, the still sequence does not.
    request.requestType = TOVA::RequestDefault;
    request.mode = TOVA::Mode(4);
    ASSERT_TRUE(FrameListBuilder::makeFrameContext(*timeline.clipContext, request, stills, 0, fc));
    EXPECT_EQ(fc.mode, 1);
    EXPECT_FALSE(fc.useCache());
    EXPECT_TRUE(fc.cacheableRequest);

    // Must exist before the call whose message it is to catch.
    CapturedLog log;
    request.outputs.clear();
    TOVA::FrameList const empty = frameList();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.number, 0u);
    EXPECT_TRUE(log.contains("No output frame types found."));
}

// What the viewer asks for: one 8-bit BGRA frame of the clip's own size. The library writes it as BGRA,
// and it is the BGR frame with the alpha opaque; with a stage between them (a resize) the library writes
// BGR and the conversion runs after it.
TEST_F(FrameListTest, AViewerFrameComesFromTheLibraryAsBgra)
{
    start(false);
    request.resizeToOutput = false;
    request.requestType = TOVA::RequestExport; // no cache: each request decodes
    // Builds the graph without running it and reads the pixel type that its source node will ask
    // the library for. Gives 0 when the root is not a software K7Q source.
    auto sourceType = [&](std::vector<TOVA::frame_type> const& outputs) {
        request.outputs = outputs;
        TOVA::FrameContext fc;
        EXPECT_TRUE(FrameListBuilder::makeFrameContext(*timeline.clipContext, request, *clip, 1, fc));
        std::uint64_t width = 0, height = 0;
        std::vector<TIMELINE::LeafAndFrameKey> leaves;
        auto const root = TIMELINE::DecodeGraph::createDecodeGraph(timeline.clipContext.get(), fc, clip,
                                                                   overlays, width, height, leaves);
        auto const source =
            root && !root->components.empty()
                ? boost::dynamic_pointer_cast<ZarnImageProcessing::ImageSource_Software_K7Q_Component>(
                      root->components.front())
                : nullptr;
        return source && source->request ? std::uint32_t(source->request->pixelType()) : 0u;
    };
    auto decode = [&](ZarnImage::PixelType type) {
        request.outputs = {frameType(-1, -1, type)};
        TOVA::FrameList const list = frameList();
        waitAll(list);
        EXPECT_TRUE(list.first().image->isDecodeOk()) << list.first().image->getErrorText().toStdString();
        EXPECT_EQ(list.first().image->getImageWidth(), 64);
        return pixels(*list.first().image);
    };

    EXPECT_EQ(sourceType({frameType(-1, -1, ZarnImage::BGRA8)}), std::uint32_t(K7QSDK::PixelBRA8));
    EXPECT_EQ(sourceType({frameType(-1, -1, ZarnImage::BGR8)}), std::uint32_t(K7QSDK::PixelBGR8));
    request.resizeToOutput = true;
    EXPECT_EQ(sourceType({frameType(32, 16, ZarnImage::BGRA8)}), std::uint32_t(K7QSDK::PixelBGR8))
        << "a resize lies between them";
    // The frames decoded below must be of the clip's own size, with no resize between the library
    // and the output.
    request.resizeToOutput = false;

    std::vector<std::uint8_t> const bgra = decode(ZarnImage::BGRA8);
    std::vector<std::uint8_t> const bgr = decode(ZarnImage::BGR8);
    ASSERT_EQ(bgra.size(), 64u * 32u * 4u);
    ASSERT_EQ(bgr.size(), 64u * 32u * 3u);
    std::vector<std::uint8_t> expected;
    // The sizes checked above make the BGR data a whole number of three-byte pixels, so i + 2
    // stays in range. Each pixel gets 255 as its fourth byte.
    for (std::size_t i = 0; i < bgr.size(); i += 3)
        expected.insert(expected.end(), {bgr[i], bgr[i + 1], bgr[i + 2], 255});
    EXPECT_EQ(bgra, expected);
}

TEST_F(FrameListTest, ARepeatedRequestIsServedFromTheCache)
{
    start(false);
    TOVA::FrameList const first = frameList();
    ASSERT_EQ(first.size(), 1);
    EXPECT_GT(first.number, 0u);
    waitAll(first);
    auto& image = *first.first().image;
    ASSERT_TRUE(image.isDecodeOk());
    EXPECT_EQ(image.getErrorText(), "Finished");
    EXPECT_EQ(image.getImageWidth(), 32);
    EXPECT_EQ(image.getImageHeight(), 16);
    EXPECT_TRUE(image.getParam(TOVA::HostBufferType{1})) << "the raw decode's metadata";

    TOVA::FrameList const second = frameList();
    ASSERT_EQ(second.size(), 1);
    // A list served from the cache takes a new number too.
    EXPECT_GT(second.number, first.number);
    auto& again = *second.first().image;
    EXPECT_FALSE(again.isDecoding()) << "a hit is finished when the list comes back";
    EXPECT_TRUE(again.isDecodeOk());
    // The text tells the two ways apart: a run that decoded says "Finished", a hit says "None".
    // Other tests here use it to see whether the cache was used.
    EXPECT_EQ(again.getErrorText(), "None");
    EXPECT_EQ(pixels(again), pixels(image));

    // Another frame is another key.
    TOVA::FrameList const other = frameList(2);
    waitAll(other);
    EXPECT_EQ(other.first().image->getErrorText(), "Finished");
}

TEST_F(FrameListTest, ACacheHitKeepsItsOutcomeWhateverItsRunDoes)
{
    start(false);
    TOVA::FrameList const first = frameList();
    waitAll(first);
    ASSERT_EQ(first.first().image->getErrorText(), "Finished");

    // The hit's stand-in run stays queued and is aborted: the hit still reads as served.
    timeline.graphProcessorPool->shutdown();
    // The pool is stopped, so this list can only be complete because the cache served it.
    TOVA::FrameList const second = frameList();
    ASSERT_EQ(second.size(), 1);
    auto& again = *second.first().image;
    ASSERT_EQ(again.getErrorText(), "None");
    again.abortDecode();
    EXPECT_TRUE(again.isDecodeOk());
    EXPECT_EQ(again.getErrorText(), "None");
    EXPECT_EQ(pixels(again), pixels(*first.first().image));
    timeline.graphProcessorPool->start();
}

TEST_F(FrameListTest, AnEncoderRequestNeverUsesTheCache)
{
    start(false);
    request.exportContext = boost::make_shared<ExportContext>();
    // The request type is left alone, so it is the encoder kind that keeps this request off the
    // cache.
    request.exportContext->encoderKind = ExportContext::ProRes;
    // The second pass is the real check: had the first one filled the cache, its text would be
    // "None".
    for (int pass = 0; pass < 2; ++pass) {
        TOVA::FrameList const list = frameList();
        ASSERT_EQ(list.size(), 1);
        waitAll(list);
        EXPECT_EQ(list.first().image->getErrorText(), "Finished") << "pass " << pass;
    }
}

TEST_F(FrameListTest, APartialHitDecodesEveryOutput)
{
    start(false);
    // Puts only the BGR8 output in the cache. The next request asks for that one and an ARGB16
    // one, and both must read "Finished": the cached output is decoded again with the missing one.
    waitAll(frameList());
    request.outputs.push_back(frameType(32, 16, ZarnImage::ARGB16));
    TOVA::FrameList const list = frameList();
    ASSERT_EQ(list.size(), 2);
    waitAll(list);
    for (auto const& frame : list) {
        EXPECT_EQ(frame.image->getErrorText(), "Finished");
        EXPECT_FALSE(pixels(*frame.image).empty());
    }
}

TEST_F(FrameListTest, OneAbortEndsEveryImageOfTheList)
{
    start(false);
    request.outputs.push_back(frameType(32, 16, ZarnImage::ARGB16));
    // No worker runs while the list is aborted: the queued graph is then skipped.
    timeline.graphProcessorPool->shutdown();
    TOVA::FrameList const list = frameList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list.first().image->isDecoding());
    // Only the first image is aborted; the second must end with it, because one graph run serves
    // both.
    list.first().image->abortDecode();
    for (auto const& frame : list) {
        EXPECT_FALSE(frame.image->isDecoding());
        EXPECT_FALSE(frame.image->isDecodeOk());
        EXPECT_EQ(frame.image->getErrorText(), "Aborted");
    }
    timeline.graphProcessorPool->start();
}

// An abort reaches the raw decode a running graph waits for: with the decoder held, the graph's worker
// leaves as soon as its frame is aborted, so a stop never waits for a frame nobody will take.
TEST_F(FrameListTest, AnAbortEndsTheGraphsWaitForItsRawDecode)
{
    start(false);
    auto const decoder = timeline.decodeContext->softwareDecoder();
    auto const async = timeline.decodeContext->asyncDecoder();
    ASSERT_TRUE(decoder && async);
    // Both decoders are held, so the raw decode cannot start whichever of them the graph uses.
    decoder->setNumJobs(0);
    async->setNumJobs(0);
    TOVA::FrameList const list = frameList();
    ASSERT_EQ(list.size(), 1);
    // The graph waits once its decode request is queued.
    auto const queued = [this] {
        return timeline.decodeContext->softwareQueueSize() + timeline.decodeContext->asyncQueueSize() > 0;
    };
    // The limit turns a decode request that never arrives into a failed check instead of an
    // endless loop.
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!queued() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(queued());
    list.first().image->abortDecode();
    // The shutdown blocks until the worker has left, so it runs on a thread of its own and the
    // wait for it can be limited to 30 seconds.
    auto left = std::async(std::launch::async, [this] { timeline.graphProcessorPool->shutdown(); });
    bool const ended = left.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // A graph still held is let go by the decode context's own end, so the case ends either way.
    if (!ended)
        timeline.decodeContext->shutdown();
    // The pool must be fully stopped before the decoders are released and the pool is started
    // again.
    left.wait();
    decoder->setNumJobs(2);
    async->setNumJobs(2);
    // Checked only after the clean-up, so a failure does not leave the decoders held.
    EXPECT_TRUE(ended) << "the graph's worker still waited for the aborted frame's decode";
    EXPECT_EQ(list.first().image->getErrorText(), "Aborted");
    timeline.graphProcessorPool->start();
}

TEST_F(FrameListTest, AGraphDroppedAtShutdownFailsItsImages)
{
    start(false);
    timeline.graphProcessorPool->shutdown();
    TOVA::FrameList const list = frameList();
    ASSERT_EQ(list.size(), 1);
    // The queued graph never runs. Dropping it must still end its image, or the wait below would
    // not return; the list keeps the image alive past the shutdown.
    timeline.shutdown();
    auto const& image = list.first().image;
    EXPECT_TRUE(image->waitForAsync(-1)) << "no wait for ever";
    EXPECT_FALSE(image->isDecodeOk());
    EXPECT_EQ(image->getErrorText(), "Aborted");
}

// Generated clips share their clip id: on one host cache each clip still gets its own pixels.
TEST_F(FrameListTest, ClipsOfOneIdKeepTheirOwnFramesInTheCache)
{
    start(false);
    struct Case
    {
        char const* name;
        std::uint32_t width, height;
        bool scene;
    };
    // "small" and "chart" have the same size and differ only in content, so a mix-up between them
    // could not be noticed by the image size. "large" adds the case of a different size.
    Case const cases[] = {{"small", 64, 32, false}, {"large", 128, 64, false}, {"chart", 64, 32, true}};
    std::vector<boost::shared_ptr<TOVA::K7QClip>> clips;
    std::vector<std::vector<std::uint8_t>> alone;
    for (auto const& c : cases) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = c.width;
        spec.height = c.height;
        pellix::test::K7QFixtureOptions options;
        options.frames = 2;
        options.scene = c.scene;
        std::string const folder = dir.path() + "/" + c.name;
        auto opened = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, spec, options)));
        ASSERT_TRUE(opened->is_loaded()) << c.name;
        opened->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        clips.push_back(opened);
    }
    // Each clip's frame decoded on an empty cache, then all of them again on one shared cache.
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // Without this, a frame taken from an earlier clip's entry would itself become the
        // reference.
        timeline.imageProcessingContext->hostCache.clear();
        clip = clips[i];
        request.outputs = {frameType(int(cases[i].width), int(cases[i].height), ZarnImage::RGB16I)};
        TOVA::FrameList const list = frameList();
        waitAll(list);
        ASSERT_TRUE(list.first().image->isDecodeOk())
            << alone.size() << " " << list.first().image->getErrorText().toStdString();
        alone.push_back(pixels(*list.first().image));
    }
    // Were these two alike, handing one clip's frame to the other would go unnoticed below.
    ASSERT_NE(alone[0], alone[2]) << "the chart differs from the mosaic";
    timeline.imageProcessingContext->hostCache.clear();
    // The first pass fills the shared cache while the other clips' frames are in it; the second
    // asks again once all three have been stored.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < clips.size(); ++i) {
            clip = clips[i];
            request.outputs = {frameType(int(cases[i].width), int(cases[i].height), ZarnImage::RGB16I)};
            TOVA::FrameList const list = frameList();
            waitAll(list);
            auto& image = *list.first().image;
            ASSERT_TRUE(image.isDecodeOk()) << cases[i].name;
            EXPECT_EQ(image.getImageWidth(), int(cases[i].width)) << cases[i].name;
            EXPECT_EQ(pixels(image), alone[i]) << cases[i].name << " pass " << pass;
        }
    }
}

// Clips kept to the end of the process, as a program's static clip list keeps them: made before any clip.
std::vector<boost::shared_ptr<TOVA::K7QClip>> clipsKeptToExit;

TEST_F(FrameListTest, AClipKeptToExitIsReleasedAfterTheShutdown)
{
    // A fresh process, so that the list is older than everything the first clip makes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fixture's reference is dropped and the timeline shut down first, so the static list
    // holds the clip when std::exit(0) runs the static destructors. std::exit does not unwind the
    // stack, so the fixture's folder is removed by hand. A failed decode leaves through
    // std::_Exit(2), which skips those destructors and shows up as the wrong exit code.
    EXPECT_EXIT(
        {
            // Opened here, so that every record the kept clip makes has this test on its stack: the leak
            // suppressions name it, and no other test.
            clip = openClip(pellix::test::tinySpec());
            start(false);
            clipsKeptToExit.push_back(clip);
            {
                TOVA::FrameList const list = frameList();
                waitAll(list);
                if (!list.first().image->isDecodeOk())
                    std::_Exit(2);
            }
            clip.reset();
            timeline.shutdown();
            std::filesystem::remove_all(dir.path());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FrameListTest, CpuAndPoclFramesAgree)
{
    start(true);
    if (!timeline.openCLContext || !timeline.openCLContext->isEnabled())
        GTEST_SKIP() << "no OpenCL device";
    // 16-bit samples, because the comparison at the end reads the buffers as such.
    request.outputs = {frameType(32, 16, ZarnImage::RGB16I)};
    request.requestType = TOVA::RequestExport; // no cache: each request decodes
    auto decodeOnce = [&](bool cpuOnly) {
        request.noGpu = cpuOnly;
        TOVA::FrameContext fc;
        EXPECT_TRUE(FrameListBuilder::makeFrameContext(*timeline.clipContext, request, *clip, 1, fc));
        // Makes sure that the second decode really asks for the device; two CPU frames would agree
        // and prove nothing.
        EXPECT_EQ(fc.useOpenCL, !cpuOnly);
        TOVA::FrameList const list = frameList();
        waitAll(list);
        EXPECT_TRUE(list.first().image->isDecodeOk()) << list.first().image->getErrorText().toStdString();
        return pixels(*list.first().image);
    };
    std::vector<std::uint8_t> const cpu = decodeOnce(true);
    std::vector<std::uint8_t> const ocl = decodeOnce(false);
    expectDeviceFrameAgrees(cpu, ocl);
}

TEST_F(FrameListTest, CpuAndMetalFramesAgree)
{
    start(false, true);
    // A failure, not a skip: unlike the OpenCL test, this one requires its device.
    ASSERT_TRUE(timeline.metalContext && timeline.metalContext->isEnabled()) << "the Metal layer is ours";
    request.outputs = {frameType(32, 16, ZarnImage::RGB16I)};
    request.requestType = TOVA::RequestExport; // no cache: each request decodes
    auto decodeOnce = [&](bool cpuOnly) {
        request.noGpu = cpuOnly;
        TOVA::FrameContext fc;
        EXPECT_TRUE(FrameListBuilder::makeFrameContext(*timeline.clipContext, request, *clip, 1, fc));
        EXPECT_FALSE(fc.useOpenCL);
        EXPECT_EQ(fc.useMetal, !cpuOnly);
        TOVA::FrameList const list = frameList();
        waitAll(list);
        EXPECT_TRUE(list.first().image->isDecodeOk()) << list.first().image->getErrorText().toStdString();
        EXPECT_EQ(list.first().image->getImageWidth(), 32);
        EXPECT_EQ(list.first().image->getImageHeight(), 16);
        return pixels(*list.first().image);
    };
    std::vector<std::uint8_t> const cpu = decodeOnce(true);
    std::vector<std::uint8_t> const metalFrame = decodeOnce(false);
    expectDeviceFrameAgrees(cpu, metalFrame);

    // A clip LUT runs on the CPU: the device frame comes to host memory for it and stays there.
    std::string const lut = dir.path() + "/identity.cube";
    {
        FILE* file = std::fopen(lut.c_str(), "w");
        ASSERT_TRUE(file);
        // Two points a side make 2 * 2 * 2 = 8 rows, with red changing fastest. Each row is its
        // own position, so the table maps a colour to itself.
        std::fputs("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n", file);
        // Closed before the clip is given the path, so that the buffered text is in the file.
        std::fclose(file);
    }
    clip->setLut(lut, 2);
    // Both frames are decoded again, since the clip now carries the LUT; they are compared with
    // each other and not with the earlier pair.
    std::vector<std::uint8_t> const cpuLut = decodeOnce(true);
    std::vector<std::uint8_t> const metalLut = decodeOnce(false);
    expectDeviceFrameAgrees(cpuLut, metalLut);
}

} // namespace
