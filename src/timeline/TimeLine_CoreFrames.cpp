#include "timeline/TimeLine_Core.h"

namespace TIMELINE {

TOVA::FrameList TimeLine_Core::getFrameList(frame_t const&) const
{
    return TOVA::FrameList();
}

TOVA::Frame TimeLine_Core::getFittedFrame(frame_t const&) const
{
    return TOVA::Frame();
}

} // namespace TIMELINE
