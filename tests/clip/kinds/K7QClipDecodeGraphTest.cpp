#include "SourceGraphRun.h"
#include "support/FileOpenCounter.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "k7q/schema.h"

#include "clip/kinds/K7QClip.h"
#include "decode/ClipFramingSettings.h"
#include "decode/Context.h"
#include "decode/ImageRequest.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "effects/HdrBlendSettings.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/metal/Context.h"
#include "imaging/metal/MetalTransferComponent.h"
#include "imaging/opencl/OpenCLTestContext.h"
#include "look/K7QClipLookSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace {

using namespace ZarnImageProcessing;
using Node = boost::shared_ptr<GraphNode>;

bool graphSdkReady()
{
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

// Class ids from the root down the first-child line.
std::vector<std::string> stageLine(Node node)
{
    std::vector<std::string> ids;
    for (; node; node = node->children.empty() ? Node() : node->children.front())
        ids.push_back(node->components.empty() ? std::string("-") : node->components.front()->friendlyName());
    return ids;
}

bool hasStage(Node const& root, std::string const& friendly)
{
    for (auto const& name : stageLine(root))
        if (name == friendly)
            return true;
    return false;
}

// Keeps the image its node hands on, after the run has released the graph's own results.
using CaptureImage = pellix::test::CaptureSourceImage;

boost::shared_ptr<CaptureImage> captureAfter(Node const& node, ZarnImageProcessing::Context* processing)
{
    auto capture = boost::make_shared<CaptureImage>(processing);
    auto child = boost::make_shared<GraphNode>();
    child->addComponent(capture);
    node->addChild(child);
    return capture;
}

std::vector<std::uint8_t> bytesOf(HostImageParameter const& image)
{
    auto const* data = static_cast<std::uint8_t const*>(image.buffer.get());
    std::vector<std::uint8_t> out;
    for (std::uint64_t y = 0; y < image.height; ++y)
        out.insert(out.end(), data + y * image.stride,
                   data + y * image.stride + image.width * image.pixelSize);
    return out;
}

class K7QClipDecodeGraphTest : public ::testing::Test
{
protected:
    K7QClipDecodeGraphTest()
        : decoding(boost::bind(&CpuMemoryPool::getAuto, processing.memoryPool.get(), boost::placeholders::_1,
                               boost::placeholders::_2))
    {
        context.imageProcessingContext = &processing;
        context.decodeContext = &decoding;
    }
    void SetUp() override
    {
        ASSERT_TRUE(graphSdkReady());
        K7Q::ContextOptions options;
        options.asyncDecodeCount = 2;
        ASSERT_TRUE(decoding.initialize(options));
        path = pellix_test_path();
        clip = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
        ASSERT_TRUE(clip->is_loaded());
        // Colour version 2 unless a test asks for 3: the request's own debayer mode decides.
        clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        request.mode = 1;
        request.pixelType = int(K7QSDK::PixelRB6I);
    }
    void TearDown() override
    {
        clip.reset();
        decoding.shutdown();
    }
    std::string pellix_test_path()
    {
        return pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4);
    }

    TOVA::OutputRequest output(std::uint64_t w, std::uint64_t h)
    {
        TOVA::OutputRequest out;
        out.width = w;
        out.height = h;
        return out;
    }
    Node build(std::string* keyOut = nullptr)
    {
        std::string key;
        Node root = clip->createDecodeGraph(&context, request, key, width, height);
        if (keyOut)
            *keyOut = key;
        return root;
    }

    pellix::test::TempDir dir;
    std::string path;
    ZarnImageProcessing::Context processing{1};
    K7Q::Context decoding;
    TOVA::Context context;
    boost::shared_ptr<TOVA::K7QClip> clip;
    TOVA::FrameContext request;
    unsigned long width = 0, height = 0;
};

// The frame as the library decodes it, with no graph or queue in between.
std::vector<std::uint8_t> decodeDirectly(K7QSDK::Clip& clip, unsigned long frame)
{
    K7Q::ImageRequest_Software direct(nullptr, K7QSDK::ModeDFRP, K7QSDK::PixelRB6I, &clip, frame, 0, false,
                                      "", nullptr, nullptr);
    unsigned long w = 0, h = 0;
    direct.getSize(w, h);
    std::vector<std::uint8_t> out(w * h * direct.bytesPerPixel());
    K7QSDK::VideoDecodeJob job;
    job.mode = K7QSDK::ModeDFRP;
    job.pixelType = K7QSDK::PixelRB6I;
    job.outputBuffer = out.data();
    job.outputBufferSize = out.size();
    job.bytesPerRow = direct.calculateBytesPerRow();
    EXPECT_EQ(clip.VideoTrackDecodeFrame(0, frame, job), K7QSDK::DecodeOK);
    return out;
}

TEST_F(K7QClipDecodeGraphTest, CpuGraphEqualsDirectDecodePlusResize)
{
    request.frame = 2;
    request.outputs = {output(32, 16)};
    Node root = build();
    ASSERT_TRUE(root);
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 16u);
    EXPECT_EQ(stageLine(root), (std::vector<std::string>{"Software K7Q ImageSource", "Resize Software"}));

    auto const leafCapture = captureAfter(TOVA::K7QClip::findLeafNode(root), &processing);
    auto const decodeCapture = captureAfter(root, &processing);
    GraphImageProcessor processor(false, nullptr);
    ASSERT_TRUE(processor.processGraph(root, "raw clip graph"));
    auto const decoded = decodeCapture->image;
    auto const leaf = leafCapture->image;
    ASSERT_TRUE(decoded && leaf);
    EXPECT_EQ(bytesOf(*decoded), decodeDirectly(*clip->getClip(), 2));

    // The same decode through a resizer of its own.
    Resize_Component_NEW::Settings s;
    s.width = 32;
    s.height = 16;
    s.sourceWidth = s.clipSourceWidth = s.cropWidth = 64;
    s.sourceHeight = s.clipSourceHeight = s.cropHeight = 32;
    s.fitMode = 1;
    s.borderlessResize = true;
    Resize_SoftwareComponent resizer(&processing);
    resizer.setup(s);
    resizer.addParameter(decoded);
    ASSERT_TRUE(resizer.process());
    auto expected = boost::dynamic_pointer_cast<HostImageParameter>(resizer.results.back());
    ASSERT_TRUE(expected);
    EXPECT_EQ(leaf->width, 32u);
    EXPECT_EQ(leaf->height, 16u);
    EXPECT_EQ(bytesOf(*leaf), bytesOf(*expected));
}

TEST_F(K7QClipDecodeGraphTest, StagesFollowSizesCropAndRotation)
{
    auto framing = clip->getFramingSettings();
    struct Case
    {
        char const* name;
        std::uint64_t outW, outH;
        float rotation;
        int cropX, cropW; // crop on when cropW > 0
        bool openCL;
        std::vector<std::string> stages;
    };
    std::vector<Case> const cases = {
        {"output equals decode", 64, 32, 0, 0, 0, false, {"Software K7Q ImageSource"}},
        {"empty size", 0, 0, 0, 0, 0, false, {"Software K7Q ImageSource"}},
        {"rotation 90, transposed", 32, 64, 90, 0, 0, false, {"Software K7Q ImageSource", "Rotate"}},
        {"rotation -90, transposed", 32, 64, -90, 0, 0, false, {"Software K7Q ImageSource", "Rotate"}},
        {"rotation 45", 64, 32, 45, 0, 0, false, {"Software K7Q ImageSource"}},
        {"crop beyond the frame is clamped",
         64,
         32,
         0,
         16,
         500,
         false,
         {"Software K7Q ImageSource", "Resize Software"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        framing->setRotation(c.rotation);
        framing->setCropEnabled(c.cropW > 0);
        framing->setCropSetting(c.cropW > 0 ? ClipFramingSettings::CustomCrop : ClipFramingSettings::NoCrop);
        framing->setCropOriginX(c.cropX);
        framing->setCropOriginY(0);
        framing->setCropWidth(c.cropW);
        framing->setCropHeight(32);
        request.applyCrop = true;
        request.outputs = {output(c.outW, c.outH)};
        EXPECT_EQ(stageLine(build()), c.stages);
    }
    // A clamped crop runs and delivers a whole image.
    Node root = build();
    auto const capture = captureAfter(TOVA::K7QClip::findLeafNode(root), &processing);
    GraphImageProcessor processor(false, nullptr);
    ASSERT_TRUE(processor.processGraph(root, "cropped"));
    auto const leaf = capture->image;
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->width, width);
}

TEST_F(K7QClipDecodeGraphTest, TheReportedSizeIsTheSizeTheGraphDelivers)
{
    // The 64 x 32 clip with the default fit into targets of other shapes: a picture taller than its target
    // fits its height, whole and narrower than the target, a wider one fits its width and loses its border,
    // one of the source's size is not resized here; the caller sizes its next stages by the reported size.
    struct Case
    {
        std::uint64_t outW, outH, deliveredW, deliveredH;
    };
    Case const cases[] = {{128, 48, 96, 48}, {64, 16, 32, 16}, {32, 32, 32, 16}, {64, 32, 64, 32}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        request.frame = 1;
        request.applyCrop = true;
        request.outputs = {output(c.outW, c.outH)};
        Node root = build();
        ASSERT_TRUE(root);
        auto const capture = captureAfter(TOVA::K7QClip::findLeafNode(root), &processing);
        GraphImageProcessor processor(false, nullptr);
        ASSERT_TRUE(processor.processGraph(root, "fitted"));
        ASSERT_TRUE(capture->image);
        EXPECT_EQ(capture->image->width, c.deliveredW);
        EXPECT_EQ(capture->image->height, c.deliveredH);
        EXPECT_EQ(width, capture->image->width);
        EXPECT_EQ(height, capture->image->height);
    }
}

// A later clip object of an open file (an edit list's event) makes its look when first asked for it; until
// then its frames come from the file's own look, and are the frames its own look gives once it is made.
// Grading another object of the file leaves them as they were.
TEST_F(K7QClipDecodeGraphTest, ALaterClipObjectsFramesAreTheFilesUntilItsOwnLookIsMade)
{
    request.frame = 2;
    request.outputs = {output(32, 16)};
    // The key less the look's id that leads it: what the frame is made with.
    auto const frameOf = [this](boost::shared_ptr<TOVA::K7QClip> const& of, std::string& key) {
        key.clear();
        Node root = of->createDecodeGraph(&context, request, key, width, height);
        key = key.substr(std::min(key.find("LK"), key.size()));
        auto const capture = captureAfter(TOVA::K7QClip::findLeafNode(root), &processing);
        GraphImageProcessor processor(false, nullptr);
        EXPECT_TRUE(processor.processGraph(root, "raw clip graph"));
        return capture->image ? bytesOf(*capture->image) : std::vector<std::uint8_t>();
    };
    auto const later = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
    auto const graded = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
    graded->getK7QLookSettings()->Saturation().set(graded->getK7QLookSettings()->Saturation().get() + 0.5f);

    std::string before;
    std::vector<std::uint8_t> const fromFile = frameOf(later, before);
    ASSERT_FALSE(fromFile.empty());
    ASSERT_TRUE(later->getK7QLookSettings());
    EXPECT_EQ(later->getLooks().size(), 1);
    std::string after;
    EXPECT_EQ(frameOf(later, after), fromFile);
    EXPECT_EQ(after, before) << "the look it made is the file's";

    std::string gradedKey;
    frameOf(graded, gradedKey);
    EXPECT_NE(gradedKey, before);
    auto const untouched = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
    std::string untouchedKey;
    EXPECT_EQ(frameOf(untouched, untouchedKey), fromFile);
    EXPECT_EQ(untouchedKey, before);
}

// A look keeps an effect its colour version does not offer as it was set (saturation, switched on): a QLM2
// look's picture leaves it out, a look of the older colour science applies it.
TEST_F(K7QClipDecodeGraphTest, AQlm2LookLeavesOutTheEffectsItDoesNotOfferAndKeepsThem)
{
    auto const saturation = boost::dynamic_pointer_cast<ZarnImageSaturationEffect>(
        ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.saturation")));
    ASSERT_TRUE(saturation);
    saturation->setValue(1.5f);
    saturation->setEnabled(true);
    clip->getK7QLookSettings()->getEffectStack()->addEffect(saturation);
    request.softwareOnly = true;
    TOVA::OutputRequest shown = output(64, 32);
    shown.overrideOutput = true;
    for (int version : {2, 3}) {
        SCOPED_TRACE("colour version " + std::to_string(version));
        clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(version);
        request.outputs = {shown};
        Node const root = build();
        ASSERT_TRUE(root);
        EXPECT_EQ(hasStage(root, "Saturation (CPU)"), version != 3);
        EXPECT_TRUE(saturation->isEnabled());
        EXPECT_FLOAT_EQ(saturation->value(), 1.5f);
    }
}

TEST_F(K7QClipDecodeGraphTest, EmptyOutputListMeansNoOverride)
{
    clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(3);
    request.outputs.clear();
    Node root = build();
    ASSERT_TRUE(root);
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 32u);
}

TEST_F(K7QClipDecodeGraphTest, DuospanBlendSharesOneBlendNode)
{
    EXPECT_FALSE(clip->getHdrBlendSettings()) << "a single-track clip has no blend";
    clip->setNumSubClipTracks(2);
    ASSERT_TRUE(clip->getHdrBlendSettings());
    clip->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Duospan);
    std::string key;
    request.outputs = {output(64, 32)};
    Node root = build(&key);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_TRUE(root->components.empty());
    Node const blend = TOVA::K7QClip::findLeafNode(root);
    EXPECT_EQ(TOVA::K7QClip::findLeafNode(root->children[0]), blend);
    EXPECT_EQ(TOVA::K7QClip::findLeafNode(root->children[1]), blend);
    EXPECT_EQ(stageLine(root->children[0]).back(), "HDR Simple Blend");
    EXPECT_EQ(stageLine(root->children[0]).size(), 2u) << "source, then the blend";
    EXPECT_EQ(stageLine(root->children[1]).size(), 2u);

    std::string both;
    clip->createDecodeGraphForATrack(&context, request, both, width, height);
    clip->createDecodeGraphForXTrack(&context, request, both, width, height);
    EXPECT_EQ(key, both) << "both graphs' key texts, one after the other";
}

TEST_F(K7QClipDecodeGraphTest, GpuRequestsPickTheirComponents)
{
    // Software-only overrides the OpenCL flag on every stage.
    request.useOpenCL = true;
    request.softwareOnly = true;
    request.outputs = {output(32, 16)};
    EXPECT_EQ(stageLine(build()), (std::vector<std::string>{"Software K7Q ImageSource", "Resize Software"}));

    // A Metal request with a raw hand-off gets the device debayer and the Metal resize.
    request.softwareOnly = false;
    request.useOpenCL = false;
    request.useMetal = true;
    request.debayerMode = 1;
    EXPECT_EQ(stageLine(build()), (std::vector<std::string>{"Software K7Q ImageSource",
                                                            "Metal Debayer Component", "Resize Metal"}));
    // A finished image needs no debayer.
    request.debayerMode = 0;
    EXPECT_FALSE(hasStage(build(), "Metal Debayer Component"));
}

TEST_F(K7QClipDecodeGraphTest, MetalGraphRunsOnTheMetalLayerAndMatchesTheCpuGraph)
{
    Metal::Context metal;
    ASSERT_TRUE(metal.enable()) << "the Metal layer is ours and always present";
    context.metalContext = &metal;
    auto const framing = clip->getFramingSettings();
    ASSERT_TRUE(framing);
    framing->setRotation(90);
    framing->setFlipHorizontally(true);
    request.frame = 1;
    request.outputs = {output(16, 32)};

    // The frame read back to host memory, on the CPU or through the device's transfer stage.
    auto run = [&](bool onMetal) -> boost::shared_ptr<HostImageParameter> {
        request.useMetal = onMetal;
        request.softwareOnly = !onMetal;
        Node root = build();
        Node tail = TOVA::K7QClip::findLeafNode(root);
        if (boost::dynamic_pointer_cast<MetalComponent>(tail->components.front())) {
            auto transfer = boost::make_shared<MetalTransferComponent>(&processing, &metal);
            transfer->setup(true, PixelType_RB6I);
            transfer->convertResults = true;
            auto node = boost::make_shared<GraphNode>();
            node->addComponent(transfer);
            tail->addChild(node);
            tail = node;
        }
        auto const capture = captureAfter(tail, &processing);
        GraphImageProcessor processor(false, nullptr);
        EXPECT_TRUE(processor.processGraph(root, onMetal ? "raw clip graph on Metal" : "raw clip graph"));
        return capture->image;
    };
    auto const expectSameFrame = [](HostImageParameter const& cpu, HostImageParameter const& device) {
        EXPECT_EQ(device.width, cpu.width);
        EXPECT_EQ(device.height, cpu.height);
        std::vector<std::uint8_t> const a = bytesOf(cpu), b = bytesOf(device);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        // 16-bit samples; the device filters in single precision: within 1/256 of full scale.
        int worst = 0;
        for (std::size_t i = 0; i + 1 < a.size(); i += 2)
            worst = std::max(worst, std::abs((a[i] | a[i + 1] << 8) - (b[i] | b[i + 1] << 8)));
        EXPECT_LE(worst, 256);
    };

    // A raw hand-off is debayered on the device and every stage after it stays there.
    request.debayerMode = 1;
    auto const cpu = run(false);
    auto const device = run(true);
    ASSERT_TRUE(cpu && device);
    expectSameFrame(*cpu, *device);
    request.useMetal = true;
    request.softwareOnly = false;
    Node root = build();
    EXPECT_EQ(stageLine(root),
              (std::vector<std::string>{"Software K7Q ImageSource", "Metal Debayer Component", "Resize Metal",
                                        "Rotate", "Flip Metal"}));
    for (Node node = root->children.front(); node;
         node = node->children.empty() ? Node() : node->children.front())
        EXPECT_TRUE(boost::dynamic_pointer_cast<MetalComponent>(node->components.front()))
            << node->components.front()->friendlyName();

    // A finished frame from the source has no way onto the device: its stages stay on the CPU.
    request.debayerMode = 0;
    auto const finishedCpu = run(false);
    auto const finishedMetal = run(true);
    ASSERT_TRUE(finishedCpu && finishedMetal);
    expectSameFrame(*finishedCpu, *finishedMetal);
    metal.disable();
}

// The simple blend takes host images: on a Metal request, or an OpenCL one made software-only, its two
// branches stay on the CPU and the CPU blend mixes them; the frame blends as it does on the CPU.
TEST_F(K7QClipDecodeGraphTest, DuospanBlendRunsWhereItsBranchesDeliver)
{
    Metal::Context metal;
    ASSERT_TRUE(metal.enable());
    context.metalContext = &metal;
    clip->setNumSubClipTracks(2);
    ASSERT_TRUE(clip->getHdrBlendSettings());
    clip->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Duospan);
    clip->getHdrBlendSettings()->setBias(0.25f);
    request.outputs = {output(32, 16)};
    request.debayerMode = 1;

    auto run = [&](char const* name) -> std::vector<std::uint8_t> {
        SCOPED_TRACE(name);
        Node root = build();
        Node const blend = TOVA::K7QClip::findLeafNode(root);
        EXPECT_EQ(blend->components.front()->friendlyName(), "HDR Simple Blend");
        for (Node const& branch : root->children)
            for (Node node = branch; node && node != blend;
                 node = node->children.empty() ? Node() : node->children.front())
                EXPECT_FALSE(boost::dynamic_pointer_cast<MetalComponent>(node->components.front()))
                    << node->components.front()->friendlyName();
        auto const capture = captureAfter(blend, &processing);
        GraphImageProcessor processor(false, nullptr);
        std::vector<std::string> errors;
        processor.errorSignal.connect([&](std::string const& text) { errors.push_back(text); });
        EXPECT_TRUE(processor.processGraph(root, name));
        EXPECT_TRUE(errors.empty()) << errors.front();
        return capture->image ? bytesOf(*capture->image) : std::vector<std::uint8_t>();
    };
    request.softwareOnly = true;
    auto const cpu = run("on the CPU");
    ASSERT_FALSE(cpu.empty());
    request.softwareOnly = false;
    request.useMetal = true;
    EXPECT_EQ(run("Metal request"), cpu);
    request.useMetal = false;
    request.useOpenCL = true;
    request.softwareOnly = true;
    EXPECT_EQ(run("software-only OpenCL request"), cpu);
    metal.disable();
}

TEST_F(K7QClipDecodeGraphTest, OpenCLGraphRunsOnPocl)
{
    REQUIRE_OPENCL(cl);
    context.openCLContext = cl;
    request.useOpenCL = true;
    request.frame = 1;
    request.debayerMode = 1;
    request.outputs = {output(32, 16)};
    Node root = build();
    EXPECT_EQ(stageLine(root), (std::vector<std::string>{"Software K7Q ImageSource",
                                                         "OpenCL Debayer Component", "Resize OCL"}));
    GraphImageProcessor processor(false, nullptr);
    EXPECT_TRUE(processor.processGraph(root, "raw clip graph on OpenCL"));
}

} // namespace

namespace {

unsigned long sourceFrameOf(Node const& root)
{
    auto source = boost::dynamic_pointer_cast<ImageSource_Software_K7Q_Component>(root->components.front());
    return source && source->request ? (unsigned long)source->request->frame() : ~0ul;
}

TEST_F(K7QClipDecodeGraphTest, PairedClipFramesFollowTheBlendMode)
{
    clip->setNumSubClipTracks(2);
    request.frame = 1;
    request.outputs = {output(64, 32)};
    // A Frame decodes the logical frame as it stands.
    clip->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::AFrame);
    EXPECT_EQ(sourceFrameOf(build()), 1u);
    // X Frame takes the other sub-clip track's raw frame.
    clip->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::XFrame);
    EXPECT_EQ(sourceFrameOf(build()), (unsigned long)clip->convertFrameNumber(1, 1));
}

TEST_F(K7QClipDecodeGraphTest, EachClipObjectHandsItsOwnMasksBeforeItsGraph)
{
    auto other = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
    ASSERT_EQ(other->getClip(), clip->getClip());
    auto mask = boost::make_shared<K7Q::PixelMask>();
    mask->enabled = true;
    mask->x = 3;
    mask->y = 4;
    clip->addPixelMask(mask);
    auto masksInHandle = [&] {
        bool enabled = false;
        int count = 0;
        K7QSDK::PixelLocation locations[4];
        clip->getClip()->QCPM2(enabled, count, locations);
        return enabled ? count : 0;
    };
    EXPECT_EQ(masksInHandle(), 1);
    std::string key;
    other->createDecodeGraph(&context, request, key, width, height);
    EXPECT_EQ(masksInHandle(), 0) << "the other object has no masks";
    build();
    EXPECT_EQ(masksInHandle(), 1);
}

TEST_F(K7QClipDecodeGraphTest, ClipLutOnMetalIsTheCpuOne)
{
    std::string const lut = dir.path() + "/identity.cube";
    {
        FILE* file = std::fopen(lut.c_str(), "w");
        ASSERT_TRUE(file);
        std::fputs("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n", file);
        std::fclose(file);
    }
    clip->setLut(lut, 2);
    request.useMetal = true;
    request.outputs = {output(64, 32)};
    auto const stages = stageLine(build());
    ASSERT_FALSE(stages.empty());
    Node const leaf = TOVA::K7QClip::findLeafNode(build());
    EXPECT_EQ(leaf->components.front()->classId(), "com.zarn.LUT3D_SoftwareComponent");

    clip->setLut(dir.path() + "/missing.cube", 2);
    EXPECT_NE(TOVA::K7QClip::findLeafNode(build())->components.front()->classId(),
              "com.zarn.LUT3D_SoftwareComponent")
        << "no LUT, no stage; the rest of the graph stands";
}

// A sidecar whose look names a 3D LUT that is refused, opened in a fresh clip object: the frames are made
// without the LUT, and the file is read at most once however many frames follow, not once a frame.
TEST_F(K7QClipDecodeGraphTest, ASidecarsRefusedLutIsReadOnceOverManyFrames)
{
    struct Case
    {
        char const* name;
        char const* text;
        unsigned long long sparseSize; // 0: the text as it stands
    } const cases[] = {
        // "LUT_3D_SIZE 33" and a second line of 4 MB of zero bytes, sparse.
        {"longline.cube", "LUT_3D_SIZE 33\n", 4ull * 1024 * 1024},
        {"short.cube", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n", 0},
    };
    request.softwareOnly = true;
    TOVA::OutputRequest shown = output(32, 16);
    shown.overrideOutput = true;
    auto const frameOf = [this, &shown](boost::shared_ptr<TOVA::K7QClip> const& of, unsigned long frame) {
        request.frame = frame;
        request.outputs = {shown};
        std::string key;
        Node root = of->createDecodeGraph(&context, request, key, width, height);
        EXPECT_TRUE(root);
        if (!root)
            return std::vector<std::uint8_t>();
        auto const capture = captureAfter(TOVA::K7QClip::findLeafNode(root), &processing);
        GraphImageProcessor processor(false, nullptr);
        EXPECT_TRUE(processor.processGraph(root, "raw clip graph"));
        return capture->image ? bytesOf(*capture->image) : std::vector<std::uint8_t>();
    };
    std::vector<std::uint8_t> const plain = frameOf(clip, 1);
    ASSERT_FALSE(plain.empty());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const lut = dir.path() + "/" + c.name;
        {
            FILE* file = std::fopen(lut.c_str(), "w");
            ASSERT_TRUE(file);
            std::fputs(c.text, file);
            std::fclose(file);
        }
        if (c.sparseSize)
            std::filesystem::resize_file(lut, c.sparseSize);
        auto const graded = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
        graded->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        auto const effect =
            ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.lut3d"));
        ASSERT_TRUE(effect);
        for (auto const& property : effect->getProperties())
            if (property->getKeyName() == QLatin1String("lut_path"))
                property->setValue(QString::fromStdString(lut));
        effect->setEnabled(true);
        graded->getK7QLookSettings()->getEffectStack()->addEffect(effect);
        QByteArray sidecar;
        ASSERT_TRUE(graded->saveToVmk(sidecar)) << graded->getVmkErrorMessage().toStdString();

        pellix::test::FileOpenCounter counter(lut);
        ASSERT_TRUE(counter.watching());
        auto const opened = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
        ASSERT_TRUE(opened->loadVmk(sidecar)) << opened->getVmkErrorMessage().toStdString();
        opened->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        EXPECT_TRUE(sidecar.contains(QByteArray(c.name)))
            << "the look read from disk keeps the file it names";
        EXPECT_EQ(frameOf(opened, 1), plain);
        int const first = counter.opens();
        EXPECT_GE(first, 1);
        for (int pass = 0; pass < 3; ++pass)
            for (unsigned long frame = 0; frame < 4; ++frame)
                EXPECT_FALSE(frameOf(opened, frame).empty());
        EXPECT_EQ(counter.opens(), first) << "read again by a later frame";
        if (c.sparseSize) {
            EXPECT_EQ(first, 1);
        }
    }
}

TEST_F(K7QClipDecodeGraphTest, GpuDecodeNeedsACapableContextAndNoSennavelBlend)
{
    EXPECT_FALSE(clip->canUseGpuForDecode(nullptr));
    EXPECT_FALSE(clip->canUseGpuForDecode(&context)) << "a CPU-only decoding context";

    // A context that offers the library's GPU decoder: every open clip is supported.
    K7Q::Context gpu(boost::bind(&CpuMemoryPool::getAuto, processing.memoryPool.get(),
                                 boost::placeholders::_1, boost::placeholders::_2));
    K7Q::ContextOptions options;
    options.asyncDecodeCount = 1;
    options.gpuDecodeCapable = true;
    options.gpuDecodeEnabled = true;
    options.openCLEnabled = true;
    ASSERT_TRUE(gpu.initialize(options));
    TOVA::Context withGpu = context;
    withGpu.decodeContext = &gpu;
    EXPECT_EQ(clip->canUseGpuForDecode(&withGpu), gpu.isGpuDecodeCapable(clip->getClip()));
    EXPECT_TRUE(clip->canUseGpuForDecode(&withGpu));

    clip->setNumSubClipTracks(2);
    clip->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Sennavel);
    EXPECT_FALSE(clip->areClipsSettingsGpuDecodeCapable());
    EXPECT_FALSE(clip->canUseGpuForDecode(&withGpu)) << "the Sennavel blend decodes on the CPU";
    clip->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Duospan);
    EXPECT_TRUE(clip->canUseGpuForDecode(&withGpu));
    gpu.shutdown();
}

} // namespace

namespace {

// A dual-exposure clip as the camera records it: a ramp of fourteen stops, which the A exposure clips on
// the right, where the X exposure, three stops darker, still holds it.
std::vector<std::uint16_t> dualExposureMosaic(k7q::ClipSpec const& spec, unsigned track, std::uint64_t)
{
    std::vector<std::uint16_t> m(std::size_t(spec.width) * spec.height);
    double const black = spec.blackLevel, span = double(spec.whiteLevel) - spec.blackLevel;
    for (std::uint32_t y = 0; y < spec.height; ++y)
        for (std::uint32_t x = 0; x < spec.width; ++x) {
            // Scene light in units of the A exposure's full scale: up to 4 at the right edge.
            double const scene =
                std::exp2(-12.0 + 14.0 * double(x) / (spec.width - 1)) * (1.0 + 0.02 * (y % 4));
            double const exposed = track == 0 ? scene : scene / 8.0;
            m[std::size_t(y) * spec.width + x] =
                std::uint16_t(std::clamp(black + exposed * span, 0.0, double(spec.whiteLevel)));
        }
    return m;
}

TEST_F(K7QClipDecodeGraphTest, SennavelBlendsTheXFrameIntoTheClippedBandAtEveryDecodeAndItsAmountMovesIt)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.imageTracks = 2;
    spec.items.setUInt(k7q::tag::HdrMode, 2);
    spec.items.setFloat(k7q::tag::HdrStopsOver, 3.0f);
    pellix::test::K7QFixtureOptions options;
    options.frames = 2;
    options.mosaic = dualExposureMosaic;
    pellix::test::TempDir hdrDir;
    clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(hdrDir.path(), spec, options)));
    ASSERT_TRUE(clip->is_loaded());
    clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
    // Exposure down, as a colourist grades such a clip, so that its highlights come into view.
    clip->getK7QLookSettings()->getIps()->ExposureAdjust = -4.0f;
    ASSERT_TRUE(clip->getHdrBlendSettings()) << "a dual-exposure clip has blend settings";
    request.softwareOnly = true;
    request.debayerMode = 1;

    auto frameOf = [&](HdrBlendSettings::HdrSetting setting, float amount) {
        clip->getHdrBlendSettings()->setHdrSetting(setting);
        clip->getHdrBlendSettings()->setBias(amount);
        request.outputs.clear();
        Node root = build();
        auto const capture = captureAfter(TOVA::K7QClip::findLeafNode(root), &processing);
        GraphImageProcessor processor(false, nullptr);
        EXPECT_TRUE(processor.processGraph(root, "dual-exposure frame"));
        return capture->image ? bytesOf(*capture->image) : std::vector<std::uint8_t>();
    };
    auto differing = [](std::vector<std::uint8_t> const& a, std::vector<std::uint8_t> const& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); i += 6) // RGB, 16 bits a sample
            n += std::memcmp(&a[i], &b[i], 6) != 0;
        return n;
    };
    for (int mode : {1, 4, 8}) {
        SCOPED_TRACE("decode mode " + std::to_string(mode));
        request.mode = mode;
        auto const aFrame = frameOf(HdrBlendSettings::AFrame, 0.0f);
        ASSERT_FALSE(aFrame.empty());
        std::size_t const pixels = aFrame.size() / 6;
        std::vector<std::vector<std::uint8_t>> blended;
        for (float amount : {-0.5f, 0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE("amount " + std::to_string(amount));
            blended.push_back(frameOf(HdrBlendSettings::Sennavel, amount));
            ASSERT_EQ(blended.back().size(), aFrame.size());
            // The band where the A exposure nears its clip point (0.6 of its full scale and up, the right
            // fifth of the frame) takes the X exposure's detail; left of it the blend is the A frame.
            EXPECT_GT(differing(blended.back(), aFrame), pixels / 6);
        }
        for (std::size_t i = 1; i < blended.size(); ++i)
            EXPECT_GT(differing(blended[i], blended[i - 1]), pixels / 6)
                << "the amount does not move the picture";
    }

    // At the clip's own grade the A frame develops as white well below its sensor's clip point: where it
    // does and the X frame does not, each amount shows the highlights below white, at every decode.
    clip->getK7QLookSettings()->getIps()->ExposureAdjust = 0.0f;
    auto const whiteAt = [](std::vector<std::uint8_t> const& image, std::size_t pixel) {
        std::uint16_t rgb[3];
        std::memcpy(rgb, &image[pixel * 6], 6);
        return rgb[0] >= 65535 - 64 && rgb[1] >= 65535 - 64 && rgb[2] >= 65535 - 64;
    };
    for (int mode : {1, 4, 8}) {
        SCOPED_TRACE("decode mode " + std::to_string(mode) + " at the clip's grade");
        request.mode = mode;
        auto const aFrame = frameOf(HdrBlendSettings::AFrame, 0.0f);
        auto const xFrame = frameOf(HdrBlendSettings::XFrame, 0.0f);
        ASSERT_EQ(aFrame.size(), xFrame.size());
        std::vector<std::size_t> band;
        for (std::size_t i = 0; i < aFrame.size() / 6; ++i)
            if (whiteAt(aFrame, i) && !whiteAt(xFrame, i))
                band.push_back(i);
        ASSERT_GT(band.size(), aFrame.size() / 6 / 8) << "A clips little of the frame that X holds";
        for (float amount : {-1.0f, 0.0f, 1.0f}) {
            SCOPED_TRACE("amount " + std::to_string(amount));
            auto const blend = frameOf(HdrBlendSettings::Sennavel, amount);
            ASSERT_EQ(blend.size(), aFrame.size());
            std::size_t below = 0;
            for (std::size_t i : band)
                below += !whiteAt(blend, i);
            EXPECT_GT(below, band.size() * 9 / 10) << "of " << band.size() << " pixels A clips";
        }
    }
}

// A grey ramp along each row, the same on every row: scene light in units of the A exposure's full scale,
// from 2^-8 up to half a stop past the X exposure's white (2^stops), which is `stops` darker.
double rampScene(std::uint32_t x, std::uint32_t width, double stops)
{
    return std::exp2(-8.0 + (stops + 8.5) * double(x) / (width - 1));
}

TEST_F(K7QClipDecodeGraphTest, SennavelKeepsTheAFrameBelowTheHandOverAndBringsTheXHighlightsUpToItsWhite)
{
    std::uint32_t const siteCount = 128;
    for (int stops : {0, 3, 6}) {
        SCOPED_TRACE("stops over " + std::to_string(stops));
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = siteCount;
        spec.height = 8;
        spec.imageTracks = 2;
        spec.items.setUInt(k7q::tag::HdrMode, 2);
        spec.items.setFloat(k7q::tag::HdrStopsOver, float(stops));
        pellix::test::K7QFixtureOptions options;
        options.frames = 1;
        options.mosaic = [stops](k7q::ClipSpec const& s, unsigned track, std::uint64_t) {
            std::vector<std::uint16_t> m(std::size_t(s.width) * s.height);
            double const black = s.blackLevel, span = double(s.whiteLevel) - s.blackLevel;
            for (std::uint32_t x = 0; x < s.width; ++x) {
                double const exposed = rampScene(x, s.width, stops) / (track == 0 ? 1.0 : std::exp2(stops));
                auto const sample =
                    std::uint16_t(std::clamp(black + exposed * span, 0.0, double(s.whiteLevel)));
                for (std::uint32_t y = 0; y < s.height; ++y)
                    m[std::size_t(y) * s.width + x] = sample;
            }
            return m;
        };
        pellix::test::TempDir hdrDir;
        clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(hdrDir.path(), spec, options)));
        ASSERT_TRUE(clip->is_loaded());
        clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        clip->getK7QLookSettings()->getIps()->ExposureAdjust = -4.0f;
        request.softwareOnly = true;
        request.debayerMode = 1;

        // The middle row's pixels, each as its three 16-bit samples.
        auto rowOf = [&](HdrBlendSettings::HdrSetting setting, float amount) {
            clip->getHdrBlendSettings()->setHdrSetting(setting);
            clip->getHdrBlendSettings()->setBias(amount);
            request.outputs.clear();
            Node root = build();
            auto const capture = captureAfter(TOVA::K7QClip::findLeafNode(root), &processing);
            GraphImageProcessor processor(false, nullptr);
            EXPECT_TRUE(processor.processGraph(root, "ramp frame"));
            std::vector<std::array<double, 3>> row;
            if (!capture->image)
                return row;
            HostImageParameter const& image = *capture->image;
            auto const* line = reinterpret_cast<std::uint16_t const*>(
                static_cast<std::uint8_t const*>(image.buffer.get()) + image.height / 2 * image.stride);
            for (std::uint64_t x = 0; x < image.width; ++x)
                row.push_back({double(line[3 * x]), double(line[3 * x + 1]), double(line[3 * x + 2])});
            return row;
        };
        for (int mode : {1, 4}) {
            SCOPED_TRACE("decode mode " + std::to_string(mode));
            request.mode = mode;
            auto const aFrame = rowOf(HdrBlendSettings::AFrame, 0.0f);
            ASSERT_FALSE(aFrame.empty());
            std::size_t const columns = aFrame.size();
            std::uint32_t const sitesPerPixel = siteCount / std::uint32_t(columns);
            auto const white = aFrame.back(); // A clips well before the right edge
            // The scene light at the first and the last site a pixel's development reads, with the
            // demosaic's reach of a few sites either side.
            std::uint32_t const reach = 3;
            auto sceneFrom = [&](std::size_t column) {
                std::uint32_t const site = std::uint32_t(column) * sitesPerPixel;
                return rampScene(site > reach ? site - reach : 0, siteCount, stops);
            };
            auto sceneTo = [&](std::size_t column) {
                std::uint32_t const site = std::uint32_t(column + 1) * sitesPerPixel - 1 + reach;
                return rampScene(std::min(site, siteCount - 1), siteCount, stops);
            };
            double const handOver = 0.6, xWhite = std::exp2(stops);
            std::array<float, 3> const amounts = {-1.0f, 0.0f, 1.0f};
            std::vector<std::vector<std::array<double, 3>>> rows;
            for (float amount : amounts) {
                SCOPED_TRACE("amount " + std::to_string(amount));
                auto const row = rowOf(HdrBlendSettings::Sennavel, amount);
                ASSERT_EQ(row.size(), columns);
                std::size_t matched = 0, clippedInA = 0;
                std::set<double> gradation;
                for (std::size_t x = 0; x < columns; ++x)
                    for (int c = 0; c < 3; ++c) {
                        SCOPED_TRACE("column " + std::to_string(x) + " channel " + std::to_string(c));
                        // At this grade a channel may develop as white short of the sensor's clip point,
                        // which brings its knee down with it: a quarter of the hand-over is below it.
                        if (sceneTo(x) < handOver / 4) {
                            EXPECT_NEAR(row[x][c], aFrame[x][c], 16.0)
                                << "mid-tones and shadows are the A frame's";
                            matched += c == 0;
                        }
                        if (sceneFrom(x) >= 1.0 && sceneTo(x) < xWhite) {
                            EXPECT_LT(row[x][c], white[c] + 16.0)
                                << "a highlight A clipped stays below its white";
                            if (c == 1) {
                                gradation.insert(row[x][c]);
                                ++clippedInA;
                            }
                        }
                        // No dip deeper than the demosaic's ringing where the ramp clips, which A shows too,
                        // here squeezed into the top of the development's roll-off.
                        if (x > 0) {
                            EXPECT_GE(row[x][c], row[x - 1][c] - 0.015 * 65535.0) << "the ramp stays a ramp";
                        }
                    }
                EXPECT_GT(matched, columns / 4);
                for (int c = 0; c < 3; ++c)
                    // Where A develops as white, the X track's white lands just below it, short of the
                    // roll-off's last codes, which hold no gradation.
                    EXPECT_NEAR(row.back()[c], std::min(white[c], 0.95 * 65535.0), 0.02 * white[c])
                        << "the X track's white develops as A's";
                EXPECT_GE(gradation.size(), clippedInA / 2)
                    << "the highlights A clipped keep their gradation";
                if (stops >= 3) {
                    EXPECT_GE(clippedInA, columns / 8) << "the ramp passes through the X track's highlights";
                }
                rows.push_back(row);
            }
            // Each amount shapes the highlights its own way.
            std::size_t highlights = 0;
            std::vector<std::size_t> moved(rows.size(), 0);
            for (std::size_t x = 0; x < columns; ++x) {
                if (sceneFrom(x) < handOver || sceneTo(x) >= xWhite)
                    continue;
                ++highlights;
                for (std::size_t i = 1; i < rows.size(); ++i)
                    moved[i] += std::abs(rows[i][x][1] - rows[i - 1][x][1]) > 4.0;
            }
            ASSERT_GT(highlights, 0u);
            for (std::size_t i = 1; i < rows.size(); ++i)
                EXPECT_GE(moved[i], (highlights + 1) / 2)
                    << "amounts " << amounts[i - 1] << " and " << amounts[i] << " look alike";
        }
    }
}

} // namespace

namespace {

// A graph's decode request may still wait in a decoder's queue, or be decoded, once its run was aborted and
// the graph, its clip object and every other clip object on the file let go: the request keeps the file's
// handle, and with it what the decoder reads, until the request itself goes.
TEST_F(K7QClipDecodeGraphTest, ADecodeRequestKeepsTheFilesHandleAfterTheLastClipObjectOnItGoes)
{
    request.frame = 1;
    request.outputs = {output(32, 16)};
    Node root = build();
    ASSERT_TRUE(root);
    auto source = boost::dynamic_pointer_cast<ImageSource_Software_K7Q_Component>(root->components.front());
    ASSERT_TRUE(source && source->request);
    boost::shared_ptr<K7Q::ImageRequest> held = source->request;
    std::weak_ptr<K7QSDK::Clip> const handle = clip->sharedClip();
    ASSERT_EQ(held->clip(), clip->getClip());
    source.reset();
    root.reset();
    clip.reset();
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(QString::fromStdString(path)), 0);
    ASSERT_FALSE(handle.expired()) << "the request keeps the handle it decodes from";
    EXPECT_EQ(held->clip()->Status(), 0);
    EXPECT_EQ(held->clip()->VideoFrameCount(), 4u);
    held.reset();
    EXPECT_TRUE(handle.expired()) << "the handle closes with the last request";
}

} // namespace
