#pragma once
// Follows the look of every clip a timeline shows, for the viewer panel that owns it: whatever changes a
// clip's look (a grade, its undo or redo, a preset), the panel hears of it once on the window's thread,
// with the clips that changed, and so learns of grades of slugs it does not show.

#include "timeline/Slug.h"

#include <QObject>
#include <QSet>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <memory>
#include <mutex>

class BoostConnectionList;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
} // namespace TOVA

class TimelineLookWatch : public QObject
{
    Q_OBJECT
public:
    explicit TimelineLookWatch(QObject* parent = nullptr);
    ~TimelineLookWatch() override;

    // Follows the clips of the timeline and those its edits put on it; null follows none. The same
    // timeline again changes nothing.
    void setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);

signals:
    // The clips whose look changed since the last report, by address (they may be gone by now).
    void looksChanged(QSet<TOVA::Clip const*> const& clips);

private:
    void follow(TIMELINE::SlugList const& slugs);
    void follow(boost::shared_ptr<TOVA::Clip> const& clip);
    // Any thread: notes the clip and asks for one report on the window's thread.
    void noteChanged(TOVA::Clip const* clip);
    void report();

    boost::weak_ptr<TIMELINE::TimeLine_Core> m_timeline;
    std::unique_ptr<BoostConnectionList> m_connections;
    // The clips followed, by address; an entry whose clip is gone is followed again under a new clip.
    std::map<TOVA::Clip const*, boost::weak_ptr<TOVA::Clip>> m_followed;
    std::mutex m_mutex;
    QSet<TOVA::Clip const*> m_changed;
    bool m_reportPending = false;
};
