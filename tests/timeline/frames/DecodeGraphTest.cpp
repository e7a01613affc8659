/*
 * Builds decode graphs over a clip of one black source node and checks which stages lie on the way
 * to each output. The fixture owns both sides of the call: context, request, clip and overlays go
 * in; size, leaves and root come out. A test changes the inputs, keeps the result of build() in
 * root where it reads stages, and compares the friendly names down to an output's leaf with a
 * written list. Cache keys are compared from one build to the next. The last two tests use no
 * fixture and report the end of a graph run to an image directly.
 */
#include "timeline/DecodeGraph.h"

#include "clip/kinds/ClipBase.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/GraphNode.h"
#include "imaging/cpu/BlackImage_Component.h"
#include "imaging/cpu/Histogram_SoftwareComponent.h"
#include "imaging/cpu/Resize_Component_NEW.h"
#include "imaging/cpu/blit/BurnIn_Settings.h"
#include "imaging/metal/Context.h"
#include "imaging/metal/MetalTransferComponent.h"
#include "imaging/opencl/OpenCLTestContext.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

using ZarnImageProcessing::GraphNode;
using Node = boost::shared_ptr<GraphNode>;
using namespace ZarnImageProcessing;

// A clip whose own graph is one source node of a fixed size, with a histogram leaf or a Metal leaf when
// asked.
class SizedClip : public TOVA::ClipBase
{
public:
    SizedClip(unsigned long w, unsigned long h) : width(w), height(h) {}
    NodePtr createDecodeGraph(TOVA::Context* context, TOVA::FrameContext const&, std::string& key,
                              unsigned long& w, unsigned long& h) override
    {
        // Returns before key, w and h are touched, so a clip without a graph leaves the caller's
        // values as they were.
        if (!builds)
            return {};
        auto root = boost::make_shared<GraphNode>();
        root->addComponent(boost::make_shared<BlackImage_Component>(context->imageProcessingContext));
        // The histogram hangs beside the picture's path as a second child of the root, so no
        // output's stages run through it.
        if (histogram) {
            auto node = boost::make_shared<GraphNode>();
            node->addComponent(
                boost::make_shared<Histogram_SoftwareComponent>(context->imageProcessingContext));
            root->addChild(node);
        }
        // Needs context->metalContext to be set before the build. The output stages are then
        // expected below this node, not below the root.
        if (deviceLeaf) {
            auto node = boost::make_shared<GraphNode>();
            node->addComponent(boost::make_shared<MetalTransferComponent>(context->imageProcessingContext,
                                                                          context->metalContext));
            root->addChild(node);
        }
        // Appended, not assigned: whatever the caller already put in the key stays in front of the
        // look.
        key += lookKey;
        w = width;
        h = height;
        return root;
    }
    int getClipType() const override { return clipType; }
    // The key test looks for this same 77 at the front of a frame key.
    long getTransientId() const override { return 77; }

    unsigned long width, height;
    bool builds = true;
    bool histogram = false;
    bool deviceLeaf = false;
    int clipType = 0;
    std::string lookKey = "look";
};

// Friendly names from the root down to `leaf`.
bool pathTo(Node const& node, Node const& leaf, std::vector<std::string>& path)
{
    // A node without components still adds an entry, so the path has one name per node and a
    // stage's index is its depth.
    path.push_back(node->components.empty() ? "-" : node->components.front()->friendlyName());
    if (node == leaf)
        return true;
    // Depth first: a child that does not lead to the leaf has removed its own names again before
    // the next child is tried.
    for (auto const& child : node->children)
        if (pathTo(child, leaf, path))
            return true;
    path.pop_back();
    return false;
}

// The search compares node pointers, so root and leaf must come from the same build and root must
// not be null. A leaf that is not below root gives an empty list.
std::vector<std::string> stagesTo(Node const& root, Node const& leaf)
{
    std::vector<std::string> path;
    pathTo(root, leaf, path);
    return path;
}

TOVA::OutputRequest output(std::uint64_t w, std::uint64_t h, PixelType type = PixelType_RB6I)
{
    TOVA::OutputRequest out;
    out.width = w;
    out.height = h;
    out.decodePixelType = type;
    return out;
}

class DecodeGraphTest : public ::testing::Test
{
protected:
    // The context keeps only the address. `processing` is declared before `context`, so it is
    // built first and destroyed last.
    DecodeGraphTest() { context.imageProcessingContext = &processing; }

    // Sets width, height and leaves but not root: a test that calls stages() must assign the
    // result to root first. Nothing is cleared here, and tests that build again read leaves.at(0),
    // so they rely on the builder starting the list anew.
    Node build()
    {
        return TIMELINE::DecodeGraph::createDecodeGraph(&context, request, clip, overlays, width, height,
                                                        leaves);
    }
    std::vector<std::string> stages(std::size_t output = 0) { return stagesTo(root, leaves.at(output).leaf); }

    ZarnImageProcessing::Context processing{1};
    TOVA::Context context;
    boost::shared_ptr<SizedClip> clip = boost::make_shared<SizedClip>(64, 32);
    TOVA::FrameContext request;
    TIMELINE::TimelineOverlays overlays;
    std::uint64_t width = 0, height = 0;
    std::vector<TIMELINE::LeafAndFrameKey> leaves;
    Node root;
};

TEST_F(DecodeGraphTest, FitIsAPadOnlyWhenTheTargetCoversTheSource)
{
    struct Case
    {
        std::uint64_t w, h;
        bool fit;
        std::vector<std::string> stages;
        std::uint64_t outW, outH;
    };
    std::string const src = "Black Image component", rgb16 = "Convert PixelType to 16-bit RGB";
    // The source is 64x32. A pad needs both sides of the target to be at least as large: 64x48
    // passes, while 64x16 fails on its height (16 < 32) and becomes a resize. The last row still
    // reports 32x16 although nothing in its graph changes the size.
    Case const cases[] = {
        {64, 48, true, {src, "Pad", rgb16}, 64, 48},             // equal width, taller: pad
        {96, 32, true, {src, "Pad", rgb16}, 96, 32},             // equal height, wider: pad
        {64, 16, true, {src, "Resize Software", rgb16}, 64, 16}, // equal width, shorter: a pad cannot
        {32, 16, true, {src, "Resize Software", rgb16}, 32, 16},
        {0, 0, true, {src, "Pad", rgb16}, 64, 32}, // nothing asked: source size, pad
        {32, 16, false, {src, rgb16}, 32, 16},     // no fit, no fit stage
    };
    for (auto const& c : cases) {
        request.applyCrop = c.fit;
        request.outputs = {output(c.w, c.h)};
        root = build();
        // Fatal, because stages() dereferences the root.
        ASSERT_TRUE(root);
        EXPECT_EQ(stages(), c.stages) << c.w << "x" << c.h << " fit " << c.fit;
        EXPECT_EQ(width, c.outW);
        EXPECT_EQ(height, c.outH);
    }
}

TEST_F(DecodeGraphTest, OutputStagesFollowTheRequest)
{
    request.applyCrop = false;
    request.resizeOption = true;
    request.softClamp = true;
    request.colourSpaceConversion = true;
    overlays.burnInSettings = boost::make_shared<Blit::BurnIn_Settings>();
    request.outputs = {output(64, 32, PixelType_RBHF), output(64, 32, PixelType_BGR8),
                       output(64, 32, PixelType_RB6P)};
    root = build();
    ASSERT_EQ(leaves.size(), 3u);
    // Every output's path starts with these names; the outputs differ only in what follows them.
    std::vector<std::string> const trunk = {"Black Image component", "Burn In", "Restricted Range"};
    auto with = [&](std::vector<std::string> tail) {
        auto all = trunk;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Of the three types only the half-float one gets the soft clamp, and it comes before the
    // colour conversion. The 8-bit output has its pixel converter last, after the colour
    // conversion.
    EXPECT_EQ(stages(0), with({"Soft Clamp EXR (CPU)", "Colorspace Conversion (CPU)"}));
    EXPECT_EQ(stages(1), with({"Colorspace Conversion (CPU)", "Convert PixelType to 8-bit BGR"}));
    EXPECT_EQ(stages(2), with({"Colorspace Conversion (CPU)"})) << "RB6P needs no converter";
    EXPECT_EQ(leaves[1].pixelType, PixelType_BGR8);
}

TEST_F(DecodeGraphTest, OpenCLStagesEndInATransferBeforeTheCpuConverter)
{
    REQUIRE_OPENCL(cl);
    context.openCLContext = cl;
    request.useOpenCL = true;
    request.applyCrop = true;
    request.softClamp = true;
    request.outputs = {output(32, 16, PixelType_RBHA), output(32, 16, PixelType_BGR8)};
    root = build();
    // The RBHA output ends at the transfer, with its range stage still on the device. The BGR8
    // output has no range stage and goes on from the transfer to a converter in host memory.
    EXPECT_EQ(stages(0), (std::vector<std::string>{"Black Image component", "Resize OCL",
                                                   "Restricted Range OpenCL", "OpenCL Transfer Component"}));
    EXPECT_EQ(stages(1),
              (std::vector<std::string>{"Black Image component", "Resize OCL", "OpenCL Transfer Component",
                                        "Convert PixelType to 8-bit BGR"}));
    // CPU only wins over the OpenCL flag.
    request.softwareOnly = true;
    // The new graph has new nodes, so root must be replaced along with the leaves.
    root = build();
    EXPECT_EQ(stages(1), (std::vector<std::string>{"Black Image component", "Resize Software",
                                                   "Convert PixelType to 8-bit BGR"}));
}

TEST_F(DecodeGraphTest, MetalStagesFollowALeafOnTheDeviceAndTheCpuOnesAHostLeaf)
{
    Metal::Context metal;
    ASSERT_TRUE(metal.enable());
    context.metalContext = &metal;
    request.useMetal = true;
    request.applyCrop = true;
    request.softClamp = true;
    request.outputs = {output(32, 16, PixelType_RBHA), output(32, 16, PixelType_BGR8)};
    // The first transfer in the paths below is the clip's own leaf; the second is added by the
    // builder to bring the frame back.
    clip->deviceLeaf = true;
    root = build();
    EXPECT_EQ(stages(0),
              (std::vector<std::string>{"Black Image component", "Metal Transfer Component", "Resize Metal",
                                        "Restricted Range Metal", "Metal Transfer Component"}));
    EXPECT_EQ(stages(1),
              (std::vector<std::string>{"Black Image component", "Metal Transfer Component", "Resize Metal",
                                        "Metal Transfer Component", "Convert PixelType to 8-bit BGR"}));
    // A clip graph that ends in host memory keeps the output stage there.
    clip->deviceLeaf = false;
    // useMetal is still set. Only the clip's leaf has changed, so the flag alone does not move the
    // output stages to the device.
    root = build();
    EXPECT_EQ(stages(1), (std::vector<std::string>{"Black Image component", "Resize Software",
                                                   "Convert PixelType to 8-bit BGR"}));
    metal.disable();
}

TEST_F(DecodeGraphTest, HistogramLeavesComeAfterTheOutputsWithoutAKey)
{
    clip->histogram = true;
    request.outputs = {output(64, 32), output(64, 32, PixelType_BGR8)};
    root = build();
    // Two outputs and one histogram: the outputs keep indices 0 and 1, so a request's output
    // number still finds its record.
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_TRUE(TIMELINE::DecodeGraph::isHistogramNode(*leaves[2].leaf));
    EXPECT_TRUE(leaves[2].key.isEmpty());
    EXPECT_EQ(leaves[2].pixelType, PixelType(0));
    // findNode goes by a component's identifier, not by the friendly name used in the stage lists,
    // and gives null when nothing matches.
    EXPECT_EQ(TIMELINE::DecodeGraph::findNode(root, "com.zarn.Histogram_SoftwareComponent"), leaves[2].leaf);
    EXPECT_FALSE(TIMELINE::DecodeGraph::findNode(root, "com.zarn.Nothing"));
}

TEST_F(DecodeGraphTest, NoClipGraphMeansNoGraphAndEmptyRecords)
{
    clip->builds = false;
    request.outputs = {output(64, 32), output(32, 16)};
    // Five is neither the fixture's starting zero nor the clip's size, so it shows that a failed
    // build writes no size. There is still one record per requested output, with a null leaf and
    // an empty key.
    width = height = 5;
    EXPECT_FALSE(build());
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_FALSE(leaves[0].leaf);
    EXPECT_TRUE(leaves[1].key.isEmpty());
    EXPECT_EQ(width, 5u);
}

TEST_F(DecodeGraphTest, KeysDifferForEveryValueThatChangesTheOutput)
{
    request.outputs = {output(1920, 1080)};
    build();
    TOVA::FrameKey const base = leaves.at(0).key;
    // Only the first eight bytes are compared, so the zeros given for the other parts do not
    // matter.
    ASSERT_EQ(base.left(8), TOVA::FrameKey(77, 0, 0, QByteArray()).left(8))
        << "the clip's transient id first";
    build();
    EXPECT_EQ(leaves.at(0).key, base) << "the same request, the same key";

    // 1920 is 0x780 and 2176 is 0x880: both end in 0x80, so a key that kept only the low byte of
    // the width would not tell them apart. Frame 256 likewise has a low byte of zero.
    std::vector<std::function<void()>> const changes = {
        [&] { request.outputs[0].width = 2176; }, // same low byte as 1920
        [&] { request.outputs[0].decodePixelType = PixelType_RBHF; },
        [&] { request.applyCrop = !request.applyCrop; },
        [&] { request.resizeFilter = 3; },
        [&] { request.softClamp = true; },
        [&] { request.colourSpaceConversion = true; },
        [&] { request.outputs[0].targetColorSpace.gamut = pixel::ColorSpaceGamut::DCI_P3; },
        [&] { request.outputs[0].overrideOutput = true; },
        [&] { request.outputs[0].hdrPeakNits = 1000; },
        [&] { overlays.burnInSettings = boost::make_shared<Blit::BurnIn_Settings>(); },
        [&] { clip->lookKey = "other look"; },
        [&] { request.frame = 256; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Each change is measured alone against the base. The copy restores the request only;
        // overlays and the clip's look are put back by hand, so a change to any other object needs
        // its own reset here.
        TOVA::FrameContext const saved = request;
        changes[i]();
        build();
        EXPECT_NE(leaves.at(0).key, base) << "change " << i;
        request = saved;
        overlays = TIMELINE::TimelineOverlays();
        clip->lookKey = "look";
    }
}

TEST_F(DecodeGraphTest, AStereoClipResizesWithFitOne)
{
    clip->clipType = 3;
    // 32x16 is smaller than the 64x32 source, so the fit has to be a resize, whose settings can
    // then be read.
    request.applyCrop = true;
    request.export3dMode = Export3dMode(14);
    request.outputs = {output(32, 16)};
    root = build();
    auto const resize = leaves.at(0).leaf; // the converter; its parent is the resize
    ASSERT_EQ(stages().at(1), "Resize Software");
    auto const resizer =
        boost::dynamic_pointer_cast<Resize_Component_NEW>(root->children.at(0)->components.at(0));
    ASSERT_TRUE(resizer && resize);
    EXPECT_EQ(resizer->m_settings.fitMode, 1);
    EXPECT_EQ(TIMELINE::DecodeGraph::resizeFitValue(4), 7);
    EXPECT_EQ(TIMELINE::DecodeGraph::resizeFitValue(16), 0);
}

TEST(DecodeGraphCallback, OnlyTheFirstReportEndsTheImage)
{
    auto image = boost::make_shared<TOVA::TovaZarnImage>(4, 4, ZarnImage::RGB16I);
    image->beginAsync();
    auto const bound = boost::make_shared<TIMELINE::BoundImage>(image);
    CLIP::frame_t const frame;
    boost::weak_ptr<ZarnImageProcessing::GraphNode> const root;
    // The root pointer is empty, so there is no failure reason to take and the text is the name of
    // the run's state. The second report, with the same bound image, must change neither result
    // nor text.
    TIMELINE::onGraphProcessed(bound, frame, root, AsyncOperation::Finished);
    EXPECT_TRUE(image->isDecodeOk());
    EXPECT_EQ(image->getErrorText(), "Finished");
    TIMELINE::onGraphProcessed(bound, frame, root, AsyncOperation::Aborted);
    EXPECT_TRUE(image->isDecodeOk());
    EXPECT_EQ(image->getErrorText(), "Finished");
}

// A run that failed at a node that told why ends its image with that reason, not with the run's state.
TEST(DecodeGraphCallback, AFailedRunEndsTheImageWithTheReasonOfItsRoot)
{
    auto const root = boost::make_shared<ZarnImageProcessing::GraphNode>();
    CLIP::frame_t const frame;
    // An empty reason falls back to the state's name, "Aborted". Each pass takes a new image,
    // because an image keeps the first end it is given.
    for (std::string const& why : {std::string(), std::string("/d/s_0002.dpx: Unexpected end-of-file")}) {
        root->setFailure(why);
        auto image = boost::make_shared<TOVA::TovaZarnImage>(4, 4, ZarnImage::RGB16I);
        image->beginAsync();
        TIMELINE::onGraphProcessed(boost::make_shared<TIMELINE::BoundImage>(image), frame, root,
                                   AsyncOperation::Aborted);
        EXPECT_FALSE(image->isDecodeOk());
        EXPECT_EQ(image->getErrorText(),
                  why.empty() ? QStringLiteral("Aborted") : QString::fromStdString(why));
    }
}

} // namespace
