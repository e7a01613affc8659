#include "timeline/TimeLine_Core.h"

#include "clip/Clip.h"
#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "timeline/BlackSlug.h"
#include "timeline/DecodeGraph.h"
#include "timeline/FrameListBuilder.h"
#include "timeline/Slug.h"
#include "timeline/TimelineLock.h"

#include <algorithm>

namespace TIMELINE {

int TimeLine_Core::sDefaultDebayer = 1;

namespace {

// The usage statistic of frame requests, valued with the timeline frame.
constexpr std::uint64_t kStatFrameRequested = 6;

} // namespace

TOVA::FrameList TimeLine_Core::getFrameList(frame_t const& request) const
{
    TimelineReadLocker locker(lock());
    Logger::Instance().stats().addStat(kStatFrameRequested, std::uint64_t(request.frame));
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();

    SlugPtr slug = findSlug((unsigned long)request.frame);
    bool const refused = !slug || (request.selectedSlugsOnly && !slug->isSelected());
    boost::shared_ptr<TOVA::Clip> clip = slug ? slug->getClip() : boost::shared_ptr<TOVA::Clip>();
    // A slug with no clip (a black event of an edit list), an offline one, or one whose file holds fewer
    // frames than its cut (past the file's end) shows black as a gap does, through the black clip's graph: a
    // ready black frame carries none of an export's encoding.
    if (!refused && (!clip || !clip->is_loaded() ||
                     !clip->fileHoldsFrame(slug->timelineFrameToClipFrame(long(request.frame))))) {
        slug = m_blackSlug;
        clip = slug->getClip();
    }
    if (refused || !clip || !clip->is_loaded()) {
        TOVA::FrameList list = m_blackSlug->getFrameList(request);
        list.number = context->takeFrameListId();
        return list;
    }
    TimelineOverlays overlays;
    overlays.burnInSettings = m_burnInSettings;
    overlays.watermarkSettings = m_watermarkSettings;
    return FrameListBuilder::build(*context, request, clip,
                                   slug->timelineFrameToClipFrame(long(request.frame)), overlays);
}

TOVA::Frame TimeLine_Core::getFittedFrame(frame_t const& request) const
{
    TimelineReadLocker locker(lock());
    TOVA::FrameList const list = getFrameList(request);
    if (list.isEmpty())
        return m_blackSlug->getFittedFrame(request);
    TOVA::Frame const& first = list.first();
    if (first.image)
        first.image->waitForAsync(-1);
    return first;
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

// A timeline frame reference asks its timeline; the frame vocabulary below only declares it.
TOVA::FrameList frame_t::getFrameList() const
{
    return source->getFrameList(*this);
}

TOVA::Frame frame_t::getFittedFrame() const
{
    return source->getFittedFrame(*this);
}

bool operator==(boost::shared_ptr<TimeLine_Core> const& timeline,
                TOVA::frame_T<boost::shared_ptr<TimeLine_Core>> const& frame)
{
    return timeline == frame.source;
}

bool operator!=(boost::shared_ptr<TimeLine_Core> const& timeline,
                TOVA::frame_T<boost::shared_ptr<TimeLine_Core>> const& frame)
{
    return !(timeline == frame.source);
}

} // namespace TIMELINE
