#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>

class BoostConnectionList;
class VideoWindow;

namespace TOVA {
class Clip;
class Clip3d;
} // namespace TOVA

// Turns the viewer's edit requests (in and out points, the video slate point, the active eye) into undo
// commands on the active project's stack. GUI thread only.
class VideoWindowCommandHandler
{
public:
    explicit VideoWindowCommandHandler(VideoWindow* viewer);
    ~VideoWindowCommandHandler();
    VideoWindowCommandHandler(VideoWindowCommandHandler const&) = delete;
    VideoWindowCommandHandler& operator=(VideoWindowCommandHandler const&) = delete;

    void setInPoint(boost::shared_ptr<TOVA::Clip> const& clip, long frame, bool const& first, bool const& clearing);
    void setOutPoint(boost::shared_ptr<TOVA::Clip> const& clip, long frame, bool const& clearing);
    void setVideoSlatePoint(boost::shared_ptr<TOVA::Clip> const& clip, long frame);
    void setLeftEyeActive(boost::shared_ptr<TOVA::Clip3d> const& clip, bool left);

private:
    boost::shared_ptr<BoostConnectionList> m_connections;
};
