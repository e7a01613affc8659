#pragma once

#include "clip/Clip.h"

#include <QList>
#include <QMap>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

namespace TIMELINE {
class Slug;
} // namespace TIMELINE

// Slugs edited together, as a rule a clip's video slug and its audio slugs. The group changes slugs and
// their clips; it asks the timeline, through its two signals, to take a member off its track or put it
// back. Edits apply to the members that lie on a track.
class SlugGroup
{
public:
    typedef boost::shared_ptr<TIMELINE::Slug> SlugPtr;
    typedef QList<SlugPtr> SlugList;

    boost::signals2::signal<void(SlugPtr)> deleteSlug;
    boost::signals2::signal<void(SlugPtr)> addSlug;

    SlugGroup() = default;
    explicit SlugGroup(SlugList const& slugs);
    // Members still pointing here are given an empty group of their own, so none is left dangling.
    ~SlugGroup();
    SlugGroup(SlugGroup const&) = delete;
    SlugGroup& operator=(SlugGroup const&) = delete;

    void addSlugsToGroup(SlugList const& slugs);
    void addSlugToGroup(SlugPtr const& slug);
    bool slugExistsInGroup(SlugPtr const& slug) const;
    void removeSlugFromGroup(SlugPtr const& slug);
    void removeAllSlugs();
    SlugList getGroupSlugList() const;
    bool isEmpty() const { return m_members.isEmpty(); }

    long findSmallestEnd() const;
    long findSmallestStart() const;
    long findBiggestStart() const;
    long groupMinTrimLeftLimitDelta(SlugPtr const& slug, bool flag) const;
    long groupMaxTrimLeftLimitDelta(SlugPtr const& slug) const;
    long groupMinTrimRightLimitDelta(SlugPtr const& slug) const;
    long groupMaxTrimRightLimitDelta(SlugPtr const& slug, bool flag) const;

    void selectSlugGroup(TIMELINE::Slug const* source, bool selected);
    void trimSlugGroupDx(TIMELINE::Slug const* source, int dIn, int dOut);
    void setOffsetSlugGroup(TIMELINE::Slug const* source, long dx);
    void setClipInSlugGroup(int in);
    void setClipOutSlugGroup(int out);
    void setClipInSlugGroupDx(int dx);
    void setClipOutSlugGroupDx(int dx);
    void setSlugStartSlugGroup(unsigned long frame);
    void setSlugEndSlugGroup(unsigned long frame);
    void setClipInSlugGroupAbsAndShift(bool clearing, bool inSequence, bool undoing, SlugPtr const& source,
                                       long frame, TOVA::Clip::ClipShiftMap clipRecord,
                                       TOVA::Clip::SlugShiftMap slugRecord);
    void setClipOutSlugGroupAbs(bool clearing, bool undoing, SlugPtr const& source, long frame,
                                TOVA::Clip::ClipShiftMap clipRecord, TOVA::Clip::SlugShiftMap slugRecord);
    void clipBoundsChangedSlugGroup();

    void setMaxCommands(int count);
    void setSplitGroupSettings(long a, long b, long c);
    void getSplitGroupSettings(long& a, long& b, long& c) const;
    bool doSplitGroup() const { return m_split; }
    void resetSplitGroup();

    QMap<SlugPtr, long> const& inTrimDetached() const { return m_inTrimDetached; }
    QMap<SlugPtr, long> const& outTrimDetached() const { return m_outTrimDetached; }

    // Back to the state of a new empty group (the signals keep their receivers).
    void reset();

private:
    // Whether a relative command may run; counts it when it may.
    bool takeCommand();
    // The smallest of `value(m)` over the on-track members, 0 with none.
    template <typename F> long minOverOnTrack(F value) const;

    // Forget the member; a slug that still points here is given an empty group when this one goes.
    void release(SlugPtr const& slug);

    // Which clip edge an absolute trim of the group moves.
    enum class Edge
    {
        In,
        Out
    };
    QMap<SlugPtr, long>& trimDetached(Edge edge);
    static void setClipEdge(SlugPtr const& m, Edge edge, long frame);
    // Takes the member off its track with its clip trimmed to the edge's last usable frame, recording
    // `position` for the undo.
    void detachMember(SlugPtr const& m, SlugPtr const& source, Edge edge, long position,
                      TOVA::Clip::SlugShiftMap const& slugRecord);
    // Puts a detached member back on its track.
    void reattachMember(SlugPtr const& m, Edge edge);
    // Undoes a detach: the recorded clip edge and start come back with the member.
    void restoreDetached(SlugPtr const& m, Edge edge, TOVA::Clip::ClipShiftMap const& clipRecord,
                         TOVA::Clip::SlugShiftMap const& slugRecord);

    SlugList m_members;
    QList<boost::weak_ptr<TIMELINE::Slug>> m_formerMembers;
    QMap<SlugPtr, long> m_inTrimDetached;
    QMap<SlugPtr, long> m_outTrimDetached;
    int m_maxCommands = -1;
    int m_commandCount = 0;
    bool m_split = false;
    long m_splitA = 0;
    long m_splitB = 0;
    long m_splitC = 0;
};
