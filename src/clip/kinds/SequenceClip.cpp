#include "clip/kinds/SequenceClip.h"

#include "timeline/TimeLine_Core.h"

namespace TOVA {

SequenceClip::SequenceClip(QString const& path) : ClipBase(path), m_timeline(new TIMELINE::TimeLine_Core) {}

SequenceClip::SequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline) : m_timeline(timeline)
{
}

} // namespace TOVA
