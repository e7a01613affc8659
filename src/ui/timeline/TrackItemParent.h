#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

class TrackItem;

namespace TIMELINE {
class Slug;
class TimeLine_Core;
} // namespace TIMELINE

// How a track item reaches the view that shows it.
class TrackItemParent
{
public:
    virtual ~TrackItemParent() = default;
    virtual boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeLine() const = 0;
    virtual QList<TrackItem*> getTrackItems() const = 0;
    // Every track item, in order, drops its items of these slugs; the model is not touched.
    virtual void removeSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> slugs) = 0;
};
