#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// Stand-in until the clip kinds are built: a left-eye and a right-eye clip with the offset between them.
class Clip3d : public ClipBase
{
public:
    Clip3d(boost::shared_ptr<Clip> const& left, boost::shared_ptr<Clip> const& right, int offset);
    int getClipType() const override { return 3; }
    bool is_loaded() const override { return m_left->is_loaded() && m_right->is_loaded(); }

    boost::shared_ptr<Clip> getLeft() const { return m_left; }
    boost::shared_ptr<Clip> getRight() const { return m_right; }
    int getOffset() const { return m_offset; }

protected:
    bool hasSidecar() const override { return true; }

private:
    boost::shared_ptr<Clip> m_left;
    boost::shared_ptr<Clip> m_right;
    int m_offset;
};

} // namespace TOVA
