#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

#include <cstdint>

class ClipFramingSettings;
class HdrBlendSettings;

namespace TOVA {

class TovaZarnImage;

// One frame of a frame list: the clip's framing and HDR blend settings, three flags the frame-list builder
// sets to 1, and the image, which may still be decoding.
struct Frame
{
    boost::shared_ptr<ClipFramingSettings> framingSettings;
    boost::shared_ptr<HdrBlendSettings> hdrBlendSettings;
    std::int32_t flagA = 1;
    std::int32_t flagB = 1;
    std::int32_t flagC = 1;
    boost::shared_ptr<TovaZarnImage> image;
};

// The frames of one request, one per output, under the list number the timeline context hands out; an
// empty list has number 0.
class FrameList : public QList<Frame>
{
public:
    std::uint64_t number = 0;
};

} // namespace TOVA
