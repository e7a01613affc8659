#include "SourceGraphRun.h"
#include "TestClipKinds.h"
#include "support/CapturingLogSink.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/Pad_Component.h"
#include "imaging/cpu/Stereo3d_LinearInterleave_Component.h"
#include "imaging/cpu/Stereo3d_TopBottom_Component.h"
#include "imaging/opencl/Pad_OCLComponent.h"
#include "look/K7QClipLookSettings.h"

#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using namespace ZarnImageProcessing;
using pellix::test::makeRangeClip;
using pellix::test::RangeClip;
using Node = boost::shared_ptr<GraphNode>;
typedef boost::shared_ptr<TOVA::Clip3d> PairPtr;

TOVA::OutputRequest outputOf(std::uint64_t w, std::uint64_t h)
{
    TOVA::OutputRequest out;
    out.width = w;
    out.height = h;
    return out;
}

// A null node or one without components gives a dash, so a wrong graph shows up as a failed
// comparison and not as a crash.
std::string nameOf(Node const& node)
{
    return node && !node->components.empty() ? node->components.front()->friendlyName() : std::string("-");
}

class Clip3dDecodeGraphTest : public ::testing::Test
{
protected:
    // The pair is made with an offset of 4 frames between the eyes, which the expected frame
    // numbers and keys in the tests rely on.
    void SetUp() override
    {
        left = makeRangeClip("/m/L_001.K7Q", 100);
        right = makeRangeClip("/m/R_001.K7Q", 100);
        pair.reset(new TOVA::Clip3d(left, right, 4));
        context.imageProcessingContext = &processing;
    }
    // The request is a member and keeps its fields between calls, so a test changes just what it
    // needs. The eyes' recorded requests pile up too, which is why tests read the last one or
    // clear the lists first. The key starts empty on each call, while width and height are
    // overwritten members.
    Node build(int mode, std::string* keyOut = nullptr)
    {
        request.export3dMode = Export3dMode(mode);
        std::string key;
        Node root = pair->createDecodeGraph(&context, request, key, width, height);
        if (keyOut)
            *keyOut = key;
        return root;
    }
    // The compositor below an eye's graph, through its pad when there is one: the leaf of the joined graph.
    static Node below(Node const& eyeGraph) { return TOVA::K7QClip::findLeafNode(eyeGraph); }
    // What hangs right below a one-node eye graph: its pad or the compositor.
    static Node nextAfter(Node const& eyeGraph) { return eyeGraph->children.front(); }

    // Declared ahead of the context that points to it and of the clips, so it is destroyed after
    // them.
    ZarnImageProcessing::Context processing{1};
    TOVA::Context context;
    boost::shared_ptr<RangeClip> left, right;
    PairPtr pair;
    TOVA::FrameContext request;
    unsigned long width = 0, height = 0;
};

TEST_F(Clip3dDecodeGraphTest, SingleEyesMapTheFrame)
{
    request.frame = 10;
    request.outputs = {outputOf(320, 180)};
    // Mode 0 shows the active eye, which is the right one from here on.
    pair->setRightActive(true);
    std::string key;
    Node root = build(0, &key);
    EXPECT_EQ(nameOf(root), "/m/R_001.K7Q");
    ASSERT_EQ(right->requests.size(), 1u);
    EXPECT_EQ(right->requests[0].frame, 10u);
    // The key is the mode, the offset and then the eye's own key in brackets: 0, 4 and frame 10 of
    // the right clip.
    EXPECT_EQ(key, "04[/m/R_001.K7Q:10]");
    EXPECT_EQ(width, 320u);

    // The sign of the offset decides which eye is moved ahead. With 4 the right eye stays at frame
    // 10; with -4 it is asked for 10 + 4 = 14.
    pair->setOffsetBetweenEyes(-4);
    build(0, &key);
    EXPECT_EQ(right->requests.back().frame, 14u);
    EXPECT_EQ(key, "0-4[/m/R_001.K7Q:14]");

    // A mode the builder has no compositor for falls back to the active eye.
    EXPECT_EQ(nameOf(build(21)), "/m/R_001.K7Q");
    EXPECT_EQ(nameOf(build(-1)), "/m/R_001.K7Q");
    EXPECT_TRUE(left->requests.empty());

    pair->setOffsetBetweenEyes(4);
    // Convergence moves the eyes in opposite directions: 10 puts the left crop origin at -10 and
    // the right one at 10.
    pair->setHorizontalConvergence(10);
    request.applyCrop = false;
    // Mode 15 gives the left eye although the right one is active, and mode 16 gives the right.
    // The offset is positive again, so the left eye is the one moved, to frame 14.
    EXPECT_EQ(nameOf(build(15)), "/m/L_001.K7Q");
    EXPECT_EQ(left->requests.back().frame, 14u);
    ASSERT_TRUE(left->requests.back().framingOverride);
    EXPECT_EQ(left->requests.back().framingOverride->getCropOriginX(), -10);
    // Switching off the crop in the request must reach the eye even though the pair adds a framing
    // override.
    EXPECT_FALSE(left->requests.back().applyCrop);
    EXPECT_EQ(nameOf(build(16)), "/m/R_001.K7Q");
    EXPECT_EQ(right->requests.back().frame, 10u);
    EXPECT_EQ(right->requests.back().framingOverride->getCropOriginX(), 10);
}

TEST_F(Clip3dDecodeGraphTest, CombinedViewsSplitTheFrame)
{
    struct Case
    {
        int mode;
        std::uint64_t w, h, eyeW, eyeH;
        int fit;
    };
    // Mode 2 halves the width (3840 to 1920); modes 3, 4 and 14 halve the height (2160 to 1080);
    // mode 7 gives each eye the full frame. The fit expected is 8 for mode 2 and 9 for modes 3 and
    // 4, while mode 14 stays at 0 despite its half height.
    for (Case const& c : {Case{2, 3840, 1080, 1920, 1080, 8}, Case{4, 1920, 2160, 1920, 1080, 9},
                          Case{3, 1920, 2160, 1920, 1080, 9}, Case{14, 1920, 2160, 1920, 1080, 0},
                          Case{7, 1920, 1080, 1920, 1080, 0}}) {
        SCOPED_TRACE(c.mode);
        left->requests.clear();
        right->requests.clear();
        request.frame = 2;
        // The second output is the larger and sets the frame size. Both are passed on to the eyes
        // but rewritten to the same per-eye size: in mode 4 the first asks for 960x10, and the eye
        // still sees 1920x1080.
        request.outputs = {outputOf(c.w / 2, 10), outputOf(c.w, c.h)};
        std::string key;
        Node root = build(c.mode, &key);
        ASSERT_TRUE(root);
        // The root does no work itself; it is there to hold the two eye graphs as children.
        EXPECT_TRUE(root->components.empty());
        ASSERT_EQ(root->children.size(), 2u);
        EXPECT_EQ(width, c.w);
        EXPECT_EQ(height, c.h);
        // For mode 2 this reads 24, then the left eye at frame 6 (2 + 4), then the right at frame
        // 2.
        EXPECT_EQ(key, std::to_string(c.mode) + "4[/m/L_001.K7Q:6][/m/R_001.K7Q:2]");
        for (auto const* eye : {&left->requests, &right->requests}) {
            ASSERT_EQ(eye->size(), 1u);
            TOVA::FrameContext const& asked = eye->front();
            ASSERT_EQ(asked.outputs.size(), 2u);
            EXPECT_EQ(asked.outputs[0].width, c.eyeW);
            EXPECT_EQ(asked.outputs[1].height, c.eyeH);
            EXPECT_EQ(asked.framingOverride->getFitType(), c.fit);
            EXPECT_TRUE(asked.applyCrop);
        }
        // Each eye reports the per-eye size, so no pad; one compositor below both eyes.
        Node const compositor = below(root->children[0]);
        EXPECT_EQ(compositor, below(root->children[1]));
        EXPECT_EQ(nextAfter(root->children[0]), compositor);
        EXPECT_EQ(nextAfter(root->children[1]), compositor);
    }
    // The fit types above were set on each request's override; the clip's own framing settings
    // must stay untouched, or one 3D view would change how the clip looks elsewhere.
    EXPECT_EQ(left->getFramingSettings()->getFitType(), 0);
}

TEST_F(Clip3dDecodeGraphTest, EyeOrderReachesTheCpuCompositors)
{
    request.outputs = {outputOf(64, 32)};
    struct Case
    {
        int mode;
        int order;
    };
    // Order 0 puts the left eye on top and 1 the right, so modes 3 and 4 share a component and
    // differ in this value alone.
    for (Case const& c : {Case{3, 1}, Case{4, 0}, Case{14, 0}}) {
        auto component = below(build(c.mode)->children[0])->components.front();
        auto topBottom = boost::dynamic_pointer_cast<Stereo3d_TopBottom_Component>(component);
        ASSERT_TRUE(topBottom) << c.mode;
        EXPECT_EQ(topBottom->eyeOrder, c.order) << c.mode;
    }
    // Row interleaving follows the same pattern, with mode 5 at order 0 and mode 6 at order 1.
    for (Case const& c : {Case{5, 0}, Case{6, 1}}) {
        auto component = below(build(c.mode)->children[0])->components.front();
        auto rows = boost::dynamic_pointer_cast<Stereo3d_LinearInterleave_Component>(component);
        ASSERT_TRUE(rows) << c.mode;
        EXPECT_EQ(rows->eyeOrder, c.order) << c.mode;
    }
    std::vector<std::string> names;
    // Walks down from the right eye this time, since the compositor must be reachable from either
    // child. Names repeat where modes differ in eye order or eye size, so the list alone does not
    // tell modes 3, 4 and 14 apart.
    for (int mode = 1; mode <= 14; ++mode)
        names.push_back(nameOf(below(build(mode)->children[1])));
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Stereo3d PixelInterleave", "Stereo3d SideBySide", "Stereo3d TopBottom",
                         "Stereo3d TopBottom", "Stereo3d LinearInterleave", "Stereo3d LinearInterleave",
                         "Stereo3d AnaglyphRedCyan", "Stereo3d AnaglyphOptimized",
                         "Stereo3d Anaglyph Half Color", "Stereo3d Anaglyph True", "Stereo3d Difference",
                         "Stereo3d BlockInterleave", "Stereo3d Overlay50", "Stereo3d TopBottom"}));
}

TEST_F(Clip3dDecodeGraphTest, AnEyeOfAnotherSizeIsPaddedOrCroppedToTheEyeSize)
{
    // Without output requests both eyes are asked for the left eye's frame size.
    left->frameSize = QSize(640, 360);
    // The right eye answers 600x300 when asked for 640x360, so it needs a pad while the left does
    // not.
    right->reportedSize = QSize(600, 300);
    Node root = build(7);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 360u);
    ASSERT_EQ(right->requests.back().outputs.size(), 1u);
    EXPECT_EQ(right->requests.back().outputs[0].width, 640u);
    EXPECT_EQ(nameOf(nextAfter(root->children[0])), "Stereo3d AnaglyphRedCyan");
    Node const pad = nextAfter(root->children[1]);
    ASSERT_EQ(nameOf(pad), "Pad");
    auto const padComponent = boost::dynamic_pointer_cast<Pad_Component>(pad->components.front());
    EXPECT_EQ(padComponent->settings.width, 640u);
    EXPECT_EQ(padComponent->settings.height, 360u);
    // The pad sits on the right branch alone and then leads into the compositor that the left eye
    // reaches directly.
    EXPECT_EQ(pad->children.front(), nextAfter(root->children[0]));

    // Larger either way or both, or larger one way and smaller the other: every eye that differs is brought
    // to the per-eye size, its centre kept, so every view of eyes of unequal shape composes.
    request.outputs = {outputOf(640, 360)};
    struct Case
    {
        QSize leftSize, rightSize;
    };
    // An empty size means that the eye reports whatever it is asked for. The cases cover two eyes
    // that are both too large, one eye off in height, eyes wrong in opposite directions, and an
    // eye that is too wide but too low.
    for (Case const& c : {Case{QSize(800, 400), QSize(800, 400)}, Case{QSize(0, 0), QSize(640, 480)},
                          Case{QSize(853, 360), QSize(480, 360)}, Case{QSize(700, 300), QSize(0, 0)}}) {
        left->reportedSize = c.leftSize;
        right->reportedSize = c.rightSize;
        for (int mode = 1; mode <= 14; ++mode) {
            SCOPED_TRACE(testing::Message()
                         << mode << ": " << c.leftSize.width() << "x" << c.leftSize.height() << " and "
                         << c.rightSize.width() << "x" << c.rightSize.height());
            root = build(mode);
            ASSERT_TRUE(root);
            EXPECT_TRUE(pair->frameError().isEmpty()) << pair->frameError().toStdString();
            // From a 640x360 frame, mode 2 leaves 320x360 for an eye, the top-bottom modes
            // 640x180, and the others the whole frame.
            std::uint64_t const eyeW = mode == 2 ? 320 : 640, eyeH = (mode == 3 || mode == 4 || mode == 14) ? 180 : 360;
            Node const compositor = below(root->children[0]);
            ASSERT_EQ(compositor, below(root->children[1]));
            for (int eye : {0, 1}) {
                auto const* const asked = eye ? &right->requests : &left->requests;
                // Works out the size the eye really reported: the case's size, or for an empty one
                // the size in the last request the eye received.
                QSize const reported =
                    (eye ? c.rightSize : c.leftSize).isEmpty()
                        ? QSize(int(asked->back().outputs[0].width), int(asked->back().outputs[0].height))
                        : (eye ? c.rightSize : c.leftSize);
                Node const next = nextAfter(root->children[eye]);
                // An eye that already fits must hang straight on the compositor. In the 853x360
                // and 480x360 case both eyes miss 640x360 in mode 1, so both get a pad.
                if (reported == QSize(int(eyeW), int(eyeH))) {
                    EXPECT_EQ(next, compositor) << "eye " << eye;
                    continue;
                }
                ASSERT_EQ(nameOf(next), "Pad") << "eye " << eye;
                auto const eyePad = boost::dynamic_pointer_cast<Pad_Component>(next->components.front());
                EXPECT_EQ(eyePad->settings.width, eyeW);
                EXPECT_EQ(eyePad->settings.height, eyeH);
                EXPECT_EQ(next->children.front(), compositor);
            }
        }
    }
}

// A combined view whose eyes the compositor would refuse is refused when its graph is built: logged once for
// each reason however many frames are asked, and shown as the pair's error until a view composes again.
TEST_F(Clip3dDecodeGraphTest, AViewThatCannotBeComposedIsRefusedOnceWithItsReason)
{
    auto const log = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(log);
    QSize const asked(0, 0); // the eye reports the size it is asked for
    // Each case names a view, what is wrong with it and the exact text expected. When both eyes
    // are missing, the left one is named. A frame one pixel wide leaves 1 / 2 = 0 columns for an
    // eye, hence 0x360 in the message.
    struct Case
    {
        char const* what;
        int mode;
        std::uint64_t frameWidth;
        bool leftMissing, rightMissing;
        char const* error;
    } const cases[] = {
        {"no right picture", 11, 640, false, true,
         "The difference view cannot be composed: the right eye gives no picture"},
        {"no left picture", 3, 640, true, false,
         "The top and bottom (right eye on top) view cannot be composed: the left eye gives no picture"},
        {"no picture from either eye", 7, 640, true, true,
         "The red/cyan anaglyph view cannot be composed: the left eye gives no picture"},
        {"side by side in a frame one pixel wide", 2, 1, false, false,
         "The side by side view cannot be composed: the frame leaves no room for an eye (0x360)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // An eye of another shape than the other composes all the same: it is padded or cropped.
        left->reportedSize = QSize(853, 360);
        right->reportedSize = asked;
        auto const refused = [&] {
            request.outputs = {outputOf(c.frameWidth, 360)};
            left->noPicture = c.leftMissing;
            right->noPicture = c.rightMissing;
        };
        auto const composing = [&] {
            request.outputs = {outputOf(640, 360)};
            left->noPicture = right->noPicture = false;
        };
        refused();
        // Empties the sink, so that the counts below cover this case's refusals and nothing logged
        // earlier.
        log->take();
        // The frame number changes each time, which shows that a reason already logged is
        // recognised whatever frame is asked for.
        for (std::uint64_t frame = 0; frame < 20; ++frame) {
            request.frame = frame;
            EXPECT_FALSE(build(c.mode));
        }
        EXPECT_EQ(pair->frameError().toStdString(), c.error);
        EXPECT_EQ(log->count(3, c.error), 1);
        // Has to follow the count above, because take() also empties the sink. A size of 1 means
        // no other message came with the refusal.
        EXPECT_EQ(log->take().size(), 1u);

        // Eyes that compose again clear the error; the same refusal later is not logged a second time.
        composing();
        EXPECT_TRUE(build(c.mode));
        EXPECT_TRUE(pair->frameError().isEmpty());
        refused();
        // The error text returns although nothing is logged: the record of logged reasons outlives
        // a successful build, the shown error does not.
        EXPECT_FALSE(build(c.mode));
        EXPECT_EQ(pair->frameError().toStdString(), c.error);
        EXPECT_TRUE(log->take().empty());
        // One eye alone still shows when it develops.
        if (!c.leftMissing) {
            // The refusing conditions still hold here. Mode 15 needs the left eye alone, so a
            // missing right eye does not matter, and a frame one pixel wide is not split. With the
            // left eye missing there would be nothing to show, hence the condition.
            EXPECT_TRUE(build(15));
            EXPECT_TRUE(pair->frameError().isEmpty());
        }
        composing();
    }
}

TEST_F(Clip3dDecodeGraphTest, OpenClCompositorWithSoftwareOnlyPads)
{
    // Only the graph's shape is looked at: the components are made without a device.
    request.outputs = {outputOf(640, 360)};
    // A smaller eye, a larger one and one larger one way only: each is padded on every device.
    for (QSize const size : {QSize(600, 300), QSize(800, 400), QSize(640, 480)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        right->reportedSize = size;
        request.useOpenCL = true;
        request.useMetal = false;
        // Software only moves the pad to the CPU, while the compositor below it is still the
        // OpenCL one.
        request.softwareOnly = true;
        Node root = build(13);
        Node const pad = nextAfter(root->children[1]);
        EXPECT_EQ(nameOf(pad), "Pad");
        EXPECT_EQ(nameOf(pad->children.front()), "Open CL Stereo3d Overlay50");
        // With the flag off and nothing else changed, the pad becomes the OpenCL component, with
        // the same 640x360 target.
        request.softwareOnly = false;
        root = build(13);
        Node const clPad = nextAfter(root->children[1]);
        ASSERT_EQ(nameOf(clPad), "Pad OpenCL");
        auto const clPadComponent = boost::dynamic_pointer_cast<Pad_OCLComponent>(clPad->components.front());
        EXPECT_EQ(clPadComponent->settings.width, 640u);
        EXPECT_EQ(clPadComponent->settings.height, 360u);
        // Metal requests pad and compose on the CPU.
        request.useOpenCL = false;
        request.useMetal = true;
        root = build(13);
        EXPECT_EQ(nameOf(nextAfter(root->children[1])), "Pad");
        EXPECT_EQ(nameOf(below(root->children[1])), "Stereo3d Overlay50");
    }
}

// Keeps the image its node hands on.
using CaptureImage = pellix::test::CaptureSourceImage;

// Rows start a stride apart, but just width times pixel size bytes are copied, so padding at a
// row's end cannot disturb a comparison. The row must lie inside the image.
std::vector<std::uint8_t> rowBytes(HostImageParameter const& image, std::uint64_t row)
{
    auto const* data = static_cast<std::uint8_t const*>(image.buffer.get()) + row * image.stride;
    return std::vector<std::uint8_t>(data, data + image.width * image.pixelSize);
}

// Two generated raw clips composed on the CPU: the eye order of the top-bottom views holds.
TEST(Clip3dDecodeGraphRunTest, TopBottomPutsTheAskedEyeOnTop)
{
    // The variable may be unset; an empty folder is passed then, because a null pointer cannot be.
    char const* folder = std::getenv("K7QSDKPATH");
    ASSERT_EQ(K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions), 0);
    ZarnImageProcessing::Context processing{1};
    // The decoder takes its memory from the processing context's pool through a raw pointer, so
    // that context is declared first and outlives it.
    K7Q::Context decoding(boost::bind(&CpuMemoryPool::getAuto, processing.memoryPool.get(),
                                      boost::placeholders::_1, boost::placeholders::_2));
    K7Q::ContextOptions options;
    options.asyncDecodeCount = 1;
    ASSERT_TRUE(decoding.initialize(options));
    TOVA::Context context;
    context.imageProcessingContext = &processing;
    context.decodeContext = &decoding;

    pellix::test::TempDir dir;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    auto leftEye = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), spec, 3)));
    // Changed between the two calls, as both clips are written into the same folder.
    spec.reel = 2;
    auto rightEye = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), spec, 3)));
    for (auto const& eye : {leftEye, rightEye})
        eye->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
    // Offset 1: the left eye shows frame 1 where the right shows frame 0, so the eyes differ.
    PairPtr pair(new TOVA::Clip3d(leftEye, rightEye, 1));

    TOVA::FrameContext request;
    request.mode = 1;
    request.pixelType = int(K7QSDK::PixelRB6I);
    // A 64x32 frame gives each eye 16 rows: the upper eye starts at row 0 and the lower one at row
    // 16.
    request.outputs = {outputOf(64, 32)};
    std::map<int, boost::shared_ptr<HostImageParameter>> results;
    for (int mode : {3, 4}) {
        request.export3dMode = Export3dMode(mode);
        std::string key;
        unsigned long w = 0, h = 0;
        Node root = pair->createDecodeGraph(&context, request, key, w, h);
        ASSERT_TRUE(root);
        // The leaf must be found before the tail is attached; afterwards the tail would be the
        // leaf. The tail receives the compositor's image and keeps it for the checks.
        Node compositor = TOVA::K7QClip::findLeafNode(root);
        auto capture = boost::make_shared<CaptureImage>(&processing);
        auto tail = boost::make_shared<GraphNode>();
        tail->addComponent(capture);
        compositor->addChild(tail);
        GraphImageProcessor processor(false, nullptr);
        ASSERT_TRUE(processor.processGraph(root, "stereo graph"));
        ASSERT_TRUE(capture->image) << mode;
        EXPECT_EQ(capture->image->width, 64u);
        EXPECT_EQ(capture->image->height, 32u);
        results[mode] = capture->image;
    }
    // Mode 4 has the left eye on top, mode 3 the right: their halves are exchanged.
    auto const& leftTop = *results[4];
    auto const& rightTop = *results[3];
    EXPECT_EQ(rowBytes(leftTop, 0), rowBytes(rightTop, 16));
    EXPECT_EQ(rowBytes(leftTop, 16), rowBytes(rightTop, 0));
    // Without this check, two identical eyes would satisfy the comparisons above whichever eye was
    // on top.
    EXPECT_NE(rowBytes(leftTop, 0), rowBytes(leftTop, 16));
    // The pair shares ownership of both eyes, so all three pointers must be dropped for the clips
    // to be released before the decoder shuts down.
    pair.reset();
    leftEye.reset();
    rightEye.reset();
    decoding.shutdown();
}

} // namespace
