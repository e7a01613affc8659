#include "clip/kinds/LazyClip.h"

#include "clip/kinds/StillClip.h"

namespace TOVA {

LazyClip::LazyClip(boost::shared_ptr<Clip> const& clip, int colorVersion)
    : m_clip(clip), m_colorVersion(colorVersion)
{
}

boost::shared_ptr<StillClip> LazyClip::toStillClip() const
{
    return boost::dynamic_pointer_cast<StillClip>(m_clip);
}

boost::shared_ptr<LazyClip> LazyClip::copy(bool first, bool second) const
{
    boost::shared_ptr<Clip> clip = m_clip ? m_clip->copy(first, second) : boost::shared_ptr<Clip>();
    return boost::shared_ptr<LazyClip>(new LazyClip(clip, m_colorVersion));
}

} // namespace TOVA
