#pragma once

#include "clip/kinds/ClipBase.h"

#include <QSize>

#include <string>

namespace TOVA {

// Black frames for the gaps of a timeline, as ready frames or as a one-component graph. Its size and pixel
// type are set by its owner before frames are asked for; customSize() and getPixelType() keep the neutral
// answers of the clip base whatever was set.
class BlackClip : public ClipBase
{
public:
    BlackClip();

    int getClipType() const override { return 1; }
    long frame_count() const override { return 1; }
    void setCustomSize(QSize const& size) override { m_customSize = size; }
    void setPixelType(ZarnImage::PixelType type) override { m_pixelType = type; }
    boost::shared_ptr<Clip> copy(bool, bool) override;

    Frame getFittedFrame(CLIP::frame_t const& request) override;
    FrameList getFrameList(CLIP::frame_t const& request) override;
    virtual Frame getFrame(CLIP::frame_t const& request);
    Frame getFrame(CLIP::frame_t const& request, int width, int height, ZarnImage::PixelType type);

    // A black image as large as the largest output asked for (64 for a side none asks for).
    boost::shared_ptr<ZarnImageProcessing::GraphNode>
    createDecodeGraph(Context* context, FrameContext const& request, std::string& key, unsigned long& width,
                      unsigned long& height) override;
    // "BC<width>:<height>".
    std::string getKey(unsigned long width, unsigned long height) const;
    using Clip::getKey;

private:
    QSize m_customSize;
    ZarnImage::PixelType m_pixelType;
};

} // namespace TOVA
