#include "clip/kinds/StillClip.h"

#include "clip/ClipPath.h"

namespace TOVA {

StillClip::StillClip(boost::shared_ptr<Clip> const& clip, long first, long last, QString const& stillId,
                     QByteArray const& sidecar)
    : ClipBase(ClipPath::makeStillPath(clip ? clip->path() : QString(), stillId, QString::number(first),
                                       QString::number(last))),
      m_clip(clip), m_first(first), m_last(last), m_stillId(stillId), m_sidecar(sidecar)
{
}

boost::shared_ptr<Clip> StillClip::copy(bool first, bool second)
{
    boost::shared_ptr<Clip> inner = m_clip ? m_clip->copy(first, second) : boost::shared_ptr<Clip>();
    return boost::shared_ptr<Clip>(new StillClip(inner, m_first, m_last, m_stillId, m_sidecar));
}

} // namespace TOVA
