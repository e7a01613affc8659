#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

namespace ZarnImageProcessing {

// The end of one output of a frame list: writes the image it receives (host or Metal) into the frame's
// image. It lives with the model because it writes the model's image class.
class ImageOutput_ZarnImage_Component : public ImageProcessingComponent
{
public:
    explicit ImageOutput_ZarnImage_Component(Context* context);
    std::string classId() override { return "com.zarn.ImageOutput_ZarnImage_Component"; }
    std::string friendlyName() override { return "Image Output"; }
    void setup(boost::shared_ptr<TOVA::TovaZarnImage> const& image);
    bool process() override;

    boost::shared_ptr<TOVA::TovaZarnImage> image;
};

} // namespace ZarnImageProcessing
