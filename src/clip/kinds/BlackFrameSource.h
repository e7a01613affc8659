#pragma once

#include "decode/ZarnImage.h"
#include "frames/Frame.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace CLIP {
struct frame_t;
} // namespace CLIP

namespace ZarnImageProcessing {
class Context;
class GraphNode;
} // namespace ZarnImageProcessing

namespace TOVA {

class Context;
struct FrameContext;

// What the clip kinds without pictures of their own (black, audio) share to hand out black frames, as a
// ready frame or as a one-component processing graph.
namespace BlackFrameSource {

// Export requests (kinds 3 and 4).
bool isExportRequest(int requestKind);

// A frame holding a new black image of the size and pixel type for the request's clip frame. The 16-bit
// four-channel types are made as type 0 and become the asked type after fitting.
Frame makeBlackFrame(CLIP::frame_t const& request, int width, int height, ZarnImage::PixelType type,
                     bool exportImage);

// The largest width and the largest height among the request's outputs, each on its own; a side that no
// output asks for (0, or no outputs at all) takes the fallback.
void largestOutputSize(FrameContext const& request, unsigned long fallbackWidth, unsigned long fallbackHeight,
                       unsigned long& width, unsigned long& height);

// "<prefix><width>:<height>", the cache-key text of a frame these kinds make.
std::string sizeKey(char const* prefix, unsigned long width, unsigned long height);

// A root node whose one component makes a black image of the request's pixel type under `key`, its
// buffers drawn from the context's CPU memory pool. Empty without an image-processing context.
boost::shared_ptr<ZarnImageProcessing::GraphNode> blackImageNode(Context* context,
                                                                 FrameContext const& request,
                                                                 std::string const& key, unsigned long width,
                                                                 unsigned long height);

} // namespace BlackFrameSource
} // namespace TOVA
