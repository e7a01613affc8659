#pragma once

#include "timeline/Frame.h"

namespace TIMELINE {

struct frame_t;

// Stand-in until the timeline model is built: a timeline without slugs, which decodes no frames.
class TimeLine_Core
{
public:
    TOVA::FrameList getFrameList(frame_t const& frame) const;
    TOVA::Frame getFittedFrame(frame_t const& frame) const;
};

} // namespace TIMELINE
