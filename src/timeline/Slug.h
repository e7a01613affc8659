#pragma once

#include "clip/Clip.h"
#include "core/LazySignal.h"
#include "timeline/FirstSlotValue.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>

class BoostConnectionList;
class QUndoCommand;
class SlugGroup;

namespace TIMELINE {

class Track;
class TrackUndoState;
class Slug;

typedef boost::shared_ptr<Slug> SlugPtr;
typedef QList<SlugPtr> SlugList;
// One undo state per track of an edit that spans several tracks.
typedef QMap<boost::shared_ptr<Track>, boost::shared_ptr<TrackUndoState>> TrackUndoMap;

// One placement of a clip on a track: the clip, the timeline frame it starts at and the clip frames it
// shows. A slug with a clip uses the clip's in and out points, shared by every slug of that clip; an empty
// slug (no clip) keeps its own and serves as a spacer. Every slug belongs to exactly one group; until it is
// linked to others that is a group of its own, which the slug owns.
class Slug : public boost::enable_shared_from_this<Slug>
{
public:
    typedef LazySignal<void()> Signal;

    Signal boundsChanged;
    LazySignal<bool(), TOVA::FalseIfAnyFalse> aboutToClose;
    Signal startChanged;
    Signal clipReplaced;
    LazySignal<void(bool)> selectSlugItemOnTrack;
    LazySignal<void(bool, unsigned long, unsigned long)> trimSlugItemOnTrack;
    LazySignal<unsigned long(bool), TOVA::FirstSlotValue<>> getMinSlugTrimLeftLimit;
    LazySignal<unsigned long(), TOVA::FirstSlotValue<>> getMaxSlugTrimLeftLimit;
    LazySignal<unsigned long(), TOVA::FirstSlotValue<>> getMinSlugTrimRightLimit;
    LazySignal<unsigned long(bool), TOVA::FirstSlotValue<>> getMaxSlugTrimRightLimit;
    LazySignal<void(bool)> callBeginTrimGroup;
    LazySignal<void(QUndoCommand*)> callEndTrimGroup;

    Slug(boost::shared_ptr<TOVA::Clip> const& clip, unsigned long start, unsigned long in, unsigned long out);
    virtual ~Slug();
    Slug(Slug const&) = delete;
    Slug& operator=(Slug const&) = delete;

    virtual unsigned long Start() const { return m_start; }
    virtual unsigned long End() const { return Start() + Duration(); }
    virtual unsigned long Duration() const { return ClipEnd() - ClipStart() + 1; }
    virtual boost::shared_ptr<TOVA::Clip> getClip() const { return m_clip; }
    virtual bool Trim(unsigned long in, unsigned long out);
    virtual void Hide(bool hidden) { m_hidden = hidden; }
    virtual void Lock(bool locked) { m_locked = locked; }
    virtual bool isHidden() const { return m_hidden; }
    virtual bool isLocked() const { return m_locked; }
    virtual bool isEmpty() const { return !m_clip; }
    virtual void SetSelected(bool selected);
    virtual bool isSelected() const { return m_selected; }
    virtual bool Contains(unsigned long frame) const { return Start() <= frame && frame < End(); }
    virtual bool ContainedIn(unsigned long a, unsigned long b) const { return Start() >= a && End() > b; }
    virtual unsigned long ClipStart() const;
    virtual unsigned long ClipEnd() const;
    virtual void SetClipStartGroup(unsigned long in);
    virtual void SetClipEndGroup(unsigned long out);
    virtual void SetSlugStartGroup(unsigned long frame, TrackUndoMap* undoMap);
    virtual void SetSlugEndGroup(unsigned long frame, TrackUndoMap* undoMap);
    virtual long timelineFrameToClipFrame(long frame) const
    {
        return frame - long(Start()) + long(ClipStart());
    }
    virtual long clipFrameToTimelineFrame(long frame) const
    {
        return frame - long(ClipStart()) + long(Start());
    }
    virtual QSize maxSourcesize(bool selectedOnly) const;
    virtual QSize minFramesize(bool selectedOnly) const;
    virtual bool operator<(Slug const& other) const { return Start() < other.Start(); }
    virtual void Shift(long dx);
    virtual void SetOffset(long frame);
    virtual bool TrimGroup(unsigned long in, unsigned long out);
    virtual bool TrimGroupOverwrite(unsigned long in, unsigned long out);
    virtual void SetOffsetDeltaGroup(long dx);
    virtual boost::shared_ptr<Slug> copy(bool flag) const;
    virtual void replaceClip(boost::shared_ptr<TOVA::Clip> const& clip);
    virtual QString getId();
    virtual void setId(QString const& id);
    // The frames of the clip's marks that the slug shows, once each and in its order, as new slugs laid back
    // to back from `position`, which moves past them.
    virtual QList<boost::shared_ptr<Slug>> getMarkedFramesAsSlugs(unsigned long& position) const;
    virtual void setIsOnTrack(bool onTrack) { m_onTrack = onTrack; }
    virtual bool isOnTrack() const { return m_onTrack; }
    virtual bool isBlackSlug() const { return false; }

    void setTrackIndex(int index) { m_trackIndex = index; }
    int getTrackIndex() const { return m_trackIndex; }

    // Requests passed on to the slug's item in the timeline window.
    void selectSlugItem(bool selected);
    void trimSlugItem(unsigned long in, unsigned long out);
    void setOffsetSlugItem(long frame);

    bool doSplitGroup();
    void setSplitGroupSettings(long a, long b, long c);
    void getSplitGroupSettings(long& a, long& b, long& c);

    SlugGroup* getSlugGroup() const { return m_group; }
    void setSlugGroup(SlugGroup* group) { m_group = group; }
    // Leaves whatever group the slug is in for an empty one of its own.
    void setEmptySlugGroup();
    // The owning reference of this slug when one exists, else a reference that does not own it.
    boost::shared_ptr<Slug> sharedSelf() const;

    // The group moves of SetSlugStartGroup and SetSlugEndGroup; with `deferred` given, the members'
    // boundsChanged are not emitted but collected there, for a caller that holds the lock.
    void moveGroupEdge(unsigned long frame, bool end, TrackUndoMap* undoMap,
                       QList<boost::shared_ptr<Slug>>* deferred);

    void onClipBoundsChanged();

private:
    void connectToClip();
    bool groupHasMembers() const;
    bool trimGroupWith(unsigned long in, unsigned long out, bool throughClipSignals);

    void onClipBoundsChangedGroup();
    void onSetInGroupAbsAndShift(bool clearing, bool inSequence, bool undoing, long frame,
                                 TOVA::Clip::ClipShiftMap clipRecord, TOVA::Clip::SlugShiftMap slugRecord);
    void onSetOutGroupAbs(bool clearing, bool undoing, long frame, TOVA::Clip::ClipShiftMap clipRecord,
                          TOVA::Clip::SlugShiftMap slugRecord);
    void onSetInGroupDx(long dx);
    void onSetOutGroupDx(long dx);
    void onSetInGroup(long in);
    void onSetOutGroup(long out);
    bool onClipAboutToClose();

    // Declared first, released last: the group of its own outlives everything that may refer to it.
    std::unique_ptr<SlugGroup> m_ownGroup;
    boost::shared_ptr<TOVA::Clip> m_clip;
    unsigned long m_start;
    unsigned long m_clipIn;
    unsigned long m_clipOut;
    bool m_hidden = false;
    bool m_locked = false;
    bool m_selected = false;
    QString m_id;
    boost::shared_ptr<BoostConnectionList> m_connections;
    SlugGroup* m_group = nullptr;
    bool m_onTrack = true;
    int m_trackIndex = -1;
};

} // namespace TIMELINE
