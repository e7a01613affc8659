#pragma once

#include <QList>
#include <QMetaType>

#include <boost/shared_ptr.hpp>

#include <cstdint>

class ClipFramingSettings;
class HdrBlendSettings;

namespace TOVA {

class TovaZarnImage;

// One frame of a frame list: the clip's framing and HDR blend settings, two flags and the frame type that
// the frame-list builders set to 1, and the image, which may still be decoding.
struct Frame
{
    // Which frame of a clip the entry is: 1 the default, 3 the left eye, 4 the right eye.
    using FrameType = std::int32_t;

    boost::shared_ptr<ClipFramingSettings> framingSettings;
    boost::shared_ptr<HdrBlendSettings> hdrBlendSettings;
    std::int32_t flagA = 1;
    std::int32_t flagB = 1;
    FrameType frameType = 1;
    boost::shared_ptr<TovaZarnImage> image;
};

// The frames of one request, one per output, under the list number the timeline context hands out; an
// empty list has number 0.
class FrameList : public QList<Frame>
{
public:
    // Appends a copy and keeps the list's own type, so appends chain.
    FrameList& operator<<(Frame const& frame)
    {
        append(frame);
        return *this;
    }

    std::uint64_t number = 0;
};

} // namespace TOVA

Q_DECLARE_METATYPE(TOVA::FrameList)
