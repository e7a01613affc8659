#pragma once

#include "decode/ZarnImage.h"
#include "frames/Frame.h"
#include "frames/FrameContext.h"
#include "imaging/core/PixelType.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>

class TimelineContext;

namespace TOVA {
class Clip;
class Context;
} // namespace TOVA

namespace TIMELINE {

struct frame_t;
struct TimelineOverlays;

// Builds and starts the frame list of one clip frame: decode context, decode graph, one image per output,
// the host frame cache, and the graph queued on a graph processor. The timeline finds the clip first.
class FrameListBuilder
{
public:
    // The list, started; an empty list (number 0) when no output was asked for or the clip built no graph.
    static TOVA::FrameList build(TimelineContext& timelineContext, frame_t const& request,
                                 boost::shared_ptr<TOVA::Clip> const& clip, std::int64_t clipFrame,
                                 TimelineOverlays const& overlays);

    // The decode context of a request; false when it asks for no output (logged).
    static bool makeFrameContext(TOVA::Context const& context, frame_t const& request, TOVA::Clip& clip,
                                 std::int64_t clipFrame, TOVA::FrameContext& frameContext);

    // Resolves the automatic mode (-2) from the first output; any other mode stays.
    static int resolveMode(int mode, bool fit, TOVA::Clip& clip, int firstWidth, int firstHeight);
    static ZarnImageProcessing::PixelType decodePixelType(std::vector<ZarnImage::PixelType> const& outputs);
    static ZarnImageProcessing::PixelType pixelTypeCode(ZarnImage::PixelType number);
    static ZarnImage::PixelType imagePixelType(ZarnImageProcessing::PixelType code);
    static std::int32_t decodeExport3dMode(std::int32_t requested);

    static std::atomic<std::uint64_t> oclContextRoundRobbin;
    static std::atomic<std::uint64_t> metalContextRoundRobbin;
};

} // namespace TIMELINE
