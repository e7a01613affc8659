#include "timeline/TimeLine_Core.h"

#include "timeline/TimelineLock.h"

#include <algorithm>

namespace TIMELINE {

int TimeLine_Core::sDefaultDebayer = 1;

// Stand-in until the frame lists are built: a timeline decodes no frames.
TOVA::FrameList TimeLine_Core::getFrameList(frame_t const&) const
{
    return TOVA::FrameList();
}

TOVA::Frame TimeLine_Core::getFittedFrame(frame_t const&) const
{
    return TOVA::Frame();
}

QSize TimeLine_Core::maxSourcesize(bool selectedOnly) const
{
    TimelineReadLocker locker(lock());
    QSize result(0, 0);
    for (TrackPtr const& track : m_tracks) {
        QSize const size = track->maxSourcesize(selectedOnly);
        result = QSize(std::max(result.width(), size.width()), std::max(result.height(), size.height()));
    }
    return result;
}

QSize TimeLine_Core::minFramesize(bool selectedOnly) const
{
    TimelineReadLocker locker(lock());
    QSize result(2147483647, 2147483647);
    for (TrackPtr const& track : m_tracks) {
        QSize const size = track->minFramesize(selectedOnly);
        result = QSize(std::min(result.width(), size.width()), std::min(result.height(), size.height()));
    }
    return result;
}

} // namespace TIMELINE
