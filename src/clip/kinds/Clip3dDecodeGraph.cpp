// The decode graph of a stereo pair: one eye's own graph, or both eyes' graphs, padded to one size and
// joined in a stereo compositor.
#include "clip/kinds/Clip3d.h"

#include "clip/kinds/K7QClip.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "frames/TimelineContext.h"
#include "imaging/core/GraphNode.h"
#include "imaging/cpu/Pad_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphHalfColor_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphOptimized_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphRedCyan_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphTrue_Component.h"
#include "imaging/cpu/Stereo3d_BlockInterleave_Component.h"
#include "imaging/cpu/Stereo3d_Difference_Component.h"
#include "imaging/cpu/Stereo3d_LinearInterleave_Component.h"
#include "imaging/cpu/Stereo3d_Overlay50_Component.h"
#include "imaging/cpu/Stereo3d_PixelInterleave_Component.h"
#include "imaging/cpu/Stereo3d_SideBySide_Component.h"
#include "imaging/cpu/Stereo3d_TopBottom_Component.h"
#include "imaging/metal/MetalComponent.h"
#include "imaging/metal/MetalTransferComponent.h"
#include "imaging/opencl/OCLStereo3d_AnaglyphHalfColor_Component.h"
#include "imaging/opencl/OCLStereo3d_AnaglyphOptimized_Component.h"
#include "imaging/opencl/OCLStereo3d_AnaglyphRedCyan_Component.h"
#include "imaging/opencl/OCLStereo3d_AnaglyphTrue_Component.h"
#include "imaging/opencl/OCLStereo3d_BlockInterleave_Component.h"
#include "imaging/opencl/OCLStereo3d_Difference_Component.h"
#include "imaging/opencl/OCLStereo3d_LineInterleave_Component.h"
#include "imaging/opencl/OCLStereo3d_Overlay50_Component.h"
#include "imaging/opencl/OCLStereo3d_PixelInterleave_Component.h"
#include "imaging/opencl/OCLStereo3d_SideBySide_Component.h"
#include "imaging/opencl/OCLStereo3d_TopBottom_Component.h"
#include "imaging/opencl/Pad_OCLComponent.h"

#include <QSize>
#include <QString>

#include <algorithm>
#include <boost/make_shared.hpp>

namespace TOVA {

namespace {

using ZarnImageProcessing::GraphNode;
typedef boost::shared_ptr<ZarnImageProcessing::Component> StereoGraphComponent;

// Modes 1 to 14 join both eyes. createDecodeGraph deals with 15 and 16, the single eyes, before it
// asks, and shows the active eye for whatever is left. The range has to agree with the table in
// stereoViewName, which is indexed by mode - 1, and with the cases of stereoCompositorFor.
bool isCombinedStereoMode(int mode)
{
    return mode >= 1 && mode <= 14;
}

// Which eye comes first in the top-bottom and line-interleave layouts: 0 the left eye, 1 the right.
int stereoEyeOrder(int mode)
{
    // Modes 3 and 6 put the right eye first; 4, 5 and 14, which reach the same compositors, get 0.
    return (mode == 3 || mode == 6) ? 1 : 0;
}

template <typename Cpu, typename OpenCL>
StereoGraphComponent makeStereoCompositor(Context* context, bool openCL)
{
    if (openCL)
        return boost::make_shared<OpenCL>(context->imageProcessingContext, context->openCLContext);
    return boost::make_shared<Cpu>(context->imageProcessingContext);
}

template <typename Cpu, typename OpenCL>
StereoGraphComponent makeOrderedStereoCompositor(Context* context, bool openCL, int order)
{
    if (openCL) {
        auto component = boost::make_shared<OpenCL>(context->imageProcessingContext, context->openCLContext);
        // setup belongs to the concrete type, so it is called before the pointer is returned as
        // the component base.
        component->setup(order);
        return component;
    }
    auto component = boost::make_shared<Cpu>(context->imageProcessingContext);
    component->setup(order);
    return component;
}

// The compositor of a combined stereo view; both forms get the eye order.
StereoGraphComponent stereoCompositorFor(int mode, Context* context, bool openCL, std::uint64_t frameWidth)
{
    using namespace ZarnImageProcessing;
    // frameWidth serves only mode 2 on the CPU, and the eye order only modes 3 to 6 and 14. The
    // caller passes a mode from 1 to 14.
    switch (mode) {
    case 1:
        return makeStereoCompositor<Stereo3d_PixelInterleave_Component,
                                    OCLStereo3d_PixelInterleave_Component>(context, openCL);
    case 2:
        if (!openCL) {
            auto component =
                boost::make_shared<Stereo3d_SideBySide_Component>(context->imageProcessingContext);
            // The width is that of the whole view, not of one eye: 1920 for two eyes of 960.
            component->setup(frameWidth);
            return component;
        }
        return boost::make_shared<OCLStereo3d_SideBySide_Component>(context->imageProcessingContext,
                                                                    context->openCLContext);
    case 3:
    case 4:
    case 14:
        return makeOrderedStereoCompositor<Stereo3d_TopBottom_Component, OCLStereo3d_TopBottom_Component>(
            context, openCL, stereoEyeOrder(mode));
    case 5:
    case 6:
        return makeOrderedStereoCompositor<Stereo3d_LinearInterleave_Component,
                                           OCLStereo3d_LineInterleave_Component>(context, openCL,
                                                                                 stereoEyeOrder(mode));
    case 7:
        return makeStereoCompositor<Stereo3d_AnaglyphRedCyan_Component,
                                    OCLStereo3d_AnaglyphRedCyan_Component>(context, openCL);
    case 8:
        return makeStereoCompositor<Stereo3d_AnaglyphOptimized_Component,
                                    OCLStereo3d_AnaglyphOptimized_Component>(context, openCL);
    case 9:
        return makeStereoCompositor<Stereo3d_AnaglyphHalfColor_Component,
                                    OCLStereo3d_AnaglyphHalfColor_Component>(context, openCL);
    case 10:
        return makeStereoCompositor<Stereo3d_AnaglyphTrue_Component, OCLStereo3d_AnaglyphTrue_Component>(
            context, openCL);
    case 11:
        return makeStereoCompositor<Stereo3d_Difference_Component, OCLStereo3d_Difference_Component>(context,
                                                                                                     openCL);
    case 12:
        return makeStereoCompositor<Stereo3d_BlockInterleave_Component,
                                    OCLStereo3d_BlockInterleave_Component>(context, openCL);
    // Mode 13 lands here, the one combined mode without a case of its own. A mode added to
    // isCombinedStereoMode without a case would also come out as the 50% overlay.
    default:
        return makeStereoCompositor<Stereo3d_Overlay50_Component, OCLStereo3d_Overlay50_Component>(context,
                                                                                                   openCL);
    }
}

// A Metal request pads and composes on the CPU: an eye whose graph ends on the device is read back to host
// memory first, in the graph's pixel type.
Clip::NodePtr eyeOnHost(Clip::NodePtr const& leaf, Context* context, FrameContext const& request)
{
    using namespace ZarnImageProcessing;
    // The leaf is returned untouched unless the request is Metal without OpenCL, a Metal context
    // exists and the leaf's first component is a Metal one. The test for an empty list must stay
    // ahead of front(), which is undefined on an empty container.
    if (!request.useMetal || request.useOpenCL || !context->metalContext || leaf->components.empty() ||
        !boost::dynamic_pointer_cast<MetalComponent>(leaf->components.front()))
        return leaf;
    auto transfer =
        boost::make_shared<MetalTransferComponent>(context->imageProcessingContext, context->metalContext);
    transfer->setup(true, request.decodePixelType());
    transfer->convertResults = true;
    auto node = boost::make_shared<GraphNode>();
    node->addComponent(transfer);
    // The readback becomes the new end of the eye's graph, so the caller has to go on with the
    // returned node; a pad hung on the old leaf would bypass the readback.
    leaf->addChild(node);
    return node;
}

// Brings an eye's leaf to the per-eye size and answers the new leaf: centred on a black frame, or its centre
// kept where the eye is larger, so that eyes of another shape still compose.
Clip::NodePtr padStereoEye(Clip::NodePtr const& leaf, Context* context, FrameContext const& request,
                           unsigned long reportedWidth, unsigned long reportedHeight, std::uint64_t width,
                           std::uint64_t height)
{
    using namespace ZarnImageProcessing;
    // An eye already at the per-eye size gets no extra node. In a 1920x1080 view of mode 4 the
    // per-eye size is 1920x540: an eye that reports 1920x540 passes as it is, one that reports
    // 1440x540 gets a pad.
    if (reportedWidth == width && reportedHeight == height)
        return leaf;
    Pad_Component_Settings settings;
    settings.width = width;
    settings.height = height;
    StereoGraphComponent component;
    if (request.useOpenCL && !request.softwareOnly) {
        auto pad =
            boost::make_shared<Pad_OCLComponent>(context->imageProcessingContext, context->openCLContext);
        pad->setup(false, ZarnImageProcessing::PixelType(request.pixelType), settings);
        component = pad;
    } else {
        // Metal requests pad on the CPU too, on the shared timeline context when it has been set up.
        auto const shared = TimelineContext::shared();
        ZarnImageProcessing::Context* processing = shared && shared->imageProcessingContext
                                                       ? shared->imageProcessingContext.get()
                                                       : context->imageProcessingContext;
        auto pad = boost::make_shared<Pad_Component>(processing);
        pad->setup(settings);
        component = pad;
    }
    auto node = boost::make_shared<GraphNode>();
    node->addComponent(component);
    leaf->addChild(node);
    return node;
}

// The name of a combined view, as its stereo mode value selects it.
QString stereoViewName(int mode)
{
    // Entry i names mode i + 1, so mode 1 reads the first and mode 14 the last. The entries must
    // keep the order of the mode values. The range check below keeps the index inside the table;
    // 15 would come out as the text "15".
    static char const* const names[] = {"pixel interleave",
                                        "side by side",
                                        "top and bottom (right eye on top)",
                                        "top and bottom (left eye on top)",
                                        "line interleave (left eye first)",
                                        "line interleave (right eye first)",
                                        "red/cyan anaglyph",
                                        "optimized anaglyph",
                                        "half-colour anaglyph",
                                        "true anaglyph",
                                        "difference",
                                        "checkerboard",
                                        "overlay 50%",
                                        "top and bottom (full-height eyes)"};
    return isCombinedStereoMode(mode) ? QString::fromLatin1(names[mode - 1]) : QString::number(mode);
}

// Why the two eyes cannot be composed, or empty. It is known before any frame is asked of the eyes; the
// compositors take two pictures of one size, which the pads give them whenever both eyes have a picture
// and the view leaves room for one.
QString compositionRefusal(Clip::NodePtr const& leftLeaf, Clip::NodePtr const& rightLeaf,
                           std::uint64_t eyeWidth, std::uint64_t eyeHeight)
{
    // With both leaves missing, the left eye is the one named.
    if (!leftLeaf || !rightLeaf)
        return QStringLiteral("the %1 eye gives no picture").arg(leftLeaf ? "right" : "left");
    // Halving can reach zero: a view 1 pixel high gives 1 / 2 = 0 for a top and bottom eye. A
    // frame size that was negative and clamped to 0 ends here too.
    if (eyeWidth == 0 || eyeHeight == 0)
        return QStringLiteral("the frame leaves no room for an eye (%1x%2)").arg(eyeWidth).arg(eyeHeight);
    return QString();
}

} // namespace

// An eye's own error wins, left before right, and the composition text is reported only when
// neither eye has one. The eyes are asked before the lock is taken, so it is held just while
// m_compositionError is copied.
QString Clip3d::frameError() const
{
    for (ClipPtr const& eye : {m_left, m_right}) {
        QString const error = eye ? eye->frameError() : QString();
        if (!error.isEmpty())
            return error;
    }
    std::lock_guard<std::mutex> lock(m_compositionLock);
    return m_compositionError;
}

// Stores the reason for frameError and logs it once per distinct text. A repeated refusal still
// restores m_compositionError, because the assignment comes before the test of the set.
void Clip3d::refuseComposition(int mode, QString const& reason)
{
    QString const text =
        QStringLiteral("The %1 view cannot be composed: %2").arg(stereoViewName(mode), reason);
    {
        std::lock_guard<std::mutex> lock(m_compositionLock);
        m_compositionError = text;
        if (!m_refusedCompositions.insert(text.toStdString()).second)
            return;
    }
    Logger::Instance().log(3, "%s: %s", name().toUtf8().constData(), text.toUtf8().constData());
}

// Empties the text only. m_refusedCompositions keeps its entries, so a refusal that comes back
// after a good graph is reported by frameError again but not logged again.
void Clip3d::clearCompositionRefusal()
{
    std::lock_guard<std::mutex> lock(m_compositionLock);
    m_compositionError.clear();
}

// A missing eye yields a null graph and leaves the key and the sizes as they were. In a combined
// view compositionRefusal later turns that null into a reason.
Clip::NodePtr Clip3d::createEyeGraph(ClipPtr const& eye, Context* context, FrameContext const& request,
                                     std::string& key, unsigned long& width, unsigned long& height) const
{
    return eye ? eye->createDecodeGraph(context, request, key, width, height) : NodePtr();
}

Clip::NodePtr Clip3d::createDecodeGraph(Context* context, FrameContext const& request, std::string& key,
                                        unsigned long& width, unsigned long& height)
{
    int const mode = int(request.export3dMode);
    key += QStringLiteral("%1%2").arg(mode).arg(m_offset).toStdString();
    std::int64_t const frame = std::int64_t(request.frame);

    if (mode == 15 || mode == 16) {
        bool const right = mode == 16;
        FrameContext eyeRequest = request;
        // The flag passed to _getClipFrameNum picks the eye, true for the right one, so mode 16
        // asks m_right for the frame worked out for the right eye.
        eyeRequest.frame = std::uint64_t(_getClipFrameNum(frame, right));
        eyeRequest.framingOverride =
            right ? getAdjustedRightFramingSettings() : getAdjustedLeftFramingSettings();
        NodePtr const graph =
            createEyeGraph(right ? m_right : m_left, context, eyeRequest, key, width, height);
        // A graph from a single eye drops the refusal left by an earlier combined view, which
        // frameError would otherwise go on reporting.
        if (graph)
            clearCompositionRefusal();
        return graph;
    }
    // The active eye alone; a mode this builder has no compositor for falls back to it as well.
    if (!isCombinedStereoMode(mode)) {
        // Unlike modes 15 and 16, no framing override is set here; the request goes on with the
        // one it carried.
        FrameContext eyeRequest = request;
        eyeRequest.frame = std::uint64_t(_getClipFrameNum(frame, m_leftActive ? 0 : 1));
        NodePtr const graph = createEyeGraph(getActiveClip(), context, eyeRequest, key, width, height);
        if (graph)
            clearCompositionRefusal();
        return graph;
    }
    return createCombinedGraph(context, request, key, width, height);
}

// The steps depend on each other: view size, per-eye size and framing, eye graphs, refusal,
// readback, pads, compositor. On a refusal width and height are not written, though the eyes have
// already been given the key.
Clip::NodePtr Clip3d::createCombinedGraph(Context* context, FrameContext const& request, std::string& key,
                                          unsigned long& width, unsigned long& height)
{
    int const mode = int(request.export3dMode);
    // The largest width and the largest height are taken separately, so outputs of 1920x800 and
    // 1280x1080 give 1920x1080.
    std::uint64_t targetWidth = 0, targetHeight = 0;
    for (OutputRequest const& output : request.outputs) {
        targetWidth = std::max(targetWidth, output.width);
        targetHeight = std::max(targetHeight, output.height);
    }
    if (targetWidth == 0 || targetHeight == 0) {
        QSize const size = m_left->frame_size(Mode(request.mode));
        // Only a side that is still zero is filled in. A negative size, such as the -1 of an
        // invalid QSize, becomes 0 instead of wrapping to a huge unsigned value, and is refused
        // below.
        if (targetWidth == 0)
            targetWidth = std::uint64_t(std::max(size.width(), 0));
        if (targetHeight == 0)
            targetHeight = std::uint64_t(std::max(size.height(), 0));
    }

    // The pointers are kept because the fit type set below must reach the eyes: eyeRequestFor
    // hands on these same objects as the framing override.
    boost::shared_ptr<ClipFramingSettings> const leftFraming = getAdjustedLeftFramingSettings();
    boost::shared_ptr<ClipFramingSettings> const rightFraming = getAdjustedRightFramingSettings();
    std::uint64_t eyeWidth = targetWidth, eyeHeight = targetHeight;
    // The per-eye height is halved by integer division: 1080 gives 540, and so does 1081. Modes
    // other than 2, 3, 4 and 14 keep the whole view size for each eye.
    if (mode == 3 || mode == 4) {
        for (auto const& framing : {leftFraming, rightFraming})
            if (framing)
                framing->setFitType(9); // "Fit Height .5x"
        eyeHeight = targetHeight / 2;
    } else if (mode == 2) {
        for (auto const& framing : {leftFraming, rightFraming})
            if (framing)
                framing->setFitType(8); // "Fit Width .5x"
        eyeWidth = targetWidth / 2;
    } else if (mode == 14) {
        // Two whole eyes one above the other, for a writer that splits them into views: each eye keeps its
        // own framing in its half.
        eyeHeight = targetHeight / 2;
    }

    // Captures by reference, so it may be called only after eyeWidth and eyeHeight have their
    // final values. Each call returns a changed copy, and the caller's request stays as it was.
    auto const eyeRequestFor = [&](bool right) {
        FrameContext eyeRequest = request;
        // Without output requests each eye is asked for the per-eye size all the same.
        if (eyeRequest.outputs.empty())
            eyeRequest.outputs.emplace_back();
        for (OutputRequest& output : eyeRequest.outputs) {
            output.width = eyeWidth;
            output.height = eyeHeight;
        }
        eyeRequest.framingOverride = right ? rightFraming : leftFraming;
        eyeRequest.applyCrop = true;
        eyeRequest.frame = std::uint64_t(_getClipFrameNum(std::int64_t(request.frame), right));
        return eyeRequest;
    };

    // The root carries no component; it only gathers the two eye graphs under one node that can be
    // returned.
    auto root = boost::make_shared<GraphNode>();
    unsigned long leftWidth = 0, leftHeight = 0, rightWidth = 0, rightHeight = 0;
    NodePtr const leftGraph =
        createEyeGraph(m_left, context, eyeRequestFor(false), key, leftWidth, leftHeight);
    NodePtr const rightGraph =
        createEyeGraph(m_right, context, eyeRequestFor(true), key, rightWidth, rightHeight);
    // New nodes are hung on the end of each eye's graph, while leftGraph and rightGraph stay the
    // heads that go under the root.
    NodePtr leftLeaf = leftGraph ? K7QClip::findLeafNode(leftGraph) : NodePtr();
    NodePtr rightLeaf = rightGraph ? K7QClip::findLeafNode(rightGraph) : NodePtr();
    // Eyes that cannot be composed are refused here, once, rather than by the compositor on every frame.
    QString const refusal = compositionRefusal(leftLeaf, rightLeaf, eyeWidth, eyeHeight);
    if (!refusal.isEmpty()) {
        refuseComposition(mode, refusal);
        return NodePtr();
    }
    clearCompositionRefusal();

    // The readback must come before the pad, as the pad of a Metal request works in host memory.
    leftLeaf = eyeOnHost(leftLeaf, context, request);
    rightLeaf = eyeOnHost(rightLeaf, context, request);
    leftLeaf = padStereoEye(leftLeaf, context, request, leftWidth, leftHeight, eyeWidth, eyeHeight);
    rightLeaf = padStereoEye(rightLeaf, context, request, rightWidth, rightHeight, eyeWidth, eyeHeight);

    auto compositor = boost::make_shared<GraphNode>();
    compositor->addComponent(stereoCompositorFor(mode, context, request.useOpenCL, targetWidth));
    root->addChild(leftGraph);
    root->addChild(rightGraph);
    // The compositor gets both leaves as parents, which is where the branches meet. Each branch
    // runs from the root through the eye's graph, a readback and a pad where needed, to this node.
    leftLeaf->addChild(compositor);
    rightLeaf->addChild(compositor);
    // The caller learns the size of the whole view: in mode 2 at 1920x1080 each eye was 960 wide,
    // but 1920 is reported.
    width = (unsigned long)targetWidth;
    height = (unsigned long)targetHeight;
    return root;
}

} // namespace TOVA
