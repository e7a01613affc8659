#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

class QModelIndex;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

// What the project layer asks of the timeline window: its current and open timelines, and showing one.
class TovaSequenceSource
{
public:
    virtual ~TovaSequenceSource() = default;
    // The current timeline, possibly empty.
    virtual boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeLine() const = 0;
    // The open timelines, in tab order.
    virtual QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> getSequences() const = 0;
    // Shows the timeline in a tab (added when missing) and makes it current; the version is the project's
    // timeline version.
    virtual void openSequence(QModelIndex const& index,
                              boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                              int timelineVersion) = 0;
};
