/*
 * Supplies black frames from a clip that the slug creates for itself. Both getters rewrite the
 * incoming request to clip frame 0 and pass it to that clip.
 */
#include "timeline/BlackSlug.h"

#include "frames/FrameRequest.h"

#include "clip/kinds/BlackClip.h"

namespace TIMELINE {

namespace {

// The request for the black clip's only frame, at the request's timeline frame.
CLIP::frame_t blackFrame(frame_t const& request, boost::shared_ptr<TOVA::Clip> const& clip)
{
    return CLIP::frame_t(request, clip, 0, long(request.frame));
}

} // namespace

BlackSlug::BlackSlug() : Slug(boost::shared_ptr<TOVA::Clip>(new TOVA::BlackClip), 0, 0, 0) {}

BlackSlug::~BlackSlug() = default;

TOVA::FrameList BlackSlug::getFrameList(frame_t const& request) const
{
    // The static cast holds because the constructor always gives the slug a BlackClip; another
    // kind of clip here would make it invalid.
    return boost::static_pointer_cast<TOVA::BlackClip>(getClip())->getFrameList(
        blackFrame(request, getClip()));
}

TOVA::Frame BlackSlug::getFittedFrame(frame_t const& request) const
{
    return boost::static_pointer_cast<TOVA::BlackClip>(getClip())->getFittedFrame(
        blackFrame(request, getClip()));
}

} // namespace TIMELINE
