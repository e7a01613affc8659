#pragma once

class ZarnImage;

// Makes the overlay regions of a frame (text burn-ins and the like) and adds them to an image after the
// fit. The image owns its generators and deletes them once the overlays are drawn.
class ZarnImageBlitRegionGenerator
{
public:
    virtual ~ZarnImageBlitRegionGenerator() = default;
    // Prepares the regions of one frame.
    virtual void generateBlitRegions(unsigned long frameNumber) = 0;
    // Adds the prepared regions with ZarnImage::addPostFitBlit.
    virtual void addBlitRegionsToImage(ZarnImage* image) = 0;
};
