#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace TOVA {
class Clip;
class StillClip;

// Stand-in until the clip kinds are built: a clip holder with a parent, as the bins keep their contents.
class LazyClip : public boost::enable_shared_from_this<LazyClip>
{
public:
    LazyClip(boost::shared_ptr<Clip> const& clip, int colorVersion);

    boost::shared_ptr<Clip> getClip() const { return m_clip; }
    boost::shared_ptr<StillClip> toStillClip() const;
    void setParent(boost::shared_ptr<LazyClip> const& parent) { m_parent = parent; }
    boost::shared_ptr<LazyClip> getParent() const { return m_parent.lock(); }
    // A new lazy clip over a copy of the clip.
    boost::shared_ptr<LazyClip> copy(bool first, bool second) const;

private:
    boost::shared_ptr<Clip> m_clip;
    boost::weak_ptr<LazyClip> m_parent;
    int m_colorVersion;
};

} // namespace TOVA
