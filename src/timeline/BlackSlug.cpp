#include "timeline/BlackSlug.h"

#include "clip/FrameRequest.h"

#if __has_include("clip/kinds/BlackClip.h")
#include "clip/kinds/BlackClip.h"
#define PELLIX_TIMELINE_BLACK_CLIP 1
#else
#include "clip/kinds/ClipBase.h"
#endif

namespace TIMELINE {

namespace {

#ifdef PELLIX_TIMELINE_BLACK_CLIP
typedef TOVA::BlackClip BlackFillerClip;
#else
// Until the black clip of the clip kinds is there: one frame, always loaded, no image.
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
#endif

// The request for the black clip's only frame, at the request's timeline frame.
CLIP::frame_t blackFrame(frame_t const& request, boost::shared_ptr<TOVA::Clip> const& clip)
{
    return CLIP::frame_t(request, clip, 0, long(request.frame));
}

} // namespace

BlackSlug::BlackSlug() : Slug(boost::shared_ptr<TOVA::Clip>(new BlackFillerClip), 0, 0, 0) {}

BlackSlug::~BlackSlug() = default;

TOVA::FrameList BlackSlug::getFrameList(frame_t const& request) const
{
#ifdef PELLIX_TIMELINE_BLACK_CLIP
    return boost::static_pointer_cast<TOVA::BlackClip>(getClip())->getFrameList(
        blackFrame(request, getClip()));
#else
    static_cast<void>(blackFrame(request, getClip()));
    return TOVA::FrameList();
#endif
}

TOVA::Frame BlackSlug::getFittedFrame(frame_t const& request) const
{
#ifdef PELLIX_TIMELINE_BLACK_CLIP
    return boost::static_pointer_cast<TOVA::BlackClip>(getClip())->getFittedFrame(
        blackFrame(request, getClip()));
#else
    static_cast<void>(blackFrame(request, getClip()));
    return TOVA::Frame();
#endif
}

} // namespace TIMELINE
