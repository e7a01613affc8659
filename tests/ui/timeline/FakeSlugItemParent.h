// A track for slug items alone: 10 pixels per frame, 45 pixels high, and a record of what it was asked.
#pragma once

#include "ui/timeline/SlugItemParent.h"

#include <QUndoCommand>

#include <vector>

// Slug item calls are answered here with plain arithmetic on a public scale and height, and trims
// and shifts are appended to public vectors in call order instead of changing a timeline. Trim
// limits are fixed at 0, and group and wrapper calls do nothing.
class FakeSlugItemParent : public SlugItemParent
{
public:
    double mapToView(long frame) const override { return double(frame) * scale; }
    // The cast drops the fraction toward zero: at scale 10, x = 19 gives frame 1 and x = -5 gives
    // frame 0. The scale must not be 0.
    long mapToModel(double x) const override { return long(x / scale); }
    double height() const override { return trackHeight; }
    void trimLeft(long frame, SlugItem*, bool handle) override { leftTrims.push_back({frame, handle}); }
    void trimRight(long frame, SlugItem*, bool handle) override { rightTrims.push_back({frame, handle}); }
    void nudgeEdge(long frame, SlugItem* item, bool left) override
    {
        // A nudge lands in the same lists as a direct trim, with handle set to true.
        left ? trimLeft(frame, item, true) : trimRight(frame, item, true);
    }
    unsigned long minSlugTrimLeftValue(SlugItem*, SlugItem**, bool) override { return 0; }
    unsigned long maxSlugTrimLeftValue(SlugItem*) override { return 0; }
    unsigned long minSlugTrimRightValue(SlugItem*) override { return 0; }
    unsigned long maxSlugTrimRightValue(SlugItem*, SlugItem**, bool) override { return 0; }
    void shiftSelected(long frames) override { shifts.push_back(frames); }
    void beginTrimGroup(SlugItem*, bool) override {}
    void endTrimGroup(QUndoCommand*) override {}
    void beginRollTrimWrapper(SlugItem*, bool) override {}
    void beginRippleTrimWrapper(SlugItem*, bool) override {}
    void endRollTrimWrapper(QUndoCommand*) override {}
    void endRippleTrimWrapper(QUndoCommand*) override {}
    // Takes ownership: the command is destroyed without its redo() being called, so the caller
    // must not touch it afterwards.
    void executeGenericTrackGroupCommand(QUndoCommand* command) override { delete command; }
    // The pointer is null, so callers must check it before use.
    boost::shared_ptr<TIMELINE::Track> getTrack() const override { return {}; }
    QPointF origin() const override { return {}; }

    struct Trim
    {
        long frame;
        bool handle;
        bool operator==(Trim const& other) const { return frame == other.frame && handle == other.handle; }
    };

    double scale = 10.0;
    double trackHeight = 45.0;
    std::vector<Trim> leftTrims;
    std::vector<Trim> rightTrims;
    std::vector<long> shifts;
};
