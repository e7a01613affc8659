#pragma once

#include "clip/Clip.h"
#include "timeline/Slug.h"
#include "timeline/TrackPlaceholder.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

class BoostConnectionList;
class SlugGroup;

namespace TIMELINE {

class TimelineLock;
class TrackUndoState;

enum Track_Type : int
{
    TrackVideo = 0,
    TrackAudio = 1
};

// The pieces an overwrite cut off the slugs that span its range, by the slug each was cut from. A command
// hands them back on its redo, so that later commands still find the same pieces.
typedef QMap<SlugPtr, SlugPtr> OverwritePieces;

// One video or audio track: its slugs in the order they were put there, the edit operations the timeline's
// undo commands use, the frame look-up playback uses, and the drag placeholders. Edits take the shared
// lock for writing, queries for reading, and signal after releasing it.
class Track
{
public:
    boost::signals2::signal<void()> boundsChanged;
    boost::signals2::signal<bool(), TOVA::FalseIfAnyFalse> aboutToClose;
    boost::signals2::signal<void(SlugList)> slugsInserted;
    boost::signals2::signal<void(SlugList)> slugsRemoved;
    boost::signals2::signal<void()> visibilityChanged;
    boost::signals2::signal<void(QString)> dragStatusText;
    boost::signals2::signal<void()> clearSelection;
    boost::signals2::signal<void(bool)> lockTrackToggled;
    boost::signals2::signal<void(boost::shared_ptr<TOVA::Clip>)> updateClipOnTrack;
    // A piece an edit cut off `original`: it goes to a group of its own with the other pieces of the same
    // cut, once the edit has cut every track (`createSlugGroupsFromSplit`, which the record, when there is
    // one, lets undo).
    boost::signals2::signal<void(SlugPtr piece, SlugPtr original)> insertSlugGroupFromSplit;
    boost::signals2::signal<void(int, boost::shared_ptr<TrackUndoState>)> createSlugGroupsFromSplit;
    boost::signals2::signal<void(QList<TrackPlaceholderPtr>)> placeholdersInserted;
    boost::signals2::signal<void(QList<TrackPlaceholderPtr>)> placeholdersRemoved;

    Track(boost::shared_ptr<TimelineLock> const& lock, Track_Type type);
    ~Track();
    Track(Track const&) = delete;
    Track& operator=(Track const&) = delete;

    Track_Type trackType() const { return m_type; }
    // Const, so that a loop over the returned list reads the track's own list instead of copying it.
    SlugList const getSlugs() const;
    unsigned long numSlugs() const;
    SlugPtr getSlug(unsigned long index) const;
    SlugList getSortedSlugs() const;
    SlugPtr findSlug(unsigned long frame) const;
    SlugList findSelectedSlugs() const;
    bool hasStillSequenceClips() const;
    unsigned long Total() const;
    QSize maxSourcesize(bool selectedOnly) const;
    QSize minFramesize(bool selectedOnly) const;
    // The marked frames each slug shows, in the order of the slugs on the track, back to back from 0.
    SlugList getMarkedFramesAsSlugs() const;

    QString getId();
    void setId(QString const& id) { m_id = id; }
    bool isVisible() const;
    void setVisible(bool visible);
    bool isLocked() const;
    void setLocked(bool locked);
    int getTrackIndex() const;
    void setTrackIndex(int index);
    void setTrackIndexOfSlugs();
    void ClearSelection() { clearSelection(); }

    void onSlugBoundsChanged() { boundsChanged(); }
    bool onSlugAboutToClose() { return aboutToClose(); }

    void Add(SlugList const& slugs, boost::shared_ptr<TrackUndoState> const& undo);
    void AddEx(SlugList const& slugs, boost::shared_ptr<TrackUndoState> const& undo);
    bool Insert(SlugPtr const& slug);
    void Insert(SlugList const& slugs, unsigned long pos, boost::shared_ptr<TrackUndoState> const& undo);
    // An overwrite takes off what lies inside its range only, on every track of a group it cuts: a member
    // that crosses the whole range keeps its frames on the far side as a piece of its own.
    void Overlay(SlugList const& slugs, unsigned long pos, TrackUndoMap* undoMap,
                 OverwritePieces* pieces = nullptr);
    void OverlayDropClips(SlugList const& slugs, unsigned long rangeStart, unsigned long rangeEnd,
                          TrackUndoMap* undoMap, OverwritePieces* pieces = nullptr);
    void Append(SlugList const& slugs, boost::shared_ptr<TrackUndoState> const& undo);
    bool Delete(SlugPtr const& slug);
    void Delete(SlugList const& slugs, boost::shared_ptr<TrackUndoState> const& undo);
    void DeleteAll(boost::shared_ptr<TrackUndoState> const& undo);
    void RippleDelete(SlugList const& slugs, unsigned long from, unsigned long length,
                      boost::shared_ptr<TrackUndoState> const& undo);
    // Closes a gap: the slugs after `pos` move left by `length`, and every member of their groups with them,
    // wherever it lies. Whether the members have the room is the caller's to ask first (planGroupMove).
    void DeleteGap(long pos, int length, boost::shared_ptr<TrackUndoState> const& undo);
    void Split(unsigned long frame, SlugPtr& piece, boost::shared_ptr<TrackUndoState> const& undo);

    // A slug and the index it had in the list just before it was taken off.
    struct ListPlace
    {
        SlugPtr slug;
        int index;
    };
    // Puts slugs back at their indices, in the given order (last taken off first), so that the list comes
    // back as it was; an index past the end appends. Takes the lock, emits nothing: the undo state does.
    void PutBack(QList<ListPlace> const& places);

    void AddPlaceholders(QList<TrackPlaceholderPtr> const& placeholders);
    void RemovePlaceholders(QList<TrackPlaceholderPtr> const& placeholders);
    void ShiftPlaceholders(long dx);
    long CalculateMaxPlaceholderShift(long dx) const;
    TrackPlaceholderPtr GetPlaceholderAt(long frame) const;
    QList<TrackPlaceholderPtr> getPlaceholders() const { return m_placeholders; }

private:
    // The overwrite of [rangeStart, rangeEnd); `place` moves the new slugs there back to back.
    void overlayRange(SlugList const& slugs, unsigned long rangeStart, unsigned long rangeEnd, bool place,
                      TrackUndoMap* undoMap, OverwritePieces* pieces);
    // A piece cut off a slug and the track it was put on.
    struct CutPiece
    {
        SlugPtr piece;
        Track* track;
        SlugPtr original;
    };
    // The group of a slug that lies partly inside [from, to) loses its frames inside it (lock held), on this
    // track and on the unlocked tracks of the undo map: a member that ends inside ends at `from`, one that
    // starts inside starts at `to`, and one that crosses the range leaves its frames on the far side as a
    // piece on its own track.
    void cutGroupAround(SlugPtr const& slug, unsigned long from, unsigned long to, TrackUndoMap* undoMap,
                        OverwritePieces* pieces, QList<CutPiece>& made, SlugList& cut);
    // Sets each slug's start to a running position from `pos` and puts it on the track (lock held).
    void placeFrom(SlugList const& slugs, unsigned long pos);
    // Takes a slug off (lock held) and tells the undo state where it stood, so that undo can put it back.
    void takeOff(SlugPtr const& slug, boost::shared_ptr<TrackUndoState> const& undo);
    void putOn(SlugPtr const& slug, int index);
    TimelineLock* lock() const { return m_lock.get(); }

    SlugList m_slugs;
    boost::shared_ptr<TimelineLock> m_lock;
    QMap<SlugPtr, boost::shared_ptr<BoostConnectionList>> m_slugConnections;
    QString m_id;
    bool m_visible = true;
    QList<TrackPlaceholderPtr> m_placeholders;
    Track_Type m_type;
    bool m_locked = false;
    int m_index = -1;
};

typedef boost::shared_ptr<Track> TrackPtr;

} // namespace TIMELINE
