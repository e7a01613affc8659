#pragma once

#include "clip/ClipMimeData.h"

#include <QList>
#include <QMap>

#include <boost/shared_ptr.hpp>

namespace TIMELINE {
class Slug;
class TimeLine_Core;
class Track;
} // namespace TIMELINE

// The data of a drag of slugs out of a sequence: the slugs under their tracks and where the drag began.
// Other receivers read it as a list of the slugs' clips; the payload lives only in this process.
class TimelineSlugMimeData : public ClipMimeData
{
    Q_OBJECT
public:
    using SlugMap = QMap<boost::shared_ptr<TIMELINE::Track>, QList<boost::shared_ptr<TIMELINE::Slug>>>;

    TimelineSlugMimeData();
    ~TimelineSlugMimeData() override;

    void setOriginatingItems(long position, boost::shared_ptr<TIMELINE::Slug> const& slug,
                             boost::shared_ptr<TIMELINE::Track> const& track,
                             boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    void addSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs,
                  boost::shared_ptr<TIMELINE::Track> const& track);

    SlugMap getSlugMap() const { return m_slugs; }
    QList<boost::shared_ptr<TIMELINE::Slug>> getAllSlugs() const;
    long getOriginatingPosition() const { return m_position; }
    boost::shared_ptr<TIMELINE::Slug> getOriginatingSlug() const { return m_slug; }
    boost::shared_ptr<TIMELINE::Track> getOriginatingTrack() const { return m_track; }
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const { return m_timeline; }

private:
    SlugMap m_slugs;
    long m_position = 0;
    boost::shared_ptr<TIMELINE::Slug> m_slug;
    boost::shared_ptr<TIMELINE::Track> m_track;
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
};
