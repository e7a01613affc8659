/*
 * Turns look signals that clips may raise on any thread into one batched signal on this object's
 * thread. setTimeline and follow connect the clips; noteChanged collects addresses and queues
 * report, which takes the whole set and emits it. The mutex guards only m_changed and
 * m_reportPending, not the connections or m_followed.
 */
#include "ui/viewer/TimelineLookWatch.h"

#include "clip/Clip.h"
#include "core/BoostConnectionList.h"
#include "timeline/TimeLine_Core.h"

TimelineLookWatch::TimelineLookWatch(QObject* parent)
    : QObject(parent), m_connections(new BoostConnectionList)
{
}

TimelineLookWatch::~TimelineLookWatch()
{
    // Before the lock goes: a clip may signal from another thread.
    m_connections->removeAll();
}

void TimelineLookWatch::setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    // Null does not stop here: it goes on to drop the old connections.
    if (timeline && timeline == m_timeline.lock())
        return;
    m_connections->removeAll();
    m_followed.clear();
    m_timeline = timeline;
    if (!timeline)
        return;
    m_connections->add(timeline->slugsInserted.connect([this](TIMELINE::SlugList slugs) { follow(slugs); }));
    for (boost::shared_ptr<TOVA::Clip> const& clip : timeline->getAllClips())
        follow(clip);
}

void TimelineLookWatch::follow(TIMELINE::SlugList const& slugs)
{
    for (TIMELINE::SlugPtr const& slug : slugs)
        if (slug)
            follow(slug->getClip());
}

void TimelineLookWatch::follow(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return;
    TOVA::Clip const* const address = clip.get();
    auto const it = m_followed.find(address);
    // A clip shared by several slugs is connected once.
    if (it != m_followed.end() && !it->second.expired())
        return;
    m_followed[address] = clip;
    // Captures the address, not the shared pointer, which would let the clip's own signal keep it
    // alive.
    m_connections->add(clip->colorCorrectionChanged.connect([this, address] { noteChanged(address); }));
    m_connections->add(clip->currentLookChanged.connect([this, address] { noteChanged(address); }));
}

void TimelineLookWatch::noteChanged(TOVA::Clip const* clip)
{
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_changed.insert(clip);
        if (m_reportPending)
            return;
        m_reportPending = true;
    }
    // A batch of grades is one report.
    QMetaObject::invokeMethod(this, &TimelineLookWatch::report, Qt::QueuedConnection);
}

void TimelineLookWatch::report()
{
    QSet<TOVA::Clip const*> changed;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        changed.swap(m_changed);
        // Reset under the same lock as the swap, so a later change queues a new report and none is
        // lost.
        m_reportPending = false;
    }
    // Emitted with the lock released, so a slot may itself change a look.
    if (!changed.isEmpty())
        emit looksChanged(changed);
}
