#include "clip/kinds/Clip3d.h"

#include "clip/ClipPath.h"

namespace TOVA {

Clip3d::Clip3d(boost::shared_ptr<Clip> const& left, boost::shared_ptr<Clip> const& right, int offset)
    : ClipBase(ClipPath::make3dPath(left->path(), right->path(), offset)), m_left(left), m_right(right),
      m_offset(offset)
{
}

} // namespace TOVA
