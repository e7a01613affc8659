#pragma once
// Through these a tool follows and moves the viewer's play head without knowing the viewer.

#include "frames/FrameRequest.h"

#include <QList>

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace TOVA {
class Clip;

// A target of frame lists; the viewer is one.
class IFrameListTarget
{
public:
    virtual ~IFrameListTarget() = default;
};
} // namespace TOVA

// Where the viewer's timeline came from.
enum TimelineSource : int
{
    TimelineSourceBin = 1,
    TimelineSourceBrowser = 2,
    TimelineSourceSequence = 3,
};

class TovaFrameNumberSource
{
public:
    virtual ~TovaFrameNumberSource() = default;
    virtual int64_t getClipFrameNumber() = 0;
    virtual int64_t getSequenceFrameNumber() = 0;
    virtual int64_t getClipTimelineOffset(boost::shared_ptr<TOVA::Clip> const& clip) = 0;
    // The offsets of many clips at once; a source over a long timeline finds them in one pass.
    virtual QList<int64_t> getClipTimelineOffsets(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
    {
        QList<int64_t> offsets;
        for (auto const& clip : clips)
            offsets << getClipTimelineOffset(clip);
        return offsets;
    }
    virtual void setClipFrameNumber(boost::shared_ptr<TOVA::Clip> const& clip, int64_t frame) = 0;
    virtual void setSequenceFrameNumber(int64_t frame) = 0;
};

class TovaFrameSource
{
public:
    virtual ~TovaFrameSource() = default;
    virtual TIMELINE::frame_t getFrame() = 0;
    virtual void setFrame(TIMELINE::frame_t const& frame) = 0;
};
