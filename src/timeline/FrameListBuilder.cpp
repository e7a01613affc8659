/*
 * Turns a request for one clip frame into a list of images that are filled in asynchronously.
 * build copies the clip context, has makeFrameContext translate the request, gets a node graph
 * from DecodeGraph, hangs an output node under each output leaf and queues the graph. When the
 * host cache holds every output, the images are finished on return and an empty graph is queued
 * instead. One operation ties this together: its state changes end the images, and an image's
 * abort signal reaches the graph through it. Graph construction runs under a mutex shared by all
 * timelines; the context rotation before it relies on atomics.
 */
#include "timeline/FrameListBuilder.h"

#include "clip/Clip.h"
#include "core/Logger.h"
#include "frames/Context.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/GraphImageProcessorThread.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/Cache_Component.h"
#include "imaging/cpu/Histogram_SoftwareComponent.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "timeline/DecodeGraph.h"
#include "timeline/EncoderComponents.h"
#include "timeline/ExportContext.h"
#include "timeline/HostBufferOutput_Component.h"
#include "timeline/ImageOutput_ZarnImage_Component.h"
#include "timeline/TimeLine_Core.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <unordered_set>

namespace TIMELINE {

// Static, so all timelines draw from the same rotation. Starting at 1 makes the first pick index 0
// when there are two contexts, since (1 + 1) % 2 is 0.
std::atomic<std::uint64_t> FrameListBuilder::oclContextRoundRobbin{1};
std::atomic<std::uint64_t> FrameListBuilder::metalContextRoundRobbin{1};

// Named apart, as the sources of a module compile in batches.
namespace frame_list_stages {

using namespace ZarnImageProcessing;
typedef boost::shared_ptr<GraphNode> NodePtr;

constexpr int kClipTypeStillSequence = 10;

// Advances a rotation counter and answers the index it now names, as one step.
std::size_t nextContextIndex(std::atomic<std::uint64_t>& counter, std::size_t count)
{
    // build calls this before it takes the frame mutex, so two threads can be here together.
    // compare_exchange_weak reloads current when another thread got in first, and the loop
    // computes next afresh. With a count of 3, a counter at 1 gives 2, then 0, then 1. The count
    // must not be zero; build passes 2 or more.
    std::uint64_t current = counter.load();
    std::uint64_t next;
    do {
        next = (current + 1) % count;
    } while (!counter.compare_exchange_weak(current, next));
    return std::size_t(next);
}

// The pixel types the CPU histogram reads.
bool histogramReads(PixelType type)
{
    // build asks this before it adds a histogram for the cache's sake; for a type not named here
    // it adds none.
    return type == PixelType_BGR8 || type == PixelType_RB6I || type == PixelType_RBHA ||
           type == PixelType_RBHF;
}

NodePtr nodeWith(boost::shared_ptr<Component> const& component)
{
    auto node = boost::make_shared<GraphNode>();
    node->addComponent(component);
    return node;
}

// Lives as long as the list's operation, which the queued run owns: when the run is dropped unprocessed (a
// shutdown), the images bound to it fail instead of waiting for a report that never comes.
class FrameListGuard
{
public:
    FrameListGuard() = default;
    // build shares one guard by pointer. A copy would run the destructor's loop over the same
    // images while the run is still alive.
    FrameListGuard(FrameListGuard const&) = delete;
    FrameListGuard& operator=(FrameListGuard const&) = delete;
    ~FrameListGuard()
    {
        // An entry whose take() yields null is skipped, so only images that are still bound are
        // ended as aborted.
        for (auto const& bound : images)
            if (auto const image = bound->take())
                image->endAsync(false,
                                QString::fromLatin1(AsyncOperation::stateName(AsyncOperation::Aborted)));
    }
    std::vector<boost::shared_ptr<BoundImage>> images;
};

} // namespace frame_list_stages

// The image type's number is the table index, so the order of the entries is the mapping: 2 gives
// BRA8, 9 gives BGR8. A number outside 0 to 16 falls back to RB6I instead of reading past the
// table.
ZarnImageProcessing::PixelType FrameListBuilder::pixelTypeCode(ZarnImage::PixelType number)
{
    using namespace frame_list_stages;
    static std::uint32_t const codes[17] = {
        PixelType_RB6I, PixelType_RB6P, PixelType_BRA8, PixelType_DP0B, PixelType_r210, PixelType_RGBA,
        PixelType_ARGB, PixelType_RBHF, PixelType_RBHA, PixelType_BGR8, PixelType_v210, PixelType_422I,
        PixelType_420P, 0xFFFF0000u,    0x0FFF0001u,    PixelType_RB6I, fourCC("RGBV")};
    int const n = int(number);
    return PixelType(n >= 0 && n <= 16 ? codes[n] : std::uint32_t(PixelType_RB6I));
}

// The way back from pixelTypeCode, for the codes that have a case here. Number 15 does not survive
// the round trip: it maps to RB6I, which has no case and comes back as 0. Unknown codes also end
// at 0, so a caller cannot tell them from a real 0.
ZarnImage::PixelType FrameListBuilder::imagePixelType(ZarnImageProcessing::PixelType code)
{
    using namespace frame_list_stages;
    switch (std::uint32_t(code)) {
    case PixelType_420P:
        return ZarnImage::PixelType(12);
    case PixelType_422I:
        return ZarnImage::PixelType(11);
    case PixelType_ARGB:
        return ZarnImage::PixelType(6);
    case PixelType_BGR8:
        return ZarnImage::PixelType(9);
    case PixelType_BRA8:
        return ZarnImage::PixelType(2);
    case PixelType_DP0B:
        return ZarnImage::PixelType(3);
    case PixelType_RB6P:
        return ZarnImage::PixelType(1);
    case PixelType_RBHA:
        return ZarnImage::PixelType(8);
    case PixelType_RBHF:
        return ZarnImage::PixelType(7);
    case PixelType_RGBA:
        return ZarnImage::PixelType(5);
    case fourCC("RGBV"):
        return ZarnImage::PixelType(16);
    case PixelType_r210:
        return ZarnImage::PixelType(4);
    case PixelType_v210:
        return ZarnImage::PixelType(10);
    default:
        return ZarnImage::PixelType(0);
    }
}

// Values 0 to 8 pass through, and 9 to 17 go through the table: 11 reads mapped[2] and becomes 15,
// 13 becomes 9. Anything else, negatives included, becomes 0, as 10 does.
std::int32_t FrameListBuilder::decodeExport3dMode(std::int32_t requested)
{
    using namespace frame_list_stages;
    if (requested >= 0 && requested <= 8)
        return requested;
    static std::int32_t const mapped[9] = {14, 0, 15, 16, 9, 10, 11, 12, 13}; // 9 to 17
    return requested >= 9 && requested <= 17 ? mapped[requested - 9] : 0;
}

// Picks the one type the frame is decoded to. Only a lone output can dictate it; with several, or
// none, it is RB6I. A lone output of type 2 decodes as BGR8, although pixelTypeCode maps that
// number to BRA8.
ZarnImageProcessing::PixelType
FrameListBuilder::decodePixelType(std::vector<ZarnImage::PixelType> const& outputs)
{
    using namespace frame_list_stages;
    if (outputs.size() != 1)
        return PixelType_RB6I;
    switch (int(outputs.front())) {
    case 2:
    case 9:
        return PixelType_BGR8;
    case 7:
        return PixelType_RBHF;
    case 8:
        return PixelType_RBHA;
    default:
        return PixelType_RB6I;
    }
}

// With fit set, the automatic mode becomes the clip's default mode. Otherwise it becomes the
// largest divisor that leaves the frame at least as large as the first output in both directions.
int FrameListBuilder::resolveMode(int mode, bool fit, TOVA::Clip& clip, int firstWidth, int firstHeight)
{
    using namespace frame_list_stages;
    if (mode != -2)
        return mode;
    if (fit)
        return int(clip.getDefaultFrameMode());
    // The full-resolution size: a raw clip's plain frame size follows its default mode.
    QSize full = clip.frame_size(TOVA::Mode(1));
    if (!full.isValid() || full.isEmpty())
        full = clip.frame_size();
    // Tried from the smallest frame up, so the first match is the smallest size that needs no
    // enlarging. For a 4096x2160 clip and a 1920x1080 output, 16, 8 and 4 leave 256, 512 and 1024
    // columns, too few; 2 leaves 2048x1080 and is returned. When no divisor fits, the result is 1.
    for (int d : {16, 8, 4, 2})
        if (full.width() / d >= firstWidth && full.height() / d >= firstHeight)
            return d;
    return 1;
}

// On false, fc has not been touched. On true it was reset first, so nothing of an earlier request
// carries over.
bool FrameListBuilder::makeFrameContext(TOVA::Context const& context, frame_t const& request,
                                        TOVA::Clip& clip, std::int64_t clipFrame, TOVA::FrameContext& fc)
{
    using namespace frame_list_stages;
    if (request.outputs.empty()) {
        Logger::Instance().log(4, "No output frame types found.");
        return false;
    }
    bool const stillSequence = clip.getClipType() == kClipTypeStillSequence;
    int const r = int(request.requestType);
    // Request types 3, 4, 5 and 7 are not cacheable; any other number is.
    bool const cacheableRequest = r == 6 || r < 3 || r > 7;

    std::vector<ZarnImage::PixelType> types;
    for (auto const& type : request.outputs)
        types.push_back(type.pixelType);

    fc = TOVA::FrameContext();
    fc.frame = std::uint64_t(clipFrame);
    // A still sequence is pinned to mode 1. As that is not -2, resolveMode leaves it alone in the
    // loop below.
    fc.mode = stillSequence ? 1 : int(request.mode);
    fc.export3dMode = Export3dMode(decodeExport3dMode(std::int32_t(request.export3dMode)));
    fc.pixelType = int(decodePixelType(types));
    for (std::size_t i = 0; i < request.outputs.size(); ++i) {
        TOVA::frame_type const& type = request.outputs[i];
        // The mode belongs to the whole context, not to one output, so it is settled once from the
        // first output; the sizes of later outputs do not influence it.
        if (i == 0)
            fc.mode = resolveMode(fc.mode, request.resizeToOutput, clip, type.width, type.height);
        TOVA::OutputRequest out;
        out.deviceResident = type.gpuResident;
        // The full mapping for this output, which may differ from fc.pixelType, the decode type
        // shared by the list.
        out.decodePixelType = pixelTypeCode(type.pixelType);
        // The target is unsigned, so a negative size has to be cut to 0 before the cast; -2 would
        // otherwise become an enormous width.
        out.width = type.width == -1 ? 0 : std::uint64_t(std::max(type.width, 0));
        out.height = type.height == -1 ? 0 : std::uint64_t(std::max(type.height, 0));
        out.targetColorSpace = type.colorSpace;
        out.overrideOutput = type.outputTransform.enabled;
        out.colorSpace = ClipLookTypes::ColorSpaceType(type.outputTransform.colorSpace);
        out.gammaCurve = ClipLookTypes::GammaCurveType(type.outputTransform.gamma);
        out.midGreyPercent = type.outputTransform.midGreyPercent;
        out.hdrPeakNits = type.outputTransform.hdrPeakNits;
        fc.outputs.push_back(out);
    }
    fc.debayerMode = TimeLine_Core::sDefaultDebayer;
    fc.resizeFilter = int(request.resizeFilter);
    fc.ppp = request.pppScalar;
    fc.resizeOption = request.smpteRestricted;
    fc.softClamp = request.restrictHalfFloatOutputs;
    fc.applyCrop = request.resizeToOutput;
    fc.borderlessResize = request.borderlessResize;
    // Request type 7 stays off the GPU even when noGpu is not set; build also sends it to the
    // single-graph processor. The two flags below are never both true, since engine holds a single
    // value.
    bool const gpuAllowed = r != 7 && !request.noGpu;
    TOVA::ProcessingEngine const engine = TOVA::processingEngine(context);
    fc.useOpenCL = gpuAllowed && engine == TOVA::ProcessingEngine::OpenCL;
    fc.useMetal = gpuAllowed && engine == TOVA::ProcessingEngine::Metal;
    fc.cacheableRequest = cacheableRequest;
    // A still sequence can be a cacheable request and still not have its decoded frames cached.
    fc.cacheDecodedFrames = cacheableRequest && !stillSequence;
    fc.requestKind = r;
    fc.softwareOnly = request.noGpu;
    fc.exportContext = request.exportContext;
    fc.colourSpaceConversion = request.convertImageColorSpace;
    fc.decodeCallbackContext = request.rawFrameCallbackData;
    fc.decodeCallback = request.rawFrameCallback;
    return true;
}

// Returns without waiting for the graph: images that did not come from the cache are ended later,
// through the operation. The early exits with an empty list come before the operation or any image
// exists, so they leave nothing to cancel.
TOVA::FrameList FrameListBuilder::build(TimelineContext& tc, frame_t const& request,
                                        boost::shared_ptr<TOVA::Clip> const& clip, std::int64_t clipFrame,
                                        TimelineOverlays const& overlays)
{
    using namespace frame_list_stages;
    if (!tc.clipContext || !clip)
        return {};
    // A copy, so the request's tables and the rotated GPU context apply to this frame alone and
    // the timeline's own context stays as it was.
    TOVA::Context context = *tc.clipContext;
    context.lutTables = request.lutTables.get();
    // Rotating needs an enabled context and at least two to choose from. Metal is looked at only
    // when the OpenCL test fails, so at most one of the counters moves per call.
    if (context.openCLContext && context.openCLContext->isEnabled() && tc.openCLContexts.size() >= 2) {
        context.openCLContext =
            tc.openCLContexts[nextContextIndex(oclContextRoundRobbin, tc.openCLContexts.size())];
    } else if (context.metalContext && context.metalContext->isEnabled() && tc.metalContexts.size() >= 2) {
        context.metalContext =
            tc.metalContexts[nextContextIndex(metalContextRoundRobbin, tc.metalContexts.size())];
    }

    // Two frame lists are never built at once, across all timelines.
    std::lock_guard<std::mutex> const hold(TimeLine_Core::sGetFrameMutex);
    TOVA::FrameContext fc;
    if (!makeFrameContext(context, request, *clip, clipFrame, fc))
        return {};
    bool const sharedMemory = int(request.requestType) == 3;
    CLIP::frame_t const clipFrameRef(request, clip, long(clipFrame), long(request.frame));
    std::uint64_t const listNumber = tc.takeFrameListId();

    std::uint64_t width = 0, height = 0;
    std::vector<LeafAndFrameKey> leaves;
    // The call also fills width, height and leaves. The images are sized from them and the cache
    // is searched by the leaves' keys, so that work has to come after it.
    NodePtr root = DecodeGraph::createDecodeGraph(&context, fc, clip, overlays, width, height, leaves);
    if (!root)
        return {};
    // Looked up while root is still the decode graph, because a full cache hit replaces root
    // further down. It may stay null, and then no metadata node is added.
    NodePtr rawSource = DecodeGraph::findNode(root, "com.zarn.ImageSource_Software_K7Q_Component");
    if (!rawSource)
        rawSource = DecodeGraph::findNode(root, "com.zarn.ImageSource_ThrummV1_K7Q_Component");

    // May be null; then there is no memory pool, and useCache comes out false below, which is what
    // allows the cache lookup to dereference it unchecked.
    ZarnImageProcessing::Context* const processing = tc.clipContext->imageProcessingContext;
    CpuMemoryPool* const pool = processing ? processing->memoryPool.get() : nullptr;
    auto const operation = boost::make_shared<AsyncOperation>();
    // For the slots stored on the images. The operation owns the guard, and the guard leads back
    // to those images, so a strong pointer there could close a cycle that is never freed.
    boost::weak_ptr<AsyncOperation> const weakOperation = operation;
    std::vector<boost::signals2::connection> connections;
    auto const guard = boost::make_shared<FrameListGuard>();
    TOVA::FrameList list;
    list.number = listNumber;

    // An encoder after the outputs means no caching; so does a request that may not use the cache.
    int const encoderKind = fc.exportContext ? int(fc.exportContext->encoderKind) : -1;
    bool const encoder = encoderKind == ExportContext::ProRes || encoderKind == ExportContext::DNx;
    bool const useCache = fc.useCache() && !encoder && processing;

    // The cache serves the request only when it holds every output; otherwise the graph runs for all.
    std::vector<boost::shared_ptr<HostBufferCacheItem>> cached(leaves.size());
    bool allHit = useCache;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        // A histogram leaf yields no image, so it must not count as a miss. Its slot in cached
        // stays empty, which keeps the indexes in step with leaves.
        if (!leaves[i].leaf || DecodeGraph::isHistogramNode(*leaves[i].leaf))
            continue;
        if (useCache)
            cached[i] = processing->hostCache.get(leaves[i].key.toStdString());
        // An entry without an image counts as a miss. With two outputs, one stored and one not,
        // allHit turns false and the graph renders both, but the stored one gets no cache node
        // again.
        if (!cached[i] || !cached[i]->image)
            allHit = false;
    }
    // An empty node lets the rest of the path stay the same: the operation is still queued, with
    // nothing left to compute. The leaves still carry the keys needed below.
    if (allHit)
        root = boost::make_shared<GraphNode>();

    auto const framing = clip->getFramingSettings();
    auto const hdrBlend = clip->getHdrBlendSettings();
    NodePtr histogramNode, cacheNode, cacheLeaf;
    PixelType cachePixelType = PixelType(0);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        NodePtr leaf = leaves[i].leaf;
        if (!leaf)
            continue;
        if (DecodeGraph::isHistogramNode(*leaf)) {
            histogramNode = leaf;
            continue;
        }
        // The encoder goes between the leaf and the output. leaf moves on to the encoder's node,
        // so the output node added below hangs under the encoder and not beside it.
        if (auto const make = TIMELINE::encoderComponentMaker(ExportContext::EncoderKind(encoderKind))) {
            auto const node = nodeWith(make(processing, fc.exportContext));
            leaf->addChild(node);
            leaf = node;
        }
        std::string const keyText = leaves[i].key.toStdString();
        auto const output = boost::make_shared<ImageOutput_ZarnImage_Component>(processing);
        boost::shared_ptr<TOVA::TovaZarnImage> image;
        if (allHit) {
            auto const& entry = cached[i];
            image = boost::make_shared<TOVA::TovaZarnImage>(entry->image, leaves[i].key, TOVA::FrameKey(),
                                                            boost::shared_ptr<ClipLookSettings>(),
                                                            int(clipFrame), sharedMemory);
            if (entry->histogram)
                image->setParam(TOVA::HostBufferType{0}, entry->histogram);
            if (entry->metadata)
                image->setParam(TOVA::HostBufferType{1}, entry->metadata);
            image->m_memoryPool = pool;
            // Begun and ended at once, so the image is already complete when the caller gets the
            // list.
            image->beginAsync();
            image->endAsync(true, QStringLiteral("None"));
        } else {
            image = boost::make_shared<TOVA::TovaZarnImage>(
                width, height, imagePixelType(leaves[i].pixelType), leaves[i].key, TOVA::FrameKey(),
                boost::shared_ptr<ClipLookSettings>(), int(clipFrame), sharedMemory,
                request.imageCache.lock());
            image->m_memoryPool = pool;
            // Begun before the graph is queued, so that a run which finishes quickly has a pending
            // image to end.
            image->beginAsync();
            auto const outputNode = nodeWith(output);
            leaf->addChild(outputNode);
            // Metal runs and outputs already found in the cache get no cache node. The node and
            // its leaf are remembered because metadata and histogram are linked to them after the
            // loop.
            if (useCache && !fc.useMetal && !cached[i]) {
                auto const cache = boost::make_shared<Cache_Component>(processing);
                cache->setup(keyText);
                cacheNode = nodeWith(cache);
                cacheLeaf = leaf;
                cachePixelType = leaves[i].pixelType;
                leaf->addChild(cacheNode);
            }
        }
        output->setup(image);

        TOVA::Frame frame;
        frame.framingSettings = framing;
        frame.hdrBlendSettings = hdrBlend;
        frame.image = image;
        list.append(frame);

        // A hit is finished already: the run that stands in for its graph must not end it again, nor
        // fail it when the run is aborted or dropped.
        if (!allHit) {
            auto const bound = boost::make_shared<BoundImage>(image);
            guard->images.push_back(bound);
            // The graph is bound weakly; otherwise this slot would keep it alive for as long as
            // the operation's signal exists.
            connections.push_back(operation->stateChanged.connect(
                boost::bind(&onGraphProcessed, bound, clipFrameRef, boost::weak_ptr<GraphNode>(root),
                            boost::placeholders::_1)));
        }
        connections.push_back(image->m_abortSignal.connect([weakOperation] {
            if (auto const op = weakOperation.lock())
                op->abort();
        }));
    }

    if (!allHit && !list.isEmpty()) {
        // The metadata and histogram buffers go to the first image; the other images of the list
        // get none here.
        auto const first = list.first().image;
        if (rawSource) {
            auto const metadata = boost::make_shared<HostBufferOutput_Component>(processing);
            metadata->setup(first, TOVA::HostBufferType{1});
            auto const metadataNode = nodeWith(metadata);
            rawSource->addChild(metadataNode);
            // Gives the cache node a second parent beside its leaf, and the histogram becomes
            // another below. That is how image, metadata and histogram come together in one cache
            // entry.
            if (useCache && cacheNode)
                metadataNode->addChild(cacheNode);
        }
        if (!histogramNode && useCache && cacheNode && histogramReads(cachePixelType)) {
            // The cache stores a frame only with a histogram: a clip graph without one gets the output's.
            auto const component = boost::make_shared<Histogram_SoftwareComponent>(processing);
            component->setup();
            auto const histogram = nodeWith(component);
            cacheLeaf->addChild(histogram);
            histogram->addChild(cacheNode);
        }
        if (histogramNode) {
            if (useCache && cacheNode)
                histogramNode->addChild(cacheNode);
            auto const histogram = boost::make_shared<HostBufferOutput_Component>(processing);
            histogram->setup(first, TOVA::HostBufferType{0});
            histogramNode->addChild(nodeWith(histogram));
        }
    }

    // An aborted run's raw decodes give up too: a stop must not wait for a frame nobody will take, which on
    // one busy CPU is seconds of a 4K frame.
    std::vector<boost::weak_ptr<ZarnImageProcessing::Component>> decodes;
    {
        std::vector<GraphNode*> stack{root.get()};
        // The cache node can be reached through its leaf, the metadata and the histogram, so the
        // graph is not a tree. This set keeps a node's components from being collected twice.
        std::unordered_set<GraphNode*> seen;
        while (!stack.empty()) {
            GraphNode* const node = stack.back();
            stack.pop_back();
            if (!seen.insert(node).second)
                continue;
            for (auto const& component : node->components)
                if (component && component->classId() == "com.zarn.ImageSource_Software_K7Q_Component")
                    decodes.push_back(component);
            for (auto const& child : node->children)
                if (child)
                    stack.push_back(child.get());
        }
    }
    // Weak like the decodes, so the abort slot does not prolong the life of the graph. An abort
    // that arrives after the graph is gone finds nothing to lock and does nothing.
    boost::weak_ptr<GraphNode> const weakRoot = root;
    connections.push_back(operation->aborted.connect([weakRoot, decodes] {
        if (auto const node = weakRoot.lock())
            node->abort();
        for (auto const& weak : decodes)
            if (auto const component = weak.lock())
                component->abort();
    }));

    // The operation's signal owns the guard; nothing is left to do when it reports.
    operation->stateChanged.connect([guard](AsyncOperation::State) {});
    auto const resources = boost::make_shared<ResourceList>();
    GraphImageProcessorThread* const processor =
        int(request.requestType) == 7 ? tc.singleGraphProcessor.get() : tc.graphProcessorPool.get();
    // Without a processor nothing is queued. The operation and the guard then go away as build
    // returns, and the guard ends the pending images as aborted, so nobody is left waiting on the
    // list.
    if (processor)
        processor->process(root, operation, resources, connections);
    return list;
}

} // namespace TIMELINE
