#pragma once

#include "clip/kinds/ClipBase.h"

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {

// Stand-in until the clip kinds are built: a sequence clip wrapping a timeline.
class SequenceClip : public ClipBase
{
public:
    explicit SequenceClip(QString const& path);
    explicit SequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    int getClipType() const override { return 8; }
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const { return m_timeline; }

private:
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
};

} // namespace TOVA
