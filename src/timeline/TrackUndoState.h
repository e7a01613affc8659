#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

namespace TIMELINE {

class Slug;
class Track;

// What one track edit changed, so that an undo command can put the track back. The recorded slugs stay
// alive as long as the state does.
class TrackUndoState
{
public:
    virtual ~TrackUndoState() = default;
    virtual void undo(boost::shared_ptr<Track> const& track) = 0;
    virtual void rememberInserted(QList<boost::shared_ptr<Slug>> const& slugs) = 0;
    virtual void rememberDeleted(QList<boost::shared_ptr<Slug>> const& slugs) = 0;
    virtual void rememberRippleDeleted(QList<boost::shared_ptr<Slug>> const& slugs) = 0;
    virtual void rememberPosition(boost::shared_ptr<Slug> const& slug) = 0;
    virtual void rememberInOut(boost::shared_ptr<Slug> const& slug) = 0;
    // Where a deleted slug stood in its track's list, so that undo puts it back there and not at the end.
    virtual void rememberListIndex(boost::shared_ptr<Slug> const& slug, int index) = 0;
    // The slug left the group it shared with `mate` for another, so that undo puts it back with the mate.
    virtual void rememberRegroup(boost::shared_ptr<Slug> const& slug,
                                 boost::shared_ptr<Slug> const& mate) = 0;
};

class TrackUndoStateClass : public TrackUndoState
{
public:
    struct PositionState
    {
        boost::shared_ptr<Slug> slug;
        unsigned long start;
    };
    struct InOutState
    {
        boost::shared_ptr<Slug> slug;
        unsigned long in;
        unsigned long out;
    };
    struct ListIndexState
    {
        boost::shared_ptr<Slug> slug;
        int index;
    };
    struct RegroupState
    {
        boost::shared_ptr<Slug> slug;
        boost::shared_ptr<Slug> mate;
    };

    void undo(boost::shared_ptr<Track> const& track) override;
    void rememberInserted(QList<boost::shared_ptr<Slug>> const& slugs) override { m_inserted += slugs; }
    void rememberDeleted(QList<boost::shared_ptr<Slug>> const& slugs) override { m_deleted += slugs; }
    void rememberRippleDeleted(QList<boost::shared_ptr<Slug>> const& slugs) override;
    void rememberPosition(boost::shared_ptr<Slug> const& slug) override;
    void rememberInOut(boost::shared_ptr<Slug> const& slug) override;
    void rememberListIndex(boost::shared_ptr<Slug> const& slug, int index) override;
    void rememberRegroup(boost::shared_ptr<Slug> const& slug, boost::shared_ptr<Slug> const& mate) override
    {
        m_regroups.append(RegroupState{slug, mate});
    }

    QList<boost::shared_ptr<Slug>> const& inserted() const { return m_inserted; }
    QList<boost::shared_ptr<Slug>> const& deleted() const { return m_deleted; }
    QList<boost::shared_ptr<Slug>> const& rippleDeleted() const { return m_rippleDeleted; }
    QList<PositionState> const& positions() const { return m_positions; }
    QList<InOutState> const& inOuts() const { return m_inOuts; }
    QList<ListIndexState> const& listIndices() const { return m_listIndices; }

private:
    QList<boost::shared_ptr<Slug>> m_inserted;
    QList<boost::shared_ptr<Slug>> m_deleted;
    QList<boost::shared_ptr<Slug>> m_rippleDeleted; // by ascending start
    QList<PositionState> m_positions;
    QList<InOutState> m_inOuts;
    QList<ListIndexState> m_listIndices; // in the order the slugs were taken off
    QList<RegroupState> m_regroups;
};

boost::shared_ptr<TrackUndoState> newTrackUndoState();

} // namespace TIMELINE
