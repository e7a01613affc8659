#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

namespace TOVA {

class TovaZarnImage;

// Stand-in until the timeline model is built: one decoded frame of a frame list.
struct Frame
{
    boost::shared_ptr<TovaZarnImage> image;
};

typedef QList<Frame> FrameList;

} // namespace TOVA
