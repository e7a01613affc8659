#pragma once

#include "frames/Frame.h"
#include "timeline/Slug.h"

namespace TIMELINE {

struct frame_t;

// The slug a timeline shows where no slug covers a frame: position 0, clip frames 0 to 0, over a black
// clip of its own. It lies on no track.
class BlackSlug : public Slug
{
public:
    BlackSlug();
    ~BlackSlug() override;

    bool isBlackSlug() const override { return true; }
    virtual TOVA::Frame getFittedFrame(frame_t const& request) const;
    virtual TOVA::FrameList getFrameList(frame_t const& request) const;
};

} // namespace TIMELINE
