#pragma once

#include <QPointF>

#include <boost/shared_ptr.hpp>

class QUndoCommand;
class SlugItem;

namespace TIMELINE {
class Track;
} // namespace TIMELINE

// How a slug item or a placeholder item reaches the track item of its track.
class SlugItemParent
{
public:
    virtual ~SlugItemParent() = default;
    virtual double mapToView(long frame) const = 0;
    virtual long mapToModel(double x) const = 0;
    virtual double height() const = 0;
    virtual void trimLeft(long frame, SlugItem* item, bool handle) = 0;
    virtual void trimRight(long frame, SlugItem* item, bool handle) = 0;
    // A nudge key's trim of one edge: as a handle's, but never pulled onto a nearby edge, which would take
    // back a one-frame step at any zoom where a frame is narrower than the pull.
    virtual void nudgeEdge(long frame, SlugItem* item, bool left) = 0;
    virtual unsigned long minSlugTrimLeftValue(SlugItem* item, SlugItem** limiting, bool flag) = 0;
    virtual unsigned long maxSlugTrimLeftValue(SlugItem* item) = 0;
    virtual unsigned long minSlugTrimRightValue(SlugItem* item) = 0;
    virtual unsigned long maxSlugTrimRightValue(SlugItem* item, SlugItem** limiting, bool flag) = 0;
    virtual void shiftSelected(long frames) = 0;
    virtual void beginTrimGroup(SlugItem* item, bool left) = 0;
    virtual void endTrimGroup(QUndoCommand* parent) = 0;
    virtual void beginRollTrimWrapper(SlugItem* item, bool left) = 0;
    virtual void beginRippleTrimWrapper(SlugItem* item, bool left) = 0;
    virtual void endRollTrimWrapper(QUndoCommand* parent) = 0;
    virtual void endRippleTrimWrapper(QUndoCommand* parent) = 0;
    // Takes ownership of the command.
    virtual void executeGenericTrackGroupCommand(QUndoCommand* command) = 0;
    virtual boost::shared_ptr<TIMELINE::Track> getTrack() const = 0;
    // Slug items are top-level scene items: the scene point of frame 0 at the top of the track band.
    virtual QPointF origin() const = 0;
    // A slug item became narrow or wide, or a narrow one's selection changed: what the track paints for
    // its narrow slugs changed.
    virtual void narrowSlugsChanged() {}
    // A slug's start changed: true where the parent moves the item itself later (it is out of sight, and
    // the parent brings it to its place before it shows or is looked up), false where it moves now.
    virtual bool placesLater(SlugItem* /*item*/) { return false; }
};
