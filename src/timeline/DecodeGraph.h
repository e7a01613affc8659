#pragma once

#include "frames/FrameKey.h"
#include "imaging/core/AsyncOperation.h"
#include "imaging/core/PixelType.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Blit {
struct BurnIn_Settings;
struct Watermark_Settings;
} // namespace Blit

namespace CLIP {
struct frame_t;
} // namespace CLIP

namespace ZarnImageProcessing {
class Context;
class GraphNode;
} // namespace ZarnImageProcessing

namespace TOVA {
class Clip;
class Context;
struct FrameContext;
class TovaZarnImage;
} // namespace TOVA

namespace TIMELINE {

// One output of a decode graph: the node whose result it is, the key its result is cached under and its
// pixel type. Histogram leaves come after the outputs, with an empty key and pixel type 0.
struct LeafAndFrameKey
{
    boost::shared_ptr<ZarnImageProcessing::GraphNode> leaf;
    TOVA::FrameKey key;
    ZarnImageProcessing::PixelType pixelType = ZarnImageProcessing::PixelType(0);
};

// The overlays a timeline lays over every frame it shows; empty when the timeline has none.
struct TimelineOverlays
{
    boost::shared_ptr<Blit::BurnIn_Settings> burnInSettings;
    boost::shared_ptr<Blit::Watermark_Settings> watermarkSettings;
};

// The timeline's output stage below a clip's own graph: fit, overlays, legal range and, per output, soft
// clamp, colour-space conversion, the copy to host memory and the final pixel conversion.
class DecodeGraph
{
public:
    typedef boost::shared_ptr<ZarnImageProcessing::GraphNode> NodePtr;

    // The root of the whole graph, or null when the clip builds none (the list then holds one empty record
    // per output and the sizes are left as they were).
    static NodePtr createDecodeGraph(TOVA::Context* context, TOVA::FrameContext const& frameContext,
                                     boost::shared_ptr<TOVA::Clip> const& clip,
                                     TimelineOverlays const& overlays, std::uint64_t& outputWidth,
                                     std::uint64_t& outputHeight, std::vector<LeafAndFrameKey>& leaves);

    // A CPU converter into `pixelType` as a new child of `node`, or `node` itself when none is needed.
    static NodePtr addFinalPixelConversions(ZarnImageProcessing::Context* processing,
                                            ZarnImageProcessing::PixelType pixelType, NodePtr const& node);

    // The first node, depth first with children in order, holding a component of that class id.
    static NodePtr findNode(NodePtr const& root, std::string const& classId);

    static bool isHistogramNode(ZarnImageProcessing::GraphNode const& node);

    // The resizer's fit value for a framing fit type.
    static int resizeFitValue(int fitType);
};

// The image a frame list binds to its graph's outcome; the first report takes it, later ones find nothing.
class BoundImage
{
public:
    explicit BoundImage(boost::shared_ptr<TOVA::TovaZarnImage> image) : m_image(std::move(image)) {}

    boost::shared_ptr<TOVA::TovaZarnImage> take();

private:
    std::mutex m_mutex;
    boost::shared_ptr<TOVA::TovaZarnImage> m_image;
};

// Ends the bound image's decode with the operation's state, once; a run that failed at a node that could
// tell why (a still file that does not read) ends it with that reason.
void onGraphProcessed(boost::shared_ptr<BoundImage> const& image, CLIP::frame_t const& frame,
                      boost::weak_ptr<ZarnImageProcessing::GraphNode> const& root,
                      AsyncOperation::State state);

} // namespace TIMELINE
