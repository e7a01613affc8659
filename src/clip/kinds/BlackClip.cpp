/*
 * Produces black pictures in two forms, both built by BlackFrameSource. The frame calls go from
 * getFittedFrame() through getFrameList() to getFrame(), using the stored size and pixel type,
 * while createDecodeGraph() ignores that size and follows the outputs of the request.
 */
#include "clip/kinds/BlackClip.h"

#include "clip/kinds/BlackFrameSource.h"
#include "frames/FrameContext.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"

namespace TOVA {

namespace {

unsigned long const FallbackSide = 64;

} // namespace

BlackClip::BlackClip() : ClipBase(QString()), m_customSize(1024, 768), m_pixelType(ZarnImage::BGR8) {}

boost::shared_ptr<Clip> BlackClip::copy(bool, bool)
{
    boost::shared_ptr<BlackClip> clip(new BlackClip);
    clip->m_customSize = m_customSize;
    clip->m_pixelType = m_pixelType;
    return clip;
}

Frame BlackClip::getFrame(CLIP::frame_t const& request)
{
    return getFrame(request, m_customSize.width(), m_customSize.height(), m_pixelType);
}

Frame BlackClip::getFrame(CLIP::frame_t const& request, int width, int height, ZarnImage::PixelType type)
{
    return BlackFrameSource::makeBlackFrame(request, width, height, type,
                                            BlackFrameSource::isExportRequest(request.requestType));
}

FrameList BlackClip::getFrameList(CLIP::frame_t const& request)
{
    FrameList list;
    list.append(getFrame(request));
    return list;
}

Frame BlackClip::getFittedFrame(CLIP::frame_t const& request)
{
    // first() needs a non-empty list; getFrameList() meets this by appending exactly one frame for
    // each request.
    Frame frame = getFrameList(request).first();
    TovaZarnImage& image = *frame.image;
    int const width = m_customSize.width();
    int const height = m_customSize.height();
    // Source and target are both the custom size, so this fit does not scale the picture. The
    // filter, scalar and range settings below apply with or without it, and finishFit() comes
    // after them all.
    if (request.resizeToOutput)
        image.enableFit(false, width, height, width, height, (unsigned long)width, (unsigned long)height,
                        getFramingSettings());
    image.setSoftwareZoomFilterType(int(request.resizeFilter));
    image.enablePPPScalar(request.pppScalar);
    image.setSMPTERestricted(request.smpteRestricted);
    image.finishFit();
    return frame;
}

boost::shared_ptr<ZarnImageProcessing::GraphNode>
BlackClip::createDecodeGraph(Context* context, FrameContext const& request, std::string& key,
                             unsigned long& width, unsigned long& height)
{
    // Outputs of 1920x1080 and 1280x1200 give 1920x1200 and append "BC1920:1200" to the key. The
    // key has to be extended before the node is built, because the component is set up under the
    // complete text.
    BlackFrameSource::largestOutputSize(request, FallbackSide, FallbackSide, width, height);
    key += getKey(width, height);
    return BlackFrameSource::blackImageNode(context, request, key, width, height);
}

std::string BlackClip::getKey(unsigned long width, unsigned long height) const
{
    return BlackFrameSource::sizeKey("BC", width, height);
}

} // namespace TOVA
