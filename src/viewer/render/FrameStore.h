#pragma once
// The frame store is written against the little it needs of the timeline and the frame list: a
// timeline with copy(bool, bool) const returning a shared pointer to its copy, and a frame list with a
// serialNumber. The viewer window instantiates it with the timeline model's TIMELINE::TimeLine_Core,
// TOVA::FrameList and TOVA::Frame::FrameType.

#include <QVector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

namespace SCENE {

template <class Timeline, class FrameList, class FrameType> struct BasicFrameStoreSlot
{
    bool valid = false;
    boost::shared_ptr<Timeline> timeline;
    unsigned long frameIndex = 0;
    FrameList frameList{};
    boost::mutex mutex;
    FrameType frameType = FrameType(1);
};

// Slot 0 follows the frames on screen; slots 1 to N hold stored frames for comparison.
template <class Timeline, class FrameList, class FrameType, class SourceFlags = int> class BasicFrameStore
{
public:
    using Slot = BasicFrameStoreSlot<Timeline, FrameList, FrameType>;
    using TimelinePtr = boost::shared_ptr<Timeline>;

    explicit BasicFrameStore(unsigned long storedSlots)
    {
        for (unsigned long i = 0; i <= storedSlots; ++i)
            m_slots.push_back(boost::shared_ptr<Slot>(new Slot));
    }
    virtual ~BasicFrameStore() = default;

    void current_frame(TimelinePtr timeline, unsigned long frameIndex, FrameType frameType,
                       FrameList frameList, SourceFlags)
    {
        if (!m_liveTracking)
            return;
        for (int i = 1; i < m_slots.size(); ++i) {
            Slot& slot = *m_slots[i];
            boost::mutex::scoped_lock lock(slot.mutex);
            if (slot.valid && slot.frameList.serialNumber == frameList.serialNumber)
                return;
        }
        Slot& live = *m_slots[0];
        boost::mutex::scoped_lock lock(live.mutex);
        live.valid = true;
        live.timeline = std::move(timeline);
        live.frameIndex = frameIndex;
        live.frameList = std::move(frameList);
        live.frameType = frameType;
    }

    bool framestore_valid(int index)
    {
        if (!names(index))
            return false;
        Slot& slot = *m_slots[index];
        boost::mutex::scoped_lock lock(slot.mutex);
        return slot.valid;
    }

    unsigned long framestore_getFrame(int index, TimelinePtr& timeline)
    {
        timeline.reset();
        if (!names(index))
            return 0;
        m_liveTracking = index == 0;
        Slot& slot = *m_slots[index];
        boost::mutex::scoped_lock lock(slot.mutex);
        if (!slot.valid)
            return 0;
        timeline = slot.timeline;
        return slot.frameIndex;
    }

    FrameList framestore_getFrameList(int index, TimelinePtr& timeline)
    {
        if (!names(index))
            return FrameList{};
        m_liveTracking = index == 0;
        Slot& slot = *m_slots[index];
        boost::mutex::scoped_lock lock(slot.mutex);
        if (!slot.valid)
            return FrameList{};
        timeline = slot.timeline;
        return slot.frameList;
    }

    void store_frame(int index)
    {
        if (names(index))
            copy_slot(index, 0);
    }

    void copy_slot(int destination, int source)
    {
        if (!names(destination) || !names(source) || destination == source)
            return;
        Slot& to = *m_slots[destination];
        Slot& from = *m_slots[source];
        boost::mutex::scoped_lock toLock(to.mutex);
        boost::mutex::scoped_lock fromLock(from.mutex);
        to.valid = from.valid;
        // The stored slot owns its own timeline, which later edits of the displayed one leave alone.
        to.timeline = from.timeline ? TimelinePtr(from.timeline->copy(true, false)) : TimelinePtr();
        to.frameIndex = from.frameIndex;
        to.frameList = from.frameList;
        to.frameType = from.frameType;
    }

    bool liveTracking() const { return m_liveTracking; }
    int slotCount() const { return m_slots.size(); }

private:
    bool names(int index) const { return index >= 0 && index < m_slots.size(); }

    QVector<boost::shared_ptr<Slot>> m_slots;
    bool m_liveTracking = true;
};

} // namespace SCENE
