/*
 * Builds black pictures for clips that have none of their own. A caller either takes a finished
 * frame from makeBlackFrame(), or picks a size with largestOutputSize(), turns it into key text
 * with sizeKey() and passes both to blackImageNode() for a graph. Nothing is kept between calls.
 */
#include "clip/kinds/BlackFrameSource.h"

#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/GraphNode.h"
#include "imaging/cpu/BlackImage_Component.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdio>

namespace TOVA {
namespace BlackFrameSource {

bool isExportRequest(int requestKind)
{
    return requestKind == RequestExportShared || requestKind == RequestExport;
}

Frame makeBlackFrame(CLIP::frame_t const& request, int width, int height, ZarnImage::PixelType type,
                     bool exportImage)
{
    // Negative sides are raised to 0 before the conversion to unsigned, where -1 would otherwise
    // turn into an enormous size.
    boost::shared_ptr<TovaZarnImage> image(
        new TovaZarnImage(std::uint64_t(std::max(width, 0)), std::uint64_t(std::max(height, 0)), type,
                          FrameKey(), FrameKey(), boost::shared_ptr<ClipLookSettings>(),
                          int(request.clipFrame), exportImage, boost::shared_ptr<IImageCache>()));
    // The working type has to be switched before makeBlack(), so that the black is made in RGB16I;
    // the type asked for is only noted for the step after fitting.
    if (type == ZarnImage::ARGB16 || type == ZarnImage::ARGB16Swapped) {
        image->setPixelType(ZarnImage::RGB16I);
        image->setPostFitPixelType(type);
    }
    image->makeBlack();
    Frame frame;
    frame.image = image;
    return frame;
}

void largestOutputSize(FrameContext const& request, unsigned long fallbackWidth, unsigned long fallbackHeight,
                       unsigned long& width, unsigned long& height)
{
    // The two maxima may come from different outputs, and 0 doubles as the mark for "nobody
    // asked". Outputs of 1920x0 and 1280x0 give width 1920 and the fallback height.
    std::uint64_t widest = 0;
    std::uint64_t tallest = 0;
    for (OutputRequest const& output : request.outputs) {
        widest = std::max(widest, output.width);
        tallest = std::max(tallest, output.height);
    }
    width = widest ? (unsigned long)widest : fallbackWidth;
    height = tallest ? (unsigned long)tallest : fallbackHeight;
}

std::string sizeKey(char const* prefix, unsigned long width, unsigned long height)
{
    char text[64];
    // Two 64-bit numbers take at most 20 digits each, so with the colon and the terminator 22
    // characters remain for the prefix; snprintf cuts off anything longer.
    std::snprintf(text, sizeof text, "%s%lu:%lu", prefix, width, height);
    return text;
}

boost::shared_ptr<ZarnImageProcessing::GraphNode> blackImageNode(Context* context,
                                                                 FrameContext const& request,
                                                                 std::string const& key, unsigned long width,
                                                                 unsigned long height)
{
    if (!context || !context->imageProcessingContext)
        return {};
    ZarnImageProcessing::Context* const processing = context->imageProcessingContext;
    auto black = boost::make_shared<ZarnImageProcessing::BlackImage_Component>(processing);
    black->setup(ZarnImageProcessing::PixelType(request.pixelType), key, width, height);
    // The lambda holds a plain pointer and does not keep the pool alive, so the pool must outlast
    // every allocation the component makes. Without a pool the component's allocator is not
    // touched here.
    if (ZarnImageProcessing::CpuMemoryPool* const pool = processing->memoryPool.get())
        black->allocator = [pool](unsigned long size, unsigned long alignment) {
            return pool->getAuto(size, alignment);
        };
    auto node = boost::make_shared<ZarnImageProcessing::GraphNode>();
    node->addComponent(black);
    return node;
}

} // namespace BlackFrameSource
} // namespace TOVA
