#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

namespace ZarnImageProcessing {

class HostImageParameter;

// The end of one output of a frame list: writes the image it receives (host or Metal) into the frame's
// image. It lives with the model because it writes the model's image class.
class ImageOutput_ZarnImage_Component : public ImageProcessingComponent
{
public:
    explicit ImageOutput_ZarnImage_Component(Context* context);
    std::string classId() override { return "com.zarn.ImageOutput_ZarnImage_Component"; }
    std::string friendlyName() override { return "ZarnImage ImageOutput"; }
    std::string details() override { return "Details"; }
    void setup(boost::shared_ptr<TOVA::TovaZarnImage> const& image);
    // A host image given in advance: the node is ready without inputs and delivers it.
    void setup(boost::shared_ptr<HostImageParameter> const& hostImage,
               boost::shared_ptr<TOVA::TovaZarnImage> const& image);
    bool isReady() override;
    bool process() override;

    boost::shared_ptr<TOVA::TovaZarnImage> image;
    boost::shared_ptr<HostImageParameter> presetHostImage;
};

} // namespace ZarnImageProcessing
