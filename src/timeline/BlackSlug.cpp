#include "timeline/BlackSlug.h"

#include "clip/FrameRequest.h"
#include "clip/kinds/ClipBase.h"

namespace TIMELINE {

namespace {

// Stand-in for the black clip of the clip kinds until it lands: one frame, always loaded, no image.
class BlackFillerClip : public TOVA::ClipBase
{
public:
    BlackFillerClip()
    {
        m_loaded = true;
        m_frameCount = 1;
    }
    int getClipType() const override { return 1; }
};

} // namespace

BlackSlug::BlackSlug() : Slug(boost::shared_ptr<TOVA::Clip>(new BlackFillerClip), 0, 0, 0) {}

BlackSlug::~BlackSlug() = default;

TOVA::FrameList BlackSlug::getFrameList(frame_t const&) const
{
    // The black clip's own frame list, once the clip kinds give it one.
    return TOVA::FrameList();
}

TOVA::Frame BlackSlug::getFittedFrame(frame_t const&) const
{
    return TOVA::Frame();
}

} // namespace TIMELINE
