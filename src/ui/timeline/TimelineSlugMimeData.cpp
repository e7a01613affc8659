/*
 * Fills the payload of a slug drag: slugs are filed under their tracks, and each slug's clip also
 * goes to the base class, so a receiver of plain clips can take the drop.
 */
#include "ui/timeline/TimelineSlugMimeData.h"

#include "clip/kinds/LazyClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

TimelineSlugMimeData::TimelineSlugMimeData()
{
    setData(QStringLiteral("application/tova/timeline/cliplist"), QByteArray());
}

TimelineSlugMimeData::~TimelineSlugMimeData() = default;

void TimelineSlugMimeData::setOriginatingItems(long position, boost::shared_ptr<TIMELINE::Slug> const& slug,
                                               boost::shared_ptr<TIMELINE::Track> const& track,
                                               boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    m_position = position;
    m_slug = slug;
    m_track = track;
    m_timeline = timeline;
}

void TimelineSlugMimeData::addSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs,
                                    boost::shared_ptr<TIMELINE::Track> const& track)
{
    // operator[] makes an empty list for a new track, so further calls for one track add up. A
    // slug without a clip stays in this map but adds nothing to the clip list.
    m_slugs[track].append(slugs);
    QList<boost::shared_ptr<TOVA::LazyClip>> clips;
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : slugs)
        if (slug && slug->getClip())
            clips.append(boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(slug->getClip(), 0)));
    addClips(clips);
}

QList<boost::shared_ptr<TIMELINE::Slug>> TimelineSlugMimeData::getAllSlugs() const
{
    QList<boost::shared_ptr<TIMELINE::Slug>> all;
    // The map sorts by its shared_ptr keys, so the tracks' order in the timeline is not kept.
    for (auto it = m_slugs.cbegin(); it != m_slugs.cend(); ++it)
        all.append(it.value());
    return all;
}
